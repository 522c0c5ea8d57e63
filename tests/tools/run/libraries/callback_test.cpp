// Programs whose library functions ("a.dll", tests/tools/userlibs/back.c)
// call program functions back: the C forms of the arguments and results,
// what the program writes back, recursion through the library, errors
// that abandon the library function, entries called when no call is in
// progress, and the interrupt prompt of nested runs.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "interp/libraries/callbacks.h"
#include "interp/libraries/dllcall.h"
#include "interp/module/dllparams.h"
#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "tests/tools/run/libraries/dll_support.h"
#include "values/typecodes.h"

namespace {

using dlltest::seen;

int run(runtest::Program& p) {
    int status = 0;
    return p.runToEnd(&status);
}

// A program whose main body assigns r = lib(f, operands...), where f names
// the program function g and lib is the library function `function` with
// the descriptor lines `descs` (the result first; the first parameter is
// the call-back's, whose `back` lines are `entries`). `more` adds
// procedures, `vars` main-body variables.
std::string backProgram(const std::string& function, const std::string& entries, const std::vector<std::string>& descs,
                        const std::vector<std::string>& operands, const std::string& g, const std::string& globals = "",
                        const std::string& vars = "", const std::string& resultType = "real") {
    std::string text = "program\n  dll \"a.dll\"\n" + globals + "  proc MAIN main\n    var r " + resultType +
                       "\n    var f function target=g receiver=lib param=1\n" + vars + "    STATEMENT_LINE 1\n    PUSH_VAR f\n";
    for (const std::string& o : operands) text += "    " + o + "\n";
    text += "    CALL lib\n    ASSIGN r\n    STATEMENT_LINE 2\n    END_BODY\n  endproc\n" + g;
    text += "  dllproc lib args=" + std::to_string(descs.size()) + " alias=\"" + function + "\"\n";
    text += "    desc " + descs[0] + "\n    desc 11 0 0 0 0\n" + entries;
    for (std::size_t i = 1; i < descs.size(); ++i) text += "    desc " + descs[i] + "\n";
    text += "    var lib " + std::string(descs[0].rfind("9 ", 0) == 0 ? "complex" : "real") + "\n  endproc\nend\n";
    return text;
}

const char* const oneDouble = "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n";

// g(x): its body, after BIND_ARGS, is `body` (lines 10 and on).
std::string function1(const std::string& body, const std::string& locals = "", const std::string& types = "real,real") {
    return "  proc g args=1 types=" + types + "\n    var g real\n    param x\n" + locals + "    BIND_ARGS 1\n" + body +
           "  endproc\n";
}

// The call-back description of lib's function parameter.
const qBackFunc& description(runtest::Program& p) {
    qExModule* m = p.tree().code();
    for (int i = 0; i < m->procCount; ++i)
        if (m->procs[i]->isDll()) return *m->procs[i]->dllParams[1].callback;
    throw std::logic_error("no library procedure");
}

// Sets a counter of the test library.
void setLibraryInt(const char* name, int value) { *static_cast<int*>(dlltest::libraryA().symbol(name)) = value; }

// Each test starts with the library's depth counters at 0 (an abandoned
// library function never counts down).
class Callback : public dlltest::BindingTest {
protected:
    void SetUp() override {
        dlltest::BindingTest::SetUp();
        setLibraryInt("back_depth", 0);
        setLibraryInt("back_deepest", 0);
    }
};

TEST_F(Callback, ScalarsStructuresAndLengthsArriveInTheirPlaces) {
    // A double and then an int: g(a, k) = a * k.
    runtest::Program p(backProgram(
        "back_double_int", "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n      back 5 0 1 0 0 0\n",
        {"8 0 1 0 0", "8 0 1 0 0", "5 0 1 0 0"}, {"PUSH_GLOBAL x", "PUSH_GLOBAL n"},
        "  proc g args=2 types=real,real,real\n    var g real\n    param a\n    param k\n    BIND_ARGS 2\n"
        "    STATEMENT_LINE 10\n    PUSH_VAR a\n    PUSH_VAR k\n    MUL\n    RETURN_VALUE\n  endproc\n",
        "  global x real const = 2.5\n  global n real const = 4\n",
        // The operand stack is full with the call's operands: the call-back
        // makes room for its arguments.
        "    stack 3\n"));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 10);

