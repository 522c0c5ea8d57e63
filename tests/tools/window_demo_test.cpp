// End to end through the window kit: a frame with two MDI children, each a
// pane drawing text through its display, driven by posted clicks, keys and
// scroll-bar actions, and checked on the panes' pictures against the same
// text drawn whole on a bitmap.
#include <gtest/gtest.h>

#include <string>

#include "kit/system/application.h"
#include "kit/system/clock.h"
#include "kit/testing.h"
#include "kit/window/caret.h"
#include "kit/window/input.h"
#include "kit/window/scrollinfo.h"
#include "kit/window_fixture.h"
#include "tools/window_demo.h"

namespace {

using kittest::settle;
using tools::DemoTextPane;

// The number of pixels in which two pictures differ (all of them when the
// sizes differ).
long differingPixels(const kit::Bitmap& a, const kit::Bitmap& b) {
    if (a.width() != b.width() || a.height() != b.height()) return static_cast<long>(a.width()) * a.height() + 1;
    long count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint32_t p = 0, q = 0;
            a.pixel(x, y, &p);
            b.pixel(x, y, &q);
            if (p != q) ++count;
        }
    return count;
}

// Pixels of a picture that are not the pane's background: the text's.
long inkPixels(const kit::Bitmap& picture) {
    long count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            std::uint32_t p = 0;
            picture.pixel(x, y, &p);
            if (p != DemoTextPane::backColor) ++count;
        }
    return count;
}

class WindowDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The carets stay in their on phase: no time passes.
        previousClock = kit::setClock(&clock);
        demo = std::make_unique<tools::WindowDemo>();
        settle();
    }
    void TearDown() override {
        demo.reset();
        settle();
        kit::setClock(previousClock);
    }

    void click(DemoTextPane& pane, int line, int column) {
        const int x = DemoTextPane::margin + column * pane.charWidth() + 1;
        const int y = DemoTextPane::margin + (line - pane.top()) * pane.lineHeight() + 2;
        app.postMouseForTesting(pane, kit::MouseAction::press, x, y, 1);
        app.postMouseForTesting(pane, kit::MouseAction::release, x, y, 1);
        settle();
    }
    void expectShowsItsText(DemoTextPane& pane) {
        const kit::Bitmap picture = pane.picture();
        EXPECT_EQ(differingPixels(picture, pane.expectedPicture()), 0);
        EXPECT_GT(inkPixels(picture), 1000);
    }

    kit::Application& app = *kit::Application::instance();
    kit::ManualClock clock{5000};
    kit::Clock* previousClock = nullptr;
    std::unique_ptr<tools::WindowDemo> demo;
};

TEST_F(WindowDemoTest, ClicksKeysAndScrollsShowInThePanesPictures) {
    DemoTextPane& first = demo->pane(0);
    DemoTextPane& second = demo->pane(1);
    ASSERT_EQ(first.font().fixedPitch(), true);
    // Tiled side by side, each painted by the event loop, nothing waiting.
    EXPECT_GT(first.clientRect().width(), 200);
    EXPECT_GT(second.clientRect().height(), 200);
    for (DemoTextPane* pane : {&first, &second}) {
        EXPECT_TRUE(pane->invalidRegion().isEmpty());
        EXPECT_FALSE(pane->paints().empty());
        expectShowsItsText(*pane);
        pane->clearPaints();
    }

    // A click focuses the first pane and puts its caret on the cell.
    click(first, 3, 5);
    EXPECT_TRUE(first.hasFocus());
    EXPECT_EQ(first.caretLine(), 3);
    EXPECT_EQ(first.caretColumn(), 5);
    ASSERT_NE(first.caret(), nullptr);
    EXPECT_TRUE(first.caret()->isSeen());
    EXPECT_FALSE(second.caret()->isSeen());

    // Typing repaints the caret's line only, one paint per key.
    app.postKeyForTesting('H', kit::mod::shift);
    app.postKeyForTesting('I');
    app.postKeyForTesting(0, 0, "\xE9");
    app.postKeyForTesting(kit::vk::back);
    settle();
    EXPECT_EQ(first.lines()[3], "04  THihe quick brown fox jumps over the lazy dog.");
    EXPECT_EQ(first.caretColumn(), 7);
    EXPECT_EQ(first.caret()->position(), (kit::Point{DemoTextPane::margin + 7 * first.charWidth(),
                                                      DemoTextPane::margin + 3 * first.lineHeight()}));
    const int lineTop = DemoTextPane::margin + 3 * first.lineHeight();
    ASSERT_EQ(first.paints().size(), 4u);
    for (const kit::Rect& r : first.paints())
        EXPECT_EQ(r, (kit::Rect{0, lineTop, first.clientRect().right, lineTop + first.lineHeight()}));
    expectShowsItsText(first);
    EXPECT_TRUE(second.paints().empty());

    // A line down on the second pane's bar moves its pixels and paints the
    // uncovered strip at the bottom only.
    kit::scrollBarActionForTesting(second, kit::ScrollAxis::vertical, kit::sb::lineDown);
    settle();
    EXPECT_EQ(second.top(), 1);
    EXPECT_EQ(second.scrollInfo(kit::ScrollAxis::vertical).position, 1);
    const kit::Rect client = second.clientRect();
    ASSERT_EQ(second.paints().size(), 1u);
    EXPECT_EQ(second.paints()[0], (kit::Rect{0, client.bottom - second.lineHeight(), client.right, client.bottom}));
    expectShowsItsText(second);

    // A page down paints it whole; dragging the thumb back to the top too.
    second.clearPaints();
    kit::scrollBarActionForTesting(second, kit::ScrollAxis::vertical, kit::sb::pageDown);
    settle();
    EXPECT_GT(second.top(), 10);
    ASSERT_EQ(second.paints().size(), 1u);
    EXPECT_EQ(second.paints()[0], client);
    expectShowsItsText(second);
    kit::scrollBarActionForTesting(second, kit::ScrollAxis::vertical, kit::sb::thumbTrack, 0);
    kit::scrollBarActionForTesting(second, kit::ScrollAxis::vertical, kit::sb::thumbPosition, 0);
    settle();
    EXPECT_EQ(second.top(), 0);
    expectShowsItsText(second);

    // The focus goes with a click into the second pane; keys follow it.
    click(second, 0, 0);
    EXPECT_TRUE(second.hasFocus());
    EXPECT_FALSE(first.caret()->isSeen());
    EXPECT_TRUE(second.caret()->isSeen());
    app.postKeyForTesting('Z', kit::mod::shift);
    settle();
    EXPECT_EQ(second.lines()[0].substr(0, 4), "Z01 ");
    EXPECT_EQ(first.lines()[3], "04  THihe quick brown fox jumps over the lazy dog.");
    expectShowsItsText(first);
    expectShowsItsText(second);
}

}  // namespace
