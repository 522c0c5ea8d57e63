/*
 * Opens a program or document file in its own window, then keeps the views, the title and the
 * frame's menus in step until it closes. The constructor calls openFile, which reads the file into
 * OpenedParts and passes it to openProgramBody or openDocumentBody; either one clears openStatus_
 * only as its last act before success. current_ is the document last chosen and stays set while
 * the input view is in front, whereas activeView_ is the view in front. tabChanged switches
 * between them and setActiveView records the result. The destructor frees the parts in a fixed
 * order because they point at each other.
 */
#include "program.h"

#include <cstdio>

#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "app/base/commands.h"
#include "app/base/views.h"
#include "app/files/progfile.h"
#include "app/services/appglobals.h"
#include "core/runtime/settings.h"
#include "core/streams/workpath.h"
#include "document/body/docmodel.h"
#include "interp/module/moduletree.h"
#include "interp/run/executor.h"
#include "kit/controls/tabcontrol.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"

namespace {

qString nameAndExtension(const qFileName& f) { return f.name + f.ext; }

}  // namespace

// What the reader hands over before the window takes it apart.
struct OpenedParts {
    // program.h names OpenedParts only as an incomplete type, so it can declare the two body
    // openers without including progfile.h.
    progfile::OpenedFile file;
};

qProgram::qProgram(qMDIAppFrame& frame, const qString& fileName, int untitledNumber, bool quiet)
    : qMDIChildFrame(frame), frame_(frame), untitledNumber_(untitledNumber) {
    // These defaults hold until openFile puts the header it read in their place; a file that fails
    // earlier leaves them standing.
    header_.setDefaults();
    importFlag_ = header_.flags & qProgFileHeader::flagImportsBesideFile;
    setIcon(3120);
    programName_.setPath(fileName.c_str());
    reportName_.setPath(fileName.c_str());
    draftName_.setPath(fileName.c_str());
    // Only a file that opened joins the recent files: the list is there to
    // open it again.
    if (openFile(quiet) && theSettings)
        theSettings->lastFiles.updateMenu(theFileMenu, cmd::firstRecentFile, programName_.full.c_str());
}

// A false return leaves openStatus_ nonzero, since statusOpening is still set; that is how the
// caller and the destructor know the window is incomplete. quiet silences only the two "File not
// found." boxes, not later failures.
bool qProgram::openFile(bool quiet) {
    if (programName_.name.empty()) {
        if (!quiet) showOpenError("File not found.");
        return false;
    }
    // Only a name that leads to nothing is "not found": one that cannot be
    // looked at (a folder on its way the user may not enter) is opened, to
    // say the system's reason.
    if (kit::fileIsMissing(programName_.full)) {
        if (!quiet) showOpenError("File not found.");
        return false;
    }

    tree_ = std::make_unique<qProgramTree>(programName_.full);
    progfile::OpenOptions options;
    options.makeModel = [this](const qString& folder) { return viewFactory().makeModel(*this, folder); };
    bool versionRefused = false;
    // Called from within readProgramFile, before the bodies are used. A version that is too new is
    // only noted here and told after the read; a sub-version mismatch shows its box at once.
    // Document-only files skip the sub-version test.
    options.acceptHeader = [&](const qProgFileHeader& h) {
        fileVersion_ = h.version;
        if (h.version > qProgFileHeader::newestVersion) {
            versionRefused = true;
            return false;
        }
        if (!h.isDocumentOnly() && h.subVersionTag != qProgFileHeader::currentSubVersionTag) {
            kit::showMessage(qProgFileHeader::mismatchText, qProgFileHeader::mismatchCaption,
                             kit::mb::ok | kit::mb::iconExclamation);
            return false;
        }
        return true;
    };
    OpenedParts parts{progfile::readProgramFile(*tree_, options)};
    progfile::OpenedFile& opened = parts.file;
    if (opened.headerRead) header_ = opened.header;
    if (!opened.fileOpened || !opened.headerRead) {
        // What is no ordinary file, or may not be read, is refused with
        // the system's reason or its kind's.
        showOpenError(opened.refusal.empty() ? "Read error." : opened.refusal.c_str());
        return false;
    }
    if (versionRefused) {
        showVersionError();
        return false;
    }
    // No box here: a refusal that is not about the version has already shown its own in
    // acceptHeader.
    if (opened.headerRefused) return false;
    // Taken again because header_ now holds the file's flags, not the defaults the constructor
    // saw.
    importFlag_ = header_.flags & qProgFileHeader::flagImportsBesideFile;
    return header_.isDocumentOnly() ? openDocumentBody(parts) : openProgramBody(parts);
}

