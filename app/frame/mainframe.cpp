#include "mainframe.h"

#include <algorithm>
#include <cstdio>

#include "app/bars/progbar.h"
#include "app/bars/splash.h"
#include "app/bars/statusbar.h"
#include "app/base/commands.h"
#include "app/files/pictures.h"
#include "app/options/options.h"
#include "app/print/printmanager.h"
#include "app/program/program.h"
#include "app/services/appglobals.h"
#include "core/runtime/memcheck.h"
#include "core/runtime/settings.h"
#include "equation/engine.h"
#include "kit/controls/menu.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/system/signals.h"
#include "kit/window/cursor.h"

namespace {

// Double quotes at both ends of a text go.
std::string withoutQuotes(std::string text) {
    const std::size_t first = text.find_first_not_of('"');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of('"');
    return text.substr(first, last - first + 1);
}

}  // namespace

qMain::qMain(const std::string& commandLine, const std::string& unnamable) : qMDIAppFrame(title) {
    if (kit::Application* app = kit::Application::instance()) app->setMainFrame(this);
    commandLine_ = withoutQuotes(commandLine);
    unnamableCommandLine_ = withoutQuotes(unnamable);
    if (unnamableCommandLine_.empty() && !commandLine_.empty())
        kit::absoluteFileName(commandLine_, &unnamableCommandLine_);
    // Refused: the start goes on as without a file.
    if (!unnamableCommandLine_.empty()) commandLine_.clear();
    startUp();
}

void qMain::startUp() {
    // The splash shows while everything is made and the programs open
    // beneath it; a one-shot timer takes it away a second after it came.
    registerAppPictures();
    splash_ = std::make_unique<qLogoDlg>(this);
    splashTimer_ = kit::startTimer(
        splashMs,
        [this] {
            splashTimer_ = 0;
            splash_.reset();
            startPlaces_.clear();
        },
        false);
    // The print system's library, made ready with the printer, ignores
    // SIGPIPE: caught instead, it is at its default again in the programs
    // a user library starts.
    const kit::SignalsIgnoredBy printSystem;
    initStatus_ = createAppGlobals(*this);
    printSystem.catchTheirs();
    if (initStatus_ == 0) setMenuBar(theMenuBar);
    loadAccelerators();
    setIcon(3110);
    if (initStatus_ != 0) {
        char bits[16];
        std::snprintf(bits, sizeof bits, "%4x", static_cast<unsigned>(initStatus_));
        const std::string text = std::string("Error while initializing ") + "Pelmor" + ": Quitting!" + "\n[" + bits + "]   ";
        kit::showMessage(text.c_str(), "Pelmor", kit::mb::ok | kit::mb::iconHand);
        quitApplication();
        return;
    }
    help_.setPath(theSettings->progDir);
    thePrintManager->setPrinterChangeHandler([this] { notePrinterChanged(); });
    theMenuBar->routeRange(cmd::firstRecentFile, cmd::lastRecentFile, [this](int id) { openRecentFile(id); });
    theMenuBar->setOpeningHook([this](kit::Menu& menu) { menuOpening(menu); });
    requestUIUpdate();
    placeFromOptions();
    applyBarVisibility();
    doPendingUIUpdate();
    reopenPrograms();
    // Where the command line's file would have opened, last of all.
    if (!unnamableCommandLine_.empty()) refuseName(unnamableCommandLine_);
    qProgram* active = activeProgram();
    openFolder_ = !active || active->untitledNumber() != 0 ? theSettings->progDir + "Samples/" : active->getDirectory();
    if (theProgBar) theProgBar->show();
    // The splash stays above the frame that came up beneath it.
    if (splash_) splash_->show();
}

qMain::~qMain() {
    setIdleHandler(false);
    if (splashTimer_) kit::stopTimer(splashTimer_);
    splash_.reset();
    // Windows still open (the frame went without Exit) go first: they write
    // into the settings as they close.
    while (!programs_.empty()) {
        qProgram* p = programs_.back();
        programs_.pop_back();
        delete p;
    }
    activeProgram_ = nullptr;
    help_.quit();
    destroyAppGlobals();
    if (kit::Application* app = kit::Application::instance(); app && app->mainFrame() == this)
        app->setMainFrame(nullptr);
}

void qMain::quitApplication() {
    if (kit::Application* app = kit::Application::instance()) app->quit(0);
}

void qMain::placeFromOptions() {
    const qDesktopOptions& o = *theDesktopOptions;
    // The frame comes back on the screen it was left on, maximised there
    // when it was (its normal rectangle lies on that screen), its contents
    // where they were: the rectangle is stored and applied without the
    // window manager's decorations. Whether its title bar lies on the
    // monitors, and whether they show all of it, is judged with the
    // decorations the window manager gives, asked now, or as they were
    // kept with the rectangle.
    if (o.frameDecorations) keepDecorations(*o.frameDecorations);
    bool onScreen = true;
    const kit::Rect r = o.openingRect(decorations(), &onScreen);
    const bool maximised = o.frameMaximised != 0 || !onScreen;
    placeContent(r);
    show(maximised ? kit::showcmd::maximised : kit::showcmd::restore);
}

