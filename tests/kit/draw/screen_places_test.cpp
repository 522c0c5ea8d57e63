// Where windows go on a desktop of several monitors, worked out by hand for
// a desktop of three monitors of different sizes side by side: 1280 x 1024,
// 800 x 600 and a portrait 480 x 800 at the desktop's right end, and for
// the same with the portrait one at its left end, at negative coordinates.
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

}  // namespace
