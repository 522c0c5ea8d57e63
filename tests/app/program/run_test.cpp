// Running programs in their windows: to the end, paused and continued,
// paused by an error and continued, stopped; the program's own dialogs
// (the run re-entered while one is open, and resumed after), the error box
// that holds every slice, and a loop against the headless runner.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "document/body/docmodel.h"
#include "document/embed/object.h"
#include "kit/dialogs/formdialog.h"
#include "tests/app/expected_texts.h"
#include "tests/app/shell_fixture.h"
#include "tests/support/memory_limit.h"
#include "tests/kit/loop_driver.h"
#include "tests/tools/run/recursion/recursion_listings.h"
#include "tools/runner.h"

namespace {

using shelltest::ShellTest;

class Running : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    qProgram& openProgram(const std::string& name, const std::string& listing) {
        qProgram* p = open(assemble(name, listing));
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Run, as the menu sends it, and one pass to leave the starting step.
    void run(qProgram& p) {
        send(cmd::run);
        passes(1);
        EXPECT_TRUE(p.runState().executing || p.runState().requestPending || !p.runState().paused);
    }
};

// Three statements at lines 10 to 12 (0-based): x = 1, x = x / 0 (a
// division by zero at line 12 as the user counts), after = 1.
const std::string divisionProgram = shelltest::mainProgram(
    "  global one real const = 1\n  global zero real const = 0\n", "    var x real\n    var after real\n",
    "    STATEMENT_LINE 10\n    PUSH_GLOBAL one\n    ASSIGN x\n"
    "    STATEMENT_LINE 11\n    PUSH_VAR x\n    PUSH_GLOBAL zero\n    DIV\n    ASSIGN x\n"
    "    STATEMENT_LINE 12\n    PUSH_GLOBAL one\n    ASSIGN after\n    STATEMENT_LINE 13\n");

TEST_F(Running, ToTheEndTheDraftHoldsWhatTheRunnerPrints) {
    qProgram& p = openProgram("sums.cvx", shelltest::sumProgram(300, true));
    run(p);
    const int passCount = runToRest(p);
    EXPECT_GT(passCount, 3);  // many slices: the clock steps on
    const tools::RunReport reference = tools::runProgramFile(path("sums.cvx"));
    ASSERT_TRUE(reference.ran);
    EXPECT_EQ(p.draft()->plainText(), reference.output);
    EXPECT_EQ(real(p, "s"), 300.0 * 301 / 2);
    // Over: the Draft is shown, nothing runs, Run is enabled again.
    EXPECT_EQ(p.currentDocument(), p.draft());
    EXPECT_FALSE(p.runState().executing);
    EXPECT_FALSE(p.runState().paused);
    EXPECT_FALSE(p.runState().idleInstalled);
    EXPECT_TRUE(theProgBar->isEnabled(bar::run));
    EXPECT_FALSE(theProgBar->isPressed(bar::run));
    EXPECT_EQ(theStatusBar->itemText(qProgStatusBar::runState), "");
    EXPECT_EQ(document(p.draft()).programOutput, 0);
}

TEST_F(Running, PausedAndContinuedTheVariablesEndAsInOneRun) {
    qProgram& p = openProgram("sums.cvx", shelltest::sumProgram(3000, false));
    run(p);
    passes(5);
    ASSERT_TRUE(p.runState().executing);
    send(cmd::pause);
    EXPECT_TRUE(p.runState().paused);
    EXPECT_FALSE(p.runState().executing);
    EXPECT_EQ(theStatusBar->itemText(qProgStatusBar::runState), "Pause");
    EXPECT_TRUE(theProgBar->isPressed(bar::pause));
    const double partial = real(p, "s");
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, 3000.0 * 3001 / 2);
    EXPECT_GE(p.currentLine(), 1);
    // Paused: idle passes run nothing.
    passes(20);
    EXPECT_EQ(real(p, "s"), partial);
    // Pause again only keeps the button down.
    send(cmd::pause);
    EXPECT_TRUE(p.runState().paused);
    EXPECT_TRUE(theProgBar->isPressed(bar::pause));
    send(cmd::run);
    EXPECT_TRUE(p.runState().executing);
    runToRest(p);
    const tools::RunReport reference = tools::runProgramFile(path("sums.cvx"));
    EXPECT_EQ(reference.variables, (std::vector<std::string>{"i = 3000", "s = 4501500"}));
    EXPECT_EQ(real(p, "i"), 3000);
    EXPECT_EQ(real(p, "s"), 4501500);
}

