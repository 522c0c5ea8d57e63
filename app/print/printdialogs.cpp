/*
 * Builds the print dialog in its two layouts and the status box that a job runs under. The
 * dialog's handlers keep the range buttons and page fields in step, and the answer stays in
 * choice, fromText and toText for the print manager to read once the dialog closes. The status box
 * shows each page number as the page starts and passes it to the one watcher shared by the
 * program.
 */
#include "app/print/printdialogs.h"

#include <string>

#include "app/print/printmanager.h"
#include "core/draw/printerdisplay.h"
#include "kit/print/printsetup.h"

qPrintDlg::qPrintDlg(kit::Window* parent, qPrintManager& manager, int variant, const char* title)
    : qFormDialog(parent, 186, variant == 1 ? 112 : 96), manager_(manager) {
    addStaticText(-1, {6, 8, 30, 8}, "Printer:");
    addStaticText(printdlg::printerName, {38, 8, 142, 8}, "");
    // The editor's range Selection takes S: its Setup goes by T.
    addPushButton(printdlg::setup, {130, 20, 50, 14}, variant == 1 ? "&Setup..." : "Se&tup...");
    if (manager_.hasPrinter()) {
        showPrinterName();
        choice = printdlg::all;
    }
    if (variant == 1) {
        addGroupBox(printdlg::range, {6, 38, 118, 68}, "Range");
        addRadioButton(printdlg::all, {12, 50, 60, 10}, "&All");
        addRadioButton(printdlg::currentPage, {12, 62, 80, 10}, "&Current page");
        addRadioButton(printdlg::pages, {12, 74, 40, 10}, "&Pages");
        addStaticText(-2, {12, 90, 28, 8}, "&From:");
        addEditLine(printdlg::from, {40, 88, 24, 12}, &fromText, 10);
        addStaticText(-3, {68, 90, 22, 8}, "&To:");
        addEditLine(printdlg::to, {90, 88, 24, 12}, &toText, 10);
        bindRadioGroup({printdlg::all, printdlg::currentPage, printdlg::pages}, &choice);
        setHandler(printdlg::all, [this] { onRangeChoice(); });
        setHandler(printdlg::currentPage, [this] { onRangeChoice(); });
        setHandler(printdlg::pages, [this] { onPagesChoice(); });
        setFocusHandler(printdlg::from, [this] { onPageFieldFocus(); });
        setFocusHandler(printdlg::to, [this] { onPageFieldFocus(); });
    } else {
        addGroupBox(printdlg::range, {6, 38, 118, 52}, "Range");
        addRadioButton(printdlg::all, {12, 52, 60, 10}, "&All");
        addRadioButton(printdlg::selection, {12, 66, 60, 10}, "&Selection");
        bindRadioGroup({printdlg::all, printdlg::selection}, &choice);
    }
    addPushButton(1, {130, 42, 50, 14}, "OK", true);
    addPushButton(2, {130, 60, 50, 14}, "Cancel");
    setHandler(printdlg::setup, [this] { onSetup(); });
    setTitle(title);
    // Comes after the bindings, so that the controls can take their first values from choice,
    // fromText and toText.
    transferToControls();
    centerOnScreen();
}

void qPrintDlg::showPrinterName() {
    const qPrinterDisplay* printer = manager_.display();
    if (!printer) return;
    setControlText(printdlg::printerName, kit::shownPrinterName(*printer));
}

void qPrintDlg::onRangeChoice() {
    setControlText(printdlg::from, "");
    setControlText(printdlg::to, "");
    setChecked(printdlg::pages, false);
}

// Only moves the focus: the From field's focus handler, onPageFieldFocus, then sets the choice and
// the buttons.
void qPrintDlg::onPagesChoice() { focusControl(printdlg::from); }

// Entering either field picks the Pages range. That is no click on a radio button, so choice and
// the three buttons are set by hand.
void qPrintDlg::onPageFieldFocus() {
    choice = printdlg::pages;
    setChecked(printdlg::all, false);
    setChecked(printdlg::currentPage, false);
    setChecked(printdlg::pages, true);
}

void qPrintDlg::onSetup() {
    if (!manager_.hasPrinter()) return;
    // A new page reaches the documents on the screen as it reaches the
    // printed ones.
    if (manager_.setupPrinter(this)) manager_.printerChanged();
    showPrinterName();
}

qPrintStatusDlg::qPrintStatusDlg(kit::Window* parent, const char* documentName, int pageOffset)
    : kit::PrintJobDialog(parent, 160, 56), pageOffset_(pageOffset) {
    setTitle("Printing");
    addStaticText(-1, {6, 6, 40, 8}, "Printing");
    addStaticText(printdlg::documentName, {48, 6, 106, 8}, documentName ? documentName : "");
    addStaticText(-2, {6, 18, 40, 8}, "Page:");
    addStaticText(printdlg::pageNumber, {48, 18, 40, 8}, "");
    addPushButton(2, {55, 36, 50, 14}, "Cancel", true);
    // The flag lets runPrintJob tell a cancel from a failure and end without a message box.
    setHandler(2, [this] {
        cancelled_ = true;
        cancelJob();
    });
    centerOnScreen();
}

namespace {
// Made on first use, so a watcher can be set even while other static objects are still being
// initialised.
qPrintStatusWatcher& watcher() {
    static qPrintStatusWatcher w;
    return w;
}
}  // namespace

void setPrintStatusWatcher(qPrintStatusWatcher w) { watcher() = std::move(w); }

void qPrintStatusDlg::setPage(int page) {
    // Added in 64 bits so that the sum cannot overflow: with an offset of 4, page 1 shows as 5.
    const long long shown = static_cast<long long>(page) + pageOffset_;
    setControlText(printdlg::pageNumber, std::to_string(shown));
    if (watcher()) watcher()(*this, static_cast<int>(shown));
}
