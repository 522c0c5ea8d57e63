// A group of option buttons is one stop of the Tab key, at its checked
// button: Tab and Shift+Tab into the group land there, wherever the check
// was put (by the dialog's values, a click or the arrow keys), and Space
// there keeps the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/dialogs/formdialog.h"
#include "kit/system/application.h"
#include "kit/window/input.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;
using OptionGroups = kittest::FrameTest;

// A check box, a group of three option buttons (top to bottom, or side by
// side) and two push buttons, in the order the Tab key takes them.
class Direction : public kit::FormDialog {
public:
    int matchCase = 0;
    int choice;
    Direction(kit::Window* owner, int checked, bool sideBySide = false)
        : kit::FormDialog(owner, 200, 100), choice(checked) {
        setTitle("Direction");
        addCheckBox(103, {8, 8, 80, 10}, "Match &Case", &matchCase);
        addGroupBox(107, {4, 22, 100, 50}, "Direction");
        const char* texts[] = {"&Up", "&Down", "&Sideways"};
        for (int i = 0; i < 3; ++i)
            addRadioButton(104 + i, sideBySide ? kit::DialogBox{8 + 30 * i, 32, 28, 10} : kit::DialogBox{8, 32 + 12 * i, 80, 10},
                           texts[i]);
        bindRadioGroup({104, 105, 106}, &choice);
        addPushButton(1, {120, 8, 50, 14}, "OK", true);
        addPushButton(2, {120, 26, 50, 14}, "Cancel");
    }
};

// The control with the focus after each key, from the focus on `start`.
std::vector<int> focusAfterKeys(Direction& d, int start, const std::vector<std::pair<int, int>>& keys) {
    d.focusControl(start);
    settle();
    std::vector<int> focused;
    for (const auto& [key, modifiers] : keys) {
        kit::Application::instance()->postKeyForTesting(key, modifiers);
        settle();
        focused.push_back(d.focusedControl());
    }
    return focused;
}

constexpr std::pair<int, int> tab{kit::vk::tab, 0};
constexpr std::pair<int, int> backTab{kit::vk::tab, kit::mod::shift};
constexpr std::pair<int, int> down{kit::vk::down, 0};
constexpr std::pair<int, int> up{kit::vk::up, 0};
constexpr std::pair<int, int> left{kit::vk::left, 0};
constexpr std::pair<int, int> right{kit::vk::right, 0};
constexpr std::pair<int, int> space{kit::vk::space, 0};

TEST_F(OptionGroups, TabAndShiftTabEnterAGroupAtItsCheckedButton) {
    for (int checked : {104, 105, 106}) {
        SCOPED_TRACE(checked);
        Direction d(frame.get(), checked);
        d.showModeless();
        settle();
        // Through the group one way and back: one stop each way.
        EXPECT_EQ(focusAfterKeys(d, 103, {tab, tab, backTab, backTab}), (std::vector<int>{checked, 1, checked, 103}));
        // Space on the checked button keeps the choice.
        EXPECT_EQ(focusAfterKeys(d, 103, {tab, space}), (std::vector<int>{checked, checked}));
        EXPECT_TRUE(d.isChecked(checked));
        d.pressButton(2);
    }
}

TEST_F(OptionGroups, TheTabStopMovesWithTheCheck) {
    Direction d(frame.get(), 104);
    d.showModeless();
    settle();
    // The arrow key moves the check to the next button; Tab comes back to it.
    EXPECT_EQ(focusAfterKeys(d, 103, {tab, down, tab, backTab}), (std::vector<int>{104, 105, 1, 105}));
    EXPECT_TRUE(d.isChecked(105));
    // A click on the last button checks it.
    d.pressButton(106);
    settle();
    EXPECT_EQ(focusAfterKeys(d, 103, {tab}), std::vector<int>{106});
    // The dialog's values put the check back on the first.
    d.choice = 104;
    d.transferToControls();
    EXPECT_EQ(focusAfterKeys(d, 1, {backTab}), std::vector<int>{104});
    d.pressButton(2);
}

// Up and Left go to the previous button, Down and Right to the next, round
// the group and over a disabled button, whatever the layout; the button
// reached is checked as by a click, its handler told.
TEST_F(OptionGroups, ArrowsWalkTheGroupRoundWhateverItsLayout) {
    struct Case {
        bool sideBySide;
        int disabled;
        int from;
        std::pair<int, int> key;
        int to;
    };
    const Case cases[] = {
        {false, 0, 104, up, 106},   {false, 0, 106, down, 104}, {false, 0, 105, left, 104},
        {false, 0, 105, right, 106}, {true, 0, 104, up, 106},   {true, 0, 105, up, 104},
        {true, 0, 105, down, 106},  {true, 0, 106, down, 104},  {true, 0, 104, left, 106},
        {true, 105, 104, right, 106}, {false, 105, 106, up, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.sideBySide ? "side by side" : "top to bottom") << ", from " << c.from
                                        << " by key " << c.key.first << ", " << c.disabled << " disabled");
        Direction d(frame.get(), c.from, c.sideBySide);
        std::vector<int> clicked;
        for (int id : {104, 105, 106}) d.setHandler(id, [&clicked, id] { clicked.push_back(id); });
        if (c.disabled) d.enableControl(c.disabled, false);
        d.showModeless();
        settle();
        EXPECT_EQ(focusAfterKeys(d, c.from, {c.key}), std::vector<int>{c.to});
        EXPECT_TRUE(d.isChecked(c.to));
        EXPECT_FALSE(d.isChecked(c.from));
        EXPECT_EQ(clicked, std::vector<int>{c.to});
        d.pressButton(2);
    }
}

}  // namespace