void qMain::reopenPrograms() {
    const qLastPrograms& remembered = theSettings->lastPrograms;
    // Copied: opening windows must not change the list being walked.
    std::vector<qString> paths(remembered.paths, remembered.paths + remembered.count);
    const bool haveFile = !commandLine_.empty();
    bool opened = false;
    if (!paths.empty()) {
        // The active program was written first: it opens last and stays
        // active. The command line's file opens last of all.
        for (auto p = paths.rbegin(); p != paths.rend(); ++p) {
            if (haveFile && *p == commandLine_) continue;
            if (openProgram(*p, haveFile, true)) opened = true;
        }
        if (haveFile) {
            cascadeX_ = cascadeY_ = 0;
            if (openProgram(commandLine_, false, false)) opened = true;
        }
    }
    if (paths.empty() || !opened) openProgram(commandLine_, false, true);
}

void qMain::refuseName(const std::string& unnamable) {
    kit::showMessage(kit::unnamableNameText(unnamable).c_str(), "Pelmor", kit::mb::ok | kit::mb::iconExclamation);
}

// --- program windows ---------------------------------------------------------------

bool qMain::checkMemory() {
    return refuseWhenMemoryVeryLow(memoryVeryLowText, "Pelmor", kit::mb::ok | kit::mb::iconHand);
}

bool qMain::isProgram(const qMDIChildFrame* child) const {
    return std::find(programs_.begin(), programs_.end(), child) != programs_.end();
}

qProgram* qMain::activeProgram() const {
    kit::ChildWindow* child = activeChild();
    for (qProgram* p : programs_)
        if (p == child) return p;
    return nullptr;
}

int qMain::nextUntitledNumber() const {
    int highest = 0;
    for (const qProgram* p : programs_) highest = std::max(highest, p->untitledNumber());
    return highest + 1;
}

bool qMain::openProgram(const qString& name, bool minimised, bool quiet) {
    if (checkMemory()) return true;
    if (uiUpdatePending_) {
        kit::beep();
        return true;
    }
    const kit::Rect client = mdiWorkspaceRect();
    if (cascadeX_ > 60) cascadeX_ = cascadeY_ = 0;
    const kit::Rect place{cascadeX_, cascadeY_, client.width() + cascadeX_ - 60, client.height() + cascadeY_ - 60};
    std::string unnamable;
    const qString path = kit::absoluteFileName(name, &unnamable);
    if (!unnamable.empty()) {
        if (!quiet) refuseName(unnamable);
        return false;
    }
    qProgram* program = nullptr;
    {
        const kit::WaitCursor wait;
        program = new qProgram(*this, path, path.empty() ? nextUntitledNumber() : 0, quiet);
        if (program->openStatus() != 0) {
            // It has said why.
            delete program;
            return false;
        }
        program->move(place);
        if (splash_) startPlaces_.push_back(StartPlace{program, place, cascadeX_});
        programs_.push_back(program);
        cascadeX_ += 20;
        cascadeY_ += 20;
    }
    if (!minimised) {
        program->show(kit::showcmd::noActivate);
        program->activate();
    } else {
        program->hide();
        program->minimize();
        // A new child is the MDI client's active one until another comes:
        // when nothing opens after it, the bar and the menus are its own.
        program->activate();
    }
    return true;
}

void qMain::removeProgram(qProgram* program) {
    programs_.erase(std::remove(programs_.begin(), programs_.end(), program), programs_.end());
    startPlaces_.erase(std::remove_if(startPlaces_.begin(), startPlaces_.end(),
                                      [program](const StartPlace& s) { return s.program == program; }),
                       startPlaces_.end());
    if (activeProgram_ == program) activeProgram_ = nullptr;
}

bool qMain::closeAll(const char* caption, bool remember) {
    qProgram* active = nullptr;
    if (remember) {
        theSettings->lastPrograms.clear();
        active = activeProgram();
        if (active) {
            if (!active->closeCheck(caption)) return false;
            active->rememberForRestart();
        }
    }
    while (!programs_.empty()) {
        qProgram* p = programs_.front();
        if (!remember || p != active) {
            if (!p->closeCheck(caption)) return false;
            if (remember) p->rememberForRestart();
        }
        removeProgram(p);
        delete p;
    }
    requestUIUpdate();
    return true;
}

bool qMain::exit() {
    if (!closeAll("Exit", true)) return false;
    help_.quit();
    quitApplication();
    return true;
}

