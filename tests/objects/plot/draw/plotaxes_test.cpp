// Axis sides on a recording display: the axis line, tick marks of styles
// 5, 10 and 15, minor ticks (thickness 1 shifted one unit down), numbers
// with their anchors, the collision rule, the zero band, numbers left out
// of a data-area redraw, the step guard and an image's mirrored side.
// Numbers are 8 pt: 13 units high (half 6), 5 units a byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "core/runtime/heap.h"
#include "objects/plot/draw/plotaxes.h"
#include "objects/plot_fixture.h"

namespace {
using Lines = std::vector<std::string>;
}

TEST(PlotAxes, LeftSideTickStyles) {
    // w0 = 1 at x 100; major ticks 1 thick, 4 long; minor 1 thick, 2 long;
    // one minor 75 units above each major (step 5 of 30 units, halved).
    struct Case {
        int style;
        const char* major;
        const char* minorA;
        const char* minorB;
    } cases[] = {
        {5, "rect 101 200 105 201", "rect 101 275 103 276", "rect 101 125 103 126"},
        {10, "rect 96 200 100 201", "rect 98 275 100 276", "rect 98 125 100 126"},
        {15, "rect 96 200 105 201", "rect 98 275 103 276", "rect 98 125 103 126"},
    };
    for (const Case& c : cases) {
        PlotFixture f;
        f.yAxes.side[0].tickStyle = static_cast<std::uint8_t>(c.style);
        plotdraw::drawVerticalAxis(f.view, 0);
        EXPECT_EQ(f.log({"rect", "text "}), (Lines{"rect 100 50 101 351", "text 85 344 \"0\"", c.minorA,
                                                  "text 85 194 \"5\"", c.major, c.minorB, "text 80 44 \"10\""}))
            << "style " << c.style;
    }
}

TEST(PlotAxes, NumbersLeftOutAndKept) {
    PlotFixture f;
    // Bottom collision: the 0 at the bottom frame edge goes while the
    // bottom side is shown.
    f.yAxes.side[0].label.flags = qGraphLabel::labelShown | qGraphLabel::labelSkipLow;
    plotdraw::drawVerticalAxis(f.view, 0);
    EXPECT_EQ(f.log({"text "}), (Lines{"text 85 194 \"5\"", "text 80 44 \"10\""}));
    f.xAxes.side[0].flags = 0;
    plotdraw::drawVerticalAxis(f.view, 0);
    EXPECT_EQ(f.log({"text "}).size(), 3u);
    f.xAxes.side[0].flags = qGraphAxis::axisShown;
    f.yAxes.side[0].label.flags = qGraphLabel::labelShown;

    // An automatic axis without data: line and ticks, no numbers.
    f.yAxes.scale.flags = qGraphScale::scaleAutomatic;
    plotdraw::drawVerticalAxis(f.view, 0);
    Lines log = f.log({"rect", "text "});
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l[0] == 't'; }), 0);
    f.yAxes.scale.flags |= qGraphScale::scaleDataValid;

    // A data-area redraw keeps the left numbers only when their anchor
    // lies inside the data area.
    f.view.redrawLevel = 2;
    plotdraw::drawVerticalAxis(f.view, 0);
    EXPECT_EQ(f.log({"text "}).size(), 0u);
    f.view.tickLabelRect.left = 120;
    plotdraw::drawVerticalAxis(f.view, 0);
    EXPECT_EQ(f.log({"text "}).size(), 3u);
    f.view.redrawLevel = 0;
    f.view.tickLabelRect.left = 90;

    // A side that is not shown draws nothing at all.
    f.yAxes.side[1].label.flags = qGraphLabel::labelShown;
    f.yAxes.side[1].flags = 0;
    plotdraw::drawVerticalAxis(f.view, 1);
    EXPECT_TRUE(f.owner.display.log().empty());
}

TEST(PlotAxes, ZeroBandAndStepGuard) {
    PlotFixture f;
    // -0.3 + 0.1 + 0.1 + 0.1 is not quite 0: within 1e-6 steps it is shown
    // as 0, except by the fixed-point kind (where it is 0.00 anyway).
    f.yAxes.scale.minimum = -0.3;
    f.yAxes.scale.maximum = 0.2;
    f.yAxes.scale.step = 0.1;
    f.view.yPixelsPerUnit = 600;
    f.yAxes.side[0].label.labelKind = 2;
    plotdraw::drawVerticalAxis(f.view, 0);
    const Lines texts = f.log({"text "});
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& l) { return l.find("\"0.00\"") != std::string::npos; }),
              1);
    f.yAxes.side[0].label.labelKind = 0;

    // A step that is negative or not a number draws the first major only.
    for (long double step : {-1.0L, std::numeric_limits<long double>::quiet_NaN()}) {
        f.yAxes.scale.step = step;
        plotdraw::drawVerticalAxis(f.view, 0);
        EXPECT_EQ(f.log({"text "}).size(), 1u) << static_cast<double>(step);
    }
}

TEST(PlotAxes, BottomAndTopSides) {
    PlotFixture f;
    // Bottom: the axis line at y 350, ticks 1 wide and 4 long upward, a
    // minor 40 units after each major; numbers centred on the tick, their
    // top one unit above the tick-number rectangle's bottom (359).
    plotdraw::drawHorizontalAxis(f.view, 1);
    const Lines log = f.log({"rect", "text "});
    EXPECT_EQ(Lines(log.begin(), log.begin() + 5),
              (Lines{"rect 100 350 501 351", "text 98 359 \"0\"", "rect 140 348 141 350", "text 178 359 \"2\"",
                     "rect 180 346 181 350"}));
    EXPECT_EQ(log.back(), "text 495 359 \"10\"");
    // Top: the numbers end a text height above the rectangle's top.
    f.xAxes.side[1].label.flags = qGraphLabel::labelShown;
    plotdraw::drawHorizontalAxis(f.view, 0);
    EXPECT_EQ(f.log({"rect", "text "})[1], "text 98 27 \"0\"");
}

TEST(PlotAxes, ImageSideMirrored) {
    PlotFixture f;
    f.view.image = true;
    f.view.orientation = 1;  // the vertical axis mirrored
    plotdraw::drawVerticalAxis(f.view, 0);
    EXPECT_EQ(f.log({"rect", "text "}), (Lines{"rect 100 50 101 351", "text 85 44 \"0\"", "rect 101 124 103 125",
                                              "text 85 194 \"5\"", "rect 101 199 105 200", "rect 101 274 103 275",
                                              "text 80 344 \"10\""}));
    // No ticks or numbers for a scale that is not positive.
    f.view.yPixelsPerUnit = 0;
    plotdraw::drawVerticalAxis(f.view, 0);
    EXPECT_EQ(f.log({"rect", "text "}), (Lines{"rect 100 50 101 351"}));
}

TEST(PlotAxes, WithoutMemoryForMinorOffsets) {
    PlotFixture f;
    {
        heap::FailureGuard fail(0);
        plotdraw::drawVerticalAxis(f.view, 0);
    }
    EXPECT_EQ(f.log({"rect", "text "}), (Lines{"rect 100 50 101 351", "text 85 344 \"0\"", "text 85 194 \"5\"",
                                              "rect 101 200 105 201", "text 80 44 \"10\""}));
}
