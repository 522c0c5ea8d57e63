// Operations whose result comes from a recycled temporary give what a new,
// zero-filled result would get, on every path. Each row runs with stop on
// error off after statements that leave non-zero values in the stack's pools
// of reals, booleans and complex numbers (among them a loop whose test adds
// two globals) and after a vector computed in place; it then computes r by
// an operation that takes one of the branches where a result was once left
// unwritten (the soft errors 1 and 4, 5 and 22 with stop on error off, NaN
// and infinite arguments, shorter operands) and keeps the latched code in e.
// The fast paths with the internal code, without it, the general path and
// runs in slices of a stepping clock must all give the row's answer.
#include <optional>
#include <string>

#include "kit/system/clock.h"
#include "tests/tools/run_support.h"

namespace {

std::string program(const std::string& ops) {
    return "program\n"
           "  global zero real const = 0\n  global one real const = 1\n  global two real const = 2\n"
           "  global four real const = 4\n  global seven real const = 7\n"
           "  global eight real const = 8\n  global ten real const = 10\n"
           "  global sixteen real const = 16\n  global m3 real const = -3\n  global big real const = 200\n"
           "  global half real const = 1.5\n  global order real const = 2.5\n"
           "  global nan real const data=000000000000f87f\n"
           "  global inf real const data=000000000000f07f\n"
           "  global minf real const data=000000000000f0ff\n"
           "  global zc complex const = (1,2)\n  global zm3 complex const = (-3,0)\n"
           "  global hello string const = \"hello\"\n  global ell string const = \"l\"\n"
           "  global abc string const = \"abc\"\n  global twelveText string const = \"12\"\n"
           "  proc MAIN main\n"
           "    var i real\n    var w unset\n    var r unset\n    var e unset\n"
           "    var v2 real\n    var v3 real\n    var xs real\n    var ys real\n    var texts string\n"
           "    var pats string\n    var nums string\n"
           "    STATEMENT_LINE 0\n    STOP_ON_ERROR_OFF\n"
           "    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    BUILD_VECTOR 2\n    ASSIGN v2\n"
           "    PUSH_GLOBAL four\n    PUSH_GLOBAL eight\n    PUSH_GLOBAL sixteen\n    BUILD_VECTOR 3\n    ASSIGN v3\n"
           "    PUSH_GLOBAL zero\n    PUSH_GLOBAL two\n    PUSH_GLOBAL one\n    BUILD_VECTOR 3\n    ASSIGN xs\n"
           "    PUSH_GLOBAL zero\n    PUSH_GLOBAL ten\n    PUSH_GLOBAL four\n    BUILD_VECTOR 3\n    ASSIGN ys\n"
           "    PUSH_GLOBAL hello\n    PUSH_GLOBAL abc\n    PUSH_GLOBAL hello\n    BUILD_VECTOR 3\n    ASSIGN texts\n"
           "    PUSH_GLOBAL ell\n    PUSH_GLOBAL hello\n    BUILD_VECTOR 2\n    ASSIGN pats\n"
           "    PUSH_GLOBAL twelveText\n    PUSH_GLOBAL abc\n    BUILD_VECTOR 2\n    ASSIGN nums\n"
           // A vector computed in place; a loop whose test adds two globals
           // (i < ten + two), giving the sum back to the pool of reals.
           "    STATEMENT_LINE 1\n"
           "    PUSH_VAR v3\n    PUSH_GLOBAL seven\n    ADD\n    PUSH_GLOBAL ten\n    MUL\n    ASSIGN w\n"
           "    PUSH_GLOBAL zero\n    ASSIGN i\n"
           "loop:\n    STATEMENT_LINE 2\n    PUSH_VAR i\n    PUSH_GLOBAL ten\n    PUSH_GLOBAL two\n    ADD\n"
           "    CMP_LT\n    JUMP_IF_FALSE done\n"
           "    STATEMENT_LINE 3\n    PUSH_VAR i\n    PUSH_GLOBAL one\n    ADD\n    ASSIGN i\n    JUMP loop\n"
           // Reals 17, 20 and 17, two true booleans and two of 2+4i go back
           // to their pools.
           "done:\n    STATEMENT_LINE 4\n"
           "    PUSH_GLOBAL ten\n    PUSH_GLOBAL seven\n    ADD\n    PUSH_GLOBAL ten\n    PUSH_GLOBAL ten\n    ADD\n"
           "    PUSH_GLOBAL ten\n    PUSH_GLOBAL seven\n    ADD\n    POP\n    POP\n    POP\n"
           "    PUSH_GLOBAL ten\n    PUSH_GLOBAL seven\n    CMP_GT\n    PUSH_GLOBAL ten\n    PUSH_GLOBAL seven\n"
           "    CMP_GT\n    POP\n    POP\n"
           "    PUSH_GLOBAL zc\n    PUSH_GLOBAL zc\n    ADD\n    PUSH_GLOBAL zc\n    PUSH_GLOBAL zc\n    ADD\n    POP\n    POP\n"
           "    STATEMENT_LINE 5\n" +
           ops +
           "    ASSIGN r\n"
           "    STATEMENT_LINE 6\n    PUSH_ERROR_CODE\n    ASSIGN e\n"
           "    STATEMENT_LINE 7\n    END_BODY\n"
           "  endproc\n"
           "end\n";
}

std::string pushes(std::initializer_list<const char*> names) {
    std::string s;
    for (const char* n : names) {
        const std::string name = n;
        const bool local = name == "v2" || name == "v3" || name == "xs" || name == "ys" || name == "texts" ||
                           name == "pats" || name == "nums" || name == "i";
        s += (local ? "    PUSH_VAR " : "    PUSH_GLOBAL ") + name + "\n";
    }
    return s;
}

// r and e after a run with the fast paths and the internal code as given,
// with the clock stepping by `step` ms a reading (0: the system clock).
std::string outcome(const std::string& listing, bool fastPaths, bool internalCode, kit::Millis step) {
    runtest::SteppingClock stepping(step > 0 ? step : 1);
    std::optional<kit::ScopedClock> useClock;
    if (step > 0) useClock.emplace(stepping);
    runtest::Program p(listing);
    if (!p.linked()) return "not linked";
    p.ex().fastPaths = fastPaths;
    p.ex().internalCode = internalCode;
    int status = 0, slices = 0;
    // A run that fails before its end answers with its error.
    const int answer = p.runToEnd(&status, &slices);
    if (status != qExecutor::statusEnd) return "ended with " + std::to_string(answer);
    if (step > 0 && slices < 3) return "ran in " + std::to_string(slices) + " slices";
    std::string s;
    for (const char* name : {"r", "e"}) {
        qVar* v = p.mainVar(name);
        s += std::string(name) + " = " + (v ? tools::valueText(*v) : "missing") + (name[0] == 'r' ? " | " : "");
    }
    return s;
}

TEST(ReusedResults, EveryPathGivesWhatANewResultGets) {
    struct Row {
        const char* what;
        std::string ops;
        const char* expected;
    } rows[] = {
        // The factorial's errors give 0 whether it computes in place (on a
        // temporary) or into a pooled record.
        {"factorial of -inf", pushes({"minf"}) + "    FACTORIAL\n", "r = 0 | e = 4"},
        {"factorial of a temporary -inf", pushes({"minf", "zero"}) + "    ADD\n    FACTORIAL\n", "r = 0 | e = 4"},
        {"factorial of -3", pushes({"m3"}) + "    FACTORIAL\n", "r = 0 | e = 4"},
        {"factorial of 200", pushes({"big"}) + "    FACTORIAL\n", "r = 0 | e = 1"},
        {"factorial of inf", pushes({"inf"}) + "    FACTORIAL\n", "r = 0 | e = 1"},
        {"factorial of NaN", pushes({"nan"}) + "    FACTORIAL\n", "r = nan | e = 0"},
        {"factorial of 1.5", pushes({"half"}) + "    FACTORIAL\n", "r = 1.32934038817914 | e = 0"},
        {"factorial of -3 + 0i", pushes({"zm3"}) + "    FACTORIAL\n", "r = 0+0i | e = 4"},
        {"factorials of a temporary vector", pushes({"m3", "v2"}) + "    MUL\n    FACTORIAL\n", "r = 0 0 | e = 4"},
        // A table that is not monotonic: no point, 0 (error 5, latched).
        {"linear interpolation in an unordered table", pushes({"ys", "xs", "half"}) + "    INTERPOLATE_A\n", "r = 0 | e = 5"},
        {"spline interpolation in an unordered table", pushes({"ys", "xs", "half"}) + "    INTERPOLATE_C\n", "r = 0 | e = 5"},
        {"interpolation of a vector in an unordered table", pushes({"ys", "xs", "v2"}) + "    INTERPOLATE_C\n",
         "r = 0 0 | e = 5"},
        // A non-integer order or number of digits (22) leaves the operand.
        {"Bessel function of order 2.5", pushes({"order", "half"}) + "    BESSEL_J\n", "r = 1.5 | e = 22"},
        {"rounding to 2.5 digits", pushes({"half", "order"}) + "    ROUND 1\n", "r = 1.5 | e = 22"},
        // NaN and infinite arguments.
        {"phase of -inf", pushes({"minf"}) + "    ARG\n", "r = 3.14159265358979 | e = 0"},
        {"NaN below one", pushes({"nan", "one"}) + "    CMP_LT\n", "r = F | e = 0"},
        {"imaginary part of a real", pushes({"half"}) + "    IMAG_PART\n", "r = 0 | e = 0"},
        // Shorter operands: the missing elements count as zero.
        {"quotient by a longer divisor", pushes({"v2", "v3"}) + "    DIV\n", "r = 0.25 0.25 0 | e = 0"},
        {"quotient by a shorter divisor", pushes({"v3", "v2"}) + "    DIV\n", "r = 4 4 inf | e = 2"},
        {"remainder by a shorter divisor", pushes({"v3", "v2"}) + "    MOD\n", "r = 0 0 0 | e = 0"},
        {"power with a shorter exponent", pushes({"v3", "v2"}) + "    POW\n", "r = 4 64 1 | e = 0"},
        {"power of a shorter base", pushes({"v2", "v3"}) + "    POW\n", "r = 1 256 0 | e = 0"},
        {"product with a longer factor", pushes({"v2", "v3"}) + "    MUL\n", "r = 4 16 0 | e = 0"},
        {"texts searched for fewer patterns", pushes({"texts", "pats"}) + "    FIND_STRING\n", "r = 2 -1 -1 | e = 0"},
        {"numbers read from texts", pushes({"nums"}) + "    STRING_TO_NUMBER\n", "r = 12 0 | e = 0"},
    };
    for (const Row& row : rows) {
        const std::string listing = program(row.ops);
        EXPECT_EQ(outcome(listing, true, true, 0), row.expected) << row.what << " (fast paths, internal code)";
        EXPECT_EQ(outcome(listing, true, false, 0), row.expected) << row.what << " (fast paths)";
        EXPECT_EQ(outcome(listing, false, false, 0), row.expected) << row.what << " (general path)";
        for (const kit::Millis step : {31, 63})
            EXPECT_EQ(outcome(listing, true, true, step), row.expected) << row.what << " (slices of " << step << " ms)";
        EXPECT_EQ(outcome(listing, false, false, 31), row.expected) << row.what << " (general path in slices)";
    }
}

}  // namespace
