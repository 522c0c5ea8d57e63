// Calls on the run loop's fast paths against its general path: a call takes
// the callee's argument binding and first statement boundary with it, and a
// returned real goes straight to the caller (from the push before the
// return, into the assignment after the call). Each program runs with the
// fast paths on and off; both runs must give the expected report (the run's
// answer, the message of the error that ended it, the printed text, the
// main variables) and execute the same number of ops.
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/run_support.h"

namespace {

// A program of a few globals, a main body of `vars` and `body`, and `procs`.
std::string program(const std::string& vars, const std::string& body, const std::string& procs) {
    return "program\n"
           "  global zero real const = 0\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global three real const = 3\n"
           "  global six real const = 6\n"
           "  global seven real const = 7\n"
           "  global z complex const = (1,2)\n"
           "  global s1 string const = \"ab\"\n"
           "  global big real const = 1e300\n"
           "  global huge real const = 1e308\n"
           "  global inf real const data=000000000000f07f\n"
           "  global nan real const data=000000000000f87f\n"
           "  global snan real const data=010000000000f07f\n"
           "  global mtwo real matrix = 2\n"
           "  global half real = 0.5\n"
           "  global many real const = 30000\n"
           "  proc MAIN main\n" +
           vars + body + "    END_BODY\n  endproc\n" + procs + "end\n";
}

// sq(n) = n * n + sq(n - 1), sq(0) = 0: the local t holds n * n across
// the inner call, in each recursion copy its own.
const char* const squares =
    "  proc sq args=1 types=real,real\n    var sq real\n    param n\n    var t real\n    BIND_ARGS 1\n"
    "    STATEMENT_LINE 20\n    PUSH_VAR n\n    PUSH_VAR n\n    MUL\n    ASSIGN t\n"
    "    STATEMENT_LINE 21\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE deeper\n"
    "    PUSH_GLOBAL zero\n    RETURN_VALUE\n"
    "deeper:\n    STATEMENT_LINE 22\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL sq\n    PUSH_VAR t\n    ADD\n"
    "    RETURN_VALUE\n  endproc\n";

// fib(n) as the benchmark computes it.
const char* const fib =
    "  proc fib args=1 types=real,real\n    var fib real\n    param n\n    BIND_ARGS 1\n"
    "    STATEMENT_LINE 30\n    PUSH_VAR n\n    PUSH_GLOBAL two\n    CMP_LT\n    JUMP_IF_FALSE rec\n"
    "    PUSH_VAR n\n    RETURN_VALUE\n"
    "rec:\n    STATEMENT_LINE 31\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL fib\n"
    "    PUSH_VAR n\n    PUSH_GLOBAL two\n    SUB\n    CALL fib\n    ADD\n    RETURN_VALUE\n  endproc\n";

// deep(n) calls itself down to 0, where it divides by zero (line 41).
const char* const deep =
    "  proc deep args=1 types=real,real\n    var deep real\n    param n\n    BIND_ARGS 1\n"
    "    STATEMENT_LINE 40\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE down\n"
    "    STATEMENT_LINE 41\n    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n    RETURN_VALUE\n"
    "down:\n    STATEMENT_LINE 42\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL deep\n    RETURN_VALUE\n"
    "  endproc\n";

// swap(a, b) exchanges its by-reference parameters through a local.
const char* const swap =
    "  proc swap args=2 types=unset,real,real\n    var swap unset\n    param a\n    param b\n    var w real\n"
    "    BIND_ARGS 2\n    STATEMENT_LINE 50\n    PUSH_VAR a\n    ASSIGN w\n    PUSH_VAR b\n    ASSIGN a\n"
    "    PUSH_VAR w\n    ASSIGN b\n    RETURN\n  endproc\n";

// inc(x) adds one to its parameter and answers the new value.
const char* const inc =
    "  proc inc args=1 types=real,real\n    var inc real\n    param x\n    BIND_ARGS 1\n"
    "    STATEMENT_LINE 60\n    PUSH_GLOBAL one\n    ADD_STORE x\n    PUSH_VAR x\n    RETURN_VALUE\n  endproc\n";

// mix(a, c, v, s): a * c, with v and s bound beside them (the texts are
// joined into the report's text).
const char* const mix =
    "  proc mix args=4 types=complex,real,complex,real,string\n    var mix complex\n    param a\n    param c\n"
    "    param v\n    param s\n    BIND_ARGS 4\n"
    "    STATEMENT_LINE 70\n    PUSH_VAR s\n    PUSH_VAR s\n    CONCAT\n    PRINT_TEXT 1\n"
    "    STATEMENT_LINE 71\n    PUSH_VAR v\n    PUSH_VAR a\n    MUL\n    PRINT_TEXT 1\n"
    "    STATEMENT_LINE 72\n    PUSH_VAR a\n    PUSH_VAR c\n    MUL\n    RETURN_VALUE\n  endproc\n";

// pair(x, y) = x + y.
const char* const pair =
    "  proc pair args=2 types=real,real,real\n    var pair real\n    param x\n    param y\n    BIND_ARGS 2\n"
    "    STATEMENT_LINE 80\n    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    RETURN_VALUE\n  endproc\n";

TEST(FastPathCalls, GiveTheGeneralPathsResultsErrorWordsAndOpCounts) {
    const std::string vector3 = "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    PUSH_GLOBAL seven\n    BUILD_VECTOR 3\n";
    const std::vector<runtest::PathCase> cases = {
        {"recursion keeps a local across the inner call: 1 + 4 + 9 + 16 + 25 + 36 = 91",
         program("    var r real\n", "    STATEMENT_LINE 0\n    PUSH_GLOBAL six\n    CALL sq\n    ASSIGN r\n", squares),
         "result 0 status 3 |  | r = 91"},
        {"fib(10) = 55, its result added to a constant after the call",
         program("    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL seven\n    PUSH_GLOBAL three\n    ADD\n    CALL fib\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL six\n    CALL fib\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN s\n",
                 fib),
         "result 0 status 3 |  | r = 55 | s = 9"},
        {"two variables passed by reference are exchanged",
         program("    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    ASSIGN r\n    PUSH_GLOBAL seven\n    ASSIGN s\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_VAR s\n    CALL swap\n    POP\n",
                 swap),
         "result 0 status 3 |  | r = 7 | s = 1"},
        {"a variable passed by reference changes; an element and a constant passed are copies",
         program("    var r real\n    var s real\n    var t real\n    var v real\n",
                 "    STATEMENT_LINE 0\n" + vector3 + "    ASSIGN v\n    PUSH_GLOBAL six\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR r\n    CALL inc\n    POP\n"
                 "    STATEMENT_LINE 2\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    CALL inc\n"
                 "    ASSIGN s\n"
                 "    STATEMENT_LINE 3\n    PUSH_GLOBAL seven\n    CALL inc\n    PUSH_GLOBAL seven\n    ADD\n    ASSIGN t\n",
                 inc),
         "result 0 status 3 |  | r = 7 | s = 3 | t = 15 | v = 1 2 7"},
        {"arguments of mixed kinds: a real, a complex value, a vector and a text",
         program("    var c complex\n    var v real\n",
                 "    STATEMENT_LINE 0\n" + vector3 + "    ASSIGN v\n"
                 "    STATEMENT_LINE 1\n    PUSH_GLOBAL three\n    PUSH_GLOBAL z\n    PUSH_VAR v\n    PUSH_GLOBAL s1\n"
                 "    CALL mix\n    ASSIGN c\n",
                 mix),
         "result 0 status 3 | abab 3 6 21  | v = 1 2 7 | c = 3+6i"},
        {"results assigned straight to a defined variable: r = pair(r, 2), then pair(r, 3)",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_GLOBAL two\n    CALL pair\n    ASSIGN r\n"
                 "    STATEMENT_LINE 2\n    PUSH_VAR r\n    PUSH_GLOBAL three\n    CALL pair\n    ASSIGN r\n",
                 pair),
         "result 0 status 3 |  | r = 6"},
        {"a result kept on the stack between two calls: pair(pair(1, 2), pair(3, 6)) = 12",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    CALL pair\n    PUSH_GLOBAL three\n"
                 "    PUSH_GLOBAL six\n    CALL pair\n    CALL pair\n    ASSIGN r\n",
                 pair),
         "result 0 status 3 |  | r = 12"},
        {"a division by zero six calls deep latches at its line; the returns carry the infinity up to the caller's"
         " next boundary, where the run stops",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL six\n    CALL deep\n    ASSIGN r\n    STATEMENT_LINE 1\n", deep),
         "result -2 status 1 | Error at line 42: Division by zero    |  | r = inf"},
        {"the same error latched with stop-on-error off: the run goes on and reports it at the end",
         program("    var r real\n    var s real\n",
                 "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL six\n    CALL deep\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_ERROR_CODE\n    ASSIGN s\n",
                 deep),
         "result -2 status 3 | Error at line 42: Division by zero    |  | r = inf | s = 2"},
        {"a call with one argument fewer than its binding takes: a fatal error before the callee's first line",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    CALL pair\n    ASSIGN r\n    STATEMENT_LINE 1\n", pair),
         "result -37 status 0 | Fatal Error at line 1: Stack error (pair)    |  | r = undefined"},
        {"a text argument where the function adds: the error names the parameter",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    PUSH_GLOBAL s1\n    CALL inc\n    ASSIGN r\n    STATEMENT_LINE 1\n", inc),
         "result -25 status 1 | Error at line 61: Type error (x)    |  | r = undefined"},
        {"an undefined variable passed: the error names the parameter",
         program("    var r real\n    var t real\n",
                 "    STATEMENT_LINE 0\n    PUSH_VAR t\n    PUSH_GLOBAL one\n    CALL pair\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n",
                 pair),
         "result -26 status 1 | Error at line 81: Undefined variable (x)    |  | r = undefined | t = undefined"},
    };
    runtest::expectOnBothPaths(cases, {"r", "s", "t", "v", "c"});
}

