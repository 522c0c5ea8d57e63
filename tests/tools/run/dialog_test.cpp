// Programs that ask the user through a popup menu and the open and save
// file dialogs, answered by the kit's scripted doubles: what the user was
// shown, what the program gets back, how the run loop suspends around the
// menu and the dialog, and the checks of the operands.
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "kit/controls/menu.h"
#include "kit/dialogs/filedialog.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "tests/tools/run_support.h"

namespace {

// A main body with the texts "alpha", "beta", "gamma", the numbers x 10.9
// and y 20.2 and a few more variables; the ops form statement 0 and end in a
// PAUSE, so that the stack can be looked at; statement 1 ends the program.
std::string program(const std::string& ops, const std::string& vars = "") {
    return "program\n  proc MAIN main\n"
           "    var a string const = \"alpha\"\n    var b string const = \"beta\"\n"
           "    var c string const = \"gamma\"\n    var x real const = 10.9\n    var y real const = 20.2\n"
           "    var zero real const = 0\n    var got real\n    var path string\n    var items string\n" +
           vars + "    STATEMENT_LINE 0\n" + ops + "    PAUSE\n    STATEMENT_LINE 1\n    END_BODY\n  endproc\nend\n";
}

// BUILD_VECTOR folds the three texts into a single stack entry, so the menu finds exactly three
// operands: x, y and the items on top.
const std::string threeItems = "    PUSH_VAR a\n    PUSH_VAR b\n    PUSH_VAR c\n    BUILD_VECTOR 3\n";
const std::string menuAtXY = "    PUSH_VAR x\n    PUSH_VAR y\n";

// --- MENU_CHOICE ---------------------------------------------------------------------

TEST(MenuChoiceRun, ShowsTheMenuThenPushesThePickOnTheNextCall) {
    // The double has to exist before the run reaches MENU_CHOICE. Its picks count from zero while
    // the program's result counts from one, so the scripted 1 is "beta" and arrives as 2.
    kit::ScriptedPopups popups({1});
    runtest::Program p(program(menuAtXY + threeItems + "    MENU_CHOICE\n    ASSIGN got\n"));
    int status = -1;
    // The first call shows the menu and suspends the run.
    EXPECT_EQ(p.slice(&status), qExecutor::resultSuspended);
    ASSERT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(popups.shown()[0].items, (std::vector<std::string>{"alpha", "beta", "gamma"}));
    EXPECT_EQ(popups.shown()[0].point, (kit::Point{10, 20}));
    // An advance of 0 keeps the run at MENU_CHOICE, so the next slice comes back to the same op.
    // The operands are already gone from the stack by then; menuChoice alone carries the answer
    // over, as the pick's index plus one.
    EXPECT_EQ(p.ex().advance, 0);
    EXPECT_EQ(p.ex().menuChoice, 2);
    EXPECT_TRUE(p.ex().stack->empty());
    EXPECT_EQ(p.mainVar("got")->value, nullptr);
    // The next one pushes the pick (the second item: 2), which the program
    // assigns; the menu is not shown again.
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusPause);
    EXPECT_DOUBLE_EQ(p.real("got"), 2);
    EXPECT_TRUE(p.ex().stack->empty());
    // The pick is cleared once it is pushed and the advance is back at 1, so nothing of this menu
    // is left over for a later MENU_CHOICE.
    EXPECT_EQ(p.ex().menuChoice, 0);
    EXPECT_EQ(p.ex().advance, 1);
    EXPECT_EQ(popups.shown().size(), 1u);
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusEnd);
}

