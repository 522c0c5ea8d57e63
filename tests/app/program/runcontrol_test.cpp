// Run control as tables through its seams: the state a window is in, its
// requests, a busy document, a nested run, and the operation or slice
// result that arrives; then the state, the requests, the message, the beep
// and whether the slice handler is installed. Beside it the reference
// table of run-state texts and buttons, and the requests table.
#include "document/body/docmodel.h"
#include "tests/app/expected_texts.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

// How far the setup drives the program before the act: idle sends nothing, starting sends Run,
// executing adds one pass, and paused adds Pause after that pass.
enum class Start { idle, starting, executing, paused };
// The call under test. The first three go straight to run control rather than through the window's
// commands; slice calls the handler's own step with a scripted result.
enum class Act { run, pause, stop, slice };

// The part of the run state a row spells out. requestPending is not among them because the check
// derives it from the three requests.
struct Flags {
    bool executing, paused, runRequested, pauseRequested, stopRequested;
};

// One case of the table: the state to reach, what surrounds the call, the call itself, and what
// must be seen afterwards. The rows fill the fields by position, so a new field has to go into
// every row.
struct Row {
    const char* situation;
    Start start;
    // runRequested is not read here either; a waiting run request comes from Start::starting.
    Flags requests;  // requests added to the start (executing, paused ignored)
    // busy forces the Report to count as busy; nested sets the executor's library call depth to 1
    // for the length of the act.
    bool busy, nested;
    Act act;
    // result is what the slice returns and status what it writes through its pointer. With result
    // 0, status 3 ends the run, 4 pauses it and 1 lets it go on.
    int result, status;  // the slice's answer (Act::slice)
    // Zero means the row scripts no particular answer, and the box is then given ok.
    int answer;          // the answer to a question
    Flags after;
    std::string message;
    bool beep, handler;
};

// Same values as idle below, but used for the requests added to a start, where idle is an expected
// state.
constexpr Flags none{false, false, false, false, false};
constexpr Flags pauseRequest{false, false, false, true, false};
constexpr Flags stopRequest{false, false, false, false, true};
constexpr Flags idle{false, false, false, false, false};
// A requested run counts as paused with a run request waiting; the next pass or a second Run turns
// it into executing.
constexpr Flags starting{false, true, true, false, false};
constexpr Flags executing{true, false, false, false, false};
constexpr Flags paused{false, true, false, false, false};

class RunControl : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
        // Long enough that the run is still going when a test has made its passes. The background
        // test uses 200 instead, because it needs the run to end.
        program = assemble("long.cvx", shelltest::sumProgram(10000000, false));
    }
    std::string program;
};