void qMain::setActiveChild(qMDIChildFrame* child) {
    qProgram* program = nullptr;
    for (qProgram* p : programs_)
        if (p == child) program = p;
    if (program != activeProgram_ && activeProgram_ && isProgram(activeProgram_)) activeProgram_->deactivateViews();
    activeProgram_ = program;
    qMDIAppFrame::setActiveChild(child);
}

void qMain::childClosed(qMDIChildFrame* child) {
    for (qProgram* p : programs_)
        if (p == child) {
            removeProgram(p);
            break;
        }
    if (activeChild_ == child) activeChild_ = nullptr;
    if (programs_.empty()) requestUIUpdate();
}

// --- deferred updates ---------------------------------------------------------------

void qMain::requestUIUpdate() {
    uiUpdatePending_ = true;
    setIdleHandler(true);
    activeProgram_ = nullptr;
    showGoToLineItem();
    cascadeX_ = cascadeY_ = 0;
}

void qMain::setIdleHandler(bool on) {
    kit::Application* app = kit::Application::instance();
    if (on == idleInstalled_ || !app) return;
    if (on)
        idleTask_ = app->addIdleTask([this] { return idleUpdate(); });
    else
        app->removeIdleTask(idleTask_);
    idleInstalled_ = on;
}

int qMain::idleUpdate() {
    if (uiUpdatePending_) doPendingUIUpdate();
    if (printerChanged_) {
        for (qProgram* p : programs_) p->refreshPageGeometry();
        printerChanged_ = false;
    }
    setIdleHandler(false);
    return 0;
}

void qMain::doPendingUIUpdate() {
    if (!uiUpdatePending_) return;
    disableProgramCommands();
    uiUpdatePending_ = false;
}

void qMain::disableProgramCommands() {
    if (theMenuBar) {
        kit::Menu& m = *theMenuBar;
        disableMenuRange(m, 8101, 8154);
        disableMenuRange(m, 8201, 8213);
        disableMenuRange(m, 8301, 8311);
        disableMenuRange(m, 8401, 8416);
        disableMenuRange(m, 8508, 8514);
        disableMenuRange(m, 9501, 9599);
        m.enableItem(cmd::open, true);
        m.enableItem(cmd::printerSetup, true);
        m.enableItem(cmd::exit, true);
        enableMenuRange(m, cmd::firstRecentFile, cmd::lastRecentFile, true);
    }
    if (theProgBar) {
        theProgBar->releaseAndDisableAll();
        theProgBar->enableButton(bar::open, true);
        theProgBar->enableButton(bar::help, true);
    }
    if (theStatusBar) theStatusBar->clearAll();
}

// --- commands ----------------------------------------------------------------------------

bool qMain::command(int id, int notification) {
    switch (id) {
        case cmd::open:
            if (!checkMemory()) showOpenDialog();
            return true;
        case cmd::closeAll:
            closeAll("Close All", false);
            return true;
        case cmd::printerSetup:
            if (!checkMemory()) setupPrinter();
            return true;
        case cmd::exit:
            exit();
            return true;
        case cmd::editorOptions:
            if (!checkMemory() && theEditorOptions->edit())
                for (qProgram* p : programs_) p->applyEditorOptions();
            return true;
        case cmd::documentOptions:
            if (!checkMemory() && theDocumentOptions->edit())
                for (qProgram* p : programs_) p->applyDocumentOptions();
            return true;
        case cmd::viewProgramBar:
            if (checkMemory()) return true;
            theDesktopOptions->programBarShown = theDesktopOptions->programBarShown ? 0 : 1;
            theMenuBar->checkItem(cmd::viewProgramBar, theDesktopOptions->programBarShown != 0);
            applyProgBarVisibility();
            return true;
        case cmd::viewStatusBar:
            if (checkMemory()) return true;
            theDesktopOptions->statusBarShown = theDesktopOptions->statusBarShown ? 0 : 1;
            theMenuBar->checkItem(cmd::viewStatusBar, theDesktopOptions->statusBarShown != 0);
            applyStatusBarVisibility();
            return true;
        case cmd::cascade:
            cascade();
            return true;
        case cmd::tile:
            tile();
            return true;
        case cmd::minimizeAll:
            for (qProgram* p : programs_) p->minimize();
            return true;
        case cmd::arrangeIcons:
            arrangeIcons();
            return true;
        case cmd::helpContents:
            help_.showContents();
            return true;
        case cmd::helpSearch:
            help_.search();
            return true;
        case cmd::about: {
            qAboutDlg about(this);
            return true;
        }
        default:
            return false;
    }
}

void qMain::setupPrinter() {
    if (!thePrintManager || !thePrintManager->hasPrinter()) {
        kit::showMessage("No Printers Installed!\nUse Operating System\nto install a printer.", "Printer Setup",
                         kit::mb::ok | kit::mb::iconInformation);
        return;
    }
    thePrintManager->setupPrinter(this);
    notePrinterChanged();
}