// An empty list of picks stands for a dismissed menu. Since the first item gives 1, the result 0
// can only mean that nothing was chosen.
TEST(MenuChoiceRun, ADismissedMenuGivesZeroAndATextAloneIsAMenuOfOneItem) {
    struct Case {
        std::string items;
        std::vector<int> picks;
        std::vector<std::string> shown;
        double got;
    } cases[] = {
        {threeItems, {}, {"alpha", "beta", "gamma"}, 0},
        {"    PUSH_VAR b\n", {0}, {"beta"}, 1},
        {"    PUSH_VAR b\n", {}, {"beta"}, 0},
        // A vector of one text, and a named vector.
        {"    PUSH_VAR c\n    BUILD_VECTOR 1\n", {0}, {"gamma"}, 1},
        {threeItems + "    ASSIGN items\n    PUSH_VAR items\n", {2}, {"alpha", "beta", "gamma"}, 3},
    };
    for (const Case& c : cases) {
        // A fresh double for each case, so that shown() counts the menus of this case alone.
        kit::ScriptedPopups popups(c.picks);
        runtest::Program p(program(menuAtXY + c.items + "    MENU_CHOICE\n    ASSIGN got\n"));
        int status = -1;
        // A dismissed menu takes two slices as well: the first suspends whatever the answer was,
        // and the second pushes it.
        ASSERT_EQ(p.slice(&status), qExecutor::resultSuspended) << c.items;
        ASSERT_EQ(p.slice(&status), 0) << c.items;
        EXPECT_EQ(status, qExecutor::statusPause);
        ASSERT_EQ(popups.shown().size(), 1u);
        EXPECT_EQ(popups.shown()[0].items, c.shown) << c.items;
        EXPECT_DOUBLE_EQ(p.real("got"), c.got) << c.items;
        EXPECT_TRUE(p.ex().stack->empty());
    }
}

// Converting a double outside the range of int is undefined in C++, so the results are pinned
// here: -3.7 becomes -3, a NaN becomes 0, and 1e300 or an infinity stops at the nearer end.
// 2147483647.9 loses its fraction and lands exactly on the largest value.
TEST(MenuChoiceRun, CoordinatesAreCutTowardZeroAndHeldAtTheEndsOfAnInteger) {
    constexpr int most = std::numeric_limits<std::int32_t>::max();
    constexpr int least = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* x;
        const char* y;
        kit::Point at;
    } cases[] = {
        {"-3.7", "0.99", {-3, 0}}, {"nan", "-nan", {0, 0}},        {"1e300", "-1e300", {most, least}},
        {"inf", "-inf", {most, least}}, {"2147483647.9", "-2147483648.5", {most, least}},
    };
    for (const Case& c : cases) {
        // No picks are scripted, since only the point matters; the menu counts as dismissed and
        // the second slice still ends normally.
        kit::ScriptedPopups popups;
        runtest::Program p(program("    PUSH_VAR mx\n    PUSH_VAR my\n    PUSH_VAR a\n    MENU_CHOICE\n    ASSIGN got\n",
                                   std::string("    var mx real const = ") + c.x + "\n    var my real const = " + c.y +
                                       "\n"));
        int status = -1;
        ASSERT_EQ(p.slice(&status), qExecutor::resultSuspended) << c.x;
        ASSERT_EQ(popups.shown().size(), 1u);
        EXPECT_EQ(popups.shown()[0].point, c.at) << c.x << " " << c.y;
        EXPECT_EQ(p.slice(&status), 0);
    }
}

TEST(MenuChoiceRun, TheMenuBelongsToTheProgramWindowElseToTheMainFrame) {
    kit::FrameWindow frame("Main");
    kit::FrameWindow programWindow("Program");
    // The main frame is set for the whole process, while frame is local to this test. It has to be
    // cleared again below, before frame is destroyed, or the application would keep a dangling
    // pointer.
    kit::Application::instance()->setMainFrame(&frame);
    const std::string ops = menuAtXY + threeItems + "    MENU_CHOICE\n    ASSIGN got\n";
    // The casts give both list entries the type kit::Window*; without them the loop's list type
    // could not be deduced from a FrameWindow pointer and nullptr.
    for (kit::Window* given : {static_cast<kit::Window*>(&programWindow), static_cast<kit::Window*>(nullptr)}) {
        kit::ScriptedPopups popups({0});
        runtest::Program p(program(ops));
        // The owner is looked up when the menu is shown, so it must be set before the first slice.
        // With the null entry the menu falls back to the main frame.
        p.ex().programWindow = given;
        int status = -1;
        ASSERT_EQ(p.slice(&status), qExecutor::resultSuspended);
        ASSERT_EQ(popups.shown().size(), 1u);
        EXPECT_EQ(popups.shown()[0].owner, given ? given : &frame);
        EXPECT_EQ(p.slice(&status), 0);
        EXPECT_DOUBLE_EQ(p.real("got"), 1);
    }
    kit::Application::instance()->setMainFrame(nullptr);
}