    // A structure of three ints, then a double after it: the members come
    // from the structure's bytes, the double from the next argument.
    runtest::Program q(backProgram(
        "back_struct",
        "      back 8 0 1 0 0 0\n      back 12 0 0 0 0 0\n      back 5 0 1 0 0 0\n      back 5 0 1 0 0 0\n"
        "      back 5 0 1 0 0 0\n      back 12 0 1 0 0 0\n      back 8 0 1 0 0 0\n",
        {"8 0 1 0 0", "8 0 1 0 0"}, {"PUSH_GLOBAL y"},
        "  proc g args=4 types=real,real,real,real,real\n    var g real\n    param a\n    param b\n    param c\n"
        "    param w\n    BIND_ARGS 4\n    STATEMENT_LINE 10\n    PUSH_VAR b\n    PUSH_GLOBAL ten\n    MUL\n    PUSH_VAR a\n"
        "    ADD\n    PUSH_VAR c\n    PUSH_GLOBAL hundred\n    MUL\n    ADD\n    PUSH_VAR w\n    PUSH_GLOBAL thousand\n"
        "    MUL\n    ADD\n    RETURN_VALUE\n  endproc\n",
        "  global y real const = 5\n  global ten real const = 10\n  global hundred real const = 100\n"
        "  global thousand real const = 1000\n"));
    ASSERT_EQ(run(q), 0);
    EXPECT_EQ(q.real("r"), 5321);

    // A vector whose length is the argument before it, 4 and then 2; the
    // function sums it and sets its first element to 100 n, which the
    // library sees.
    runtest::Program v(backProgram(
        "back_vector", "      back 8 0 1 0 0 0\n      back 5 0 1 0 0 0\n      back 8 1 0 1 1 0\n", {"8 0 1 0 0"}, {},
        "  proc g args=2 types=real,real,real\n    var g real\n    param n\n    param v\n    BIND_ARGS 2\n"
        "    STATEMENT_LINE 10\n    PUSH_VAR v\n    SUM 0\n    ASSIGN g\n"
        "    STATEMENT_LINE 11\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR n\n    PUSH_GLOBAL hundred\n"
        "    MUL\n    ASSIGN_SUBARRAY v\n    RETURN\n  endproc\n",
        "  global one real const = 1\n  global hundred real const = 100\n"));
    ASSERT_EQ(run(v), 0);
    // 1+2+3+4, then 400+2, then 1000 times the 200 the second call left.
    EXPECT_EQ(v.real("r"), 10 + 402 + 200000);
}

TEST_F(Callback, MatricesAndLengthsFromGlobals) {
    // g(r, c, m): m(2, 3) = 60, answers m(2, 1).
    runtest::Program p(backProgram(
        "back_matrix", "      back 8 0 1 0 0 0\n      back 5 0 1 0 0 0\n      back 5 0 1 0 0 0\n      back 8 2 0 3 1 2\n",
        {"8 0 1 0 0"}, {},
        "  proc g args=3 types=real,real,real,real\n    var g real\n    param rows\n    param cols\n    param m\n"
        "    BIND_ARGS 3\n    STATEMENT_LINE 10\n    PUSH_GLOBAL two\n    PUSH_GLOBAL three\n    PUSH_INDEX_FRAME 2\n"
        "    PUSH_GLOBAL sixty\n    ASSIGN_SUBARRAY m\n    PUSH_GLOBAL two\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 2\n"
        "    PUSH_INDEXED m\n    RETURN_VALUE\n  endproc\n",
        "  global one real const = 1\n  global two real const = 2\n  global three real const = 3\n"
        "  global sixty real const = 60\n"));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 4 + 60000);

    // The vector's length from the main body's len (variable 2): without a
    // value, 26 naming it; with 2, a vector of 2.
    auto vectorProgram = [](const std::string& setLength) {
        return backProgram(
            "back_vector", "      back 8 0 1 0 0 0\n      back 5 0 1 0 0 0\n      back 8 1 0 -1 2 0\n", {"8 0 1 0 0"}, {},
            "  proc g args=2 types=real,real,real\n    var g real\n    param n\n    param v\n    BIND_ARGS 2\n"
            "    STATEMENT_LINE 10\n    PUSH_VAR v\n    SUM 0\n    ASSIGN g\n"
            "    STATEMENT_LINE 11\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_VAR n\n    PUSH_GLOBAL hundred\n"
            "    MUL\n    ASSIGN_SUBARRAY v\n    RETURN\n  endproc\n",
            "  global one real const = 1\n  global two real const = 2\n  global hundred real const = 100\n",
            "    var len real\n    STATEMENT_LINE 0\n" + setLength);
    };
    runtest::Program q(vectorProgram(""));
    int status = 0;
    EXPECT_EQ(q.slice(&status), -26);
    EXPECT_EQ(q.ex().errorMessage(26), "Error at line 2: Undefined variable (len)   ");
    runtest::Program v(vectorProgram("    PUSH_GLOBAL two\n    ASSIGN len\n"));
    ASSERT_EQ(run(v), 0);
    EXPECT_EQ(v.real("r"), 3 + 402 + 200000);
}

