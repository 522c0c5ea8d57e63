// The example program of graphs run in the real program window: its Report
// graph is redrawn at the pauses that follow a change of its vectors and at
// no other time, the kept drawing shows the rising line where its values
// map, and the graph the program puts into the Draft keeps its values, also
// in the Draft saved as a document file and opened again.
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include "document/info/docinfo.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/message.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/qt/window/windows.h"
#include "objects/graph/graph.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;
using shelltest::values;

constexpr std::uint32_t kRed = 0xFF0000;

class GraphRefresh : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        startFrame();
    }
    void runExample(bool automaticY);
    static qGraph* graphOf(qDocView* d) { return dynamic_cast<qGraph*>(d->model().objects.liveObject(0)); }

    // The pure red pixels of the kept drawing's data area outside the
    // legend: the rising line (trace 1's default colour).
    static std::vector<std::pair<int, int>> redPixels(const qGraph& g) {
        std::vector<std::pair<int, int>> out;
        const kit::Bitmap* b = g.cacheBitmap;
        if (!b) return out;
        const qPxRect& d = g.dataRect;
        const qPxRect& l = g.legendRect;
        for (int row = std::max(d.top, 0); row <= d.bottom && row < b->height(); ++row)
            for (int col = std::max(d.left, 0); col <= d.right && col < b->width(); ++col) {
                if (col >= l.left && col <= l.right && row >= l.top && row <= l.bottom) continue;
                std::uint32_t c = 0;
                if (b->pixel(col, row, &c) && (c & 0xFFFFFF) == kRed) out.emplace_back(col, row);
            }
        return out;
    }

    // The graph drawn whole onto a bitmap of w x h as onto any display that
    // is not a window (directly, at the bitmap's origin), with its owner's
    // fonts and colours: the bitmap's pixels, rows top-down.
    static std::vector<std::uint32_t> drawnPixels(qGraph& g, int w, int h) {
        qDocInfo& owner = *g.owner;
        kit::Bitmap bitmap = kit::Bitmap::compatible(w, h);
        std::unique_ptr<kit::Display> display = owner.screen()->createBitmapDisplay(bitmap);
        kit::Display* was = owner.drawDisplay;
        owner.drawDisplay = display.get();
        qDrawInfo info;
        info.owner = &owner;
        info.update = {0, 0, w, h};
        g.draw(0, h, w, h, 0, info, 0);
        owner.drawDisplay = was;
        display.reset();
        std::vector<std::uint32_t> out;
        for (int row = 0; row < h; ++row)
            for (int col = 0; col < w; ++col) {
                std::uint32_t c = 0;
                bitmap.pixel(col, row, &c);
                out.push_back(c & 0xFFFFFF);
            }
        return out;
    }
};

