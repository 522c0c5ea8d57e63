// Programs that get their input from the input dialog, answered by the
// kit's scripted dialogs, and from an input text held in memory: what each
// op reads, where the read position goes, the errors, and what stays of
// the targets when the input runs out or the user cancels.
#include <cstdint>
#include <string>
#include <vector>

#include "interp/io/programinput.h"
#include "kit/dialogs/formdialog.h"
#include "tests/tools/run_support.h"
#include "values/support/text_input.h"

namespace {

// A main body with the variables and the ops as statement 0; statement 1
// ends the program. The prompts p1, p2, p3 and a few numbers are constants;
// the other variables start undefined and the ops give them their values.
std::string program(const std::string& vars, const std::string& ops) {
    return "program\n  proc MAIN main\n"
           "    var p1 string const = \"Value of a\"\n    var p2 string const = \"Value of b\"\n"
           "    var p3 string const = \"Value of c\"\n    var zero real const = 0\n    var one real const = 1\n"
           "    var two real const = 2\n    var three real const = 3\n    var half real const = 2.5\n"
           "    var big real const = 1e300\n    var nbig real const = -1e300\n    var small real const = -1e-20\n"
           "    var million real const = 1234567\n    var old string const = \"old\"\n" +
           vars + "    STATEMENT_LINE 0\n" + ops + "    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n";
}

// Ops that give a variable a value: a constant's, a vector of n zeros, an
// r x c matrix of zeros.
std::string set(const char* name, const char* constant) {
    // ASSIGN takes the value PUSH_VAR left on the stack. `name` has to be declared in the `vars`
    // given to program(), and `constant` can be one of the names program() declares itself.
    return std::string("    PUSH_VAR ") + constant + "\n    ASSIGN " + name + "\n";
}
// Leaves the vector on the stack without assigning it, so vector() can store it and matrix() can
// use it as one row.
std::string zeros(int n) {
    std::string ops;
    for (int i = 0; i < n; ++i) ops += "    PUSH_VAR zero\n";
    return ops + "    BUILD_VECTOR " + std::to_string(n) + "\n";
}
std::string vector(const char* name, int n) { return zeros(n) + "    ASSIGN " + name + "\n"; }
std::string matrix(const char* name, int r, int c) {
    // Each row is a vector of c zeros left on the stack, and BUILD_FROM_ROWS joins the r of them.
    // For 2 x 2 that is two runs of two pushes and a BUILD_VECTOR 2, then BUILD_FROM_ROWS 2.
    std::string ops;
    for (int i = 0; i < r; ++i) ops += zeros(c);
    return ops + "    BUILD_FROM_ROWS " + std::to_string(r) + "\n    ASSIGN " + name + "\n";
}

// Made for scalars and vectors: a scalar has no dimensions and counts as one element, a vector
// gives dims[0] elements. The matrix test walks its cells itself.
std::vector<double> reals(runtest::Program& p, const char* name) {
    std::vector<double> out;
    qVar* v = p.mainVar(name);
    // An unknown or undefined variable gives an empty list, so a comparison with expected values
    // fails instead of following a null pointer.
    if (!v || !v->value) return out;
    const std::uint32_t n = v->dimCount == 0 ? 1 : v->dims[0];
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<double>(v->value->getRealAt(i)));
    return out;
}

// The marker keeps an undefined string apart from an empty one, which the tests expecting ""
// depend on.
std::string text(runtest::Program& p, const char* name) {
    qVar* v = p.mainVar(name);
    return v && v->value ? v->value->getString() : std::string("<undefined>");
}

// A Draft or Report that counts its repaints.
class CountingOutput : public qOutputTarget {
public:
    void insertText(const char*, std::size_t) override {}
    void updateWindow() override { ++repaints; }
    int repaints = 0;
};

// A program reading from an input text in memory.
struct InputRun {
    // The executor is given the address of the member `view`, so an InputRun has to stay where it
    // was built: in a copy, `owner` would still point into the first object. A listing that did
    // not link gets no input text.
    InputRun(const std::string& listing, const char* input) : text(input), p(listing, nullptr, "input.cvx") {
        if (!p.linked()) return;
        view = &text;
        p.ex().owner = &view;
    }
    // Runs to the end; the final answer (0, or minus the code that stopped it).
    int run() {
        // Starts at a value that is not taken for the normal end, so a result of 0 counts only if
        // the run also reported statusEnd. Tests can then compare the returned code alone.
        int status = -1;
        const int r = p.runToEnd(&status);
        if (r == 0) {
            EXPECT_EQ(status, qExecutor::statusEnd);
        }
        return r;
    }
    // Declared before `p`, and so destroyed after it: the text and the pointer to it outlive the
    // program that reads through them.
    qTextInput text;
    qInputText* view = nullptr;
    runtest::Program p;
};