TEST_F(Callback, ACallBackThatCannotTakeItsArgumentsAbandonsTheLibrary) {
    // A complex vector is no argument a program function takes: 25, named
    // after the function's parameter.
    const int after = seen<int>("back_after");
    runtest::Program p(backProgram(
        "back_vector", "      back 8 0 1 0 0 0\n      back 5 0 1 0 0 0\n      back 9 1 0 1 1 0\n", {"8 0 1 0 0"}, {},
        "  proc g args=2 types=real,real,real\n    var g real\n    param n\n    param v\n    BIND_ARGS 2\n"
        "    PUSH_VAR n\n    RETURN_VALUE\n  endproc\n"));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -25);
    EXPECT_EQ(p.ex().errorMessage(25), "Error at line 2: Type error (v)   ");
    EXPECT_EQ(seen<int>("back_after"), after);
}

TEST_F(Callback, UnloadingALibraryInACallBackIsRefused) {
    runtest::Program p(backProgram("back_recurse", oneDouble, {"8 0 1 0 0", "8 0 1 0 0"}, {"PUSH_GLOBAL one"},
                                   function1("    STATEMENT_LINE 10\n    PUSH_GLOBAL name\n    UNLOAD_DLL 1\n"
                                             "    PUSH_VAR x\n    RETURN_VALUE\n"),
                                   "  global one real const = 1\n  global name string const = \"a.dll\"\n"));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -35);
    EXPECT_EQ(p.ex().errorMessage(35), "Fatal Error at line 2: Internal error (a.dll)   ");
}

TEST_F(Callback, AWaitInACallBackSleepsOnTheProgramClockAndKeepsTheWindowsAlive) {
    kit::Application* app = kit::Application::instance();
    ASSERT_NE(app, nullptr);
    kit::ManualClock clock(0);
    kit::ScopedClock useClock(clock);
    runtest::Program p(backProgram("back_recurse", oneDouble, {"8 0 1 0 0", "8 0 1 0 0"}, {"PUSH_GLOBAL one"},
                                   function1("    STATEMENT_LINE 10\n    PUSH_GLOBAL two\n    WAIT\n"
                                             "    STATEMENT_LINE 11\n    PUSH_VAR x\n    RETURN_VALUE\n"),
                                   "  global one real const = 1\n  global two real const = 2\n"));
    // A waiting loop that spun would never see this clock move.
    bool handled = false;
    app->post([&] { handled = true; });
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 1);
    EXPECT_GE(clock.now(), 2000u);
    EXPECT_TRUE(handled);
}

