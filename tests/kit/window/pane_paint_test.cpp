// Painting a pane: the waiting region, update(), erasing, scrolling the
// contents, drawing outside the draw handler and resizing, checked on the
// pane's picture.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "kit/draw/display.h"
#include "kit/qt/draw/region.h"
#include "kit/qt/window/panes.h"
#include "kit/qt/window/windows.h"
#include "kit/window/mdi.h"
#include "kit/window/pane.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

// A pane whose picture is bands of 16-pixel lines, line n (counted from the
// scroll position `top`) in colourOf(n); each paint is logged with its
// update rectangle and the clip box the handler found.
class BandPane : public kit::Pane {
public:
    explicit BandPane(kit::Window& parent) : kit::Pane(parent) {}

    static constexpr int lineHeight = 16;
    static kit::Color colourOf(int line) { return 0x010203u * static_cast<unsigned>(line % 80) + 0x204000u; }

    struct Paint {
        kit::Rect update;
        kit::Rect clipBox;
    };
    std::vector<Paint> paints;
    int top = 0;
    // What the handler draws; the bands when unset.
    std::function<void(kit::Display&)> painter;

protected:
    void draw(kit::Display& d) override {
        paints.push_back({d.updateRect(), d.clipBox()});
        if (painter) {
            painter(d);
            return;
        }
        const kit::Rect r = d.updateRect();
        for (int row = r.top / lineHeight; row * lineHeight < r.bottom; ++row)
            d.fillRect({0, row * lineHeight, clientRect().right, (row + 1) * lineHeight},
                       kit::Brush::solid(colourOf(top + row)));
    }
};

// A frame with one MDI child filled by a 300 x 200 band pane, painted once
// and settled.
class PanePaintTest : public kittest::OnePaneTest<BandPane> {
protected:
    void SetUp() override {
        kittest::FrameTest::SetUp();
        openPane(400, 300, kit::Rect{0, 0, 300, 200});
        pane->update();
        pane->paints.clear();
    }

    const QImage& picture() const { return pane->paneState().pixels->image; }
    unsigned at(int x, int y) const { return picture().pixel(x, y) & 0xFFFFFFu; }
    // The picture a whole repaint gives at the pane's scroll position.
    QImage wholeRepaint() {
        pane->invalidate(false);
        pane->update();
        return picture().copy();
    }
};

TEST_F(PanePaintTest, APaneStartsWithAllOfItWaitingAndErased) {
    BandPane fresh(*child);
    fresh.placeAt(kit::Rect{0, 0, 50, 40});
    fresh.show();
    EXPECT_EQ(fresh.invalidRegion(), kit::Region(kit::Rect{0, 0, 50, 40}));
    // Scrolled before its first paint, all of it still waits.
    fresh.scrollContents(0, -16, kit::Rect{0, 0, 50, 40});
    EXPECT_EQ(fresh.invalidRegion(), kit::Region(kit::Rect{0, 0, 50, 40}));
    fresh.painter = [&](kit::Display& d) {
        for (kit::Point p : {kit::Point{0, 0}, kit::Point{49, 39}}) {
            kit::Color c = 0;
            ASSERT_TRUE(d.pixel(p.x, p.y, &c));
            EXPECT_EQ(c, 0xFFFFFFu);  // erased before the handler runs
        }
    };
    fresh.update();
    ASSERT_EQ(fresh.paints.size(), 1u);
    EXPECT_EQ(fresh.paints[0].update, (kit::Rect{0, 0, 50, 40}));
}

