/*
 * Stands between one qEditor and the program window that hosts it. The editor calls back through
 * qEditorHost: news of the caret, messages, the modified mark and bar buttons is dropped unless
 * isInFront() holds, while menu items, the title and the active view pass without that test.
 * Printing takes two calls in order: printDialog settles the choices and leaves the output file in
 * printFile_, then printJob hands that name to the print manager.
 */
#include "inputeditor.h"

#include <cstdio>

#include "app/services/appglobals.h"
#include "app/base/bases.h"
#include "app/options/options.h"
#include "app/print/printmanager.h"
#include "program.h"
#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "core/streams/stream.h"
#include "kit/controls/menu.h"

qInputEditorView::qInputEditorView(qMDIChildFrame& owner) : owner_(owner) {
    qEditorHost& host = *this;
    editor_ = std::make_unique<qEditor>(owner, host, 0, 0);
}

qInputEditorView::~qInputEditorView() { editor_.reset(); }

void qInputEditorView::handleActivation(bool active) {
    kit::Activation activation;
    activation.active = active;
    editor_->handleActivation(activation);
}

// Default values stand until theEditorOptions exists and is marked valid. The undo depth comes
// from its field named reserved.
qEditorOptionValues qInputEditorView::editorOptions() {
    qEditorOptionValues values;
    if (theEditorOptions && theEditorOptions->valid) {
        values.font = theEditorOptions->regularFont;
        values.font2 = theEditorOptions->boldFont;
        values.undoDepth = theEditorOptions->reserved;
    }
    return values;
}

int qInputEditorView::insertMode() { return ::insertMode ? 1 : 0; }

void qInputEditorView::setInsertMode(int on) { ::setInsertMode(editor_.get(), on != 0); }

// editor_ is still null while the qEditor constructor runs, so a host call made then counts as not
// in front.
bool qInputEditorView::isInFront() { return editor_ && owner_.isInFront(*editor_); }

void qInputEditorView::showCaretPosition(const char* text) {
    if (!theStatusBar || !text || !isInFront()) return;
    int line = 0, column = 0;
    if (std::sscanf(text, "%d:%d", &line, &column) == 2) theStatusBar->showLineColumn(line, column);
}

void qInputEditorView::showStatusMessage(const char* text) {
    if (!theStatusBar || !isInFront()) return;
    if (text && *text)
        theStatusBar->setMessage(text);
    else
        theStatusBar->clearMessage();
}

void qInputEditorView::showModified(bool modified) {
    if (theStatusBar && isInFront()) theStatusBar->showModified(modified);
}

void qInputEditorView::enableMenuItem(int id, bool on) {
    if (theMenuBar) theMenuBar->enableItem(id, on);
}

void qInputEditorView::enableBarButton(int index, bool on) {
    if (theProgBar && isInFront()) theProgBar->enableButton(index, on);
}

void qInputEditorView::updateTitle() { owner_.updateTitle(); }

void qInputEditorView::setActive(qEditor& view) { owner_.setActiveView(&view); }

bool qInputEditorView::hasPrinter() { return thePrintManager && thePrintManager->hasPrinter(); }

bool qInputEditorView::printDialog(bool& selectionOnly) {
    if (!thePrintManager) return false;
    qPrintManager& m = *thePrintManager;
    m.printEditor(&owner_);
    if (!m.dialogResult) return false;
    selectionOnly = m.selection != 0;
    // Cleared for each accepted dialog, so that a job on a real printer does not carry the file
    // name of an earlier print to file.
    printFile_.clear();
    // An empty selection is refused by the editor before any file is asked.
    if (!m.printsToFile() || (selectionOnly && !editor_->hasSelection())) return true;
    return m.askOutputFile(&owner_, printFileProposal(owner_), printFile_);
}

void qInputEditorView::printJob(qEditor& view, const char* title) {
    if (thePrintManager) thePrintManager->runPrintJob(&owner_, view.printable(), title, 0, printFile_);
}
