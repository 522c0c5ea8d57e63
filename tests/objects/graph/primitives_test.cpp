// Markers, error bars, bars and their tools on a recording display, call by
// call: a view of 400 x 300 with the data area (40, 20, 340, 260) and 10
// device units per vertical axis unit, at 96 dpi (3.78 units per mm).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "objects/draw_fixture.h"
#include "objects/graph/primitives.h"

namespace {

using Lines = std::vector<std::string>;

// The view points into owner, which is declared first and so outlives it. Colour entries 3 (red)
// and 4 (blue) are the ones the tool tests recognise in the log.
struct PrimitivesTest : ::testing::Test {
    PrimitivesTest() {
        owner.doc.colorTable.setEntry(3, 255, 0, 0);
        owner.doc.colorTable.setEntry(4, 0, 0, 255);
        view.owner = &owner.doc;
        view.display = &owner.display;
        view.outerRect = {0, 0, 400, 300};
        // Both rectangles start equal; the bar tests later move only the axis line's bottom, to
        // tell which of the two a bar stands on.
        view.dataRect = view.axisLineRect = {40, 20, 340, 260};
        view.plotClipRect = {40, 20, 341, 261};
        view.yPixelsPerUnit = 10;
    }
    // Empties the log as it returns it, so each expectation sees only the calls made since the
    // previous one.
    Lines take() {
        Lines l = owner.display.log();
        owner.display.clearLog();
        return l;
    }
    DrawOwner owner;
    qPlotView view;
    const kit::Pen pen = kit::Pen::solid(0x000000, 1);
};

}  // namespace

TEST_F(PrimitivesTest, EightMarkers) {
    // The position in this table is the shape number. With radius 3 the plus covers 97 to 103, yet
    // its line runs to 104 because a line leaves out its end point. Shape 6 is that plus with a
    // smaller cross, 98 to 102, over it.
    const Lines shapes[] = {
        {"ellipse 96 96 104 104"},
        {"rect 97 97 104 104"},
        {"polygon 4 100 96 104 100 100 104 96 100"},
        {"polygon 3 100 98 104 102 96 102"},
        {"moveto 97 100", "lineto 104 100", "moveto 100 97", "lineto 100 104"},
        {"moveto 97 97", "lineto 104 104", "moveto 103 97", "lineto 96 104"},
        {"moveto 97 100", "lineto 104 100", "moveto 100 97", "lineto 100 104", "moveto 98 98", "lineto 103 103",
         "moveto 102 98", "lineto 97 103"},
        {"rect 99 99 102 102", "moveto 100 100", "lineto 101 100"},
    };
    for (int shape = 0; shape < 8; ++shape) {
        graphdraw::drawMarker(view, pen, 100, 100, shape, 3);
        // The pen is pushed and popped within the call, so a marker leaves the display's pen as it
        // was.
        Lines expected{"pen push solid 1 000000"};
        expected.insert(expected.end(), shapes[shape].begin(), shapes[shape].end());
        expected.push_back("pen pop");
        EXPECT_EQ(take(), expected) << "shape " << shape;
    }
    // A dot of radius 1 is a single pixel.
    graphdraw::drawMarker(view, pen, 100, 100, 7, 1);
    EXPECT_EQ(take(), (Lines{"pen push solid 1 000000", "moveto 100 100", "lineto 101 100", "pen pop"}));
    // On the outer rectangle's edge it is drawn; one unit outside, or an
    // unknown shape, not.
    graphdraw::drawMarker(view, pen, 400, 300, 1, 3);
    // Three calls are the push, the rectangle and the pop. The test is on the centre alone: a
    // marker at (400, 300) reaches past the edge and is still drawn.
    EXPECT_EQ(take().size(), 3u);
    // A refused marker logs nothing at all, not even the pen. Valid shapes are 0 to 7, so 8 and -1
    // fall just outside.
    for (auto [x, y, shape] : {std::tuple{401, 100, 1}, {100, -1, 1}, {100, 100, 8}, {100, 100, -1}}) {
        graphdraw::drawMarker(view, pen, x, y, shape, 3);
        EXPECT_TRUE(take().empty()) << x << "," << y << " shape " << shape;
    }
}

