// The MDI frame and its child windows: the application's main window with
// its menu bar, bars and MDI client, and the document windows inside it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "window.h"

namespace kit {

class ChildWindow;
class Menu;

// Show commands of frames and MDI children, as the system's code gives them.
namespace showcmd {
constexpr int hide = 0;
constexpr int normal = 1;           // shown normal and activated
constexpr int minimised = 2;        // minimised and activated
constexpr int maximised = 3;        // maximised and activated
constexpr int noActivate = 4;       // shown normal, the active window stays active
constexpr int show = 5;             // shown as it is, activated
constexpr int minimisedNoActivate = 7;
constexpr int restore = 9;          // back to normal from minimised or maximised, activated
}  // namespace showcmd

// The first command id of the Window menu's list of children.
constexpr int firstChildListId = 1000;

class FrameWindow : public Window {
public:
    explicit FrameWindow(std::string_view title);
    ~FrameWindow() override;

    // The window's icon from a registered bitmap resource; false when the
    // resource is unknown. It is the application's icon too, which every
    // dialog and message box without its own shows.
    bool setIcon(int bitmapResourceId);

    // Shows the frame by a show command (showcmd). Shown maximised or in
    // its place it becomes the active window, taking the keyboard from the
    // one that had it; the window manager is not left to hand it over.
    void show(int showCommand);
    using Window::show;
    bool isMaximised() const;
    bool isMinimised() const;

    // The frame's place without the window manager's decorations: the
    // rectangle of its contents (menu bar, bars and MDI client) in screen
    // coordinates. It is the place a window system takes for a window
    // before the window shows, and the one it gives back when the window is
    // restored, exactly; the decorations' widths are known only once the
    // window manager has framed the shown window. Placed by its contents, a
    // frame comes back where it was and as large as it was, whatever the
    // decorations. A frame placed before it shows maximised keeps the
    // rectangle for its return.
    Rect contentRect() const;
    void placeContent(const Rect& rect);
    // The widths of the window manager's borders and title bar round the
    // frame in its normal state: as measured while it last showed so; until
    // then what the window manager answers when asked before the frame
    // first shows (on X11, the managers that take the common hints' request
    // for them); else the ones kept from an earlier run (keepDecorations);
    // else a guess (the style's title bar and border), widened to what shows
    // round the frame now (a maximised frame keeps its title bar under most
    // window managers). None for a frame without decorations.
    Margins decorations() const;
    // Whether decorations() gives what a window manager gave (measured,
    // answered or kept), not the guess.
    bool decorationsKnown() const;
    // The decorations a window manager gave the frame at an earlier run, as
    // the caller kept them: they stand in for the guess.
    void keepDecorations(const Margins& kept);

    // The menu bar: its items are the pull-downs; picks go to command()
    // (posted, notification 0). The menu stays the caller's.
    void setMenuBar(Menu* menu);
    Menu* menuBar() const;
    // The menu that lists the MDI children (after a separator, "&1 title",
    // "&2 title" ... with ids from firstId, the active one checked; nine at
    // most); picking one activates that child.
    void setWindowMenu(Menu* menu, int firstId = firstChildListId);

    // The MDI client: the area between the bars, in client coordinates.
    Rect mdiClientRect() const;
    // The part of the MDI client that shows children (less its scroll bars,
    // which it shows while a child lies beyond its edges), in the
    // coordinates that a child's move() takes: a child placed inside it is
    // seen whole.
    Rect mdiWorkspaceRect() const;
    ChildWindow* activeChild() const;
    // The children with a window, in the order they were made.
    std::vector<ChildWindow*> children() const;

    // The window arrangements of the MDI client (kit/window/mdi_arrange.h): the
    // shown, not minimised children are cascaded or tiled in the order they
    // were made, the active one last in a cascade (on top); minimised
    // children keep their row along the bottom, which the other
    // arrangements leave free.
    void cascade();
    void tile();
    void minimiseAll();
    void arrangeIcons();
    // The offset between cascaded windows: a title bar's height.
    int cascadeStep() const;

    struct Mdi;
    Mdi& mdi() const { return *mdi_; }

protected:
    // The installed fonts or the system colours changed.
    virtual void fontsChanged() {}
    virtual void colorsChanged() {}
    // The session is ending; false refuses.
    virtual bool queryEndSession() { return true; }

private:
    friend struct FrameDispatch;
    // What the destructor does to the platform window and the children.
    void releaseFrame();
    struct MdiRelease {
        void operator()(Mdi* mdi) const;
    };
    std::unique_ptr<Mdi, MdiRelease> mdi_;
};

class ChildWindow : public Window {
public:
    explicit ChildWindow(FrameWindow& frame);
    ~ChildWindow() override;

    FrameWindow* frame() const { return frame_; }

    bool setIcon(int bitmapResourceId);
    // Shows the child by a show command (showcmd): 4 shows it and 7
    // minimises it without changing the active child.
    void show(int showCommand);
    using Window::show;
    void activate();
    bool isActive() const;
    bool isMinimised() const;
    bool isMaximised() const;

protected:
    // The active child changed from `deactivated` to `activated` (either may
    // be null); both windows hear it, the one losing activation first.
    virtual void activationChanged(ChildWindow* activated, ChildWindow* deactivated) {}

private:
    friend struct FrameWindow::Mdi;
    friend class FrameWindow;
    void dropWindow();
    // What the destructor does: leaves the frame, destroys the window.
    void releaseChild();
    FrameWindow* frame_;
};

}  // namespace kit
