/*
 * Drives a scrollable pane through synthetic keyboard, mouse, scroll and menu input and checks
 * what it hears, in what order, and what state remains. Input goes in through the application's
 * posting helpers or a direct scroll-bar call, a logging pane turns each handler call into a short
 * text line, and the tests compare those lines with the expected ones. Posted input is delivered
 * only when the event queue is pumped, so a test settles the queue before it reads the log. The
 * application object outlives the single test, which is why accelerators and forced key states are
 * taken back at the end.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "kit/controls/menu.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"
#include "kit/testing.h"
#include "kit/window/cursor.h"
#include "kit/window/input.h"
#include "kit/window/mdi.h"
#include "kit/window/pane.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

// Arguments are long so that they match the %ld and %lX in the patterns; int values widen at the
// call. A pattern may use fewer than four, since snprintf ignores the surplus, and text beyond 95
// characters is cut off.
std::string format(const char* f, long a = 0, long b = 0, long c = 0, long d = 0) {
    char text[96];
    std::snprintf(text, sizeof text, f, a, b, c, d);
    return text;
}

// A pane that writes every event it hears into its log; a left button-down
// takes the mouse capture and the button-up gives it back.
class LogPane : public kit::Pane {
public:
    explicit LogPane(kit::Window& parent) : kit::Pane(parent) {}
    std::vector<std::string> log;
    // What the last keyDown saw of the shift key; a test reads it after the event has been
    // handled.
    bool shiftInKeyDown = false;

protected:
    bool mouseDown(const kit::MouseEvent& e) override {
        log.push_back(format("down %ld %ld b%ld k%ld", e.x, e.y, e.button, e.keys));
        // Button 1 alone takes the capture, so tests with button 2 run without it.
        if (e.button == 1) captureMouse();
        return true;
    }
    bool mouseUp(const kit::MouseEvent& e) override {
        log.push_back(format("up %ld %ld b%ld", e.x, e.y, e.button));
        // Runs for whichever button goes up, also when no capture was taken. The double-click test
        // relies on that adding no line to the log.
        releaseMouse();
        return true;
    }
    bool mouseMove(const kit::MouseEvent& e) override {
        log.push_back(format("move %ld %ld", e.x, e.y));
        return true;
    }
    bool mouseDoubleClick(const kit::MouseEvent& e) override {
        log.push_back(format("double %ld %ld b%ld", e.x, e.y, e.button));
        return true;
    }
    bool keyDown(const kit::KeyEvent& e) override {
        // Sampled inside the handler because the key state belongs to the event being handled;
        // asked after settling, it would no longer tell what this key came with.
        shiftInKeyDown = kit::isKeyDown(kit::vk::shift);
        log.push_back(format("key %02lX ext%ld alt%ld", e.virtualKey, e.extended(), e.alt()));
        return true;
    }
    bool character(const kit::CharEvent& e) override {
        log.push_back(format("char %ld alt%ld", e.code, e.alt()));
        return true;
    }
    void scrolled(kit::ScrollAxis axis, int code, int position) override {
        // The axis is logged as its number; vertical gives 1, so a line-down to 31 reads "scroll 1
        // 1 31".
        log.push_back(format("scroll %ld %ld %ld", static_cast<long>(axis), code, position));
    }
    void captureLost() override { log.push_back("lost"); }
    void focusChanged(bool gained) override { log.push_back(gained ? "focus+" : "focus-"); }
};

// A frame with one MDI child whose client is filled by a pane that has the
// keyboard focus.
class PaneTest : public kittest::OnePaneTest<LogPane> {
protected:
    // The focus is set only once the pane exists and is shown. Settling before the clear lets the
    // resulting "focus+" and any opening events arrive first, so that every test starts with an
    // empty log.
    void SetUp() override {
        kittest::FrameTest::SetUp();
        openPane(400, 300);
        pane->setFocus();
        settle();
        pane->log.clear();
    }
    // The accelerator table and forced key states live outside the fixture's windows, so
    // destroying those would not reset them and the next test would inherit them. This also runs
    // when a test stops early at a failed ASSERT.
    void TearDown() override {
        app.setAccelerators({});
        kittest::OnePaneTest<LogPane>::TearDown();
        kit::clearKeyStatesForTesting();
    }

    // Bound when the fixture is constructed, so the application must exist before the first test
    // of this class.
    kit::Application& app = *kit::Application::instance();
};

// The largest position is maximum − page + 1, or the maximum when the page is 0, and a bar shows
// only if that lies above the minimum. For 0..20 with a page of 5 that gives 16.
TEST(ScrollInfo, TheLargestPositionAndTheBarFollowTheWindowSystemsRules) {
    struct Case {
        // Fields in order: minimum, maximum, page, position. The members after it hold what is
        // expected once the settings have been normalised.
        kit::ScrollInfo in;
        int maxPosition;
        bool shown;
        int page;
        int position;
    };
    const Case cases[] = {
        {{0, 100, 10, 50}, 91, true, 10, 50},   // maximum − page + 1
        {{0, 100, 10, 95}, 91, true, 10, 91},   // the position stops at the largest
        {{0, 100, 0, 100}, 100, true, 0, 100},  // no page: the maximum itself
        {{0, 100, 100, 5}, 1, true, 100, 1},    // a page one short of the range: one step
        {{0, 100, 101, 0}, 0, false, 101, 0},   // the page covers the range: no bar
        {{0, 100, 500, 0}, 0, false, 101, 0},   // a page beyond the range is cut to it
        {{0, 0, 0, 0}, 0, false, 0, 0},         // an empty range
        {{5, 5, 1, 9}, 5, false, 1, 5},
        {{-10, 10, 5, -20}, 6, true, 5, -10},   // below the minimum
        {{10, 3, 0, 0}, 10, false, 0, 10},      // a maximum below the minimum
        {{0, 20, 5, 0}, 16, true, 5, 0},        // 20 lines, 5 shown: lines 16..20 are the last page
    };
    // Everything is checked on the normalised copy: page 500 over 0..100 is first cut to the 101
    // positions of the range, and only then does the largest position come out as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(format("%ld %ld %ld %ld", c.in.minimum, c.in.maximum, c.in.page, c.in.position));
        const kit::ScrollInfo n = kit::normalisedScrollInfo(c.in);
        EXPECT_EQ(kit::maxScrollPosition(n), c.maxPosition);
        EXPECT_EQ(kit::scrollBarShown(n), c.shown);
        EXPECT_EQ(n.page, c.page);
        EXPECT_EQ(n.position, c.position);
    }
}

TEST_F(PaneTest, ABarShowsForItsRangeAndTheClientAreaMakesRoomForIt) {
    // The line and column counts of a 100-pixel client area: a line counts
    // when at least half of it shows, a column only whole with one to spare.
    pane->placeAt(kit::Rect{0, 0, 100, 100});
    settle();
    // An ASSERT, because both counts below are worked out from this size and the later comparisons
    // with 100 assume it.
    ASSERT_EQ(pane->clientRect(), (kit::Rect{0, 0, 100, 100}));
    const int lineHeight = 16, charWidth = 8;
    // (100 − 8) / 16 = 5 lines: five take 80 pixels and the remaining 20 hold one more only if the
    // half-line allowance is left out.
    const int lines = (pane->clientRect().height() - lineHeight / 2) / lineHeight;
    // (100 − 8) / 8 = 11 columns, one fewer than the twelve that fit whole.
    const int columns = (pane->clientRect().width() - charWidth) / charWidth;
    EXPECT_EQ(lines, 5);
    EXPECT_EQ(columns, 11);

    // Range 0..40 with a page of 5 leaves 40 − 5 + 1 = 36 as the largest position, so there is
    // something to scroll.
    pane->setScrollInfo(kit::ScrollAxis::vertical, kit::ScrollInfo{0, 40, lines, 0});
    settle();
    EXPECT_TRUE(pane->scrollBarShown(kit::ScrollAxis::vertical));
    EXPECT_FALSE(pane->scrollBarShown(kit::ScrollAxis::horizontal));
    EXPECT_EQ(kit::maxScrollPosition(pane->scrollInfo(kit::ScrollAxis::vertical)), 36);
    // The bar's thickness is left open; what matters is that a vertical bar takes width and leaves
    // the height alone.
    EXPECT_LT(pane->clientRect().width(), 100);
    EXPECT_EQ(pane->clientRect().height(), 100);

    // A disabled axis shows no bar whatever its range.
    pane->setScrollInfo(kit::ScrollAxis::horizontal, kit::ScrollInfo{0, 200, columns, 0});
    // The range set just before stays stored while the axis is off: enabling it again further down
    // brings the bar up without setting the range anew.
    pane->enableScrollAxis(kit::ScrollAxis::horizontal, false);
    settle();
    EXPECT_FALSE(pane->scrollBarShown(kit::ScrollAxis::horizontal));
    EXPECT_EQ(pane->clientRect().height(), 100);
    pane->enableScrollAxis(kit::ScrollAxis::horizontal, true);
    settle();
    EXPECT_TRUE(pane->scrollBarShown(kit::ScrollAxis::horizontal));
    EXPECT_LT(pane->clientRect().height(), 100);

    // Settings that leave nothing to scroll hide the bar again.
    pane->setScrollInfo(kit::ScrollAxis::vertical, kit::ScrollInfo{0, 4, lines, 0});
    settle();
    EXPECT_FALSE(pane->scrollBarShown(kit::ScrollAxis::vertical));
}

// With range 0..100, page 10 and position 20, a line asks for 20 ± 1, a page for 20 ± 10, and the
// bottom for 100 − 10 + 1 = 91. The asked value is reported and kept as the track position, while
// the position itself waits for the pane to set it.
TEST_F(PaneTest, EachScrollEventReportsTheAskedPositionAndLeavesTheBar) {
    pane->setScrollInfo(kit::ScrollAxis::vertical, kit::ScrollInfo{0, 100, 10, 20});
    struct Case {
        int code;
        int thumb;
        int asked;
    };
    // The order of the last two rows matters: thumbPosition passes 0 as its thumb yet reports 55,
    // the track position left by the thumbTrack row before it.
    const Case cases[] = {
        {kit::sb::lineDown, 0, 21}, {kit::sb::lineUp, 0, 19},       {kit::sb::pageDown, 0, 30},
        {kit::sb::pageUp, 0, 10},   {kit::sb::top, 0, 0},           {kit::sb::bottom, 0, 91},
        {kit::sb::thumbTrack, 55, 55}, {kit::sb::thumbPosition, 0, 55},
    };
    for (const Case& c : cases) {
        pane->log.clear();
        kit::scrollBarActionForTesting(*pane, kit::ScrollAxis::vertical, c.code, c.thumb);
        // An ASSERT, since the next line indexes the first entry; exactly one line also shows that
        // an action is reported once.
        ASSERT_EQ(pane->log.size(), 1u) << c.code;
        EXPECT_EQ(pane->log[0], format("scroll 1 %ld %ld", c.code, c.asked));
        const kit::ScrollInfo info = pane->scrollInfo(kit::ScrollAxis::vertical);
        // Still 20 after every action, which is what lets each row count from the same start.
        EXPECT_EQ(info.position, 20) << c.code;
        EXPECT_EQ(info.trackPosition, c.asked);
    }
    // The pane moves the bar; the next event asks from there.
    kit::ScrollInfo moved = pane->scrollInfo(kit::ScrollAxis::vertical);
    // Only the position changes in the settings read back, so range and page stay as they were and
    // the next line-down asks for 30 + 1 = 31.
    moved.position = 30;
    pane->setScrollInfo(kit::ScrollAxis::vertical, moved);
    pane->log.clear();
    kit::scrollBarActionForTesting(*pane, kit::ScrollAxis::vertical, kit::sb::lineDown);
    EXPECT_EQ(pane->log, (std::vector<std::string>{"scroll 1 1 31"}));

    // A disabled axis hears nothing.
    pane->setScrollInfo(kit::ScrollAxis::horizontal, kit::ScrollInfo{0, 100, 10, 5});
    pane->enableScrollAxis(kit::ScrollAxis::horizontal, false);
    pane->log.clear();
    kit::scrollBarActionForTesting(*pane, kit::ScrollAxis::horizontal, kit::sb::lineDown);
    EXPECT_TRUE(pane->log.empty());
}

// A key-down is logged before the character it types. Ctrl with a letter gives the control code,
// so 'C' (0x43) types 3, while arrows and function keys type no character at all.
TEST_F(PaneTest, KeysArriveAsVirtualKeysWithTheirKeyDataThenTheirCharacters) {
    struct Case {
        int key;
        int modifiers;
        const char* text;
        // The complete expected log of one key press, in order; a row with a lone "key" entry
        // therefore also demands that no character follows.
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {'A', 0, "", {"key 41 ext0 alt0", "char 97 alt0"}},
        {'A', kit::mod::shift, "", {"key 41 ext0 alt0", "char 65 alt0"}},
        {kit::vk::left, 0, "", {"key 25 ext1 alt0"}},
        {kit::vk::home, 0, "", {"key 24 ext1 alt0"}},
        {kit::vk::del, 0, "", {"key 2E ext1 alt0"}},
        {kit::vk::pageDown, kit::mod::ctrl, "", {"key 22 ext1 alt0"}},
        {kit::vk::enter, 0, "", {"key 0D ext0 alt0", "char 13 alt0"}},
        {kit::vk::numpad0 + 5, 0, "", {"key 65 ext0 alt0", "char 53 alt0"}},
        {kit::vk::f1 + 4, 0, "", {"key 74 ext0 alt0"}},
        {'C', kit::mod::ctrl, "", {"key 43 ext0 alt0", "char 3 alt0"}},
        {'X', kit::mod::alt, "", {"key 58 ext0 alt1", "char 120 alt1"}},
        {kit::vk::escape, 0, "", {"key 1B ext0 alt0", "char 27 alt0"}},
        {kit::vk::back, 0, "", {"key 08 ext0 alt0", "char 8 alt0"}},
        {kit::vk::tab, 0, "", {"key 09 ext0 alt0", "char 9 alt0"}},
        {kit::vk::oem1, kit::mod::shift, "", {"key BA ext0 alt0", "char 58 alt0"}},
        // Keys of other layouts: accented letters and the euro as their
        // Windows-1252 bytes; a character outside the code page types nothing.
        {0, 0, "\xE9", {"char 233 alt0"}},
        {0, kit::mod::shift, "\xC9", {"char 201 alt0"}},
        {0, 0, "\x80", {"char 128 alt0"}},
        {0, 0, "\x9C", {"char 156 alt0"}},
    };
    for (const Case& c : cases) {
        pane->log.clear();
        app.postKeyForTesting(c.key, c.modifiers, c.text);
        settle();
        // Whole logs are compared, so a surplus or misplaced event fails as well as an absent one.
        EXPECT_EQ(pane->log, c.events) << c.key << " " << c.text;
    }
}

TEST_F(PaneTest, TheKeyStateIsThatOfTheEventInHandAndTestsMayFixIt) {
    app.postKeyForTesting('A', kit::mod::shift);
    settle();
    // The handler saw shift through the modifiers of the posted event, with no key state forced.
    EXPECT_TRUE(pane->shiftInKeyDown);
    app.postKeyForTesting('A');
    settle();
    EXPECT_FALSE(pane->shiftInKeyDown);
    EXPECT_FALSE(kit::isKeyDown(kit::vk::escape));

    // A forced state outranks the event: the 'A' posted next carries no shift, yet the handler
    // sees shift down. It lasts beyond the event too, until it is cleared.
    kit::setKeyStateForTesting(kit::vk::shift, true);
    app.postKeyForTesting('A');
    settle();
    EXPECT_TRUE(pane->shiftInKeyDown);
    EXPECT_TRUE(kit::isKeyDown(kit::vk::shift));
    kit::clearKeyStatesForTesting();
    EXPECT_FALSE(kit::isKeyDown(kit::vk::shift));
}

// A matching accelerator is taken out of the key stream: the frame gets a command "id/1" and the
// pane hears neither key nor character. The same is checked in the main loop and in a plain pump.
TEST_F(PaneTest, AcceleratorsGoToTheFrameBeforeThePaneSeesTheKey) {
    kit::Menu bar, edit;
    edit.appendItem(8204, "&Copy\tCtrl+C");
    edit.appendItem(8209, "Select &All\tCtrl+A");
    bar.appendSubMenu("&Edit", edit);
    frame->setMenuBar(&bar);
    int opened = 0;
    // The hook is the only place that greys item 8209, so the Ctrl+A check at the end depends on
    // it having run.
    bar.setOpeningHook([&](kit::Menu& m) {
        ++opened;
        m.enableItem(8209, false);
    });
    // 8302 is in no menu, yet its key still sends the command to the frame.
    app.setAccelerators({{'C', kit::mod::ctrl, 8204}, {'A', kit::mod::ctrl, 8209}, {kit::vk::f1 + 2, 0, 8302}});

    // In the main loop.
    app.postKeyForTesting('C', kit::mod::ctrl);
    app.postKeyForTesting(kit::vk::f1 + 2);
    // Queued behind both keys, so that they are handled before the loop ends; without it run()
    // would not return.
    app.post([this] { app.quit(); });
    app.run();
    EXPECT_EQ(frame->commands, (std::vector<std::string>{"8204/1", "8302/1"}));
    EXPECT_TRUE(pane->log.empty());
    EXPECT_EQ(opened, 1);  // the pull-down of Copy was asked before it acted

    // Inside the event pump of a long computation, and only the exact
    // modifiers: Ctrl+Shift+C is no accelerator and reaches the pane.
    frame->commands.clear();
    app.postKeyForTesting('C', kit::mod::ctrl);
    app.postKeyForTesting('C', kit::mod::ctrl | kit::mod::shift);
    app.pumpEvents();
    app.pumpEvents();
    EXPECT_EQ(frame->commands, (std::vector<std::string>{"8204/1"}));
    EXPECT_EQ(pane->log, (std::vector<std::string>{"key 43 ext0 alt0", "char 3 alt0"}));

    // The key of a greyed item does nothing at all.
    frame->commands.clear();
    pane->log.clear();
    // The key still counts as an accelerator although its item is greyed, so it is swallowed and
    // does not fall through to the pane.
    app.postKeyForTesting('A', kit::mod::ctrl);
    settle();
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_TRUE(pane->log.empty());
    // The frame outlives this function, while the menus are locals of it; the frame must let go of
    // the bar before they are destroyed.
    frame->setMenuBar(nullptr);
}

// Coordinates are relative to the pane, so −5, −7 lies above and to the left of it. That move and
// the release at −3, 2 arrive because the press with button 1 took the capture.
TEST_F(PaneTest, MouseEventsCarryButtonsAndModifiersAndFollowTheCaptureOutsideThePane) {
    app.postMouseForTesting(*pane, kit::MouseAction::press, 10, 12, 1, kit::mod::shift);
    app.postMouseForTesting(*pane, kit::MouseAction::move, -5, -7);
    app.postMouseForTesting(*pane, kit::MouseAction::move, 30, 40);
    app.postMouseForTesting(*pane, kit::MouseAction::release, -3, 2);
    settle();
    // k5 is the left button's 1 plus shift's 4. No "lost" appears, as the pane gave up the capture
    // itself.
    EXPECT_EQ(pane->log, (std::vector<std::string>{"down 10 12 b1 k5", "move -5 -7", "move 30 40", "up -3 2 b1"}));
    EXPECT_FALSE(pane->hasCapture());

    // A double click arrives in place of the second button-down.
    pane->log.clear();
    app.postMouseForTesting(*pane, kit::MouseAction::press, 4, 4, 2, kit::mod::ctrl);
    app.postMouseForTesting(*pane, kit::MouseAction::release, 4, 4, 2);
    app.postMouseForTesting(*pane, kit::MouseAction::doubleClick, 4, 4, 2);
    app.postMouseForTesting(*pane, kit::MouseAction::release, 4, 4, 2);
    settle();
    // k10 is the right button's 2 plus ctrl's 8. The double click has its own button-up, so four
    // posted actions give four lines.
    EXPECT_EQ(pane->log,
              (std::vector<std::string>{"down 4 4 b2 k10", "up 4 4 b2", "double 4 4 b2", "up 4 4 b2"}));
}

// Losing the capture is reported to the pane that held it, at once and without pumping events;
// giving it up oneself is not.
TEST_F(PaneTest, TheCaptureIsLostToAnotherWindowAndToAModalLoop) {
    LogPane other(*child);
    other.placeAt(kit::Rect{0, 0, 50, 50});
    other.show();
    pane->captureMouse();
    EXPECT_TRUE(pane->hasCapture());
    EXPECT_EQ(kit::captureWindow(), pane.get());
    other.captureMouse();
    EXPECT_EQ(pane->log, (std::vector<std::string>{"lost"}));
    EXPECT_EQ(kit::captureWindow(), &other);
    // Releasing one's own capture tells nothing.
    other.releaseMouse();
    EXPECT_TRUE(other.log.empty());
    EXPECT_EQ(kit::captureWindow(), nullptr);

    // A popup menu opening takes it away.
    pane->log.clear();
    pane->captureMouse();
    kit::Menu menu;
    menu.appendItem(1, "One");
    // Answers the popup with item 1 in place of a user, so the modal call returns; it has to exist
    // before the menu is tracked.
    kit::ScriptedPopups picks({1});
    EXPECT_EQ(kit::trackPopupMenu(menu, *pane, kit::Point{5, 5}), 1);
    EXPECT_EQ(pane->log, (std::vector<std::string>{"lost"}));
    EXPECT_FALSE(pane->hasCapture());
}

TEST_F(PaneTest, FocusMovesBetweenPanesAndThePointerShowsOverItsPane) {
    LogPane other(*child);
    other.placeAt(kit::Rect{0, 0, 50, 50});
    other.show();
    settle();
    EXPECT_TRUE(pane->hasFocus());
    EXPECT_EQ(kit::focusWindow(), pane.get());
    other.setFocus();
    settle();
    EXPECT_EQ(pane->log, (std::vector<std::string>{"focus-"}));
    EXPECT_EQ(other.log, (std::vector<std::string>{"focus+"}));
    EXPECT_EQ(kit::focusWindow(), &other);

    // A click does not move the focus by itself.
    app.postMouseForTesting(*pane, kit::MouseAction::press, 60, 60);
    app.postMouseForTesting(*pane, kit::MouseAction::release, 60, 60);
    settle();
    EXPECT_TRUE(other.hasFocus());

    QWidget* client = kit::qt::widgetOf(pane.get());
    pane->setCursor(kit::cursor::ibeam);
    EXPECT_EQ(pane->cursor(), kit::cursor::ibeam);
    // Checked on the Qt widget as well, since the pane's own cursor id does not show what the
    // pointer over it looks like.
    EXPECT_EQ(pane->state().client->cursor().shape(), Qt::IBeamCursor);
    pane->setCursor(5201);  // the program's margin pointer, a picture of the kit
    EXPECT_EQ(pane->state().client->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(pane->state().client->cursor().hotSpot(), QPoint(15, 1));
    pane->setCursor(4711);  // unknown: the arrow
    EXPECT_EQ(pane->state().client->cursor().shape(), Qt::ArrowCursor);
    EXPECT_NE(client, nullptr);

    // The application's wait pointer nests.
    EXPECT_FALSE(kit::waitCursorShown());
    {
        kit::WaitCursor outer;
        {
            kit::WaitCursor inner;
            EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // The inner object is gone here but the outer one still holds the wait pointer; only when
        // the last ends does the override cursor become null.
        EXPECT_TRUE(kit::waitCursorShown());
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_FALSE(kit::waitCursorShown());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The colour has three different components, so a swap of red and blue would show up.
TEST_F(PaneTest, ThePaneShowsItsBackgroundColour) {
    pane->setBackgroundColor(0x102030);
    EXPECT_EQ(pane->backgroundColor(), 0x102030u);
    const QImage shown = pane->state().client->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    // The mask drops the alpha byte that QImage::pixel returns in the top eight bits; the centre
    // is read to keep clear of the edges.
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2) & 0xFFFFFFu, 0x102030u);
}

}  // namespace
