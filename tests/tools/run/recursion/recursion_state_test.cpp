// Recursions of real scalars (a function that calls itself twice, as fib
// does) run on the bodies' internal code, on the op-by-op fast paths and on
// the general path, stopped at every slice end the clocks make: each way
// must leave the same state there, not only the same results. The state is
// everything a later op, a later slice or the program window can see: the
// current op and the counts, the error words, and per frame from the
// running one out its procedure, line, line-report flag, call-back mark,
// position in its op list, operand stack (entries and pools), bound
// parameters (value, display name, the name they had, whether the frame
// owns them), result and locals, and its template's spare copies.
#include <array>
#include <cstdint>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/run/libraries/dll_support.h"
#include "tests/tools/run_support.h"

namespace {

std::string nameOf(const char* s) { return s ? s : "-"; }

// A record's flags but the mark of texts not counted: it says only whether
// a count of texts is to be walked again, which the ways may leave
// differently (a result moved in marks it, one written in place does not)
// and which finds the same bytes either way.
std::string recordText(const qVar* v) {
    if (!v) return "none";
    std::ostringstream o;
    o << nameOf(v->displayName) << " f" << (v->flags & ~qVar::VAR_TEXTS_UNCOUNTED) << " k" << int(v->kind) << " t"
      << int(v->type) << " d" << int(v->dimCount) << " " << tools::valueText(*v);
    return o.str();
}

std::string stackText(const qExStack* s) {
    if (!s) return " no stack";
    std::ostringstream o;
    o << " stack[";
    for (int k = s->topIndex(); k >= 0; --k) o << (k == s->topIndex() ? "" : ", ") << recordText(s->below(k));
    o << "] pools " << s->pooledCount(kTypeBool) << "/" << s->pooledCount(kTypeReal) << "/"
      << s->pooledCount(kTypeComplex);
    return o.str();
}

// The block and op the frame's list stands at.
std::string positionText(const qFrame& f) {
    if (!f.opList) return "nowhere";
    const qExOpPosition at = f.opList->position();
    int block = 0;
    for (const qExOpArray* b = f.opList->body(); b && b != at.current; b = b->next()) ++block;
    return "block " + std::to_string(block) + " op " + std::to_string(at.index);
}

std::string stateOf(qExecutor& ex) {
    std::ostringstream o;
    o << "op " << ex.op << ":" << ex.operand << " ops " << ex.opCount << " quiet " << ex.quietBoundariesLeft()
      << " error " << ex.errorCode << "/" << int(ex.latchedCode) << " line " << ex.latchedLine << " advance "
      << ex.advance;
    for (const qFrame* f = ex.frame; f; f = f->caller) {
        const qTemplateFrame* t = f->templateFrame();
        o << "\n  " << (f->proc && f->proc->hasName ? f->proc->name.c_str() : "main") << (t == f ? " template" : " copy")
          << " active " << int(f->active) << " line " << f->line << " report " << int(f->lineReportFlag) << " mark "
          << int(f->callbackMark) << " spares " << t->spareCount() << " " << positionText(*f) << stackText(f->stack);
        for (int i = 0; i < f->varCount(); ++i) {
            o << "\n    " << i << ": " << recordText(f->vars[i]);
            if (i >= 1 && i <= f->argCount())
                o << " owned " << int(f->ownedArgs[static_cast<std::size_t>(i)]) << " saved "
                  << nameOf(f->savedNames[static_cast<std::size_t>(i)]);
        }
    }
    return o.str();
}

// The globals, a main body of `vars` and `body`, the procedures.
std::string program(const std::string& vars, const std::string& body, const std::string& procs) {
    return "program\n"
           "  global zero real const = 0\n"
           "  global one real const = 1\n"
           "  global two real const = 2\n"
           "  global three real const = 3\n"
           "  global seven real const = 7\n"
           "  global huge real const = 1e308\n"
           "  global big real const = 1e100\n"
           "  global inf real const data=000000000000f07f\n"
           "  global nan real const data=000000000000f87f\n"
           "  global z complex const = (1,2)\n"
           "  proc MAIN main\n" +
           vars + body + "    END_BODY\n  endproc\n" + procs + "end\n";
}

// f(n) = leaf when n < 2, else f(n - 1) op f(n - 2), its first boundary at
// `line` and its second at line + 1: with the leaf `PUSH_VAR n` and ADD,
// fib.
std::string twice(const std::string& f, const std::string& leaf, int line, const std::string& op = "ADD") {
    return "  proc " + f + " args=1 types=real,real\n    var " + f + " real\n    param n\n    BIND_ARGS 1\n"
           "    STATEMENT_LINE " + std::to_string(line) + "\n    PUSH_VAR n\n    PUSH_GLOBAL two\n    CMP_LT\n"
           "    JUMP_IF_FALSE " + f + "_rec\n" + leaf + "    RETURN_VALUE\n" + f + "_rec:\n    STATEMENT_LINE " +
           std::to_string(line + 1) + "\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL " + f +
           "\n    PUSH_VAR n\n    PUSH_GLOBAL two\n    SUB\n    CALL " + f + "\n    " + op + "\n    RETURN_VALUE\n  endproc\n";
}

const std::string fib = twice("fib", "    PUSH_VAR n\n", 30);
// The leaves n / 0, an infinity (n = 1) or a NaN (n = 0), and n * 1e308,
// whose sums overflow.
const std::string quotient = twice("fq", "    PUSH_VAR n\n    PUSH_GLOBAL zero\n    DIV\n", 40);
const std::string product = twice("fp", "    PUSH_VAR n\n    PUSH_GLOBAL huge\n    MUL\n", 50);
const std::string doubled = twice("fd", "    PUSH_VAR n\n    PUSH_GLOBAL two\n    MUL\n", 60);
// Products of leaves that are globals: 3, so that g(n) = 3 to the power
// fib(n + 1) (g(14) = 3^610 = 1.1065e291, g(15) overflows), NaN and an
// infinity.
const std::string powers = twice("gp", "    PUSH_GLOBAL three\n", 70, "MUL");
// The same of two parameters, the leaf the second: h(n, c) = c to the
// power fib(n + 1).
const std::string powersOf =
    "  proc h args=2 types=real,real,real\n    var h real\n    param n\n    param c\n    BIND_ARGS 2\n"
    "    STATEMENT_LINE 100\n    PUSH_VAR n\n    PUSH_GLOBAL two\n    CMP_LT\n    JUMP_IF_FALSE h_rec\n"
    "    PUSH_VAR c\n    RETURN_VALUE\nh_rec:\n    STATEMENT_LINE 101\n"
    "    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    PUSH_VAR c\n    PUSH_GLOBAL one\n    MUL\n    CALL h\n"
    "    PUSH_VAR n\n    PUSH_GLOBAL two\n    SUB\n    PUSH_VAR c\n    PUSH_GLOBAL one\n    MUL\n    CALL h\n"
    "    MUL\n    RETURN_VALUE\n  endproc\n";
const std::string nans = twice("gn", "    PUSH_GLOBAL nan\n", 80, "MUL");
const std::string infinities = twice("gi", "    PUSH_GLOBAL inf\n", 90, "MUL");

const char* const vars = "    var k real\n    var u real\n    var v real\n    var r real\n    var s real\n";

// k = 12, v = [1, 2, 7]; then `calls` from line 1.
std::string mainBody(const std::string& calls, bool trapped = false) {
    return std::string("    STATEMENT_LINE 0\n") + (trapped ? "    STOP_ON_ERROR_OFF\n" : "") + "    PUSH_GLOBAL seven\n    PUSH_GLOBAL seven\n    ADD\n    PUSH_GLOBAL two\n"
           "    SUB\n    ASSIGN k\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    PUSH_GLOBAL seven\n    BUILD_VECTOR 3\n"
           "    ASSIGN v\n" + calls + "    STATEMENT_LINE 9\n    PUSH_ERROR_CODE\n    ASSIGN u\n";
}

// r = f(argument) at `line`.
std::string callAt(int line, const std::string& f, const std::string& argument, const char* target = "r") {
    return "    STATEMENT_LINE " + std::to_string(line) + "\n" + argument + "    CALL " + f + "\n    ASSIGN " + target + "\n";
}

const std::string pushK = "    PUSH_VAR k\n";
const std::string elevenAsTemporary = "    PUSH_GLOBAL seven\n    PUSH_GLOBAL two\n    PUSH_GLOBAL two\n    ADD\n    ADD\n";

struct Case {
    const char* what;
    std::string listing;
    std::string expected;  // the end: answer, status, message, text, variables
    // Thousands of calls: one stepping clock and one line-report mode.
    bool long_ = false;
};

// The end of a run: its last answer and status, the message of the error
// that ended it, the text and the main variables.
std::string endOf(runtest::Program& p, int r, int status) {
    std::ostringstream out;
    // (The status at an error is the frame's line-report flag.)
    out << "result " << r;
    if (r >= 0) out << " status " << status;
    if (r < 0) out << " | " << p.ex().errorMessage(-r);
    out << " | " << p.text();
    for (const char* name : {"k", "u", "r", "s"})
        if (qVar* v = p.mainVar(name)) out << " | " << name << " = " << tools::valueText(*v);
    return out.str();
}

// The ways: the general path, the op-by-op fast paths, the internal code.
constexpr int ways = 3;

// Runs a case in slices under `clock` (null: the system clock, a slice
// ends only at the end or an error) in the line-report mode, one way; the
// state at every slice end, then the end.
std::vector<std::string> slices(const Case& c, int way, int lineReports) {
    runtest::Program p(c.listing);
    if (!p.linked()) return {"not linked"};
    p.ex().fastPaths = way > 0;
    p.ex().internalCode = way == 2;
    std::vector<std::string> ends;
    int status = 0, r = 0, n = 0;
    do {
        r = p.ex().run(lineReports, &status);
        ends.push_back(std::to_string(r) + " status " + std::to_string(status) + " " + stateOf(p.ex()));
    } while (r >= 0 && !(r == 0 && status == qExecutor::statusEnd) && ++n < 20000);
    ends.push_back(endOf(p, r, status));
    return ends;
}

// The case run in slices each way under a clock of type Clock moving
// `step` ms a reading.
template <class Clock>
std::array<std::vector<std::string>, ways> everyWay(const Case& c, kit::Millis step, int lineReports = 0) {
    std::array<std::vector<std::string>, ways> runs;
    for (int way = 0; way < ways; ++way) {
        Clock clock(step);
        kit::ScopedClock useClock(clock);
        runs[way] = slices(c, way, lineReports);
    }
    return runs;
}

// The states without the counts of pooled records, which the general
// path keeps as its own actions leave them (it deletes some temporaries
// that the fast paths pool).
std::vector<std::string> withoutPools(std::vector<std::string> states) {
    static const std::regex pools(" pools [0-9]+/[0-9]+/[0-9]+");
    for (std::string& s : states) s = std::regex_replace(s, pools, "");
    return states;
}

// Each case on the three ways: with the stepping clocks (every boundary
// reads the clock, on every way) the slices end at the same boundaries,
// where the three must leave the same state (the fast ways the same pools
// too); with the quiet stepping clocks
// (a reading every 256 boundaries on the fast ways, at every one on the
// general path) the two fast ways must agree at each slice end and all
// three at the end; the end is the expected one.
void expectTheSameStates(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        for (const int lineReports : {0, 1}) {
            if (c.long_ && lineReports == 1) continue;
            for (const kit::Millis step : {1u, 2u, 3u, 5u, 13u}) {
                if (c.long_ && step != 1u) continue;
                const auto runs = everyWay<runtest::SteppingClock>(c, step, lineReports);
                EXPECT_EQ(runs[0].back(), c.expected) << c.what << ", stepping clock " << step;
                EXPECT_EQ(withoutPools(runs[1]), withoutPools(runs[0]))
                    << c.what << ", fast paths, stepping clock " << step << " reports " << lineReports;
                EXPECT_EQ(runs[2], runs[1]) << c.what << ", internal code, stepping clock " << step << " reports "
                                            << lineReports;
            }
            for (const kit::Millis step : {1u, 20u}) {
                const auto runs = everyWay<runtest::QuietSteppingClock>(c, step, lineReports);
                EXPECT_EQ(runs[0].back(), c.expected) << c.what << ", quiet clock " << step;
                EXPECT_EQ(runs[1].back(), c.expected) << c.what << ", fast paths, quiet clock " << step;
                EXPECT_EQ(runs[2], runs[1]) << c.what << ", internal code, quiet clock " << step << " reports "
                                            << lineReports;
            }
        }
    }
}

