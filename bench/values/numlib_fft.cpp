// The radix-2 FFT on one vector and along the outer dimension of a row table.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "values/numlib/fft.h"

namespace {

std::vector<double> randomData(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(n);
    for (double& x : v) x = u(gen);
    return v;
}

// Alternating directions keep the data bounded across iterations.
void BM_FftRadix2(benchmark::State& state) {
    const auto m = static_cast<std::uint32_t>(state.range(0));
    std::vector<double> re = randomData(m, 1), im = randomData(m, 2);
    int dir = -1;
    for (auto _ : state) {
        fftRadix2(m, re.data(), im.data(), dir);
        dir = -dir;
        benchmark::DoNotOptimize(re.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * m);
}
BENCHMARK(BM_FftRadix2)->Arg(1 << 10)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 array over both dimensions: the row-wise pass along the first
// dimension, then 1024 row transforms.
void BM_FftAllDimensions1024x1024(benchmark::State& state) {
    const std::uint32_t n = 1024;
    std::vector<double> re = randomData(std::size_t(n) * n, 3), im = randomData(std::size_t(n) * n, 4);
    std::vector<double*> reRows(n), imRows(n);
    for (std::uint32_t r = 0; r < n; ++r) {
        reRows[r] = re.data() + std::size_t(r) * n;
        imRows[r] = im.data() + std::size_t(r) * n;
    }
    const std::uint32_t extents[2] = {n, n};
    int dir = -1;
    for (auto _ : state) {
        int err = 0;
        fftAllDimensions(n, 2, extents, reRows.data(), imRows.data(), dir, &err);
        dir = -dir;
        benchmark::DoNotOptimize(err);
    }
    state.SetItemsProcessed(state.iterations() * n * n);
}
BENCHMARK(BM_FftAllDimensions1024x1024)->Unit(benchmark::kMillisecond);

}  // namespace
