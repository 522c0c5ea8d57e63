// Run control: Run, Pause and Stop, the time slices from one idle task, and
// what each slice reports. Work that would disturb a document still laying
// out becomes a request that the idle task carries out on a later pass.
#include <cstdio>

#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "app/base/views.h"
#include "app/services/appglobals.h"
#include "core/runtime/errors.h"
#include "interp/libraries/dllbind.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/run/executor.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "program.h"

namespace {

// Takes a program through its run states, idle, executing and paused, and lays waiting requests
// over them. A first run() only places the program in its starting step, leaves it paused and
// records a run request; the idle task's runSlice() then calls run() again, which resumes it.
// After that, a pass without a request executes one slice and hands the outcome to actOnStatus()
// or handleError(), which may pause or end the run. What cannot be done at once is recorded in
// run_ and tried again on later passes. updateRunUi() copies the live state to the bar, the status
// line and the published fields that the commands test.
constexpr int exclamation = kit::mb::ok | kit::mb::iconExclamation;

}  // namespace

// Asking has an effect: a busy document is told to hurry, so call this only where a request
// follows. The loop does not stop at the first busy document, because both have to be told.
bool qProgram::busy() {
    bool any = false;
    for (qDocView* d : {report_.get(), draft_.get()}) {
        if (d && d->isBusy()) {
            // A request is about to wait for the document: it finishes its
            // layout before it paginates.
            d->setUrgent();
            any = true;
        }
    }
    return any;
}

// The argument is one of the request flags in run_. Both flags must be set together: runSlice()
// looks only at requestPending first, and with no particular request beside it each pass would
// return without executing anything.
void qProgram::recordRequest(bool& request) {
    request = true;
    run_.requestPending = true;
}

bool qProgram::isRunIdle() const { return !run_.executing && !run_.paused && !run_.requestPending; }

// Leaves the button up whatever its state was, for a click that led to nothing.
void qProgram::pressAndRelease(int button) {
    if (!theProgBar) return;
    theProgBar->setButtonPressed(button, true);
    theProgBar->setButtonPressed(button, false);
}

void qProgram::updateCurrentLineFromFrame() {
    // Lines count from 0 here and the messages add 1; -1 means that there is no frame.
    currentLine_ = executor_ && executor_->frame ? executor_->frame->line : -1;
}

void qProgram::setRunIdle(bool on) {
    kit::Application* app = kit::Application::instance();
    // Asking for the state already in force does nothing, so callers need not check, and a second
    // task is never added beside the first.
    if (on == run_.idleInstalled || !app) return;
    if (on) {
        idleTask_ = app->addIdleTask([this] { return runSlice(); });
    } else {
        app->removeIdleTask(idleTask_);
        idleTask_ = 0;
    }
    run_.idleInstalled = on;
}

