// A graph drawn on a window keeps its drawing in a bitmap and redraws it
// only as far as something changed; printers get it whole, at their place,
// and hand the window its own measures back. Counted on a recording window
// at 96 dpi, whose bitmap displays log their drawing as "bmpN:" lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "objects/draw_fixture.h"
#include "kit/draw/bitmap.h"
#include "objects/graph/graph.h"
#include "objects/trace_fixture.h"

namespace {

// A frozen graph of one trace, 1 .. 10, with a title and a legend.
struct GraphOnWindow {
    explicit GraphOnWindow(bool fixedAxes = true) {
        y = realVar({10}, oneTo(10));
        qVar* ys[] = {y.get()};
        qVar* none[] = {nullptr};
        graph = std::make_unique<qGraph>(&owner.doc, ys, none, none, none, 1);
        graph->traces[0].nameText = "speed";
        graph->remeasureLegend();
        graph->titles.flags = qGraphTitles::topShown;
        graph->titles.text[qGraphTitles::top] = "Speed";
        if (fixedAxes)
            for (qGraphAxes* a : {&graph->yAxes, &graph->xAxes}) {
                a->scale.flags = 0;
                a->scale.minimumText = "0";
                a->scale.maximumText = "10";
                a->scale.stepText = "2";
                a->parseTexts();
            }
        info.owner = &owner.doc;
        info.update = {0, 0, 2000, 2000};
    }
    void paint(bool changedOnly = false, int w = 300, int h = 200) {
        info.changedOnly = changedOnly ? 1 : 0;
        graph->draw(10, 10 + h, w, h, 0, info, 0);
    }
    std::vector<std::string> takeLog() { return owner.takeLog(); }
    DrawOwner owner;
    std::unique_ptr<qVar> y;
    std::unique_ptr<qGraph> graph;
    qDrawInfo info;
};

// The first drawing line of a bitmap's log (after its opening and the
// graph's pen and brush).
std::string firstFill(const std::vector<std::string>& log, const std::string& bmp) {
    for (const std::string& l : log)
        if (l.rfind(bmp + ": fillrect", 0) == 0 || l.rfind(bmp + ": rect", 0) == 0) return l;
    return "";
}

std::string rectText(const qPxRect& r) {
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
           std::to_string(r.bottom);
}

}  // namespace

TEST(GraphDraw, AnUnchangedGraphIsDrawnOnceThenCopied) {
    GraphOnWindow w;
    w.paint();
    std::vector<std::string> first = w.takeLog();
    EXPECT_EQ(countPrefix(first, "bmp1: open 300 200"), 1);
    EXPECT_GT(countPrefix(first, "bmp1: "), 20);
    EXPECT_TRUE(hasText(first, "Speed"));
    EXPECT_EQ(countPrefix(first, "blt 10 10 300 200 bmp1 0 0"), 1);
    EXPECT_EQ(w.graph->redrawLevel, 0);
    EXPECT_FALSE(w.graph->isChanged());
    ASSERT_NE(w.graph->cacheBitmap, nullptr);
    EXPECT_EQ(w.graph->cacheBitmap->width(), 300);

    // Painted again: one copy of the kept drawing, nothing drawn.
    w.paint();
    std::vector<std::string> second = w.takeLog();
    EXPECT_EQ(countPrefix(second, "blt 10 10 300 200 bmp2 0 0"), 1);
    for (const std::string& l : second)
        EXPECT_TRUE(l.rfind("bmp2: open", 0) == 0 || l.rfind("blt", 0) == 0) << l;

    // A changed-objects paint of the unchanged graph: nothing at all.
    w.paint(true);
    EXPECT_TRUE(w.takeLog().empty());
    // No size: nothing, and the kept drawing stays.
    kit::Bitmap* kept = w.graph->cacheBitmap;
    w.graph->qObject::markDataChanged();
    w.paint(false, 0, 200);
    w.paint(false, 300, -1);
    EXPECT_TRUE(w.takeLog().empty());
    EXPECT_EQ(w.graph->cacheBitmap, kept);
}

// New data on fixed axes redraws the data area of the kept drawing; on an
// automatic vertical axis the axes area and the half millimetre above it.
// Neither draws the title again.
TEST(GraphDraw, DataChangesRedrawTheirLevel) {
    {
        GraphOnWindow w;
        w.paint();
        w.takeLog();
        w.graph->qObject::markDataChanged();
        w.graph->graphFlags |= qGraph::yChanged;
        w.paint(true);
        std::vector<std::string> log = w.takeLog();
        EXPECT_EQ(w.graph->redrawLevel, 2);
        EXPECT_EQ(firstFill(log, "bmp2"), "bmp2: fillrect " + rectText(w.graph->plotClipRect) + " solid ffffff");
        EXPECT_FALSE(hasText(log, "Speed"));
        EXPECT_EQ(countPrefix(log, "blt 10 10 300 200 bmp2 0 0"), 1);
        EXPECT_FALSE(w.graph->isChanged());
    }
    {
        GraphOnWindow w(false);
        w.paint();
        w.takeLog();
        w.graph->qObject::markDataChanged();
        w.graph->graphFlags |= qGraph::yChanged;
        w.paint(true);
        std::vector<std::string> log = w.takeLog();
        EXPECT_EQ(w.graph->redrawLevel, 1);
        const qPxRect& a = w.graph->axesAreaRect;
        // ceil(0.49995 x 3.78) = 2 units above.
        EXPECT_EQ(firstFill(log, "bmp2"), "bmp2: fillrect " + rectText({a.left, a.top - 2, a.right + 1, a.bottom + 1}) +
                                              " solid ffffff");
        EXPECT_FALSE(hasText(log, "Speed"));
        EXPECT_EQ(w.graph->graphFlags & (qGraph::yChanged | qGraph::xChanged), 0);
    }
}

