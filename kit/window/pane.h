// Panes: the child windows that the editors draw into and take input in,
// with a horizontal and a vertical scroll bar.
//
// Scroll bars keep the window system's meaning (kit/window/scrollinfo.h): the
// settings of an axis are given all at once, and a bar shows only while
// there is something to scroll. A scroll-bar event does not move the bar:
// it reports the position it asks for (also kept as the axis's
// trackPosition), and the bar moves when the pane sets the new position.
//
// Input arrives in the handlers below: keys as virtual-key codes with their
// key data (a key the application's accelerator table takes never arrives),
// then the character a key types as a Windows-1252 byte; mouse events in
// signed client coordinates. A click does not give the pane the keyboard
// focus by itself: the pane takes it (setFocus) when it wants it.
//
// Painting: the pane keeps its picture in an image of its client area's
// size, which the window shows. Invalidated rectangles gather into one
// region waiting to be painted; update() (and the window system, when it
// shows the pane again) runs the draw handler once for all of it, with the
// region's bounds as the display's update rectangle and drawing clipped to
// the region; the parts invalidated with erasing are filled with the
// background colour first. Pixels outside the region stay as they were.
// When the pane grows, the new parts wait to be painted; what still fits
// is kept.
#pragma once

#include <cstdint>
#include <memory>

#include "input.h"
#include "kit/draw/geometry.h"
#include "kit/draw/region.h"
#include "scrollinfo.h"
#include "window.h"

namespace kit {

class Caret;
class ChildWindow;
class Display;

// An MDI activation as the owner of a pane passes it on: the activated and
// the deactivated child (either may be null), and whether the owner is the
// one activated.
struct Activation {
    bool active = false;
    ChildWindow* activated = nullptr;
    ChildWindow* deactivated = nullptr;
};

class Pane : public Window {
public:
    explicit Pane(Window& parent);
    ~Pane() override;

    void setScrollInfo(ScrollAxis axis, const ScrollInfo& info);
    ScrollInfo scrollInfo(ScrollAxis axis) const;
    // An axis that is not enabled shows no bar and hears no bar events.
    void enableScrollAxis(ScrollAxis axis, bool on);
    bool scrollAxisEnabled(ScrollAxis axis) const;
    bool scrollBarShown(ScrollAxis axis) const;

    // The colour (0xRRGGBB) the pane's background is painted in.
    void setBackgroundColor(std::uint32_t rgb);
    std::uint32_t backgroundColor() const;

    // --- painting -------------------------------------------------------------
    // Adds the whole client area, or a rectangle of it, to the region that
    // waits to be painted; with `erase` that part is filled with the
    // background colour before the draw handler paints it.
    void invalidate(bool erase = true);
    void invalidate(const Rect& rect, bool erase = true);
    // The region waiting to be painted (client pixels); empty when none.
    Region invalidRegion() const;
    // Paints the waiting region now, with one call of the draw handler;
    // nothing when nothing waits (or while the draw handler runs).
    void update();
    // Moves the pixels inside `clip` by (dx, dy): pixels moved out of it
    // are lost, those outside it stay; the part of `clip` that nothing
    // moved into waits to be painted (erased), and a waiting region inside
    // `clip` moves with the pixels. A caret inside `clip` moves along.
    void scrollContents(int dx, int dy, const Rect& clip);
    void scrollContents(int dx, int dy) { scrollContents(dx, dy, clientRect()); }
    // The pane's display, drawing into its picture. The draw handler gets
    // it; drawing on it at other times lands in the picture as well, and
    // shows as soon as control returns to the event loop. Its state (tools,
    // colours, modes) carries from one paint to the next.
    Display& display();

    // The pane's caret; null when it has none (kit/window/caret.h).
    Caret* caret() const;

    // The activation handler; the pane's owner calls it when the MDI
    // activation concerns the pane (the kit does not: a pane is no MDI child).
    virtual void handleActivation(const Activation& activation) {}

    struct PaneState;
    PaneState& paneState() const { return *pane_; }

protected:
    // Paints the part of the pane that waits: display.updateRect() is its
    // bounds, and drawing reaches only the waiting region.
    virtual void draw(Display& display) {}

    // Mouse handlers answer whether they took the event. A double click
    // arrives in place of the second button-down.
    virtual bool mouseDown(const MouseEvent& e) { return false; }
    virtual bool mouseUp(const MouseEvent& e) { return false; }
    virtual bool mouseMove(const MouseEvent& e) { return false; }
    virtual bool mouseDoubleClick(const MouseEvent& e) { return false; }
    virtual bool keyDown(const KeyEvent& e) { return false; }
    virtual bool character(const CharEvent& e) { return false; }
    // A scroll-bar event (sb codes) asking for `position`.
    virtual void scrolled(ScrollAxis axis, int code, int position) {}

private:
    friend struct PaneDispatch;
    // What the destructor does to the platform window.
    void releasePane();
    struct StateRelease {
        void operator()(PaneState* state) const;
    };
    std::unique_ptr<PaneState, StateRelease> pane_;
};

}  // namespace kit