bool qProgram::openProgramBody(OpenedParts& parts) {
    progfile::OpenedFile& opened = parts.file;
    if (untitledNumber_ == 0) {
        // A titled program gives its documents their own files beside it: sum.cvx leads to sum.rep
        // and sum.drf. An untitled one keeps the names set in the constructor.
        reportName_.setExtension(".rep");
        draftName_.setExtension(".drf");
    }
    if (opened.failureBits) {
        // The added bit shows in the box: 0x4000 | 0x40 is printed as [4040].
        openStatus_ |= statusProgramBody;
        // A module the verifier refused names itself; any other failure is
        // a read error.
        showOpenError(tree_->refusal.empty() ? "Read error." : tree_->refusal.c_str());
        return false;
    }
    tabs_ = std::make_unique<kit::TabControl>(*this, tabControlId);
    report_ = viewFactory().makeDocument(*this, std::move(opened.report));
    draft_ = viewFactory().makeDocument(*this, std::move(opened.draft));
    if (!tabs_ || !report_ || !draft_) openStatus_ |= statusNoViews;
    if (report_ && draft_) {
        // The executor gets the address of inputForExecutor_, not its value, so the pointer can be
        // set or cleared later without telling the executor. The Draft's output goes first, the
        // Report's second.
        executor_ = std::make_unique<qExecutor>(&draft_->outputTarget(), &report_->outputTarget(), &inputForExecutor_);
        executor_->programWindow = this;
    } else {
        openStatus_ |= statusNoExecutor;
    }
    // Any bit beside statusOpening means a part is missing. A document that could not be made sets
    // both statusNoViews and statusNoExecutor, so the box shows [4014].
    if (openStatus_ != statusOpening) {
        showOpenError("Memory allocation error.");
        return false;
    }
    // The check is needed because the destructor releases executor_ before tree_, which holds this
    // callback.
    tree_->resetRun = [this] {
        if (executor_) executor_->reset();
    };
    // Uses both documents unchecked: they were tested above, and the destructor frees the tree
    // before either of them.
    tree_->rebindObjects = [this] {
        report_->bindObjects();
        draft_->bindObjects();
    };

    for (const auto& [label, id] : {std::pair{"Input", inputTab}, {"Report", reportTab}, {"Draft", draftTab}})
        tabs_->addTab(label, id);
    if (header_.flags & qProgFileHeader::flagReportView) {
        current_ = report_.get();
        tabs_->selectTab(reportTab);
    } else {
        current_ = draft_.get();
        tabs_->selectTab(draftTab);
    }
    report_->deactivate();
    draft_->deactivate();
    // The program is set before bindObjects is called; the destructor keeps the same order with a
    // null program to undo the binding.
    report_->setProgram(tree_->rootRecord().proc);
    draft_->setProgram(tree_->rootRecord().proc);

    // The input file's name as stored, taken as data-file names are.
    if (fileVersion_ > 1600 && !opened.inputFile.empty())
        inputName_.setPath(resolveProgramPath(opened.inputFile, getDirectory()).c_str());

    // The objects bind to the program's variables once its code was read.
    if (tree_->code()) {
        report_->bindObjects();
        draft_->bindObjects();
    }
    layOut();
    loadInputFile();
    tabs_->selectTab(reportTab);
    current_ = report_.get();
    updateTitle();
    tabs_->show();
    report_->window().show();
    report_->window().setFocus();
    setActiveView(&report_->window());
    report_->setInitialScroll();
    draft_->setInitialScroll();
    // Cleared last, so 0 means that every step above was done. The destructor puts the file among
    // the recent files only in that case.
    openStatus_ = 0;
    return true;
}