TEST_F(Running, AnErrorPausesAtItsLineAndRunGoesOn) {
    qProgram& p = openProgram("division.cvx", divisionProgram);
    kit::ScriptedAnswerer boxes;
    run(p);
    runToRest(p);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Error at line 12: Division by zero   ");
    EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
    EXPECT_TRUE(p.runState().paused);
    // The division's error waits for the next statement boundary, where
    // the run stops: the message names the error's line, the window keeps
    // the line where the program stands.
    EXPECT_EQ(p.currentLine(), 12);
    EXPECT_EQ(mainVar(p, "after")->value, nullptr);
    send(cmd::run);
    runToRest(p);
    EXPECT_FALSE(p.runState().paused);
    EXPECT_FALSE(p.runState().executing);
    EXPECT_EQ(real(p, "after"), 1);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Running, TheErrorMessageNamesTheVariableTheExecutorNames) {
    // The executor names the variable of an error where it knows it; the
    // window shows it in parentheses.
    qProgram& p = openProgram("sums.cvx", shelltest::sumProgram(50, false));
    run(p);
    kit::ScriptedAnswerer boxes;
    int slices = 0;
    p.sliceForTesting = [&](int* status) {
        ++slices;
        p.executor()->latchedLine = 11;
        p.executor()->latchedName = "x";
        *status = 0;
        return -2;
    };
    passes(1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, expected::errorAtLine12);
    EXPECT_TRUE(p.runState().paused);
    EXPECT_EQ(p.executor()->latchedName, nullptr);
    p.sliceForTesting = nullptr;
    send(cmd::run);
    runToRest(p);
    EXPECT_FALSE(p.runState().paused);
    EXPECT_EQ(real(p, "s"), 50.0 * 51 / 2);
    EXPECT_EQ(slices, 1);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST_F(Running, StopAsksFirst) {
    qProgram& p = openProgram("sums.cvx", shelltest::sumProgram(100000, false));
    const std::string question = "Stop " + path("sums.cvx") + "?   ";
    EXPECT_EQ(question, std::string("Stop ") + path("sums.cvx") + "?   ");
    {
        // Nothing runs: no question.
        kit::ScriptedAnswerer boxes;
        send(cmd::stop);
        EXPECT_TRUE(boxes.shown().empty());
    }
    run(p);
    passes(3);
    {
        kit::ScriptedAnswerer boxes({kit::answer::no});
        send(cmd::stop);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].text, question);
        EXPECT_EQ(boxes.shown()[0].caption, "Stop");
        EXPECT_TRUE(p.runState().executing);
    }
    {
        kit::ScriptedAnswerer boxes({kit::answer::yes});
        send(cmd::stop);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_FALSE(p.runState().executing);
        EXPECT_FALSE(p.runState().paused);
    }
    const double stoppedAt = real(p, "s");
    passes(10);
    EXPECT_EQ(real(p, "s"), stoppedAt);
    EXPECT_FALSE(p.runState().idleInstalled);
    // A new run starts from the beginning and links no more.
    run(p);
    passes(2);
    EXPECT_LT(real(p, "i"), 100000);
    EXPECT_FALSE(p.runState().relinkNeeded);
}