TEST_F(Callback, AnExceptionOfTheProgramsSideIsThrownAgainOnceTheCallIsCleanedUp) {
    // The function shows a box that no test answers: the kit throws.
    runtest::Program p(backProgram("back_with_arg", oneDouble, {"0 0 0 0 0", "5 0 0 0 0"}, {"PUSH_VAR x"},
                                   function1("    STATEMENT_LINE 10\n    PUSH_GLOBAL caption\n    PUSH_GLOBAL caption\n"
                                             "    MSG_INFO\n    PUSH_VAR x\n    RETURN_VALUE\n"),
                                   "  global five real const = 5\n  global caption string const = \"c\"\n",
                                   "    var x real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL five\n    ASSIGN x\n"));
    const int after = seen<int>("back_after");
    int status = 0;
    EXPECT_THROW(p.runToEnd(&status), std::logic_error);
    EXPECT_EQ(seen<int>("back_after"), after);
    EXPECT_EQ(p.ex().dllCallDepth, 0);
    EXPECT_EQ(p.ex().nestedRuns, 0);
    EXPECT_FALSE(dllcalls::busy());
    EXPECT_EQ(p.mainVar("x")->conversionMark, 0);
    EXPECT_EQ(description(p).origin, qBackFunc::idle);
}

TEST_F(Callback, WhatTheFunctionChangesIsWrittenBack) {
    // g(s, k): s becomes the text, k = 2 k + 0.9 (an int: 14.9 gives 14).
    auto program = [](const char* text) {
        return backProgram(
            "back_write", "      back 0 0 0 0 0 0\n      back 1 1 0 0 5 0\n      back 5 0 0 0 0 0\n", {"0 0 0 0 0", "1 1 0 0 0"},
            {"PUSH_GLOBAL start"},
            "  proc g args=2 types=unset,string,real\n    var g unset\n    param s\n    param k\n    BIND_ARGS 2\n"
            "    STATEMENT_LINE 10\n    PUSH_GLOBAL text\n    ASSIGN s\n    PUSH_VAR k\n    PUSH_GLOBAL two\n    MUL\n"
            "    PUSH_GLOBAL point9\n    ADD\n    ASSIGN k\n    RETURN\n  endproc\n",
            "  global start string const = \"ab\"\n  global text string const = \"" + std::string(text) +
                "\"\n  global two real const = 2\n  global point9 real const = 0.9\n");
    };
    struct Case {
        const char* text;
        std::string bytes;
    };
    // Seven characters fill the five bytes without a NUL; two leave three.
    for (const Case& c : {Case{"abcdefg", std::string("abcde", 5)}, Case{"xy", std::string("xy\0\0\0", 5)}}) {
        runtest::Program p(program(c.text));
        ASSERT_EQ(run(p), 0) << c.text;
        const auto text = seen<std::array<char, 5>>("back_text");
        EXPECT_EQ(std::string(text.data(), 5), c.bytes) << c.text;
        EXPECT_EQ(seen<int>("back_int"), 14);
    }
}

TEST_F(Callback, AnIntResultIsTruncatedTowardZero) {
    for (double x : {3.9, -3.9}) {
        runtest::Program p(backProgram("back_int_result", "      back 5 0 1 0 0 0\n      back 8 0 1 0 0 0\n",
                                       {"5 0 1 0 0", "8 0 1 0 0"}, {"PUSH_GLOBAL x"},
                                       function1("    STATEMENT_LINE 10\n    PUSH_VAR x\n    RETURN_VALUE\n"),
                                       "  global x real const = " + std::to_string(x) + "\n"));
        ASSERT_EQ(run(p), 0);
        EXPECT_EQ(p.real("r"), x > 0 ? 3 : -3);
    }
}

// The ways the recursion below ends at its bottom: with 0; with a read of
// the undefined u; with 0 after a wait of a second (in which the windows'
// events are handled).
const char* const zeroBottom = "    PUSH_GLOBAL zero\n";
const char* const failingBottom = "    PUSH_VAR u\n";
const char* const waitingBottom = "    PUSH_GLOBAL one\n    WAIT\n    STATEMENT_LINE 12\n    PUSH_GLOBAL zero\n";

