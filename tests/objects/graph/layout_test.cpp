// The placement of a graph inside its box on a recording display of fixed
// metrics (96 dpi: 3.78 units per mm, tick numbers 8 pt = 11 units high
// and 5 units a character, 1 mm = 4 units, 2 mm = 8 units): every rectangle
// and both scales worked out by hand from the rules of the layout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "objects/draw_fixture.h"
#include "objects/graph/graph.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace {

struct LayoutFixture {
    LayoutFixture() : graph(&owner.doc, true) {
        manual(graph.yAxes, "0", "10", "2");
        manual(graph.xAxes, "0", "100", "20");
        graph.legend.flags = 0;
    }
    static void manual(qGraphAxes& a, const char* lo, const char* hi, const char* step) {
        a.scale.flags = 0;
        a.scale.minimumText = lo;
        a.scale.maximumText = hi;
        a.scale.stepText = step;
        a.parseTexts();
    }
    void layOut(int w = 400, int h = 300) {
        graph.setFrame(0, 0, w, h);
        graph.layoutFrame();
        graph.scaleY();
        graph.scaleX();
        graph.layoutPlot();
    }
    DrawOwner owner;
    qGraph graph;
};

::testing::AssertionResult rectIs(const qPxRect& r, int l, int t, int rt, int b) {
    if (r == qPxRect{l, t, rt, b}) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                         << ") instead of (" << l << ", " << t << ", " << rt << ", " << b << ")";
}

}  // namespace

// Left numbers "0".."10" (10 wide) + 1 mm + tick room 1 = 15; bottom numbers
// below a gap of half their height (5) + 11 + 1 = 17; right and top only
// their tick room, widened to half the widest bottom number (7, "100") and
// to half the number height (5).
TEST(GraphLayout, ManualAxesPlaceEveryRectangle) {
    LayoutFixture f;
    f.layOut();
    qGraph& g = f.graph;
    EXPECT_EQ(g.borderWidth, 1);
    EXPECT_EQ(g.shadowWidth, 0);
    EXPECT_TRUE(rectIs(g.outerRect, 1, 1, 399, 299));
    EXPECT_TRUE(rectIs(g.innerRect, 9, 9, 391, 291));
    EXPECT_TRUE(rectIs(g.axesAreaRect, 9, 9, 391, 291));
    EXPECT_TRUE(rectIs(g.dataRect, 24, 14, 384, 274));
    EXPECT_TRUE(rectIs(g.axisLineRect, 24, 14, 384, 274));
    EXPECT_TRUE(rectIs(g.tickLabelRect, 20, 10, 388, 279));
    EXPECT_TRUE(rectIs(g.plotClipRect, 24, 14, 385, 275));
    EXPECT_TRUE(rectIs(g.legendRect, 0, 0, 0, 0));
    EXPECT_DOUBLE_EQ(static_cast<double>(g.xPixelsPerUnit), 3.6);
    EXPECT_DOUBLE_EQ(static_cast<double>(g.yPixelsPerUnit), 26.0);
    EXPECT_EQ(g.yAxes.scale.step, 2);
    EXPECT_EQ(g.xAxes.scale.step, 20);
}

TEST(GraphLayout, BorderCodesAndShadow) {
    struct Case {
        double unitsPerMm;
        int code;
        bool shadow;
        int border, shadowWidth;
    } cases[] = {
        {3.78, 0, false, 1, 0}, {3.78, 3, false, 0, 0}, {3.78, 255, true, 0, 4},
        {4.0, 1, false, 4, 0},  {4.0, 2, true, 8, 4},
    };
    for (const Case& c : cases) {
        LayoutFixture f;
        f.owner.doc.pxPerMmX = f.owner.doc.pxPerMmY = c.unitsPerMm;
        f.graph.layout.borderKind = static_cast<std::uint8_t>(c.code);
        f.graph.layout.flags = c.shadow ? qGraphLayout::layoutShadow : 0;
        f.graph.setFrame(10, 20, 110, 70);
        SCOPED_TRACE(std::to_string(c.unitsPerMm) + " code " + std::to_string(c.code));
        EXPECT_EQ(f.graph.borderWidth, c.border);
        EXPECT_EQ(f.graph.shadowWidth, c.shadowWidth);
        EXPECT_TRUE(rectIs(f.graph.outerRect, 10 + c.border, 20 + c.border, 110 - c.border - c.shadowWidth,
                           70 - c.border - c.shadowWidth));
    }
}