TEST_F(RunControl, TheTable) {
    const std::string fatal = std::string("Fatal Error at line 12: ") + qExecutor::errorText(33) + "   ";
    const std::vector<Row> rows = {
        {"Run on an idle program starts it", Start::idle, none, false, false, Act::run, 0, 0, 0, starting, "", false, true},
        {"Run while a document is busy waits", Start::idle, none, true, false, Act::run, 0, 0, 0,
         {false, false, true, false, false}, "", false, true},
        {"a second Run resumes the starting run", Start::starting, none, false, false, Act::run, 0, 0, 0, executing, "",
         false, true},
        {"a second Run while busy waits", Start::starting, none, true, false, Act::run, 0, 0, 0, starting, "", false, true},
        {"Pause while the run request waits beeps", Start::starting, none, false, false, Act::pause, 0, 0, 0, starting, "",
         true, true},
        {"Stop in the starting step ends the run", Start::starting, none, false, false, Act::stop, 0, 0, 0, idle, "", false,
         true},
        {"Pause pauses", Start::executing, none, false, false, Act::pause, 0, 0, 0, paused, "", false, true},
        {"Pause while busy waits", Start::executing, none, true, false, Act::pause, 0, 0, 0,
         {true, false, false, true, false}, "", false, true},
        {"Pause in a nested run asks, yes", Start::executing, none, false, true, Act::pause, 0, 0, kit::answer::yes,
         {true, false, false, true, false}, "Running process. Interrupt Process?", false, true},
        {"Pause in a nested run asks, no", Start::executing, none, false, true, Act::pause, 0, 0, kit::answer::no,
         executing, "Running process. Interrupt Process?", false, true},
        {"Stop in a nested run interrupts without a word", Start::executing, none, false, true, Act::stop, 0, 0, 0,
         {true, false, false, false, true}, "", false, true},
        {"Stop while busy waits", Start::executing, none, true, false, Act::stop, 0, 0, 0,
         {true, false, false, false, true}, "", false, true},
        {"Run while a pause request waits beeps", Start::executing, pauseRequest, true, false, Act::run, 0, 0, 0,
         {true, false, false, true, false}, "", true, true},
        {"Stop on a paused program", Start::paused, none, false, false, Act::stop, 0, 0, 0, idle, "", false, true},
        {"the end of the main body", Start::executing, none, false, false, Act::slice, 0, 3, 0, idle, "", false, true},
        {"a break line", Start::executing, none, false, false, Act::slice, 0, 4, 0, paused, "", false, true},
        {"a statement boundary", Start::executing, none, false, false, Act::slice, 0, 1, 0, executing, "", false, true},
        {"an error pauses", Start::executing, none, false, false, Act::slice, -2, 0, 0, paused, expected::errorAtLine12,
         false, true},
        {"an error with the end ends", Start::executing, none, false, false, Act::slice, -2, 3, 0, idle,
         expected::errorAtLine12, false, true},
        {"a fatal error ends", Start::executing, none, false, false, Act::slice, -33, 0, 0, idle, fatal, false, true},
        {"a library's error ends", Start::executing, none, false, false, Act::slice, -10001, 0, 0, idle,
         "DLL Error at line 12: the library failed   ", false, true},
        {"a user break", Start::executing, none, false, false, Act::slice, -32, 0, 0, paused, expected::userBreak, false,
         true},
        {"the program's dialog opened", Start::executing, none, false, false, Act::slice, 2, 0, 0, executing, "", false,
         false},
        {"an op that runs again", Start::executing, none, false, false, Act::slice, 1, 0, 0, executing, "", false, true},
        {"a waiting pause request is carried out", Start::executing, pauseRequest, false, false, Act::slice, 0, 0, 0,
         paused, "", false, true},
        {"a waiting stop request is carried out", Start::executing, stopRequest, false, false, Act::slice, 0, 0, 0, idle,
         "", false, true},
        {"a request waits while busy", Start::executing, stopRequest, true, false, Act::slice, 0, 0, 0,
         {true, false, false, false, true}, "", false, true},
    };
    // Each row opens the program anew and closes it at the end, so no state passes from one row to
    // the next.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        kit::ScriptedAnswerer boxes({row.answer ? row.answer : kit::answer::ok});
        qProgram* p = open(program);
        ASSERT_NE(p, nullptr);
        if (row.start != Start::idle) {
            send(cmd::run);
            // The pass has to come before Pause: a Pause sent while the run request still waits
            // only beeps, as one of the rows shows.
            if (row.start != Start::starting) passes(1);
            if (row.start == Start::paused) send(cmd::pause);
        }
        qProgram::RunState& s = p->runStateForTesting();
        // Requests are set directly in the state, so requestPending must be raised with them to
        // keep the two in step.
        s.pauseRequested |= row.requests.pauseRequested;
        s.stopRequested |= row.requests.stopRequested;
        if (row.requests.pauseRequested || row.requests.stopRequested) s.requestPending = true;
        // Set only after the start commands, which would otherwise be held back as waiting
        // requests and never reach the wanted state.
        probe(p->report()).forceBusy = row.busy;
        qExecutor& ex = *p->executor();
        if (row.nested) ex.dllCallDepth = 1;
        int slices = 0;
        // The hook captures locals of this loop by reference, so it must be taken out again before
        // the row ends.
        p->sliceForTesting = [&](int* status) {
            ++slices;
            ex.latchedLine = 11;
            // Only the rows with result -2 latch a name; the fatal, library and user break rows
            // report without one.
            ex.latchedName = row.result == -2 ? "x" : nullptr;
            ex.dllErrorText = "the library failed";
            *status = row.status;
            return row.result;
        };
        // The count runs on across rows, so only the difference belongs to this act.
        const int beeps = kit::beepCount();
        switch (row.act) {
            case Act::run: p->run(); break;
            case Act::pause: p->pause(); break;
            case Act::stop: p->endRun(false); break;
            case Act::slice: p->runSlice(); break;
        }
        // Back to zero before the window closes, which would otherwise find the run still inside a
        // library call.
        ex.dllCallDepth = 0;
        const qProgram::RunState& after = p->runState();
        EXPECT_EQ(after.executing, row.after.executing);
        EXPECT_EQ(after.paused, row.after.paused);
        EXPECT_EQ(after.runRequested, row.after.runRequested);
        EXPECT_EQ(after.pauseRequested, row.after.pauseRequested);
        EXPECT_EQ(after.stopRequested, row.after.stopRequested);
        // The pending flag must equal the three requests taken together: starting expects it set
        // through runRequested, executing expects it clear.
        EXPECT_EQ(after.requestPending,
                  row.after.runRequested || row.after.pauseRequested || row.after.stopRequested);
        // The handler stays installed even where the run ends; it leaves at a later slice that
        // finds nothing to do. Only the opened dialog takes it out at once.
        EXPECT_EQ(after.idleInstalled, row.handler);
        EXPECT_EQ(kit::beepCount() - beeps, row.beep ? 1 : 0);
        if (row.message.empty()) {
            // The streamed text is evaluated only when the check fails, so the first box is not
            // read from an empty list.
            EXPECT_TRUE(boxes.shown().empty()) << boxes.shown()[0].text;
        } else {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].text, row.message);
        }
        // No slice runs while a request waits.
        if (row.act == Act::slice && (row.requests.pauseRequested || row.requests.stopRequested)) {
            EXPECT_EQ(slices, 0);
        }
        // In a nested run the state merely records the stop request; the executor has to be told
        // as well, through interruptRequest.
        if (row.nested && row.act == Act::stop) {
            EXPECT_EQ(ex.interruptRequest, 1);
        }
        // A request held back by the busy Report must also have made itself known there. The
        // beeping row is left out because its Run is refused.
        if (row.busy && after.requestPending && !row.beep) {
            EXPECT_GT(probe(p->report()).urgentCount, 0);
        }
        // Both overrides go before the close, so that closing meets the real slice and a Report
        // that is no longer busy.
        p->sliceForTesting = nullptr;
        probe(p->report()).forceBusy = false;
        {
            kit::ScriptedAnswerer closing({kit::answer::ok});
            frame->closeAll("Close All", false);
        }
        passes(1);
    }
}