void qProgram::run() {
    if (!hasCode()) {
        pressAndRelease(bar::run);
        kit::showMessage("No compiled code.   ", "Pelmor", exclamation);
        return;
    }
    // A waiting pause or stop goes before a new Run, which only beeps. A waiting run request
    // passes, since that is how runSlice() tries again.
    if (run_.requestPending && !run_.runRequested) {
        kit::beep();
        if (theProgBar) theProgBar->setButtonPressed(bar::run, false);
        return;
    }
    if (busy()) {
        recordRequest(run_.runRequested);
        setRunIdle(true);
        return;
    }
    // The request is now being carried out. If requestPending stayed set, runSlice() would keep
    // coming back here instead of executing slices.
    run_.requestPending = run_.runRequested = run_.pauseRequested = run_.stopRequested = false;
    if (!run_.paused) {
        // A new run, placed in its starting step: the next idle pass
        // resumes it, unless a document is busy by then.
        report_->applyPendingView();
        draft_->applyPendingView();
        if (theStatusBar) theStatusBar->showInitializing();
        const bool started = startRun();
        if (theStatusBar) theStatusBar->clearRunState();
        if (!started) {
            if (theProgBar) theProgBar->setButtonPressed(bar::run, false);
            return;
        }
        // Counting as paused makes the next call take the resume path below; otherwise it would
        // start the program again.
        run_.paused = true;
        recordRequest(run_.runRequested);
        updateRunUi();
        report_->refreshProgramObjects();
        refreshDocuments();
        setRunIdle(true);
        return;
    }
    // Resume.
    executor_->setYieldDue(0);
    // The documents take no interaction while the program executes; refreshDocuments() gives it
    // back on a pause or at the end.
    for (qDocView* d : {report_.get(), draft_.get()}) {
        d->setInteractive(false);
        d->applyPendingView();
    }
    // Paired with endProgramOutput() in pause() and endRun().
    draft_->beginProgramOutput();
    // The program reads the input editor's lines in place: nobody edits
    // them under it.
    if (input_) input_->setEditable(false);
    // Worked out at each resume, so changes made during a pause count. runSlice() uses it to
    // decide whether output brings the Draft forward.
    run_.reportHasNoBoundObjects = !report_->hasProgramObjects();
    run_.executing = true;
    run_.paused = false;
    updateRunUi();
    setRunIdle(true);
}

bool qProgram::startRun() {
    if (!hasCode()) return false;
    if (theStatusBar) theStatusBar->showInitializing();
    qExModule* code = tree_->code();
    // The program's user libraries are bound by the library binder while
    // the code links.
    const qExModule::DllBinder previous = qExModule::dllBinder;
    // The binder is static, shared by all modules. The previous one is put back below on success
    // and failure alike, so do not return in between.
    qExModule::dllBinder = &bindUserLibraries;
    bool ok = true;
    // A linked program only has its DLLs bound again. If that fails, relinkNeeded is set and the
    // same call goes on to the full link. A failed link leaves the flag set, so the next Run links
    // again.
    if (!run_.relinkNeeded) {
        ok = code->bindDlls();
        run_.relinkNeeded = !ok;
        if (ok)
            tree_->rootRecord().detachImports();
        else
            kit::showMessage("Missing functions - cannot run program   ", "Pelmor", exclamation);
    }
    if (run_.relinkNeeded) {
        qString message;
        ok = tree_->linkForRun(message);
        if (!ok) kit::showMessage(message.c_str(), "Pelmor", exclamation);
        run_.relinkNeeded = !ok;
    }
    qExModule::dllBinder = previous;
    if (ok) ok = executor_->init(code, getDirectory());
    if (ok) {
        report_->bindObjects();
        draft_->bindObjects();
        // Only a new run comes here, so it reads its input from the start, while a resumed one
        // reads on from where it was.
        if (input_) input_->rewindInput();
    }
    if (theStatusBar) theStatusBar->showStopped(false);
    return ok;
}

void qProgram::pause() {
    // Only a pause request may come through again, as runSlice() repeats it; any other waiting
    // request makes Pause beep.
    if (run_.requestPending && !run_.pauseRequested) {
        kit::beep();
        return;
    }
    if (executor_->isInNestedRun()) {
        // The interrupt ends the nested run with a user break; the pause
        // waits for it as a request.
        if (!run_.requestPending && executor_->interruptPrompt("Running process.", "Pause")) {
            recordRequest(run_.pauseRequested);
            updateRunUi();
        }
        pressAndRelease(bar::pause);
        return;
    }
    // executing stays true meanwhile, but no further slice runs, because runSlice() serves
    // requests first.
    if (busy()) {
        recordRequest(run_.pauseRequested);
        updateRunUi();
        setRunIdle(true);
        return;
    }
    run_.executing = false;
    run_.requestPending = run_.runRequested = run_.pauseRequested = run_.stopRequested = false;
    report_->setInteractive(true);
    report_->refreshProgramObjects();
    refreshDocuments();
    draft_->endProgramOutput();
    updateCurrentLineFromFrame();
    run_.paused = true;
    updateRunUi();
    // Unlocked only now that the program no longer reads the lines in place.
    if (input_) input_->setEditable(true);
}