TEST_F(Running, WithoutCodeRunSaysSo) {
    qProgram& p = openProgram("empty.cvx", "program\n  nocode\nend\n");
    kit::ScriptedAnswerer boxes;
    send(cmd::run);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, expected::noCode);
    EXPECT_FALSE(theProgBar->isPressed(bar::run));
    EXPECT_FALSE(p.runState().executing);
}

// --- the program's own modal dialog ------------------------------------------------------

// A file dialog opened by the program, then a count to show that the run
// went on afterwards.
const std::string dialogProgram = shelltest::mainProgram(
    "  global one real const = 1\n  global zero real const = 0\n  global limit real const = 500\n",
    "    var title string const = \"Open data\"\n    var name string const = \"data.txt\"\n"
    "    var d1 string const = \"Text files\"\n    var p1 string const = \"*.txt\"\n"
    "    var filters string\n    var path string\n    var i real\n",
    "    STATEMENT_LINE 0\n    PUSH_VAR d1\n    PUSH_VAR p1\n    BUILD_VECTOR 2\n    BUILD_FROM_ROWS 1\n"
    "    ASSIGN filters\n    STATEMENT_LINE 1\n    PUSH_VAR title\n    PUSH_VAR name\n    PUSH_VAR filters\n"
    "    FILE_OPEN_DIALOG\n    ASSIGN path\n    STATEMENT_LINE 2\n    PUSH_GLOBAL zero\n    ASSIGN i\n"
    "top:\n    STATEMENT_LINE 3\n    PUSH_GLOBAL one\n    ADD_STORE i\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n"
    "    CMP_LT\n    JUMP_IF_TRUE top\n    STATEMENT_LINE 4\n");