// g(x) = bottom for x < 1, else 1 + lib(h, x - 1), h naming g itself:
// program -> library -> program, one level per unit of x, each below the
// first on a recursion copy of g.
std::string recursion(int x, const std::string& bottom = zeroBottom, bool endless = false) {
    const std::string body = endless ? "    STATEMENT_LINE 10\n    PUSH_VAR h\n    PUSH_VAR x\n    CALL lib\n    RETURN_VALUE\n"
                                     : "    STATEMENT_LINE 10\n    PUSH_VAR x\n    PUSH_GLOBAL one\n    CMP_LT\n"
                                       "    JUMP_IF_FALSE deeper\n" +
                                           bottom +
                                           "    RETURN_VALUE\ndeeper:\n    STATEMENT_LINE 11\n    PUSH_VAR h\n"
                                           "    PUSH_VAR x\n    PUSH_GLOBAL one\n    SUB\n    CALL lib\n    PUSH_GLOBAL one\n"
                                           "    ADD\n    RETURN_VALUE\n";
    return backProgram("back_recurse", oneDouble, {"8 0 1 0 0", "8 0 1 0 0"}, {"PUSH_GLOBAL start"},
                       function1(body, "    var h function target=g receiver=lib param=1\n    var u real\n"),
                       "  global start real const = " + std::to_string(x) +
                           "\n  global one real const = 1\n  global zero real const = 0\n");
}

TEST_F(Callback, RecursionThroughTheLibraryRunsOnCopiesThatGoAfterwards) {
    runtest::Program p(recursion(5));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 5);
    // Six nested library calls, each calling back.
    EXPECT_EQ(seen<int>("back_deepest"), 6);
    EXPECT_EQ(seen<int>("back_depth"), 0);
    // The description is free again, the function's frame idle, and no
    // frame but the main body's is left.
    EXPECT_EQ(description(p).origin, qBackFunc::idle);
    EXPECT_EQ(p.ex().frame->caller, nullptr);
    EXPECT_EQ(p.ex().nestedRuns, 0);
    EXPECT_FALSE(dllcalls::busy());
}

TEST_F(Callback, AnErrorInACallBackIsReportedAtTheCallAndTheLibraryIsAbandoned) {
    // The error in the first call-back, and two levels down.
    for (int levels : {0, 1}) {
        const int calls = seen<int>("back_calls");
        const int after = seen<int>("back_after");
        runtest::Program p(recursion(levels, failingBottom));
        int status = 0;
        EXPECT_EQ(p.slice(&status), -26);
        EXPECT_EQ(p.ex().errorMessage(26), "Error at line 2: Undefined variable (u)   ") << levels;
        // Every library function was entered and none went on after its
        // call-back.
        EXPECT_EQ(seen<int>("back_calls"), calls + levels + 1);
        EXPECT_EQ(seen<int>("back_after"), after);
        EXPECT_EQ(seen<int>("back_depth"), levels + 1);
        EXPECT_EQ(description(p).origin, qBackFunc::idle);
        EXPECT_EQ(p.ex().dllCallDepth, 0);
        EXPECT_FALSE(dllcalls::busy());
        setLibraryInt("back_depth", 0);
    }
}

TEST_F(Callback, EndlessRecursionEndsWithAStackErrorThatSaysTheLimit) {
    runtest::Program p(recursion(1, zeroBottom, true));
    int status = 0;
    EXPECT_EQ(p.slice(&status), -37);
    // The table's text, the limit, and the library function that met it.
    EXPECT_EQ(p.ex().errorMessage(37), "Fatal Error at line 2: Stack error: call-backs nested more than 64 deep (lib)   ");
    EXPECT_EQ(seen<int>("back_deepest"), dllcalls::maxDepth);
    EXPECT_FALSE(dllcalls::busy());
}