// force skips the wait for a busy document, but not for a nested run, which is still only
// interrupted and left to a request.
void qProgram::endRun(bool force) {
    if (executor_->isInNestedRun()) {
        // runSlice() calls again on each pass until the nested run is over; this test keeps the
        // interrupt from being repeated.
        if (!run_.requestPending) {
            executor_->interruptPrompt(nullptr, nullptr);
            recordRequest(run_.stopRequested);
            updateRunUi();
        }
        setRunIdle(true);
        return;
    }
    if (!force && busy()) {
        recordRequest(run_.stopRequested);
        setRunIdle(true);
        return;
    }
    run_.executing = false;
    run_.requestPending = run_.runRequested = run_.pauseRequested = run_.stopRequested = false;
    executor_->unwindFrames();
    // pause() takes these same steps, so a run stopped while paused skips them. For that reason
    // paused is cleared only afterwards.
    if (!run_.paused) {
        report_->setInteractive(true);
        report_->refreshProgramObjects();
        refreshDocuments();
        draft_->endProgramOutput();
    }
    run_.paused = false;
    updateRunUi();
    if (input_) input_->setEditable(true);
}

bool qProgram::confirmCloseRunning() {
    if (!run_.publishedExecuting && !run_.publishedPaused && !run_.requestPending) return true;
    const qString text = programName_.full + " is still running!\nClose anyway?   ";
    if (kit::showMessage(text.c_str(), "Pelmor", kit::mb::okCancel | kit::mb::iconQuestion) != kit::answer::ok)
        return false;
    if (current_) {
        current_->invalidate(true);
        current_->update();
    }
    // Forced, so that a busy document does not turn the stop into a request that would outlive the
    // window. closeCheck() has already turned nested runs away.
    endRun(true);
    return true;
}

int qProgram::runSlice() {
    if (run_.requestPending) {
        // Pause goes before stop, and stop before run. If a stop is asked for while a run request
        // waits, endRun() clears both and the program does not start.
        if (run_.pauseRequested)
            pause();
        else if (run_.stopRequested)
            endRun(false);
        else if (run_.runRequested)
            run();
        return 0;
    }
    // The task takes itself out when there is nothing to execute; run() and the recorded requests
    // put it back.
    if (!run_.executing) {
        setRunIdle(false);
        return 0;
    }
    status_ = 0;
    int r = sliceForTesting ? sliceForTesting(&status_) : executor_->run(0, &status_);
    // No slices run while the dialog is open, yet executing stays set, so the program still counts
    // as running.
    if (r == qExecutor::resultDialogOpen) {
        setRunIdle(false);
        return 0;
    }
    if (r == qExecutor::resultDialogDone) {
        setRunIdle(true);
        return 0;
    }
    if (r > qExecutor::resultSuspended) return 0;
    if (executor_->outputPending) {
        // Output brings the Draft forward, unless the user is looking at a Report with bound
        // objects, which shows results itself.
        if (current_ != report_.get() || run_.reportHasNoBoundObjects) tabs_->selectTab(draftTab);
        // An error of the program's own, already negative, is kept. Otherwise r becomes
        // -errOutput, which handleError() receives as errOutput.
        if ((draft_->outputFailed() || draft_->pageFailed()) && r >= 0) r = -errOutput;
        executor_->outputPending = 0;
    }
    // Tested only after the output was dealt with, so a suspended slice still shows its output,
    // and a failure found there is still reported.
    if (r == qExecutor::resultSuspended) return 0;
    if (r == 0)
        actOnStatus(status_);
    else
        handleError(-r, status_);
    return 0;
}