TEST_F(Running, AFileDialogOfTheProgramLeavesTheRunAndResumesIt) {
    qProgram& p = openProgram("dialog.cvx", dialogProgram);
    shelltest::writeFile(path("chosen.txt"), "data");
    std::vector<int> results;
    p.sliceForTesting = [&](int* status) {
        const int r = p.executor()->run(0, status);
        results.push_back(r);
        return r;
    };
    kittest::RealModals realModals;
    bool sawHandlerOut = false;
    int ticks = 0;
    bool acceptPosted = false;
    kittest::Ticker hand([&] {
        // The file dialog's own warning (its file list is still loading when
        // the name is typed) is closed, and the name typed again.
        if (auto* warning = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            warning->reject();
            acceptPosted = false;
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        // Idle passes run inside the dialog's loop: the slice handler meets
        // the open dialog (2) and takes itself out.
        if (!p.runState().idleInstalled) sawHandlerOut = true;
        if (!sawHandlerOut && ++ticks < 500) return;
        if (acceptPosted) return;
        dialog->setDirectory(QString::fromStdString(dir));
        dialog->selectFile("chosen.txt");
        // Accepted from the dialog's own loop, not inside this tick: a
        // warning it opens runs a loop of its own, in which this hand must
        // tick again to close it.
        acceptPosted = true;
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    run(p);
    // The dialog opens in the first slice and runs its own loop; the
    // passes inside it reach the handler.
    runToRest(p);
    EXPECT_TRUE(sawHandlerOut);
    ASSERT_GE(results.size(), 3u);
    EXPECT_EQ(std::count(results.begin(), results.end(), qExecutor::resultDialogOpen), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), qExecutor::resultDialogDone), 1);
    const auto done = std::find(results.begin(), results.end(), qExecutor::resultDialogDone);
    EXPECT_LT(std::find(results.begin(), results.end(), qExecutor::resultDialogOpen), done);
    // After the dialog the run went on to its end.
    EXPECT_EQ(real(p, "i"), 500);
    qVar* chosen = mainVar(p, "path");
    ASSERT_TRUE(chosen && chosen->value);
    EXPECT_EQ(chosen->value->getString(), path("chosen.txt"));
}

// The program's input dialog for a, then a count to show that the run went
// on afterwards.
const std::string inputDialogProgram = shelltest::mainProgram(
    "  global one real const = 1\n  global zero real const = 0\n  global limit real const = 500\n",
    "    var prompt string const = \"Value of a\"\n    var a real\n    var i real\n",
    "    STATEMENT_LINE 0\n    PUSH_VAR prompt\n    PUSH_VAR a\n    INPUT_DIALOG 1\n"
    "    STATEMENT_LINE 1\n    PUSH_GLOBAL zero\n    ASSIGN i\n"
    "top:\n    STATEMENT_LINE 2\n    PUSH_GLOBAL one\n    ADD_STORE i\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n"
    "    CMP_LT\n    JUMP_IF_TRUE top\n    STATEMENT_LINE 3\n");

TEST_F(Running, AnInputDialogOfTheProgramLeavesTheRunAndResumesIt) {
    qProgram& p = openProgram("asks.cvx", inputDialogProgram);
    std::vector<int> results;
    p.sliceForTesting = [&](int* status) {
        const int r = p.executor()->run(0, status);
        results.push_back(r);
        return r;
    };
    kittest::RealModals realModals;
    bool sawHandlerOut = false, typed = false;
    int ticks = 0;
    std::string caption;
    kittest::Ticker hand([&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || typed) return;
        // Idle passes run inside the dialog's loop: the slice handler meets
        // the open dialog (2) and takes itself out.
        // (The count only bounds a test that fails.)
        if (!p.runState().idleInstalled) sawHandlerOut = true;
        if (!sawHandlerOut && ++ticks < 100000) return;
        caption = dialog->windowTitle().toStdString();
        auto* edit = dialog->findChild<QLineEdit*>();
        QPushButton* ok = nullptr;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            if (b->text().remove('&') == "OK") ok = b;
        ASSERT_TRUE(edit && ok);
        edit->setText("42");
        typed = true;
        // Pressed from the dialog's own loop, as a click would be.
        QMetaObject::invokeMethod(ok, "click", Qt::QueuedConnection);
    });
    run(p);
    runToRest(p);
    EXPECT_TRUE(sawHandlerOut);
    EXPECT_EQ(caption, "Value of a");
    EXPECT_EQ(std::count(results.begin(), results.end(), qExecutor::resultDialogOpen), 1);
    EXPECT_EQ(std::count(results.begin(), results.end(), qExecutor::resultDialogDone), 1);
    EXPECT_EQ(real(p, "a"), 42);
    EXPECT_EQ(real(p, "i"), 500);
    EXPECT_FALSE(p.runState().executing);
}

// --- the input file ----------------------------------------------------------------------------

// Reads two numbers from the input file, then the rest of its first line;
// reading past the end is an error at line 3.
const std::string inputFileProgram =
    "input \"numbers.txt\"\n" +
    shelltest::mainProgram("", "    var a real\n    var b real\n    var rest string\n    var c real\n",
                           "    STATEMENT_LINE 0\n    PUSH_VAR a\n    PUSH_VAR b\n    SET_LIST_COUNT 2\n"
                           "    INPUT_READ_NUMBER\n    STATEMENT_LINE 1\n    PUSH_VAR rest\n    INPUT_READ_LINE\n"
                           "    STATEMENT_LINE 2\n    PUSH_VAR c\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"
                           "    STATEMENT_LINE 3\n    PUSH_VAR c\n    SET_LIST_COUNT 1\n    INPUT_READ_NUMBER\n"
                           "    STATEMENT_LINE 4\n");

