/*
 * Connects a document window to the program window around it, in both directions. Outward, the
 * host answers the document's requests from the application's global menu, bars and print manager,
 * which are tested for null where they are called. Inward, the view turns the program window's
 * calls into calls on the document it owns. The factory sets the order: makeModel creates a hidden
 * document, and makeDocument later takes that same document over into a view.
 */
#include "docview.h"

#include <algorithm>
#include <string>

#include "app/services/appglobals.h"
#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "app/base/bases.h"
#include "app/program/inputeditor.h"
#include "app/print/printmanager.h"
#include "app/program/program.h"
#include "core/draw/printerdisplay.h"
#include "document/encoding/codes.h"
#include "document/encoding/scan.h"
#include "interp/module/moduletree.h"

// --- the host ------------------------------------------------------------------------------------

namespace docview {

kit::Menu* Host::menu() { return theMenuBar; }

// The host hands out itself rather than the global bar, so that button calls pass through the test
// for the pane in front.
qDocBar* Host::bar() { return theProgBar ? this : nullptr; }

kit::Window* Host::dialogOwner() { return &owner_; }

bool Host::isActiveView(const qDocument& document) {
    return owner_.activeView() == static_cast<const kit::Window*>(&document);
}

void Host::setActiveView(qDocument& document) { owner_.setActiveView(&document); }

void Host::activateChild() {
    if (!owner_.isActive()) owner_.activate();
}

bool Host::hasPrinter() { return thePrintManager && thePrintManager->hasPrinter(); }

// The manager leaves the dialog's outcome in its own members. When dialogResult is zero, choice
// stays untouched.
bool Host::printDialog(qDocPrintChoice& choice) {
    if (!thePrintManager) return false;
    qPrintManager& m = *thePrintManager;
    m.printDocument(&owner_);
    if (!m.dialogResult) return false;
    choice.all = m.all != 0;
    choice.currentPage = m.currentPage != 0;
    choice.from = m.fromPage;
    choice.to = m.toPage;
    // An empty file name with a true result means that the job does not go to a file, so a name
    // left from an earlier choice must not survive.
    choice.file.clear();
    if (!m.printsToFile()) return true;
    return m.askOutputFile(&owner_, printFileProposal(owner_), choice.file);
}

void Host::printJob(kit::Printable& view, const char* title, int firstPage, const qString& file) {
    if (thePrintManager) thePrintManager->runPrintJob(&owner_, view, title, firstPage, file);
}

void Host::enableButton(int index, bool on) {
    // A call from a pane that is not in front is dropped, not kept for later.
    if (theProgBar && paneInFront()) theProgBar->enableButton(index, on);
}

void Host::pressButton(int index, bool down) {
    if (theProgBar && paneInFront()) theProgBar->setButtonPressed(index, down);
}

void Host::setMessage(const char* text) {
    // An empty text (or none) clears the item.
    if (theStatusBar && paneInFront()) theStatusBar->setMessage(text);
}

void Host::showPage(int page, int count) {
    if (theStatusBar && paneInFront()) theStatusBar->showPage(page, count);
}

// The leading :: is needed: inside the class the plain name would find this member instead of the
// global one.
int Host::insertMode() { return ::insertMode ? 1 : 0; }

bool Host::isInFront(const kit::Window& pane) { return owner_.isInFront(pane); }

bool Host::paneInFront() const { return pane_ && owner_.isInFront(*pane_); }

void Host::setInsertMode(int on) { ::setInsertMode(&owner_, on != 0); }

}  // namespace docview

// --- the document -----------------------------------------------------------------------------------

qAppDocument::qAppDocument(qMDIChildFrame& owner, const qString& programFolder)
    : docview::Host(owner), qDocument(owner, static_cast<docview::Host*>(this), programFolder) {
    // Until this call the host has no pane, so paneInFront() is false and bar or status bar calls
    // made while the qDocument base is being constructed have no effect.
    setPane(this);
    setStatusSink(static_cast<docview::Host*>(this));
}

// This body runs before the qDocument base is destroyed, so the sink is already null during that
// base's teardown.
qAppDocument::~qAppDocument() { setStatusSink(nullptr); }

// --- the view -----------------------------------------------------------------------------------------

qDocumentView::qDocumentView(std::unique_ptr<qAppDocument> document) : doc_(std::move(document)) {}

qDocumentView::~qDocumentView() = default;