// mk() returns mtwo, a real of the matrix kind; the caller pops it, and the
// record goes to the caller's pool of reals.
const char* const matrixKind =
    "  proc mk args=0 types=real\n    var mk real\n    BIND_ARGS 0\n    STATEMENT_LINE 90\n    PUSH_GLOBAL mtwo\n"
    "    RETURN_VALUE\n  endproc\n";

// A call's result, NaN, infinite or a number, of a function with
// statements (inc) and of a leaf expression (pair), after a matrix-kind
// record went to the caller's pool: the fast return carries a number in
// that record, the general one (the only one for a NaN) makes a new record.
// Either way the sum after it, (1 + 2) * mtwo, is made in a plain record: a
// product of scalars, 6, never the matrix product of a pooled record's
// leftover kind (a Dimension error).
TEST(FastPathCalls, ResultsOfEveryKindLeaveThePoolsPlain) {
    const auto afterMatrixKind = [](const std::string& call) {
        return program("    var r real\n    var s real\n",
                       "    STATEMENT_LINE 0\n    CALL mk\n    POP\n    STATEMENT_LINE 1\n" + call +
                           "    ASSIGN r\n    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    ADD\n"
                           "    PUSH_GLOBAL mtwo\n    MUL\n    ASSIGN s\n",
                       std::string(inc) + pair + matrixKind);
    };
    const std::vector<runtest::PathCase> cases = {
        {"a NaN returned by a function of statements", afterMatrixKind("    PUSH_GLOBAL nan\n    CALL inc\n"),
         "result 0 status 3 |  | r = nan | s = 6"},
        {"an infinity returned by a function of statements", afterMatrixKind("    PUSH_GLOBAL inf\n    CALL inc\n"),
         "result 0 status 3 |  | r = inf | s = 6"},
        {"a number returned by a function of statements", afterMatrixKind("    PUSH_GLOBAL one\n    CALL inc\n"),
         "result 0 status 3 |  | r = 2 | s = 6"},
        {"a NaN returned by a leaf expression",
         afterMatrixKind("    PUSH_GLOBAL nan\n    PUSH_GLOBAL one\n    CALL pair\n"),
         "result 0 status 3 |  | r = nan | s = 6"},
        {"an infinity returned by a leaf expression",
         afterMatrixKind("    PUSH_GLOBAL inf\n    PUSH_GLOBAL one\n    CALL pair\n"),
         "result 0 status 3 |  | r = inf | s = 6"},
        {"a number returned by a leaf expression",
         afterMatrixKind("    PUSH_GLOBAL two\n    PUSH_GLOBAL one\n    CALL pair\n"),
         "result 0 status 3 |  | r = 3 | s = 6"},
        // The matrix kind itself goes on: mk() * mtwo is the matrix product
        // of two scalars on every path.
        {"a matrix-kind result times a matrix kind",
         program("    var r real\n",
                 "    STATEMENT_LINE 0\n    CALL mk\n    PUSH_GLOBAL mtwo\n    MUL\n    ASSIGN r\n    STATEMENT_LINE 1\n",
                 matrixKind),
         "result -8 status 1 | Error at line 1: Dimension error (mk)    |  | r = undefined"},
    };
    runtest::expectOnBothPaths(cases, {"r", "s"});
}

// times(x, y) = x * y, a procedure another one's calls can be bound to.
const char* const times =
    "  proc times args=2 types=real,real,real\n    var times real\n    param x\n    param y\n    BIND_ARGS 2\n"
    "    STATEMENT_LINE 85\n    PUSH_VAR x\n    PUSH_VAR y\n    MUL\n    RETURN_VALUE\n  endproc\n";

// acc(n, s) = acc(n - 1, s + n), acc(0, s) = s: the recursive call passes
// two locals of its own copy by their pushes.
const char* const acc =
    "  proc acc args=2 types=real,real,real\n    var acc real\n    param n\n    param s\n    var m real\n"
    "    var t real\n    BIND_ARGS 2\n    STATEMENT_LINE 90\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n"
    "    JUMP_IF_FALSE more\n    PUSH_VAR s\n    RETURN_VALUE\n"
    "more:\n    STATEMENT_LINE 91\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    ASSIGN m\n"
    "    PUSH_VAR s\n    PUSH_VAR n\n    ADD\n    ASSIGN t\n"
    "    STATEMENT_LINE 92\n    PUSH_VAR m\n    PUSH_VAR t\n    CALL acc\n    RETURN_VALUE\n  endproc\n";