// An opened dialog takes the handler out while the run still counts as executing, and the result
// for a closed dialog installs it again. The test calls runSlice itself, so it does not depend on
// the handler being there.
TEST_F(RunControl, TheDialogClosedPutsTheHandlerBack) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    passes(1);
    p->sliceForTesting = [](int*) { return qExecutor::resultDialogOpen; };
    p->runSlice();
    EXPECT_FALSE(p->runState().idleInstalled);
    p->sliceForTesting = [](int*) { return qExecutor::resultDialogDone; };
    p->runSlice();
    EXPECT_TRUE(p->runState().idleInstalled);
    EXPECT_TRUE(p->runState().executing);
    // With nothing to do the handler leaves by itself.
    p->sliceForTesting = nullptr;
    // Cleared by hand rather than through endRun, which leaves a state with neither a run nor a
    // request.
    p->runStateForTesting().executing = false;
    p->runSlice();
    EXPECT_FALSE(p->runState().idleInstalled);
    // Put back so that the close below meets a running program, as it was before the experiment.
    p->runStateForTesting().executing = true;
    kit::ScriptedAnswerer closing({kit::answer::ok});
    frame->closeAll("Close All", false);
}

// The slice itself reports success with result and status 0; the error comes from the Draft's
// failure flag together with the output the slice leaves pending.
TEST_F(RunControl, FailedOutputIsAnOutputErrorAtTheCurrentStatement) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    send(cmd::run);
    passes(1);
    kit::ScriptedAnswerer boxes;
    document(p->draft()).outputFailed = 1;
    p->sliceForTesting = [&](int* status) {
        p->executor()->outputPending = 1;
        p->executor()->frame->line = 6;
        *status = 0;
        return 0;
    };
    p->runSlice();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Error at line 7: Output error   ");
    EXPECT_TRUE(p->runState().paused);
    // The pending mark must be gone after the error, or the same output would still count as
    // outstanding.
    EXPECT_EQ(p->executor()->outputPending, 0);
    // Output while the Report (without bound objects) was shown brought
    // the Draft forward.
    kittest::settle();
    EXPECT_EQ(p->currentDocument(), p->draft());
    p->sliceForTesting = nullptr;
    kit::ScriptedAnswerer closing({kit::answer::ok});
    frame->closeAll("Close All", false);
}

// --- the reference tables ----------------------------------------------------------------

