// The graph as an object: its size and extent, the change checks of a
// bound graph, the graph a running program inserts (snapshots of its
// temporaries, the 16 traces it may hold, what a failed allocation leaves)
// and the Draft's hook that makes it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "document/embed/factories.h"
#include "objects/graph/graph.h"
#include "objects/registry.h"
#include "objects/object_bytes.h"
#include "values/var/var_support.h"

namespace {

using vartest::VarPtr;

// The default size is 3 by 2 units, a unit being 25 mm in metric documents and 25.4 mm in inch
// ones: 3 x 25.4 = 76.2 and 2 x 25.4 = 50.8. Bit 0 of the label flags starts clear on Y side 1 and
// set on X side 0.
TEST(GraphObject, NewGraphsMeasureThreeByTwoUnits) {
    for (bool inch : {false, true}) {
        qDocInfo owner;
        owner.unitsInch = inch ? 1 : 0;
        qGraph g(&owner, true);
        EXPECT_DOUBLE_EQ(g.width, inch ? 76.2 : 75.0);
        EXPECT_DOUBLE_EQ(g.height, inch ? 50.8 : 50.0);
        EXPECT_EQ(g.isProgramBound(), 1);
        EXPECT_EQ(g.getTypeId(), 'G');
        EXPECT_EQ(g.yAxes.side[1].label.flags & 1, 0);
        EXPECT_EQ(g.xAxes.side[0].label.flags & 1, 1);
    }
}

TEST(GraphObject, ExtentOnScreenAndReferencePrinter) {
    qDocInfo owner;
    owner.unitsInch = 1;
    owner.setScreenDpi(96, 96);
    owner.setPrinterDpi(600, 600);
    qGraph g(&owner, true);
    // The descents start at -1 so that the 0 expected later shows they were written.
    int w = 0, ascent = 0, descent = -1, screen = 0, screenDescent = -1;
    g.computeExtent(&w, &ascent, &descent, &screen, &screenDescent);
    // 76.2 x 50.8 mm is 3 x 2 inches: 1800 x 1200 at the printer's 600 dpi, 288 x 192 at the
    // screen's 96 dpi.
    EXPECT_EQ(w, 1800);
    EXPECT_EQ(ascent, 1200);
    EXPECT_EQ(descent, 0);
    EXPECT_EQ(screen, 288);
    EXPECT_EQ(screenDescent, 0);
    EXPECT_EQ(g.screenHeightPx, 192);
    // A full-width graph takes the width the line offers.
    g.setFlagBit3(1);
    // The width is read as well as written once bit 3 is set: 1234 must come back unchanged, not
    // as the 1800 computed from the graph's own size.
    w = 1234;
    g.computeExtent(&w, &ascent, &descent, &screen, &screenDescent);
    EXPECT_EQ(w, 1234);
    EXPECT_EQ(g.printWidthPx, 1234);

    g.dataRect = {10, 20, 110, 70};
    int rect[4] = {};
    g.getDataRect(rect);
    // The right and bottom edges come back one unit further out than they are stored, 110 as 111
    // and 70 as 71; left and top stay as they are.
    EXPECT_EQ(std::vector<int>(rect, rect + 4), (std::vector<int>{10, 20, 111, 71}));
}

TEST(GraphObject, LegendOffsetsOfAnyStoredSizeConvert) {
    qDocInfo owner;
    owner.setScreenDpi(96, 96);
    qGraph g(&owner, true);
    // 3e38 lies just below the largest float, and at 96 / 25.4 = 3.78 pixels per mm the product
    // exceeds both float and int. Only the signs are checked, as they must survive whatever limit
    // the conversion applies.
    for (float offset : {3e38f, -3e38f, 10.0f}) {
        g.legend.offsetX = offset;
        g.legend.offsetY = offset;
        g.remeasureLegend();
        // Upward in millimetres is up the screen: the signs differ.
        EXPECT_EQ(g.legend.legendOffsetX > 0, offset > 0) << offset;
        EXPECT_EQ(g.legend.legendOffsetY < 0, offset > 0) << offset;
        // For a negative offset the check above would also accept 0, so 0 is ruled out here.
        EXPECT_NE(g.legend.legendOffsetY, 0) << offset;
    }
}

// Y, X and E of trace 1 of a bound graph of two traces, in the states the
// table names.
struct BoundGraph {
    VarPtr y0 = vartest::make(5, {3}), y1 = vartest::make(5, {3}), x1 = vartest::make(5, {3}),
           e1 = vartest::make(5, {3});
    // Declared after the variables, the graph is destroyed before them, so its trace pointers do
    // not outlive what they point to.
    qGraph g{nullptr, true};
    BoundGraph() {
        qVar* y[2] = {y0.get(), y1.get()};
        qVar* x[2] = {nullptr, x1.get()};
        qVar* e[2] = {nullptr, e1.get()};
        qVar* t[2] = {nullptr, nullptr};
        g.setTraces(y, x, e, t, 2);
        // Marks left from building the variables and setting the traces would be taken for
        // changes, so both the variables and the graph start each case clean.
        for (qVar* v : {y0.get(), y1.get(), x1.get(), e1.get()}) v->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGED);
        g.clearChanged();
    }
};

