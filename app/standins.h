// Plain views for the program window while the document window is not part
// of the program: panes that show text. The document view keeps the model
// its file was read into and shows the model's main text; as the Draft it
// collects the running program's output as text and shows its last lines.
// They keep the promises of app/views.h that do not need a real editor (no
// editing, no layout: never busy unless a test says so). The input view is
// the real input-file editor (app/inputeditor.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/views.h"
#include "interp/output.h"
#include "kit/pane.h"

namespace kit {
class Font;
}

// A pane of text lines, shown from the first line or, following the end,
// with the last line at the bottom. Getting the focus tells the owner that
// the view became active.
class qTextPane : public kit::Pane {
public:
    qTextPane(qMDIChildFrame& owner, bool followEnd);
    ~qTextPane() override;

    void setLines(std::vector<std::string> lines);
    const std::vector<std::string>& lines() const { return lines_; }
    // Appends text to the last line; line feeds start new lines.
    void append(const char* text, std::size_t length);

protected:
    void draw(kit::Display& display) override;
    void focusChanged(bool gained) override;
    bool mouseDown(const kit::MouseEvent& e) override;

private:
    qMDIChildFrame& owner_;
    bool followEnd_;
    std::vector<std::string> lines_;
    std::unique_ptr<kit::Font> font_;
    int lineHeight_ = 16;
};

class qStandInDocument : public qDocView, public qOutputTarget {
public:
    qStandInDocument(qMDIChildFrame& owner, std::unique_ptr<qDocModel> model);
    ~qStandInDocument() override;

    kit::Window& window() override { return pane_; }
    qDocModel& model() override { return *model_; }

    void setInteractive(bool on) override { interactive = on; }
    bool onCommand(int id) override;
    void updateMenus() override {}
    bool isBusy() override { return layoutBusy; }
    void setUrgent() override { ++urgentCount; }
    void setDocumentOnly() override;
    void setInitialScroll() override {}
    void applyPendingView() override {}
    void clearAll() override;
    void refreshPageGeometry() override {}
    void applyDocumentOptions() override;
    void onOptionsChanged() override;
    void resetFonts() override {}
    void setProgram(qProc* program) override { program_ = program; }
    void bindObjects() override;
    void refreshProgramObjects() override {}
    void updateChangedObjects(bool redrawNow) override;
    void clearObjectChanges() override;
    bool anyDataShapeChanged() override;
    bool hasProgramObjects() override;
    qOutputTarget& outputTarget() override { return *this; }
    void beginProgramOutput() override { programOutput = true; }
    void endProgramOutput() override { programOutput = false; }
    bool outputFailed() const override { return failedOutput; }
    bool pageFailed() const override { return false; }
    int writeBody(qFileStream& out) override;
    // No RTF writer yet: the export fails.
    int exportRtf(qFileStream& out) override { return 0; }
    qString plainText() override;
    void invalidate(bool erase) override { pane_.invalidate(erase); }
    void update() override { pane_.update(); }

    // --- qOutputTarget ---
    bool busy() const override { return busyForOutput; }
    void insertText(const char* text, std::size_t length) override;

    // The program's output so far (a Draft); the model's main text shown.
    const std::string& text() const { return text_; }
    qTextPane& pane() { return pane_; }

    // What the window did to the document, for tests; and what a test makes
    // it answer.
    bool interactive = true;
    bool programOutput = false;
    bool layoutBusy = false;
    bool busyForOutput = false;
    bool failedOutput = false;
    int urgentCount = 0;
    int commandCount = 0;

private:
    void showModelText();

    std::unique_ptr<qDocModel> model_;
    qTextPane pane_;
    qProc* program_ = nullptr;
    std::string text_;
};

class qStandInViews : public qViewFactory {
public:
    std::unique_ptr<qDocModel> makeModel(const qString& programFolder) override;
    std::unique_ptr<qDocView> makeDocument(qMDIChildFrame& owner, std::unique_ptr<qDocModel> model) override;
    std::unique_ptr<qInputView> makeInput(qMDIChildFrame& owner) override;
};