// one1(x) answers one and leaves its parameter alone; gap(x, y) binds only
// its first argument and passes the second, never bound, on to pair.
const char* const one1 =
    "  proc one1 args=1 types=real,real\n    var one1 real\n    param x\n    BIND_ARGS 1\n"
    "    STATEMENT_LINE 95\n    PUSH_GLOBAL one\n    RETURN_VALUE\n  endproc\n";
const char* const gap =
    "  proc gap args=2 types=real,real,real\n    var gap real\n    param x\n    param y\n    BIND_ARGS 1\n"
    "    STATEMENT_LINE 97\n    PUSH_VAR x\n    PUSH_VAR y\n    CALL pair\n    RETURN_VALUE\n  endproc\n";

// Calls whose arguments are plain pushes are bound straight from the
// records the pushes would push; each case must end as the general path
// ends it, the binding of the callee read afresh whenever it may change.
TEST(FastPathCalls, CallsBoundFromTheirPushesFollowEveryChangeOfBinding) {
    // s = 1; k = 0; do s = pair(s, 3), with the binding of `rebind` after
    // each call, while ++k < 2.
    const auto twice = [](const std::string& before, const std::string& rebind) {
        return "    STATEMENT_LINE 0\n" + before +
               "    PUSH_GLOBAL one\n    ASSIGN s\n    PUSH_GLOBAL zero\n    ASSIGN k\n"
               "top:\n    STATEMENT_LINE 1\n    PUSH_VAR s\n    PUSH_GLOBAL three\n    CALL pair\n    ASSIGN s\n"
               "    STATEMENT_LINE 2\n" +
               rebind +
               "    PUSH_GLOBAL one\n    ADD_STORE k\n"
               "    STATEMENT_LINE 3\n    PUSH_VAR k\n    PUSH_GLOBAL two\n    CMP_LT\n    JUMP_IF_TRUE top\n";
    };
    const std::string toTimes = "    SELECT_CALLEE times\n    BIND_CALLEE pair\n";
    const std::string back = "    SELECT_CALLEE pair\n    BIND_CALLEE pair\n";
    const std::vector<runtest::PathCase> cases = {
        {"one CALL op calls pair, then, rebound between its two calls, times: pair(1, 3) = 4, times(4, 3) = 12",
         program("    var s real\n    var k real\n", twice("", toTimes), std::string(pair) + times),
         "result 0 status 3 |  | s = 12 | k = 2"},
        {"bound to times first and back to itself between the calls: times(1, 3) = 3, pair(3, 3) = 6",
         program("    var s real\n    var k real\n", twice(toTimes, back), std::string(pair) + times),
         "result 0 status 3 |  | s = 6 | k = 2"},
        {"recursion copies bound from their own locals: acc(6, 0) = 21",
         program("    var r real\n", "    STATEMENT_LINE 0\n    PUSH_GLOBAL six\n    PUSH_GLOBAL zero\n    CALL acc\n"
                                    "    ASSIGN r\n",
                 acc),
         "result 0 status 3 |  | r = 21"},
        {"after a call that bound an undefined variable, an error names the caller's variable again",
         program("    var r real\n    var t real\n",
                 "    STATEMENT_LINE 0\n    PUSH_VAR t\n    CALL one1\n    ASSIGN r\n"
                 "    STATEMENT_LINE 1\n    PUSH_VAR t\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN r\n",
                 one1),
         "result -26 status 3 | Error at line 2: Undefined variable (t)    |  | r = 1 | t = undefined"},
        {"an argument never bound (the callee binds one of two) passed on by its push",
         program("    var r real\n", "    STATEMENT_LINE 0\n    PUSH_GLOBAL two\n    PUSH_GLOBAL three\n    CALL gap\n"
                                    "    ASSIGN r\n",
                 std::string(gap) + pair),
         "result -37 status 0 | Fatal Error at line 81: Stack error    |  | r = undefined"},
    };
    runtest::expectOnBothPaths(cases, {"r", "s", "t", "k"});
}

// Runs p in slices until it ends or `limit` slices have run, and gives
// describe(answer, status) of each slice end.
template <class Describe>
std::vector<std::string> sliceEnds(runtest::Program& p, Describe describe, int limit = 100000) {
    std::vector<std::string> ends;
    int status = 0, r = 0, slices = 0;
    do {
        r = p.slice(&status);
        ends.push_back(describe(r, status));
    } while (r == 0 && status != qExecutor::statusEnd && ++slices < limit);
    return ends;
}

// The line of the frame that runs, or -1.
int lineOf(runtest::Program& p) { return p.ex().frame ? p.ex().frame->line : -1; }

// Runs a listing in slices with the manual clock (each print moves it on
// 25 ms), with the fast paths off (runs[0]) and on (runs[1]): per slice its
// answer, status, current line and the text so far, and at the end the ops
// executed. With `name`, that main variable must end as `value` on both.
std::array<std::vector<std::string>, 2> slicesOnBothPaths(const std::string& listing, const char* name = nullptr,
                                                          double value = 0) {
    std::array<std::vector<std::string>, 2> runs;
    for (int fast = 0; fast < 2; ++fast) {
        kit::ManualClock clock(1000);
        kit::ScopedClock useClock(clock);
        runtest::SlowOutput out(clock, 25);
        runtest::Program p(listing, &out);
        EXPECT_TRUE(p.linked());
        if (!p.linked()) return runs;
        p.ex().fastPaths = fast == 1;
        runs[fast] = sliceEnds(
            p,
            [&](int r, int status) {
                return std::to_string(r) + " " + std::to_string(status) + " line " + std::to_string(lineOf(p)) +
                       " " + out.text;
            },
            100);
        if (name) { EXPECT_DOUBLE_EQ(p.real(name), value) << (fast ? "fast paths" : "general path"); }
        runs[fast].push_back("ops " + std::to_string(p.ex().opCount));
    }
    return runs;
}

// A leaf test: t(x, y) answers x when the comparison of x with y lets the
// code fall through to the first return (a call the fast path makes without
// entering the frame), and y + 6 from a second statement otherwise.
std::string leafTest(const std::string& name, const std::string& compare, const std::string& jump, int line) {
    return "  proc " + name + " args=2 types=real,real,real\n    var " + name +
           " real\n    param x\n    param y\n    BIND_ARGS 2\n    STATEMENT_LINE " + std::to_string(line) +
           "\n    PUSH_VAR x\n    PUSH_VAR y\n    " + compare + "\n    " + jump + " other\n    PUSH_VAR x\n    RETURN_VALUE\n"
           "other:\n    STATEMENT_LINE " + std::to_string(line + 1) +
           "\n    PUSH_VAR y\n    PUSH_GLOBAL six\n    ADD\n    RETURN_VALUE\n  endproc\n";
}

// The main body's variables p = 1, q = 2, u = 3 (arguments that are not
// named constants: a leaf test is done without its frame only for those).
const char* const leafVars = "    var p real\n    var q real\n    var u real\n    var r real\n    var s real\n";
const char* const leafSetUp =
    "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    ASSIGN p\n    PUSH_GLOBAL two\n    ASSIGN q\n"
    "    PUSH_GLOBAL three\n    ASSIGN u\n";

