// The layers the application's windows and dialogs derive from: the MDI
// frame and child bases, the base of the own form dialogs, the enabling of
// menu items by ranges of command ids, and the help file.
#pragma once

#include <memory>
#include <string>

#include "kit/controls/menu.h"
#include "kit/dialogs/formdialog.h"
#include "kit/window/mdi.h"

namespace kit {
class HelpViewer;
class Pane;
}

class qMDIChildFrame;

class qMDIAppFrame : public kit::FrameWindow {
public:
    // The frame with its own Window menu (Cascade, Tile, Minimize All,
    // Arrange Icons), which also lists the MDI children from command 1000.
    explicit qMDIAppFrame(const std::string& title);
    ~qMDIAppFrame() override;

    // The child that reported itself active; null at first.
    virtual void setActiveChild(qMDIChildFrame* child) { activeChild_ = child; }
    // A child tells its frame that it closed.
    virtual void childClosed(qMDIChildFrame* child) {}

    qMDIChildFrame* recordedActiveChild() const { return activeChild_; }
    kit::Menu& windowMenu() { return windowMenu_; }

protected:
    qMDIChildFrame* activeChild_ = nullptr;

private:
    kit::Menu windowMenu_;
};

class qMDIChildFrame : public kit::ChildWindow {
public:
    explicit qMDIChildFrame(qMDIAppFrame& frame) : kit::ChildWindow(frame) {}

    // The views tell their owner that they became active.
    virtual void setActiveView(kit::Window* view) { activeView_ = view; }
    kit::Window* activeView() const { return activeView_; }
    // Whether `view` is the view in front of the window in front: the
    // application's menu, bar and status bar are then the view's to write.
    // A view of a window behind may hear the keyboard focus pass through it
    // (the window system moves it while windows are minimised or closed)
    // and says nothing there.
    virtual bool isInFront(const kit::Window& view) const = 0;
    // A view changed what the title shows (a modified input file).
    virtual void updateTitle() {}

protected:
    kit::Window* activeView_ = nullptr;
};

// The base of the own form dialogs, placed by their constructors (centred
// on the screen, or at the frame's bottom).
class qFormDialog : public kit::FormDialog {
public:
    using kit::FormDialog::FormDialog;
    ~qFormDialog() override = default;
};

// Enables (or disables and greys) every item of `menu` with a command id
// from first to last; ids without an item are passed over.
void enableMenuRange(kit::Menu& menu, int first, int last, bool enable);
void disableMenuRange(kit::Menu& menu, int first, int last);

// The help file: our guide "pelmor-help.html" in the program folder, shown
// in the help window. A missing file is said in an information box.
class qHelpFile {
public:
    static constexpr const char* fileName = "pelmor-help.html";
    static constexpr const char* indexAnchor = "index";

    qHelpFile();
    ~qHelpFile();

    // The program folder (with its trailing separator) and the file name.
    void setPath(const std::string& programFolder);
    const std::string& path() const { return path_; }

    // The guide at its top; its index; the help window closed.
    void showContents();
    void search();
    void quit();

    kit::HelpViewer& viewer() { return *viewer_; }

private:
    void show(const char* anchor);

    std::string path_;
    std::unique_ptr<kit::HelpViewer> viewer_;
};
