// The program window's commands: the File, Edit, Search, Run and View
// commands that the frame passes to the active window, the refusals while a
// program runs, the menu states and the close check.
#include "app/services/appglobals.h"
#include "app/print/printmanager.h"
#include "app/base/commands.h"
#include "app/bars/progbar.h"
#include "program.h"
#include "app/bars/statusbar.h"
#include "app/base/views.h"
#include "core/runtime/memcheck.h"
#include "interp/run/executor.h"
#include "kit/controls/menu.h"
#include "kit/dialogs/message.h"
#include "kit/controls/tabcontrol.h"

namespace {

// Carries out the commands sent to a program window and decides which of them the menu and the bar
// offer. command() deals with the ids that concern the window or the run, and hands the rest to
// documentCommand(), which passes them to the input editor or the current document. The file
// commands refuse by run_.publishedExecuting, the state last published by updateRunUi(), while
// Run, Pause and Stop look at the live fields of run_. updateMenus() settles the menu first and
// then copies its item states to the bar, so a state has to be decided in the menu.
constexpr int information = kit::mb::ok | kit::mb::iconInformation;

// What a document never does: it is not typed into.
constexpr int typingCommands[] = {cmd::undo,       cmd::redo,       cmd::cut,     cmd::paste,
                                  cmd::deleteText, cmd::deleteLine, cmd::replace, cmd::replaceAgain};

// The free-memory check of Run, Pause and Print: a stop box when memory is
// very low.
bool memoryVeryLow() {
    return refuseWhenMemoryVeryLow(memoryVeryLowText, "Pelmor", kit::mb::ok | kit::mb::iconHand);
}

}  // namespace

bool qProgram::command(int id, int notification) {
    // Tab changes arrive under the control's id, so they are tested before the command switch. Any
    // other notification from the control goes on to the switch.
    if (id == tabControlId && notification == 1) {
        tabChanged();
        return true;
    }
    switch (id) {
        case cmd::close:
            // The close box's way: the close check, then the window goes.
            close();
            return true;
        case cmd::newInputFile:
        case cmd::openInputFile:
            if (!documentOnly_) inputFileCommand(id);
            return true;
        case cmd::saveInputFileAs:
            if (!input_) return true;
            if (run_.publishedExecuting)
                kit::showMessage("Cannot save the Input file while the program is running   ", "Pelmor", information);
            else if (saveAs(saveKindInput))
                updateTitle();
            return true;
        case cmd::save:
            if (!documentOnly_) {
                // Stricter than the Save As commands: a paused program or a waiting request
                // refuses Save too, while Save As refuses only during execution.
                if (!checkNotRunning("save")) return true;
                // Save goes through saveAs(), so the dialog appears even for a file that already
                // has a name. The selected tab decides for the input file, current_ for the other
                // two.
                if (tabs_->selectedId() == inputTab) {
                    if (saveAs(saveKindInput)) updateTitle();
                } else if (current_ == draft_.get()) {
                    saveAs(saveKindDraft);
                } else {
                    saveAs(saveKindReport);
                }
            } else if (saveAs(saveKindReport)) {
                // saveAs() renews the title by itself only for the input file, so a document
                // window does it here.
                updateTitle();
            }
            return true;
        case cmd::saveReportAs:
        case cmd::saveDraftAs:
            if (documentOnly_) return true;
            if (run_.publishedExecuting)
                kit::showMessage("Cannot save while the program is running   ", "Pelmor", information);
            else
                saveAs(id == cmd::saveReportAs ? saveKindReport : saveKindDraft);
            return true;
        case cmd::print:
            printCommand();
            return true;
        case cmd::clearDraft:
            if (!documentOnly_) draft_->clearAll();
            return true;
        case cmd::run:
            if (memoryVeryLow()) {
                pressAndRelease(bar::pause);
                pressAndRelease(bar::run);
                return true;
            }
            // A paused program gets through as well, and run() resumes it. The button goes down
            // before run(), because run() lets it up again where it cannot start.
            if (!documentOnly_ && !run_.executing) {
                if (theProgBar) theProgBar->setButtonPressed(bar::run, true);
                run();
            }
            return true;
        case cmd::pause:
            if (memoryVeryLow()) {
                pressAndRelease(bar::pause);
                pressAndRelease(bar::run);
                return true;
            }
            if (documentOnly_) return true;
            if (run_.executing) {
                pause();
            } else if (!run_.paused) {
                pressAndRelease(bar::pause);
            } else if (theProgBar) {
                // Paused: the button stays down.
                theProgBar->setButtonPressed(bar::pause, false);
                theProgBar->setButtonPressed(bar::pause, true);
            }
            return true;
        case cmd::stop:
            // A waiting request counts as running, so a Run still held up by a busy document can
            // be stopped before it starts.
            if (!documentOnly_ && (run_.paused || run_.executing || run_.requestPending)) {
                const qString text = "Stop " + programName_.full + "?   ";
                if (kit::showMessage(text.c_str(), "Stop", kit::mb::yesNo | kit::mb::iconQuestion) ==
                    kit::answer::yes) {
                    if (current_) current_->update();
                    // Not forced: if a document is still laying out, the stop waits as a request.
                    endRun(false);
                }
            }
            return true;
        default:
            return documentCommand(id);
    }
}

