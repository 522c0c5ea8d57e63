// Dense LU solve, inverse and singular value decomposition, by order and by
// number of threads (the second argument; 0: every processor the process
// may use). The orders run from 100 to 2000 so that the time can be set
// against n^3; bench/programs/solve_1000.lst, inverse_500.lst and
// svd_500.lst time the same routines as whole programs beside numpy.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/brief.h"
#include "core/runtime/workers.h"
#include "values/numlib/linalg.h"

namespace {

struct Matrix {
    Matrix(std::uint32_t m, std::uint32_t n) : cols(n), data(std::size_t(m) * n), rows(m) {
        std::mt19937_64 gen(42);
        for (double& v : data) v = double(gen() >> 11) * 0x1p-52 - 1.0;
        for (std::uint32_t i = 0; i < m; ++i) rows[i] = data.data() + std::size_t(i) * n;
    }
    std::uint32_t cols;
    std::vector<double> data;
    std::vector<double*> rows;
};

// The orders measured; a brief run takes a small one.
std::vector<std::int64_t> orders(std::vector<std::int64_t> measured) {
    return benchbrief::pick(std::move(measured), std::vector<std::int64_t>{50});
}

std::uint32_t order(const benchmark::State& state) {
    return static_cast<std::uint32_t>(state.range(0));
}

// Sets the threads of the state's second argument, and reports them.
void useThreads(benchmark::State& state) {
    workers::setThreadLimit(static_cast<unsigned>(state.range(1)));
    state.counters["threads"] = workers::threadCount();
}

void luSolve(benchmark::State& state) {
    const auto n = order(state);
    useThreads(state);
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
BENCHMARK(luSolve)
    ->ArgsProduct({orders({100, 250, 500, 1000, 2000}), {1, 2, 0}})
    ->Unit(benchmark::kMillisecond);

void luSolveComplex(benchmark::State& state) {
    const auto n = order(state);
    useThreads(state);
    Matrix re(n, n), im(n + 1, n);  // im from the same generator, one row further
    std::vector<double> bRe(n), bIm(n);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < n; ++i) bRe[i] = bIm[i] = 1.0 + i;
        int err = 0;
        solveLinearComplex(re.rows.data(), im.rows.data() + 1, bRe.data(), bIm.data(), n, &err);
        benchmark::DoNotOptimize(bRe.data());
        if (err) state.SkipWithError("solve failed");
    }
}
BENCHMARK(luSolveComplex)->ArgsProduct({orders({500}), {1, 2, 0}})->Unit(benchmark::kMillisecond);

void invert(benchmark::State& state) {
    const auto n = order(state);
    useThreads(state);
    Matrix a(n, n), x(n, n);
    for (auto _ : state) {
        int err = 0;
        invertMatrix(a.rows.data(), x.rows.data(), n, &err);
        benchmark::DoNotOptimize(x.data.data());
        if (err) state.SkipWithError("inverse failed");
    }
}
BENCHMARK(invert)->ArgsProduct({orders({250, 500, 1000}), {1, 2, 0}})->Unit(benchmark::kMillisecond);

void svd(benchmark::State& state) {
    const auto n = order(state);
    useThreads(state);
    const Matrix source(n, n);
    Matrix a(n, n), v(n, n);
    std::vector<double> w(n);
    for (auto _ : state) {
        a.data = source.data;  // the decomposition overwrites its input
        int err = 0;
        svdDecompose(a.rows.data(), v.rows.data(), w.data(), n, n, &err);
        benchmark::DoNotOptimize(w.data());
        if (err) state.SkipWithError("decomposition failed");
    }
}
BENCHMARK(svd)->ArgsProduct({orders({100, 250, 500}), {1, 2, 0}})->Unit(benchmark::kMillisecond);

}  // namespace