TEST_F(PanePaintTest, TwoInvalidationsCoalesceAndOneUpdateDrawsThemWithTheUnionsBounds) {
    EXPECT_TRUE(pane->invalidRegion().isEmpty());
    pane->invalidate(kit::Rect{10, 20, 40, 30}, false);
    pane->invalidate(kit::Rect{100, 50, 120, 90}, false);
    pane->invalidate(kit::Rect{290, 190, 400, 400}, false);  // cut to the client area
    const kit::Region waiting = pane->invalidRegion();
    EXPECT_EQ(waiting, kit::Region(kit::Rect{10, 20, 40, 30})
                           .united(kit::Region(kit::Rect{100, 50, 120, 90}))
                           .united(kit::Region(kit::Rect{290, 190, 300, 200})));

    pane->painter = [](kit::Display& d) {
        // Selecting a clip of its own does not take the handler outside.
        const kit::Region all(kit::Rect{0, 0, 300, 200});
        d.selectClipRegion(&all);
        d.fillRect({0, 0, 300, 200}, kit::Brush::solid(0x00FF00));
        d.selectClipRegion(nullptr);
    };
    pane->update();
    ASSERT_EQ(pane->paints.size(), 1u);
    EXPECT_EQ(pane->paints[0].update, (kit::Rect{10, 20, 300, 200}));
    EXPECT_EQ(pane->paints[0].clipBox, (kit::Rect{10, 20, 300, 200}));
    EXPECT_TRUE(pane->invalidRegion().isEmpty());
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool inside = waiting.contains(x, y);
            ASSERT_EQ(at(x, y), inside ? 0x00FF00u : BandPane::colourOf(y / 16)) << x << "," << y;
        }

    // Nothing waits: nothing is drawn, also when the event loop comes by.
    pane->update();
    settle();
    EXPECT_EQ(pane->paints.size(), 1u);
    // After the paint the display covers the whole pane again.
    EXPECT_EQ(pane->display().updateRect(), (kit::Rect{0, 0, 300, 200}));
    EXPECT_EQ(pane->display().clipBox(), (kit::Rect{0, 0, 300, 200}));
}

TEST_F(PanePaintTest, OnlyThePartsAskedForAreErasedBeforeTheHandlerDraws) {
    // A new background colour shows: the whole pane waits, erased.
    pane->setBackgroundColor(0x336699);
    EXPECT_EQ(pane->invalidRegion(), kit::Region(kit::Rect{0, 0, 300, 200}));
    pane->update();
    EXPECT_EQ(at(299, 199), BandPane::colourOf(12));

    std::vector<kit::Color> seen;
    pane->painter = [&](kit::Display& d) {
        for (kit::Point p : {kit::Point{10, 10}, kit::Point{120, 10}, kit::Point{45, 45}, kit::Point{55, 55}}) {
            kit::Color c = 0;
            d.pixel(p.x, p.y, &c);
            seen.push_back(c);
        }
    };
    pane->invalidate(kit::Rect{0, 0, 50, 50}, true);
    pane->invalidate(kit::Rect{100, 0, 150, 50}, false);
    pane->invalidate(kit::Rect{40, 40, 60, 60}, false);  // overlaps the erased part
    pane->update();
    EXPECT_EQ(seen, (std::vector<kit::Color>{0x336699, BandPane::colourOf(0), 0x336699, BandPane::colourOf(3)}));
    // The handler drew nothing: what was erased stays erased, the rest as it was.
    EXPECT_EQ(at(0, 0), 0x336699u);
    EXPECT_EQ(at(49, 49), 0x336699u);
    EXPECT_EQ(at(50, 49), BandPane::colourOf(3));
    EXPECT_EQ(at(59, 59), BandPane::colourOf(3));
    EXPECT_EQ(at(149, 49), BandPane::colourOf(3));
    EXPECT_EQ(at(150, 0), BandPane::colourOf(0));
    // The display fills the pane's background as the pane does.
    EXPECT_EQ(pane->display().backgroundBrush(), kit::Brush::solid(0x336699));
}

