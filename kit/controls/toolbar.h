// The tool bar: a row of picture buttons along the top of its parent's
// client area (the strip its owner keeps), laid out left to right in the
// order they are added, gaps included. The bar keeps no table of its own:
// its owner holds the buttons' states, builds a bar from them when the bar
// is to be seen and destroys it when it is hidden.
//
// A button shows its face picture centred. Pixels of the system's
// button-face colour are transparent, so the window system draws the
// button's pressed, latched and disabled looks around and over the picture.
// A latching button changes its pressed state on a click; a disabled button
// takes no clicks. Neither the bar nor its buttons ever take the keyboard
// focus.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/draw/display_types.h"
#include "kit/window/window.h"

namespace kit {

class Bitmap;

class ToolBar : public Window {
public:
    // A bar `height` pixels high along the top of `parent`'s client area,
    // shown, without buttons. A click on an enabled button posts its command
    // to the top-level window the bar is in unless a click handler is set.
    ToolBar(Window& parent, int height);
    ~ToolBar() override;

    // Called with the command id after an enabled button was clicked (a
    // latching button has changed its state by then).
    void setClickHandler(std::function<void(int commandId)> handler);

    // Layout, left to right.
    void addGap(int width);
    // A button of width x height sending `commandId`, enabled and released;
    // `face` (copied; null: none) is its picture. False when the bar holds a
    // button of that id already.
    bool addButton(int commandId, bool latching, int width, int height, const Bitmap* face);
    void setFace(int commandId, const Bitmap* face);
    bool hasButton(int commandId) const;
    int buttonCount() const;

    // States by command id; an id without a button is ignored (and reads
    // false).
    void setEnabled(int commandId, bool on);
    bool isEnabled(int commandId) const;
    void setPressed(int commandId, bool on);
    bool isPressed(int commandId) const;

    // The text shown while the pointer rests over the button.
    void setToolTip(int commandId, std::string_view text);
    void clearToolTips();
    std::string toolTip(int commandId) const;

    // The bar's background and the buttons' text colour (0xRRGGBB).
    void setColors(Color face, Color text);

    // The button's rectangle in the bar's client area; empty without one.
    Rect buttonRect(int commandId) const;

    struct Bar;

private:
    std::unique_ptr<Bar> bar_;
};

}  // namespace kit