// Returns false when neither view takes commands, which command() returns as its own result.
bool qProgram::documentCommand(int id) {
    if (inputIsCommandView()) return input_->handleCommand(id);
    if (documentIsCommandView()) return current_->onCommand(id);
    return false;
}

void qProgram::printCommand() {
    if (memoryVeryLow()) {
        pressAndRelease(bar::pause);
        pressAndRelease(bar::run);
        return;
    }
    if (!thePrintManager || !thePrintManager->hasPrinter()) {
        kit::showMessage("No Printers Installed!\nUse Operating System\nto install a printer.   ", "Print",
                         information);
        return;
    }
    if (documentOnly_) {
        report_->print(reportName_.name + reportName_.ext);
    } else if (inputIsCommandView()) {
        input_->printText(title().c_str());
    } else if (documentIsCommandView()) {
        current_->print(programName_.name + programName_.ext);
    }
    refreshPageGeometry();
}

void qProgram::inputFileCommand(int id) {
    // Without an input view there is no text a program could be reading, so only an existing one
    // is protected.
    if (input_ && run_.publishedExecuting) {
        kit::showMessage("Cannot open the Input file while the program is running   ", "Pelmor", information);
        return;
    }
    if (input_ && input_->isModified() &&
        kit::showMessage("Current Input File not Saved\nReplace anyway?", "Pelmor",
                         kit::mb::yesNo | kit::mb::iconQuestion) != kit::answer::yes)
        return;
    if (!input_) loadInputFile();
    // Locked while its text is replaced. The result of openInputFile() is not looked at, so the
    // steps below also unlock the editor after a cancelled dialog.
    input_->setEditable(false);
    if (id == cmd::newInputFile) {
        // With the name gone, the next save proposes the program's base name: "sums" gives
        // "sums.txt".
        inputName_.setName(nullptr);
        input_->clearAll();
    } else {
        openInputFile();
    }
    input_->invalidate(true);
    input_->update();
    tabs_->selectTab(inputTab);
    input_->setEditable(true);
    updateInputStatus();
}