TEST_F(PanePaintTest, TheEventLoopPaintsWhatWaitsAsUpdateDoes) {
    pane->top = 5;
    pane->invalidate(kit::Rect{0, 32, 300, 48}, false);
    pane->invalidate(kit::Rect{0, 64, 300, 80}, true);
    settle();
    ASSERT_EQ(pane->paints.size(), 1u);
    EXPECT_EQ(pane->paints[0].update, (kit::Rect{0, 32, 300, 80}));
    EXPECT_TRUE(pane->invalidRegion().isEmpty());
    EXPECT_EQ(at(0, 32), BandPane::colourOf(7));
    EXPECT_EQ(at(0, 64), BandPane::colourOf(9));
    EXPECT_EQ(at(0, 48), BandPane::colourOf(3));  // not in the region: as it was

    // What is on the screen is the picture.
    const QImage shown = pane->state().client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, picture());

    // A hidden pane waits until it shows.
    pane->paints.clear();
    pane->hide();
    pane->invalidate(kit::Rect{0, 0, 10, 10}, false);
    settle();
    EXPECT_TRUE(pane->paints.empty());
    pane->show();
    settle();
    ASSERT_EQ(pane->paints.size(), 1u);
    EXPECT_EQ(pane->paints[0].update, (kit::Rect{0, 0, 10, 10}));
}

TEST_F(PanePaintTest, AOneLineScrollMovesThePixelsAndRepaintsOnlyTheStrip) {
    // Forward one line: the contents move up, the last line is new.
    pane->top = 1;
    pane->scrollContents(0, -BandPane::lineHeight);
    EXPECT_EQ(pane->invalidRegion(), kit::Region(kit::Rect{0, 184, 300, 200}));
    EXPECT_EQ(at(0, 0), BandPane::colourOf(1));  // moved before anything is drawn
    pane->update();
    ASSERT_EQ(pane->paints.size(), 1u);
    EXPECT_EQ(pane->paints[0].update, (kit::Rect{0, 184, 300, 200}));
    const QImage scrolled = picture().copy();
    EXPECT_EQ(scrolled, wholeRepaint());

    // Back two lines at once inside a clip that leaves a 10-pixel margin
    // at the top and left.
    pane->paints.clear();
    const QImage before = picture().copy();
    pane->scrollContents(0, 2 * BandPane::lineHeight, kit::Rect{10, 10, 300, 200});
    EXPECT_EQ(pane->invalidRegion(), kit::Region(kit::Rect{10, 10, 300, 42}));
    for (int x = 0; x < 300; x += 7) {
        EXPECT_EQ(at(x, 5), before.pixel(x, 5) & 0xFFFFFFu);       // above the clip
        if (x >= 10) {
            EXPECT_EQ(at(x, 60), before.pixel(x, 28) & 0xFFFFFFu);  // moved down
        }
    }
    for (int y = 0; y < 200; y += 5) EXPECT_EQ(at(5, y), before.pixel(5, y) & 0xFFFFFFu);  // left of it

    // Sideways; a waiting region inside the clip moves with the pixels.
    pane->update();
    pane->invalidate(kit::Rect{100, 100, 110, 110}, false);
    pane->scrollContents(-8, 0, kit::Rect{0, 0, 300, 200});
    EXPECT_EQ(pane->invalidRegion(),
              kit::Region(kit::Rect{92, 100, 102, 110}).united(kit::Region(kit::Rect{292, 0, 300, 200})));
}

TEST_F(PanePaintTest, DrawingOutsideTheHandlerLandsInThePictureAndShows) {
    kit::Display& d = pane->display();
    EXPECT_EQ(d.kind(), kit::displaykind::window);
    EXPECT_EQ(d.size(), (kit::Extent{300, 200}));
    d.fillRect({20, 20, 60, 40}, kit::Brush::solid(0xFF0000));
    EXPECT_EQ(at(20, 20), 0xFF0000u);
    EXPECT_EQ(at(59, 39), 0xFF0000u);
    EXPECT_EQ(at(60, 40), BandPane::colourOf(2));
    EXPECT_TRUE(pane->invalidRegion().isEmpty());
    settle();
    EXPECT_TRUE(pane->paints.empty());
    const QImage shown = pane->state().client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown.pixel(30, 30) & 0xFFFFFFu, 0xFF0000u);

    // The state the code gives the display carries into the paints.
    d.setTextColor(0x123456);
    pane->painter = [](kit::Display& d) { EXPECT_EQ(d.textColor(), 0x123456u); };
    pane->invalidate(false);
    pane->update();
    EXPECT_EQ(pane->paints.size(), 1u);
}