// The example run to its end with its vertical axis fixed (redrawn at
// level 2) or automatic (level 1).
void GraphRefresh::runExample(bool automaticY) {
    std::string listing = shelltest::readFile(PELMOR_TEST_DATA "/../../examples/graph.lst");
    if (automaticY) {
        const std::size_t at = listing.find("yaxis=0,100,20");
        ASSERT_NE(at, std::string::npos);
        listing.replace(at, 14, "yaxis=auto");
    }
    qProgram* p = open(assemble("graph.cvx", listing));
    ASSERT_NE(p, nullptr);
    qGraph* g = graphOf(p->report());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->traceCount, 2);
    // The red pixels noted at every refresh; a change is a redraw. Each
    // lies on the rising line y1 = k x as the vertical axis (0 .. 100, or
    // automatic) and the automatic axis 0 .. 10 map it.
    std::vector<std::pair<int, int>> seen = redPixels(*g);
    EXPECT_TRUE(seen.empty());
    // A pixel of the data area outside the legend is marked in the kept
    // drawing after each refresh; any redraw of the graph (which fills the
    // data area first) takes the mark away, even one that draws the same
    // lines again.
    ASSERT_NE(g->cacheBitmap, nullptr);
    const int markX = (g->dataRect.left * 3 + g->dataRect.right) / 4, markY = (g->dataRect.top * 3 + g->dataRect.bottom) / 4;
    ASSERT_FALSE(markX >= g->legendRect.left && markX <= g->legendRect.right && markY >= g->legendRect.top &&
                 markY <= g->legendRect.bottom);
    constexpr std::uint32_t kMark = 0x010203;
    auto marked = [&] {
        std::uint32_t c = 0;
        return g->cacheBitmap && g->cacheBitmap->pixel(markX, markY, &c) && (c & 0xFFFFFF) == kMark;
    };
    std::uint32_t underMark = 0;  // what the drawing holds there
    auto mark = [&] {
        if (marked()) return;  // not redrawn: the mark is still there
        ASSERT_TRUE(g->cacheBitmap->pixel(markX, markY, &underMark));
        ASSERT_TRUE(g->cacheBitmap->setPixel(markX, markY, kMark));
    };
    mark();
    std::vector<double> slopes;  // the slope at each redraw that moved the line
    int redraws = 0, refreshes = 0, drawn = 0, drawnElsewhere = 0;
    probe(p->report()).afterObjectRefresh = [&] {
        ++refreshes;
        const bool redrawn = !marked();
        drawn += redrawn;
        mark();
        std::vector<std::pair<int, int>> now = redPixels(*g);
        if (now == seen) {
            // Only the start of the run draws without moving the line (its
            // vectors are still empty there).
            drawnElsewhere += redrawn;
            return;
        }
        EXPECT_TRUE(redrawn);
        ++redraws;
        seen = now;
        const std::vector<double> y1 = values(mainVar(*p, "y1"));
        ASSERT_EQ(y1.size(), 11u);
        const double k = y1[1];
        slopes.push_back(k);
        EXPECT_EQ(g->xAxes.scale.minimum, 0);
        EXPECT_EQ(g->xAxes.scale.maximum, 10);
        const qPxRect& d = g->dataRect;
        const double yMin = static_cast<double>(g->yAxes.scale.minimum), yMax = static_cast<double>(g->yAxes.scale.maximum);
        if (!automaticY) { EXPECT_EQ(yMax - yMin, 100); }
        EXPECT_GT(now.size(), 100u);
        int off = 0;
        for (const auto& [col, row] : now) {
            const double x = (col - d.left) * 10.0 / (d.right - d.left);
            const double expected = d.bottom - (k * x - yMin) * (d.bottom - d.top) / (yMax - yMin);
            off += std::fabs(row - expected) > 2.5;
        }
        EXPECT_EQ(off, 0) << "k = " << k;
        // And the line runs its whole way, give or take a dash: from where it
        // rises two rows above the horizontal axis (drawn over the traces)
        // to where it leaves the data area (x = 10, or the top) or goes
        // under the legend.
        int first = d.right, last = d.left;
        for (const auto& pixel : now) {
            first = std::min(first, pixel.first);
            last = std::max(last, pixel.first);
        }
        const double rowsPerUnit = (d.bottom - d.top) / (yMax - yMin), colsPerUnit = (d.right - d.left) / 10.0;
        auto valueAtRow = [&](double row) { return yMin + (d.bottom - row) / rowsPerUnit; };
        auto rowOf = [&](double x) { return d.bottom - (k * x - yMin) * rowsPerUnit; };
        const double start = d.left + std::max(0.0, valueAtRow(d.bottom - 2) / k) * colsPerUnit;
        double xEnd = std::min(10.0, yMax / k);
        const qPxRect& l = g->legendRect;
        const double xLegend = (l.left - d.left) / colsPerUnit;
        if (xLegend < xEnd) {
            if (rowOf(xLegend) <= l.bottom)
                xEnd = xLegend;
            else
                xEnd = std::min(xEnd, valueAtRow(l.bottom) / k);
        }
        EXPECT_LE(first, start + 10) << "k = " << k;
        EXPECT_GE(last, d.left + xEnd * colsPerUnit - 10) << "k = " << k;
    };
    send(cmd::run);
    // Between the refreshes the kept drawing stays as it was.
    for (int i = 0; i < 100000; ++i) {
        idlePass();
        if (i % 4 == 0) {
            EXPECT_EQ(redPixels(*g), seen);
            EXPECT_TRUE(marked());
        }
        const qProgram::RunState& s = p->runState();
        if (!s.executing && !s.requestPending && !(s.paused && s.runRequested)) break;
    }
    probe(p->report()).afterObjectRefresh = nullptr;
    ASSERT_TRUE(marked());
    g->cacheBitmap->setPixel(markX, markY, underMark);
    // The pane as the refreshes left it shows what a full repaint shows, the
    // rising line among it.
    {
        QWidget* pane = p->report()->window().state().client;
        ASSERT_NE(pane, nullptr);
        const QImage shown = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        p->report()->invalidate(true);
        p->report()->update();
        const QImage repainted = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), repainted.size());
        int differ = 0, red = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                differ += shown.pixel(x, y) != repainted.pixel(x, y);
                red += (shown.pixel(x, y) & 0xFFFFFF) == kRed;
            }
        EXPECT_EQ(differ, 0);
        EXPECT_GT(red, 100);
    }
    EXPECT_GE(refreshes, 12);
    EXPECT_EQ(real(*p, "k"), 13);
    // One redraw for each of the twelve slopes, in order, none in between.
    std::vector<double> expected;
    for (int k = 1; k <= 12; ++k) expected.push_back(k);
    EXPECT_EQ(slopes, expected);
    EXPECT_EQ(redraws, 12);
    EXPECT_LE(drawnElsewhere, 1);
    EXPECT_EQ(drawn, redraws + drawnElsewhere);
    // X unchanged: a fixed vertical axis redraws the data area alone, an
    // automatic one the axes area.
    EXPECT_EQ(g->redrawLevel, automaticY ? 1 : 2);

    // The Draft's graph holds the last rising line, frozen.
    qGraph* frozen = graphOf(p->draft());
    ASSERT_NE(frozen, nullptr);
    EXPECT_NE(frozen->graphFlags & qGraph::keepData, 0);
    std::vector<double> last;
    for (int x = 0; x <= 10; ++x) last.push_back(12.0 * x);
    EXPECT_EQ(values(frozen->traces[0].current[0]), last);
    if (automaticY) return;

    // Saved with Save Draft As and opened again as a document, the Draft's
    // graph is still the frozen one and draws the same pixels.
    constexpr int w = 360, h = 240;
    const std::vector<std::uint32_t> before = drawnPixels(*frozen, w, h);
    const auto ink = std::count_if(before.begin(), before.end(), [](std::uint32_t c) { return c == 0; });
    EXPECT_GT(ink, 500);  // black: the axes, numbers, titles and the trace of style 0
    {
        kit::ScriptedAnswerer boxes;
        kit::ScriptedFileChooser chooser({{true, path("graph.drf"), 0}});
        ASSERT_EQ(p->saveAs(qProgram::saveKindDraft), 1);
        EXPECT_TRUE(boxes.shown().empty());
    }
    kit::ScriptedAnswerer boxes;
    qProgram* reread = open(path("graph.drf"));
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(boxes.shown().empty());
    ASSERT_TRUE(reread->isDocumentOnly());
    qGraph* again = graphOf(reread->report());
    ASSERT_NE(again, nullptr);
    ASSERT_NE(again, frozen);
    EXPECT_NE(again->graphFlags & qGraph::keepData, 0);
    EXPECT_EQ(values(again->traces[0].current[0]), last);
    const std::vector<std::uint32_t> after = drawnPixels(*again, w, h);
    ASSERT_EQ(after.size(), before.size());
    int differ = 0;
    for (std::size_t i = 0; i < after.size(); ++i) differ += after[i] != before[i];
    EXPECT_EQ(differ, 0);
}

TEST_F(GraphRefresh, TheExampleRedrawsItsGraphAtThePausesOnly) { runExample(false); }
TEST_F(GraphRefresh, AnAutomaticAxisRedrawsTheAxesArea) { runExample(true); }

}  // namespace