void qMain::notePrinterChanged() {
    // The program windows read the printer's page geometry again on the
    // next idle pass.
    printerChanged_ = true;
    setIdleHandler(true);
}

void qMain::showOpenDialog() {
    kit::FileDialogRequest request;
    request.title = "Open";
    request.initialName = openFolder_ + "*.cvx;*.cvp";
    request.filters = {{"Executable (*.cvx)", "*.cvx"},
                       {"Program (*.cvp)", "*.cvp"},
                       {"Report (*.rep)", "*.rep"},
                       {"Draft (*.drf)", "*.drf"},
                       {"All (*.*)", "*.*"}};
    request.initialFilter = openExtension_ == ".cvp" ? 1 : 0;
    request.defaultExtension = ".cvp";
    for (;;) {
        const kit::FileChoice choice = kit::openFileDialog(request);
        if (!choice.chosen || choice.path.empty()) return;
        const qFileName chosen(nullptr, choice.path.c_str());
        openFolder_ = chosen.drive + chosen.dir;
        openExtension_ = chosen.ext;
        if (openProgram(choice.path, false, false)) return;
        request.initialName = choice.path;
    }
}

void qMain::openRecentFile(int id) {
    if (!theSettings) return;
    // Copied: a window that opens moves its name up the list.
    const qString name = theSettings->lastFiles.at(id - cmd::firstRecentFile);
    // A file that is gone leaves the list when it fails to open (its window
    // has said why). One that is there and still failed (damaged, on a
    // share that does not answer, a library it needs not built yet) stays,
    // to be opened once it can be.
    if (!openProgram(name, false, false) && kit::fileIsMissing(name))
        theSettings->lastFiles.remove(theFileMenu, cmd::firstRecentFile, name);
}

void qMain::menuOpening(kit::Menu&) {
    theMenuBar->checkItem(cmd::viewProgramBar, theDesktopOptions->programBarShown != 0);
    theMenuBar->checkItem(cmd::viewStatusBar, theDesktopOptions->statusBarShown != 0);
    if (qProgram* p = activeProgram()) p->updateMenus();
}

// --- frame events ---------------------------------------------------------------------------

void qMain::recordFrame() {
    // The frame's contents, without the window manager's decorations: the
    // rectangle it is placed by at the next start. The decorations go with
    // it once a window manager has told them.
    if (!theDesktopOptions) return;
    const kit::Margins d = decorations();
    theDesktopOptions->setFrame(isMaximised(), exists() ? contentRect() : kit::Rect{}, d);
    if (decorationsKnown()) theDesktopOptions->frameDecorations = d;
}

void qMain::sizeChanged(int, int) {
    recordFrame();
    placeStartWindows();
}

void qMain::placeStartWindows() {
    const kit::Rect client = mdiWorkspaceRect();
    for (auto s = startPlaces_.begin(); s != startPlaces_.end();) {
        // One the user moved, sized, maximised or minimised stays as it is.
        if (s->program->placedRect() != s->place || s->program->isMaximised() || s->program->isMinimised()) {
            s = startPlaces_.erase(s);
            continue;
        }
        s->place = kit::Rect{s->offset, s->offset, client.width() + s->offset - 60, client.height() + s->offset - 60};
        s->program->move(s->place);
        ++s;
    }
}

void qMain::moved() { recordFrame(); }

bool qMain::closeRequested() {
    if (!closeAll("Exit", true)) return false;
    help_.quit();
    quitApplication();
    return true;
}

bool qMain::queryEndSession() {
    // The session ends as Exit does; a window that refuses keeps it going.
    return closeRequested();
}

void qMain::fontsChanged() {
    rebuildFontNameList();
    if (theEqEditor) theEqEditor->setFont();
    for (qProgram* p : programs_) p->resetDocumentFonts();
}

void qMain::colorsChanged() {
    if (theDocumentOptions) theDocumentOptions->apply();
    for (qProgram* p : programs_) p->applyColorOptions();
    if (theProgBar) theProgBar->updateSysColors();
    if (theStatusBar) theStatusBar->updateSysColors();
}

// --- the application's start ------------------------------------------------------------------

CommandLine commandLineOf(int argc, char** argv) {
    std::string bytes;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) bytes += ' ';
        bytes += argv[i];
    }
    bool exact = true;
    CommandLine line;
    line.text = kit::nameFromFileSystem(bytes, &exact);
    if (!exact) {
        line.text.clear();
        line.unnamable = bytes;
    }
    return line;
}

int appMain(const CommandLine& commandLine) {
    kit::Application* app = kit::Application::instance();
    if (!app) return 1;
    auto frame = std::make_unique<qMain>(commandLine.text, commandLine.unnamable);
    const int status = app->run();
    frame.reset();
    return status;
}