// The single document is held in report_ and named by reportName_, even when the file is a Draft.
// tabs_, draft_ and executor_ stay null, which is why code shared by both kinds of window tests
// them.
bool qProgram::openDocumentBody(OpenedParts& parts) {
    progfile::OpenedFile& opened = parts.file;
    documentOnly_ = true;
    if (opened.failureBits) {
        openStatus_ |= statusDocumentBody;
        showOpenError("Read error.");
        return false;
    }
    report_ = viewFactory().makeDocument(*this, std::move(opened.document));
    if (!report_) {
        openStatus_ |= statusNoViews;
        showOpenError("Memory allocation error.");
        return false;
    }
    current_ = report_.get();
    report_->setDocumentOnly();
    layOut();
    updateTitle();
    report_->window().setFocus();
    report_->window().show();
    setActiveView(&report_->window());
    report_->setInitialScroll();
    openStatus_ = 0;
    return true;
}

void qProgram::layOut() {
    if (tabs_) tabs_->placeAsTopStrip(tabs_->preferredHeight());
    for (qDocView* d : {report_.get(), draft_.get()})
        if (d) d->window().placeToFill();
}

qProgram::~qProgram() {
    // The idle task goes first, so that no time slice of the program starts while its parts are
    // being taken down.
    setRunIdle(false);
    if (executor_) executor_->reset();
    if (openStatus_ == 0 && !programName_.name.empty() && theSettings)
        theSettings->lastFiles.updateMenu(theFileMenu, cmd::firstRecentFile, programName_.full.c_str());
    destroyWindow();
    // Cleared before the input view is freed, because the executor still holds the address of this
    // pointer and would otherwise see a dangling editor.
    inputForExecutor_ = nullptr;
    input_.reset();
    // The documents' objects let go of the program's variables before the
    // code goes; the executor goes before the code it ran.
    for (qDocView* d : {report_.get(), draft_.get()}) {
        if (!d) continue;
        d->setProgram(nullptr);
        d->bindObjects();
    }
    executor_.reset();
    tree_.reset();
    draft_.reset();
    report_.reset();
    if (tabs_) tabs_->removeAllTabs();
    tabs_.reset();
}

bool qProgram::hasCode() const { return tree_ && tree_->code(); }

// --- views --------------------------------------------------------------------------

kit::Window* qProgram::inputWindow() const { return input_ ? &input_->window() : nullptr; }

kit::Window* qProgram::currentWindow() const { return current_ ? &current_->window() : nullptr; }

// The test of input_ matters: without an input view inputWindow() is null, and so is activeView_
// before the first view is set, and the two would compare equal.
bool qProgram::inputIsActiveView() const { return input_ && activeView_ == inputWindow(); }

// Yields the input view, the current document or null, and no other window. Focus wins even when
// this window is not the active one; without focus the window must be active.
kit::Window* qProgram::commandView() const {
    if (input_ && input_->window().hasFocus()) return inputWindow();
    if (current_ && current_->window().hasFocus()) return currentWindow();
    if (!isActive() || !activeView_) return nullptr;
    return activeView_ == inputWindow() || activeView_ == currentWindow() ? activeView_ : nullptr;
}

// As in inputIsActiveView, input_ is tested first so that two null pointers do not count as a
// match.
bool qProgram::inputIsCommandView() const { return input_ && commandView() == inputWindow(); }

bool qProgram::documentIsCommandView() const { return current_ && commandView() == currentWindow(); }

void qProgram::resendActivation() {
    // An active window is told again; another one is made active.
    if (isActive() && frame_.activeChild() == this)
        mdiActivate(true);
    else
        activate();
}

void qProgram::showView(kit::Window& view) {
    view.show();
    resendActivation();
    view.setFocus();
    setActiveView(&view);
    // Must follow setActiveView, since the title depends on whether the input view is the active
    // one.
    updateTitle();
}