TEST_F(PrimitivesTest, ErrorBars) {
    graphdraw::drawErrorBar(view, pen, 100, 100, 2, 0.7);  // half 3.5 -> 3
    // An error of 0.7 is 7 units at 10 per axis unit, and its truncated half gives 97 to 103. The
    // caps run from 98 to 103 so that they cover 98 to 102, two units either side. The last move
    // returns to the centre.
    EXPECT_EQ(take(), (Lines{"pen push solid 1 000000", "moveto 100 97", "lineto 100 103", "moveto 98 103",
                             "lineto 103 103", "moveto 98 97", "lineto 103 97", "moveto 100 100", "pen pop"}));
    // An error of 0 is a point with both caps on its line; NaN the same.
    for (double e : {0.0, std::numeric_limits<double>::quiet_NaN()}) {
        graphdraw::drawErrorBar(view, pen, 100, 100, 2, e);
        EXPECT_EQ(take(), (Lines{"pen push solid 1 000000", "moveto 100 100", "lineto 100 100", "moveto 98 100",
                                 "lineto 103 100", "moveto 98 100", "lineto 103 100", "moveto 100 100", "pen pop"}));
    }
    // Huge errors are held far out, with no overflow.
    graphdraw::drawErrorBar(view, pen, 100, 100, 2, 1e308);
    // Entry 1 is the stem's first move, after the pen push. 1e308 x 10 is already beyond a double;
    // the half length is held at 2^28, so the coordinate is 100 - 268435456 and fits an int.
    EXPECT_EQ(take()[1], "moveto 100 " + std::to_string(100 - (1 << 28)));
}

TEST_F(PrimitivesTest, Bars) {
    // drawBar fills with the brush current on the display and pushes none itself, so the test
    // supplies one and drops that call from the log.
    owner.display.pushBrush(kit::Brush::solid(0x00FF00));
    owner.display.clearLog();
    struct Case {
        const char* what;
        // Centre, value end, half-width and the axis line's bottom. For the first case the bar
        // spans 100 - 5 to 100 + 5 and is filled from 150 to 260; its outline starts at 259, goes
        // up, across and down.
        int x, y, w, base;
        Lines log;
    } cases[] = {
        {"upward", 100, 150, 5, 260,
         {"fillrect 95 150 105 260 solid 00ff00", "moveto 95 259", "lineto 95 150", "lineto 105 150",
          "lineto 105 260"}},
        {"half-width 0 is one unit wide", 100, 150, 0, 260,
         {"fillrect 100 150 101 260 solid 00ff00", "moveto 100 259", "lineto 100 150", "lineto 101 150",
          "lineto 101 260"}},
        {"downward from one below the base line", 100, 230, 5, 200,
         {"fillrect 95 201 105 231 solid 00ff00", "moveto 95 201", "lineto 95 230", "lineto 105 230",
          "lineto 105 200"}},
        {"cut on the left: no left side, the fill one unit inside", 42, 150, 5, 260,
         {"fillrect 41 150 47 260 solid 00ff00", "moveto 41 150", "lineto 47 150", "lineto 47 260"}},
        {"cut on the right", 338, 150, 5, 260,
         {"fillrect 333 150 340 260 solid 00ff00", "moveto 333 259", "lineto 333 150", "lineto 340 150"}},
        {"right of the data area", 400, 150, 5, 260, {}},
        {"at the top edge", 100, 20, 5, 20, {}},
    };
    for (const Case& c : cases) {
        // The base line decides the direction: y = 150 above 260 gives an upward bar, y = 230
        // below 200 a downward one, and y equal to the base no bar. The data area stays at 40 to
        // 340 and does the cutting: 42 - 5 = 37 loses its left side, 338 + 5 = 343 its right.
        view.axisLineRect.bottom = c.base;
        graphdraw::drawBar(view, c.x, c.y, c.w, true, true, true);
        EXPECT_EQ(take(), c.log) << c.what;
    }
    // Without the bottom side the bars stand on the data area's bottom.
    view.axisLineRect.bottom = 200;
    // The axis line's bottom is 200 and the data area's is 260, so a fill down to 260 shows which
    // was used. No outline is drawn either.
    graphdraw::drawBar(view, 100, 150, 5, true, false, false);
    EXPECT_EQ(take(), (Lines{"fillrect 95 150 105 260 solid 00ff00"}));
}

