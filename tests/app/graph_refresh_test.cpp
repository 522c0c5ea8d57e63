// The example program of graphs run in the real program window: its Report
// graph is redrawn at the pauses that follow a change of its vectors and at
// no other time, the kept drawing shows the rising line where its values
// map, and the graph the program puts into the Draft keeps its values.
#include <algorithm>
#include <cmath>
#include <utility>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/bitmap.h"
#include "objects/graph/graph.h"
#include "tests/app/shell_fixture.h"

namespace {

using shelltest::ShellTest;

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
};

std::vector<double> values(const qVar* v) {
    std::vector<double> out;
    if (!v || !v->value) return out;
    const std::uint32_t n = v->dimCount == 0 ? 1 : v->dims[0];
    for (std::uint32_t i = 0; i < n; ++i) out.push_back(static_cast<double>(v->value->getRealAt(i)));
    return out;
}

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
    std::vector<double> slopes;  // the slope at each redraw
    int redraws = 0, refreshes = 0;
    probe(p->report()).afterObjectRefresh = [&] {
        ++refreshes;
        std::vector<std::pair<int, int>> now = redPixels(*g);
        if (now == seen) return;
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
        if (!automaticY) EXPECT_EQ(yMax - yMin, 100);
        EXPECT_GT(now.size(), 100u);
        int off = 0;
        for (const auto& [col, row] : now) {
            const double x = (col - d.left) * 10.0 / (d.right - d.left);
            const double expected = d.bottom - (k * x - yMin) * (d.bottom - d.top) / (yMax - yMin);
            off += std::fabs(row - expected) > 2.5;
        }
        EXPECT_EQ(off, 0) << "k = " << k;
    };
    send(cmd::run);
    // Between the refreshes the kept drawing stays as it was.
    for (int i = 0; i < 100000; ++i) {
        idlePass();
        if (i % 4 == 0) EXPECT_EQ(redPixels(*g), seen);
        const qProgram::RunState& s = p->runState();
        if (!s.executing && !s.requestPending && !(s.paused && s.runRequested)) break;
    }
    probe(p->report()).afterObjectRefresh = nullptr;
    EXPECT_GE(refreshes, 12);
    EXPECT_EQ(real(*p, "k"), 13);
    // One redraw for each of the twelve slopes, in order, none in between.
    std::vector<double> expected;
    for (int k = 1; k <= 12; ++k) expected.push_back(k);
    EXPECT_EQ(slopes, expected);
    EXPECT_EQ(redraws, 12);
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
}

TEST_F(GraphRefresh, TheExampleRedrawsItsGraphAtThePausesOnly) { runExample(false); }
TEST_F(GraphRefresh, AnAutomaticAxisRedrawsTheAxesArea) { runExample(true); }

}  // namespace
