// Trace plotting on a recording display over the plot fixture (points
// (i, i) stand at (100 + 40 i, 350 - 30 i)), and bad data on raster pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/runtime/heap.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/graph/tracedraw.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/tracestyle.h"
#include "objects/plot_fixture.h"
#include "objects/trace_fixture.h"

namespace {

using Lines = std::vector<std::string>;

struct TracesTest : ::testing::Test {
    TracesTest() {
        for (qGraphTraceStyle& s : styles) {
            s.flags = qGraphTraceStyle::styleLine;
            s.lineWidth = 0.25f;
            s.markerSize = 2.0f;
            s.markerColor = 1;
            s.fillColor = 1;
        }
    }
    Lines draw(int count, std::initializer_list<const char*> prefixes = {"moveto", "lineto"}) {
        f.owner.display.clearLog();
        graphdraw::drawTraces(f.view, traces, styles, count);
        return f.log(prefixes);
    }
    PlotFixture f;
    qGraphTrace traces[6];
    qGraphTraceStyle styles[32];
};

}  // namespace

TEST_F(TracesTest, LinesOfVectorsAndRows) {
    auto y = realVar({10}, oneTo(10));
    traces[0].current[qGraphTrace::Y] = y.get();
    Lines expected{"moveto 140 320"};
    for (int i = 2; i <= 10; ++i)
        expected.push_back("lineto " + std::to_string(100 + 40 * i) + " " + std::to_string(350 - 30 * i));
    EXPECT_EQ(draw(1), expected);

    // Against 7 horizontal values: 7 points.
    auto x = realVar({7}, oneTo(7));
    traces[0].current[qGraphTrace::X] = x.get();
    EXPECT_EQ(draw(1), Lines(expected.begin(), expected.begin() + 7));
    traces[0].current[qGraphTrace::X] = nullptr;

    // A matrix of 3 rows: three curves; row 2 alone with selector 2.
    auto m = realVar({3, 4}, {1, 2, 3, 4, 2, 3, 4, 5, 3, 4, 5, 6});
    traces[0].current[qGraphTrace::Y] = m.get();
    EXPECT_EQ(draw(1, {"moveto"}), (Lines{"moveto 140 320", "moveto 140 290", "moveto 140 260"}));
    traces[0].indexes[qGraphTrace::Y] = 2;
    EXPECT_EQ(draw(1, {"moveto"}), (Lines{"moveto 140 290"}));
    traces[0].indexes[qGraphTrace::Y] = 4;  // beyond the rows: no data
    EXPECT_TRUE(draw(1, {"moveto", "lineto", "text"}).empty());
}

TEST_F(TracesTest, LogarithmicZeroHeadsForTheBottomEdge) {
    f.yAxes.scale.flags |= qGraphScale::scaleLogarithmic;
    f.yAxes.scale.maximum = 1;
    f.view.yPixelsPerUnit = 300;
    auto y = realVar({3}, {2, 0, 10});  // 2 stands 90 units up
    traces[0].current[qGraphTrace::Y] = y.get();
    const Lines log = draw(1);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "moveto 140 260");
    EXPECT_EQ(std::count(log.begin(), log.end(), "lineto 140 350"), 1);
    EXPECT_EQ(log.back(), "lineto 220 50");
}

TEST_F(TracesTest, NoticeNamesTheFirstThree) {
    const char* names[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; ++i) traces[i].references[qGraphTrace::Y] = names[i];
    graphdraw::drawTraces(f.view, traces, styles, 5);
    EXPECT_EQ(textsWithFonts(f.owner.display),
              (Lines{"text 108 190 \"no valid traces (a, b, c ...)\" @ \"Helv\" -11 400"}));
    f.owner.display.clearLog();
    graphdraw::drawTraces(f.view, traces, styles, 2);
    EXPECT_EQ(f.log({"text "}), (Lines{"text 108 190 \"no valid traces (a, b)\""}));
    graphdraw::drawTraces(f.view, traces, styles, 0);
    EXPECT_EQ(f.log({"text "}), (Lines{"text 108 190 \"no valid traces\""}));
    // Without memory for its text the notice is left out.
    {
        heap::FailureGuard fail(1);
        graphdraw::drawTraces(f.view, traces, styles, 5);
    }
    EXPECT_TRUE(f.log({"text "}).empty());
    // A usable trace whose style draws nothing does not count as drawable.
    auto y = realVar({2}, {1, 2});
    traces[0].current[qGraphTrace::Y] = y.get();
    styles[0].flags = 0;
    graphdraw::drawTraces(f.view, traces, styles, 1);
    EXPECT_EQ(f.log({"text "}).size(), 1u);
}

