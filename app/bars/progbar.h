// The program bar: the row of picture buttons under the main frame's menu
// bar. A button sends its command as the menu item does. The program
// window, the input editor and the documents switch buttons on and off and
// latch the two-state ones (Run, Pause, Special characters, Whole page) by
// their index in the bar's table.
//
// The table's flags are the truth. The kit bar and its buttons exist only
// while the bar is shown: hiding destroys them, showing builds them again
// from the table, so every state set meanwhile shows. The bar lives in a
// strip along the top of the frame that is as tall as the bar while it is
// shown and takes no room otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/commands/barindex.h"

namespace kit {
class MarginStrip;
class ToolBar;
class Window;
}  // namespace kit


// One button of the program bar, or one gap (command 0): its place in the
// layout (slots in increasing order, left to right), its size and what it
// shows. The button's face is the bitmap resource of its command id.
struct qBarButtonInfo {
    int command;     // 0: a gap
    int kind;        // qToolBar::push or qToolBar::twoState
    int slot;
    int width;
    int height;
    const char* tip;
};

// The program bar's layout, made from the bar places of the command table:
// the 18 buttons in index order (their slot order), then the gaps.
const std::vector<qBarButtonInfo>& progBarTable();

class qToolBar {
public:
    static constexpr std::uint32_t flagEnabled = 1;
    static constexpr std::uint32_t flagPressed = 2;
    enum Kind { none = 0, push = 1, twoState = 2 };

    struct Entry {
        int command = -1;
        int kind = none;
        std::uint32_t flags = 0;
    };

    // A strip of `height` pixels at the top of `parent` (the main frame)
    // and a table of `buttonCount` entries without commands; nothing built
    // yet. Clicks go to `parent` as commands.
    qToolBar(kit::Window& parent, int height, int buttonCount);
    virtual ~qToolBar();
    qToolBar(const qToolBar&) = delete;
    qToolBar& operator=(const qToolBar&) = delete;

    // What the rest of the system calls, with any index, at any time, the
    // bar shown or not. They change the flags and bring a built bar in line.
    void enableButton(int index, bool on);
    void setButtonPressed(int index, bool on);
    void releaseAndDisableAll();
    void enableAll();
    // The kit bar takes every entry's flags.
    void refreshButtons();

    // Showing is createBar, the strip shown, then show; hiding destroyBar.
    bool createBar();
    void destroyBar();
    void show();
    void hide();
    // The system colours changed: background, faces and tool tips anew.
    void updateSysColors();

    bool isEnabled(int index) const;
    bool isPressed(int index) const;
    int commandOf(int index) const;
    int kindOf(int index) const;
    int buttonCount() const { return static_cast<int>(table_.size()); }
    bool created() const { return created_; }
    bool shown() const { return shown_; }
    int height() const { return height_; }
    // The pixels the bar takes from the frame: its height while built and
    // shown, else 0.
    int stripHeight() const;

    // The kit bar while the bar is built, else null; the strip always.
    kit::ToolBar* kitBar() const { return kitBar_.get(); }
    kit::MarginStrip& strip() const { return *strip_; }

protected:
    // Hooks of the derived bar: its buttons, its tool tips, and what it
    // does before the kit bar goes.
    virtual void layoutButtons() {}
    virtual void installToolTips() {}
    virtual void onDestroyBar() {}

    // Appends a button of the entry to the kit bar (faces from the bitmap
    // resource of its command, recoloured to the system's button colours).
    void addButton(int index, int kind, int width, int height);
    void addGap(int width);
    Entry* entry(int index);
    const Entry* entry(int index) const;

    std::vector<Entry> table_;

private:
    void clicked(int commandId);

    kit::Window& parent_;
    int height_;
    bool created_ = false;
    bool shown_ = true;
    std::unique_ptr<kit::MarginStrip> strip_;
    std::unique_ptr<kit::ToolBar> kitBar_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class qProgBar : public qToolBar {
public:
    explicit qProgBar(kit::Window& parent);

protected:
    void layoutButtons() override;
    void installToolTips() override;
};