TEST(MenuChoiceRun, APendingCodeOfFourStillShowsTheMenuAndPushesThePick) {
    // 0 / 0 leaves code 4 (invalid operation) pending in the statement.
    kit::ScriptedPopups popups({2});
    // POP drops the quotient, so the stack holds nothing but the menu's operands while code 4
    // stays stored. In contrast to the code 25 of the next test, it does not keep the menu from
    // being shown.
    runtest::Program p(program("    PUSH_VAR zero\n    PUSH_VAR zero\n    DIV\n    POP\n" + menuAtXY + threeItems +
                               "    MENU_CHOICE\n    ASSIGN got\n"));
    int status = -1;
    ASSERT_EQ(p.slice(&status), qExecutor::resultSuspended);
    EXPECT_EQ(p.ex().errorCode, 4);
    EXPECT_EQ(popups.shown().size(), 1u);
    // The PAUSE belongs to the same statement as the division, so this slice still ends normally,
    // with the code pending. The slice after it reaches the end of the statement and answers -4.
    EXPECT_EQ(p.slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusPause);
    EXPECT_DOUBLE_EQ(p.real("got"), 3);
    EXPECT_TRUE(p.ex().stack->empty());
    // The code stops the run at the statement's end.
    EXPECT_EQ(p.slice(&status), -4);
}

TEST(MenuChoiceRun, AnEarlierErrorShowsNothingAndTakesTheOperands) {
    // WAIT with a text stores 25 and the statement runs on to its end.
    kit::ScriptedPopups popups({0});
    // WAIT takes the text and leaves zero on the stack as a marker below the menu's operands.
    // STATEMENT_LINE 5 ends the statement ahead of the helper's PAUSE, so the stored error stops
    // the run in the first slice.
    runtest::Program p(program("    PUSH_VAR zero\n    PUSH_VAR a\n    WAIT\n" + menuAtXY + threeItems +
                               "    MENU_CHOICE\n    STATEMENT_LINE 5\n"));
    int status = -1;
    EXPECT_EQ(p.slice(&status), -25);
    EXPECT_TRUE(popups.shown().empty());
    // An op that shows nothing is finished in one call: the advance stays 1 and the run is not
    // suspended.
    EXPECT_EQ(p.ex().advance, 1);
    // Only what lay below the menu's operands is left.
    ASSERT_EQ(p.ex().stack->topIndex(), 0);
    EXPECT_EQ(p.ex().stack->top(), p.mainVar("zero"));
}

// The order of the checks shows in the names. With all three undefined the items are named; with
// good items y is named before x, both for undefined values (v, not u) and for wrong types (b, not
// a). Code 26 is an undefined operand, 25 a wrong type, 8 a wrong shape and 37 a missing one.
TEST(MenuChoiceRun, FailedChecksShowNothingTakeTheOperandsAndNameTheCulprit) {
    struct Case {
        std::string operands;
        int code;
        const char* name;
    } cases[] = {
        // Undefined: the items first, then y, then x.
        {"    PUSH_VAR u\n    PUSH_VAR u\n    PUSH_VAR t\n", 26, "t"},
        {"    PUSH_VAR u\n    PUSH_VAR v\n    PUSH_VAR a\n", 26, "v"},
        {"    PUSH_VAR u\n    PUSH_VAR y\n    PUSH_VAR a\n", 26, "u"},
        {"    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR y\n", 25, "y"},
        {"    PUSH_VAR a\n    PUSH_VAR b\n    PUSH_VAR c\n", 25, "b"},
        {"    PUSH_VAR a\n    PUSH_VAR y\n    PUSH_VAR c\n", 25, "a"},
        {"    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_VAR table\n", 8, "table"},
        {"    PUSH_VAR x\n    PUSH_VAR pair\n    PUSH_VAR a\n", 8, "pair"},
        {"    PUSH_VAR pair\n    PUSH_VAR y\n    PUSH_VAR a\n", 8, "pair"},
        {"    PUSH_VAR x\n    PUSH_VAR y\n    PUSH_NULL\n", 37, nullptr},
        {"    PUSH_NULL\n    PUSH_VAR y\n    PUSH_VAR a\n", 37, nullptr},
    };
    // u, v and t are declared but never assigned, which is what makes them undefined operands.
    const std::string vars = "    var u real\n    var v real\n    var t string\n    var table string\n    var pair real\n";
    // table holds two texts in one row and is refused with 8, although a plain vector of texts is
    // a valid menu. Both assignments run inside statement 0 and leave the stack empty for the
    // marker.
    const std::string prepare = "    PUSH_VAR a\n    PUSH_VAR b\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n"
                                "    ASSIGN table\n    PUSH_VAR x\n    PUSH_VAR y\n    BUILD_VECTOR 2\n    ASSIGN pair\n";
    for (const Case& c : cases) {
        kit::ScriptedPopups popups({0});
        runtest::Program p(
            program(prepare + "    PUSH_VAR zero\n" + c.operands + "    MENU_CHOICE\n    STATEMENT_LINE 5\n", vars));
        int status = -1;
        ASSERT_EQ(p.slice(&status), -c.code) << c.operands;
        EXPECT_TRUE(popups.shown().empty());
        EXPECT_EQ(p.ex().advance, 1);
        // A missing operand ends the run; after the others only what lay
        // below the operands is left.
        if (c.code == 37) continue;
        ASSERT_EQ(p.ex().stack->topIndex(), 0) << c.operands;
        EXPECT_EQ(p.ex().stack->top(), p.mainVar("zero"));
        // The cases with code 37 have a null name and have left the loop body by now; appending a
        // null pointer to a string would be undefined.
        EXPECT_EQ(p.ex().errorMessage(c.code), std::string("Error at line 1: ") + qExecutor::errorText(c.code) +
                                                   " (" + c.name + ")   ")
            << c.operands;
    }
}