// The same endless recursion under a root search, whose expression runs
// nested: with that nested run beside the call-backs, the call-backs meet
// the nesting's limit at the 64th library call, before the library calls
// meet their own, and the run ends with the stack error that says the
// limit there too.
TEST_F(Callback, EndlessRecursionUnderAnEvaluationMeetsTheLimitAtACallBack) {
    std::string text = recursion(1, zeroBottom, true);
    // r = k(start), where k(x) is the root of g near x (g of the sum of
    // the points the search evaluates at once: the library takes one).
    const std::string call = "    PUSH_VAR f\n    PUSH_GLOBAL start\n    CALL lib\n";
    ASSERT_NE(text.find(call), std::string::npos);
    text.replace(text.find(call), call.size(), "    PUSH_GLOBAL start\n    CALL k\n");
    text.insert(text.find("  dllproc lib"),
                "  proc k args=1 types=real,real\n    var k real\n    param x\n    BIND_ARGS 1\n    STATEMENT_LINE 20\n"
                "    PUSH_VAR x\n    PUSH_NULL\n    FIND_ROOT e\n    RETURN_VALUE\n    END_BODY\n  expr e\n"
                "    PUSH_FRAME_VALUE\n    SUM 0\n    CALL g\n    END_RUN\n  endproc\n");
    runtest::Program p(text);
    int status = 0;
    EXPECT_EQ(p.slice(&status), -37);
    // Met by the call-back, the error names no library function; it is the
    // root search's, at its line.
    EXPECT_EQ(p.ex().errorMessage(37), "Fatal Error at line 21: Stack error: call-backs nested more than 64 deep   ");
    EXPECT_EQ(seen<int>("back_deepest"), dllcalls::maxDepth);
    EXPECT_EQ(p.ex().nestedRuns, 0);
    EXPECT_FALSE(dllcalls::busy());
}

// What the recursion copies count against the budget while `copies`
// copies of g run, read while the deepest waits.
std::size_t copiesHold(int copies) {
    kit::Application* app = kit::Application::instance();
    EXPECT_NE(app, nullptr);
    kit::ManualClock clock(0);
    kit::ScopedClock useClock(clock);
    runtest::Program p(recursion(copies, waitingBottom));
    std::size_t bytes = 0;
    if (app) app->post([&] { bytes = p.ex().recursionBytes(); });
    EXPECT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), copies);
    return bytes;
}

// The endless recursion under a budget that admits the copies of g above
// a level and refuses that level's (the first copy, the second, the 32nd),
// on the general path, the fast paths and the bodies' internal code: the
// memory error, at the main body's library call, every time, with the
// arguments the refused call-back had pushed popped and the library left
// at its depth.
TEST_F(Callback, EndlessRecursionRefusedByTheBudgetEndsWithTheMemoryError) {
    for (int level : {1, 2, 32}) {
        // Halfway between what the levels above hold and what this one
        // would add.
        const std::size_t above = level > 1 ? copiesHold(level - 1) : 0;
        const std::size_t with = copiesHold(level);
        ASSERT_GT(with, above) << level;
        for (int way = 0; way < 3; ++way) {
            SCOPED_TRACE("refused at level " + std::to_string(level) + ", way " + std::to_string(way));
            const int after = seen<int>("back_after");
            setLibraryInt("back_deepest", 0);
            runtest::Program p(recursion(1, zeroBottom, true));
            p.ex().fastPaths = way > 0;
            p.ex().internalCode = way == 2;
            p.ex().setRecursionBudget(above + (with - above) / 2);
            int status = 0;
            EXPECT_EQ(p.slice(&status), -36);
            EXPECT_EQ(p.ex().errorMessage(36), "Fatal Error at line 2: Memory allocation failed   ");
            // The main body's library call, and one for each level that ran.
            EXPECT_EQ(seen<int>("back_deepest"), level + 1);
            EXPECT_EQ(seen<int>("back_after"), after);
            EXPECT_EQ(description(p).origin, qBackFunc::idle);
            EXPECT_EQ(p.ex().dllCallDepth, 0);
            EXPECT_EQ(p.ex().nestedRuns, 0);
            EXPECT_FALSE(dllcalls::busy());
            setLibraryInt("back_depth", 0);
        }
    }
}

TEST_F(Callback, AnErrorTheLibraryReportedFirstStopsTheCallBack) {
    runtest::Program p(backProgram("back_after_error", oneDouble, {"8 0 1 0 0"}, {},
                                   function1("    STATEMENT_LINE 10\n    PUSH_VAR x\n    RETURN_VALUE\n")));
    const int after = seen<int>("back_after");
    int status = 0;
    EXPECT_EQ(p.slice(&status), -10000);
    EXPECT_EQ(p.ex().errorMessage(10000), "DLL Error at line 2: reported first   ");
    EXPECT_EQ(seen<int>("back_after"), after);
}

