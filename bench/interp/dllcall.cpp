// The cost of one call of a user-library function for double add(double,
// double) and for a four-argument call with a vector of 8 doubles by
// address: directly through a function pointer, through the kit's prepared
// foreign call, and from a running program: a loop of 10^6 CALLs of the
// library function beside the same loop without a call and the same loop
// calling a program procedure with the same arguments (which computes less:
// the call is what counts). Python ctypes on the same library:
// bench/interp/dllcall_ctypes.py.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/brief.h"
#include "bench/program_run.h"
#include "kit/foreign/foreigncall.h"
#include "kit/foreign/sharedlib.h"

namespace {

// Times the same two functions at three levels. The direct and prepared benchmarks time one call
// per iteration, while a program benchmark times a whole run of kLoop passes and divides
// afterwards. loopProgram writes the listing as text, runLoop hands it to benchprogram::Program
// and times run(), and the BM_ProgramLoop functions only choose callee and argument count. kLoop
// is both the limit in the listing and the divisor in ns_per_call, so the two uses must stay
// together.
const int kLoop = benchbrief::pick(1000000, 10000);
using benchprogram::libraryFile;

kit::SharedLibrary& library() {
    // Opened on first use and kept in a static until the program ends, so the function pointers
    // taken from it stay valid in every benchmark.
    static kit::SharedLibrary lib;
    if (!lib.isOpen() && !lib.open(libraryFile)) std::abort();
    return lib;
}

using AddFn = double (*)(double, double);
using SumFn = double (*)(const double*, int, double, double);

void BM_DirectAdd(benchmark::State& state) {
    // With volatile the pointer is read again on each pass, so the compiler cannot fix the target
    // and the call stays an indirect one.
    volatile AddFn f = reinterpret_cast<AddFn>(library().symbol("add"));
    double x = 1;
    for (auto _ : state) {
        // The result is the next call's argument, so each call has to wait for the one before it
        // and calls cannot overlap.
        x = f(x, 1e-9);
        benchmark::DoNotOptimize(x);
    }
}
BENCHMARK(BM_DirectAdd);

void BM_DirectSum4(benchmark::State& state) {
    volatile SumFn f = reinterpret_cast<SumFn>(library().symbol("scaled_sum"));
    double v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto _ : state) {
        double r = f(v, 8, 0.5, 1);
        benchmark::DoNotOptimize(r);
        // Makes the compiler assume that v may have changed, so the call cannot be moved out of
        // the loop as one with constant input.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectSum4);

void BM_PreparedAdd(benchmark::State& state) {
    // One code per argument, in parameter order. Here both are double and carry 8, the code that
    // prepare also gets for the double result.
    const std::uint8_t codes[] = {8, 8};
    void* table[2];
    kit::ForeignCall call;
    // Prepared once, before the timed loop, so only call() is measured. The table has one slot per
    // argument and is declared before call, so it outlives it.
    call.prepare(8, codes, 2, table);
    void* f = library().symbol("add");
    double a = 1, b = 1e-9;
    void* args[] = {&a, &b};
    // A raw buffer of the size the kit asks for, not of sizeof(double).
    alignas(16) unsigned char result[kit::ForeignCall::resultBytes];
    for (auto _ : state) {
        call.call(f, result, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PreparedAdd);

void BM_PreparedSum4(benchmark::State& state) {
    // The order matches args below: the vector's address, the int count, then the two doubles.
    const std::uint8_t codes[] = {10, 5, 8, 8};
    void* table[4];
    kit::ForeignCall call;
    call.prepare(8, codes, 4, table);
    void* f = library().symbol("scaled_sum");
    double v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // args holds the address of each argument's value, and the first value is itself an address,
    // so it needs a variable of its own. With v put straight into args, the bytes of v[0] would be
    // taken for the vector's address.
    void* address = v;
    int n = 8;
    double scale = 0.5, offset = 1;
    void* args[] = {&address, &n, &scale, &offset};
    alignas(16) unsigned char result[kit::ForeignCall::resultBytes];
    for (auto _ : state) {
        call.call(f, result, args);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PreparedSum4);

// library and procedure share the same loop body and differ in the definition of f added to the
// listing; none has neither CALL nor f.
enum class Callee { library, procedure, none };

// A program looping 10^6 times over s = f(operands), f a library function
// or a program procedure with the same result; with no callee the operands
// are pushed and s is assigned to itself (the loop's own cost).
std::string loopProgram(Callee callee, bool four) {
    const bool viaLibrary = callee == Callee::library;
    // Each variant must leave one value for the ASSIGN s that follows. Without a callee, s and
    // tiny are pushed and POP drops tiny. With two arguments s accumulates: from 0, a million
    // passes of 1e-9 bring it to about 0.001.
    const std::string call = callee == Callee::none ? "    PUSH_VAR s\n    PUSH_VAR tiny\n    POP\n"
                             : four ? "    PUSH_VAR v\n    PUSH_VAR n\n    PUSH_VAR half\n    PUSH_VAR one\n    CALL f\n"
                                    : "    PUSH_VAR s\n    PUSH_VAR tiny\n    CALL f\n";
    // i starts at 0 and is compared with limit before the body, so a limit of 3 gives passes 0, 1
    // and 2, and a run makes exactly kLoop calls. s is set to zero ahead of the loop, so every run
    // does the same work.
    std::string text =
        "program\n  dll \"bench.dll\"\n  proc MAIN main\n    var i real\n    var s real\n    var v real\n"
        "    var zero real const = 0\n    var one real const = 1\n    var tiny real const = 1e-9\n"
        "    var half real const = 0.5\n    var n real const = 8\n    var limit real const = " + std::to_string(kLoop) +
        "\n    var v0 real const dims=8 data=000000000000f03f000000000000004000000000000008400000000000001040"
        "000000000000144000000000000018400000000000001c400000000000002040\n"
        "    STATEMENT_LINE 0\n    PUSH_VAR v0\n    ASSIGN v\n    PUSH_VAR zero\n    ASSIGN i\n    PUSH_VAR zero\n"
        "    ASSIGN s\ntop:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_VAR limit\n    CMP_LT\n"
        "    JUMP_IF_FALSE done\n" + call +
        "    ASSIGN s\n    PUSH_VAR one\n    ADD_STORE i\n    JUMP top\ndone:\n    END_BODY\n  endproc\n";
    if (callee == Callee::none) {
    } else if (viaLibrary) {
        // There is one desc line more than args: the first is for the result, the others for the
        // parameters in order. alias names the library symbol, so the loop can say CALL f
        // whichever function is meant.
        text += four ? "  dllproc f args=4 alias=\"scaled_sum\"\n    desc 8 0 1 0 0\n    desc 8 1 0 0 0\n"
                       "    desc 5 0 1 0 0\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n    var f real\n  endproc\n"
                     : "  dllproc f args=2 alias=\"add\"\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n    desc 8 0 1 0 0\n"
                       "    var f real\n  endproc\n";
    } else {
        // types likewise has one entry more than args. The four-argument body never reads v: it
        // returns n * scale + offset, which is 8 * 0.5 + 1 = 5 on each pass.
        text += four ? "  proc f args=4 types=real,real,real,real,real\n    var f real\n    param v\n    param n\n"
                       "    param scale\n    param offset\n    BIND_ARGS 4\n    PUSH_VAR n\n    PUSH_VAR scale\n"
                       "    MUL\n    PUSH_VAR offset\n    ADD\n    RETURN_VALUE\n  endproc\n"
                     : "  proc f args=2 types=real,real,real\n    var f real\n    param a\n    param b\n    BIND_ARGS 2\n"
                       "    PUSH_VAR a\n    PUSH_VAR b\n    ADD\n    RETURN_VALUE\n  endproc\n";
    }
    return text + "end\n";
}

void runLoop(benchmark::State& state, Callee callee, bool four) {
    // Built outside the timed loop, so the cost of constructing the program is not part of the
    // figure.
    benchprogram::Program program(state, loopProgram(callee, four), "loop.cvx");
    if (!program.ok()) return;
    for (auto _ : state)
        if (!program.run()) state.SkipWithError("the loop program failed");
    // The inverted rate is time per call: 3 runs of 1000000 calls in 0.3 s give 1e-7 s, that is
    // 100 ns. It includes the loop's own instructions, which BM_ProgramLoopWithoutCall shows by
    // themselves.
    state.counters["ns_per_call"] =
        benchmark::Counter(static_cast<double>(kLoop) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ProgramLoopWithoutCall(benchmark::State& state) { runLoop(state, Callee::none, false); }
void BM_ProgramLoopLibraryAdd(benchmark::State& state) { runLoop(state, Callee::library, false); }
void BM_ProgramLoopProcedureAdd(benchmark::State& state) { runLoop(state, Callee::procedure, false); }
void BM_ProgramLoopLibrarySum4(benchmark::State& state) { runLoop(state, Callee::library, true); }
void BM_ProgramLoopProcedureSum4(benchmark::State& state) { runLoop(state, Callee::procedure, true); }
// Each iteration already holds kLoop passes, so a fixed count of three runs is enough.
BENCHMARK(BM_ProgramLoopWithoutCall)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramLoopLibraryAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramLoopProcedureAdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramLoopLibrarySum4)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProgramLoopProcedureSum4)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