// --- FILE_OPEN_DIALOG and FILE_SAVE_DIALOG ----------------------------------------------

const std::string dialogVars =
    "    var title string const = \"Open data\"\n    var filters string\n"
    "    var d1 string const = \"Text files\"\n    var p1 string const = \"*.txt\"\n"
    "    var d2 string const = \"All files\"\n    var p2 string const = \"*\"\n";

// The title "Open data", the proposed name and the filter table `filters`
// (prepared first), the path assigned to `path`.
std::string dialogProgram(const std::string& op, const std::string& prepare, const std::string& name = "data.txt") {
    // The filter table must be assigned before the pushes, which is why prepare comes first. The
    // operands go on the stack as title, name and filters. The name is pasted between quotes into
    // the listing, so a backslash in it has to be written twice there.
    return program(prepare + "    PUSH_VAR title\n    PUSH_VAR name\n    PUSH_VAR filters\n    " + op +
                       "\n    ASSIGN path\n",
                   dialogVars + "    var name string const = \"" + name + "\"\n");
}

// BUILD_FROM_ROWS turns the pair into a table of one row and two columns, description and pattern.
// A bare vector of the same two texts is refused with code 8.
const std::string oneRow = "    PUSH_VAR d1\n    PUSH_VAR p1\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n    ASSIGN filters\n";
const std::string twoRows = "    PUSH_VAR d1\n    PUSH_VAR p1\n    BUILD_VECTOR 2\n    PUSH_VAR d2\n    PUSH_VAR p2\n"
                            "    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 2\n    ASSIGN filters\n";

TEST(FileDialogRun, TheChosenPathComesBackAndTheRunAnswersThreeAfterTheDialog) {
    for (const char* op : {"FILE_OPEN_DIALOG", "FILE_SAVE_DIALOG"}) {
        const bool save = std::string(op) == "FILE_SAVE_DIALOG";
        // The byte E9 checks that a path beyond ASCII reaches the program unchanged, not rewritten
        // as two bytes of UTF-8.
        kit::ScriptedFileChooser chooser({{true, "/home/ann/caf\xE9.txt", 1}});
        runtest::Program p(dialogProgram(op, twoRows));
        int status = -1;
        // Unlike the menu, the dialog is opened and answered within a single slice, which pushes
        // the path before it returns. The slice after it goes on with ASSIGN.
        EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone) << op;
        ASSERT_EQ(chooser.shown().size(), 1u);
        const kit::ShownFileDialog& shown = chooser.shown()[0];
        EXPECT_EQ(shown.save, save);
        EXPECT_EQ(shown.request.title, "Open data");
        // A name without a folder starts in the working directory.
        EXPECT_EQ(shown.request.initialName, "./data.txt");
        ASSERT_EQ(shown.request.filters.size(), 2u);
        EXPECT_EQ(shown.request.filters[0].description, "Text files");
        EXPECT_EQ(shown.request.filters[0].pattern, "*.txt");
        EXPECT_EQ(shown.request.filters[1].description, "All files");
        EXPECT_EQ(shown.request.filters[1].pattern, "*");
        EXPECT_EQ(shown.request.initialFilter, 0);
        // The path replaces the three operands.
        EXPECT_EQ(p.ex().stack->topIndex(), 0);
        EXPECT_EQ(p.slice(&status), 0);
        EXPECT_EQ(status, qExecutor::statusPause);
        EXPECT_EQ(p.mainVar("path")->value->getString(), "/home/ann/caf\xE9.txt");
        EXPECT_TRUE(p.ex().stack->empty());
    }
}