TEST_F(RunControl, RunStateTextsAndButtonsFollowTheReferenceTable) {
    qProgram* p = open(program);
    ASSERT_NE(p, nullptr);
    for (const expected::RunStateRow& row : expected::runStateRows) {
        SCOPED_TRACE(row.state);
        // The buttons start up and enabled, as the idle window leaves them.
        p->runStateForTesting() = qProgram::RunState{};
        // This first update brings the buttons to the idle look, so each row starts from the same
        // picture whatever the row before left.
        p->updateRunUi();
        qProgram::RunState& s = p->runStateForTesting();
        s.executing = row.executing;
        s.paused = row.paused;
        s.runRequested = row.runRequested;
        s.pauseRequested = row.pauseRequested;
        s.stopRequested = row.stopRequested;
        s.requestPending = row.runRequested || row.pauseRequested || row.stopRequested;
        // Read before the update because a negative runPressed means the button is left as it was:
        // with -1 the check compares against this value, with 1 it demands a pressed button.
        const bool runWasPressed = theProgBar->isPressed(bar::run);
        p->updateRunUi();
        EXPECT_EQ(theProgBar->isEnabled(bar::run), row.runEnabled == 1);
        EXPECT_EQ(theProgBar->isPressed(bar::run), row.runPressed < 0 ? runWasPressed : row.runPressed == 1);
        EXPECT_EQ(theProgBar->isEnabled(bar::pause), row.pauseEnabled == 1);
        EXPECT_EQ(theProgBar->isPressed(bar::pause), row.pausePressed == 1);
        EXPECT_EQ(theProgBar->isEnabled(bar::stop), row.stopEnabled == 1);
        EXPECT_EQ(theStatusBar->itemText(qProgStatusBar::runState), row.runText);
        // The update also publishes the two run flags, which the rest of the shell can then read.
        EXPECT_EQ(p->runState().publishedExecuting, row.executing);
        EXPECT_EQ(p->runState().publishedPaused, row.paused);
    }
    // The last row's flags would otherwise remain on a program this test leaves open.
    p->runStateForTesting() = qProgram::RunState{};
}

TEST_F(RunControl, RequestsAndStopFollowTheReferenceTable) {
    for (const expected::RequestRow& row : expected::requestRows) {
        SCOPED_TRACE(row.situation);
        qProgram* p = open(program);
        ASSERT_NE(p, nullptr);
        // The preparation is chosen by the table's text, and a situation not named here leaves the
        // program idle. Rewording one of these rows in the table needs the same change here.
        const std::string situation = row.situation;
        if (situation == "Pause while a run request waits") {
            // Busy before Run, so the run request stays waiting instead of being carried out.
            probe(p->report()).forceBusy = true;
            send(cmd::run);
        } else if (situation == "Run while a pause request waits") {
            send(cmd::run);
            passes(1);
            // Busy only after the pass, since the program must be executing before a pause request
            // can wait.
            probe(p->report()).forceBusy = true;
            send(cmd::pause);
            ASSERT_TRUE(p->runState().pauseRequested);
        } else if (situation == "Stop on a paused program") {
            send(cmd::run);
            passes(1);
            send(cmd::pause);
        }
        // Any question gets No, so the Stop command can be checked for its wording.
        kit::ScriptedAnswerer boxes({kit::answer::no});
        const int beeps = kit::beepCount();
        // Run and Pause as run control has them (the commands only reach
        // them while the program runs); Stop as the command, with its
        // question.
        const std::string command = row.command;
        if (command == "Run")
            p->run();
        else if (command == "Pause")
            p->pause();
        else
            send(cmd::stop);
        EXPECT_EQ(kit::beepCount() - beeps, row.beep ? 1 : 0);
        const std::string message = row.message;
        if (message.empty()) {
            EXPECT_TRUE(boxes.shown().empty());
        } else {
            ASSERT_EQ(boxes.shown().size(), 1u);
            std::string text = message;
            // The table cannot know the path of the assembled file, so it holds a six-character
            // placeholder. A row with a message must contain it: without it find gives npos and
            // replace throws.
            text.replace(text.find("<path>"), 6, program);
            EXPECT_EQ(boxes.shown()[0].text, text);
        }
        probe(p->report()).forceBusy = false;
        kit::ScriptedAnswerer closing({kit::answer::ok});
        frame->closeAll("Close All", false);
        passes(1);
    }
}

TEST_F(RunControl, ARunEndedInABackgroundWindowCountsAsEndedAtOnce) {
    // The published state follows the run in every window; only the bar and
    // the status bar wait until the window is active again.
    const std::string shortRun = assemble("short.cvx", shelltest::sumProgram(200, false));
    qProgram* background = open(shortRun);
    send(cmd::run);
    passes(1);
    // If the short run had already ended in the first pass, the rest would prove nothing about a
    // background window.
    ASSERT_TRUE(background->runState().executing);
    qProgram* front = open(program);
    ASSERT_NE(front, background);
    ASSERT_FALSE(background->isActive());
    // The limit makes a run that never ends fail the next check instead of hanging the test.
    for (int i = 0; i < 200 && background->runState().executing; ++i) idlePass();
    EXPECT_FALSE(background->runState().executing);
    EXPECT_FALSE(background->runState().publishedExecuting);
    // The bar still shows the active window's state: not running.
    EXPECT_TRUE(theProgBar->isEnabled(bar::run));
    // Exit asks nothing of the background window.
    kit::ScriptedAnswerer boxes;
    EXPECT_TRUE(frame->exit());
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(frame->programCount(), 0);
}

}  // namespace