TEST_F(Running, TheProgramReadsTheInputEditorsTextFromItsStartEachRun) {
    shelltest::writeFile(path("numbers.txt"), "1.5 -2 tail of it\r\n7\r\n");
    qProgram& p = openProgram("reads.cvx", inputFileProgram);
    ASSERT_NE(p.inputView(), nullptr);
    // While it runs, the editor is read-only.
    std::vector<int> editableInSlices;
    p.sliceForTesting = [&](int* status) {
        editableInSlices.push_back(inputEditor(p.inputView()).isViewEditable());
        return p.executor()->run(0, status);
    };
    kit::ScriptedAnswerer boxes({kit::answer::ok});
    run(p);
    runToRest(p);
    ASSERT_FALSE(editableInSlices.empty());
    EXPECT_EQ(std::count(editableInSlices.begin(), editableInSlices.end(), 1), 0);
    EXPECT_EQ(real(p, "a"), 1.5);
    EXPECT_EQ(real(p, "b"), -2);
    EXPECT_EQ(mainVar(p, "rest")->value->getString(), " tail of it");
    EXPECT_EQ(real(p, "c"), 7);
    // The fourth reading finds no more input: an error at its line.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text.rfind("Error at line 4: ", 0), 0u) << boxes.shown()[0].text;
    // Paused by the error, it takes typing again; so it does stopped.
    EXPECT_EQ(inputEditor(p.inputView()).isViewEditable(), 1);
    kit::ScriptedAnswerer stop({kit::answer::yes});
    send(cmd::stop);
    runToRest(p);
    EXPECT_FALSE(p.runState().paused);
    EXPECT_EQ(inputEditor(p.inputView()).isViewEditable(), 1);
    // What the person types is what the next run reads, from the start.
    pasteInput(p.inputView(), {"10 20 x", "30", "40"});
    kit::ScriptedAnswerer none;
    run(p);
    runToRest(p);
    EXPECT_TRUE(none.shown().empty());
    EXPECT_EQ(real(p, "a"), 10);
    EXPECT_EQ(real(p, "b"), 20);
    EXPECT_EQ(real(p, "c"), 40);
}

TEST_F(Running, AnErrorBoxOfRunControlRunsNoSlice) {
    qProgram& p = openProgram("division.cvx", divisionProgram);
    int slices = 0;
    p.sliceForTesting = [&](int* status) {
        ++slices;
        return p.executor()->run(0, status);
    };
    kittest::RealModals realModals;
    int slicesWhileOpen = -1;
    int turns = 0;
    std::string text;
    kittest::Ticker hand([&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        if (slicesWhileOpen < 0) {
            slicesWhileOpen = slices;
            text = box->text().toStdString();
        }
        // Many turns of the box's loop, with the idle timer armed.
        if (++turns < 30) return;
        EXPECT_EQ(slices, slicesWhileOpen);
        box->accept();
    });
    run(p);
    runToRest(p);
    EXPECT_EQ(text, "Error at line 12: Division by zero   ");
    EXPECT_GE(turns, 30);
    EXPECT_TRUE(p.runState().paused);
}

TEST_F(Running, ARunawayRecursionEndsWithTheErrorBoxAndRunGoesAgain) {
    // A small budget for the recursion copies of the window's executor
    // (made when the program opens), so that the runaway ends soon.
    setenv("PELMOR_RECURSION_BUDGET", std::to_string(std::size_t{8} << 20).c_str(), 1);
    qProgram& p = openProgram("runaway.cvx", recursion::program(recursion::callAt(1, "f", "big"),
                                                                recursion::linear("f", "f", 11)));
    unsetenv("PELMOR_RECURSION_BUDGET");
    ASSERT_EQ(p.executor()->recursionBudget(), std::size_t{8} << 20);
    ASSERT_EQ(p.executor()->recursionFrameBudget(), std::size_t{8} << 20);
    const auto runs = [&] {
        kit::ScriptedAnswerer boxes;
        // What the first run keeps (the procedures' records, the documents'
        // text) stays for the next; a second run keeps nothing more.
        std::int64_t live = -1;
        for (int turn = 1; turn <= 3; ++turn) {
            run(p);
            runToRest(p);
            ASSERT_EQ(boxes.shown().size(), static_cast<std::size_t>(turn));
            EXPECT_EQ(boxes.shown().back().text, "Fatal Error at line 14: Memory allocation failed   ") << "run " << turn;
            EXPECT_EQ(boxes.shown().back().caption, "Pelmor");
            // The run is over, the window stays with Run enabled, and the
            // frames took back what the recursion held.
            EXPECT_FALSE(p.runState().executing);
            EXPECT_FALSE(p.runState().paused);
            EXPECT_TRUE(theProgBar->isEnabled(bar::run));
            EXPECT_EQ(frame->activeProgram(), &p);
            EXPECT_EQ(p.executor()->recursionBytes(), 0u);
            if (turn == 1) live = heap::liveBlocks();
            EXPECT_EQ(heap::liveBlocks(), live) << "run " << turn;
            EXPECT_EQ(mainVar(p, "r")->value, nullptr);
        }
    };
    // The runs are made in a child process under a memory limit of its
    // own, so that a budget that no longer holds fails the test rather than
    // the machine; the child's failures are printed where it finds them.
    const testsupport::ChildRun child = testsupport::runWithinMemory(std::int64_t{128} << 20, [&] {
        runs();
        return std::string(HasFailure() ? "failed" : "");
    });
    EXPECT_EQ(child.failure, "");
    EXPECT_EQ(child.answer, "");
}

