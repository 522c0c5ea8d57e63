// Panes: the child windows that the editors draw into and take input in,
// with a horizontal and a vertical scroll bar.
//
// Scroll bars keep the window system's meaning (kit/scrollinfo.h): the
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
#pragma once

#include <cstdint>
#include <memory>

#include "kit/input.h"
#include "kit/scrollinfo.h"
#include "kit/window.h"

namespace kit {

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

    // The activation handler; the pane's owner calls it when the MDI
    // activation concerns the pane (the kit does not: a pane is no MDI child).
    virtual void handleActivation(const Activation& activation) {}

    struct PaneState;
    PaneState& paneState() const { return *pane_; }

protected:
    // Paints the pane (phase of the drawing surface: not called yet).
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
    std::unique_ptr<PaneState> pane_;
};

}  // namespace kit