TEST_F(Callback, EntriesRunNothingOutsideACallOrOnAnotherThread) {
    runtest::Program p(backProgram("back_keep", oneDouble, {"8 0 1 0 0"}, {},
                                   function1("    STATEMENT_LINE 10\n    PUSH_VAR x\n    PUSH_VAR x\n    ADD\n"
                                             "    RETURN_VALUE\n")));
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(p.real("r"), 2);
    // Called after the call, the entry runs no program code and returns 0.
    using Entry = double (*)(double);
    const Entry kept = seen<Entry>("back_kept");
    ASSERT_NE(kept, nullptr);
    const std::uint64_t ops = p.ex().opCount;
    EXPECT_EQ(kept(5), 0);
    EXPECT_EQ(p.ex().opCount, ops);
    EXPECT_FALSE(dllcalls::takeForeignThreadReport());

    // From another thread during a call: 0 there, and the call ends with
    // an internal error.
    runtest::Program q(backProgram("back_from_thread", oneDouble, {"8 0 1 0 0"}, {},
                                   function1("    STATEMENT_LINE 10\n    PUSH_VAR x\n    RETURN_VALUE\n")));
    int status = 0;
    EXPECT_EQ(q.slice(&status), -35);
    EXPECT_EQ(seen<double>("back_thread_result"), 0);
}

TEST_F(Callback, LinkingAgainReplacesTheEntriesAndNoneOutlivesItsVariable) {
    const std::size_t before = callbacks::liveEntries();
    {
        runtest::Program p(recursion(2));
        // f of the main body and h of g.
        EXPECT_EQ(callbacks::liveEntries(), before + 2);
        const std::uint32_t word = p.mainVar("f")->dims[0];
        ASSERT_NE(word, 0u);
        void* entry = callbacks::entryAddress(word);
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(p.tree().code()->link());
        EXPECT_EQ(callbacks::liveEntries(), before + 2);
        // The old word names nothing any more; the new one works.
        EXPECT_EQ(callbacks::entryAddress(word), nullptr);
        EXPECT_NE(p.mainVar("f")->dims[0], word);
        ASSERT_EQ(run(p), 0);
        EXPECT_EQ(p.real("r"), 2);
    }
    EXPECT_EQ(callbacks::liveEntries(), before);
}

// Whether a program links.
bool links(const std::string& text) {
    qProgramTree tree(runtest::writeProgram("link.cvx", text));
    if (!progfile::readProgramFile(tree).bodyRead) return false;
    qString message;
    return tree.linkForRun(message);
}