TEST(RecursionState, SliceEndsInsideARecursionLeaveTheGeneralPathsState) {
    expectTheSameStates({
        {"fib(12) of a variable and fib(11) of a temporary: 144 and 89",
         program(vars, mainBody(callAt(1, "fib", pushK) + callAt(2, "fib", elevenAsTemporary, "s")), fib),
         "result 0 status 3 |  | k = 12 | u = 0 | r = 144 | s = 89"},
        {"a callee rebound between two calls: fib(12), then fd(12) = 2 fib(12) through the same CALL op",
         program(vars,
                 mainBody("    PUSH_GLOBAL zero\n    ASSIGN s\nagain:\n" + callAt(1, "fib", pushK) +
                                 "    STATEMENT_LINE 2\n    SELECT_CALLEE fd\n    BIND_CALLEE fib\n"
                                 "    PUSH_GLOBAL one\n    ADD_STORE s\n    PUSH_VAR s\n    PUSH_GLOBAL two\n    CMP_LT\n"
                                 "    JUMP_IF_TRUE again\n"),
                 fib + doubled),
         "result 0 status 3 |  | k = 12 | u = 0 | r = 288 | s = 2"},
    });
}

// fib(17) with a slice end at every 256th boundary (a quiet stepping clock
// whose every reading is past the deadline), the first call `shift`
// boundaries later each time, so that the slice ends fall at every kind of
// place inside the recursion, at every depth: the two fast ways leave the
// same state at each, the three the same end.
TEST(RecursionState, SliceEndsAtEveryPlaceOfADeepRecursionLeaveTheFastPathsState) {
    for (int shift = 0; shift < 6; ++shift) {
        std::string before;
        for (int i = 0; i < shift; ++i) before += "    STATEMENT_LINE 2\n";
        const Case c{"fib(17)", program(vars, mainBody(before + callAt(1, "fib", "    PUSH_VAR k\n    PUSH_GLOBAL seven\n    PUSH_GLOBAL two\n    SUB\n    ADD\n")), fib),
                     "result 0 status 3 |  | k = 12 | u = 0 | r = 1597 | s = undefined"};
        const auto runs = everyWay<runtest::QuietSteppingClock>(c, 100);
        EXPECT_EQ(runs[0].back(), c.expected) << shift;
        EXPECT_EQ(runs[2], runs[1]) << shift;
        EXPECT_GE(runs[1].size(), 20u) << shift;
    }
}

