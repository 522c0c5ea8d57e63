// The input-file view of a program window: the input-file editor (qEditor)
// as the window's input pane. The window is the editor's host: the editor
// options, the application-wide insert mode, the status bar, the Edit menu
// and the program bar, the window's title and active view. The status bar
// and the bar hear the editor only while it is the view in front of the
// window in front. A running program reads its input from the editor's own
// lines.
#pragma once

#include <memory>

#include "app/base/bases.h"
#include "app/base/views.h"
#include "text/input/editor.h"

class qInputEditorView : public qInputView, private qEditorHost {
public:
    explicit qInputEditorView(qMDIChildFrame& owner);
    ~qInputEditorView() override;

    kit::Window& window() override { return *editor_; }
    void activate() override { editor_->activate(); }
    void deactivate() override { editor_->deactivate(); }
    void handleActivation(bool active) override;

    qInputText* inputText() override { return editor_.get(); }
    void rewindInput() override { editor_->rewindInput(); }
    void setEditable(bool on) override { editor_->setEditable(on ? 1 : 0); }
    bool handleCommand(int id) override { return editor_->handleCommand(id) != 0; }
    void updateMenuItems() override { editor_->updateMenuItems(); }
    bool isModified() const override { return editor_->isModified() != 0; }
    void clearAll() override { editor_->clearAll(); }
    bool loadText(qFileStream& in) override { return editor_->loadText(in) != 0; }
    bool saveText(qFileStream& out) override { return editor_->saveText(out) != 0; }
    void noteSaved() override { editor_->noteTextSaved(); }
    void applyOptions() override { editor_->applyOptions(); }
    void printText(const char* title) override { editor_->printText(title); }
    void invalidate(bool erase) override { editor_->invalidate(erase); }
    void update() override { editor_->update(); }

    qEditor& editor() { return *editor_; }

private:
    // --- qEditorHost ---
    qEditorOptionValues editorOptions() override;
    int insertMode() override;
    void setInsertMode(int on) override;
    bool isInFront() override;
    void showCaretPosition(const char* text) override;
    void showStatusMessage(const char* text) override;
    void showModified(bool modified) override;
    void enableMenuItem(int id, bool on) override;
    void enableBarButton(int index, bool on) override;
    void updateTitle() override;
    void setActive(qEditor& view) override;
    kit::Window* dialogOwner() override { return &owner_; }
    bool hasPrinter() override;
    bool printDialog(bool& selectionOnly) override;
    void printJob(qEditor& view, const char* title) override;

    qMDIChildFrame& owner_;
    std::unique_ptr<qEditor> editor_;
    // The file the PDF printer writes, asked after the Print dialog.
    qString printFile_;
};