// Printing draws the whole graph at its place with the printer's measures;
// the window's legend comes back, and the next window paint lays out anew.
TEST(GraphDraw, ScreenPrinterScreen) {
    GraphOnWindow w;
    w.paint();
    w.takeLog();
    const qGraphLegend before = w.graph->legend;
    ASSERT_GT(before.legendWidth, 0);

    kit::RecordingDisplay printer(kit::displaykind::printer, 600, 5000, 7000);
    w.owner.doc.drawDisplay = &printer;
    w.owner.doc.pxPerMmX = w.owner.doc.pxPerMmY = 600 / 25.4;
    w.graph->draw(600, 1800, 1800, 1200, 0, w.info, 0);
    const std::vector<std::string> printed = printer.log();
    EXPECT_EQ(countPrefix(printed, "bmp"), 0);
    EXPECT_EQ(countPrefix(printed, "blt"), 0);
    EXPECT_TRUE(hasText(printed, "Speed"));
    EXPECT_EQ(w.graph->redrawLevel, 0);
    // The box, clipped to the place, and the data inside it.
    EXPECT_EQ(countPrefix(printed, "cliprect 600 600 2400 1800"), 1);
    EXPECT_GE(w.graph->dataRect.left, 600);
    EXPECT_LE(w.graph->dataRect.bottom, 1800);
    EXPECT_EQ(w.graph->legend.legendWidth, before.legendWidth);
    EXPECT_EQ(w.graph->legend.legendHeight, before.legendHeight);
    EXPECT_EQ(w.graph->legend.legendOffsetX, before.legendOffsetX);

    w.owner.doc.drawDisplay = &w.owner.display;
    w.owner.doc.setScreenDpi(96, 96);
    w.paint();
    std::vector<std::string> again = w.takeLog();
    EXPECT_EQ(w.graph->redrawLevel, 0);
    EXPECT_TRUE(hasText(again, "Speed"));
    EXPECT_EQ(w.graph->outerRect.left, 1);
}

// When the layout leaves no data area, the data area is the axes area (and
// that the box): the background is drawn, nothing leaves the box.
TEST(GraphDraw, EmptyRectanglesFallBack) {
    GraphOnWindow w;
    w.graph->layout.majorTickLength = 1e30f;
    for (qGraphAxes* a : {&w.graph->yAxes, &w.graph->xAxes})
        for (qGraphAxis& s : a->side) s.tickStyle = qGraphAxis::majorOutside;
    w.paint();
    EXPECT_EQ(w.graph->dataRect, w.graph->axesAreaRect);
    w.graph->titles.flags = qGraphTitles::topShown | qGraphTitles::bottomShown;
    w.graph->titles.text[qGraphTitles::bottom] = std::string(10, 'x').c_str();
    w.paint(false, 300, 40);  // the titles take more than the box
    EXPECT_EQ(w.graph->axesAreaRect, w.graph->outerRect);
    EXPECT_EQ(w.graph->dataRect, w.graph->outerRect);
}

// A bitmap the kit cannot give (or one of a damaged size) leaves the graph
// drawing directly on the window, clipped to its place.
TEST(GraphDraw, WithoutABitmapTheGraphDrawsDirectly) {
    GraphOnWindow w;
    w.graph->draw(10, 5010, 5000, 5000, 0, w.info, 0);  // 25 M pixels
    EXPECT_EQ(w.graph->cacheBitmap, nullptr);
    std::vector<std::string> log = w.takeLog();
    EXPECT_EQ(countPrefix(log, "bmp"), 0);
    EXPECT_EQ(countPrefix(log, "cliprect 10 10 5010 5010"), 1);
    EXPECT_TRUE(hasText(log, "Speed"));
}

// A graph whose only trace has no usable data draws its frame, its axes
// and the notice in place of the traces.
TEST(GraphDraw, UnusableTracesShowTheNotice) {
    DrawOwner owner;
    qGraph g(&owner.doc, true);
    qVar empty;
    qVar* ys[] = {&empty};
    qVar* none[] = {nullptr};
    g.setTraces(ys, none, none, none, 1);
    ASSERT_EQ(g.traceCount, 1);
    qDrawInfo info;
    info.owner = &owner.doc;
    info.update = {0, 0, 2000, 2000};
    g.draw(0, 200, 300, 200, 0, info, 0);
    const std::vector<std::string>& log = owner.display.log();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("\"no valid traces") != std::string::npos; }));
    for (qGraphTrace* t = g.traces; t < g.traces + g.traceCount; ++t) t->current[0] = nullptr;
}
