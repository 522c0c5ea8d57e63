// The special functions over a vector of 4096 arguments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "values/numlib/special.h"

namespace {

constexpr std::uint32_t kCount = 4096;

// The generator restarts from the same seed on each call, so a given range yields the same
// arguments in every run, and the two Bessel benchmarks, which share a range, time their routines
// on identical data.
std::vector<double> arguments(double lo, double hi) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(lo, hi);
    std::vector<double> v(kCount);
    for (double& x : v) x = u(gen);
    return v;
}

using Routine = void (*)(const double*, double*, std::uint32_t);

// One call through the function pointer handles all 4096 arguments, so the cost of the indirect
// call is spread thin. BENCHMARK_CAPTURE supplies the routine and its range after the case name.
void BM_Real(benchmark::State& state, Routine f, double lo, double hi) {
    std::vector<double> xs = arguments(lo, hi), out(kCount);
    for (auto _ : state) {
        f(xs.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
// The range reaches below zero, where gamma has poles at the integers, and stays well under about
// 171, where a double overflows.
BENCHMARK_CAPTURE(BM_Real, gamma, gammaReal, -20.0, 40.0);
// The lower bound keeps every argument positive and off the pole at zero.
BENCHMARK_CAPTURE(BM_Real, lnGamma, lnGammaReal, 0.1, 100.0);
BENCHMARK_CAPTURE(BM_Real, erf, errorFunction, -6.0, 6.0);

void BM_GammaComplex(benchmark::State& state) {
    std::vector<double> re = arguments(-5, 10), im = arguments(-5, 5), outRe(kCount), outIm(kCount);
    for (auto _ : state) {
        gammaComplexArray(re.data(), im.data(), outRe.data(), outIm.data(), kCount);
        benchmark::DoNotOptimize(outRe.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_GammaComplex);

// Order 0, order 5 (both recurrences over 0..30), order 50 (mostly Miller).
void BM_BesselJn(benchmark::State& state) {
    std::vector<double> xs = arguments(0.1, 30), out(kCount);
    const int order = static_cast<int>(state.range(0));
    for (auto _ : state) {
        besselJn(order, xs.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BesselJn)->Arg(0)->Arg(5)->Arg(50);

void BM_BesselYn(benchmark::State& state) {
    // Y grows without bound towards zero, so the arguments start at 0.1.
    std::vector<double> xs = arguments(0.1, 30), out(kCount);
    const int order = static_cast<int>(state.range(0));
    for (auto _ : state) {
        besselYn(order, xs.data(), out.data(), kCount);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_BesselYn)->Arg(0)->Arg(5);

}  // namespace