// --- the input dialog ----------------------------------------------------------------

TEST(InputDialogRun, TypedTextsGiveUndefinedTargetsTheirShape) {
    // The numbers found decide the shape: none or one makes a scalar (dimCount 0), more make a
    // vector. "abc" has none and gives the scalar 0. In "x=4 and -5e1" the word x takes the = with
    // it, which leaves 4 and -50, a vector of two.
    struct Case {
        const char* typed;
        std::vector<double> values;
        int dims;
    } cases[] = {
        {"1 2 3", {1, 2, 3}, 1},
        {"7", {7}, 0},
        {"abc", {0}, 0},
        {"x=4 and -5e1", {4, -50}, 1},  // a word goes with the character that ends it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        kit::ScriptedDialogs dialogs;
        // The step types into control 101, the dialog's edit field, and closes with button 1,
        // which is OK. The cancel test closes with 2.
        dialogs.push(kit::DialogStep{{{101, c.typed}}, {}, 1});
        runtest::Program p(program("    var a real\n", "    PUSH_VAR p1\n    PUSH_VAR a\n    INPUT_DIALOG 1\n"));
        int status = -1;
        // The slice ends as soon as the dialogs are over, with the rest of the program still to
        // run. The second slice below takes it to its end.
        EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
        EXPECT_EQ(p.ex().errorCode, 0);
        EXPECT_TRUE(p.ex().stack->empty());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].caption, "Value of a");
        EXPECT_EQ(dialogs.shown()[0].texts.at(101), "");
        EXPECT_EQ(reals(p, "a"), c.values);
        EXPECT_EQ(p.mainVar("a")->dimCount, c.dims);
        EXPECT_EQ(p.mainVar("a")->type, 5);
        // Comparing with the whole mask demands that every bit of it is set; a plain test for
        // nonzero would pass with one.
        EXPECT_EQ(p.mainVar("a")->flags & qVar::VAR_CHANGE_MARKS, qVar::VAR_CHANGE_MARKS);
        EXPECT_EQ(p.slice(&status), 0);
        EXPECT_EQ(status, qExecutor::statusEnd);
    }
    // An undefined string takes the whole text; a typed but undefined
    // target keeps its type.
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{101, "two words"}}, {}, 1});
    runtest::Program p(program("    var s string\n", "    PUSH_VAR p1\n    PUSH_VAR s\n    INPUT_DIALOG 1\n"));
    int status = -1;
    EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
    EXPECT_EQ(text(p, "s"), "two words");
}