// Handles events until `done` holds, waiting (at most two seconds) for those
// that the window system schedules on timers of its own: a window repaints
// a region asked for during its paint at its next frame.
bool settleUntil(const std::function<bool()>& done) {
    const QDeadlineTimer limit(2000);
    settle();
    while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

TEST_F(PanePaintTest, WhatTheHandlerAsksForWhileThePictureShowsIsPaintedNext) {
    // The first paint asks for the bottom strip too (as a document asks for
    // a strip that its scroll bar uncovered): a paint of its own shows it.
    bool asked = false;
    pane->painter = [&](kit::Display& d) {
        if (!asked) {
            asked = true;
            pane->invalidate(kit::Rect{0, 150, 300, 200}, false);
        }
        d.fillRect(d.updateRect(), kit::Brush::solid(0x00FF00));
    };
    pane->invalidate(kit::Rect{0, 0, 300, 16}, false);
    ASSERT_TRUE(settleUntil([&] { return pane->paints.size() == 2; }));
    EXPECT_EQ(pane->paints[1].update, (kit::Rect{0, 150, 300, 200}));
    EXPECT_TRUE(pane->invalidRegion().isEmpty());
    EXPECT_EQ(at(0, 160), 0x00FF00u);
}

// A pane whose size handler shows its vertical bar while it is wider than
// 250 pixels: its own handling narrows it.
class BarPane : public BandPane {
public:
    using BandPane::BandPane;
    std::vector<kit::Rect> heard;

protected:
    void sizeChanged(int width, int height) override {
        heard.push_back(kit::Rect{0, 0, width, height});
        setScrollInfo(kit::ScrollAxis::vertical, kit::ScrollInfo{0, width > 250 ? 100 : 0, 10, 0});
    }
};

TEST_F(PanePaintTest, ASizeThatTheHandlersOwnBarGivesIsHeardAndThePictureFollowsIt) {
    BarPane bar(*child);
    bar.placeAt(kit::Rect{0, 0, 200, 150});
    bar.show();
    settle();
    child->hide();
    bar.placeAt(kit::Rect{0, 0, 300, 190});
    child->show();
    settle();
    ASSERT_TRUE(bar.scrollBarShown(kit::ScrollAxis::vertical));
    const kit::Rect client = bar.clientRect();
    EXPECT_LT(client.width(), 300);
    ASSERT_FALSE(bar.heard.empty());
    EXPECT_EQ(bar.heard.back(), client);
    const QImage& shown = bar.paneState().pixels->image;
    EXPECT_EQ(shown.size(), QSize(client.width(), client.height()));
}

TEST_F(PanePaintTest, ResizingKeepsWhatFitsAndTheNewPartsWait) {
    const QImage before = picture().copy();
    pane->placeAt(kit::Rect{0, 0, 320, 190});
    ASSERT_EQ(pane->clientRect(), (kit::Rect{0, 0, 320, 190}));
    EXPECT_EQ(picture().size(), QSize(320, 190));
    EXPECT_EQ(pane->invalidRegion(), kit::Region(kit::Rect{300, 0, 320, 190}));
    EXPECT_EQ(picture().copy(0, 0, 300, 190), before.copy(0, 0, 300, 190));
    EXPECT_EQ(at(310, 10), 0xFFFFFFu);  // the background until painted
    pane->update();
    ASSERT_EQ(pane->paints.size(), 1u);
    EXPECT_EQ(pane->paints[0].update, (kit::Rect{300, 0, 320, 190}));
    EXPECT_EQ(at(310, 10), BandPane::colourOf(0));
}

}  // namespace
