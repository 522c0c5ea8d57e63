#include "document/window/document.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "core/runtime/memcheck.h"
#include "core/text/messages.h"
#include "document/embed/object.h"
#include "kit/controls/menu.h"
#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "text/editor/searchstate.h"
#include "text/input/searchdialogs.h"

qDocument::qDocument(kit::Window& parent, qDocHost* host, const qString& programFolder)
    : qDocEditor(parent, programFolder), host_(host) {}

qDocument::~qDocument() { setPrintTask(false); }

bool qDocument::hasCopyableSelection() {
    return !selectionEmpty() || (caret.selectedObject && caret.selectedObject->isSelected());
}

bool qDocument::refusedForMemory() {
    if (!refuseWhenMemoryVeryLow(memoryVeryLowEditorText, messageCaption, kit::mb::ok | kit::mb::iconHand,
                                 host_ ? host_->dialogOwner() : nullptr))
        return false;
    // The whole-page button shows the view's real state again.
    if (qDocBar* bar = host_ ? host_->bar() : nullptr) {
        bar->pressButton(bar::wholePage, docInfo.wholePageView == 0);
        bar->pressButton(bar::wholePage, docInfo.wholePageView != 0);
    }
    return true;
}

int qDocument::onCommand(int id) {
    switch (id) {
        case cmd::copy:
        case cmd::find:
        case cmd::findAgain:
        case cmd::goToPage:
        case cmd::viewRuler:
        case cmd::viewMargins:
        case cmd::viewWholePage:
            if (refusedForMemory()) return 1;
            break;
        default: break;
    }
    qDocBar* bar = host_ ? host_->bar() : nullptr;
    switch (id) {
        case cmd::copy: copyToClipboard(); return 1;
        case cmd::selectAll: selectAll(); return 1;
        case cmd::find: find(); return 1;
        case cmd::findAgain: findAgain(); return 1;
        case cmd::goToTop: goToDocumentStart(); return 1;
        case cmd::goToEnd: goToDocumentEnd(); return 1;
        case cmd::goToPage: goToPage(); return 1;
        case cmd::viewRuler: setRulerShown(!rulerShown); return 1;
        case cmd::viewMargins: requestMarginsView(!marginsView); return 1;
        case cmd::viewWholePage:
            if (bar) bar->pressButton(bar::wholePage, docInfo.wholePageView != 0);
            requestWholePageView(docInfo.wholePageView == 0);
            return 1;
        case cmd::viewSpecialCharacters:
            if (bar) bar->pressButton(bar::specialCharacters, docInfo.showSpecialChars != 0);
            requestSpecialChars(docInfo.showSpecialChars == 0);
            return 1;
        case cmd::unitsInch: setUnitsInch(true); return 1;
        case cmd::unitsCentimeters: setUnitsInch(false); return 1;
        default: return 0;
    }
}

int qDocument::updateMenus() {
    kit::Menu* menu = host_ ? host_->menu() : nullptr;
    if (!menu) return 0;
    const bool i = windowInteractive != 0;
    for (int id : {cmd::print, cmd::saveReportAs, cmd::saveDraftAs, cmd::selectAll})
        menu->enableItem(id, i);
    menu->enableItem(cmd::copy, i && hasCopyableSelection());
    for (int id = cmd::viewRuler; id <= cmd::unitsCentimeters; ++id)
        if (menu->hasItem(id)) menu->enableItem(id, i);
    menu->checkItem(cmd::viewRuler, rulerShown);
    menu->checkItem(cmd::viewMargins, marginsView);
    menu->checkItem(cmd::viewWholePage, docInfo.wholePageView != 0);
    menu->checkItem(cmd::viewSpecialCharacters, docInfo.showSpecialChars != 0);
    menu->checkItem(cmd::unitsInch, docInfo.unitsInch != 0);
    menu->checkItem(cmd::unitsCentimeters, docInfo.unitsInch == 0);
    return 0;
}

// --- find and go to page ---------------------------------------------------------------------------

void qDocument::find() {
    qFindDlg dialog(host_ ? host_->dialogOwner() : nullptr, {});
    updateWindow();
    if (dialog.result() == 1 && !searchState().findText.empty()) findAgain();
}

void qDocument::findAgain() {
    qSearchState& s = searchState();
    if (s.findText.empty()) {
        qFindDlg dialog(host_ ? host_->dialogOwner() : nullptr, {});
        if (dialog.result() != 1 || s.findText.empty()) return;
    }
    // A text pasted with a line break is searched up to the break.
    if (const std::size_t lf = s.findText.find('\n'); lf != qString::npos) s.findText.resize(lf);
    const bool up = s.findDirection == searchdir::up;
    if (findAndSelect(s.findText.c_str(), s.findWholeWord != 0, s.findMatchCase != 0, up, nullptr)) return;
    const qString text = "String '" + s.findText + "' not found" + "\n(searching" + (up ? " up)" : " down)  ");
    qIMessage(text.c_str(), "Find", host_ ? host_->dialogOwner() : nullptr);
}

