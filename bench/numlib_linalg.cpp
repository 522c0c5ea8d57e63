// Dense LU solve (up to the order of bench/programs/solve_1000.lst) and
// singular value decomposition.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "values/numlib/linalg.h"

namespace {

// Times two numlib routines on square matrices of reproducible random values, built before the
// timed loop starts. Matrix keeps its cells in one block plus a table of row pointers into it, and
// that table is what the routines receive. A failed call sets err, which marks the run as skipped.
struct Matrix {
    Matrix(std::uint32_t m, std::uint32_t n) : cols(n), data(std::size_t(m) * n), rows(m) {
        std::mt19937_64 gen(42);
        // Keeps 53 random bits and maps them to [-1, 1): a shifted value of 2^52 gives 1.0 - 1.0 =
        // 0.
        for (double& v : data) v = double(gen() >> 11) * 0x1p-52 - 1.0;
        for (std::uint32_t i = 0; i < m; ++i) rows[i] = data.data() + std::size_t(i) * n;
    }
    std::uint32_t cols;
    std::vector<double> data;
    std::vector<double*> rows;
};

void luSolve(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    Matrix a(n, n);
    std::vector<double> b(n);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < n; ++i) b[i] = 1.0 + i;
        int err = 0;
        solveLinear(a.rows.data(), b.data(), n, &err);
        benchmark::DoNotOptimize(b.data());
        if (err) state.SkipWithError("solve failed");
    }
}
BENCHMARK(luSolve)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void svd(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const Matrix source(n, n);
    Matrix a(n, n), v(n, n);
    std::vector<double> w(n);
    for (auto _ : state) {
        // The sizes match, so the copy reuses a's buffer and the pointers in a.rows stay valid.
        a.data = source.data;  // the decomposition overwrites its input
        int err = 0;
        svdDecompose(a.rows.data(), v.rows.data(), w.data(), n, n, &err);
        benchmark::DoNotOptimize(w.data());
        if (err) state.SkipWithError("decomposition failed");
    }
}
BENCHMARK(svd)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