TEST(RecursionState, ArgumentsARecursionCannotTakeLeaveTheGeneralPathsState) {
    expectTheSameStates({
        {"a complex argument", program(vars, mainBody(callAt(1, "fib", "    PUSH_GLOBAL z\n")), fib),
         "result -6 | Error at line 31: Complex is illegal (n)    |  | k = 12 | u = undefined | r = undefined | s = undefined"},
        {"a vector argument", program(vars, mainBody(callAt(1, "fib", "    PUSH_VAR v\n")), fib),
         "result -8 | Error at line 31: Dimension error    |  | k = 12 | u = undefined | r = undefined | s = undefined"},
        {"an undefined argument", program(vars, mainBody(callAt(1, "fib", "    PUSH_VAR s\n")), fib),
         "result -26 | Error at line 31: Undefined variable (n)    |  | k = 12 | u = undefined | r = undefined | s = undefined"},
    });
}

TEST(RecursionState, ErrorsInsideARecursionLeaveTheGeneralPathsState) {
    std::vector<Case> cases = {
        {"infinite and NaN leaves, the run going on: fq(12) = NaN",
         program(vars, mainBody(callAt(1, "fq", pushK), true), quotient),
         "result -2 | Error at line 41: Division by zero    |  | k = 12 | u = 2 | r = nan | s = undefined"},
        {"sums that overflow at a depth, the run going on: fp(12) = inf",
         program(vars, mainBody(callAt(1, "fp", pushK), true), product),
         "result -1 | Error at line 52: Numeric overflow    |  | k = 12 | u = 1 | r = inf | s = undefined"},
        {"a sum that overflows ends the run at the depth where it falls",
         program(vars, mainBody(callAt(1, "fp", pushK)), product),
         "result -1 | Error at line 52: Numeric overflow    |  | k = 12 | u = undefined | r = undefined | s = undefined"},
    };
    // In the light form: NaN and infinite leaves (no flag is raised:
    // NaN · NaN and inf · inf), and a product that overflows at the first,
    // second and third level below the call from the main body, once the
    // spare copies a recursion makes are there (r = g(14)).
    cases.push_back({"NaN leaves", program(vars, mainBody(callAt(1, "gn", pushK)), nans),
                     "result 0 status 3 |  | k = 12 | u = 0 | r = nan | s = undefined"});
    cases.push_back({"infinite leaves", program(vars, mainBody(callAt(1, "gi", pushK)), infinities),
                     "result 0 status 3 |  | k = 12 | u = 0 | r = inf | s = undefined"});
    const std::string fourteen = "    PUSH_VAR k\n    PUSH_GLOBAL two\n    ADD\n";
    const std::string sixteen = fourteen + "    PUSH_GLOBAL two\n    ADD\n";
    cases.push_back({"a product that overflows, the run going on",
                     program(vars, mainBody(callAt(1, "gp", fourteen) + callAt(2, "gp", sixteen, "s"), true), powers),
                     "result -1 | Error at line 72: Numeric overflow    |  | k = 12 | u = 1 | r = 1.10653556986693e+291 | s = inf",
                     true});
    // h(17, 1) = 1 makes spare copies 15 deep; h(n, 1e100) overflows in
    // h(4, 1e100) = 1e100^5, at the level n - 4 below the first call.
    const std::string seventeen = "    PUSH_VAR k\n    PUSH_GLOBAL seven\n    PUSH_GLOBAL two\n    SUB\n    ADD\n"
                                  "    PUSH_GLOBAL one\n";
    const std::string five = "    PUSH_GLOBAL seven\n    PUSH_GLOBAL two\n    SUB\n";
    const std::string six = "    PUSH_GLOBAL seven\n    PUSH_GLOBAL one\n    SUB\n";
    const std::string seven = "    PUSH_GLOBAL seven\n    PUSH_GLOBAL zero\n    ADD\n";
    const struct {
        const std::string& n;
        bool trapped;
    } overflows[] = {{five, false}, {six, false}, {seven, false}, {six, true}};
    for (const auto& o : overflows)
        cases.push_back(
            {"a product that overflows inside a recursion in the light form",
             program(vars, mainBody(callAt(1, "h", seventeen) + callAt(2, "h", o.n + "    PUSH_GLOBAL big\n", "s"), o.trapped),
                     powersOf),
             o.trapped ? "result -1 | Error at line 102: Numeric overflow    |  | k = 12 | u = 1 | r = 1 | s = inf"
                       : "result -1 | Error at line 102: Numeric overflow    |  | k = 12 | u = undefined | r = 1 | s = undefined",
             true});
    // A leaf dividing by zero ends the run at the next boundary: fq(n)
    // reaches the first leaf n - 1 calls deep, and that boundary is the
    // next call's, one deeper; fq(1) is the leaf itself, and r takes its
    // value before the main body's next boundary.
    for (const char* depth : {"one", "two", "seven"})
        cases.push_back({"an infinite leaf ends the run",
                         program(vars, mainBody(callAt(1, "fq", std::string("    PUSH_GLOBAL ") + depth + "\n")), quotient),
                         std::string("result -2 | Error at line 41: Division by zero    |  | k = 12 | u = undefined | r = ") +
                             (std::string(depth) == "one" ? "inf" : "undefined") + " | s = undefined"});
    expectTheSameStates(cases);
}

