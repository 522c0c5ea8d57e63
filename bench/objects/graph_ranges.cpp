// The Y range of a graph trace of 10^6 points with error bars, merged and
// auto-scaled as the axis layout does at every refresh of a changed graph,
// beside std::minmax_element over the same doubles (the least a range can
// cost: one pass without the error bars).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>

#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/scale.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

constexpr std::uint32_t kCount = 1000000;

std::unique_ptr<qVar> randomVector(unsigned seed, double low, double high) {
    std::unique_ptr<qVar> v(new qVar());
    int err = 0;
    v->makeWithShape(qVar::KIND_PLAIN, 5, 1, &kCount, &err);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(low, high);
    double* data = v->value->getRealBuffer();
    for (std::uint32_t i = 0; i < kCount; ++i) data[i] = u(random);
    return v;
}

void BM_TraceRefresh(benchmark::State& state) {
    std::unique_ptr<qVar> y = randomVector(1, -1000, 1000), e = randomVector(2, 0, 10);
    qGraphTrace trace;
    trace.current[qGraphTrace::Y] = y.get();
    trace.current[qGraphTrace::E] = e.get();
    qGraphScale scale;
    for (auto _ : state) {
        long double low = 1, high = -1;
        trace.mergeYRange(&low, &high);
        scale.autoScale(low, high, 80, 1, 0);
        benchmark::DoNotOptimize(scale.autoMaximum);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
    trace.current[qGraphTrace::Y] = trace.current[qGraphTrace::E] = nullptr;
}
BENCHMARK(BM_TraceRefresh)->Unit(benchmark::kMicrosecond);

void BM_MinmaxElement(benchmark::State& state) {
    std::unique_ptr<qVar> y = randomVector(1, -1000, 1000);
    const double* data = y->value->getRealBuffer();
    for (auto _ : state) {
        auto range = std::minmax_element(data, data + kCount);
        benchmark::DoNotOptimize(range);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MinmaxElement)->Unit(benchmark::kMicrosecond);

}  // namespace