TEST_F(Running, CallBacksNestedTooDeepEndTheRunWithABoxThatSaysTheLimit) {
    qProgram& p = openProgram("roots.cvx", recursion::program(recursion::callAt(1, "h", "one"), recursion::rootSearch));
    kit::ScriptedAnswerer boxes;
    run(p);
    runToRest(p);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Fatal Error at line 41: Stack error: call-backs nested more than 64 deep   ");
    EXPECT_FALSE(p.runState().executing);
    EXPECT_FALSE(p.runState().paused);
}

TEST_F(Running, AnExceptionInsideAnOpEndsTheRunWithItsErrorBoxAndTheWindowAndDocumentsStay) {
    // A line into the Draft, then the input dialog at line 3 (as the user
    // counts), whose script throws what the op's own code could throw.
    const std::string program = shelltest::mainProgram(
        "  global greeting string const = \"before the failure\"\n  global prompt string const = \"Value of a\"\n",
        "    var a real\n",
        "    STATEMENT_LINE 1\n    PUSH_GLOBAL greeting\n    PRINT_LINE 1\n"
        "    STATEMENT_LINE 2\n    PUSH_GLOBAL prompt\n    PUSH_VAR a\n    INPUT_DIALOG 1\n    STATEMENT_LINE 3\n");
    qProgram& p = openProgram("fails.cvx", program);
    const struct {
        void (*raise)();
        const char* box;
    } turns[] = {
        {[] { throw std::length_error("basic_string::_M_create"); },
         "Fatal Error at line 3: Memory allocation failed   "},
        {[] { throw std::out_of_range("vector::_M_range_check"); }, "Fatal Error at line 3: Internal error   "},
    };
    kit::ScriptedAnswerer boxes;
    std::string printed;
    for (const auto& turn : turns) {
        kit::ScriptedDialogs dialogs([&](const kit::ShownDialog&) -> std::vector<kit::DialogStep> {
            turn.raise();
            return {};
        });
        run(p);
        runToRest(p);
        printed += "before the failure \n";  // a text printed without a width ends in a blank
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.shown().back().text, turn.box);
        EXPECT_EQ(boxes.shown().back().caption, "Pelmor");
        // The run is over; the window, its documents and what the program
        // printed stay, and Run is enabled.
        EXPECT_EQ(dialogs.shown().size(), 1u);
        EXPECT_FALSE(p.runState().executing);
        EXPECT_FALSE(p.runState().paused);
        EXPECT_TRUE(theProgBar->isEnabled(bar::run));
        EXPECT_EQ(frame->activeProgram(), &p);
        ASSERT_NE(p.report(), nullptr);
        ASSERT_NE(p.draft(), nullptr);
        EXPECT_EQ(p.draft()->plainText(), printed);
        EXPECT_EQ(mainVar(p, "a")->value, nullptr);
    }
    EXPECT_EQ(boxes.shown().size(), 2u);
}

