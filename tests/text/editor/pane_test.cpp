// The scrolling pane on a real kit pane: page sizes from the client area,
// extents and positions, one-line moves that move the pixels, page moves,
// scroll-bar events, and the focusing click.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/draw/display.h"
#include "kit/system/application.h"
#include "kit/testing.h"
#include "kit/window_fixture.h"
#include "text/editor/pane.h"

namespace {

using kit::ScrollAxis;
using kittest::settle;

constexpr int lineHeight = 16;
constexpr int charWidth = 8;

// A pane that paints line n of its contents in the colour n (so a row's
// colour tells which line is there), logs each painted rectangle, and logs
// the clicks that reach it past the focus handling.
class StripePane : public qPane {
public:
    explicit StripePane(kit::Window& parent) : qPane(parent) {}
    std::vector<kit::Rect> painted;
    std::vector<std::string> clicks;

    static kit::Color colourOfLine(int line) { return static_cast<kit::Color>(0x010101 * (line % 200) + 0x20); }

protected:
    void draw(kit::Display& d) override {
        const kit::Rect r = d.updateRect();
        painted.push_back(r);
        const int top = scroller->topLine;
        for (int y = r.top; y < r.bottom; ++y) {
            const int line = top + y / lineHeight;
            d.fillRect({r.left, y, r.right, y + 1}, kit::Brush::solid(colourOfLine(line)));
        }
    }
    bool handleMouseDown(const kit::MouseEvent& e) override {
        if (qPane::handleMouseDown(e)) return true;
        clicks.push_back(std::to_string(e.x) + "," + std::to_string(e.y));
        return true;
    }
};

class PaneTest : public kittest::FrameTest {
protected:
    void SetUp() override {
        kittest::FrameTest::SetUp();
        child = std::make_unique<kit::ChildWindow>(*frame);
        child->move(10, 10, 300, 300);
        child->show(kit::showcmd::normal);
        pane = std::make_unique<StripePane>(*child);
        pane->scroller->lineHeight = lineHeight;
        pane->scroller->charWidth = charWidth;
        pane->placeAt({0, 0, 100, 100});
        pane->show();
        settle();
    }
    void TearDown() override {
        pane.reset();
        child.reset();
        kittest::FrameTest::TearDown();
    }
    qPaneScroller& s() { return *pane->scroller; }
    kit::Color pixel(int x, int y) {
        kit::Color c = 0;
        EXPECT_TRUE(pane->display().pixel(x, y, &c));
        return c;
    }

