// The colour combo box through the real control: its items and the palette
// index they stand for, the palette's look-ups, the handler, and the
// "Custom" button whose second click, while the colour form is open, only
// beeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/choosers/colorcombo.h"
#include "tests/kit/host_dialog.h"
#include "kit/system/application.h"
#include "kit/dialogs/colorform.h"
#include "kit/dialogs/message.h"

namespace {

using kittest::HostDialog;
using kittest::settle;
using ColorCombo = kittest::FrameTest;

struct Fixture {
    HostDialog host;
    std::unique_ptr<qColorComboBox> box;
    int heard = 0;
    Fixture() {
        box = std::make_unique<qColorComboBox>(host, 105, 106);
        box->move(10, 10, 150, 24);
        box->show();
        host.addPushButton(106, {120, 4, 40, 14}, "Custom");
        host.addPushButton(1, {120, 24, 40, 14}, "OK", true);
        box->setNotify([this](qColorComboBox&) { ++heard; });
        host.showNow();
    }
};

TEST_F(ColorCombo, TheItemsAreAutoTheSixteenNamesAndCustomAtTheirPaletteIndex) {
    Fixture f;
    const std::vector<std::string> names = {
        "Auto",        "Black",      "Dark Red",    "Dark Green",   "Dark Blue",     "Dark Yellow",
        "Dark Megenta", "Dark Cyan",  "Dark Gray",   "Light Red",    "Light Green",   "Light Blue",
        "Light Yellow", "Light Magenta", "Light Cyan", "Light Gray", "White",         "Custom"};
    ASSERT_EQ(f.box->itemCount(), 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(f.box->itemText(i), names[static_cast<std::size_t>(i)]) << i;

    // The palette behind the positions.
    struct Look {
        std::uint32_t color;
        int index;
    };
    for (const Look& l : {Look{0x000000, 1}, Look{0x800000, 2}, Look{0x808000, 5}, Look{0x800080, 6},
                          Look{0xC0C0C0, 15}, Look{0xFFFFFF, 16}, Look{0x01C0C0C0, 15}})
        EXPECT_EQ(f.box->indexOf(l.color), l.index) << std::hex << l.color;
    EXPECT_EQ(f.box->custom, 0u);  // no look-up above set it
    EXPECT_EQ(f.box->indexOf(0x010203), 17);
    EXPECT_EQ(f.box->custom, 0x010203u);
    f.box->automatic = 0x123456;
    EXPECT_EQ(f.box->colorAt(0), 0x123456u);
    EXPECT_EQ(f.box->colorAt(-5), 0x123456u);
    EXPECT_EQ(f.box->colorAt(14), 0x00FFFFu);
    EXPECT_EQ(f.box->colorAt(17), 0x010203u);
    EXPECT_EQ(f.box->colorAt(18), 0x010203u);

    // A choice by the user: the position is the palette index, and the
    // handler hears it; an empty handler keeps the one registered.
    f.box->setNotify({});
    f.box->setSelection(8);
    EXPECT_EQ(f.heard, 0);
    f.box->setFocus();
    kit::Application::instance()->postKeyForTesting(kit::vk::down);
    settle();
    EXPECT_EQ(f.box->selection(), 9);
    EXPECT_EQ(f.box->text(), "Light Red");
    EXPECT_EQ(f.box->colorAt(f.box->selection()), 0xFF0000u);
    EXPECT_EQ(f.heard, 1);
}

TEST_F(ColorCombo, ASecondClickOnCustomWhileTheFormIsOpenBeepsAndDoesNothingElse) {
    Fixture f;
    f.box->setCustomColor(0x445566);
    f.box->setSelection(3);
    const int beeps = kit::beepCount();
    int opened = 0;
    kit::ScriptedColorForm form([&](std::uint32_t) {
        ++opened;
        f.host.pressButton(106);  // the second click, while the form is open
        return kit::ColorChoice{true, 0x010203};
    });
    f.host.pressButton(106);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(kit::beepCount(), beeps + 1);
    EXPECT_EQ(form.shown(), (std::vector<std::uint32_t>{0x445566}));
    EXPECT_EQ(f.box->custom, 0x010203u);
    EXPECT_EQ(f.box->selection(), 17);
    EXPECT_EQ(f.box->colorAt(f.box->selection()), 0x010203u);
    EXPECT_EQ(f.heard, 1);
    settle();
    EXPECT_EQ(f.host.focusedControl(), 106);

    // Once the form has closed, a click opens it again; a cancel changes
    // nothing.
    kit::ScriptedColorForm cancelled;
    f.host.pressButton(106);
    EXPECT_EQ(cancelled.shown(), (std::vector<std::uint32_t>{0x010203}));
    EXPECT_EQ(f.box->selection(), 17);
    EXPECT_EQ(f.box->custom, 0x010203u);
    EXPECT_EQ(f.heard, 1);
    EXPECT_EQ(kit::beepCount(), beeps + 1);
}

}  // namespace