// --- the Report's bound objects -------------------------------------------------------------

// An object bound to the program that counts how often the window asks it
// whether its data changed.
class CountingObject : public qObject {
public:
    char getTypeId() override { return 'X'; }
    void getTypeName(qString& text) override { text = "Counting"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }
    void markDataChanged() override { ++refreshes; }
    int isProgramBound() override { return 1; }
    int isDataShapeChanged() override { return shapeChanged; }
    void bindVariables(qExModule* scope) override { bound = scope != nullptr; }
    int refreshes = 0;
    int shapeChanged = 0;
    bool bound = false;
};

TEST_F(Running, BoundObjectsAreRefreshedAtDisplayUpdatesStartPauseAndEndOnly) {
    // Two display updates (the PAUSE op) in a loop of 200 steps.
    const std::string program = shelltest::mainProgram(
        "  global one real const = 1\n  global zero real const = 0\n  global limit real const = 200\n", "    var i real\n",
        "    STATEMENT_LINE 0\n    PUSH_GLOBAL zero\n    ASSIGN i\n    PAUSE\n"
        "top:\n    STATEMENT_LINE 1\n    PUSH_GLOBAL one\n    ADD_STORE i\n    PUSH_VAR i\n    PUSH_GLOBAL limit\n"
        "    CMP_LT\n    JUMP_IF_TRUE top\n    STATEMENT_LINE 2\n    PAUSE\n    STATEMENT_LINE 3\n");
    qProgram& p = openProgram("updates.cvx", program);
    auto* counting = new CountingObject;
    p.report()->model().objects.add(counting);
    run(p);  // start: 1
    EXPECT_TRUE(counting->bound);
    EXPECT_EQ(counting->refreshes, 1);
    passes(2);  // the first display update: 2
    send(cmd::pause);  // 3
    EXPECT_TRUE(p.runState().paused);
    const int atPause = counting->refreshes;
    send(cmd::run);  // resuming refreshes nothing
    EXPECT_EQ(counting->refreshes, atPause);
    runToRest(p);  // the second display update and the end
    EXPECT_EQ(counting->refreshes, atPause + 2);
    EXPECT_EQ(atPause, 3);
    // With the Report shown and an object bound, output leaves the Report.
    EXPECT_EQ(p.currentDocument(), p.report());
}

TEST_F(Running, ADisplayUpdateWithAChangedShapeWaitsForTheReport) {
    const std::string program = shelltest::mainProgram("", "    var i real\n",
                                                       "    STATEMENT_LINE 0\n    PAUSE\n    STATEMENT_LINE 1\n");
    qProgram& p = openProgram("shape.cvx", program);
    auto* counting = new CountingObject;
    counting->shapeChanged = 1;
    p.report()->model().objects.add(counting);
    run(p);
    passes(1);
    // Held: paused with a run request, carried out on the next pass.
    EXPECT_TRUE(p.runState().paused);
    EXPECT_TRUE(p.runState().runRequested);
    counting->shapeChanged = 0;
    runToRest(p);
    EXPECT_FALSE(p.runState().paused);
    EXPECT_FALSE(p.runState().executing);
}

TEST_F(Running, ALoopThroughTheWindowEndsAsInTheRunner) {
    qProgram& p = openProgram("loop.cvx", shelltest::sumProgram(20000, false));
    run(p);
    const int passCount = runToRest(p);
    const tools::RunReport reference = tools::runProgramFile(path("loop.cvx"));
    ASSERT_TRUE(reference.ran);
    EXPECT_EQ(reference.finalStatus, "End of program");
    EXPECT_EQ(reference.variables, (std::vector<std::string>{"i = 20000", "s = 200010000"}));
    EXPECT_EQ(real(p, "i"), 20000);
    EXPECT_EQ(real(p, "s"), 200010000);
    EXPECT_GT(passCount, 100);
}

}  // namespace