    kit::Application& app = *kit::Application::instance();
    std::unique_ptr<kit::ChildWindow> child;
    std::unique_ptr<StripePane> pane;
};

TEST_F(PaneTest, PageSizesFollowTheClientArea) {
    s().updatePageSizes();
    // A line counts when half of it shows; a column only when one more fits.
    EXPECT_EQ(s().visibleLines, 5);  // (100 - 8) / 16
    EXPECT_EQ(s().visibleColumns, 11);  // (100 - 8) / 8
    EXPECT_EQ(s().vertPagePixels, 80);
    EXPECT_EQ(s().horzPagePixels, 88);
    EXPECT_EQ(pane->vertScrollInfo.page, 5);
    EXPECT_EQ(s().vertPageStep, 80);
    EXPECT_EQ(s().vertClip, (kit::Rect{0, 0, 100, 100}));

    s().topMargin = 4;
    s().leftMargin = 8;
    s().updatePageSizes();
    EXPECT_EQ(s().vertClip, (kit::Rect{0, 4, 100, 100}));
    EXPECT_EQ(s().horzClip, (kit::Rect{8, 0, 100, 100}));
    EXPECT_EQ(s().visibleLines, 5);  // (100 - 8 - 4) / 16
    EXPECT_EQ(s().visibleColumns, 10);  // (100 - 8 - 8) / 8
}

TEST_F(PaneTest, ExtentsSetTheRangeAndPullTheViewBack) {
    s().updatePageSizes();
    s().setVertExtent(100);
    EXPECT_EQ(s().maxPosition(ScrollAxis::vertical), 96);  // 100 - 5 + 1
    EXPECT_EQ(pane->scrollInfo(ScrollAxis::vertical).maximum, 100);
    EXPECT_TRUE(pane->scrollBarShown(ScrollAxis::vertical));
    EXPECT_EQ(s().scrollVertTo(50), 1);
    EXPECT_EQ(s().topLine, 50);
    EXPECT_EQ(pane->scrollInfo(ScrollAxis::vertical).position, 50);
    EXPECT_EQ(s().scrollVertTo(50), 0);
    EXPECT_EQ(s().scrollVertTo(500), 1);
    EXPECT_EQ(s().topLine, 96);

    // Growing does not move the view; shrinking below it moves it to the
    // new maximum and repaints.
    s().setVertExtent(200);
    EXPECT_EQ(s().topLine, 96);
    settle();
    pane->painted.clear();
    s().setVertExtent(60);
    EXPECT_EQ(s().topLine, 56);
    EXPECT_EQ(pane->vertScrollInfo.position, 56);
    pane->update();
    ASSERT_EQ(pane->painted.size(), 1u);
    EXPECT_EQ(pane->painted[0], s().vertClip);

    // An extent smaller than the page: maximum 0, the view back at line 0.
    s().setVertExtent(3);
    EXPECT_EQ(s().maxPosition(ScrollAxis::vertical), 0);
    EXPECT_EQ(s().topLine, 0);
    EXPECT_FALSE(pane->scrollBarShown(ScrollAxis::vertical));
}

TEST_F(PaneTest, AOneLineMoveMovesThePixelsAndPaintsOnlyTheNewLine) {
    s().updatePageSizes();
    s().setVertExtent(100);
    s().scrollVertTo(10);
    pane->update();
    const int w = pane->clientRect().right;  // the vertical bar took its part
    EXPECT_EQ(pixel(5, 5), StripePane::colourOfLine(10));
    pane->painted.clear();

    EXPECT_EQ(s().scrollVertTo(11), 1);
    // Painted at once, and only the line that came in at the bottom.
    ASSERT_EQ(pane->painted.size(), 1u);
    EXPECT_EQ(pane->painted[0], (kit::Rect{0, 100 - lineHeight, w, 100}));
    EXPECT_EQ(pixel(5, 5), StripePane::colourOfLine(11));
    EXPECT_EQ(pixel(5, 3 * lineHeight + 5), StripePane::colourOfLine(14));

    pane->painted.clear();
    EXPECT_EQ(s().scrollLineUp(), 1);
    ASSERT_EQ(pane->painted.size(), 1u);
    EXPECT_EQ(pane->painted[0], (kit::Rect{0, 0, w, lineHeight}));
    EXPECT_EQ(s().topLine, 10);

    // A larger jump repaints the pane.
    pane->painted.clear();
    EXPECT_EQ(s().scrollVertTo(20), 1);
    pane->update();
    ASSERT_EQ(pane->painted.size(), 1u);
    EXPECT_EQ(pane->painted[0], (kit::Rect{0, 0, w, 100}));
    EXPECT_EQ(pixel(5, 5), StripePane::colourOfLine(20));

    // ... or moves the pixels when the pane asks for that.
    s().scrollContents = 1;
    pane->painted.clear();
    EXPECT_EQ(s().scrollVertTo(22), 1);
    ASSERT_EQ(pane->painted.size(), 1u);
    EXPECT_EQ(pane->painted[0], (kit::Rect{0, 100 - 2 * lineHeight, w, 100}));
    EXPECT_EQ(pixel(5, 5), StripePane::colourOfLine(22));
}

TEST_F(PaneTest, OneStepAndPageMovesStopAtTheEnds) {
    s().updatePageSizes();
    s().setVertExtent(12);  // maximum position 8
    EXPECT_EQ(s().scrollLineUp(), 0);
    EXPECT_EQ(s().scrollPageUp(), 0);
    EXPECT_EQ(s().scrollPageDown(), 1);
    EXPECT_EQ(s().topLine, 5);
    EXPECT_EQ(s().scrollPageDown(), 1);
    EXPECT_EQ(s().topLine, 8);  // not beyond the maximum
    EXPECT_EQ(s().scrollPageDown(), 0);
    EXPECT_EQ(s().scrollLineDown(), 0);
    EXPECT_EQ(s().scrollPageUp(), 1);
    EXPECT_EQ(s().topLine, 3);
    EXPECT_EQ(s().scrollPageUp(), 1);
    EXPECT_EQ(s().topLine, 0);

    s().setHorzExtent(40);
    const int last = 40 - s().visibleColumns + 1;  // the bars took their parts
    EXPECT_EQ(s().maxPosition(ScrollAxis::horizontal), last);
    EXPECT_EQ(s().scrollLeft(), 0);
    EXPECT_EQ(s().scrollRight(), 1);
    EXPECT_EQ(s().leftColumn, 1);
    EXPECT_EQ(s().scrollHorzToEnd(), 1);
    EXPECT_EQ(s().leftColumn, last);
    EXPECT_EQ(s().scrollHorzToEnd(), 0);
    EXPECT_EQ(s().scrollRight(), 0);
    EXPECT_EQ(s().scrollHorzToStart(), 1);
    EXPECT_EQ(s().leftColumn, 0);
    EXPECT_EQ(s().scrollHorzToStart(), 0);

    // A fixed page: the range ends at the extent less the page.
    s().fixedVertPage = 4;
    s().setVertExtent(10);
    EXPECT_EQ(pane->vertScrollInfo.maximum, 6);
    EXPECT_EQ(s().maxPosition(ScrollAxis::vertical), 6);
}

TEST_F(PaneTest, ScrollBarEventsMoveTheView) {
    s().updatePageSizes();
    s().setVertExtent(100);
    pane->setFocus();
    settle();
    kit::scrollBarActionForTesting(*pane, ScrollAxis::vertical, kit::sb::lineDown);
    settle();
    EXPECT_EQ(s().topLine, 1);
    kit::scrollBarActionForTesting(*pane, ScrollAxis::vertical, kit::sb::pageDown);
    settle();
    EXPECT_EQ(s().topLine, 6);
    kit::scrollBarActionForTesting(*pane, ScrollAxis::vertical, kit::sb::thumbTrack, 40);
    kit::scrollBarActionForTesting(*pane, ScrollAxis::vertical, kit::sb::thumbPosition, 40);
    settle();
    EXPECT_EQ(s().topLine, 40);
    EXPECT_EQ(pane->scrollInfo(ScrollAxis::vertical).position, 40);
    kit::scrollBarActionForTesting(*pane, ScrollAxis::vertical, kit::sb::bottom);
    settle();
    EXPECT_EQ(s().topLine, 96);

    // A position asked beyond the maximum is clamped.
    pane->vertScrollInfo.trackPosition = 1000;
    EXPECT_EQ(s().vertThumbEvent(), 0);
    s().clampPositions();
    EXPECT_EQ(pane->vertScrollInfo.trackPosition, 96);
}

TEST_F(PaneTest, TheFocusingClickAndClicksBeforeTheNextIdlePassOnlyFocus) {
    ASSERT_FALSE(pane->hasFocus);
    app.postMouseForTesting(*pane, kit::MouseAction::press, 10, 10);
    app.postMouseForTesting(*pane, kit::MouseAction::release, 10, 10);
    settle();
    EXPECT_EQ(pane->hasFocus, 1u);
    EXPECT_EQ(pane->justFocused, 1u);
    EXPECT_TRUE(pane->clicks.empty());
    app.postMouseForTesting(*pane, kit::MouseAction::press, 20, 20);
    app.postMouseForTesting(*pane, kit::MouseAction::release, 20, 20);
    settle();
    EXPECT_TRUE(pane->clicks.empty());
    EXPECT_EQ(pane->focusTaskInstalled, 1u);

    app.runIdlePasses(1);
    EXPECT_EQ(pane->justFocused, 0u);
    EXPECT_EQ(pane->focusTaskInstalled, 0u);
    app.postMouseForTesting(*pane, kit::MouseAction::press, 30, 30);
    app.postMouseForTesting(*pane, kit::MouseAction::release, 30, 30);
    settle();
    EXPECT_EQ(pane->clicks, (std::vector<std::string>{"30,30"}));
}

TEST_F(PaneTest, ThePendingFocusTaskGoesWithThePane) {
    pane->setFocus();
    settle();
    ASSERT_EQ(pane->focusTaskInstalled, 1u);
    const std::size_t tasks = app.idleTaskCount();
    pane.reset();
    EXPECT_EQ(app.idleTaskCount(), tasks - 1);
    app.runIdlePasses(1);
}

}  // namespace