// Every comparison with each conditional jump, for a below, equal to and
// above b: the printed results show which calls fell through (x) and which
// entered the frame (y + 6 = 8).
TEST(FastPathCalls, LeafTestsFallThroughExactlyWhereTheirComparisonSays) {
    const char* compares[] = {"CMP_GT", "CMP_LT", "CMP_GE", "CMP_LE", "CMP_EQ", "CMP_NE"};
    std::string procs, body = leafSetUp;
    int line = 1;
    for (int c = 0; c < 6; ++c)
        for (int j = 0; j < 2; ++j) {
            const std::string name = "t" + std::to_string(c) + std::to_string(j);
            procs += leafTest(name, compares[c], j ? "JUMP_IF_TRUE" : "JUMP_IF_FALSE", 100 + 10 * (2 * c + j));
            for (const char* a : {"p", "q", "u"})
                body += "    STATEMENT_LINE " + std::to_string(line++) + "\n    PUSH_VAR " + a +
                        "\n    PUSH_VAR q\n    CALL " + name + "\n    PRINT_TEXT 1\n";
        }
    // a > b, a < b, a >= b, a <= b, a == b, a != b, each for a = 1, 2, 3 and
    // b = 2, falling through on false (JUMP_IF_FALSE) then on true.
    const std::vector<runtest::PathCase> cases = {
        {"every comparison and jump", program(leafVars, body, procs),
         "result 0 status 3 | 8 8 3 1 2 8 1 8 8 8 2 3 8 2 3 1 8 8 1 2 8 8 8 3 8 2 8 1 8 3 1 8 3 8 2 8  | r = undefined"},
    };
    runtest::expectOnBothPaths(cases, {"r"});
}

TEST(FastPathCalls, LeafTestCallsLeaveWhatEnteredCallsLeave) {
    const std::string lt = leafTest("lt", "CMP_LT", "JUMP_IF_FALSE", 100);
    std::string fiveLeafCalls;
    for (int line = 1; line <= 5; ++line)
        fiveLeafCalls += "    STATEMENT_LINE " + std::to_string(line) + "\n    PUSH_VAR p\n    PUSH_VAR q\n    CALL lt\n    ASSIGN r\n";
    const std::vector<runtest::PathCase> cases = {
        {"arguments that are temporaries go back to the caller's pools: r = lt(p + 0, q * 1) + lt(u + 0, q)",
         program(leafVars,
                 std::string(leafSetUp) +
                     "    STATEMENT_LINE 1\n    PUSH_VAR p\n    PUSH_GLOBAL zero\n    ADD\n    PUSH_VAR q\n"
                     "    PUSH_GLOBAL one\n    MUL\n    CALL lt\n    PUSH_VAR u\n    PUSH_GLOBAL zero\n    ADD\n"
                     "    PUSH_VAR q\n    CALL lt\n    ADD\n    ASSIGN r\n",
                 lt),
         "result 0 status 3 |  | p = 1 | q = 2 | u = 3 | r = 9 | s = undefined"},
        {"a named constant passed is bound as a copy, and the frame entered: s = lt(1, q)",
         program(leafVars, std::string(leafSetUp) + "    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    PUSH_VAR q\n"
                                                     "    CALL lt\n    ASSIGN s\n",
                 lt),
         "result 0 status 3 |  | p = 1 | q = 2 | u = 3 | r = undefined | s = 1"},
        {"the callee's line is its first boundary's after a call that fell through, though the call before it ended"
         " on its second: a later call that binds too few arguments reports it (the first boundaries of a run are not"
         " quiet, hence calls before; the caller's pools must hold a real for the result, hence the sum popped)",
         program(leafVars,
                 std::string(leafSetUp) + fiveLeafCalls +
                     "    STATEMENT_LINE 6\n    PUSH_VAR q\n    PUSH_VAR p\n    CALL lt\n    ASSIGN s\n"
                     "    STATEMENT_LINE 7\n    PUSH_VAR p\n    PUSH_GLOBAL zero\n    ADD\n    POP\n"
                     "    PUSH_VAR p\n    PUSH_VAR q\n    CALL lt\n    ASSIGN r\n"
                     "    STATEMENT_LINE 8\n    PUSH_VAR p\n    CALL lt\n    ASSIGN s\n    STATEMENT_LINE 9\n",
                 lt),
         "result -37 status 0 | Fatal Error at line 101: Stack error (lt)    |  | p = 1 | q = 2 | u = 3 | r = 1 |"
         " s = 7"},
        {"a NaN argument, with stop-on-error off: NaN < 2 and 2 < NaN are false, so both calls enter the frame"
         " (r = 2 + 6, s = NaN + 6)",
         program(leafVars,
                 std::string(leafSetUp) + "    STOP_ON_ERROR_OFF\n    STATEMENT_LINE 1\n    PUSH_GLOBAL zero\n"
                                          "    PUSH_GLOBAL zero\n    DIV\n    ASSIGN u\n    STATEMENT_LINE 2\n    PUSH_VAR u\n"
                                          "    PUSH_VAR q\n    CALL lt\n    ASSIGN r\n    STATEMENT_LINE 3\n    PUSH_VAR q\n"
                                          "    PUSH_VAR u\n    CALL lt\n    ASSIGN s\n",
                 lt),
         "result -4 status 3 | Error at line 2: Numeric error    |  | p = 1 | q = 2 | u = nan | r = 8 | s = nan"},
    };
    runtest::expectOnBothPaths(cases, {"p", "q", "u", "r", "s"});

    // down(n) joins "ab" and down(n - 1) below its top: the inner call falls
    // through in a recursion copy, whose result is no text; the error names
    // the result as a call of the copy leaves it (a copy's result variable
    // has no name of its own).
    const std::string down =
        "  proc down args=1 types=real,real\n    var down real\n    param n\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 110\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE more\n"
        "    PUSH_VAR n\n    RETURN_VALUE\n"
        "more:\n    STATEMENT_LINE 111\n    PUSH_GLOBAL s1\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n"
        "    CALL down\n    CONCAT\n    RETURN_VALUE\n  endproc\n";
    runtest::expectOnBothPaths(
        {{"a result from a recursion copy's call that fell through, added to a text",
          program(leafVars, std::string(leafSetUp) + fiveLeafCalls + "    STATEMENT_LINE 6\n    PUSH_VAR p\n    CALL down\n"
                                                                     "    ASSIGN s\n    STATEMENT_LINE 7\n",
                  lt + down),
          "result -25 status 1 | Error at line 112: Type error    |  | r = 1 | s = undefined"}},
        {"r", "s"});
}