void qProgram::actOnStatus(int status) {
    switch (status) {
        case 0:
        case 1:
            updateCurrentLineFromFrame();
            break;
        case qExecutor::statusEnd:
            endRun(false);
            break;
        case qExecutor::statusBreakLine:
            pause();
            break;
        case qExecutor::statusPause:
            if (run_.executing && report_->anyDataShapeChanged()) {
                // The Report lays the objects out again; the run goes on
                // through a run request once it is done.
                report_->refreshProgramObjects();
                // With paused set, the request makes run() resume; without it, run() would start
                // the program from the beginning.
                run_.executing = false;
                run_.paused = true;
                recordRequest(run_.runRequested);
            }
            // Despite the status name the run goes on: unless a shape changed, executing stays set
            // and the next pass runs the next slice.
            refreshBoundObjects();
            break;
        case qExecutor::statusTab0:
            tabs_->selectTab(reportTab);
            break;
        case qExecutor::statusTab1:
            tabs_->selectTab(draftTab);
            break;
        default:
            break;
    }
}

void qProgram::handleError(int code, int status) {
    if (code == errOutput)
        updateCurrentLineFromFrame();
    else
        currentLine_ = executor_->latchedLine;
    auto updateWindow = [this] {
        if (current_) current_->update();
    };
    // DLL and fatal errors end the run. After any other error it pauses, so that it can be
    // resumed, unless the program had reached its end.
    if (qExecutor::isDllError(code)) {
        showDllError(executor_->errorTextOf(code));
        updateWindow();
        endRun(false);
    } else if (qExecutor::isFatalError(code)) {
        showFatalError(executor_->latchedErrorText(code).c_str());
        updateWindow();
        endRun(false);
    } else {
        updateWindow();
        showErrorAtLine(code);
        if (status == qExecutor::statusEnd)
            endRun(false);
        else
            pause();
    }
    updateCurrentLineFromFrame();
    // Cleared last, because the messages above read them; a name left here would turn up in the
    // message of a later error.
    executor_->latchedName = nullptr;
    executor_->errorName = nullptr;
    executor_->dllErrorText = nullptr;
}

// --- messages ---------------------------------------------------------------------------

void qProgram::showRunError(const char* prefix, const char* text) {
    // With currentLine_ at 11 the message has "12: ". The longest int takes 11 characters, so 32
    // leaves ample room.
    char line[32];
    std::snprintf(line, sizeof line, "%d: ", currentLine_ + 1);
    const qString message = qString(prefix) + line + text + "   ";
    kit::showMessage(message.c_str(), "Pelmor", exclamation);
}

void qProgram::showFatalError(const char* text) { showRunError("Fatal Error at line ", text); }

void qProgram::showDllError(const char* text) { showRunError("DLL Error at line ", text); }

void qProgram::showErrorAtLine(int code) {
    qString message;
    if (code != errUserBreak) {
        char line[32];
        std::snprintf(line, sizeof line, "%d: ", currentLine_ + 1);
        message = qString("Error at line ") + line;
    }
    message += qExecutor::errorText(code);
    if (executor_->latchedName && *executor_->latchedName) message += qString(" (") + executor_->latchedName + ")";
    message += "   ";
    kit::showMessage(message.c_str(), "Pelmor", exclamation);
}

// --- what the window shows of the run ------------------------------------------------------