void qDocument::goToPage() {
    qGotoPageDlg dialog(host_ ? host_->dialogOwner() : nullptr, {});
    if (dialog.result() != 1) return;
    // Read as the C library reads a number: what is none reads as 0.
    const long long page = static_cast<long long>(goToNumber(dialog.text())) - 1;
    qDocEditor::goToPage(static_cast<int>(std::max<long long>(page, INT32_MIN)));
}

// --- bar states --------------------------------------------------------------------------------------

// Copy is offered as the menu offers it: a selection to copy, while the
// document takes the user's commands.
void qDocument::selectionChanged() {
    if (qDocBar* bar = host_ ? host_->bar() : nullptr)
        bar->enableButton(bar::copy, windowInteractive && hasCopyableSelection());
}

void qDocument::refreshBarStates() {
    qDocBar* bar = host_ ? host_->bar() : nullptr;
    if (!bar) return;
    bar->enableButton(bar::copy, windowInteractive && hasCopyableSelection());
    bar->pressButton(bar::specialCharacters, docInfo.showSpecialChars != 0);
    bar->pressButton(bar::wholePage, docInfo.wholePageView != 0);
}

void qDocument::enableBarButtons() {
    qDocBar* bar = host_ ? host_->bar() : nullptr;
    if (!bar) return;
    if (!windowInteractive) {
        for (int b : {bar::print, bar::copy, bar::find, bar::findAgain}) bar->enableButton(b, false);
    } else {
        for (int b : {bar::print, bar::find, bar::findAgain}) bar->enableButton(b, true);
    }
}

void qDocument::refreshBar() {
    enableBarButtons();
    if (qDocBar* bar = host_ ? host_->bar() : nullptr)
        for (int b : {bar::save, bar::find, bar::findAgain}) bar->enableButton(b, true);
    if (windowInteractive && host_ && !host_->isActiveView(*this)) updateAllIndicators();
}

void qDocument::applySpecialChars(bool on) {
    qDocEditor::applySpecialChars(on);
    if (qDocBar* bar = host_ ? host_->bar() : nullptr) bar->pressButton(bar::specialCharacters, on);
}

void qDocument::applyWholePage(bool on) {
    qDocEditor::applyWholePage(on);
    if (qDocBar* bar = host_ ? host_->bar() : nullptr) bar->pressButton(bar::wholePage, on);
}

// --- focus, activation, interaction --------------------------------------------------------------------

int qDocument::handleFocus(bool gained) {
    if (gained) {
        refreshBar();
        if (host_) host_->setActiveView(*this);
        refreshBarStates();
        if (host_) host_->activateChild();
    }
    return qDocEditor::handleFocus(gained);
}

void qDocument::handleActivation(const kit::Activation& activation) {
    if (activation.active) {
        if (!hasFocus && exists()) setFocus();
        refreshBar();
        if (host_) host_->setActiveView(*this);
        // What the focus would show, shown whether or not it came: a box or
        // a menu may hold it while the window comes to the front.
        refreshBarStates();
        updateStatusText();
    }
    qDocEditor::handleActivation(activation);
}

void qDocument::setInteractive(bool on) {
    windowInteractive = on ? 1 : 0;
    setCaretEnabled(on);
    if (hasFocus) {
        enableBarButtons();
        if (on) updateAllIndicators();
    }
}

// --- printing ------------------------------------------------------------------------------------------

void qDocument::print(const qString& name) {
    if (!isIdle()) return;
    if (!host_ || !host_->hasPrinter()) return;
    qDocPrintChoice choice;
    if (!host_->printDialog(choice)) return;
    refreshPageGeometry();
    documentName = name;
    // The choices are this print's: a later Print dialog (of another
    // document) does not change what a pending print prints.
    printChoice = choice;
    // A run in this window would put its output into the pages being
    // printed: the print waits for it as for the layout.
    if (isBusy() || !windowInteractive) {
        printPending = 1;
        setPrintTask(true);
    } else {
        printNow();
    }
}

void qDocument::printNow() {
    printPending = 0;
    const auto less1 = [](std::int32_t n) { return n == INT32_MIN ? n : n - 1; };
    const int first = setPrintRange(printChoice.all, printChoice.currentPage, less1(printChoice.from),
                                    less1(printChoice.to));
    // A range whose first page lies past its last prints nothing: no job
    // at all, so no blank page and no file.
    if (!printRangeEmpty() && host_) {
        const qString title = "Document: " + documentName;
        host_->printJob(printable(), title.c_str(), first, printChoice.file);
    }
    endPrinting();
}

int qDocument::runPrintTask() {
    if (!printPending) {
        setPrintTask(false);
    } else if (!isBusy() && windowInteractive) {
        // Out of the idle list before the pages print: the job's status box
        // runs idle passes of its own.
        setPrintTask(false);
        printNow();
    }
    return 0;
}

void qDocument::setPrintTask(bool on) {
    if (on == (printTaskRegistered != 0)) return;
    kit::Application* app = kit::Application::instance();
    if (on) {
        if (!app) return;
        printTask_ = app->addIdleTask([this] { return runPrintTask(); });
        printTaskRegistered = 1;
    } else {
        if (app) app->removeIdleTask(printTask_);
        printTask_ = 0;
        printTaskRegistered = 0;
    }
}