// --- NaN comparisons ---------------------------------------------------------------

// A comparison checks no floating-point status, and one that meets a NaN
// must leave none behind: the next op that checks the status would report
// it as its own error, at its own line, and not at all where a slice ended
// in between (every slice starts with a clear status). So are the other ops
// that check nothing (extremes, searches, rounding, the factorial). Each
// program below compares NaNs and then computes, after 0 to 7 empty
// statements, so that the stepping clock of 13 ms a reading (a slice ends
// at every sixth or seventh boundary) ends a slice at each of its
// boundaries in turn: every slicing and every way must leave the same
// states and end the same, with no error the comparisons raised. Under the
// quiet clock the fast ways take whole statements in their straight runs.

// f(n) = 1 when not (n >= 3), else f(n - 1) - f(n - 2), lines 10 and 11 (a
// NaN argument takes the leaf at once); g(n) = 1 when not (n >= 3), else
// g(n - 1) - g(n * NaN), lines 20 and 21, meets its NaN in the leaf test of
// a call from its own frame: g(5) = -2.
std::string notAtLeastThree(const std::string& f, int line, const std::string& second) {
    return "  proc " + f + " args=1 types=real,real\n    var " + f + " real\n    param n\n    BIND_ARGS 1\n"
           "    STATEMENT_LINE " + std::to_string(line) + "\n    PUSH_VAR n\n    PUSH_GLOBAL three\n    CMP_GE\n"
           "    JUMP_IF_TRUE " + f + "_rec\n    PUSH_GLOBAL one\n    RETURN_VALUE\n" + f + "_rec:\n    STATEMENT_LINE " +
           std::to_string(line + 1) + "\n    PUSH_VAR n\n    PUSH_GLOBAL one\n    SUB\n    CALL " + f + "\n    PUSH_VAR n\n" +
           second + "    CALL " + f + "\n    SUB\n    RETURN_VALUE\n  endproc\n";
}
const std::string unordered = notAtLeastThree("fu", 10, "    PUSH_GLOBAL two\n    SUB\n");
const std::string unorderedInside = notAtLeastThree("gu", 20, "    PUSH_GLOBAL nan\n    MUL\n");