bool qProgram::closeCheck(const char* caption) {
    // A nested run cannot be ended here: even endRun(true) would only record a stop request and
    // return, with the run still going. The close is therefore refused whatever the prompt
    // returns.
    if (executor_ && executor_->isInNestedRun()) {
        executor_->interruptPrompt("Cannot close - running process.", "Close");
        return false;
    }
    activate();
    // Must come before the input file question: saveInputFile() returns 0 while publishedExecuting
    // is set, which would refuse the close. Once agreed to, the program has ended, even if the
    // next question is cancelled.
    if (!documentOnly_ && !confirmCloseRunning()) return false;
    if (input_ && input_->isModified()) {
        qString text = "Input file ";
        // A file named data.txt gives "Input file data.txt has been changed."; without a name the
        // text reads "Input file has been changed."
        if (!inputName_.name.empty()) text += inputName_.full + " ";
        text += "has been changed.\nSave before closing?   ";
        const int answer = kit::showMessage(text.c_str(), caption, kit::mb::yesNoCancel | kit::mb::iconQuestion);
        if (answer == kit::answer::cancel) return false;
        if (answer == kit::answer::yes) {
            // An unnamed text needs the dialog. A result of 0, from a Cancel or a failed save,
            // keeps the window open so that the text is not lost.
            const int saved = inputName_.name.empty() ? saveAs(saveKindInput) : saveInputFile();
            if (!saved) return false;
        }
    }
    return true;
}

int qProgram::updateMenus() {
    if (!theMenuBar) return 1;
    kit::Menu& menu = *theMenuBar;
    if (documentOnly_) {
        // The document alone: no typing, no Draft, no input file.
        report_->updateMenus();
        // Comes after the Report has set its own items, so that these have the last word.
        for (int id : typingCommands) menu.enableItem(id, false);
        for (int id : {cmd::saveReportAs, cmd::saveDraftAs, cmd::newInputFile, cmd::openInputFile,
                       cmd::saveInputFileAs})
            menu.enableItem(id, false);
    } else {
        // The ranges are enabled whole and narrowed afterwards; otherwise an item disabled for one
        // view would stay so after a change to another.
        enableMenuRange(menu, 8201, 8213, true);
        enableMenuRange(menu, 8301, 8311, true);
        menu.enableItem(cmd::saveInputFileAs, input_ != nullptr);
        // Paused, Run is offered as the way to resume and Pause is not; with a run request
        // waiting, neither is.
        menu.enableItem(cmd::run, !(run_.executing || run_.runRequested));
        menu.enableItem(cmd::pause, !(run_.paused || run_.runRequested));
        if (inputIsCommandView()) {
            // The editor offers what it would do: Paste only with text on
            // the clipboard, nothing that changes the text while a program
            // reads it. Replace waits until nothing runs, is paused or is
            // asked for, as the bar's buttons do.
            input_->updateMenuItems();
            if (!isRunIdle())
                for (int id : {cmd::replace, cmd::replaceAgain}) menu.enableItem(id, false);
            disableMenuRange(menu, 8508, 8514);
        } else if (documentIsCommandView()) {
            current_->updateMenus();
            for (int id : typingCommands) menu.enableItem(id, false);
            // The view switches wait while the program prints, as the bar's
            // buttons do.
            enableMenuRange(menu, 8508, 8514, !run_.publishedExecuting);
        } else {
            // No view takes the view commands: none of them is offered.
            for (int id = 8201; id <= 8213; ++id)
                if (id != cmd::clearDraft && menu.hasItem(id)) menu.enableItem(id, false);
            for (int id = 8301; id <= 8311; ++id)
                if (menu.hasItem(id)) menu.enableItem(id, false);
            disableMenuRange(menu, 8508, 8514);
        }
    }
    if (!documentOnly_) menu.enableItem(cmd::printerSetup, !run_.publishedExecuting);
    // The bar offers what the menu offers.
    if (theProgBar)
        for (int b = 0; b < bar::count; ++b) {
            const int id = theProgBar->commandOf(b);
            // A button whose command has no menu item keeps its state, which is set elsewhere, as
            // by updateViewButtons().
            if (menu.hasItem(id)) theProgBar->enableButton(b, menu.isItemEnabled(id));
        }
    return 1;
}

bool qProgram::isWindowInFront() const { return active_ && frame_.activeChild() == this; }

bool qProgram::isInFront(const kit::Window& view) const { return isWindowInFront() && activeView_ == &view; }

// The menu and the bar are shared by the windows, so a window in the background must not write its
// states there.
void qProgram::refreshCommandStates() {
    if (isWindowInFront()) updateMenus();
}
