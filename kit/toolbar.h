// The tool bar: a strip along the top of the frame's client area holding a
// row of bitmap buttons. The table of buttons (command, kind, slot, size,
// tool tip, enabled and pressed) belongs to the bar and lives on while the
// buttons themselves are destroyed, so a bar built again shows every state
// set meanwhile. A destroyed or hidden bar gives its pixels back.
//
// Buttons are laid out left to right in slot order, gaps included. A
// button's picture is a strip of six cells of the button's width, cut by
// state: 0 released, 1 pressed, 2 released with focus (not shown: a bar
// never takes the focus), 3 disabled, 4 pressed and disabled, 5 unused. The
// strips come from a loader (by default the registered bitmap resource of
// the button's command id; the program recolours them to the system's
// button colours).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/bitmap.h"
#include "kit/window.h"

namespace kit {

class ToolBar : public Window {
public:
    enum class Kind { none = 0, push = 1, latching = 2 };

    // A strip of `height` pixels and a table of `buttonCount` buttons, not
    // built yet. Commands go to the parent unless another target is set.
    ToolBar(Window& parent, int height, int buttonCount);
    ~ToolBar() override;

    void setCommandTarget(Window* target);
    void setBitmapLoader(std::function<std::unique_ptr<Bitmap>(int commandId)> loader);

    // The layout: a button of the table at a slot, and gaps.
    void defineButton(int index, int commandId, Kind kind, int slot, int width, int height,
                      std::string_view toolTip);
    void addGap(int slot, int width);

    // Builds the buttons from the table (true when built) or destroys them.
    bool createBar();
    void destroyBar();
    bool isCreated() const;
    // The strip's height: the bar's while built and shown, else 0.
    void showBar();
    void hideBar();
    bool isShown() const;
    int height() const { return height_; }

    // States by table index; they may be set at any time, built or not.
    void enableButton(int index, bool on);
    void setButtonPressed(int index, bool on);
    bool isButtonEnabled(int index) const;
    bool isButtonPressed(int index) const;
    void releaseAndDisableAll();
    void enableAll();
    // The system colours changed: the background and the pictures are
    // taken again.
    void updateSysColors();

    int buttonCount() const;
    int commandOf(int index) const;
    Kind kindOf(int index) const;
    // The shown button's rectangle in the strip and its tool tip; empty
    // while the bar is not built.
    Rect buttonRect(int index) const;
    std::string toolTip(int index) const;

    struct Bar;

private:
    std::unique_ptr<Bar> bar_;
    int height_;
};

}  // namespace kit