// The shown text is rounded to four significant digits: 1234567 appears as 1.235e+06.
TEST(InputDialogRun, ADefinedScalarShowsItsValueSelected) {
    struct Case {
        const char* value;
        const char* shown;
    } cases[] = {
        {"half", "2.5"},
        {"small", "-1e-20"},  // a small magnitude is not shown as 0
        {"million", "1.235e+06"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        kit::ScriptedDialogs dialogs;
        dialogs.push(kit::DialogStep{{}, {}, 1});  // OK without typing
        runtest::Program p(program("    var a real\n", set("a", c.value) + "    PUSH_VAR p1\n    PUSH_VAR a\n    INPUT_DIALOG 1\n"));
        int status = -1;
        EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
        ASSERT_EQ(dialogs.shown().size(), 1u);
        const std::string shown = dialogs.shown()[0].texts.at(101);
        EXPECT_EQ(shown, c.shown);
        // The selection covers the text from its start to its length, {0, 3} for "2.5".
        EXPECT_EQ(dialogs.shown()[0].selections.at(101), (std::pair<int, int>{0, static_cast<int>(shown.size())}));
    }
    // A vector starts empty and keeps its length.
    kit::ScriptedDialogs dialogs;
    // Three numbers are typed for a vector of two: 4 and 5 are stored and 6 is dropped. Only an
    // undefined target takes its shape from the typed text.
    dialogs.push(kit::DialogStep{{{101, "4 5 6"}}, {}, 1});
    runtest::Program p(program("    var v real\n", vector("v", 2) + "    PUSH_VAR p1\n    PUSH_VAR v\n    INPUT_DIALOG 1\n"));
    int status = -1;
    EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
    EXPECT_EQ(dialogs.shown()[0].texts.at(101), "");
    EXPECT_EQ(reals(p, "v"), (std::vector<double>{4, 5}));
}

TEST(InputDialogRun, CancelInTheSecondOfThreeStopsWithUserBreak) {
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{101, "11"}}, {}, 1});
    // Button 2 cancels, so the typed 22 is thrown away and b keeps 2. The 11 from the first dialog
    // was stored before this one opened and stays. The dialog for c is never shown.
    dialogs.push(kit::DialogStep{{{101, "22"}}, {}, 2});
    CountingOutput draft, report;
    runtest::Program p(program("    var a real\n    var b real\n    var c real\n",
                               set("a", "one") + set("b", "two") + set("c", "three") + "    PUSH_VAR p1\n    PUSH_VAR a\n    PUSH_VAR p2\n    PUSH_VAR b\n    PUSH_VAR p3\n"
                               "    PUSH_VAR c\n    INPUT_DIALOG 3\n"),
                       &draft);
    p.ex().report = &report;
    int status = -1;
    // A cancel does not change this slice's result. The code 32 is only stored here, and the next
    // slice returns it as -32.
    EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
    EXPECT_EQ(p.ex().errorCode, 32);
    EXPECT_TRUE(p.ex().stack->empty());
    ASSERT_EQ(dialogs.shown().size(), 2u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Value of a");
    EXPECT_EQ(dialogs.shown()[1].caption, "Value of b");
    EXPECT_DOUBLE_EQ(p.real("a"), 11);
    EXPECT_DOUBLE_EQ(p.real("b"), 2);
    EXPECT_DOUBLE_EQ(p.real("c"), 3);
    // Both documents repaint once the dialogs are over.
    EXPECT_EQ(draft.repaints, 1);
    EXPECT_EQ(report.repaints, 1);
    EXPECT_EQ(p.slice(&status), -32);
    EXPECT_EQ(p.ex().errorMessage(32), "User Break   ");
}