// Functions that only return an expression of their parameters and
// globals, which a call bound from its pushes computes without entering
// the frame: muladd(x, y, w) = x + y * w (line 130), ratio(x, y, w) =
// (x - y) / w (line 131), scale(x) = x * half + mtwo (line 132), times(x,
// y) = x * y (line 134).
const char* const leafExpressions =
    "  proc muladd args=3 types=real,real,real,real\n    var muladd real\n    param x\n    param y\n    param w\n"
    "    BIND_ARGS 3\n    STATEMENT_LINE 130\n    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR w\n    MUL\n    ADD\n"
    "    RETURN_VALUE\n  endproc\n"
    "  proc ratio args=3 types=real,real,real,real\n    var ratio real\n    param x\n    param y\n    param w\n"
    "    BIND_ARGS 3\n    STATEMENT_LINE 131\n    PUSH_VAR x\n    PUSH_VAR y\n    SUB\n    PUSH_VAR w\n    DIV\n"
    "    RETURN_VALUE\n  endproc\n"
    "  proc scale args=1 types=real,real\n    var scale real\n    param x\n    BIND_ARGS 1\n    STATEMENT_LINE 132\n"
    "    PUSH_VAR x\n    PUSH_GLOBAL half\n    MUL\n    PUSH_GLOBAL mtwo\n    ADD\n    RETURN_VALUE\n  endproc\n"
    "  proc mk args=0 types=real\n    var mk real\n    BIND_ARGS 0\n    STATEMENT_LINE 133\n    PUSH_GLOBAL mtwo\n"
    "    RETURN_VALUE\n  endproc\n"
    "  proc times args=2 types=real,real,real\n    var times real\n    param x\n    param y\n    BIND_ARGS 2\n"
    "    STATEMENT_LINE 134\n    PUSH_VAR x\n    PUSH_VAR y\n    MUL\n    RETURN_VALUE\n  endproc\n";

// The status clean again (a sum, its flags read, popped) before line 1.
const char* const settle = "    PUSH_GLOBAL zero\n    PUSH_GLOBAL zero\n    ADD\n    POP\n";

// A loop of three passes: line 1 runs `call` (a statement with a call of a
// leaf expression) and `after`; at the second pass line 2 runs `change`,
// so that the third pass meets it. x = 2, y = 1, w = 3 at the start. Before
// each pass `before` runs (by default leaving the status clean, so that a
// straight run from line 1 may do its call statement at every pass).
std::string leafLoop(const std::string& call, const std::string& change, const std::string& after = "",
                     const std::string& declarations = "", const std::string& procs = leafExpressions,
                     const std::string& before = settle) {
    return program("    var i real\n    var x real\n    var y real\n    var w real\n    var r real\n    var e real\n" +
                       declarations,
                   "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PUSH_GLOBAL two\n"
                   "    ASSIGN x\n    PUSH_GLOBAL one\n    ASSIGN y\n    PUSH_GLOBAL three\n    ASSIGN w\n" + before +
                       "top:\n    STATEMENT_LINE 1\n" + call + after +
                       "    PUSH_GLOBAL one\n    ADD_STORE i\n"
                       "    PUSH_VAR i\n    PUSH_GLOBAL two\n    CMP_NE\n    JUMP_IF_TRUE next\n"
                       "    STATEMENT_LINE 2\n" + change +
                       "next:\n    STATEMENT_LINE 3\n" + before +
                       "    PUSH_VAR i\n    PUSH_GLOBAL three\n    CMP_LT\n    JUMP_IF_TRUE top\n"
                       "    STATEMENT_LINE 4\n    PUSH_ERROR_CODE\n    ASSIGN e\n",
                   procs);
}

