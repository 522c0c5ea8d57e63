// Programs run end to end through the executor: arithmetic and comparisons
// on the value types, loops over statement boundaries, recursion, calls
// across modules, errors that pause and errors that end the run, and time
// slices driven by a manual clock.
#include <cmath>
#include <string>

#include "kit/system/clock.h"
#include "tests/tools/run_support.h"

namespace {

// A program whose main body computes one value from the globals into r.
std::string expressionProgram(const std::string& ops, const std::string& resultType = "real") {
    // `ops` must leave one value on the stack for ASSIGN r. The declared type of r is given by the
    // caller and has to suit that value, for instance bool for a comparison. STATEMENT_LINE 1 is
    // the boundary where an error in the expression would be reported.
    return "program\n"
           "  global a real const = 7\n"
           "  global b real const = 2\n"
           "  global z1 complex const = (1,2)\n"
           "  global z2 complex const = (3,4)\n"
           "  global s1 string const = \"ab\"\n"
           "  global s2 string const = \"cd\"\n"
           "  global t bool const = true\n"
           "  global f bool const = false\n"
           "  proc MAIN main\n"
           "    var r " + resultType + "\n"
           "    STATEMENT_LINE 0\n" + ops +
           "    ASSIGN r\n"
           "    STATEMENT_LINE 1\n"
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

// The second name ends on top of the stack, so x is the left operand: push("a", "b") followed by
// SUB gives 7 - 2 = 5.
std::string push(const char* x, const char* y) {
    return std::string("    PUSH_GLOBAL ") + x + "\n    PUSH_GLOBAL " + y + "\n";
}

TEST(ExecutorRun, ArithmeticOnReals) {
    // With 7 and 2, swapping the operands would change the result of SUB, DIV, MOD and POW, so
    // these rows also fix the operand order.
    struct Case {
        const char* op;
        double expected;
    } cases[] = {{"ADD", 9}, {"SUB", 5}, {"MUL", 14}, {"DIV", 3.5}, {"MOD", 1}, {"POW", 49}};
    for (const Case& c : cases) {
        runtest::Program p(expressionProgram(push("a", "b") + "    " + c.op + "\n"));
        ASSERT_TRUE(p.linked());
        int status = 0;
        EXPECT_EQ(p.runToEnd(&status), 0) << c.op;
        // A return of 0 alone does not mean the program is over, since a slice that merely yields
        // returns 0 as well. The status tells the two apart.
        EXPECT_EQ(status, qExecutor::statusEnd);
        EXPECT_DOUBLE_EQ(p.real("r"), c.expected) << c.op;
    }
}

TEST(ExecutorRun, UnaryChainsComputeInPlaceOnTemporaries) {
    // -(7 - 2)! = -120: the factorial and the negation work on the
    // difference's temporary.
    runtest::Program p(expressionProgram(push("a", "b") + "    SUB\n    FACTORIAL\n    NEG\n"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    // The chain goes 7 - 2 = 5, then 5! = 120, then -120.
    EXPECT_DOUBLE_EQ(p.real("r"), -120);
}

TEST(ExecutorRun, ComplexProductAndMixedTypes) {
    // (1+2i)(3+4i) = -5+10i; 7 + (1+2i) = 8+2i (the real operand is promoted).
    runtest::Program p(expressionProgram(push("z1", "z2") + "    MUL\n", "complex"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    qVar* r = p.mainVar("r");
    ASSERT_TRUE(r && r->value);
    // Type 7 is the complex type. The parts come from 1 * 3 - 2 * 4 = -5 and 1 * 4 + 2 * 3 = 10.
    EXPECT_EQ(r->type, 7);
    EXPECT_DOUBLE_EQ(static_cast<double>(r->value->getReal()), -5);
    EXPECT_DOUBLE_EQ(static_cast<double>(r->value->getImag()), 10);

    // Here the real value is the left operand, so the promotion has to work on the operand deeper
    // in the stack.
    runtest::Program q(expressionProgram(push("a", "z1") + "    ADD\n", "complex"));
    ASSERT_EQ(q.runToEnd(&status), 0);
    // The pointer is fetched again because the earlier one refers to a variable of the first
    // program.
    r = q.mainVar("r");
    ASSERT_TRUE(r && r->value);
    EXPECT_DOUBLE_EQ(static_cast<double>(r->value->getReal()), 8);
    EXPECT_DOUBLE_EQ(static_cast<double>(r->value->getImag()), 2);
}

TEST(ExecutorRun, ComparisonsAndLogic) {
    struct Case {
        // Equal operands appear with CMP_GE, CMP_EQ and XOR, where a strict comparison or a plain
        // OR would give the wrong answer. The string rows show that order and equality work on
        // text as well.
        std::string ops;
        bool expected;
    } cases[] = {
        {push("a", "b") + "    CMP_GT\n", true},  {push("a", "b") + "    CMP_LT\n", false},
        {push("a", "a") + "    CMP_GE\n", true},  {push("b", "a") + "    CMP_LE\n", true},
        {push("a", "b") + "    CMP_EQ\n", false}, {push("a", "b") + "    CMP_NE\n", true},
        {push("s1", "s2") + "    CMP_LT\n", true}, {push("s1", "s1") + "    CMP_EQ\n", true},
        {push("t", "f") + "    AND\n", false},    {push("t", "f") + "    OR\n", true},
        {push("t", "t") + "    XOR\n", false},    {"    PUSH_GLOBAL f\n    NOT\n", true},
    };
    for (const Case& c : cases) {
        runtest::Program p(expressionProgram(c.ops, "bool"));
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0) << c.ops;
        qVar* r = p.mainVar("r");
        ASSERT_TRUE(r && r->value) << c.ops;
        // The stored truth value is compared with zero first, so the check does not depend on
        // which nonzero value stands for true.
        EXPECT_EQ(r->value->getBool() != 0, c.expected) << c.ops;
    }
}

TEST(ExecutorRun, ValueFunctionsAndRounding) {
    // Results against hand-computed values: |3+4i| = 5, sqrt(-4) = 2i,
    // 1234.567 to hundredths and to hundreds.
    struct Case {
        // SQUARE of 3+4i is 25, the squared modulus 9 + 16, and not the complex square -7+24i. The
        // digits operand of ROUND counts places to the left of the decimal point: -2 keeps
        // hundredths and 2 rounds to hundreds. In the TRUNC row only 0.5 is consumed, so the POP
        // removes its result and -7 is left for the assignment.
        std::string ops;
        double re, im;
        int error;
    } cases[] = {
        {"    PUSH_GLOBAL m\n    ABS\n", 7, 0, 0},
        {"    PUSH_GLOBAL z3\n    ABS\n", 5, 0, 0},
        {"    PUSH_GLOBAL z3\n    SQUARE\n", 25, 0, 0},
        {"    PUSH_GLOBAL z1\n    CONJ\n", 1, -2, 0},
        {"    PUSH_GLOBAL z3\n    REAL_PART\n", 3, 0, 0},
        {"    PUSH_GLOBAL z3\n    IMAG_PART\n", 4, 0, 0},
        {"    PUSH_GLOBAL m\n    IMAG_PART\n", 0, 0, 0},
        {"    PUSH_GLOBAL z1\n    PUSH_GLOBAL z3\n    ADD\n    IMAG_PART\n", 6, 0, 0},
        {"    PUSH_GLOBAL m\n    SIGN\n", -1, 0, 0},
        {"    PUSH_GLOBAL four\n    SQRT\n", 2, 0, 0},
        {"    PUSH_GLOBAL mfour\n    SQRT\n", 0, 2, 0},
        {"    PUSH_GLOBAL x\n    PUSH_GLOBAL dm2\n    ROUND 1\n", 1234.57, 0, 0},
        {"    PUSH_GLOBAL x\n    PUSH_GLOBAL d2\n    ROUND 1\n", 1200, 0, 0},
        {"    PUSH_GLOBAL x\n    FLOOR 0\n", 1234, 0, 0},
        {"    PUSH_GLOBAL x\n    CEIL 0\n", 1235, 0, 0},
        {"    PUSH_GLOBAL m\n    PUSH_GLOBAL half\n    TRUNC 0\n    POP\n", -7, 0, 0},
        // A non-integral digits argument is refused.
        {"    PUSH_GLOBAL x\n    PUSH_GLOBAL d25\n    ROUND 1\n", 0, 0, 22},
    };
    for (const Case& c : cases) {
        // r is complex in each program so that one pair of checks on the real and imaginary parts
        // serves real and complex results alike.
        runtest::Program p("program\n  global m real const = -7\n  global z1 complex const = (1,2)\n"
                           "  global z3 complex const = (3,4)\n  global four real const = 4\n"
                           "  global mfour real const = -4\n  global x real const = 1234.567\n"
                           "  global dm2 real const = -2\n  global d2 real const = 2\n  global d25 real const = 2.5\n"
                           "  global half real const = 0.5\n"
                           "  proc MAIN main\n    var r complex\n    STATEMENT_LINE 0\n" + c.ops +
                           "    ASSIGN r\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n");
        int status = 0;
        // For the rows without an error this expects 0, so one slice must carry them to the end.
        // The refused row pauses at STATEMENT_LINE 1 with its code negated.
        ASSERT_EQ(p.slice(&status), -c.error) << c.ops;
        qVar* r = p.mainVar("r");
        if (c.error) {
            // The statement's assignment skipped its work after the error.
            EXPECT_EQ(r->value, nullptr);
            // Resuming after the pause runs the remaining statement and reports no second error.
            EXPECT_EQ(p.slice(&status), 0);
            continue;
        }
        ASSERT_TRUE(r && r->value) << c.ops;
        // The tolerance is absolute. It leaves room for rounding in values such as 1234.57, which
        // has no exact binary form.
        EXPECT_NEAR(static_cast<double>(r->value->getReal()), c.re, 1e-12) << c.ops;
        EXPECT_NEAR(static_cast<double>(r->value->getImag()), c.im, 1e-12) << c.ops;
    }
}

TEST(ExecutorRun, ElementsOfArrays) {
    // v = [1, 2, 3]; v[2] += 10; v[1] = 5; e = v[2]; then v as a vector of
    // the matrix kind: v * v is the dot product 25 + 144 + 9 = 178.
    runtest::Program p(
        "program\n  global one real const = 1\n  global two real const = 2\n  global three real const = 3\n"
        "  global five real const = 5\n  global ten real const = 10\n"
        "  proc MAIN main\n    var v real\n    var e real\n    var dot real\n    var sum real\n"
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n    PUSH_GLOBAL three\n    BUILD_VECTOR 3\n"
        "    ASSIGN v\n"
        "    STATEMENT_LINE 1\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL ten\n    ADD_ASSIGN_ELEM v\n"
        "    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 1\n    PUSH_GLOBAL five\n    ASSIGN_SUBARRAY v\n"
        "    STATEMENT_LINE 3\n    PUSH_GLOBAL two\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ASSIGN e\n"
        "    STATEMENT_LINE 4\n    MARK_VECTOR v\n    PUSH_VAR v\n    PUSH_VAR v\n    MUL\n    ASSIGN dot\n"
        "    STATEMENT_LINE 5\n    PUSH_VAR v\n    PUSH_VAR v\n    ADD\n    PUSH_GLOBAL three\n    PUSH_INDEX_FRAME 1\n"
        "    PUSH_INDEXED v\n    ADD\n    POP\n    END_BODY\n  endproc\nend\n");
    int status = 0;
    // Statement 5 adds v + v and v[3] and drops the sum. It has no result to check, but opening an
    // index frame while a temporary vector waits on the operand stack must not raise an error.
    ASSERT_EQ(p.runToEnd(&status), 0);
    qVar* v = p.mainVar("v");
    ASSERT_TRUE(v && v->value);
    ASSERT_EQ(v->dimCount, 1);
    EXPECT_EQ(v->dims[0], 3u);
    // Indices in the program start at 1 and those of getRealAt at 0, so the program's v[1] is read
    // here as element 0.
    EXPECT_DOUBLE_EQ(static_cast<double>(v->value->getRealAt(0)), 5);
    EXPECT_DOUBLE_EQ(static_cast<double>(v->value->getRealAt(1)), 12);
    EXPECT_DOUBLE_EQ(static_cast<double>(v->value->getRealAt(2)), 3);
    // e was read after the addition to v[2], so it holds 2 + 10.
    EXPECT_DOUBLE_EQ(p.real("e"), 12);
    EXPECT_DOUBLE_EQ(p.real("dot"), 178);
}

// The two checked elements lie off the diagonal in different rows, so swapped indices or operands
// show up. For OUTER_SUB, element (0, 1) is 1 - 20 = -19 and element (1, 2) is 2 - 30 = -28.
TEST(ExecutorRun, OuterOperations) {
    // [1, 2] outer [10, 20, 30]: element (i, j) is a[i] op b[j].
    struct Case {
        const char* op;
        double at01, at12;  // elements (0, 1) and (1, 2)
    } cases[] = {{"OUTER_ADD", 21, 32}, {"OUTER_SUB", -19, -28}, {"OUTER_MUL", 20, 60}, {"OUTER_DIV", 0.05, 2.0 / 30}};
    for (const Case& c : cases) {
        runtest::Program p(
            "program\n  global one real const = 1\n  global two real const = 2\n  global ten real const = 10\n"
            "  global twenty real const = 20\n  global thirty real const = 30\n"
            "  proc MAIN main\n    var m real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL two\n"
            "    BUILD_VECTOR 2\n    PUSH_GLOBAL ten\n    PUSH_GLOBAL twenty\n    PUSH_GLOBAL thirty\n    BUILD_VECTOR 3\n"
            "    " + std::string(c.op) + "\n    ASSIGN m\n    END_BODY\n  endproc\nend\n");
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0) << c.op;
        qVar* m = p.mainVar("m");
        ASSERT_TRUE(m && m->value);
        // The left vector gives the rows and the right one the columns, so lengths 2 and 3 make a
        // 2 by 3 matrix.
        ASSERT_EQ(m->dimCount, 2) << c.op;
        EXPECT_EQ(m->dims[0], 2u);
        EXPECT_EQ(m->dims[1], 3u);
        // A matrix is read row by row: getElementAt picks the row and getRealAt the column within
        // it.
        EXPECT_NEAR(static_cast<double>(m->value->getElementAt(0)->getRealAt(1)), c.at01, 1e-15) << c.op;
        EXPECT_NEAR(static_cast<double>(m->value->getElementAt(1)->getRealAt(2)), c.at12, 1e-15) << c.op;
    }
}

TEST(ExecutorRun, ElementOutsideTheArrayIsAnError) {
    runtest::Program p(
        "program\n  global one real const = 1\n  global nine real const = 9\n"
        "  proc MAIN main\n    var v real\n    var e real\n"
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    BUILD_VECTOR 2\n    ASSIGN v\n"
        "    STATEMENT_LINE 1\n    PUSH_GLOBAL nine\n    PUSH_INDEX_FRAME 1\n    PUSH_INDEXED v\n    ASSIGN e\n"
        "    STATEMENT_LINE 2\n    END_BODY\n  endproc\nend\n");
    int status = 0;
    // The bad read happens in statement 1, and the slice returns with the code at the boundary of
    // statement 2.
    EXPECT_EQ(p.slice(&status), -15);
    EXPECT_EQ(p.ex().errorMessage(15), "Error at line 2: Index out of range (nine)   ");
    // The index frame and its temporaries are gone.
    EXPECT_EQ(p.ex().indexStack->top(), nullptr);
}

TEST(ExecutorRun, CaseTestKeepsTheSelector) {
    // CASE_EQ leaves the selector below its result; the POP drops the result
    // and the selector is what gets assigned.
    runtest::Program p(expressionProgram(push("a", "b") + "    CASE_EQ\n    POP\n"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    // Had CASE_EQ consumed the selector as CMP_EQ consumes its operands, the POP would have left
    // nothing to assign. The value 7 also shows that the selector is the operand pushed first.
    EXPECT_DOUBLE_EQ(p.real("r"), 7);
}

TEST(ExecutorRun, StringConcatenation) {
    runtest::Program p(expressionProgram(push("s1", "s2") + "    CONCAT\n", "string"));
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    qVar* r = p.mainVar("r");
    ASSERT_TRUE(r && r->value);
    // The operand pushed first comes first in the joined text.
    EXPECT_EQ(r->value->getString(), "abcd");
}

// Sums 1..n in a loop of two statements per pass.
std::string loopProgram(int n, const std::string& extra = "") {
    // i is raised before it is added to s, so the passes add 1 to n, and n = 0 leaves s at 0. Each
    // pass crosses two statement boundaries, which are the places where a slice can end. `extra`
    // runs at the end of each pass, after the addition to s, and must leave the stack as it found
    // it, because the jump goes straight back to the test.
    return "program\n"
           "  global one real const = 1\n"
           "  global zero real const = 0\n"
           "  global limit real const = " + std::to_string(n) + "\n"
           "  proc MAIN main\n"
           "    var i real\n"
           "    var s real\n"
           "    STATEMENT_LINE 0\n"
           "    PUSH_GLOBAL zero\n"
           "    ASSIGN i\n"
           "    PUSH_GLOBAL zero\n"
           "    ASSIGN s\n"
           "top:\n"
           "    STATEMENT_LINE 1\n"
           "    PUSH_VAR i\n"
           "    PUSH_GLOBAL limit\n"
           "    CMP_LT\n"
           "    JUMP_IF_FALSE done\n"
           "    STATEMENT_LINE 2\n"
           "    PUSH_GLOBAL one\n"
           "    ADD_STORE i\n"
           "    PUSH_VAR i\n"
           "    ADD_STORE s\n" + extra +
           "    JUMP top\n"
           "done:\n"
           "    END_BODY\n"
           "  endproc\n"
           "end\n";
}

TEST(ExecutorRun, LoopWithinOneSliceWhileTheClockStandsStill) {
    kit::ManualClock clock(1000);
    // The manual clock is put in place before the program runs, so the executor measures its slice
    // against it and not against real time.
    kit::ScopedClock useClock(clock);
    runtest::Program p(loopProgram(1000));
    int status = 0, slices = 0;
    ASSERT_EQ(p.runToEnd(&status, &slices), 0);
    // The loop crosses about 2000 boundaries, but the time never moves, so the deadline is never
    // reached. The sum is 1000 * 1001 / 2 = 500500.
    EXPECT_EQ(slices, 1);
    EXPECT_DOUBLE_EQ(p.real("s"), 500500);
}

TEST(ExecutorRun, SlicesYieldAtBoundariesAndResumeWithTheSameResult) {
    kit::ManualClock clock(5000);
    kit::ScopedClock useClock(clock);
    // Each print moves the manual clock forward by 40 ms. Time passes only through output, which
    // makes the points where slices end exactly repeatable.
    runtest::SlowOutput out(clock, 40);
    runtest::Program p(loopProgram(10, "    PUSH_VAR i\n    PRINT_TEXT 1\n"), &out);
    // The starting value of -1 is not one the checks below expect, so a slice that failed to set
    // the status would be noticed.
    int status = -1;
    // Boundary 1 sets the deadline (5062); the print moves the clock to
    // 5040, boundary 2 still runs, the next print reaches 5080, boundary 3
    // finds the deadline passed and the one after returns.
    ASSERT_EQ(p.slice(&status), 0);
    // The main body's line-report flag.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.text, "1 2 ");
    // No deadline is left behind when a slice yields. A stale one would already have passed and
    // would cut the next slice short.
    EXPECT_EQ(p.ex().deadline, 0u);
    // Later slices set their deadline after a print: three prints each.
    ASSERT_EQ(p.slice(&status), 0);
    EXPECT_EQ(out.text, "1 2 3 4 5 ");
    int slices = 0;
    ASSERT_EQ(p.runToEnd(&status, &slices), 0);
    // Five numbers are left: one slice prints 6, 7 and 8, and the last prints 9 and 10 and reaches
    // the end.
    EXPECT_EQ(slices, 2);
    // The text is complete and free of repeats, so yielding neither skips a statement nor runs one
    // twice.
    EXPECT_EQ(out.text, "1 2 3 4 5 6 7 8 9 10 ");
    EXPECT_DOUBLE_EQ(p.real("s"), 55);
}

TEST(ExecutorRun, YieldPointReportsItsOwnStatus) {
    kit::ManualClock clock(0);
    kit::ScopedClock useClock(clock);
    runtest::SlowOutput out(clock, 40);
    // The body has no STATEMENT_LINE, so a slice that ends before END_BODY can only have ended at
    // a YIELD_POINT.
    runtest::Program p(
        "program\n  global one real const = 1\n  proc MAIN main\n"
        "    YIELD_POINT\n    PUSH_GLOBAL one\n    PRINT_TEXT 1\n    YIELD_POINT\n    PUSH_GLOBAL one\n"
        "    PRINT_TEXT 1\n    YIELD_POINT\n    PUSH_GLOBAL one\n    PRINT_TEXT 1\n    YIELD_POINT\n    END_BODY\n"
        "  endproc\nend\n",
        &out);
    // The first yield point is met at time 100, and the prints bring the clock to 140, 180 and 220
    // at the following ones. The last two are more than the 62 ms of a slice after the start.
    clock.advance(100);
    int status = -1;
    ASSERT_EQ(p.slice(&status), 0);
    // The caller can tell this kind of pause from one at a statement boundary, which reports the
    // line-report flag instead.
    EXPECT_EQ(status, qExecutor::statusYieldPoint);
}

// With the real clock a loop that never ends still yields, and the slice
// ends within a statement of its deadline: each pass reads the program
// clock and counts the passes that began 62 ms or more after the first
// reading, which is no earlier than the moment the deadline was set. The
// boundary that finds the deadline reached lets one more statement run, and
// the statement before it may have read the clock just after the deadline:
// at most two such passes.
TEST(ExecutorRun, ALongLoopYieldsWithTheRealClockWithinAStatementOfTheDeadline) {
    runtest::Program p(
        "program\n  global zero real const = 0\n  global one real const = 1\n  global span real const = 62\n"
        "  proc MAIN main\n    var k real\n    var t0 real\n    var t real\n    var late real\n"
        "    STATEMENT_LINE 0\n    CLOCK\n    ASSIGN t0\n    PUSH_GLOBAL zero\n    ASSIGN late\n"
        "    PUSH_GLOBAL zero\n    ASSIGN k\n"
        "top:\n    STATEMENT_LINE 1\n    CLOCK\n    ASSIGN t\n    PUSH_VAR t\n    PUSH_VAR t0\n    SUB\n"
        "    PUSH_GLOBAL span\n    CMP_GE\n    JUMP_IF_FALSE early\n    PUSH_GLOBAL one\n    ADD_STORE late\n"
        "early:\n    PUSH_GLOBAL one\n    ADD_STORE k\n    JUMP top\n    END_BODY\n  endproc\nend\n");
    int status = -1;
    // The loop has no exit, so this call comes back only because the executor yields by itself.
    ASSERT_EQ(p.slice(&status), 0);
    // A slice over at a line boundary, not the end of the program.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(p.ex().deadline, 0u);
    // The count shows that passes really ran, without which the limit on late passes would hold
    // trivially.
    EXPECT_GT(p.real("k"), 0);
    EXPECT_LE(p.real("late"), 2);
}

// fib(n) by the doubly recursive definition.
std::string fibProgram(int n) {
    // BIND_ARGS 1 ties the pushed argument to n before the first statement of fib. The result of
    // the first inner call stays on the operand stack while the second runs, and ADD joins the
    // two. n is still intact for the second subtraction because n - 1 was passed as a temporary,
    // so the inner call could not change it.
    return "program\n"
           "  global two real const = 2\n"
           "  global one real const = 1\n"
           "  global arg real const = " + std::to_string(n) + "\n"
           "  proc MAIN main\n"
           "    var n real\n"
           "    var r real\n"
           "    STATEMENT_LINE 0\n"
           "    PUSH_GLOBAL arg\n"
           "    ASSIGN n\n"
           "    STATEMENT_LINE 1\n"
           "    PUSH_VAR n\n"
           "    CALL fib\n"
           "    ASSIGN r\n"
           "    END_BODY\n"
           "  endproc\n"
           "  proc fib args=1 types=real,real\n"
           "    var fib real\n"
           "    param n\n"
           "    BIND_ARGS 1\n"
           "    STATEMENT_LINE 10\n"
           "    PUSH_VAR n\n"
           "    PUSH_GLOBAL two\n"
           "    CMP_LT\n"
           "    JUMP_IF_FALSE rec\n"
           "    PUSH_VAR n\n"
           "    RETURN_VALUE\n"
           "rec:\n"
           "    STATEMENT_LINE 11\n"
           "    PUSH_VAR n\n"
           "    PUSH_GLOBAL one\n"
           "    SUB\n"
           "    CALL fib\n"
           "    PUSH_VAR n\n"
           "    PUSH_GLOBAL two\n"
           "    SUB\n"
           "    CALL fib\n"
           "    ADD\n"
           "    RETURN_VALUE\n"
           "  endproc\n"
           "end\n";
}

TEST(ExecutorRun, RecursiveFibonacci) {
    // Known values of the sequence, including the base cases.
    struct Case {
        // The first two rows return at once from the n < 2 branch. The last makes 21891 calls of
        // fib, nested up to 20 deep, so an entry or frame that each call left behind would pile
        // up.
        int n;
        double fib;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {10, 55}, {20, 6765}};
    for (const Case& c : cases) {
        runtest::Program p(fibProgram(c.n));
        int status = 0;
        ASSERT_EQ(p.runToEnd(&status), 0) << c.n;
        EXPECT_DOUBLE_EQ(p.real("r"), c.fib) << c.n;
        // The argument was passed by reference and is the caller's again.
        EXPECT_DOUBLE_EQ(p.real("n"), c.n);
        // The binding to the parameter must leave no display name on the variable it borrowed.
        EXPECT_EQ(p.mainVar("n")->displayName, nullptr);
    }
}

TEST(ExecutorRun, ParameterAssignmentChangesTheCallersVariable) {
    // inc(x) adds one to its parameter; the main body's v is shared.
    runtest::Program p(
        "program\n  global one real const = 1\n  global five real const = 5\n"
        "  proc MAIN main\n    var v real\n    var w real\n"
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL five\n    ASSIGN v\n"
        "    PUSH_VAR v\n    CALL inc\n    POP\n"
        "    PUSH_GLOBAL five\n    CALL inc\n    ASSIGN w\n    END_BODY\n  endproc\n"
        "  proc inc args=1 types=real,real\n    var inc real\n    param x\n"
        "    BIND_ARGS 1\n    PUSH_GLOBAL one\n    ADD_STORE x\n    PUSH_VAR x\n    RETURN_VALUE\n  endproc\nend\n");
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    // The result of the first call was popped, so the 6 in v can only have come through the shared
    // parameter.
    EXPECT_DOUBLE_EQ(p.real("v"), 6);
    // A constant argument is copied: the global keeps its value.
    EXPECT_DOUBLE_EQ(p.real("w"), 6);
}

TEST(ExecutorRun, AnOmittedArgumentIsAnUndefinedVariable) {
    runtest::Program p(
        "program\n  global one real const = 1\n  proc MAIN main\n    STATEMENT_LINE 0\n    PUSH_NULL\n    CALL f\n"
        "    POP\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\n"
        "  proc f args=1 types=real,real\n    var f real\n    param x\n    BIND_ARGS 1\n    STATEMENT_LINE 7\n"
        "    PUSH_GLOBAL one\n    ASSIGN x\n    PUSH_GLOBAL one\n    RETURN_VALUE\n  endproc\nend\n");
    int status = 0;
    // Binding the missing argument raises nothing by itself; the error comes from the assignment
    // to x. The procedure then returns, and the pause follows at the caller's statement 1.
    EXPECT_EQ(p.slice(&status), -26);
    // The line kept is that of the statement that failed inside f, although the program stopped at
    // a boundary of the main body.
    EXPECT_EQ(p.ex().latchedLine, 7);
    // The error was not fatal, so the next slice goes on from the main body's boundary and reaches
    // the end.
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
}

TEST(ExecutorRun, CallsAcrossTwoModules) {
    // The ref line describes the foreign procedure to the calling module, and its vars=2 matches
    // the two variables of twice: its result and the parameter x. Inside the procedure, `two` is
    // found among the globals of Lib, which the main program does not declare.
    runtest::Program p(
        "program\n  import Lib \"lib.cvp\"\n  global three real const = 3\n"
        "  proc MAIN main\n    var r real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL three\n    CALL Lib.twice\n"
        "    ASSIGN r\n    END_BODY\n  endproc\n"
        "  ref Lib.twice args=1 types=real,real vars=2\nend\n"
        "module Lib\n  global two real const = 2\n  proc MAIN main\n    END_BODY\n  endproc\n"
        "  proc twice args=1 types=real,real\n    var twice real\n    param x\n    BIND_ARGS 1\n"
        "    STATEMENT_LINE 20\n    PUSH_VAR x\n    PUSH_GLOBAL two\n    MUL\n    RETURN_VALUE\n  endproc\nend\n",
        nullptr, "twomodules.cvx");
    // The call target lies in another module, so linking is checked before anything runs.
    ASSERT_TRUE(p.linked());
    int status = 0;
    ASSERT_EQ(p.runToEnd(&status), 0);
    EXPECT_DOUBLE_EQ(p.real("r"), 6);
}

// Three statements; the second divides by zero or reads an undefined
// variable, the third records that it ran.
std::string errorProgram(const std::string& failing, bool stopOnError = true) {
    // `failing` must leave one value for ASSIGN r. The variable `after` tells how far the run
    // came: it has no value if the rest of the failing statement was skipped, 1 if that rest did
    // its work, and 0 once the last statement has run. STOP_ON_ERROR_OFF has to come before the
    // first statement to cover the whole body.
    return "program\n  global one real const = 1\n  global zero real const = 0\n"
           "  proc MAIN main\n    var q real\n    var r real\n    var after real\n" +
           std::string(stopOnError ? "" : "    STOP_ON_ERROR_OFF\n") +
           "    STATEMENT_LINE 4\n    PUSH_GLOBAL one\n    ASSIGN r\n"
           "    STATEMENT_LINE 5\n" + failing + "    ASSIGN r\n"
           "    PUSH_GLOBAL one\n    ASSIGN after\n"
           "    STATEMENT_LINE 6\n    PUSH_GLOBAL zero\n    ASSIGN after\n"
           "    END_BODY\n  endproc\nend\n";
}

TEST(ExecutorRun, TrappableErrorsPauseAtTheNextBoundaryWithTheirLine) {
    // The rest of the failing statement runs, but after a code above 4 its
    // routines skip their work.
    struct Case {
        // Code 2 lies at or below the limit of 4, so after the division the same statement still
        // sets `after` to 1. Code 26 lies above it, so that assignment is skipped and `after`
        // stays without a value.
        std::string failing;
        int code;
        const char* message;
        bool restDidWork;
    } cases[] = {
        {"    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n", 2, "Error at line 6: Division by zero   ", true},
        {"    PUSH_VAR q\n    PUSH_GLOBAL one\n    ADD\n", 26, "Error at line 6: Undefined variable (q)   ", false},
    };
    for (const Case& c : cases) {
        runtest::Program p(errorProgram(c.failing));
        int status = -1;
        ASSERT_EQ(p.slice(&status), -c.code) << c.message;
        EXPECT_EQ(p.ex().latchedLine, 5);
        EXPECT_EQ(p.ex().errorMessage(c.code), c.message);
        EXPECT_EQ(p.mainVar("after")->value != nullptr, c.restDidWork);
        // Resuming goes on with the next statement.
        ASSERT_EQ(p.slice(&status), 0);
        EXPECT_EQ(status, qExecutor::statusEnd);
        // The last statement turns `after` into 0 in both cases, whether it was 1 or had no value
        // at the pause.
        EXPECT_DOUBLE_EQ(p.real("after"), 0);
    }
}

TEST(ExecutorRun, WithoutStopOnErrorTheFirstErrorIsReportedAtTheEnd) {
    runtest::Program p(errorProgram("    PUSH_GLOBAL one\n    PUSH_GLOBAL zero\n    DIV\n", false));
    int status = -1;
    // The one slice runs to the end and still returns the code of the error met on the way, so
    // here a negative result does not mean a pause. The status tells the caller that the program
    // is over.
    EXPECT_EQ(p.slice(&status), -2);
    EXPECT_EQ(status, qExecutor::statusEnd);
    EXPECT_DOUBLE_EQ(p.real("after"), 0);
    // Nothing stays latched, since no pause for this error is waiting to be resumed.
    EXPECT_EQ(p.ex().latchedCode, 0);
}

TEST(ExecutorRun, FatalErrorsEndTheRun) {
    struct Case {
        // In the last row the stack is already empty at both POPs, yet the code reported is 34,
        // the one for the missing index frame.
        std::string ops;
        int code;
    } cases[] = {
        {"    op 59 0\n", 35},                     // a code without an action
        {"    op 300 0\n", 35},                    // beyond the table
        {"    PUSH_GLOBAL one\n    PUSH_INDEX_FRAME 2\n", 37},  // too few indices
        {"    POP\n    POP\n    PUSH_INDEXED q\n", 34},        // no index frame
    };
    for (const Case& c : cases) {
        runtest::Program p("program\n  global one real const = 1\n  proc MAIN main\n    var q real\n"
                           "    STATEMENT_LINE 2\n" + c.ops + "    STATEMENT_LINE 3\n    END_BODY\n  endproc\nend\n",
                           nullptr, "fatal.cvx", false);
        int status = -1;
        ASSERT_EQ(p.slice(&status), -c.code) << c.ops;
        // The executor is left reset after a fatal error: no status, no pending code and stopping
        // on errors switched on. Only the latched line survives, because the message is built from
        // it afterwards.
        EXPECT_EQ(status, 0);
        EXPECT_EQ(p.ex().errorCode, 0);
        EXPECT_EQ(p.ex().stopOnError, 1);
        EXPECT_EQ(p.ex().latchedLine, 2);
        // The wording differs from that of a trappable error only in its first words; the line is
        // again the latched one plus 1.
        EXPECT_EQ(p.ex().errorMessage(c.code), "Fatal Error at line 3: " + std::string(qExecutor::errorText(c.code)) + "   ");
        // Unwound to the start of the main body.
        EXPECT_EQ(p.ex().frame, p.ex().varFrame);
        // In the row with too few indices a value had been pushed before the failure, so the stack
        // is empty only because the unwinding cleared it.
        EXPECT_TRUE(p.ex().stack->empty());
    }
}

TEST(ExecutorRun, StackOverflowInDeepRecursionEndsTheRunCleanly) {
    // f's operand stack has room for one entry and it pushes two.
    runtest::Program p(
        "program\n  global one real const = 1\n  proc MAIN main\n    STATEMENT_LINE 0\n    CALL f\n    END_BODY\n"
        "  endproc\n  proc f args=0 types=real\n    var f real\n    stack 1\n    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n"
        "    PUSH_GLOBAL one\n    RETURN\n  endproc\nend\n");
    int status = -1;
    // The second push finds the stack of f full. It ends the run with code 37, the same code that
    // too few indices give.
    EXPECT_EQ(p.slice(&status), -37);
}

TEST(ExecutorRun, PrintFormatting) {
    // By default 1e-20 prints as 0 because it is below the tolerance; a tolerance of 0 lets it
    // through. A value printed without a field width is followed by a space, while one with a
    // width is padded to that width and gets no extra space. Flag 2 moves the padding to the right
    // side.
    struct Case {
        std::string setup;
        std::string values;
        int count;
        const char* op;
        std::string expected;
    } cases[] = {
        {"", "", 0, "PRINT_LINE", "\n"},
        {"", "", 0, "PRINT_PAGE", "\n\f"},
        {"", "    PUSH_GLOBAL tiny\n", 1, "PRINT_TEXT", "0 "},
        {"    SET_TOLERANCE 0\n", "    PUSH_GLOBAL tiny\n", 1, "PRINT_TEXT", "1e-20 "},
        {"    SET_FIELD_WIDTH 10\n", "    PUSH_GLOBAL three\n", 1, "PRINT_TEXT", "         3"},
        {"    SET_FIELD_WIDTH 10\n    SET_FORMAT_FLAGS 2\n", "    PUSH_GLOBAL three\n", 1, "PRINT_TEXT",
         "3         "},
        {"    SET_PRECISION 3\n    SET_FORMAT_FLAGS 4096\n", "    PUSH_GLOBAL third\n", 1, "PRINT_TEXT", "0.333 "},
        {"", "    PUSH_GLOBAL s\n    PUSH_GLOBAL three\n", 2, "PRINT_LINE", "ab 3 \n"},
    };
    for (const Case& c : cases) {
        runtest::Program p("program\n  global tiny real const = 1e-20\n  global three real const = 3\n"
                           "  global third real const = 0.3333333333333333\n  global s string const = \"ab\"\n"
                           "  proc MAIN main\n    STATEMENT_LINE 0\n" + c.setup + c.values + "    " + c.op + " " +
                           std::to_string(c.count) + "\n    END_BODY\n  endproc\nend\n");
        int status = -1;
        ASSERT_EQ(p.runToEnd(&status), 0) << c.expected;
        EXPECT_EQ(p.text(), c.expected);
        // The flag is set by each of these operations, including a PRINT_LINE or PRINT_PAGE with
        // no values.
        EXPECT_EQ(p.ex().outputPending, 1);
    }
}

TEST(ExecutorRun, UndefinedValueInAPrintListIsNamedAndTheOthersPrint) {
    runtest::Program p("program\n  global one real const = 1\n  global two real const = 2\n"
                       "  proc MAIN main\n    var u real\n    STATEMENT_LINE 0\n    PUSH_GLOBAL one\n    PUSH_VAR u\n"
                       "    PUSH_GLOBAL two\n    PRINT_LINE 3\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n");
    int status = -1;
    // The error belongs to the print statement but is returned at the next boundary, when the line
    // has already been written.
    ASSERT_EQ(p.slice(&status), -26);
    // The undefined value leaves no gap or placeholder, and the 2 after it still appears. One bad
    // entry does not stop the rest of the same list.
    EXPECT_EQ(p.text(), "1 2 \n");
    EXPECT_EQ(p.ex().errorMessage(26), "Error at line 1: Undefined variable (u)   ");
}

TEST(ExecutorRun, OutputWaitsWhileTheTargetIsBusy) {
    // The target is declared before the program that is given its address, so it is destroyed
    // after it.
    qTextOutput out;
    out.busyFlag = true;
    runtest::Program p("program\n  global one real const = 1\n  proc MAIN main\n    STATEMENT_LINE 0\n"
                       "    PUSH_GLOBAL one\n    PRINT_TEXT 1\n    END_BODY\n  endproc\nend\n",
                       &out);
    int status = -1;
    EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
    // A second try while the target is still busy gives the same answer, so a caller may keep
    // polling without losing or doubling the output.
    EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
    EXPECT_EQ(out.text(), "");
    out.busyFlag = false;
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
    // The text appears once, so the waiting print was carried out when the target became free and
    // was not also queued by the earlier attempts.
    EXPECT_EQ(out.text(), "1 ");
}

// Records what a graph or table insertion receives.
class ObjectOutput final : public qOutputTarget {
public:
    void insertText(const char*, std::size_t) override {}
    // The first index picks one of the four values of a trace and the second picks the trace. The
    // count must be at least 1, because the last trace is read at count - 1.
    void insertGraph(qVar* const (*tables)[maxTraces], int count) override {
        traces = count;
        first = tables[0][0];
        fourthOfLast = tables[3][count - 1];
    }
    int traces = 0;
    qVar* first = nullptr;
    qVar* fourthOfLast = nullptr;
};

TEST(ExecutorRun, GraphTakesTheFirstSixteenTraces) {
    // 18 traces of four values; each trace pushes x first, then three ones.
    std::string pushes;
    // This makes 72 values on the stack. x is the deepest of its group and must arrive in table 0,
    // and y is the topmost and must arrive in table 3.
    for (int i = 0; i < 18; ++i) pushes += "    PUSH_VAR x\n    PUSH_GLOBAL one\n    PUSH_GLOBAL one\n    PUSH_VAR y\n";
    ObjectOutput out;
    runtest::Program p("program\n  global one real const = 1\n  proc MAIN main\n    var x real\n    var y real\n"
                       "    STATEMENT_LINE 0\n" + pushes + "    INSERT_GRAPH 18\n    END_BODY\n  endproc\nend\n",
                       &out);
    int status = -1;
    // x and y were never given values, but the graph takes them as variables, so no error for an
    // undefined value is raised.
    ASSERT_EQ(p.slice(&status), 0);
    EXPECT_EQ(out.traces, 16);
    EXPECT_EQ(out.first, p.mainVar("x"));
    EXPECT_EQ(out.fourthOfLast, p.mainVar("y"));
    // The values of the two surplus traces have to be taken off the stack as well, although they
    // are not passed on.
    EXPECT_TRUE(p.ex().stack->empty());
}

TEST(ExecutorRun, FormatFlagsSetting) {
    struct Case {
        // The settings are applied in order. A negative number removes its flag and zero clears
        // everything. Some flags displace each other: 0x800 replaces 0x1000, 3 replaces 4, and 4
        // replaces 2, while 0x20 stays untouched beside them. So 0x20, 2, 4 goes through 0x22 to
        // 0x24.
        std::vector<int> settings;
        std::uint32_t expected;
    } cases[] = {
        {{2, -2}, 0},
        {{0x1000, 0x800}, 0x800},
        {{4, 3}, 0x3},
        {{0x20, 0}, 0},
        {{0x20, 2, 4}, 0x24},
    };
    for (const Case& c : cases) {
        std::string ops;
        for (int k : c.settings) ops += "    SET_FORMAT_FLAGS " + std::to_string(k) + "\n";
        runtest::Program p("program\n  proc MAIN main\n" + ops + "    END_BODY\n  endproc\nend\n");
        int status = -1;
        ASSERT_EQ(p.runToEnd(&status), 0);
        // The whole flag word is compared, so a leftover bit from a replaced setting fails the
        // row.
        EXPECT_EQ(p.ex().formatFlags, c.expected);
    }
}

}  // namespace
