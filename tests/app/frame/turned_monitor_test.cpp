// The frame on a desktop of three monitors, 1280 x 1024, 800 x 600 and at
// the desktop's right end one that stood as a portrait 480 x 800 and was
// turned to landscape, 800 x 480: a frame left on it while it stood,
// whose lower part it no longer shows, comes back where the monitors show
// it whole. These tests run only in the ctest entry that gives the
// headless platform that desktop (tests/data/screens/turned_narrow).

#include <set>
#include <string>

#include "app/options/options.h"
#include "tests/app/frame/desktop_fixture.h"

namespace {

using shelltest::inside;
using shelltest::placeAndSize;
using shelltest::text;

const kit::Rect second{1280, 0, 2080, 600}, turned{2080, 0, 2880, 480};

class TurnedMonitor : public shelltest::DesktopTest {
protected:
    void SetUp() override {
        DesktopTest::SetUp();
        ASSERT_EQ(shelltest::workAreasShown(), (std::set<std::string>{"0,0 1280x1024", "1280,0 800x600", "2080,0 800x480"}))
            << "the platform was given no desktop with a turned monitor";
    }
};

std::string lineOf(bool maximised, const kit::Rect& r, const char* decorations) {
    return std::string(maximised ? "1 0 1 0 1 " : "1 0 1 0 0 ") + std::to_string(r.left) + " " +
           std::to_string(r.top) + " " + std::to_string(r.width()) + " " + std::to_string(r.height()) + " 0 " +
           decorations;
}

// The rectangle the frame opens in, for rectangles kept with a window
// manager's decorations of 1 pixel (5 at the bottom) and a title bar of 20.
// Left on the narrow monitor while it stood (2099,120 to 2541,705 with its
// decorations), the frame's lower 225 rows lie below the turned monitor:
// it moves whole onto the 800 x 600 monitor beside, as near as it can (the
// turned monitor is too low for it); the frames the monitors show whole
// stay where they are.
TEST_F(TurnedMonitor, TheFrameOpensWhereTheMonitorsShowItWhole) {
    const struct Case {
        const char* where;
        kit::Rect stored;
        kit::Rect opened;
    } cases[] = {
        {"left on the narrow monitor while it stood", placeAndSize(2100, 140, 440, 560),
         placeAndSize(1639, 35, 440, 560)},
        {"whole on the turned monitor", placeAndSize(2200, 40, 500, 400), placeAndSize(2200, 40, 500, 400)},
        {"across the second and the turned monitor, whole", placeAndSize(1900, 30, 600, 400),
         placeAndSize(1900, 30, 600, 400)},
        {"across all three, as high as the turned one", placeAndSize(1, 20, 2878, 455),
         placeAndSize(1, 20, 2878, 455)},
        {"across all three, as high as the second", placeAndSize(1, 20, 2878, 575), placeAndSize(1, 20, 2878, 455)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        qDesktopOptions o;
        o.readLine(lineOf(false, c.stored, "1 20 1 5"));
        ASSERT_TRUE(o.frameDecorations);
        bool onScreen = false;
        EXPECT_EQ(text(o.openingRect(*o.frameDecorations, &onScreen)), text(c.opened));
        EXPECT_TRUE(onScreen);
    }
}

// Started from settings that left it on the narrow monitor while it stood,
// the frame shows whole with its decorations (the platform's 2 pixels on
// every side) on the monitor beside, as large as it was; Exit stores
// where it went, and the next start puts it there again. Maximised, it
// opens maximised on the turned monitor, and its rectangle stays as it
// was stored.
TEST_F(TurnedMonitor, AFrameLeftOnTheMonitorBeforeItWasTurnedShowsWhole) {
    const kit::Rect left = placeAndSize(2100, 140, 440, 560);
    const kit::Rect moved = placeAndSize(1638, 38, 440, 560);
    exitFrame();
    writeLine(lineOf(false, left, "2 2 2 2"));
    startFrame();
    EXPECT_FALSE(frame->isMaximised());
    EXPECT_EQ(text(frame->contentRect()), text(moved));
    EXPECT_TRUE(inside(frame->windowRect(), second)) << text(frame->windowRect());
    exitFrame();
    EXPECT_EQ(text(storedRect()), text(moved));
    startFrame();
    EXPECT_EQ(text(frame->contentRect()), text(moved));

    exitFrame();
    writeLine(lineOf(true, left, "2 2 2 2"));
    startFrame();
    EXPECT_TRUE(frame->isMaximised());
    const kit::Rect r = frame->windowRect();
    EXPECT_EQ(text(r), text(turned));
    exitFrame();
    EXPECT_EQ(text(storedRect()), text(left));
}

}  // namespace
