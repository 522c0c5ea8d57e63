// Where windows go on a desktop of several monitors, worked out by hand for
// a desktop of three monitors of different sizes side by side: 1280 x 1024,
// 800 x 600 and a portrait 480 x 800 at the desktop's right end, and for
// the same with the portrait one at its left end, at negative coordinates;
// and for windows the monitors do not show whole, on these desktops, on
// two monitors side by side and on monitors turned from portrait to
// landscape.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/screen.h"

namespace {

const std::vector<kit::Rect> threeMonitors = {{0, 0, 1280, 1024}, {1280, 0, 2080, 600}, {2080, 0, 2560, 800}};
const std::vector<kit::Rect> narrowLeft = {{0, 0, 1280, 1024}, {1280, 0, 2080, 600}, {-480, -200, 0, 600}};

std::string text(const kit::Rect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// What the monitors show of a rectangle together: a title bar that
// several share is shown whole, a part that two overlapping monitors show
// counts once, the corner below the 600-high monitor shows nothing.
TEST(ScreenPlaces, TheMonitorsTogetherShowWhatAnyOfThemShows) {
    const std::vector<kit::Rect> mirrored = {{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, {1280, 0, 2080, 600}};
    const struct Case {
        const char* what;
        kit::Rect r;
        std::vector<kit::Rect> areas;
        std::int64_t shown;
    } cases[] = {
        {"a title bar half on each of two", {679, 240, 1881, 260}, threeMonitors, 1202 * 20},
        {"a title bar across all three", {0, 0, 2560, 20}, threeMonitors, 2560 * 20},
        {"a strip across the corner below the second", {1200, 590, 2200, 610}, threeMonitors,
         80 * 20 + 800 * 10 + 120 * 20},
        {"a title bar 10 of its 20 rows above the top", {100, -10, 1500, 10}, threeMonitors, 1400 * 10},
        {"a rectangle beyond the desktop", {2600, 0, 2700, 100}, threeMonitors, 0},
        {"a rectangle of no size", {10, 10, 10, 50}, threeMonitors, 0},
        {"two monitors showing the same", {1200, 500, 1400, 700}, mirrored, 80 * 200 + 120 * 100},
        {"a title bar on the monitor at negative coordinates and the first", {-300, -5, 300, 15}, narrowLeft,
         300 * 20 + 300 * 15},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::coveredArea(c.r, c.areas), c.shown) << c.what;
}

// A dialog stays inside its monitor's work area when it fits there; larger
// than it, it goes to the nearest place where the monitors show all of it,
// reaching onto the monitors beside; where none does, its left and top
// edges stay on its monitor's.
TEST(ScreenPlaces, ADialogLargerThanItsMonitorGoesWhereTheMonitorsShowItWhole) {
    const kit::Rect narrow = threeMonitors[2], narrowAtLeft = narrowLeft[2];
    const struct Case {
        const char* what;
        kit::Rect r;
        kit::Rect area;
        std::vector<kit::Rect> areas;
        const char* placed;
    } cases[] = {
        {"fitting its monitor, past its right edge", {2300, 100, 2700, 400}, narrow, threeMonitors, "2160,100 400x300"},
        {"860 x 540 centred on the narrow monitor at the right end", {1890, 130, 2750, 670}, narrow, threeMonitors,
         "1700,60 860x540"},
        {"604 x 304 centred on the narrow monitor at the right end", {2018, 248, 2622, 552}, narrow, threeMonitors,
         "1956,248 604x304"},
        {"taller than the narrow monitor", {2100, 0, 2500, 900}, narrow, threeMonitors, "880,0 400x900"},
        {"860 x 540 centred on the narrow monitor at the left end", {-670, 30, 190, 570}, narrowAtLeft, narrowLeft,
         "-480,30 860x540"},
        {"wider than any two monitors side by side", {-110, 162, 1390, 862}, threeMonitors[0], threeMonitors,
         "0,162 1500x700"},
        {"larger than the desktop", {-1000, -1000, 3000, 2000}, narrow, threeMonitors, "2080,0 4000x3000"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(kit::keptOnDesktop(c.r, c.area, c.areas)), c.placed) << c.what;
}

// A window the monitors show whole stays where it is, across several of
// them too; one they do not goes to the nearest place where they do
// (moved only); where no place does, it is made smaller across what no
// place holds, keeping as much of it as a place can show, nearest to
// where it was. The rectangles are windows with their frames: one left on
// a portrait 480 x 800 monitor, 442 x 585 at 19,120, after the monitor was
// turned to landscape (800 x 480) has 225 rows below it.
TEST(ScreenPlaces, AWindowGoesWhereTheMonitorsShowItWhole) {
    const std::vector<kit::Rect> turnedAlone = {{0, 0, 800, 480}};
    const std::vector<kit::Rect> narrowTurned = {{0, 0, 1280, 1024}, {1280, 0, 2080, 600}, {2080, 0, 2880, 480}};
    const std::vector<kit::Rect> sideBySide = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
    const struct Case {
        const char* what;
        kit::Rect r;
        std::vector<kit::Rect> areas;
        const char* placed;
    } cases[] = {
        {"left on a portrait monitor, the only one, turned: cut to its height, its top on the monitor's",
         {19, 120, 461, 705}, turnedAlone, "19,0 442x480"},
        {"left on the portrait monitor at the right end, turned: moved whole onto the 800 x 600 beside it",
         {2099, 120, 2541, 705}, narrowTurned, "1638,15 442x585"},
        {"whole on the turned monitor", {2199, 20, 2701, 445}, narrowTurned, "2199,20 502x425"},
        {"across the 800 x 600 and the turned one, whole", {1899, 10, 2501, 435}, narrowTurned, "1899,10 602x425"},
        {"across two monitors side by side, whole", {1500, 100, 2500, 700}, sideBySide, "1500,100 1000x600"},
        {"across two of three, whole", {679, 240, 1881, 565}, threeMonitors, "679,240 1202x325"},
        {"across all three, 125 rows below the 800 x 600: cut to the height all three show", {0, 0, 2560, 725},
         threeMonitors, "0,0 2560x600"},
        {"across the monitor at negative coordinates and the first, below the narrow one: moved up",
         {-300, 250, 500, 850}, narrowLeft, "-300,0 800x600"},
        {"on the narrow monitor at negative coordinates, past its bottom: moved up", {-470, 100, -30, 700}, narrowLeft,
         "-470,0 440x600"},
        {"wider than every monitor, no higher than the first: moved onto it, made only narrower",
         {1300, 50, 2600, 950}, threeMonitors, "0,50 1280x900"},
        {"larger than every monitor: moved onto the largest and cut to it", {1500, 100, 3000, 1200}, threeMonitors,
         "0,0 1280x1024"},
        {"on no monitor at all, 40 x 30", {4000, 2000, 4040, 2030}, narrowTurned, "2840,450 40x30"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(kit::shownWhole(c.r, c.areas)), c.placed) << c.what;
}

}  // namespace