TEST_F(TracesTest, BarsAndStepMarkers) {
    auto y = realVar({10}, oneTo(10));
    traces[0].current[qGraphTrace::Y] = traces[1].current[qGraphTrace::Y] = y.get();
    styles[0].plotKind = styles[1].plotKind = 2;
    styles[0].flags = styles[1].flags = qGraphTraceStyle::styleLine | qGraphTraceStyle::styleFilled;
    // One bar trace: 10 values within the range, 40 units each, a third of
    // that each side (13).
    Lines log = draw(1, {"fillrect"});
    ASSERT_EQ(log.size(), 10u);
    EXPECT_EQ(log[0], "fillrect 127 320 153 350 solid ffffff");
    // Two: a sixth each side (6).
    log = draw(2, {"fillrect"});
    ASSERT_EQ(log.size(), 20u);
    EXPECT_EQ(log[0], "fillrect 134 320 146 350 solid ffffff");

    // Steps with markers only: markers, no step lines.
    styles[0].plotKind = 1;
    styles[0].flags = qGraphTraceStyle::styleMarkers;
    styles[0].markerShape = 1;
    auto three = realVar({3}, {1, 2, 3});
    traces[0].current[qGraphTrace::Y] = three.get();
    EXPECT_EQ(draw(1, {"rect", "lineto"}),
              (Lines{"rect 136 316 145 325", "rect 176 286 185 295", "rect 216 256 225 265"}));
    // With the line: two segments a step, the markers after each.
    styles[0].flags |= qGraphTraceStyle::styleLine;
    EXPECT_EQ(draw(1, {"rect", "lineto"}),
              (Lines{"lineto 180 320", "lineto 180 290", "rect 136 316 145 325", "lineto 220 290", "lineto 220 260",
                     "rect 176 286 185 295", "rect 216 256 225 265"}));
}

TEST_F(TracesTest, ScalarsAndErrorBars) {
    // One vertical value and no horizontal one: a line across the data
    // area, an error bar in the middle, markers at both ends.
    auto y = realVar({}, {5});
    auto e = realVar({}, {2});
    traces[0].current[qGraphTrace::Y] = y.get();
    traces[0].current[qGraphTrace::E] = e.get();
    styles[0].flags = qGraphTraceStyle::styleLine | qGraphTraceStyle::styleMarkers;
    styles[0].markerShape = 7;  // a dot: rect and one line
    EXPECT_EQ(draw(1, {"moveto", "lineto", "rect"}),
              (Lines{"moveto 100 200", "lineto 500 200", "moveto 300 170", "lineto 300 230", "moveto 298 230",
                     "lineto 303 230", "moveto 298 170", "lineto 303 170", "moveto 300 200", "rect 99 199 102 202",
                     "moveto 100 200", "lineto 101 200", "rect 499 199 502 202", "moveto 500 200",
                     "lineto 501 200"}));
    // Against one horizontal value without markers: the error bar and a
    // small plus.
    auto x = realVar({}, {2});
    traces[0].current[qGraphTrace::X] = x.get();
    styles[0].flags = qGraphTraceStyle::styleLine;
    const Lines log = draw(1, {"moveto", "lineto"});
    EXPECT_EQ(Lines(log.end() - 8, log.end()), (Lines{"moveto 180 200", "lineto 180 202", "moveto 180 200",
                                                      "lineto 180 198", "moveto 180 200", "lineto 182 200",
                                                      "moveto 180 200", "lineto 178 200"}));
}

