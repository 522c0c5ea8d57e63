// The dash renderer on a recording display: the pieces of one segment, the
// pattern carried across segments and kept aligned over a long polyline,
// units held within their limits, and the heap fallback.
#include <gtest/gtest.h>

#include <cmath>

#include "core/runtime/heap.h"
#include "kit/draw/recording_display.h"
#include "objects/plot/draw/linestyle.h"

namespace {

// Replays a polyline through a fresh renderer and returns what the display logged. The first point
// only sets the start position, so points must not be empty. The default limit is far above the
// units in the table, so they reach the renderer unclamped.
std::vector<std::string> draw(int type, int unit, std::vector<kit::Point> points, int unitLimit = 1 << 24) {
    kit::RecordingDisplay d;
    qGraphLineStyle style(unitLimit);
    style.start(type, unit, points[0].x, points[0].y);
    d.moveTo(points[0].x, points[0].y);
    // The opening moveTo is logged too; without this every expected list would have to begin with
    // it.
    d.clearLog();
    for (std::size_t i = 1; i < points.size(); ++i) style.lineTo(points[i].x, points[i].y, d);
    return d.log();
}

using Lines = std::vector<std::string>;

}  // namespace

// Dash lengths scale with the unit. Type 1 with unit 2 has dashes and gaps of 10, so segments
// ending at 4, 8 and 20 give linetos at 4, 8 and 10, then a moveto at 20 for the whole gap.
TEST(DashedLine, PiecesOfSegments) {
    struct Case {
        const char* what;
        int type, unit;
        std::vector<kit::Point> points;
        Lines log;
    } cases[] = {
        {"dotted, unit 1: dots of 2, gaps of 3", 2, 1, {{0, 0}, {20, 0}},
         {"lineto 2 0", "moveto 5 0", "lineto 7 0", "moveto 10 0", "lineto 12 0", "moveto 15 0", "lineto 17 0",
          "moveto 20 0"}},
        {"dashed along a diagonal of 50", 1, 1, {{0, 0}, {30, 40}},
         {"lineto 3 4", "moveto 6 8", "lineto 9 12", "moveto 12 16", "lineto 15 20", "moveto 18 24", "lineto 21 28",
          "moveto 24 32", "lineto 27 36", "moveto 30 40"}},
        {"short segments continue one dash", 1, 2, {{0, 0}, {4, 0}, {8, 0}, {20, 0}},
         {"lineto 4 0", "lineto 8 0", "lineto 10 0", "moveto 20 0"}},
        {"a segment ending on a dash's end hands on the gap", 1, 2, {{0, 0}, {10, 0}, {15, 0}, {25, 0}},
         {"lineto 10 0", "moveto 15 0", "moveto 20 0", "lineto 25 0"}},
        {"a segment of length 0 draws nothing, changes nothing", 1, 2, {{0, 0}, {4, 0}, {4, 0}, {12, 0}},
         {"lineto 4 0", "lineto 10 0", "moveto 12 0"}},
        {"dash-dot", 3, 1, {{0, 0}, {0, 13}}, {"lineto 0 5", "moveto 0 8", "lineto 0 10", "moveto 0 13"}},
        {"dash-dot-dot", 4, 1, {{0, 0}, {18, 0}},
         {"lineto 5 0", "moveto 8 0", "lineto 10 0", "moveto 13 0", "lineto 15 0", "moveto 18 0"}},
        {"type 5 draws solid", 5, 3, {{0, 0}, {40, 0}, {40, 9}}, {"lineto 40 0", "lineto 40 9"}},
        {"type 0 draws solid", 0, 3, {{0, 0}, {40, 0}}, {"lineto 40 0"}},
        {"a unit of 0 counts as 1", 1, 0, {{0, 0}, {10, 0}}, {"lineto 5 0", "moveto 10 0"}},
        {"a negative unit counts as 1", 1, -7, {{0, 0}, {10, 0}}, {"lineto 5 0", "moveto 10 0"}},
    };
    for (const Case& c : cases) EXPECT_EQ(draw(c.type, c.unit, c.points), c.log) << c.what;
    // A huge unit is held at the limit (the object's larger side): period 2 x 5 x 100.
    EXPECT_EQ(draw(1, 2000000000, {{0, 0}, {1500, 0}}, 100), (Lines{"lineto 500 0", "moveto 1000 0", "lineto 1500 0"}));
}

// Since 3 does not divide 10, the joints fall at every offset within a period, so an error carried
// from one segment to the next would show up as a drifting dash.
TEST(DashedLine, LongPolylineKeepsItsPeriod) {
    // 10,000 segments of 3 units: every dash must still cover exactly
    // [10k, 10k + 5) of the line.
    kit::RecordingDisplay d;
    qGraphLineStyle style;
    style.start(1, 1, 0, 7);
    d.moveTo(0, 7);
    d.clearLog();
    for (int i = 1; i <= 10000; ++i) style.lineTo(3 * i, 7, d);
    int at = 0, inked = 0;
    for (const std::string& line : d.log()) {
        int x = 0, y = 0;
        // sscanf returns 2 only if the word matches as well, so a moveto falls to the else branch,
        // where any other call fails the test.
        if (std::sscanf(line.c_str(), "lineto %d %d", &x, &y) == 2) {
            // x is the piece's exclusive end, hence x - 1: a piece from 10 to 15 lies in period 1
            // at both ends.
            ASSERT_EQ(at / 10, (x - 1) / 10) << line;
            ASSERT_LT(at % 10, 5) << line;
            // An end on a multiple of 10 counts as 10, not 0; otherwise a piece running through
            // the whole gap would pass.
            ASSERT_LE(x % 10 == 0 ? 10 : x % 10, 5) << line;
            inked += x - at;
        } else {
            ASSERT_EQ(std::sscanf(line.c_str(), "moveto %d %d", &x, &y), 2) << line;
        }
        // Movetos advance the position as well, so the next lineto is measured from the end of the
        // gap.
        at = x;
    }
    EXPECT_EQ(at, 30000);
    // 30000 units are 3000 periods with 5 inked units each.
    EXPECT_EQ(inked, 15000);
}

TEST(DashedLine, RendererComesFromTheHeap) {
    const std::int64_t before = heap::liveBlocks();
    {
        // The inner block ends the forced failure before the next create, which has to succeed.
        heap::FailureGuard fail(0);
        EXPECT_EQ(qGraphLineStyle::create(100), nullptr);
    }
    qGraphLineStyle::Owner style(qGraphLineStyle::create(100));
    ASSERT_NE(style, nullptr);
    style->start(2, 1, 0, 0);
    // Type 2 with unit 1 is a dot of 2 and a gap of 3.
    EXPECT_EQ(style->period(), 5);
    // Released by hand, because the owner would otherwise free the block only after the count
    // below is taken.
    style.reset();
    EXPECT_EQ(heap::liveBlocks(), before);
}