TEST(GraphObject, ChangeChecks) {
    VarPtr flags = vartest::make(17, {3});
    VarPtr text = vartest::make(2, {});
    const struct {
        const char* what;
        void (*set)(BoundGraph&, qVar* flags, qVar* text);
        // The whole flag value expected after markDataChanged(). Bits 0 and 1 are the change
        // marks, and isChanged() must be true when either is set; keepData shares the same field
        // but does not count as a change.
        std::uint8_t graphFlags;
    } cases[] = {
        {"nothing stored", [](BoundGraph&, qVar*, qVar*) {}, 0},
        {"a missing Y", [](BoundGraph& b, qVar*, qVar*) { b.g.traces[0].current[0] = nullptr; }, 1},
        {"the third variable stored", [](BoundGraph& b, qVar*, qVar*) { b.e1->markChanged(); }, 1},
        {"Y stored, X has data", [](BoundGraph& b, qVar*, qVar*) { b.y1->markChanged(); }, 1},
        {"Y stored without X", [](BoundGraph& b, qVar*, qVar*) { b.y0->markChanged(); }, 3},
        {"X stored", [](BoundGraph& b, qVar*, qVar*) { b.x1->markChanged(); }, 2},
        {"X not numeric, Y stored",
         [](BoundGraph& b, qVar*, qVar* t) {
             // A text in place of X makes trace 1 behave like a trace without X, so the stored Y
             // gives 3 instead of 1.
             b.g.traces[1].current[1] = t;
             t->markChanged();
             b.y1->markChanged();
         },
         3},
        {"X a boolean vector, only X stored",
         [](BoundGraph& b, qVar* f, qVar*) {
             b.g.traces[1].current[1] = f;
             f->markChanged();
         },
         0},
        {"frozen",
         [](BoundGraph& b, qVar*, qVar*) {
             // The variables are marked only after the freeze, so these are stores the frozen
             // graph must ignore.
             b.g.freezeData(true);
             b.g.graphFlags |= qGraph::keepData;
             b.y0->markChanged();
             b.x1->markChanged();
         },
         qGraph::keepData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BoundGraph b;
        // Each case builds its own BoundGraph, but these two variables are shared by all cases and
        // would carry a mark from one into the next.
        flags->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGED);
        text->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGED);
        c.set(b, flags.get(), text.get());
        b.g.markDataChanged();
        EXPECT_EQ(b.g.graphFlags, c.graphFlags);
        EXPECT_EQ(b.g.isChanged(), (c.graphFlags & 3) != 0);
    }
    // Clearing after the redraw takes the marks of the variables drawn.
    BoundGraph b;
    // One Y from trace 0 and one X from trace 1, so the clearing has to reach both traces and both
    // roles.
    b.y0->markChanged();
    b.x1->markChanged();
    b.g.clearDataChanged();
    EXPECT_EQ(b.y0->flags & qVar::VAR_CHANGED, 0);
    EXPECT_EQ(b.x1->flags & qVar::VAR_CHANGED, 0);
}