TEST(InputDialogRun, ARunCalledWhileTheDialogIsOpenAnswersTwo) {
    // The dialog script has to exist before the program but calls back into it, so it goes through
    // this pointer, which is set before the first slice.
    runtest::Program* running = nullptr;
    std::vector<int> whileOpen;
    // Called for each dialog shown. It tries two nested slices before it answers with 5, so two
    // dialogs collect four results, each 2.
    kit::ScriptedDialogs dialogs([&](const kit::ShownDialog&) {
        int status = -1;
        whileOpen.push_back(running->slice(&status));
        whileOpen.push_back(running->slice(&status));
        return std::vector<kit::DialogStep>{kit::DialogStep{{{101, "5"}}, {}, 1}};
    });
    runtest::Program p(program("    var a real\n    var b real\n",
                               "    PUSH_VAR p1\n    PUSH_VAR a\n    PUSH_VAR p2\n    PUSH_VAR b\n    INPUT_DIALOG 2\n"));
    running = &p;
    int status = -1;
    EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
    EXPECT_EQ(whileOpen, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(dialogs.shown().size(), 2u);  // the nested calls showed nothing
    EXPECT_DOUBLE_EQ(p.real("a"), 5);
    EXPECT_DOUBLE_EQ(p.real("b"), 5);
    EXPECT_EQ(p.ex().advance, 1);
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
}

TEST(InputDialogRun, FailedChecksShowNothing) {
    // The codes by cause: 8 for a matrix target or a vector prompt, 26 for an undefined prompt, 25
    // for a prompt that is a number, 37 for a missing operand. In the last case the lower pair
    // alone would give 26 for u, so getting 8 for m shows which pair is checked first.
    struct Case {
        std::string ops;
        int code;
        const char* name;
    } cases[] = {
        {"    PUSH_VAR p1\n    PUSH_VAR m\n    INPUT_DIALOG 1\n", 8, "m"},
        {"    PUSH_VAR u\n    PUSH_VAR a\n    INPUT_DIALOG 1\n", 26, "u"},
        {"    PUSH_VAR one\n    PUSH_VAR a\n    INPUT_DIALOG 1\n", 25, "one"},
        {"    PUSH_VAR p1\n    BUILD_VECTOR 1\n    PUSH_VAR a\n    INPUT_DIALOG 1\n", 8, nullptr},
        {"    PUSH_VAR a\n    INPUT_DIALOG 1\n", 37, nullptr},
        // The top pair is checked first.
        {"    PUSH_VAR u\n    PUSH_VAR a\n    PUSH_VAR p1\n    PUSH_VAR m\n    INPUT_DIALOG 2\n", 8, "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ops);
        kit::ScriptedDialogs dialogs;  // any dialog shown would throw
        CountingOutput draft;
        runtest::Program p(program("    var m real\n    var a real\n    var u string\n", matrix("m", 2, 2) + c.ops), &draft,
                           "inputchecks.cvx");
        int status = -1;
        EXPECT_EQ(p.runToEnd(&status), -c.code);
        // A null name means the case makes no claim about errorName.
        if (c.name) {
            EXPECT_STREQ(p.ex().errorName, c.name);
        }
        EXPECT_TRUE(dialogs.shown().empty());
        // The repaint that follows the dialogs comes once even when a check fails before any is
        // shown.
        EXPECT_EQ(draft.repaints, 1);
        EXPECT_TRUE(p.ex().stack->empty());
    }
}

// --- reading the input text --------------------------------------------------------------

TEST(InputTextRun, ReadNumberFillsScalarsAndVectorsInTurn) {
    // Targets fill in the order they were pushed. The word "first" is passed over and x takes 1.5;
    // v takes 2 and 3 from the next line, then 4, because the word x swallows the minus sign. The
    // 5 stays unread.
    InputRun r(program("    var x real\n    var v real\n", vector("v", 3) + "    PUSH_VAR x\n    PUSH_VAR v\n    SET_LIST_COUNT 2\n"
                                                         "    INPUT_READ_NUMBER\n"),
               "first 1.5, then\n2 3\nx-4 5");
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(reals(r.p, "x"), (std::vector<double>{1.5}));
    EXPECT_EQ(reals(r.p, "v"), (std::vector<double>{2, 3, 4}));
    EXPECT_TRUE(r.p.ex().stack->empty());
}

TEST(InputTextRun, RunningOutStoresFileReadErrorAndKeepsWhatWasRead) {
    // Three elements but two numbers: 7 and 8 are stored, the third keeps its earlier 0, and the
    // error names v.
    InputRun r(program("    var v real\n", vector("v", 3) + "    PUSH_VAR v\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"),
               "7 8\n");
    EXPECT_EQ(r.run(), -12);
    EXPECT_EQ(r.p.ex().errorMessage(12), "Error at line 1: File Read error (v)   ");
    EXPECT_EQ(reals(r.p, "v"), (std::vector<double>{7, 8, 0}));
    EXPECT_TRUE(r.p.ex().stack->empty());
}

// Each row uses one line. In the first row v[0] takes 1 and s takes 10; after that only v has
// elements left, so s is not touched again. It starts at 3 to show that it was overwritten. Unlike
// INPUT_READ_NUMBER, running out of lines is no error here.
TEST(InputTextRun, ReadValuesTakesColumnsOneLinePerRow) {
    struct Case {
        const char* input;
        int result;
        std::vector<double> v;
        double s;
    } cases[] = {
        {"1 10\n2\n3\n", 0, {1, 2, 3}, 10},
        {"1 10\n2", 0, {1, 2, 0}, 10},  // two lines: two rows, no error
        {"1 10 99\n2 77\n3\n4\n", 0, {1, 2, 3}, 10},  // the rest of a line is left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        InputRun r(program("    var v real\n    var s real\n", vector("v", 3) + set("s", "three") +
                           "    PUSH_VAR v\n    PUSH_VAR s\n    SET_LIST_COUNT 2\n    INPUT_READ_VALUES\n"),
                   c.input);
        EXPECT_EQ(r.run(), c.result);
        EXPECT_EQ(reals(r.p, "v"), c.v);
        EXPECT_DOUBLE_EQ(r.p.real("s"), c.s);
        EXPECT_EQ(r.p.mainVar("v")->flags & qVar::VAR_CHANGED, qVar::VAR_CHANGED);
    }
}