TEST(GraphLayout, WorkingRanges) {
    struct Case {
        const char *lo, *hi;
        bool log;
        long double min, max, step;
    } cases[] = {
        {"5", "5", false, 4.5L, 5.5L, 0.5L},
        {"0", "0", false, -1, 1, 1},
        {"-20", "-20", false, -22, -18, 2},
        {"2", "2", true, 2, 3, 1},
    };
    for (const Case& c : cases) {
        qGraphAxes a;
        LayoutFixture::manual(a, c.lo, c.hi, "1");
        if (c.log) a.scale.flags |= qGraphScale::scaleLogarithmic;
        long double lo, hi, step;
        qGraph::workingRange(a, &lo, &hi, &step);
        SCOPED_TRACE(c.lo);
        EXPECT_DOUBLE_EQ(static_cast<double>(lo), static_cast<double>(c.min));
        EXPECT_DOUBLE_EQ(static_cast<double>(hi), static_cast<double>(c.max));
        EXPECT_DOUBLE_EQ(static_cast<double>(step), static_cast<double>(c.step));
    }
}

TEST(GraphLayout, SwappedManualRangeIsStoredInOrder) {
    LayoutFixture f;
    LayoutFixture::manual(f.graph.yAxes, "10", "0", "2");
    f.layOut();
    EXPECT_EQ(f.graph.yAxes.scale.minimum, 0);
    EXPECT_EQ(f.graph.yAxes.scale.maximum, 10);
    EXPECT_TRUE(rectIs(f.graph.dataRect, 24, 14, 384, 274));
}

// An automatic step for user limits is chosen as automatic scaling would
// and written back as its shortest text.
TEST(GraphLayout, AutomaticStepForUserLimits) {
    LayoutFixture f;
    LayoutFixture::manual(f.graph.yAxes, "0", "10", "");
    f.graph.yAxes.scale.flags |= qGraphScale::scaleAutomaticStep;
    f.layOut();
    // 260 units = 68.8 mm of vertical room: ticks at least 10 mm apart.
    EXPECT_EQ(f.graph.yAxes.scale.stepText, qString("2"));
    EXPECT_EQ(f.graph.yAxes.scale.step, 2);
}

TEST(GraphLayout, TickNumbersMeasuredAsDrawn) {
    LayoutFixture f;
    qGraph& g = f.graph;
    // 0.3 .. 10 by 2: the numbers 2, 4, 6, 8, 10 (widest "10"), not 0.3 or 2.3.
    g.yAxes.scale.minimum = 0.3L, g.yAxes.scale.maximum = 10, g.yAxes.scale.step = 2;
    EXPECT_EQ(g.measureYTickLabels(g.yAxes.side[0].label), 10);
    // On an automatic scale the ticks start at the minimum: "0.3", "2.3" ...
    g.yAxes.scale.flags = qGraphScale::scaleAutomatic;
    EXPECT_EQ(g.measureYTickLabels(g.yAxes.side[0].label), 15);
    // 1e-09 with a step of 1 is "0" for automatic numbers, "0.00" for fixed.
    g.yAxes.scale.minimum = 1e-09L, g.yAxes.scale.maximum = 2, g.yAxes.scale.step = 1;
    EXPECT_EQ(g.measureYTickLabels(g.yAxes.side[0].label), 5);
    qGraphLabel fixed = g.yAxes.side[0].label;
    fixed.labelKind = 1;
    EXPECT_EQ(g.measureYTickLabels(fixed), 20);
    // A step that cannot move the value ends at the maximum.
    g.yAxes.scale.minimum = 0, g.yAxes.scale.maximum = 1000, g.yAxes.scale.step = 0;
    EXPECT_EQ(g.measureYTickLabels(g.yAxes.side[0].label), 20);
    // Horizontal numbers, also on a logarithmic axis (exponent 3 is 1000).
    EXPECT_EQ(g.measureXTickLabel(g.xAxes.side[0].label, 100), 15);
    g.xAxes.scale.flags |= qGraphScale::scaleLogarithmic;
    EXPECT_EQ(g.measureXTickLabel(g.xAxes.side[0].label, 3), 20);
}