void qProgram::updateRunUi() {
    if (documentOnly_) return;
    // Bar and status wait for the window's activation; the published state
    // does not, so that a run that ended in the background counts as ended.
    if (isWindowInFront() && theProgBar && theStatusBar) {
        const RunState& s = run_;
        theProgBar->enableButton(bar::run, !(s.executing || s.runRequested));
        theProgBar->enableButton(bar::pause, !(s.paused || s.runRequested));
        theProgBar->enableButton(bar::stop, true);
        // Tested before paused on purpose: a program just started has both paused and runRequested
        // set, and must show as running.
        if (s.executing || s.runRequested) {
            theProgBar->setButtonPressed(bar::run, true);
            theProgBar->setButtonPressed(bar::pause, false);
            if (s.stopRequested)
                theStatusBar->showStopped(true);
            else if (s.pauseRequested)
                theStatusBar->showPaused(true);
            else
                theStatusBar->showRunning();
        } else if (s.paused || s.pauseRequested) {
            if (!s.pauseRequested) theProgBar->setButtonPressed(bar::run, false);
            theProgBar->setButtonPressed(bar::pause, true);
            theStatusBar->showPaused(s.pauseRequested);
        } else {
            if (!s.stopRequested) theProgBar->setButtonPressed(bar::run, false);
            theProgBar->setButtonPressed(bar::pause, false);
            theStatusBar->showStopped(s.stopRequested);
        }
    }
    // Copied before refreshCommandStates(), since updateMenus() reads publishedExecuting and would
    // otherwise offer what the previous state allowed.
    run_.publishedExecuting = run_.executing;
    run_.publishedPaused = run_.paused;
    // The menu and the bar offer what the new run state allows.
    refreshCommandStates();
}

void qProgram::updateViewButtons(kit::Window* view) {
    // The bar is shared, so a view that is not in front leaves it alone.
    if (!theProgBar || !view || !isInFront(*view)) return;
    if (input_ && view == inputWindow()) {
        theProgBar->enableButton(bar::find, true);
        theProgBar->enableButton(bar::findAgain, true);
        theProgBar->enableButton(bar::replace, isRunIdle());
        theProgBar->enableButton(bar::replaceAgain, isRunIdle());
        for (int b : {bar::undo, bar::redo, bar::cut, bar::paste}) theProgBar->enableButton(b, true);
        theProgBar->enableButton(bar::wholePage, false);
        theProgBar->enableButton(bar::specialCharacters, false);
    } else if (view == currentWindow()) {
        // A Report, a Draft, or a document window's one document.
        for (int b : {bar::undo, bar::redo, bar::cut, bar::paste, bar::replace, bar::replaceAgain})
            theProgBar->enableButton(b, false);
        theProgBar->enableButton(bar::wholePage, !run_.publishedExecuting);
        theProgBar->enableButton(bar::specialCharacters, !run_.publishedExecuting);
        theProgBar->enableButton(bar::find, true);
        theProgBar->enableButton(bar::findAgain, true);
    }
}

void qProgram::refreshBoundObjects() {
    if (documentOnly_) return;
    const bool reportShown = current_ == report_.get();
    report_->updateChangedObjects(reportShown);
    draft_->updateChangedObjects(!reportShown);
    // Forgotten once both documents are updated, so that the next refresh handles only later
    // changes.
    report_->clearObjectChanges();
    draft_->clearObjectChanges();
}

void qProgram::refreshDocuments() {
    for (qDocView* d : {report_.get(), draft_.get()}) {
        // Interaction stays off until pending views and objects are up to date, and is then on for
        // both, whatever it was before.
        d->setInteractive(false);
        d->applyPendingView();
    }
    refreshBoundObjects();
    report_->setInteractive(true);
    draft_->setInteractive(true);
}

void qProgram::updateInputStatus() {
    // The status bar shows the changed mark only while the input is in front; the title is renewed
    // in any case.
    if (input_ && isInFront(input_->window()) && theStatusBar) theStatusBar->showModified(input_->isModified());
    updateTitle();
}

bool qProgram::checkNotRunning(const char* action) {
    if (!run_.publishedExecuting && !run_.publishedPaused && !run_.requestPending) return true;
    // action completes the sentence: "save" gives "You must stop the Program before you save".
    const qString text = qString("You must stop the Program before you ") + action;
    kit::showMessage(text.c_str(), "Pelmor", kit::mb::ok | kit::mb::iconInformation);
    return false;
}