TEST(TracesBadData, StayInsideTheDataClip) {
    // NaN, infinities and 1e308 in every kind and shape, drawn on pixels
    // clipped to the data area as the graph draws them: nothing outside it
    // changes (and the sanitizer build finds no conversion out of range).
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const std::vector<double> bad = {nan, inf, -inf, 1e308, -1e308, 3, nan, 5, 1e308, 2};
    for (int kind = 0; kind <= 2; ++kind) {
        for (int shape = 0; shape < 6; ++shape) {
            kit::Bitmap bitmap(600, 400, 0xFFFFFF);
            kit::RasterDisplay raster(bitmap);
            PlotFixture f;
            f.view.display = &raster;
            f.owner.doc.drawDisplay = &raster;
            raster.saveState();
            raster.intersectClipRect(100, 50, 501, 351);
            std::unique_ptr<qVar> y, x, e;
            switch (shape) {
            case 0: y = realVar({10}, bad); break;
            case 1: y = realVar({10}, bad), x = realVar({10}, bad), e = realVar({10}, bad); break;
            case 2: y = realVar({2, 5}, bad), x = realVar({2, 5}, bad), e = realVar({}, {inf}); break;
            case 3: y = realVar({}, {nan}), x = realVar({10}, bad), e = realVar({10}, bad); break;
            case 4: y = realVar({10}, bad), x = realVar({}, {1e308}); break;
            case 5: y = realVar({}, {3}), x = realVar({}, {nan}), e = realVar({}, {1e308}); break;
            }
            qGraphTrace trace;
            trace.current[qGraphTrace::Y] = y.get();
            trace.current[qGraphTrace::X] = x.get();
            trace.current[qGraphTrace::E] = e.get();
            qGraphTraceStyle style;
            style.flags = 7;
            style.plotKind = static_cast<std::int8_t>(kind);
            style.lineType = 1;
            style.lineWidth = 1e30f;
            style.markerSize = 1e30f;
            style.markerColor = 1;
            graphdraw::drawTraces(f.view, &trace, &style, 1);
            raster.restoreState();
            for (int py = 0; py < 400; ++py)
                for (int px = 0; px < 600; ++px) {
                    if (px >= 100 && px < 501 && py >= 50 && py < 351) continue;
                    kit::Color c = 0;
                    ASSERT_TRUE(raster.pixel(px, py, &c));
                    ASSERT_EQ(c, 0xFFFFFFu) << "kind " << kind << " shape " << shape << " at " << px << "," << py;
                }
            trace.current[0] = trace.current[1] = trace.current[2] = nullptr;
        }
    }
}

TEST_F(TracesTest, WithoutMemoryForTheDashesLinesAreSolid) {
    auto y = realVar({3}, {1, 2, 3});
    traces[0].current[qGraphTrace::Y] = y.get();
    styles[0].lineType = 2;
    const std::int64_t before = heap::liveBlocks();
    EXPECT_GT(draw(1).size(), 3u);  // dotted: broken into pieces
    {
        heap::FailureGuard fail(0);
        EXPECT_EQ(draw(1), (Lines{"moveto 140 320", "lineto 180 290", "lineto 220 260"}));
    }
    EXPECT_EQ(heap::liveBlocks(), before);
}

TEST(TracesPixels, LongPolylineMatchesItsSegments) {
    // 4000 points, 100 to a pixel column, drawn by the trace plotting and,
    // as the reference, segment by segment: the same pixels.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> any(0, 10);
    std::vector<double> xs, ys;
    for (int i = 0; i < 4000; ++i) xs.push_back(i / 400.0), ys.push_back(i % 500 < 250 ? any(random) : 5 + i % 7 * 0.01);
    auto x = realVar({4000}, xs), y = realVar({4000}, ys);
    kit::Bitmap drawn(600, 400, 0xFFFFFF), reference(600, 400, 0xFFFFFF);
    kit::RasterDisplay raster(drawn), direct(reference);
    PlotFixture f;
    f.view.display = &raster;
    f.owner.doc.drawDisplay = &raster;
    qGraphTrace trace;
    trace.current[qGraphTrace::Y] = y.get();
    trace.current[qGraphTrace::X] = x.get();
    qGraphTraceStyle style;
    style.flags = qGraphTraceStyle::styleLine;
    style.lineWidth = 0.25f;
    graphdraw::drawTraces(f.view, &trace, &style, 1);
    // The plot maps in long double.
    auto px = [&](std::size_t i) { return 100 + static_cast<int>(std::floor(40.0L * xs[i])); };
    auto py = [&](std::size_t i) { return 350 - static_cast<int>(std::floor(30.0L * ys[i])); };
    direct.moveTo(px(0), py(0));
    for (std::size_t i = 1; i < xs.size(); ++i) direct.lineTo(px(i), py(i));
    trace.current[qGraphTrace::Y] = trace.current[qGraphTrace::X] = nullptr;
    for (int py = 0; py < 400; ++py)
        for (int px = 0; px < 600; ++px) {
            kit::Color a = 0, b = 0;
            ASSERT_TRUE(raster.pixel(px, py, &a) && direct.pixel(px, py, &b));
            ASSERT_EQ(a, b) << px << "," << py;
        }
}
