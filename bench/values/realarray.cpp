// Element-wise sum and product, the sum reduction and sorting of real
// arrays of 10^6 elements, through the value interface as the interpreter
// calls them (one virtual call per operation).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "values/real/qreal.h"
#include "values/real/realarray.h"

namespace {

// The array routines take their element counts by address, so this constant is passed as &kCount.
constexpr std::uint32_t kCount = 1000000;

// The seed picks the data: operands made with different seeds are independent, and each run
// repeats the same values.
std::unique_ptr<qRealArray> randomArray(unsigned seed) {
    auto a = std::make_unique<qRealArray>(kCount);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(-1000.0, 1000.0);
    for (std::uint32_t i = 0; i < kCount; ++i) a->data()[i] = u(random);
    return a;
}

void BM_AddFrom(benchmark::State& state) {
    auto a = randomArray(1), b = randomArray(2);
    qRealArray result(kCount);
    // Calling through the base class pointer takes the route of the interpreter. The result array
    // is made once, so its allocation is not timed.
    qData* r = &result;
    for (auto _ : state) {
        r->addFrom(a.get(), b.get(), &kCount, &kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AddFrom)->Unit(benchmark::kMillisecond);

void BM_MultiplyFrom(benchmark::State& state) {
    auto a = randomArray(1), b = randomArray(2);
    qRealArray result(kCount);
    qData* r = &result;
    for (auto _ : state) {
        r->multiplyFrom(a.get(), b.get(), &kCount, &kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_MultiplyFrom)->Unit(benchmark::kMillisecond);

void BM_AddInPlace(benchmark::State& state) {
    auto a = randomArray(1), b = randomArray(2);
    qData* r = a.get();
    for (auto _ : state) {
        // The target is also an operand, so values build up: an element of 10 with a partner of 3
        // holds 10 + 3k after k passes. The growth is linear and stays far from the limits of a
        // double.
        r->addInPlace(b.get(), &kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_AddInPlace)->Unit(benchmark::kMillisecond);

void BM_SumInto(benchmark::State& state) {
    auto a = randomArray(3);
    const qData* v = a.get();
    for (auto _ : state) {
        // A new zero sum for each pass keeps one reduction from carrying into the next.
        qReal sum(0.0);
        v->sumInto(&kCount, &sum);
        benchmark::DoNotOptimize(sum.value);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SumInto)->Unit(benchmark::kMillisecond);

void BM_SortFrom(benchmark::State& state) {
    auto a = randomArray(4);
    qRealArray result(kCount);
    qData* r = &result;
    for (auto _ : state) {
        // Sorting into a separate array leaves the source in random order. Sorted in place, the
        // data would already be in order from the second pass on, and another case would be timed.
        r->sortFrom(a.get(), &kCount);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_SortFrom)->Unit(benchmark::kMillisecond);

}  // namespace
