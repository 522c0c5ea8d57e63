// What the input-file editor and its view ask of the program window that
// holds them: the editor options, the application-wide insert mode, the
// status bar, the Edit menu and the program bar, the window's title and
// active view, the print manager, and the window that owns their dialogs.
//
// Every service has a quiet default (the options' defaults, an insert mode
// of its own, nothing shown, no printer), so a host that shows nothing (the
// headless runner) overrides nothing; the program window overrides them all.
#pragma once

namespace kit {
class Font;
class Window;
}  // namespace kit
class qEditor;

// The editor option group: the two fonts (null: the editor's own fixed-pitch
// font) and the depth of the undo ring.
struct qEditorOptionValues {
    const kit::Font* font = nullptr;
    const kit::Font* font2 = nullptr;
    int undoDepth = 25;
};

class qEditorHost {
public:
    virtual ~qEditorHost() = default;

    virtual qEditorOptionValues editorOptions() { return {}; }

    // The insert mode of every editor and document at once; setting it also
    // shows "Insert" or "Overwrite" in the status bar.
    virtual int insertMode() { return insertMode_; }
    virtual void setInsertMode(int on) { insertMode_ = on ? 1 : 0; }

    // Whether the view is the one in front of the window in front: the
    // status bar, the menus and the bar are then its own, with the keyboard
    // focus or without it (a box or a menu may hold the focus while the
    // view comes to the front).
    virtual bool isInFront() { return false; }

    // The status bar: the caret's "line:column", the message item, the
    // modified indicator.
    virtual void showCaretPosition(const char* text) {}
    virtual void showStatusMessage(const char* text) {}
    virtual void showModified(bool modified) {}

    // The Edit and Search menus' items, the program bar's buttons (by their
    // index on the bar).
    virtual void enableMenuItem(int id, bool on) {}
    virtual void enableBarButton(int index, bool on) {}

    // The window's title is built again (it marks a modified input file).
    virtual void updateTitle() {}
    // The view became the window's active view.
    virtual void setActive(qEditor& view) {}
    // The window that owns the view's dialogs (null: the main frame).
    virtual kit::Window* dialogOwner() { return nullptr; }

    // The print manager: whether a printer is there; the Print dialog of an
    // editor (range All or Selection), false when cancelled; the print job
    // of the view's pages.
    virtual bool hasPrinter() { return false; }
    virtual bool printDialog(bool& selectionOnly) { return false; }
    virtual void printJob(qEditor& view, const char* title) {}

private:
    int insertMode_ = 1;
};
