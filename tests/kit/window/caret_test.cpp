// The caret, checked on the image a pane puts on the screen: its shapes
// invert exactly their pixels, it blinks on the kit clock, it shows only
// with the focus, and it never enters the pane's picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>

#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/qt/window/panes.h"
#include "kit/qt/window/windows.h"
#include "kit/system/clock.h"
#include "kit/system/timer.h"
#include "kit/window/caret.h"
#include "kit/window/mdi.h"
#include "kit/window/pane.h"
#include "kit/window_fixture.h"

namespace {

using kittest::settle;

// A pane whose picture is a pattern of many colours, so that an inverted
// pixel never looks like its neighbour.
class PatternPane : public kit::Pane {
public:
    explicit PatternPane(kit::Window& parent) : kit::Pane(parent) {}

protected:
    void draw(kit::Display& d) override {
        const kit::Rect r = d.updateRect();
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; x += 4)
                d.fillRect({x, y, x + 4, y + 1}, kit::Brush::solid(static_cast<kit::Color>((x * 7919 + y * 104729) & 0xFFFFFF)));
    }
};

// A shown 120 x 80 pattern pane with the focus, in an MDI child, on a manual
// clock.
class CaretTest : public kittest::OnePaneTest<PatternPane> {
protected:
    void SetUp() override {
        kittest::FrameTest::SetUp();
        previousClock = kit::setClock(&clock);
        openPane(300, 200, kit::Rect{0, 0, 120, 80});
        pane->setFocus();
        settle();
        pane->update();
        picture = pane->paneState().pixels->image.copy();
    }
    void TearDown() override {
        kittest::OnePaneTest<PatternPane>::TearDown();
        kit::setClock(previousClock);
    }