TEST(FileDialogRun, ACancelGivesAnEmptyTextAndAOneRowTableIsOneFilter) {
    kit::ScriptedFileChooser chooser;
    runtest::Program p(dialogProgram("FILE_OPEN_DIALOG", oneRow));
    int status = -1;
    EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
    ASSERT_EQ(chooser.shown().size(), 1u);
    ASSERT_EQ(chooser.shown()[0].request.filters.size(), 1u);
    EXPECT_EQ(chooser.shown()[0].request.filters[0].description, "Text files");
    EXPECT_EQ(chooser.shown()[0].request.filters[0].pattern, "*.txt");
    EXPECT_EQ(p.slice(&status), 0);
    qVar* path = p.mainVar("path");
    ASSERT_TRUE(path->value);
    // A cancel still assigns a defined string (type 2), so a program recognises it by the empty
    // text and not by a missing value.
    EXPECT_EQ(path->type, 2);
    EXPECT_EQ(path->value->getString(), "");
}

TEST(FileDialogRun, TheProposedNameIsResolvedAsDataFileNamesAre) {
    struct Case {
        const char* name;
        const char* initial;
    } cases[] = {
        {"", "./"},
        {"*.txt", "./*.txt"},
        {"sub\\\\x.txt", "./sub/x.txt"},
        {"/tmp/x.txt", "/tmp/x.txt"},
        {"C:\\\\tmp\\\\x.txt", "/tmp/x.txt"},
        // A Windows folder that is not here: the name in the working directory.
        {"D:\\\\no such folder\\\\x.txt", "./x.txt"},
    };
    // Backslashes become slashes and a drive letter is dropped, so the C: name turns into
    // /tmp/x.txt. Where the folder is not found, as with D:, just the file's own name is kept.
    for (const Case& c : cases) {
        kit::ScriptedFileChooser chooser;
        runtest::Program p(dialogProgram("FILE_SAVE_DIALOG", oneRow, c.name));
        int status = -1;
        EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone) << c.name;
        ASSERT_EQ(chooser.shown().size(), 1u);
        EXPECT_EQ(chooser.shown()[0].request.initialName, c.initial) << c.name;
    }
}

TEST(FileDialogRun, ACallOfTheRunWhileTheDialogIsOpenAnswersTwoAndDoesNothing) {
    // The chooser's callback captures p by reference and runs slices on it, so p is declared first
    // and filled in later; it is set by the time the dialog opens.
    std::unique_ptr<runtest::Program> p;
    std::vector<int> answersWhileOpen;
    kit::ScriptedFileChooser chooser([&](bool, const kit::FileDialogRequest&) {
        // The program window's idle passes go on while the dialog is open.
        for (int i = 0; i < 2; ++i) {
            int status = -1;
            answersWhileOpen.push_back(p->slice(&status));
        }
        // The three operands stay on the stack while the dialog is open. The nested slices must
        // leave them alone, because the outer call still has to replace them with the path.
        EXPECT_EQ(p->ex().stack->topIndex(), 2);
        return kit::FileChoice{true, "/data/in.txt", 0};
    });
    p = std::make_unique<runtest::Program>(dialogProgram("FILE_OPEN_DIALOG", oneRow));
    int status = -1;
    EXPECT_EQ(p->slice(&status), qExecutor::resultDialogDone);
    EXPECT_EQ(answersWhileOpen, (std::vector<int>{qExecutor::resultDialogOpen, qExecutor::resultDialogOpen}));
    EXPECT_EQ(chooser.shown().size(), 1u);
    EXPECT_EQ(p->slice(&status), 0);
    EXPECT_EQ(status, qExecutor::statusPause);
    EXPECT_EQ(p->mainVar("path")->value->getString(), "/data/in.txt");
}