// Acts on the tab control's selection; a negative id stands for the input view. Reselecting the
// view already in front does nothing, and neither does choosing a view the window lacks.
void qProgram::tabChanged() {
    if (!tabs_) return;
    const int id = tabs_->selectedId();
    if (id < 0) {
        if (!input_ || inputIsActiveView()) return;
        if (current_) {
            current_->deactivate();
            current_->window().hide();
        }
        showView(input_->window());
        return;
    }
    qDocView* chosen = id == reportTab ? report_.get() : draft_.get();
    if (!chosen) return;
    const bool inputWasActive = inputIsActiveView();
    if (inputWasActive) {
        input_->deactivate();
        input_->window().hide();
        // current_ kept its document while the input was in front. Going from Input back to that
        // document only shows it again; going to the other one, say from Input to Draft with the
        // Report current, falls through to hide the Report and change current_.
        if (chosen == current_) {
            showView(current_->window());
            return;
        }
    } else if (chosen == current_) {
        return;
    }
    if (current_) {
        current_->deactivate();
        current_->window().hide();
    }
    current_ = chosen;
    current_->window().show();
    if (isActive()) resendActivation();
    current_->window().setFocus();
    setActiveView(&current_->window());
    updateTitle();
}

void qProgram::setActiveView(kit::Window* view) {
    if (!view) return;
    if (documentOnly_) {
        if (report_) report_->activate();
    } else if (activeView_ && activeView_ == currentWindow()) {
        current_->activate();
    } else if (input_) {
        input_->activate();
    }
    // Stored before the calls below, because clearInputStatus decides by activeView_ whether the
    // modified mark must go.
    activeView_ = view;
    // The Search menu is the window's in front (a window behind becomes it
    // below, and comes back here).
    if (isWindowInFront()) {
        if (view != currentWindow())
            showGoToLineItem();
        else
            showGoToPageItem();
    }
    updateViewButtons(view);
    clearInputStatus();
    if (!isActive()) activate();
    refreshCommandStates();
}

void qProgram::clearInputStatus() {
    // What the input editor wrote into the status bar is its own: it goes
    // when another view or window is shown (the editor writes it again
    // when it comes back).
    if (theStatusBar && isWindowInFront() && activeView_ && activeView_ != inputWindow())
        theStatusBar->clearModified();
}

void qProgram::deactivateViews() {
    if (input_) input_->deactivate();
    if (current_) current_->deactivate();
}

void qProgram::minimize() { show(kit::showcmd::minimisedNoActivate); }

// --- window events ----------------------------------------------------------------

void qProgram::activationChanged(kit::ChildWindow* activated, kit::ChildWindow* deactivated) {
    if (activated == this)
        mdiActivate(true);
    else if (deactivated == this)
        mdiActivate(false);
}

// Runs on gaining and on losing activation. Both pass the news to the view in front, but only a
// gain touches the menus, the program bar and the frame's active child.
void qProgram::mdiActivate(bool active) {
    active_ = active;
    if (active && theMenuBar) {
        enableMenuRange(*theMenuBar, 8101, 8154, true);
        enableMenuRange(*theMenuBar, 8201, 8213, true);
        enableMenuRange(*theMenuBar, 8301, 8311, true);
        enableMenuRange(*theMenuBar, 9501, 9599, true);
        if (!documentOnly_) {
            enableMenuRange(*theMenuBar, 8401, 8416, true);
            updateRunUi();
        } else {
            // Comes after the ranges above are enabled, so that none of them can turn the item on
            // again in a document window.
            theMenuBar->enableItem(cmd::clearDraft, false);
            disableMenuRange(*theMenuBar, 8401, 8416);
            if (theProgBar) {
                theProgBar->enableButton(bar::find, true);
                theProgBar->enableButton(bar::findAgain, true);
                theProgBar->setButtonPressed(bar::run, false);
                theProgBar->enableButton(bar::run, false);
                theProgBar->setButtonPressed(bar::pause, false);
                theProgBar->enableButton(bar::pause, false);
                theProgBar->enableButton(bar::stop, false);
                theProgBar->enableButton(bar::save, true);
            }
            showGoToPageItem();
        }
    }
    if (active) clearInputStatus();
    if (kit::Window* view = activeView_) {
        if (input_ && view == inputWindow()) input_->handleActivation(active);
        else if (current_ && view == currentWindow()) current_->handleActivation(active);
    }
    if (active) {
        // The frame learns its active child before the refresh, which works only for the active
        // window.
        frame_.setActiveChild(this);
        refreshCommandStates();
    }
}

// The window itself does not keep the keyboard: focus it receives is passed to the view in front,
// after the window is made active if the frame had another child.
void qProgram::focusChanged(bool gained) {
    if (!gained) return;
    if (frame_.activeChild() != this) activate();
    if (activeView_) activeView_->setFocus();
}

