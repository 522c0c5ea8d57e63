// The legend: sizes of rows and columns, the room an outside legend asks
// for, the sample's limits, the drawing of a column, and the rule of
// partial redraws. Legend font: Arial 8 pt, 5 units a byte, 13 high, line
// height 14; 1 mm is 4 units, the sample 38, the frame 1.
#include <gtest/gtest.h>

#include "objects/graph/graph.h"
#include "objects/graph/graphview.h"
#include "objects/graph/legenddraw.h"
#include "objects/label/markup.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/legend.h"
#include "objects/plot/settings/tracestyle.h"
#include "objects/plot_fixture.h"
#include "objects/trace_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct LegendTest : ::testing::Test {
    LegendTest() {
        for (qGraphTraceStyle& s : styles) {
            s.flags = qGraphTraceStyle::styleLine;
            s.lineWidth = 0.25f;
        }
        traces[0].nameText = "ab";
        traces[1].nameText = "cde";
    }
    void measure(int count = 2) { graphdraw::measureLegend(legend, &f.owner.doc, traces, styles, count); }
    PlotFixture f;
    qGraphLegend legend;
    qGraphTrace traces[3];
    qGraphTraceStyle styles[32];
};

}  // namespace

TEST_F(LegendTest, SizesAndOffsets) {
    measure();  // a column inside the data area
    EXPECT_EQ(legend.legendWidth, 15 + 38 + 4 + 2);
    EXPECT_EQ(legend.legendHeight, 13 + 13 + 7 + 2);
    EXPECT_EQ(legend.legendOffsetX, 0);
    EXPECT_EQ(legend.legendOffsetY, 0);

    legend.flags = qGraphLegend::legendShown;  // a row, outside, at the top right
    measure();
    EXPECT_EQ(legend.legendWidth, 2 + 25 + 2 * (38 + 4) + 2);
    EXPECT_EQ(legend.legendHeight, 13 + 7 + 2);
    EXPECT_EQ(legend.legendOffsetX, 0);
    EXPECT_EQ(legend.legendOffsetY, -22);

    // A column outside on the left asks for its width on the left; user
    // offsets count in millimetres, upward positive.
    legend.flags = qGraphLegend::legendShown | qGraphLegend::legendColumn | qGraphLegend::legendShadow;
    legend.horizontal = 0;
    legend.offsetX = 2;
    legend.offsetY = 1;
    measure();
    EXPECT_EQ(legend.legendWidth, 59 + 2);  // with a shadow of 0.5 mm
    EXPECT_EQ(legend.legendOffsetX, 8 - 61);
    EXPECT_EQ(legend.legendOffsetY, -4);
    // Placement bytes other than 0 and 2 mean the middle.
    legend.vertical = 7;
    legend.flags = qGraphLegend::legendShown;
    measure();
    EXPECT_EQ(legend.legendOffsetX, 8 - legend.legendWidth);

    // Empty labels, or a label whose trace draws nothing: nothing listed,
    // no room asked for, the user's offsets still converted.
    traces[0].nameText.clear();
    styles[1].flags = 0;
    measure();
    EXPECT_EQ(legend.legendWidth, 0);
    EXPECT_EQ(legend.legendHeight, 0);
    EXPECT_EQ(legend.legendOffsetX, 8);
    EXPECT_EQ(legend.legendOffsetY, -4);
}

TEST_F(LegendTest, SampleGrowsWithTheFont) {
    // A 40-point font: a line of 63 + 5 = 68 -> the sample is two lines,
    // 136, in place of 38.
    legend.font.size = 40;
    measure(1);
    const kit::Rect r = label::measureMarkupText(f.owner.doc, legend.font.spec(), 0, "ab");
    EXPECT_EQ(legend.legendWidth, (r.right - r.left) + 2 * 68 + 4 + 2);
}

