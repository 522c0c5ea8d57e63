// The frame on a desktop of three monitors of different sizes side by
// side, 1280 x 1024, 800 x 600 and a portrait 480 x 800 (2560 x 1024 in
// all), left across two or three of them: it comes back where it was left
// and as large where the monitors show it whole, and a rectangle they do
// not show whole (a damaged line's too) is made as high as the monitors it
// lies across show. These tests run only in the ctest entry that gives the headless
// platform that desktop (tests/data/screens/three_monitors).

#include <set>
#include <string>

#include "app/options/options.h"
#include "tests/app/frame/desktop_fixture.h"

namespace {

using shelltest::placeAndSize;
using shelltest::text;

class ThreeMonitors : public shelltest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_EQ(shelltest::workAreasShown(), (std::set<std::string>{"0,0 1280x1024", "1280,0 800x600", "2080,0 480x800"}))
            << "the platform was given no desktop of three monitors";
    }
};

// The rectangle the frame opens in, for the rectangles a user on this
// desktop left it at under a window manager whose title bar is 20 pixels
// high with borders of 1 (5 at the bottom), as the frame kept them with
// the rectangle: a title bar shared by two or three monitors stays where
// it is, and so does one at the top edge, and one across all three as high
// as all three show it; one that hangs below the 600-high monitor, and a
// damaged line's rectangle, are made as high as all three show, with room
// for the decorations (no place shows them whole, and a strip across the
// three keeps more of them than the first monitor could); a title bar
// mostly in the corner below the 600-high monitor, where no monitor shows
// it, moves with the frame onto the nearest monitor (by its title, not to
// the nearer place where all three would show it whole).
TEST_F(ThreeMonitors, TheFrameOpensWhereItWasLeftAcrossTheMonitors) {
    const struct Case {
        const char* where;
        kit::Rect stored;
        kit::Rect opened;
    } cases[] = {
        {"its title bar 601 pixels on the first, 601 on the second", placeAndSize(680, 260, 1200, 300),
         placeAndSize(680, 260, 1200, 300)},
        {"at the top edge, 721 on the first, 481 on the second", placeAndSize(560, 20, 1200, 300),
         placeAndSize(560, 20, 1200, 300)},
        {"at the top edge, 381 on the first, 800 on the second", placeAndSize(900, 20, 1200, 500),
         placeAndSize(900, 20, 1200, 500)},
        {"across all three, as high as all three show", placeAndSize(1, 20, 2558, 575),
         placeAndSize(1, 20, 2558, 575)},
        {"across all three, 125 rows below the second", placeAndSize(1, 20, 2558, 700),
         placeAndSize(1, 20, 2558, 575)},
        {"a damaged line, 100000 x 100000", placeAndSize(10, 40, 100000, 100000), placeAndSize(10, 20, 2549, 575)},
        {"its title bar mostly below the second monitor, on none", placeAndSize(1100, 640, 500, 260),
         placeAndSize(779, 640, 500, 260)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        qDesktopOptions o;
        o.readLine("1 0 1 0 0 " + std::to_string(c.stored.left) + " " + std::to_string(c.stored.top) + " " +
                   std::to_string(c.stored.width()) + " " + std::to_string(c.stored.height()) + " 0 1 20 1 5");
        ASSERT_TRUE(o.frameDecorations);
        bool onScreen = false;
        EXPECT_EQ(text(o.openingRect(*o.frameDecorations, &onScreen)), text(c.opened));
        EXPECT_TRUE(onScreen);
    }
}

// Left across two monitors, or all three, and at the top edge, where the
// monitors show it whole, the frame comes back where it was left and as
// large after Exit and a start, and Exit stores the same rectangle again:
// the decorations that judge its title bar and its bottom edge (the
// platform's 2 pixels on every side) are kept with the rectangle. A
// damaged line is made as high as all three monitors show and stays so.
TEST_F(ThreeMonitors, AFrameLeftAcrossTheMonitorsComesBackWhereItWasLeft) {
    const struct Case {
        const char* where;
        kit::Rect left;
    } cases[] = {
        {"its title bar half on the first, half on the second", placeAndSize(680, 260, 1200, 300)},
        {"at the top edge, 60% of its title bar on the first", placeAndSize(560, 2, 1200, 300)},
        {"at the top edge, two thirds of its title bar on the second", placeAndSize(900, 2, 1200, 500)},
        {"across all three, as high as all three show", placeAndSize(2, 2, 2556, 596)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        exitFrame();
        writeDesktop(false, placeAndSize(60, 40, 860, 620));
        startFrame();
        // Where the user drags it.
        frame->placeContent(c.left);
        kittest::settle();
        ASSERT_EQ(text(frame->contentRect()), text(c.left));
        exitFrame();
        EXPECT_EQ(text(storedRect()), text(c.left));
        EXPECT_EQ(storedLine().substr(storedLine().size() - 8), " 2 2 2 2") << storedLine();
        startFrame();
        EXPECT_FALSE(frame->isMaximised());
        EXPECT_EQ(text(frame->contentRect()), text(c.left));
        exitFrame();
        EXPECT_EQ(text(storedRect()), text(c.left));
    }

    writeLine("1 0 1 0 0 10 40 100000 100000 0 2 2 2 2");
    startFrame();
    EXPECT_FALSE(frame->isMaximised());
    const kit::Rect cut = placeAndSize(10, 2, 2548, 596);
    EXPECT_EQ(text(frame->contentRect()), text(cut));
    exitFrame();
    EXPECT_EQ(text(storedRect()), text(cut));
    startFrame();
    EXPECT_EQ(text(frame->contentRect()), text(cut));
}

}  // namespace