// The left axis crossing X = 3 of 0 .. 100: its numbers and ticks need 15
// units left of it, so the data area starts 2 units further right; the
// scale is held to what lets both axes' rooms fit between them.
TEST(GraphLayout, PositionedAndHiddenVerticalSides) {
    {
        LayoutFixture f;
        qGraphAxis& left = f.graph.yAxes.side[0];
        left.flags |= qGraphAxis::axisAtPosition;
        left.positionText = "3";
        f.graph.yAxes.parseTexts();
        f.layOut();
        const long double scale = 360.0L / 97;
        const int right = 13 + static_cast<int>(std::trunc(scale * (100 + 1e-06L / scale)));
        EXPECT_EQ(right, 384);
        EXPECT_TRUE(rectIs(f.graph.dataRect, 13, 14, 384, 274));
        EXPECT_DOUBLE_EQ(static_cast<double>(f.graph.xPixelsPerUnit), 3.71);
        EXPECT_EQ(f.graph.axisLineRect.left, 24);
        EXPECT_EQ(f.graph.tickLabelRect.left, 20);
    }
    {
        LayoutFixture f;
        f.graph.yAxes.side[0].flags = 0;
        f.layOut();
        // Only half the first bottom number ("0": 2) stays on the left.
        EXPECT_EQ(f.graph.dataRect.left, 11);
        EXPECT_EQ(f.graph.axisLineRect.left, f.graph.dataRect.right - 1);
    }
}

// With no valid data an automatic axis is scaled from 0 .. 0, and the sides
// of that axis placed at a value stand at 0.
TEST(GraphLayout, AutomaticAxisWithoutData) {
    LayoutFixture f;
    qGraph& g = f.graph;
    g.yAxes.scale.flags = qGraphScale::scaleAutomatic | qGraphScale::scaleDataValid;
    qGraphAxis& left = g.yAxes.side[0];
    left.flags |= qGraphAxis::axisAtPosition;
    left.positionText = "50";
    g.yAxes.parseTexts();
    f.layOut();
    EXPECT_FALSE(g.yAxes.scale.flags & qGraphScale::scaleDataValid);
    EXPECT_LE(g.yAxes.scale.minimum, 0);
    EXPECT_GE(g.yAxes.scale.maximum, 0);
    EXPECT_LT(g.yAxes.scale.minimum, g.yAxes.scale.maximum);
    // At 0 = the X minimum: not inside, on the data area's left edge.
    EXPECT_EQ(g.axisLineRect.left, g.dataRect.left);
    // Logarithmic without data: exponents 0 .. 0 widened to 0 .. 1.
    g.yAxes.scale.flags = qGraphScale::scaleAutomatic | qGraphScale::scaleLogarithmic;
    g.scaleY();
    EXPECT_EQ(g.yAxes.scale.autoMinimum, 0);
    EXPECT_EQ(g.yAxes.scale.autoMaximum, 1);
}

// The automatic vertical axis of a trace {1, 2, inf, 4} spans its finite
// values, 1 .. 4: on an axis of L mm, raw = 3 x 10 / L lies between 0.316
// and 0.707 for L from 43 to 94 mm, so the candidate is 5 and the step
// 0.5; a = 2, b = 8, the ticks L / 6 >= 6 mm apart, both margins 0: the
// axis runs 1 to 4 by 0.5. A trace {-inf, inf} has no finite value and
// scales as no data does.
TEST(GraphLayout, AutomaticAxisSpansTheFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity();
    for (const bool finitePart : {true, false}) {
        SCOPED_TRACE(finitePart ? "{1, 2, inf, 4}" : "{-inf, inf}");
        LayoutFixture f;
        qGraph& g = f.graph;
        const std::uint32_t four = finitePart ? 4 : 2;
        qVar y;
        int err = 0;
        y.makeWithShape(qVar::KIND_PLAIN, 5, 1, &four, &err);
        ASSERT_EQ(err, 0);
        const double values[] = {1, 2, inf, 4, -inf, inf};
        for (std::uint32_t i = 0; i < four; ++i) y.value->setRealAt(i, &values[finitePart ? i : 4 + i]);
        qVar* ys[] = {&y};
        qVar* none[] = {nullptr};
        g.setTraces(ys, none, none, none, 1);
        ASSERT_EQ(g.traceCount, 1);
        g.yAxes.scale.flags = qGraphScale::scaleAutomatic;
        f.layOut();
        if (finitePart) {
            const double length = g.usableHeight(1, 4);
            EXPECT_GT(length, 43);
            EXPECT_LT(length, 94);
            EXPECT_TRUE(g.yAxes.scale.flags & qGraphScale::scaleDataValid);
            EXPECT_EQ(g.yAxes.scale.autoMinimum, 1);
            EXPECT_EQ(g.yAxes.scale.autoMaximum, 4);
            EXPECT_EQ(g.yAxes.scale.autoStep, 0.5L);
        } else {
            EXPECT_FALSE(g.yAxes.scale.flags & qGraphScale::scaleDataValid);
        }
        for (qGraphTrace* t = g.traces; t < g.traces + g.traceCount; ++t) t->current[0] = nullptr;
    }
}