TEST_F(LegendTest, DrawsAColumn) {
    measure();
    f.view.legendRect = {300, 60, 359, 95};
    graphdraw::drawLegend(f.view, legend, traces, styles, 2);
    EXPECT_EQ(f.log({"rect", "cliprect", "moveto", "lineto", "text "}),
              (Lines{"rect 300 60 359 95", "rect 300 60 359 61", "rect 300 94 359 95", "rect 300 61 301 94",
                     "rect 358 61 359 94", "cliprect 301 61 358 94", "moveto 307 70", "lineto 336 70",
                     "text 339 64 \"ab\"", "moveto 307 83", "lineto 336 83", "text 339 77 \"cde\""}));

    // A thick line sample is held at a fifteenth of the sample (2); a
    // marker at half a line less 2 (5).
    styles[0].lineWidth = 10;
    styles[0].flags |= qGraphTraceStyle::styleMarkers;
    styles[0].markerSize = 20;
    styles[0].markerShape = 1;
    graphdraw::drawLegend(f.view, legend, traces, styles, 1);
    EXPECT_EQ(f.log({"pen push solid 2", "rect 317"}), (Lines{"pen push solid 2 000000", "rect 317 65 328 76"}));
}

TEST_F(LegendTest, PartialRedrawsAndBars) {
    measure();
    f.owner.display.clearLog();
    legend.flags = qGraphLegend::legendShown | qGraphLegend::legendColumn;  // outside
    f.view.legendRect = {520, 60, 579, 95};  // beside the data area, inside the axes area
    f.view.redrawLevel = 2;
    graphdraw::drawLegend(f.view, legend, traces, styles, 2);
    EXPECT_TRUE(f.owner.display.log().empty());
    f.view.redrawLevel = 1;
    graphdraw::drawLegend(f.view, legend, traces, styles, 2);
    EXPECT_FALSE(f.log({"text "}).empty());
    f.view.legendRect = {590, 60, 649, 95};  // outside both
    graphdraw::drawLegend(f.view, legend, traces, styles, 2);
    EXPECT_TRUE(f.owner.display.log().empty());

    // A bar sample: a filled bar standing on its base line.
    f.view.redrawLevel = 0;
    f.view.legendRect = {300, 60, 359, 95};
    styles[0].plotKind = 2;
    styles[0].flags = qGraphTraceStyle::styleLine | qGraphTraceStyle::styleFilled;
    styles[0].fillColor = 1;
    graphdraw::drawLegend(f.view, legend, traces, styles, 1);
    EXPECT_EQ(f.log({"fillrect", "moveto", "lineto"}),
              (Lines{"fillrect 314 67 329 74 solid ffffff", "moveto 308 73", "lineto 314 73", "lineto 314 67",
                     "lineto 329 67", "lineto 329 73", "lineto 336 73"}));
}

TEST(GraphLegend, TheGraphMeasuresItsLegendAndShowsItsView) {
    DrawOwner o;
    qGraph graph(&o.doc, true);
    auto y = realVar({3}, {1, 2, 3});
    qVar* ys[1] = {y.get()};
    qVar* none[1] = {nullptr};
    graph.setTraces(ys, none, none, none, 1);
    ASSERT_EQ(graph.traceCount, 1);
    EXPECT_EQ(graph.legend.legendWidth, 0);  // no label yet
    graph.traces[0].nameText = "ab";
    graph.remeasureLegend();
    // A column inside the data area: 10 + 38 + 4 + 2 frame units.
    EXPECT_EQ(graph.legend.legendWidth, 54);

    graph.dataRect = {10, 20, 110, 70};
    graph.xPixelsPerUnit = 5;
    graph.redrawLevel = 2;
    const qPlotView view = plotViewOf(graph);
    EXPECT_EQ(view.dataRect.right, 110);
    EXPECT_EQ(view.xPixelsPerUnit, 5);
    EXPECT_EQ(view.redrawLevel, 2);
    EXPECT_EQ(view.xAxes, &graph.xAxes);
    EXPECT_EQ(view.owner, &o.doc);
    graph.traces[0].current[qGraphTrace::Y] = nullptr;
}