void qProgram::sizeChanged(int width, int height) {
    if (input_) {
        input_->invalidate(true);
        input_->update();
    }
    if (current_) {
        current_->invalidate(true);
        current_->update();
    }
}

bool qProgram::closeRequested() {
    if (!closeCheck("Close")) return false;
    frame_.childClosed(this);
    // The window owns itself here, so the frame is told first and no member may be used after
    // this.
    delete this;
    return true;
}

// --- the frame's calls --------------------------------------------------------------

qString qProgram::printFileProposal() const {
    const qFileName& file = documentOnly_ ? reportName_ : programName_;
    return (file.name.empty() ? file.drive + file.dir + "*" : file.base) + ".pdf";
}

qString printFileProposal(const qMDIChildFrame& owner) {
    const auto* program = dynamic_cast<const qProgram*>(&owner);
    return program ? program->printFileProposal() : qString("*.pdf");
}

qString qProgram::getDirectory() const {
    qString folder = programName_.drive + programName_.dir;
    if (folder.empty()) folder = kit::currentFolder();
    return folder;
}

void qProgram::rememberForRestart() {
    // Untitled programs are left out, and once the list holds kMax entries further programs are
    // not added.
    if (untitledNumber_ != 0 || !theSettings) return;
    if (theSettings->lastPrograms.count < qLastPrograms::kMax) theSettings->lastPrograms.add(programName_.full);
}

void qProgram::refreshPageGeometry() {
    // Pages keep their geometry while the program is executing, so its output is not laid out anew
    // in the middle of a run.
    if (run_.executing) return;
    for (qDocView* d : {report_.get(), draft_.get()})
        if (d) d->refreshPageGeometry();
}

void qProgram::repaintDocuments() {
    for (qDocView* d : {report_.get(), draft_.get()})
        if (d) d->invalidate(true);
}

void qProgram::applyColorOptions() {
    if (input_) input_->noteOptionsChanged();
    // This calls the view's applyDocumentOptions, whereas this class's own method of that name
    // calls onOptionsChanged; the two are different entry points of the view.
    for (qDocView* d : {report_.get(), draft_.get()})
        if (d) d->applyDocumentOptions();
}

void qProgram::resetDocumentFonts() {
    for (qDocView* d : {report_.get(), draft_.get()})
        if (d) d->resetFonts();
}

void qProgram::applyEditorOptions() {
    if (input_) input_->applyOptions();
}

void qProgram::applyDocumentOptions() {
    for (qDocView* d : {report_.get(), draft_.get()})
        if (d) d->onOptionsChanged();
}

// --- title and open failures ------------------------------------------------------------

void qProgram::updateTitle() {
    const qFileName& f = documentOnly_ ? reportName_ : programName_;
    qString title;
    // With the input in front the title reads like "sum.cvx: input file - data.txt (in
    // C:\work\)*", the star marking unsaved changes. inputIsActiveView has already made sure that
    // input_ is not null.
    if (!documentOnly_ && inputIsActiveView()) {
        title = nameAndExtension(f) + ": input file";
        if (!inputName_.name.empty())
            title += " - " + nameAndExtension(inputName_) + " (in " + inputName_.drive + inputName_.dir + ")";
        if (input_->isModified()) title += "*";
    } else {
        if (documentOnly_) title = "Document - ";
        title += nameAndExtension(f) + " (in " + f.drive + f.dir + ")";
    }
    setTitle(title);
}

void qProgram::showOpenError(const char* reason) {
    char status[16];
    // Hexadecimal, padded to four places; a 32-bit value needs at most eight digits, so the buffer
    // is large enough.
    std::snprintf(status, sizeof status, "%4x", static_cast<unsigned>(openStatus_));
    const qString text =
        "Unable to open " + nameAndExtension(programName_) + ": " + reason + "\n[" + status + "]   ";
    kit::showMessage(text.c_str(), "Pelmor", kit::mb::ok | kit::mb::iconExclamation);
}

// fileVersion_ was stored by acceptHeader even though the header was refused. The temporary text
// lives until showOpenError returns.
void qProgram::showVersionError() { showOpenError(qProgFileHeader::newerVersionText(fileVersion_).c_str()); }