struct SlicedCase {
    const char* what;
    std::string statements;  // from line 61 on
    std::string procs;
    std::string expected;
    bool trapped = false;
};

// The case after `pad` empty statements (lines 1 to pad).
Case padded(const SlicedCase& c, int pad) {
    std::string empty;
    for (int i = 1; i <= pad; ++i) empty += "    STATEMENT_LINE " + std::to_string(i) + "\n";
    const std::string locals =
        "    var k real\n    var u real\n    var v real\n    var r unset\n    var s unset\n    var w unset\n";
    return {c.what, program(locals, mainBody(empty + c.statements, c.trapped), c.procs), c.expected};
}

void expectTheSameAtEverySlicing(const std::vector<SlicedCase>& cases) {
    for (const SlicedCase& c : cases) {
        for (int pad = 0; pad <= 7; ++pad) {
            const auto runs = everyWay<runtest::SteppingClock>(padded(c, pad), 13);
            EXPECT_EQ(runs[0].back(), c.expected) << c.what << ", " << pad << " empty statements";
            EXPECT_EQ(withoutPools(runs[1]), withoutPools(runs[0])) << c.what << ", fast paths, " << pad;
            EXPECT_EQ(runs[2], runs[1]) << c.what << ", internal code, " << pad;
        }
        const auto runs = everyWay<runtest::QuietSteppingClock>(padded(c, 0), 1);
        EXPECT_EQ(runs[0].back(), c.expected) << c.what << ", quiet clock";
        EXPECT_EQ(runs[1].back(), c.expected) << c.what << ", fast paths, quiet clock";
        EXPECT_EQ(runs[2], runs[1]) << c.what << ", internal code, quiet clock";
    }
}

