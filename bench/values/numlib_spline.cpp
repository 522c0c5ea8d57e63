// Spline and linear-table build and evaluation over 10^6 samples and points:
// sorted points (the segment of the previous point is reused) against points
// in random order (mostly a bisection each).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/brief.h"
#include "core/runtime/heap.h"
#include "values/numlib/spline.h"

namespace {

// The unsigned suffixes give both choices the type of the counts passed to the routines.
const std::uint32_t kCount = benchbrief::pick(1000000u, 10000u);

// The abscissae increase strictly but unevenly, as a spline table requires: i % 7 adds up to
// 0.0006, so six steps of 0.0011 are followed by one of 0.0004 (0.0066 at i = 6, 0.007 at i = 7).
struct Samples {
    std::vector<double> xs, ys, sorted, shuffled;
    Samples() : xs(kCount), ys(kCount) {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            xs[i] = i * 1e-3 + 1e-4 * (i % 7);
            ys[i] = std::sin(xs[i]);
        }
        std::mt19937 random(7);
        // Points are drawn between the first and last abscissa, so evaluation stays inside the
        // table.
        std::uniform_real_distribution<double> u(xs.front(), xs.back());
        for (std::uint32_t i = 0; i < kCount; ++i) shuffled.push_back(u(random));
        // Both orders hold the very same points, so a difference in time comes from the order
        // alone.
        sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
    }
};

// Built on the first call and then shared. Callers fetch it before their timed loop, which keeps
// the million sines and the sort out of the measurement, and it is const because later benchmarks
// read the same data.
const Samples& samples() {
    static const Samples s;
    return s;
}

void BM_BuildNaturalSpline(benchmark::State& state) {
    const Samples& s = samples();
    for (auto _ : state) {
        double *b, *c, *d;
        int err = 0;
        buildNaturalSpline(s.ys.data(), s.xs.data(), kCount, &b, &c, &d, &err);
        benchmark::DoNotOptimize(c);
        // Each build hands back three new coefficient arrays that the caller must release. Freeing
        // them inside the loop keeps memory level over many iterations, and makes allocation and
        // release part of the measured time.
        heap::free(b);
        heap::free(c);
        heap::free(d);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BuildNaturalSpline)->Unit(benchmark::kMillisecond);

void BM_EvaluateSpline(benchmark::State& state) {
    const Samples& s = samples();
    // Argument 1 takes the sorted points and 0 the shuffled ones; the report shows it as sorted:1
    // or sorted:0.
    const std::vector<double>& points = state.range(0) ? s.sorted : s.shuffled;
    double *b, *c, *d;
    int err = 0;
    // The coefficients are built once ahead of the loop, so only evaluation is timed; they must
    // live until the loop ends.
    buildNaturalSpline(s.ys.data(), s.xs.data(), kCount, &b, &c, &d, &err);
    std::vector<double> out(kCount);
    for (auto _ : state) {
        evaluateSpline(s.ys.data(), s.xs.data(), kCount, b, c, d, out.data(), points.data(),
                       kCount);
        benchmark::DoNotOptimize(out.data());
    }
    heap::free(b);
    heap::free(c);
    heap::free(d);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_EvaluateSpline)->Arg(1)->Arg(0)->ArgName("sorted")->Unit(benchmark::kMillisecond);

void BM_InterpolateLinear(benchmark::State& state) {
    const Samples& s = samples();
    const std::vector<double>& points = state.range(0) ? s.sorted : s.shuffled;
    double* slopes = nullptr;
    int err = 0;
    // As with the spline, the slopes are prepared outside the timing and shared by all iterations.
    buildSlopeTable(s.ys.data(), s.xs.data(), kCount, &slopes, &err);
    std::vector<double> out(kCount);
    for (auto _ : state) {
        interpolateLinearTable(s.ys.data(), s.xs.data(), kCount, slopes, out.data(),
                               points.data(), kCount);
        benchmark::DoNotOptimize(out.data());
    }
    heap::free(slopes);
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_InterpolateLinear)->Arg(1)->Arg(0)->ArgName("sorted")->Unit(benchmark::kMillisecond);

void BM_IntegrateSplineRunning(benchmark::State& state) {
    const Samples& s = samples();
    std::vector<double> out(kCount);
    for (auto _ : state) {
        int err = 0;
        // The result goes into a caller-owned array with one value per sample, so there is nothing
        // to free here.
        integrateSplineRunning(s.ys.data(), s.xs.data(), out.data(), kCount, &err);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_IntegrateSplineRunning)->Unit(benchmark::kMillisecond);

// The work of bench/programs/spline_1e6.lst: a spline through 10^5 samples
// built and evaluated at 10^6 increasing points.
void BM_SplineTable1e5Points1e6(benchmark::State& state) {
    const std::uint32_t n = 100000, m = 1000000;
    std::vector<double> xs(n), ys(n), points(m), out(m);
    for (std::uint32_t i = 0; i < n; ++i) {
        // Multiplying by 100.0 first makes the division a floating-point one. The abscissae run
        // from 0 to exactly 100 at i = n - 1, about 0.001 apart.
        xs[i] = 100.0 * i / (n - 1);
        ys[i] = std::sin(xs[i]);
    }
    // The points run from 0.00005 to 99.99995, just inside both ends of the table, in steps of
    // about 0.0001. That puts some ten successive points in each segment.
    for (std::uint32_t i = 0; i < m; ++i) points[i] = 0.00005 + (99.99995 - 0.00005) * i / (m - 1);
    for (auto _ : state) {
        double *b, *c, *d;
        int err = 0;
        buildNaturalSpline(ys.data(), xs.data(), n, &b, &c, &d, &err);
        evaluateSpline(ys.data(), xs.data(), n, b, c, d, out.data(), points.data(), m);
        benchmark::DoNotOptimize(out.data());
        heap::free(b);
        heap::free(c);
        heap::free(d);
    }
    // The rate counts evaluated points, though the time also includes building the spline from the
    // n samples.
    state.SetItemsProcessed(state.iterations() * m);
}
BENCHMARK(BM_SplineTable1e5Points1e6)->Unit(benchmark::kMillisecond);

}  // namespace
