#include "app/bars/progbar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/files/pictures.h"
#include "core/draw/fixbitmap.h"
#include "kit/controls/toolbar.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/syscolors.h"
#include "kit/system/application.h"
#include "kit/window/pane.h"
#include "kit/window/resources.h"
#include "kit/window/strip.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

class ProgBar : public kittest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        registerProgBarFaces();
        bar = std::make_unique<qProgBar>(*frame);
        settle();
    }
    void TearDown() override {
        bar.reset();
        pane.reset();
        child.reset();
        kit::clearSysColorsForTesting();
        FrameTest::TearDown();
    }

    // Shown as applyProgBarVisibility shows it.
    void showBar() {
        bar->createBar();
        bar->strip().show();
        bar->show();
        settle();
    }

    // An MDI child with a pane that has the keyboard focus.
    void focusPane() {
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->show(kit::showcmd::normal);
        pane = std::make_unique<kit::Pane>(*child);
        pane->placeToFill();
        pane->show();
        settle();
        pane->setFocus();
        settle();
    }

    void click(int index) {
        kit::ToolBar* k = bar->kitBar();
        ASSERT_NE(k, nullptr);
        const kit::Rect r = k->buttonRect(bar->commandOf(index));
        kit::Application& app = *kit::Application::instance();
        app.postMouseForTesting(*k, kit::MouseAction::press, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        app.postMouseForTesting(*k, kit::MouseAction::release, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
        settle();
    }

    // What the kit bar shows: "E" enabled, "P" pressed, per button.
    std::string kitStates() const {
        std::string s;
        for (int i = 0; i < bar::count; ++i) {
            const int id = bar->commandOf(i);
            s += bar->kitBar()->isEnabled(id) ? 'E' : '-';
            s += bar->kitBar()->isPressed(id) ? 'P' : '-';
            s += ' ';
        }
        return s;
    }
    std::string flagStates() const {
        std::string s;
        for (int i = 0; i < bar::count; ++i) {
            s += bar->isEnabled(i) ? 'E' : '-';
            s += bar->isPressed(i) ? 'P' : '-';
            s += ' ';
        }
        return s;
    }

    std::unique_ptr<qProgBar> bar;
    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<kit::Pane> pane;
};

TEST_F(ProgBar, EighteenButtonsInSlotOrderWithTheirGapsAndToolTips) {
    // Made, the bar has its commands but no kinds and no kit bar yet.
    const int commands[bar::count] = {8102, 8131, 8136, 8201, 8202, 8203, 8204, 8205, 8301,
                                      8302, 8303, 8304, 8403, 8406, 8407, 8511, 8510, 9601};
    for (int i = 0; i < bar::count; ++i) {
        EXPECT_EQ(bar->commandOf(i), commands[i]);
        EXPECT_EQ(bar->kindOf(i), qToolBar::none);
    }
    EXPECT_EQ(bar->kitBar(), nullptr);
    EXPECT_FALSE(bar->created());
    EXPECT_TRUE(bar->shown());

    showBar();
    ASSERT_NE(bar->kitBar(), nullptr);
    EXPECT_EQ(bar->kitBar()->buttonCount(), bar::count);
    // x from the left end: gap 4, three buttons, gap 15, five, gap 15,
    // four, gap 15, three, gap 15, two, gap 15, one.
    const int lefts[bar::count] = {4,   29,  53,  92,  117, 141, 165, 189, 228,
                                   253, 277, 301, 340, 365, 389, 428, 453, 492};
    for (int i = 0; i < bar::count; ++i) {
        const qBarButtonInfo& info = progBarTable()[static_cast<std::size_t>(i)];
        EXPECT_EQ(bar->kitBar()->buttonRect(commands[i]), (kit::Rect{lefts[i], 2, lefts[i] + info.width, 23}))
            << "button " << i;
        EXPECT_EQ(bar->kitBar()->toolTip(commands[i]), info.tip);
        const bool twoState = i == bar::run || i == bar::pause || i == bar::specialCharacters || i == bar::wholePage;
        EXPECT_EQ(bar->kindOf(i), twoState ? qToolBar::twoState : qToolBar::push);
    }
    EXPECT_EQ(bar->kitBar()->toolTip(8102), "Open program or document");
    EXPECT_EQ(bar->kitBar()->toolTip(8407), "Stop");
}

TEST_F(ProgBar, FlagsAreTheTruthWhetherTheBarIsShownOrNot) {
    // Before any layout the flags change alone.
    bar->setButtonPressed(bar::pause, true);
    EXPECT_TRUE(bar->isPressed(bar::pause));
    bar->enableAll();
    // Run disabled while the bar is hidden, then shown: Run shows disabled,
    // Pause pressed.
    bar->enableButton(bar::run, false);
    showBar();
    EXPECT_FALSE(bar->kitBar()->isEnabled(8403));
    EXPECT_TRUE(bar->kitBar()->isEnabled(8406));
    EXPECT_TRUE(bar->kitBar()->isPressed(8406));
    EXPECT_EQ(kitStates(), flagStates());

    // Pressing twice changes nothing the second time; releasing releases.
    bar->setButtonPressed(bar::pause, true);
    const std::string once = flagStates();
    bar->setButtonPressed(bar::pause, true);
    EXPECT_EQ(flagStates(), once);
    EXPECT_TRUE(bar->kitBar()->isPressed(8406));
    bar->setButtonPressed(bar::pause, false);
    EXPECT_FALSE(bar->isPressed(bar::pause));
    EXPECT_FALSE(bar->kitBar()->isPressed(8406));

    // A push button held pressed, shown and released likewise.
    bar->setButtonPressed(bar::stop, true);
    EXPECT_TRUE(bar->kitBar()->isPressed(8407));
    bar->setButtonPressed(bar::stop, false);
    EXPECT_FALSE(bar->kitBar()->isPressed(8407));

    // Destroyed, the bar keeps its flags; what changes meanwhile shows when
    // it is built again.
    bar->destroyBar();
    EXPECT_EQ(bar->kitBar(), nullptr);
    bar->setButtonPressed(bar::run, true);
    bar->enableButton(bar::help, false);
    showBar();
    EXPECT_TRUE(bar->kitBar()->isPressed(8403));
    EXPECT_FALSE(bar->kitBar()->isEnabled(9601));
    EXPECT_EQ(kitStates(), flagStates());

    // Everything released and disabled, then Open and Help alone.
    bar->releaseAndDisableAll();
    bar->enableButton(bar::open, true);
    bar->enableButton(bar::help, true);
    EXPECT_EQ(flagStates(), "E- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- E- ");
    EXPECT_EQ(kitStates(), flagStates());
    // Out-of-range indexes are ignored.
    bar->enableButton(-1, true);
    bar->setButtonPressed(bar::count, true);
    EXPECT_EQ(kitStates(), flagStates());
}

TEST_F(ProgBar, ClicksSendCommandsWithoutTheFocusAndTwoStateButtonsReturnToTheirFlags) {
    showBar();
    bar->enableAll();
    bar->enableButton(bar::stop, false);
    focusPane();

    // A disabled click sends nothing.
    click(bar::stop);
    EXPECT_TRUE(frame->commands.empty());
    // Enabled: the command goes to the frame; the focus stays in the pane.
    click(bar::open);
    click(bar::run);
    EXPECT_EQ(frame->commands, (std::vector<std::string>{"8102/0", "8403/0"}));
    EXPECT_TRUE(pane->hasFocus());
    // Nothing handled Run by setting its state: it shows its flag again.
    EXPECT_FALSE(bar->isPressed(bar::run));
    EXPECT_FALSE(bar->kitBar()->isPressed(8403));

    // A handler that latches the button, as the run command does.
    bar->setButtonPressed(bar::run, true);
    click(bar::run);
    EXPECT_TRUE(bar->kitBar()->isPressed(8403));
    EXPECT_EQ(frame->commands.size(), 3u);
}

TEST_F(ProgBar, ASystemColourChangeKeepsStatesAndToolTipsAndRecoloursTheFaces) {
    showBar();
    bar->releaseAndDisableAll();
    bar->enableButton(bar::run, true);
    bar->setButtonPressed(bar::run, true);
    bar->enableButton(bar::help, true);
    const std::string before = kitStates();

    kit::setSysColorForTesting(kit::syscolor::buttonFace, 0x3050A0);
    bar->updateSysColors();
    settle();
    EXPECT_EQ(kitStates(), before);
    for (const qBarButtonInfo& info : progBarTable())
        if (info.command) {
            EXPECT_EQ(bar->kitBar()->toolTip(info.command), info.tip);
        }
    // The faces are drawn in the button greys, the face grey standing for
    // the user's face colour.
    std::unique_ptr<kit::Bitmap> face = loadSysColorBitmap(8403);
    ASSERT_NE(face, nullptr);
    std::uint32_t corner = 0;
    ASSERT_TRUE(face->pixel(0, 0, &corner));
    EXPECT_EQ(corner, 0x3050A0u);
}

TEST_F(ProgBar, EveryButtonHasItsOwnSixteenPixelFace) {
    for (int i = 0; i < bar::count; ++i) {
        const int id = bar->commandOf(i);
        ASSERT_TRUE(kit::hasBitmapResource(id)) << id;
        std::unique_ptr<kit::Bitmap> face = kit::loadBitmapResource(id);
        ASSERT_NE(face, nullptr) << id;
        EXPECT_EQ(face->width(), 16);
        EXPECT_EQ(face->height(), 16);
        // Some ink on the face grey.
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                std::uint32_t p = 0;
                face->pixel(x, y, &p);
                ink += p != 0xC0C0C0;
            }
        EXPECT_GT(ink, 8) << id;
    }
    // Redo is Undo mirrored.
    std::unique_ptr<kit::Bitmap> undo = kit::loadBitmapResource(8201), redo = kit::loadBitmapResource(8202);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint32_t a = 0, b = 0;
            undo->pixel(x, y, &a);
            redo->pixel(15 - x, y, &b);
            EXPECT_EQ(a, b);
        }
}

TEST_F(ProgBar, HidingTheBarGivesItsHeightBackToTheMdiArea) {
    const kit::Rect before = frame->mdiClientRect();
    showBar();
    EXPECT_EQ(bar->stripHeight(), 25);
    EXPECT_EQ(frame->mdiClientRect().top, before.top + 25);
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - 25);

    bar->destroyBar();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    EXPECT_TRUE(bar->shown());
    showBar();
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - 25);

    bar->hide();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    EXPECT_NE(bar->kitBar(), nullptr);
    bar->show();
    settle();
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - 25);

    // Marked hidden, a bar built again takes no room until shown.
    bar->hide();
    bar->destroyBar();
    bar->createBar();
    settle();
    EXPECT_EQ(frame->mdiClientRect(), before);
    bar->show();
    settle();
    EXPECT_EQ(frame->mdiClientRect().height(), before.height() - 25);
}

}  // namespace