TEST(GraphLayout, LegendsAreCutToTheirArea) {
    {
        // Inside: cut to the data area's width less 2 x 1 mm, placed right
        // (gap kept from the right axis line) and at the top.
        LayoutFixture f;
        f.graph.legend.flags = qGraphLegend::legendShown | qGraphLegend::legendInside;
        f.graph.legend.horizontal = 2, f.graph.legend.vertical = 0;
        f.graph.legend.legendWidth = 1000, f.graph.legend.legendHeight = 20;
        f.layOut();
        EXPECT_TRUE(rectIs(f.graph.legendRect, 28, 18, 380, 38));
    }
    {
        // Outside, aligned left with the offset of its own width: the titles'
        // line moves right by that width, at most to 2 mm from its right.
        LayoutFixture f;
        f.graph.legend.flags = qGraphLegend::legendShown;
        f.graph.legend.horizontal = 0, f.graph.legend.vertical = 1;
        f.graph.legend.legendWidth = 50, f.graph.legend.legendHeight = 30;
        f.graph.legend.legendOffsetX = -50;
        f.layOut();
        EXPECT_TRUE(rectIs(f.graph.legendRect, 5, 1 + (298 - 30) / 2, 55, 1 + (298 - 30) / 2 + 30));
        EXPECT_EQ(f.graph.innerRect.left, 59);
        f.graph.legend.legendWidth = 1000;
        f.graph.legend.legendOffsetX = -1000;
        f.layOut();
        EXPECT_EQ(f.graph.legendRect.right - f.graph.legendRect.left, 398 - 8);
        EXPECT_EQ(f.graph.innerRect.left, 391 - 8);
    }
}

// A damaged length (1e30 mm ticks) overflows nothing: the room is larger
// than the box and the data area is empty.
TEST(GraphLayout, DamagedLengthsLeaveAnEmptyDataArea) {
    LayoutFixture f;
    f.graph.layout.majorTickLength = 1e30f;
    for (qGraphAxes* a : {&f.graph.yAxes, &f.graph.xAxes})
        for (qGraphAxis& s : a->side) s.tickStyle = qGraphAxis::majorOutside;
    f.layOut();
    EXPECT_LE(f.graph.dataRect.right - f.graph.dataRect.left, 0);
    EXPECT_LE(f.graph.dataRect.bottom - f.graph.dataRect.top, 0);
}

TEST(GraphLayout, TitlesTakeTheirRoom) {
    LayoutFixture f;
    qGraphTitles& t = f.graph.titles;
    t.flags = qGraphTitles::leftShown | qGraphTitles::topShown | qGraphTitles::rightShown |
              qGraphTitles::rightHorizontal;
    t.text[qGraphTitles::left] = "Volts";
    t.text[qGraphTitles::top] = "Title";
    t.text[qGraphTitles::right] = "ab";
    f.layOut();
    // Title font 10 pt: E = 13, a cell of 15 units, 6 units a character.
    // Left turned: 8 + 15; top: 8 + 15; right horizontal: 8 + 12.
    EXPECT_TRUE(rectIs(f.graph.axesAreaRect, 9 + 23, 9 + 23, 391 - 20, 291));
}