TEST_F(Callback, LinkFailsForAFunctionTheDescriptionDoesNotFit) {
    // lib(f, x, y) with f's description `entries`; g takes one argument.
    auto program = [](const std::string& entries, const std::string& reference = "target=g receiver=lib param=1") {
        std::string text = backProgram("back_double_int", entries, {"8 0 1 0 0", "8 0 1 0 0", "5 0 1 0 0"},
                                       {"PUSH_GLOBAL x", "PUSH_GLOBAL x"},
                                       function1("    PUSH_VAR x\n    RETURN_VALUE\n"), "  global x real const = 1\n");
        text.replace(text.find("target=g receiver=lib param=1"), 29, reference);
        return text;
    };
    const std::string fits = "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n";
    ASSERT_TRUE(links(program(fits)));
    struct Case {
        const char* what;
        std::string entries, reference;
    };
    const Case cases[] = {
        {"two parameters for a function of one", fits + "      back 5 0 1 0 0 0\n", ""},
        {"a result type outside 0 to 9", "      back 10 0 1 0 0 0\n      back 8 0 1 0 0 0\n", ""},
        {"a receiver that is no library procedure", fits, "target=g receiver=g param=1"},
        {"a parameter position beyond the receiver's", fits, "target=g receiver=lib param=4"},
        {"a parameter that takes no function", fits, "target=g receiver=lib param=2"},
        // A length that names the result entry, or a global the main body
        // does not have.
        {"a length from no argument", "      back 8 0 1 0 0 0\n      back 8 1 0 1 0 0\n", ""},
        {"a length from no global", "      back 8 0 1 0 0 0\n      back 8 1 0 -1 99 0\n", ""},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(links(c.reference.empty() ? program(c.entries) : program(c.entries, c.reference))) << c.what;
}

std::string loopProgram() {
    return backProgram("back_loop", "      back 8 0 1 0 0 0\n      back 8 0 1 0 0 0\n", {"8 0 1 0 0", "5 0 1 0 0"},
                       {"PUSH_GLOBAL n"}, function1("    STATEMENT_LINE 10\n    PUSH_VAR x\n    RETURN_VALUE\n"),
                       "  global n real const = 1000\n");
}

TEST_F(Callback, TheInterruptPromptEndsALibraryLoopOnYes) {
    kit::Application* app = kit::Application::instance();
    ASSERT_NE(app, nullptr);
    runtest::SteppingClock clock(100);
    kit::ScopedClock useClock(clock);
    for (int answer : {kit::answer::yes, kit::answer::no}) {
        runtest::Program p(loopProgram());
        kit::ScriptedAnswerer boxes({answer});
        // Asked outside a nested run, the prompt asks nothing.
        EXPECT_EQ(p.ex().interruptPrompt("Running process.", "Pause"), 0);
        EXPECT_TRUE(boxes.shown().empty());
        // The user pauses while the library loops.
        int asked = -1;
        app->post([&] { asked = p.ex().interruptPrompt("Running process.", "Pause"); });
        const int loops = seen<int>("back_loops");
        int status = 0;
        const int r = p.runToEnd(&status);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, "Running process. Interrupt Process?");
        EXPECT_EQ(boxes.shown()[0].caption, "Pause");
        if (answer == kit::answer::yes) {
            EXPECT_EQ(asked, 1);
            EXPECT_EQ(r, -32);
            EXPECT_EQ(p.ex().errorMessage(32), "User Break   ");
            EXPECT_LT(seen<int>("back_loops") - loops, 1000);
        } else {
            EXPECT_EQ(asked, 0);
            EXPECT_EQ(r, 0);
            EXPECT_EQ(seen<int>("back_loops") - loops, 1000);
            EXPECT_EQ(p.real("r"), 999 * 1000 / 2);
        }
    }
}

TEST_F(Callback, NoRunIsPreparedInsideACallBack) {
    kit::Application* app = kit::Application::instance();
    ASSERT_NE(app, nullptr);
    // Every slice is over as soon as it starts.
    runtest::SteppingClock clock(1000);
    kit::ScopedClock useClock(clock);
    // lib(f, x): x (an int by address, converted in place for the call)
    // grows by f(x) = 2 x.
    runtest::Program p(backProgram("back_with_arg", oneDouble, {"0 0 0 0 0", "5 0 0 0 0"}, {"PUSH_VAR x"},
                                   function1("    STATEMENT_LINE 10\n    PUSH_VAR x\n    PUSH_VAR x\n    ADD\n"
                                             "    RETURN_VALUE\n"),
                                   "  global five real const = 5\n",
                                   "    var x real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL five\n    ASSIGN x\n"));
    runtest::Program other(loopProgram());
    int prepared = -1, preparedOther = -1, linked = -1, linkedForRun = -1;
    app->post([&] {
        prepared = p.ex().init(p.tree().code(), "./");
        preparedOther = other.ex().init(other.tree().code(), "./");
        linked = other.tree().code()->link();
        qString message;
        linkedForRun = other.tree().linkForRun(message);
    });
    ASSERT_EQ(run(p), 0);
    EXPECT_EQ(prepared, 0);
    EXPECT_EQ(preparedOther, 0);
    EXPECT_EQ(linked, 0);
    EXPECT_EQ(linkedForRun, 0);
    EXPECT_EQ(p.real("x"), 15);
    EXPECT_EQ(p.mainVar("x")->conversionMark, 0);
}

}  // namespace