// The tables of an insertion: count traces of temporaries.
struct Insertion {
    // Owns the variables, while the tables hold plain pointers to them; emptying this vector
    // leaves the tables dangling.
    std::vector<VarPtr> owned;
    qVar* tables[4][qOutputTarget::maxTraces] = {};
    explicit Insertion(int count) {
        for (int i = 0; i < count; ++i) {
            owned.push_back(vartest::make(5, {4}));
            // The value tells the traces apart: trace i holds 10 + i, so trace 15 holds 25.
            vartest::setRe(*owned.back(), {2}, 10.0 + i);
            owned.back()->flags = 0;  // a temporary of the interpreter's
            tables[0][i] = owned.back().get();
        }
    }
};

TEST(GraphObject, ProgramGraphsFreezeTheirTemporaries) {
    registerObjectClasses();
    const qProgramObjectHook make = programGraphHook();
    ASSERT_NE(make, nullptr);
    qDocInfo draft;
    Insertion in(16);
    std::unique_ptr<qObject> o(make(&draft, in.tables, 16));
    ASSERT_TRUE(o);
    auto& g = static_cast<qGraph&>(*o);
    EXPECT_EQ(g.traceCount, 16);
    EXPECT_NE(g.graphFlags & qGraph::keepData, 0);
    // The values are read only after the originals are gone, so a graph that had kept the
    // interpreter's pointers instead of snapshots would read freed memory here.
    in.owned.clear();  // the op pops them
    for (int i = 0; i < 16; ++i) {
        ASSERT_NE(g.traces[i].current[0], nullptr);
        EXPECT_EQ(g.traces[i].saved[0], nullptr);
        EXPECT_EQ(vartest::re(*g.traces[i].current[0], {2}), 10.0 + i);
    }
    // 16 styles on a file, all 32 on a tape.
    const objtest::Bytes file = objtest::fileRecord(g), tape = objtest::tapeRecord(g);
    // The tape record lacks the file's leading tag byte and holds 16 more styles of 19 bytes each,
    // so it is 304 - 1 = 303 bytes longer.
    EXPECT_EQ(tape.size(), file.size() - 1 + 16 * 19u);
    qGraph back(&draft, false);
    ASSERT_TRUE(objtest::readFile(back, file).ok);
    EXPECT_EQ(vartest::re(*back.traces[15].current[0], {2}), 25.0);
    // The table entries dangle by now, so no count but 0 may be passed here; it must give null
    // rather than an empty graph.
    EXPECT_EQ(make(&draft, in.tables, 0), nullptr);
}

TEST(GraphObject, AFailedAllocationMakesNoGraph) {
    registerObjectClasses();
    qDocInfo draft;
    Insertion in(3);
    // The Draft's colour table takes the graph colours once, before counting.
    delete programGraphHook()(&draft, in.tables, 3);
    // Each round lets the failure come one allocation later, until an insertion gets through and
    // ends the loop.
    for (std::uint64_t n = 0;; ++n) {
        SCOPED_TRACE(n);
        // Counted anew each round: a failed insertion must return to this number by itself, a
        // successful one once its graph is deleted.
        const std::int64_t live = heap::liveBlocks();
        qObject* o;
        {
            // The guard lives only in this block, so the delete and the checks below run with
            // normal allocation.
            heap::FailureGuard fail(n);
            o = programGraphHook()(&draft, in.tables, 3);
        }
        if (o) {
            delete o;
            EXPECT_EQ(heap::liveBlocks(), live);
            break;
        }
        EXPECT_EQ(heap::liveBlocks(), live);
        // Keeps the loop finite: a null result at n = 40 ends the test as a failure.
        ASSERT_LT(n, 40u);
    }
}

}  // namespace