// Each way a call of a leaf expression can fail to go without its frame,
// at each op of the expression, against the general path: the same
// answer, error (with a parameter's display name inside the call), text,
// variables and count of ops. Line 1 is a straight run, so that a call
// statement there (pushes, CALL, ASSIGN) is a step of the internal code;
// with the result kept on the stack, the call is the run loop's.
TEST(FastPathCalls, LeafExpressionCallsGiveTheGeneralPathsResults) {
    const std::string muladd = "    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR w\n    CALL muladd\n    ASSIGN r\n";
    const std::string ratio = "    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR w\n    CALL ratio\n    ASSIGN r\n";
    const std::string times = "    PUSH_VAR x\n    PUSH_VAR w\n    CALL times\n    ASSIGN r\n";
    const std::string ok = "result 0 status 3 |  | i = 3 | ";
    const auto set = [](const char* global, const char* var) {
        return std::string("    PUSH_GLOBAL ") + global + "\n    ASSIGN " + var + "\n";
    };
    // Two sums popped: two reals back in the caller's pool.
    const std::string refill = "    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    ADD\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n"
                               "    ADD\n    POP\n    POP\n";
    const std::vector<runtest::PathCase> cases = {
        {"x + y * w", leafLoop(muladd, ""), ok + "x = 2 | y = 1 | w = 3 | r = 5 | e = 0"},
        {"named constants and a variable global passed: 2 + 3 * 0.5",
         leafLoop("    PUSH_VAR x\n    PUSH_GLOBAL three\n    PUSH_GLOBAL half\n    CALL muladd\n    ASSIGN r\n", ""),
         ok + "x = 2 | y = 1 | w = 3 | r = 3.5 | e = 0"},
        {"two constants passed, the result kept on the stack: 6 + 2 * 3 + 1",
         leafLoop("    PUSH_GLOBAL six\n    PUSH_GLOBAL two\n    PUSH_VAR w\n    CALL muladd\n    PUSH_GLOBAL one\n"
                  "    ADD\n    ASSIGN r\n",
                  ""),
         ok + "x = 2 | y = 1 | w = 3 | r = 13 | e = 0"},
        {"a global in the expression: 2 * 0.5 + 2",
         leafLoop("    PUSH_VAR x\n    CALL scale\n    ASSIGN r\n", ""), ok + "x = 2 | y = 1 | w = 3 | r = 3 | e = 0"},
        {"x * w, two pushes and one op", leafLoop(times, ""), ok + "x = 2 | y = 1 | w = 3 | r = 6 | e = 0"},
        {"a product of two matrix-kind arguments, two pushes and one op",
         leafLoop("    PUSH_GLOBAL mtwo\n    PUSH_GLOBAL mtwo\n    CALL times\n    ASSIGN r\n", ""),
         "result -8 status 3 | Error at line 135: Dimension error (x)    |  | i = 3 | x = 2 | y = 1 | w = 3 | r = 2 "
         "| e = 8"},
        {"an overflow of two pushes and one op", leafLoop(times, set("big", "x") + set("big", "w")),
         "result -1 status 3 | Error at line 135: Numeric overflow    |  | i = 3 | x = 1e+300 | y = 1 | w = 1e+300 "
         "| r = inf | e = 1"},
        {"a complex argument", leafLoop(muladd, set("z", "y")), ok + "x = 2 | y = 1+2i | w = 3 | r = 5+6i | e = 0"},
        {"a complex argument, reals pooled", leafLoop(muladd, set("z", "y") + refill),
         ok + "x = 2 | y = 1+2i | w = 3 | r = 5+6i | e = 0"},
        {"a vector argument",
         leafLoop(muladd, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN x\n" + refill),
         ok + "x = 1 2 | y = 1 | w = 3 | r = 4 5 | e = 0"},
        {"an undefined argument: the error names the parameter inside the call",
         leafLoop(muladd, "    PUSH_VAR w\n    RELEASE_VARS 1\n"),
         "result -26 status 3 | Error at line 131: Undefined variable (w)    |  | i = 3 | x = 2 | y = 1 | "
         "w = undefined | r = 3 | e = 26"},
        {"a quiet NaN argument", leafLoop(muladd, set("nan", "x")), ok + "x = nan | y = 1 | w = 3 | r = nan | e = 0"},
        // The copy of a signalling NaN quiets it, and the flag the copy
        // raises is the copying op's, which checks nothing: the callee
        // computes with a quiet NaN.
        {"a signalling NaN argument", leafLoop(muladd, set("snan", "w"), "", "", leafExpressions, ""),
         ok + "x = 2 | y = 1 | w = nan | r = nan | e = 0"},
        {"an overflow at the expression's first op", leafLoop(muladd, set("big", "y") + set("big", "w")),
         "result -1 status 3 | Error at line 131: Numeric overflow    |  | i = 3 | x = 2 | y = 1e+300 | w = 1e+300 "
         "| r = inf | e = 1"},
        {"an overflow at the expression's last op",
         leafLoop(muladd, set("huge", "x") + set("huge", "y") + set("one", "w")),
         "result -1 status 3 | Error at line 131: Numeric overflow    |  | i = 3 | x = 1e+308 | y = 1e+308 | w = 1 "
         "| r = inf | e = 1"},
        {"an invalid operation at the expression's first op", leafLoop(ratio, set("inf", "x") + set("inf", "y")),
         "result -4 status 3 | Error at line 132: Numeric error    |  | i = 3 | x = inf | y = inf | w = 3 | r = nan "
         "| e = 4"},
        {"a division by zero at the expression's last op", leafLoop(ratio, set("zero", "w")),
         "result -2 status 3 | Error at line 132: Division by zero    |  | i = 3 | x = 2 | y = 1 | w = 0 | r = inf "
         "| e = 2"},
        {"an invalid operation at the expression's last op", leafLoop(ratio, set("one", "x") + set("zero", "w")),
         "result -4 status 3 | Error at line 132: Numeric error    |  | i = 3 | x = 1 | y = 1 | w = 0 | r = nan "
         "| e = 4"},
        {"a call after a latched division by zero",
         leafLoop(muladd, "    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN e\n"),
         "result -2 status 3 | Error at line 3: Division by zero    |  | i = 3 | x = 2 | y = 1 | w = 3 | r = 5 "
         "| e = 2"},
        {"a call after an overflow latched earlier in its statement",
         leafLoop("    PUSH_GLOBAL big\n    PUSH_GLOBAL big\n    MUL\n    POP\n" + muladd, ""),
         "result -1 status 3 | Error at line 2: Numeric overflow    |  | i = 3 | x = 2 | y = 1 | w = 3 | r = 5 "
         "| e = 1"},
        {"a product of two matrix-kind arguments",
         leafLoop("    PUSH_VAR x\n    PUSH_GLOBAL mtwo\n    PUSH_GLOBAL mtwo\n    CALL muladd\n    ASSIGN r\n", ""),
         "result -8 status 3 | Error at line 131: Dimension error (y)    |  | i = 3 | x = 2 | y = 1 | w = 3 | r = 4 "
         "| e = 8"},
        // The first call fills the callee's pool and leaves one real in the
        // caller's; the second, passing a constant, needs two there.
        {"a constant passed while the caller's pool holds one real",
         leafLoop("    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR w\n    CALL muladd\n    POP\n"
                  "    PUSH_VAR x\n    PUSH_GLOBAL three\n    PUSH_GLOBAL half\n    CALL muladd\n    ASSIGN r\n",
                  ""),
         ok + "x = 2 | y = 1 | w = 3 | r = 3.5 | e = 0"},
        {"an omitted argument",
         leafLoop("    PUSH_VAR x\n    PUSH_NULL\n    PUSH_VAR w\n    CALL muladd\n    ASSIGN r\n", ""),
         "result -37 status 0 | Fatal Error at line 131: Stack error    |  | i = 0 | x = 2 | y = 1 | w = 3 | "
         "r = undefined | e = undefined"},
        {"too few arguments", leafLoop("    PUSH_VAR x\n    PUSH_VAR y\n    CALL muladd\n    ASSIGN r\n", ""),
         "result -37 status 0 | Fatal Error at line 1: Stack error (muladd)    |  | i = 0 | x = 2 | y = 1 | w = 3 | "
         "r = undefined | e = undefined"},
        {"a status that may hold a flag (after an op of the general path) at every pass",
         leafLoop(muladd, "", "", "", leafExpressions, "    PUSH_ERROR_CODE\n    POP\n"),
         ok + "x = 2 | y = 1 | w = 3 | r = 5 | e = 0"},
        {"the callee rebound between two calls of the CALL op: (2 - 1) / 3 at the third pass",
         leafLoop(muladd, "    SELECT_CALLEE ratio\n    BIND_CALLEE muladd\n"),
         ok + "x = 2 | y = 1 | w = 3 | r = 0.333333333333333 | e = 0"},
        {"a target that became a vector", leafLoop(muladd, "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n"
                                                         "    BUILD_VECTOR 2\n    ASSIGN r\n" + refill),
         ok + "x = 2 | y = 1 | w = 3 | r = 5 | e = 0"},
        // A body whose binding takes fewer records than its parameters is
        // no leaf expression, and a call of it binds the top two of the
        // three pushed (1 + 3), leaving x on the stack.
        {"a binding of two of three parameters",
         leafLoop("    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR w\n    CALL odd\n    ASSIGN r\n", "", "", "",
                  std::string(leafExpressions) +
                      "  proc odd args=3 types=real,real,real,real\n    var odd real\n    param x\n    param y\n"
                      "    param w\n    BIND_ARGS 2\n    STATEMENT_LINE 135\n    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n"
                      "    RETURN_VALUE\n  endproc\n"),
         ok + "x = 2 | y = 1 | w = 3 | r = 4 | e = 0"},
        {"a target that became undefined", leafLoop(muladd, "    PUSH_VAR r\n    RELEASE_VARS 1\n"),
         ok + "x = 2 | y = 1 | w = 3 | r = 5 | e = 0"},
        // The pushes fill the caller's stack, which leaves no room for the
        // result's push beside them: the call is entered.
        {"the caller's stack filled by the pushes", leafLoop(muladd, "", "", "    stack 3\n"),
         ok + "x = 2 | y = 1 | w = 3 | r = 5 | e = 0"},
        {"the callee's stack too short for the expression",
         leafLoop(muladd, "", "", "",
                  "  proc muladd args=3 types=real,real,real,real\n    var muladd real\n    param x\n    param y\n"
                  "    param w\n    stack 1\n    BIND_ARGS 3\n    STATEMENT_LINE 130\n    PUSH_VAR x\n    PUSH_VAR y\n"
                  "    PUSH_VAR w\n    MUL\n    ADD\n    RETURN_VALUE\n  endproc\n" +
                      std::string(leafExpressions).substr(std::string(leafExpressions).find("  proc ratio"))),
         "result -37 status 0 | Fatal Error at line 131: Stack error    |  | i = 0 | x = 2 | y = 1 | w = 3 | "
         "r = undefined | e = undefined"},
    };
    runtest::expectOnBothPaths(cases, {"i", "x", "y", "w", "r", "e"});

    // mk() leaves a record of the matrix kind in the caller's pool of
    // reals, which makes it plain: the call's result is made in it (on the
    // fast paths) or in a new record (on the general path), and the sum
    // after it times mtwo stays a product of scalars on every path.
    const std::string kinds =
        leafLoop("    CALL mk\n    POP\n" + muladd, "",
                 "    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    PUSH_GLOBAL mtwo\n    MUL\n    ASSIGN r\n");
    std::uint64_t internalOps = 0, pairOps = 0, generalOps = 0;
    EXPECT_EQ(runtest::pathReport(kinds, true, &internalOps, {"r", "e"}), "result 0 status 3 |  | r = 6 | e = 0");
    EXPECT_EQ(runtest::pathReport(kinds, true, &pairOps, {"r", "e"}, false), "result 0 status 3 |  | r = 6 | e = 0");
    EXPECT_EQ(runtest::pathReport(kinds, false, &generalOps, {"r", "e"}), "result 0 status 3 |  | r = 6 | e = 0");
    EXPECT_EQ(internalOps, pairOps);
    EXPECT_EQ(internalOps, generalOps);

    // Two matrix-kind records on top of the caller's pool before line 1,
    // whose call statement (a step of the internal code) passes two named
    // constants: their copies are made in those records, plain again, the
    // result in the third, and all three go back in the order the general
    // ops give them back. After a step that keeps the run going (w divided
    // by one), the general ops (the status left in doubt) make three sums in
    // the same three records; the third times mtwo stays a product of
    // scalars only if its record is plain.
    const std::string twoConstants =
        leafLoop("    PUSH_GLOBAL six\n    PUSH_GLOBAL two\n    PUSH_VAR w\n    CALL muladd\n    ASSIGN r\n", "",
                 "    PUSH_GLOBAL one\n    DIV_STORE w\n    PUSH_ERROR_CODE\n    POP\n    PUSH_VAR x\n    PUSH_VAR y\n"
                 "    ADD\n    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n"
                 "    PUSH_GLOBAL mtwo\n    MUL\n    ADD\n    ADD\n    ASSIGN r\n",
                 "", leafExpressions, refill + "    CALL mk\n    CALL mk\n    POP\n    POP\n" + settle);
    internalOps = pairOps = generalOps = 0;
    EXPECT_EQ(runtest::pathReport(twoConstants, true, &internalOps, {"r", "e"}),
              "result 0 status 3 |  | r = 12 | e = 0");
    EXPECT_EQ(runtest::pathReport(twoConstants, true, &pairOps, {"r", "e"}, false),
              "result 0 status 3 |  | r = 12 | e = 0");
    EXPECT_EQ(runtest::pathReport(twoConstants, false, &generalOps, {"r", "e"}),
              "result 0 status 3 |  | r = 12 | e = 0");
    EXPECT_EQ(internalOps, pairOps);
    EXPECT_EQ(internalOps, generalOps);
}

// Slices that end inside calls of a leaf expression: the loop prints r
// (the manual clock moves 25 ms a print; the stepping clock moves at each
// read) and each slice ends at the same boundary and op count on both
// paths, some at the callee's.
TEST(FastPathCalls, SlicesEndInsideLeafExpressionCallsAsOnTheGeneralPath) {
    const std::string listing = program(
        "    var r real\n",
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN r\n"
        "top:\n    STATEMENT_LINE 1\n    PUSH_VAR r\n    PRINT_TEXT 1\n"
        "    STATEMENT_LINE 2\n    PUSH_VAR r\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    CALL muladd\n    ASSIGN r\n"
        "    STATEMENT_LINE 3\n    PUSH_VAR r\n    PUSH_GLOBAL seven\n    CMP_LT\n    JUMP_IF_TRUE top\n",
        leafExpressions);
    const auto runs = slicesOnBothPaths(listing, "r", 7);
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_GE(runs[0].size(), 4u);
    // Many quiet boundaries between the clock's readings: r = muladd(r, 1,
    // 2) up to 30000, in slices that end wherever the readings find them.
    const std::string longer = program(
        "    var r real\n",
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN r\n"
        "top:\n    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    CALL muladd\n"
        "    ASSIGN r\n    STATEMENT_LINE 2\n    PUSH_VAR r\n    PUSH_GLOBAL many\n    CMP_LT\n    JUMP_IF_TRUE top\n",
        leafExpressions);
    for (const kit::Millis step : {1, 3}) {
        std::array<std::vector<std::string>, 2> stepped;
        for (int fast = 0; fast < 2; ++fast) {
            runtest::SteppingClock clock(step);
            kit::ScopedClock useClock(clock);
            runtest::Program p(longer);
            ASSERT_TRUE(p.linked());
            p.ex().fastPaths = fast == 1;
            stepped[fast] = sliceEnds(p, [&](int r, int) {
                return std::to_string(r) + " line " + std::to_string(lineOf(p)) + " ops " +
                       std::to_string(p.ex().opCount);
            });
            EXPECT_DOUBLE_EQ(p.real("r"), 30000);
        }
        EXPECT_EQ(stepped[1], stepped[0]) << "step " << step;
        EXPECT_GE(stepped[0].size(), 3u) << "step " << step;
    }
}

// Runs a loop of steps of the internal code in slices that end at the
// boundaries where the sampled readings find the slice over (a quiet
// stepping clock of 1, 2 and 5 ms a reading), the general path, the op-by-op
// fast paths and the internal code: the slices end at the same line and op
// count on the last two (the general path reads the clock at every
// boundary, the fast paths at the sampled ones, wherever they fall), all
// three end the same, and `name` ends as `value`.
void expectSlicesOfStepsAsOnTheGeneralPath(const std::string& listing, const char* name, double value) {
    for (const kit::Millis step : {1, 2, 5}) {
        std::array<std::vector<std::string>, 3> ways;
        for (int way = 0; way < 3; ++way) {
            runtest::QuietSteppingClock clock(step);
            kit::ScopedClock useClock(clock);
            runtest::Program p(listing);
            ASSERT_TRUE(p.linked());
            p.ex().fastPaths = way > 0;
            p.ex().internalCode = way == 2;
            ways[way] = sliceEnds(p, [&](int r, int status) {
                return std::to_string(r) + " status " + std::to_string(status) + " line " +
                       std::to_string(lineOf(p)) + " ops " + std::to_string(p.ex().opCount);
            });
            EXPECT_DOUBLE_EQ(p.real(name), value);
        }
        EXPECT_EQ(ways[2], ways[1]) << "step " << step;
        EXPECT_GE(ways[1].size(), 3u) << "step " << step;
        EXPECT_EQ(ways[0].back(), ways[1].back()) << "step " << step;
    }
}

// A loop whose call statement is a step of the internal code: every
// boundary a call passes counts, the callee's among them.
TEST(FastPathCalls, SlicesEndInsideCallStatementsOfTheInternalCodeAsOnTheGeneralPath) {
    const std::string listing = program(
        "    var r real\n",
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN r\n"
        "top:\n    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    CALL muladd\n"
        "    ASSIGN r\n    STATEMENT_LINE 2\n    PUSH_VAR r\n    PUSH_GLOBAL many\n    CMP_LT\n    JUMP_IF_TRUE top\n",
        leafExpressions);
    expectSlicesOfStepsAsOnTheGeneralPath(listing, "r", 30000);
}

// A loop of element steps (v[i] = i, then s = s + v[i]) over a vector of
// 30000 reals.
TEST(FastPathCalls, SlicesEndInsideElementStepsOfTheInternalCodeAsOnTheGeneralPath) {
    const std::string listing = program(
        "    var v real\n    var i real\n    var s real\n",
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL many\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL zero\n    DIMENSION v\n"
        "    PUSH_GLOBAL one\n    ASSIGN i\n    PUSH_GLOBAL zero\n    ASSIGN s\n"
        "fill:\n    STATEMENT_LINE 1\n    PUSH_VAR i\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR i\n    ASSIGN_SUBARRAY v\n"
        "    PUSH_VAR s\n    PUSH_VAR i\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ADD\n    ASSIGN s\n"
        "    PUSH_GLOBAL one\n    ADD_STORE i\n    STATEMENT_LINE 2\n    PUSH_VAR i\n    PUSH_GLOBAL many\n    CMP_LE\n"
        "    JUMP_IF_TRUE fill\n",
        "");
    expectSlicesOfStepsAsOnTheGeneralPath(listing, "s", 450015000);  // 30000 * 30001 / 2
}

// fib(18) in slices (a quiet stepping clock, 20 ms a reading), with the quiet
// boundaries counted: every boundary the fast paths pass quietly (the leaf
// calls' first ones without a frame, the boundary fib's leaf test jumps to
// with the jump) takes one of the count, so the slices end at the same
// boundaries as those of fibEntered, whose leaf returns are not leaf tests
// (its calls enter their frames and the run loop takes every boundary): the
// same line and argument at each slice end.
TEST(FastPathCalls, QuietBoundariesOfARecursionAreCountedWhereverTheCallTakesThem) {
    const std::string fibEntered =
        "  proc fib args=1 types=real,real\n    var fib real\n    param n\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 30\n    PUSH_VAR n\n    PUSH_GLOBAL two\n    CMP_LT\n    JUMP_IF_FALSE rec\n"
        "    PUSH_VAR n\n    PUSH_GLOBAL zero\n    ADD\n    RETURN_VALUE\n"
        "rec:\n    STATEMENT_LINE 31\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL fib\n"
        "    PUSH_VAR n\n    PUSH_GLOBAL two\n    SUB\n    CALL fib\n    ADD\n    RETURN_VALUE\n  endproc\n";
    const std::string body =
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL six\n    PUSH_GLOBAL six\n    ADD\n    PUSH_GLOBAL six\n    ADD\n"
        "    CALL fib\n    ASSIGN r\n";
    std::array<std::vector<std::string>, 2> ends;
    const std::string procs[2] = {fib, fibEntered};
    for (int k = 0; k < 2; ++k) {
        runtest::QuietSteppingClock clock(20);
        kit::ScopedClock useClock(clock);
        runtest::Program p(program("    var r real\n", body, procs[k]));
        ASSERT_TRUE(p.linked());
        ends[k] = sliceEnds(p, [&](int r, int) {
            const qFrame* f = p.ex().frame;
            const qVar* n = f && f->argCount() == 1 ? f->vars[1] : nullptr;
            return std::to_string(r) + " line " + std::to_string(lineOf(p)) + " n " +
                   (n && n->value ? std::to_string(n->value->getReal()) : std::string("-"));
        });
        EXPECT_DOUBLE_EQ(p.real("r"), 2584);  // fib(18)
    }
    EXPECT_EQ(ends[0], ends[1]);
    EXPECT_GE(ends[0].size(), 5u);
}

// Slices that end while a loop calls a leaf test: the boundary of a call
// that would fall through ends the slice where it falls due, as an entered
// call's does, on both paths.
TEST(FastPathCalls, SlicesEndAtALeafTestsBoundaryAsAtAnEnteredCalls) {
    const std::string listing = program(
        leafVars,
        std::string(leafSetUp) + "    PUSH_GLOBAL zero\n    ASSIGN r\n"
            "top:\n    STATEMENT_LINE 1\n    PUSH_VAR r\n    PRINT_TEXT 1\n"
            "    STATEMENT_LINE 2\n    PUSH_VAR p\n    PUSH_VAR u\n    CALL lt\n    PUSH_VAR r\n    ADD\n    ASSIGN r\n"
            "    STATEMENT_LINE 3\n    PUSH_VAR r\n    PUSH_GLOBAL seven\n    CMP_LT\n    JUMP_IF_TRUE top\n",
        leafTest("lt", "CMP_LT", "JUMP_IF_FALSE", 100));
    const auto runs = slicesOnBothPaths(listing);
    EXPECT_EQ(runs[1], runs[0]);
    // Seven prints of 25 ms: three slices of 62 ms, and the report of the end.
    EXPECT_GE(runs[0].size(), 4u);
}

// Slices that end inside calls bound from their pushes: the callee prints
// its first argument, moving the manual clock on, and each slice ends at
// the same boundary on both paths.
TEST(FastPathCalls, SlicesEndInsideCallsBoundFromTheirPushesAsOnTheGeneralPath) {
    const std::string listing = program(
        "    var r real\n",
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN r\n"
        "top:\n    STATEMENT_LINE 1\n    PUSH_VAR r\n    PUSH_GLOBAL one\n    CALL show\n    ASSIGN r\n"
        "    STATEMENT_LINE 2\n    PUSH_VAR r\n    PUSH_GLOBAL seven\n    CMP_LT\n    JUMP_IF_TRUE top\n",
        "  proc show args=2 types=real,real,real\n    var show real\n    param x\n    param y\n    BIND_ARGS 2\n"
        "    STATEMENT_LINE 120\n    PUSH_VAR x\n    PRINT_TEXT 1\n"
        "    STATEMENT_LINE 121\n    PUSH_VAR x\n    PUSH_VAR y\n    ADD\n    RETURN_VALUE\n  endproc\n");
    const auto runs = slicesOnBothPaths(listing, "r", 7);
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_GE(runs[0].size(), 4u);
}

// Slices that end inside a recursion: a function prints its argument and
// calls itself down to 0, each print moving the manual clock on. Each
// slice ends at the same boundary, with the same text and status, whether
// the fast paths are on or off.
TEST(FastPathCalls, SlicesEndInsideARecursionAtTheSameBoundaries) {
    const std::string listing = program(
        "    var r real\n", "    STATEMENT_LINE 0\n    PUSH_GLOBAL seven\n    CALL down\n    ASSIGN r\n    STATEMENT_LINE 1\n",
        "  proc down args=1 types=real,real\n    var down real\n    param n\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 90\n    PUSH_VAR n\n    PRINT_TEXT 1\n"
        "    STATEMENT_LINE 91\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_FALSE more\n"
        "    PUSH_GLOBAL zero\n    RETURN_VALUE\n"
        "more:\n    STATEMENT_LINE 92\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL down\n    PUSH_VAR n\n    ADD\n"
        "    RETURN_VALUE\n  endproc\n");
    const auto runs = slicesOnBothPaths(listing, "r", 28);
    EXPECT_EQ(runs[1], runs[0]);
    // 62 ms slices: the third print of 25 ms passes the deadline, the
    // boundary after it sees that and the next one ends the slice, three
    // calls deep (the line is the one before the inner call; the callee's
    // line-report flag is 0 in a run without line reports).
    ASSERT_GE(runs[0].size(), 3u);
    EXPECT_EQ(runs[0][0], "0 0 line 92 7 6 5 ");
    EXPECT_EQ(runs[0][1], "0 0 line 92 7 6 5 4 3 2 ");
}

}  // namespace