TEST(InputTextRun, ReadValuesReadsMatrixRowsAcrossTheLine) {
    // The matrix row ends the line: the vector after it waits for the next
    // row; a short line ends the matrix row early.
    InputRun r(program("    var m real\n    var v real\n    var after real\n", matrix("m", 3, 2) + vector("v", 3) +
                       "    PUSH_VAR m\n    PUSH_VAR v\n    SET_LIST_COUNT 2\n    INPUT_READ_VALUES\n"
                       "    PUSH_VAR after\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"),
               "1 2\n3 4 30\n5\n60\n70\n");
    EXPECT_EQ(r.run(), 0);
    qVar* m = r.p.mainVar("m");
    ASSERT_TRUE(m && m->value);
    std::vector<double> cells;
    for (std::uint32_t i = 0; i < 3; ++i)
        for (std::uint32_t j = 0; j < 2; ++j) cells.push_back(m->value->getElementAt(i)->getRealAt(j));
    EXPECT_EQ(cells, (std::vector<double>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(reals(r.p, "v"), (std::vector<double>{0, 30, 0}));
    EXPECT_DOUBLE_EQ(r.p.real("after"), 60);
}

// This op needs targets that already have a value, so an undefined one gives 26, while
// INPUT_READ_NUMBER fills an undefined scalar. The second case wraps a 1 x 1 matrix in one more
// level, which is refused with 8; a null target gives 37.
TEST(InputTextRun, ReadValuesChecksItsTargets) {
    struct Case {
        std::string vars, ops;
        int code;
        const char* name;
    } cases[] = {
        {"    var u real\n", "    PUSH_VAR u\n", 26, "u"},
        {"    var c real\n", matrix("c", 1, 1) + "    PUSH_VAR c\n    BUILD_FROM_ROWS 1\n    ASSIGN c\n    PUSH_VAR c\n", 8,
         "c"},
        {"", "    PUSH_NULL\n", 37, nullptr},
    };
    for (const Case& c : cases) {
        InputRun r(program(c.vars, c.ops + "    SET_LIST_COUNT 1\n    INPUT_READ_VALUES\n"), "1\n");
        EXPECT_EQ(r.run(), -c.code) << c.ops;
        if (c.name) {
            EXPECT_STREQ(r.p.ex().errorName, c.name);
        }
        EXPECT_TRUE(r.p.ex().stack->empty());
    }
}

TEST(InputTextRun, ReadLineTakesTheRestOfTheLineOrSkipsIt) {
    // s loses the CR LF but keeps its trailing blank and its high bytes. The null target skips a
    // line, and the empty line turns e from "old" into "". INPUT_READ_NUMBER gives a string target
    // one word and stops right behind it, so t begins with the blank.
    InputRun r(program("    var s string\n    var t string\n    var e string\n    var w string\n",
                       set("t", "old") + set("e", "old") + "    PUSH_VAR s\n    INPUT_READ_LINE\n    PUSH_NULL\n    INPUT_READ_LINE\n"
                       "    PUSH_VAR e\n    INPUT_READ_LINE\n    PUSH_VAR w\n    SET_LIST_COUNT 1\n"
                       "    INPUT_READ_NUMBER\n    PUSH_VAR t\n    INPUT_READ_LINE\n"),
               "caf\xe9 \xff\x80 end \r\nskipped\n\nword and the rest\n");
    EXPECT_EQ(r.run(), 0);
    EXPECT_EQ(text(r.p, "s"), "caf\xe9 \xff\x80 end ");
    EXPECT_EQ(text(r.p, "e"), "");
    EXPECT_EQ(text(r.p, "w"), "word");
    EXPECT_EQ(text(r.p, "t"), " and the rest");
}

TEST(InputTextRun, ReadLineRefusesANumberAndRunsOutPastTheEnd) {
    {
        InputRun r(program("", "    PUSH_VAR one\n    INPUT_READ_LINE\n"), "a\n");
        EXPECT_EQ(r.run(), -25);
        EXPECT_STREQ(r.p.ex().errorName, "one");
    }
    InputRun r(program("    var s string\n", "    PUSH_VAR s\n    INPUT_READ_LINE\n    PUSH_VAR s\n    INPUT_READ_LINE\n"),
               "only");
    EXPECT_EQ(r.run(), -12);
    // The first read stored "only"; the failed second one leaves the string empty, unlike a
    // vector, which keeps what it had.
    EXPECT_EQ(text(r.p, "s"), "");
    EXPECT_EQ(r.p.ex().errorMessage(12), "Error at line 1: File Read error (s)   ");
}

TEST(InputTextRun, SetPositionCountsFromOneAndWantsWholeNumbers) {
    struct Case {
        const char* line;
        const char* column;
        int result;
        double x;
    } cases[] = {
        {"one", "one", 0, 11},   // the start of the text
        {"two", "two", 0, 22},   // line 2, column 2: "22"
        {"two", "big", 0, 33},   // beyond the line: the next line's start
        {"nbig", "one", 0, 11},
        {"half", "one", -11, 0},
        {"one", "half", -11, 0},
        {"old", "one", -25, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + ", " + c.column);
        // The line is pushed before the column. A huge negative line is taken as the first, a
        // fraction gives 11 and a string 25.
        InputRun r(program("    var x real\n", set("x", "zero") + std::string("    PUSH_VAR ") + c.line + "\n    PUSH_VAR " + c.column +
                               "\n    INPUT_SET_POSITION\n    PUSH_VAR x\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"),
                   "11\n 22\n33");
        // Counted from zero, this is the line holding 33, so reading 11 or 22 proves that the op
        // moved the position.
        r.text.seekInput(2, 0);  // the run reads from where the text stands
        EXPECT_EQ(r.run(), c.result);
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(r.p.real("x"), c.x);
        }
        EXPECT_TRUE(r.p.ex().stack->empty());
    }
}

TEST(InputTextRun, EndOfFileWithANegativeOperandCountsTheLines) {
    // Each pass skips one line and adds one to n, testing for the end first so that an empty text
    // counts 0. An empty last line is not counted: "\n\n" gives 1.
    const std::string loop =
        "top:\n    END_OF_FILE #-1\n    JUMP_IF_TRUE done\n    PUSH_NULL\n    INPUT_READ_LINE\n    PUSH_VAR one\n"
        "    ADD_STORE n\n    JUMP top\ndone:\n";
    struct Case {
        const char* input;
        double lines;
    } cases[] = {{"a\nb\nc", 3}, {"a\nb\nc\n", 3}, {"", 0}, {"\n\n", 1}, {"x", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        InputRun r(program("    var n real\n", set("n", "zero") + loop), c.input);
        EXPECT_EQ(r.run(), 0);
        EXPECT_DOUBLE_EQ(r.p.real("n"), c.lines);
    }
}

TEST(InputTextRun, WithoutAnInputTextEveryOpStoresFileOpenErrorNamingInput) {
    const std::string ops[] = {
        "    PUSH_VAR one\n    PUSH_VAR one\n    INPUT_SET_POSITION\n",
        "    PUSH_VAR x\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n",
        "    PUSH_VAR x\n    SET_LIST_COUNT 1\n    INPUT_READ_VALUES\n",
        "    PUSH_VAR s\n    INPUT_READ_LINE\n",
        "    END_OF_FILE #-1\n    ASSIGN done\n",
    };
    for (const std::string& o : ops) {
        SCOPED_TRACE(o);
        qInputText* none = nullptr;
        // Both ways of having no input are tried: no view pointer at all, and a view pointer that
        // is null. The program is built directly because InputRun would set a text.
        for (qInputText** owner : {static_cast<qInputText**>(nullptr), &none}) {
            runtest::Program p(program("    var x real\n    var s string\n    var done bool\n", set("x", "zero") + o));
            p.ex().owner = owner;
            int status = -1;
            EXPECT_EQ(p.runToEnd(&status), -10);
            EXPECT_EQ(p.ex().errorMessage(10), "Error at line 1: File Open error (Input)   ");
            EXPECT_TRUE(p.ex().stack->empty());
        }
    }
}

TEST(InputTextRun, ACodeOfFourOrBelowStillReads) {
    // 1 / 0 stores 2 first; the statement reads on and stops at its end.
    InputRun r(program("    var x real\n",
                       "    PUSH_VAR one\n    PUSH_VAR zero\n    DIV\n    POP\n    PUSH_VAR x\n    SET_LIST_COUNT 1\n"
                       "    INPUT_READ_NUMBER\n"),
               "5 6");
    EXPECT_EQ(r.run(), -2);
    // Only the first number is taken, and the read position stands right behind it, at column 1.
    // The stored 2 comes out as -2 when the statement ends.
    EXPECT_DOUBLE_EQ(r.p.real("x"), 5);  // a code of 4 or below does not stop the read
    EXPECT_EQ(r.text.readColumn(), 1u);
}

TEST(InputTextRun, CountInputNumbersByTheParsingRules) {
    struct Case {
        const char* text;
        int count;
    } cases[] = {{"", 0}, {"abc", 0}, {"1 2 3", 3}, {"x2 7", 1}, {"-.5 +3e2,4", 3}, {"a-5", 1}, {"1.2.3", 2}};
    // A word takes the character that ends it, so "x2 7" counts only the 7, and "a-5" counts 5
    // without its sign. A second point starts a new number: "1.2.3" is 1.2 and .3.
    for (const Case& c : cases) EXPECT_EQ(builtins::countInputNumbers(c.text), c.count) << c.text;
}

}  // namespace
