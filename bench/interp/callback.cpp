// Call-backs and nested runs.
//
// One round trip library -> program function -> library: a library loop
// (call_back_loop of bench/userlib/bench.c) calling back 10^6 times, with
// the call-back a plain C function pointer, a run-time entry of the kit
// with an empty handler, and a program function g(x) = x. Python ctypes
// CFUNCTYPE on the same library: bench/interp/callback_python.py.
//
// FIND_ROOT of x x - 2 from 1 and INTEGRATE_FUNCTION of sin over [0, pi]
// as a program computes them (the expression evaluated in nested runs),
// in evaluations of the expression per second, beside the value engine's
// own routines on the same function written in C++. scipy's brentq and
// quad on a Python function: bench/interp/callback_python.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/brief.h"
#include "bench/program_run.h"
#include "kit/foreign/foreigncallback.h"
#include "kit/foreign/sharedlib.h"
#include "values/numlib/userfunc.h"

namespace {

const int kCalls = benchbrief::pick(1000000, 10000);

kit::SharedLibrary& library() {
    static kit::SharedLibrary lib;
    if (!lib.isOpen() && !lib.open(benchprogram::libraryFile)) std::abort();
    return lib;
}

using Function = double (*)(double);
using LoopFn = double (*)(Function, int);

LoopFn loop() { return reinterpret_cast<LoopFn>(library().symbol("call_back_loop")); }

void perCall(benchmark::State& state, double calls) {
    state.counters["ns_per_call"] = benchmark::Counter(calls * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_CallBackCFunction(benchmark::State& state) {
    const Function f = reinterpret_cast<Function>(library().symbol("identity"));
    for (auto _ : state) benchmark::DoNotOptimize(loop()(f, kCalls));
    perCall(state, kCalls);
}
BENCHMARK(BM_CallBackCFunction)->Unit(benchmark::kMillisecond);

void BM_CallBackKitEntry(benchmark::State& state) {
    const std::uint8_t codes[] = {8};
    void* table[1];
    kit::ForeignCallback entry;
    entry.prepare(8, codes, 1, table, [](void*, void** args, kit::ForeignResult& r) {
        r.real = *static_cast<double*>(args[0]);
    }, nullptr);
    const Function f = reinterpret_cast<Function>(entry.entry());
    for (auto _ : state) benchmark::DoNotOptimize(loop()(f, kCalls));
    perCall(state, kCalls);
}
BENCHMARK(BM_CallBackKitEntry)->Unit(benchmark::kMillisecond);

void BM_CallBackProgramFunction(benchmark::State& state) {
    const std::string listing =
        "program\n  dll \"bench.dll\"\n  proc MAIN main\n    var r real\n    var f function target=g receiver=lib param=1\n"
        "    var n real const = " + std::to_string(kCalls) + "\n"
        "    STATEMENT_LINE 0\n    PUSH_VAR f\n    PUSH_VAR n\n    CALL lib\n    ASSIGN r\n    END_BODY\n  endproc\n"
        "  proc g args=1 types=real,real\n    var g real\n    param x\n    BIND_ARGS 1\n    PUSH_VAR x\n"
        "    RETURN_VALUE\n  endproc\n"
        "  dllproc lib args=2 alias=\"call_back_loop\"\n    desc 8 0 1 0 0\n    desc 11 0 0 0 0\n"
        "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n    desc 5 0 1 0 0\n    var lib real\n  endproc\nend\n";
    benchprogram::Program program(state, listing, "callback.cvx");
    if (!program.ok()) return;
    for (auto _ : state)
        if (!program.run()) state.SkipWithError("the program failed");
    if (program.real("r") != 0.5 * kCalls * (kCalls - 1.0)) state.SkipWithError("wrong sum");
    perCall(state, kCalls);
}
BENCHMARK(BM_CallBackProgramFunction)->Unit(benchmark::kMillisecond);

// --- the numerical built-ins ---------------------------------------------------------

// Counts the points a routine of the value engine evaluates a C++ function
// at; the program's expression makes the engine take the same steps.
template <class F>
class Counting final : public qFunctionEvaluator {
public:
    explicit Counting(F f) : f_(f) {}
    void evaluate(double* x, std::uint32_t count, int*) override {
        for (std::uint32_t i = 0; i < count; ++i) x[i] = f_(x[i]);
        points += count;
    }
    std::uint64_t points = 0;

private:
    F f_;
};

const auto square2 = [](double x) { return x * x - 2; };
const auto sine = [](double x) { return std::sin(x); };
constexpr int kRoots = 2000;
constexpr int kIntegrals = 200;
const double kPi = 3.14159265358979323846;

// Evaluations of one root search and of one integral.
std::uint64_t pointsPerRoot() {
    Counting c(square2);
    int err = 0;
    findRoot(c, 1.0, 1e-6, &err);
    return c.points;
}
std::uint64_t pointsPerIntegral() {
    Counting c(sine);
    int err = 0;
    double fa = 0;
    integrateFunction(c, 0, kPi, &fa, 1e-6, &err);
    return c.points + 1;  // f(a), which the caller evaluates first
}

void perEvaluation(benchmark::State& state, double points) {
    state.counters["evals_per_s"] =
        benchmark::Counter(points * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// n doubles of one value as a listing's data=.
std::string filled(int n, double value) {
    std::string hex;
    unsigned char bytes[8];
    std::memcpy(bytes, &value, 8);
    char two[3];
    for (int i = 0; i < n; ++i)
        for (unsigned char b : bytes) {
            std::snprintf(two, sizeof two, "%02x", b);
            hex += two;
        }
    return hex;
}

// A program computing n roots from the start value 1 (or n integrals over
// [0, pi]) at once.
std::string numericProgram(bool roots) {
    const int n = roots ? kRoots : kIntegrals;
    const std::string extent = " dims=" + std::to_string(n) + " data=";
    return "program\n  global two real const = 2\n  proc MAIN main\n    var r real\n    var a real const" + extent +
           filled(n, roots ? 1.0 : 0.0) + "\n    var b real const" + extent + filled(n, kPi) +
           "\n    STATEMENT_LINE 0\n" +
           (roots ? "    PUSH_VAR a\n    PUSH_NULL\n    FIND_ROOT e\n"
                  : "    PUSH_VAR a\n    PUSH_VAR b\n    PUSH_NULL\n    INTEGRATE_FUNCTION e\n") +
           "    ASSIGN r\n    END_BODY\n  expr e\n" +
           (roots ? "    PUSH_FRAME_VALUE\n    PUSH_FRAME_VALUE\n    MUL\n    PUSH_GLOBAL two\n    SUB\n"
                  : "    PUSH_FRAME_VALUE\n    SIN\n") +
           "    END_RUN\n  endproc\nend\n";
}

void runNumeric(benchmark::State& state, bool roots) {
    benchprogram::Program program(state, numericProgram(roots), roots ? "roots.cvx" : "integrals.cvx");
    if (!program.ok()) return;
    for (auto _ : state)
        if (!program.run()) state.SkipWithError("the program failed");
    const double each = static_cast<double>(roots ? pointsPerRoot() : pointsPerIntegral());
    perEvaluation(state, each * (roots ? kRoots : kIntegrals));
    state.counters["points_each"] = each;
}

void BM_FindRootProgram(benchmark::State& state) { runNumeric(state, true); }
void BM_IntegrateFunctionProgram(benchmark::State& state) { runNumeric(state, false); }
BENCHMARK(BM_FindRootProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IntegrateFunctionProgram)->Unit(benchmark::kMillisecond);

void BM_FindRootCpp(benchmark::State& state) {
    for (auto _ : state) {
        Counting c(square2);
        int err = 0;
        benchmark::DoNotOptimize(findRoot(c, 1.0, 1e-6, &err));
    }
    perEvaluation(state, static_cast<double>(pointsPerRoot()));
}
BENCHMARK(BM_FindRootCpp);

void BM_IntegrateFunctionCpp(benchmark::State& state) {
    for (auto _ : state) {
        Counting c(sine);
        int err = 0;
        double fa = 0;
        benchmark::DoNotOptimize(integrateFunction(c, 0, kPi, &fa, 1e-6, &err));
    }
    perEvaluation(state, static_cast<double>(pointsPerIntegral()));
}
BENCHMARK(BM_IntegrateFunctionCpp);

}  // namespace