const std::string twoPlusZero = "    PUSH_GLOBAL two\n    PUSH_GLOBAL zero\n    ADD\n";

TEST(RecursionState, NaNComparisonsLeaveNoErrorAtAnySlicing) {
    expectTheSameAtEverySlicing({
        {"r = f(nan + zero) at line 62, s = two + zero at 63",
         callAt(61, "fu", "    PUSH_GLOBAL nan\n    PUSH_GLOBAL zero\n    ADD\n") + "    STATEMENT_LINE 62\n" + twoPlusZero +
             "    ASSIGN s\n",
         unordered, "result 0 status 3 |  | k = 12 | u = 0 | r = 1 | s = 2"},
        {"a NaN met by the leaf test of a call from its own frame: g(5)",
         callAt(61, "gu", "    PUSH_GLOBAL seven\n    PUSH_GLOBAL two\n    SUB\n"), unorderedInside,
         "result 0 status 3 |  | k = 12 | u = 0 | r = -2 | s = undefined"},
        {"three comparisons of NaN with their jumps, none taken, then arithmetic",
         "    STATEMENT_LINE 61\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_TRUE skip\n"
         "    STATEMENT_LINE 62\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL nan\n    CMP_EQ\n    JUMP_IF_TRUE skip\n"
         "    STATEMENT_LINE 63\n    PUSH_GLOBAL one\n    PUSH_GLOBAL nan\n    CMP_GE\n    JUMP_IF_TRUE skip\n"
         "    STATEMENT_LINE 64\n" + twoPlusZero + "    ASSIGN s\n    STATEMENT_LINE 65\n    PUSH_GLOBAL one\n"
         "    PUSH_GLOBAL two\n    DIV\n    ASSIGN r\nskip:\n",
         "", "result 0 status 3 |  | k = 12 | u = 0 | r = 0.5 | s = 2"},
        {"a vector, a case label and a complex number compared with NaN, then arithmetic",
         "    STATEMENT_LINE 61\n    PUSH_VAR v\n    PUSH_GLOBAL nan\n    CMP_GT\n    ASSIGN r\n"
         "    STATEMENT_LINE 62\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL nan\n    CASE_EQ\n    ASSIGN w\n    POP\n"
         "    STATEMENT_LINE 63\n    PUSH_GLOBAL z\n    PUSH_GLOBAL z\n    SUB\n    PUSH_GLOBAL nan\n    ADD\n"
         "    PUSH_GLOBAL one\n    CMP_LE\n    ASSIGN s\n    STATEMENT_LINE 64\n    PUSH_GLOBAL two\n    PUSH_GLOBAL two\n"
         "    MUL\n    ASSIGN k\n",
         "", "result 0 status 3 |  | k = 4 | u = 0 | r = F F F | s = F"},
        {"the extremes, a search and the sort of a vector holding a NaN, then arithmetic",
         "    STATEMENT_LINE 61\n    PUSH_GLOBAL one\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL seven\n    BUILD_VECTOR 3\n"
         "    ASSIGN w\n    STATEMENT_LINE 62\n    PUSH_VAR w\n    MAX\n    PUSH_VAR w\n    MIN\n    SUB\n    ASSIGN r\n"
         "    STATEMENT_LINE 63\n    PUSH_VAR w\n    MAX_INDEX\n    PUSH_GLOBAL nan\n    PUSH_VAR w\n    FIND 0\n    ADD\n"
         "    ASSIGN s\n    STATEMENT_LINE 64\n    PUSH_VAR w\n    SORT\n    ASSIGN w\n    STATEMENT_LINE 65\n" +
             twoPlusZero + "    ASSIGN k\n",
         "", "result 0 status 3 |  | k = 2 | u = 0 | r = 6 | s = 7"},
        {"NaN rounded and 171.5 factorial, then arithmetic",
         "    STATEMENT_LINE 61\n    PUSH_GLOBAL nan\n    ROUND 0\n    ASSIGN r\n    STATEMENT_LINE 62\n"
         "    PUSH_GLOBAL seven\n    PUSH_GLOBAL seven\n    MUL\n    PUSH_GLOBAL seven\n    MUL\n    PUSH_GLOBAL two\n    DIV\n"
         "    FACTORIAL\n    ASSIGN s\n    STATEMENT_LINE 63\n" + twoPlusZero + "    ASSIGN k\n",
         "", "result 0 status 3 |  | k = 2 | u = 0 | r = nan | s = inf"},
        // The ops that check the status still report what they raise:
        // 0 / 0 and inf - inf are invalid, the square root of -1 is i.
        {"a NaN comparison, then 0 / 0, sqrt(-1) and inf - inf, the run going on",
         "    STATEMENT_LINE 61\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_TRUE over\n"
         "    STATEMENT_LINE 62\n    PUSH_GLOBAL zero\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN r\n"
         "    STATEMENT_LINE 63\n    PUSH_GLOBAL one\n    NEG\n    SQRT\n    ASSIGN s\n"
         "    STATEMENT_LINE 64\n    PUSH_GLOBAL inf\n    PUSH_GLOBAL inf\n    SUB\n    ASSIGN k\nover:\n",
         "", "result -4 | Error at line 63: Numeric error    |  | k = nan | u = 4 | r = nan | s = 0+1i", true},
        {"a NaN comparison, then 0 / 0 ends the run at its line",
         "    STATEMENT_LINE 61\n    PUSH_GLOBAL nan\n    PUSH_GLOBAL one\n    CMP_LT\n    JUMP_IF_TRUE over\n"
         "    STATEMENT_LINE 62\n    PUSH_GLOBAL zero\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN r\n"
         "    STATEMENT_LINE 63\n" + twoPlusZero + "    ASSIGN s\nover:\n",
         "", "result -4 | Error at line 63: Numeric error    |  | k = 12 | u = undefined | r = nan | s = undefined"},
    });
}