TEST_F(PrimitivesTest, MarkerAndBarTools) {
    struct Case {
        int shape;
        // In millimetres: 2.0 x 3.78 = 7.56 units, half of which rounds to radius 4. The size is
        // limited to the view's larger side, 400, hence radius 200 for 1e30.
        double size;
        int markerColour;
        int radius;
        Lines log;
        kit::Color outline;
    } cases[] = {
        {0, 2.0, 1, 4, {"brush push solid ffffff", "polyfill 2"}, 0x0000FF},  // line colour 4, background fill
        {5, 2.0, 3, 4, {"brush push solid ffffff", "polyfill 2"}, 0xFF0000},  // lines: own colour outline
        {2, 2.0, 3, 4, {"brush push solid ff0000", "polyfill 2"}, 0x000000},  // filled: black outline
        {2, 0.0, 3, 1, {"brush push solid ff0000", "polyfill 2"}, 0x000000},  // size 0: radius 1
        {1, 1e30, 3, 200, {"brush push solid ff0000", "polyfill 2"}, 0x000000},  // held at the larger side
    };
    for (const Case& c : cases) {
        const graphdraw::MarkerTools t = graphdraw::selectMarkerTools(view, c.shape, c.size, c.markerColour, 1, 4);
        EXPECT_EQ(t.radius, c.radius) << c.size;
        EXPECT_EQ(t.shape, c.shape);
        EXPECT_EQ(t.pen, kit::Pen::solid(c.outline, 1));
        EXPECT_EQ(take(), c.log) << c.shape;
        // The pen is returned but the brush is left pushed on the display, so the caller has to
        // pop it; the pop is then cleared from the log.
        owner.display.popBrush();
        owner.display.clearLog();
    }
    struct BarCase {
        // Patterns 1 to 6 map to the display's hatch numbers in a different order, as the logs
        // show; 0 and 7 give a solid brush. For a hatch, the fill becomes the background colour
        // and colour 4 draws the hatch lines.
        int pattern, fill;
        Lines log;
    } bars[] = {
        {0, 1, {"brush push solid ffffff"}},
        {0, 3, {"brush push solid ff0000"}},
        {1, 3, {"bkcolor ff0000", "brush push hatch 3 0000ff"}},
        {2, 1, {"bkcolor ffffff", "brush push hatch 2 0000ff"}},
        {3, 3, {"bkcolor ff0000", "brush push hatch 4 0000ff"}},
        {4, 3, {"bkcolor ff0000", "brush push hatch 5 0000ff"}},
        {5, 3, {"bkcolor ff0000", "brush push hatch 0 0000ff"}},
        {6, 3, {"bkcolor ff0000", "brush push hatch 1 0000ff"}},
        {7, 3, {"brush push solid ff0000"}},
    };
    for (const BarCase& b : bars) {
        graphdraw::selectBarBrush(view, b.pattern, b.fill, 1, 4);
        EXPECT_EQ(take(), b.log) << b.pattern;
        // As with the marker tools, the selected brush stays pushed until the caller pops it;
        // without this the brushes would pile up from case to case.
        owner.display.popBrush();
        owner.display.clearLog();
    }
}