TEST(FileDialogRun, FailedChecksShowNothingAndTakeTheOperands) {
    // The operands are built to fail for one reason at a time: pair and column hold texts in the
    // wrong shape (code 8), while numbers has the accepted shape of one row and two columns but
    // the wrong type (code 25).
    const std::string prepare =
        oneRow + "    PUSH_VAR d1\n    PUSH_VAR p1\n    BUILD_VECTOR 2\n    ASSIGN pair\n"
                 "    PUSH_VAR d1\n    BUILD_VECTOR 1\n    PUSH_VAR d2\n    BUILD_VECTOR 1\n    BUILD_FROM_ROWS 2\n"
                 "    ASSIGN column\n    PUSH_VAR zero\n    PUSH_VAR zero\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n"
                 "    ASSIGN numbers\n";
    const std::string vars = "    var u string\n    var number real const = 3\n    var numbers real\n"
                             "    var name string const = \"data.txt\"\n"
                             "    var pair string\n    var column string\n";
    struct Case {
        const char* title;
        const char* name;
        const char* filters;
        int code;
        const char* culprit;
    } cases[] = {
        // A vector, and a table of one column: no pattern column.
        {"title", "name", "pair", 8, "pair"},
        {"title", "name", "column", 8, "column"},
        {"title", "name", "numbers", 25, "numbers"},
        // Undefined: the table first, then the name, then the title.
        {"u", "u", "u", 26, "u"},
        {"u", "name", "filters", 26, "u"},
        {"title", "number", "filters", 25, "number"},
        {"number", "name", "filters", 25, "number"},
        {"title", "pair", "filters", 8, "pair"},
        {"pair", "name", "filters", 8, "pair"},
    };
    for (const Case& c : cases) {
        kit::ScriptedFileChooser chooser;
        runtest::Program p(program(prepare + "    PUSH_VAR zero\n    PUSH_VAR " + c.title + "\n    PUSH_VAR " + c.name +
                                       "\n    PUSH_VAR " + c.filters + "\n    FILE_OPEN_DIALOG\n    STATEMENT_LINE 5\n",
                                   vars + dialogVars));
        int status = -1;
        // The dialog op is over at once; the error stops the run at the
        // statement's end.
        EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone) << c.title << c.name << c.filters;
        EXPECT_TRUE(chooser.shown().empty());
        EXPECT_EQ(p.slice(&status), -c.code) << c.title << c.name << c.filters;
        EXPECT_EQ(p.ex().errorMessage(c.code),
                  std::string("Error at line 1: ") + qExecutor::errorText(c.code) + " (" + c.culprit + ")   ")
            << c.title << c.name << c.filters;
        // Only what lay below the operands is left.
        ASSERT_EQ(p.ex().stack->topIndex(), 0);
        EXPECT_EQ(p.ex().stack->top(), p.mainVar("zero"));
    }
    // A missing operand.
    kit::ScriptedFileChooser chooser;
    // Two operands are one too few. No STATEMENT_LINE stands ahead of the PAUSE here, and still
    // the second slice answers -37: a missing operand ends the run without waiting for the end of
    // the statement.
    runtest::Program p(program("    PUSH_VAR a\n    PUSH_VAR b\n    FILE_OPEN_DIALOG\n"));
    int status = -1;
    EXPECT_EQ(p.slice(&status), qExecutor::resultDialogDone);
    EXPECT_EQ(p.slice(&status), -37);
    EXPECT_TRUE(chooser.shown().empty());
}

TEST(DialogRun, InsideACallBackFrameTheMenuAndTheDialogsDoNothing) {
    for (const char* op : {"MENU_CHOICE", "FILE_OPEN_DIALOG", "FILE_SAVE_DIALOG"}) {
        kit::ScriptedPopups popups({0});
        kit::ScriptedFileChooser chooser({{true, "/x", 0}});
        // These operands suit the menu but not the dialogs, whose top operand must be a table. As
        // no error comes back, the ops leave the operands unchecked inside such a frame.
        runtest::Program p(program(menuAtXY + "    PUSH_VAR a\n    " + op + "\n"));
        // The frame stands for one that a nested evaluation runs in.
        p.ex().frame->callbackMark = 1;
        int status = -1;
        // One slice reaches the PAUSE, so the menu does not suspend the run and the dialogs do not
        // answer resultDialogDone.
        EXPECT_EQ(p.slice(&status), 0) << op;
        EXPECT_EQ(status, qExecutor::statusPause);
        EXPECT_TRUE(popups.shown().empty());
        EXPECT_TRUE(chooser.shown().empty());
        EXPECT_EQ(p.ex().advance, 1);
        // The operands stay until the frame ends.
        EXPECT_EQ(p.ex().stack->topIndex(), 2) << op;
        p.ex().frame->callbackMark = 0;
    }
}

}  // namespace