    // What the pane puts on the screen now.
    QImage shown() const {
        return pane->state().client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The picture with the pixels for which `inverted` answers true inverted.
    template <typename F>
    QImage expected(F inverted) const {
        QImage e = picture.copy();
        for (int y = 0; y < e.height(); ++y)
            for (int x = 0; x < e.width(); ++x)
                if (inverted(x, y)) e.setPixel(x, y, e.pixel(x, y) ^ 0xFFFFFFu);
        return e;
    }
    void blink() {
        clock.advance(static_cast<kit::Millis>(kit::caretBlinkTime()));
        kit::runDueTimers();
    }
    bool pictureUntouched() const { return pane->paneState().pixels->image == picture; }

    kit::ManualClock clock{1000};
    kit::Clock* previousClock = nullptr;
    QImage picture;
};

TEST_F(CaretTest, SolidCaretsOfEachWidthInvertExactlyTheirPixels) {
    for (int width : {2, 1, 6}) {
        SCOPED_TRACE(width);
        kit::Caret caret(*pane, width, 16);
        EXPECT_EQ(pane->caret(), &caret);
        caret.moveTo(30, 12);
        EXPECT_EQ(shown(), picture);  // hidden until shown
        caret.show();
        EXPECT_TRUE(caret.isSeen());
        EXPECT_EQ(shown(), expected([&](int x, int y) { return x >= 30 && x < 30 + width && y >= 12 && y < 28; }));
        EXPECT_TRUE(pictureUntouched());
    }
    EXPECT_EQ(pane->caret(), nullptr);
    EXPECT_EQ(shown(), picture);

    // A width of 0 is one pixel; a caret past the edge shows its inside part.
    kit::Caret thin(*pane, 0, 10);
    thin.moveTo(117, 75);
    thin.show();
    EXPECT_EQ(thin.size(), (kit::Size{1, 10}));
    EXPECT_EQ(shown(), expected([](int x, int y) { return x == 117 && y >= 75; }));
}

TEST_F(CaretTest, AGreyCaretInvertsEveryOtherPixel) {
    kit::Caret caret(*pane, 3, 9, true);
    caret.moveTo(41, 20);
    caret.show();
    const QImage grey = shown();
    EXPECT_EQ(grey, expected([](int x, int y) { return x >= 41 && x < 44 && y >= 20 && y < 29 && (x + y) % 2 == 0; }));
    // The pattern stays anchored to the pane, wherever the caret is.
    caret.moveTo(42, 20);
    EXPECT_EQ(shown(), expected([](int x, int y) { return x >= 42 && x < 45 && y >= 20 && y < 29 && (x + y) % 2 == 0; }));
    EXPECT_TRUE(pictureUntouched());
}

TEST_F(CaretTest, ABitmapCaretInvertsItsWhitePixels) {
    // A slanted caret as the document editor makes one: 8 x 16, black, with
    // a white line from the bottom left to the top right, one column per two
    // rows, dotted (every other pair of pixels left out).
    kit::Bitmap shape = kit::Bitmap::compatible(8, 16);
    bool white[16][8] = {};
    for (int row = 0; row < 16; ++row) {
        const int x = (15 - row) / 2;
        if ((row / 2) % 2 == 0) {
            shape.setPixel(x, row, 0xFFFFFF);
            white[row][x] = true;
        }
    }
    shape.setPixel(7, 0, 0x0000FF);  // any colour XORs its bits
    kit::Caret caret(*pane, shape);
    EXPECT_EQ(caret.size(), (kit::Size{8, 16}));
    caret.moveTo(50, 30);
    caret.show();
    QImage e = expected([&](int x, int y) {
        return x >= 50 && x < 58 && y >= 30 && y < 46 && white[y - 30][x - 50];
    });
    e.setPixel(57, 30, picture.pixel(57, 30) ^ 0x0000FFu);
    EXPECT_EQ(shown(), e);
    EXPECT_TRUE(pictureUntouched());
}

TEST_F(CaretTest, TheCaretBlinksOnTheKitClockAndRestartsOnWhenMoved) {
    ASSERT_GT(kit::caretBlinkTime(), 0);
    kit::Caret caret(*pane, 2, 10);
    caret.moveTo(5, 5);
    caret.show();
    const QImage on = expected([](int x, int y) { return x >= 5 && x < 7 && y >= 5 && y < 15; });
    EXPECT_EQ(shown(), on);
    clock.advance(static_cast<kit::Millis>(kit::caretBlinkTime() - 1));
    kit::runDueTimers();
    EXPECT_EQ(shown(), on);  // not yet
    clock.advance(1);
    kit::runDueTimers();
    EXPECT_FALSE(caret.isSeen());
    EXPECT_EQ(shown(), picture);
    blink();
    EXPECT_EQ(shown(), on);
    blink();
    EXPECT_EQ(shown(), picture);

    // Moving shows it at once at the new place, for a whole phase.
    caret.moveTo(20, 5);
    const QImage moved = expected([](int x, int y) { return x >= 20 && x < 22 && y >= 5 && y < 15; });
    EXPECT_EQ(shown(), moved);
    clock.advance(static_cast<kit::Millis>(kit::caretBlinkTime() / 2));
    kit::runDueTimers();
    EXPECT_EQ(shown(), moved);

    // Hidden, it neither shows nor blinks; shown again, it starts on.
    caret.hide();
    EXPECT_EQ(shown(), picture);
    blink();
    blink();
    EXPECT_EQ(shown(), picture);
    caret.show();
    EXPECT_EQ(shown(), moved);
    EXPECT_TRUE(pictureUntouched());
}

TEST_F(CaretTest, TheCaretShowsOnlyWhileItsPaneHasTheFocus) {
    kit::Caret caret(*pane, 2, 10);
    caret.moveTo(8, 8);
    caret.show();
    const QImage on = expected([](int x, int y) { return x >= 8 && x < 10 && y >= 8 && y < 18; });
    EXPECT_EQ(shown(), on);

    PatternPane other(*child);
    other.placeAt(kit::Rect{150, 0, 200, 50});
    other.show();
    other.setFocus();
    settle();
    ASSERT_FALSE(pane->hasFocus());
    EXPECT_FALSE(caret.isSeen());
    EXPECT_TRUE(caret.isShown());
    EXPECT_EQ(shown(), picture);
    blink();  // no blinking meanwhile
    EXPECT_EQ(shown(), picture);

    pane->setFocus();
    settle();
    EXPECT_EQ(shown(), on);  // back, in the on phase
    blink();
    EXPECT_EQ(shown(), picture);
}

TEST_F(CaretTest, ANewCaretReplacesThePanesCaretAndTheCaretFollowsScrolledContents) {
    auto first = std::make_unique<kit::Caret>(*pane, 2, 10);
    first->moveTo(10, 10);
    first->show();
    kit::Caret second(*pane, 4, 4);
    EXPECT_EQ(pane->caret(), &second);
    EXPECT_FALSE(first->isShown());
    EXPECT_EQ(shown(), picture);  // the new one is hidden, the old one gone
    first.reset();                // destroying the replaced one changes nothing
    EXPECT_EQ(pane->caret(), &second);

    second.moveTo(30, 40);
    second.show();
    pane->scrollContents(0, -16, kit::Rect{0, 0, 120, 80});
    EXPECT_EQ(second.position(), (kit::Point{30, 24}));
    pane->scrollContents(0, -16, kit::Rect{0, 0, 120, 20});  // the caret is outside this clip
    EXPECT_EQ(second.position(), (kit::Point{30, 24}));
    pane->update();
    picture = pane->paneState().pixels->image.copy();
    EXPECT_EQ(shown(), expected([](int x, int y) { return x >= 30 && x < 34 && y >= 24 && y < 28; }));

    // A caret outlives its pane harmlessly.
    pane.reset();
    EXPECT_FALSE(second.isSeen());
    second.moveTo(1, 1);
    second.show();
    EXPECT_FALSE(second.isSeen());
}

}  // namespace
