// The Report and the Draft of a program window (and the one document of a
// document file): the document window (qDocument) as the window's view.
// The program window is the document's host: the application's menu, the
// program bar and the status bar, the owner of its dialogs and the notice
// of the active view. A Draft is the running program's output target.
//
// The document is made before its view: the program file's bodies are read
// into documents that the factory's makeModel made (already windows of the
// program window, not shown), and makeDocument wraps such a document in its
// view.
#pragma once

#include <memory>

#include "app/base/views.h"
#include "document/editor/statussink.h"
#include "document/window/document.h"

class qMDIChildFrame;

namespace docview {

// The program window as a document's host. A base of qAppDocument, so that
// it exists before the document that points at it. The bar and the status
// bar hear the document only while it is the view in front of the window in
// front.
class Host : public qDocHost, public qDocBar, public qDocStatusSink {
public:
    explicit Host(qMDIChildFrame& owner) : owner_(owner) {}

    // --- qDocHost ---
    kit::Menu* menu() override;
    qDocBar* bar() override;
    kit::Window* dialogOwner() override;
    bool isActiveView(const qDocument& document) override;
    void setActiveView(qDocument& document) override;
    void activateChild() override;
    bool hasPrinter() override;
    bool printDialog(qDocPrintChoice& choice) override;
    void printJob(kit::Printable& view, const char* title, int firstPage, const qString& file) override;

    // --- qDocBar: the program bar ---
    void enableButton(int index, bool on) override;
    void pressButton(int index, bool down) override;

    // --- qDocStatusSink: the status bar and the application-wide insert
    // mode ---
    void setMessage(const char* text) override;
    void showPage(int page, int count) override;
    int insertMode() override;
    void setInsertMode(int on) override;
    bool isInFront(const kit::Window& pane) override;

    qMDIChildFrame& owner() { return owner_; }

protected:
    // The document's pane, once it is made.
    void setPane(const kit::Window* pane) { pane_ = pane; }

private:
    bool paneInFront() const;

    qMDIChildFrame& owner_;
    const kit::Window* pane_ = nullptr;
};

}  // namespace docview

// A document window of a program window, with the program window as its
// host and status sink.
class qAppDocument final : private docview::Host, public qDocument {
public:
    qAppDocument(qMDIChildFrame& owner, const qString& programFolder);
    ~qAppDocument() override;

    qMDIChildFrame& owner() { return Host::owner(); }
};

// The view of one document.
class qDocumentView : public qDocView {
public:
    explicit qDocumentView(std::unique_ptr<qAppDocument> document);
    ~qDocumentView() override;

    kit::Window& window() override { return *doc_; }
    void activate() override { doc_->activate(); }
    void deactivate() override { doc_->deactivate(); }
    void handleActivation(bool active) override;
    qDocModel& model() override { return *doc_; }

    void setInteractive(bool on) override { doc_->setInteractive(on); }
    bool onCommand(int id) override { return doc_->onCommand(id) != 0; }
    void updateMenus() override { doc_->updateMenus(); }
    bool isBusy() override { return doc_->isBusy(); }
    void setUrgent() override { doc_->setUrgent(); }
    void setDocumentOnly() override { doc_->setDocumentOnly(); }
    void setInitialScroll() override { doc_->setInitialScroll(); }
    void applyPendingView() override;
    void clearAll() override { doc_->clearAll(); }
    void print(const qString& name) override { doc_->print(name); }
    void refreshPageGeometry() override { doc_->refreshPageGeometry(); }
    void applyDocumentOptions() override { doc_->applyDocumentOptions(); }
    void onOptionsChanged() override { doc_->onOptionsChanged(); }
    void resetFonts() override;
    void setProgram(qProc* program) override { program_ = program; }
    void bindObjects() override;
    void refreshProgramObjects() override { doc_->refreshProgramObjects(); }
    void updateChangedObjects(bool redrawNow) override { doc_->updateChangedObjects(redrawNow); }
    void clearObjectChanges() override { doc_->clearObjectChanges(); }
    bool anyDataShapeChanged() override;
    bool hasProgramObjects() override;

    qOutputTarget& outputTarget() override { return *doc_; }
    void beginProgramOutput() override { doc_->beginProgramOutput(); }
    void endProgramOutput() override { doc_->endProgramOutput(); }
    bool outputFailed() const override { return doc_->outputFailed != 0; }
    bool pageFailed() const override;

    int writeBody(qFileStream& out) override { return doc_->writeBody(out) ? 1 : 0; }
    int exportRtf(qFileStream& out) override { return doc_->exportRtf(out); }
    qString plainText() override;

    void invalidate(bool erase) override { doc_->invalidate(erase); }
    void update() override { doc_->updateWindow(); }

    qAppDocument& document() { return *doc_; }

private:
    std::unique_ptr<qAppDocument> doc_;
    qProc* program_ = nullptr;
};

// The real views: document windows for the Report and the Draft, the
// input-file editor for the input file.
class qDocumentViews : public qViewFactory {
public:
    std::unique_ptr<qDocModel> makeModel(qMDIChildFrame& owner, const qString& programFolder) override;
    // Takes a document that makeModel made; null for any other model.
    std::unique_ptr<qDocView> makeDocument(qMDIChildFrame& owner, std::unique_ptr<qDocModel> model) override;
    std::unique_ptr<qInputView> makeInput(qMDIChildFrame& owner) override;

protected:
    // The view of a document (tests put a view of their own in its place).
    virtual std::unique_ptr<qDocView> makeView(std::unique_ptr<qAppDocument> document);
};