// A library function that calls a program function back three times
// (back_loop of tests/tools/userlibs/back.c: f(0) + f(1) + f(2)), the
// program function calling fib: g(x) = fib(x + 7), so 13 + 21 + 34 = 68.
class RecursionStateInACallBack : public dlltest::BindingTest {};

TEST_F(RecursionStateInACallBack, LeavesTheGeneralPathsState) {
    const std::string g =
        "  proc g args=1 types=real,real\n    var g real\n    param x\n    BIND_ARGS 1\n    STATEMENT_LINE 10\n"
        "    PUSH_VAR x\n    PUSH_GLOBAL seven\n    ADD\n    CALL fib\n    RETURN_VALUE\n  endproc\n";
    const std::string lib =
        "  dllproc lib args=2 alias=\"back_loop\"\n    desc 8 0 1 0 0\n    desc 11 0 0 0 0\n"
        "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n    desc 5 0 1 0 0\n    var lib real\n  endproc\n";
    std::string listing = program(std::string(vars) + "    var f function target=g receiver=lib param=1\n",
                                  mainBody("    STATEMENT_LINE 1\n    PUSH_VAR f\n    PUSH_GLOBAL three\n    CALL lib\n"
                                           "    ASSIGN r\n"),
                                  g + fib + lib);
    listing.insert(std::string("program\n").size(), "  dll \"a.dll\"\n");
    expectTheSameStates({{"fib called back", listing, "result 0 status 3 |  | k = 12 | u = 0 | r = 68 | s = undefined"}});
}

}  // namespace