void qDocumentView::handleActivation(bool active) {
    kit::Activation activation;
    activation.active = active;
    qDocument& d = *doc_;
    d.handleActivation(activation);
}

void qDocumentView::applyPendingView() {
    // View switches asked for while the document was busy wait in its
    // queue; the urgent flag has them worked off although the document no
    // longer takes input.
    for (int op : {docop::printerView, docop::specialChars, docop::wholePage, docop::marginsView})
        if (doc_->opQueue.containsOp(op)) {
            // One hit is enough, since the flag is set on the document and not on a single
            // operation.
            doc_->setUrgent();
            return;
        }
}

void qDocumentView::resetFonts() {
    doc_->docInfo.reset();
    doc_->invalidate(true);
}

void qDocumentView::bindObjects() {
    // setProgram only stores the pointer; its code reaches the document here, ahead of the
    // binding. Without a program the code is null.
    doc_->setExecutor(nullptr, program_ ? program_->code : nullptr);
    doc_->bindObjects();
}

bool qDocumentView::anyDataShapeChanged() { return doc_->objects.anyDataShapeChanged() != 0; }

bool qDocumentView::hasProgramObjects() { return doc_->objects.hasProgramObjects() != 0; }

bool qDocumentView::pageFailed() const {
    // A page the program's output needed could not be added: the layout
    // run of the last insertion failed while output was going in.
    return doc_->programOutput != 0 && doc_->layoutFailed != 0;
}

qString qDocumentView::plainText() {
    // The main text's paragraphs, their characters and tabs without the
    // codes (attributes, fields, objects, breaks).
    qString text;
    qDocModel& m = *doc_;
    const int first = m.mainTextStart();
    // A negative start gives an empty text, and the first line without a paragraph spec ends it.
    for (int line = first; line >= 0 && line < m.lineCount() && m.paraSpec(line); ++line) {
        // The break goes before each line but the first, so lines "a", "" and "b" give "a\n\nb"
        // with no break at the end.
        if (line > first) text += '\n';
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(m.textAt(line, 0));
        const int length = m.lineLength(line);
        for (int pos = 0; bytes && pos < length;) {
            const doctext::Unit u = doctext::unitAt(bytes, length, pos);
            if (u.kind == doctext::UnitKind::character)
                text += static_cast<char>(u.code);
            else if (u.kind == doctext::UnitKind::tab)
                text += '\t';
            // A unit may span several bytes: from pos 4 with end 9 the scan goes on at 9. Should
            // end not lie past pos, pos + 1 still moves it forward, and the loop cannot hang.
            pos = std::max(u.end, pos + 1);
        }
    }
    return text;
}

// --- the factory ----------------------------------------------------------------------------------

std::unique_ptr<qDocModel> qDocumentViews::makeModel(qMDIChildFrame& owner, const qString& programFolder) {
    auto document = std::make_unique<qAppDocument>(owner, programFolder);
    // On failure the unique_ptr destroys the half-made document, and the caller gets null.
    if (document->getCreateStatus() != 0) return nullptr;
    // The documents lay out on the application's printer, before a body
    // that takes its paper from the printer is read.
    if (thePrintManager && thePrintManager->hasPrinter()) {
        document->setPrinterDevice(thePrintManager->display());
        document->readPrinterGeometry();
    }
    document->hide();
    return document;
}

std::unique_ptr<qDocView> qDocumentViews::makeDocument(qMDIChildFrame&, std::unique_ptr<qDocModel> model) {
    // The cast is tested while model still owns the object, so a model of another type is
    // destroyed and not leaked. A null model gives null too.
    auto* document = dynamic_cast<qAppDocument*>(model.get());
    if (!document) return nullptr;
    model.release();
    return makeView(std::unique_ptr<qAppDocument>(document));
}

std::unique_ptr<qInputView> qDocumentViews::makeInput(qMDIChildFrame& owner) {
    return std::make_unique<qInputEditorView>(owner);
}

std::unique_ptr<qDocView> qDocumentViews::makeView(std::unique_ptr<qAppDocument> document) {
    return std::make_unique<qDocumentView>(std::move(document));
}

namespace {
qDocumentViews documentViews;
qViewFactory* currentFactory = nullptr;
}  // namespace

qViewFactory& viewFactory() { return currentFactory ? *currentFactory : documentViews; }

// Only the pointer is kept: the caller owns the factory and must keep it alive while it is set.
// Null brings back the built-in documentViews.
void setViewFactory(qViewFactory* factory) { currentFactory = factory; }
