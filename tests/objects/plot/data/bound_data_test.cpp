// The bound data of graph traces and images: references, name matching,
// snapshots and binding (with temporaries and without a program), change
// marks, the frozen-data record and the ranges merged into an axis.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/runtime/heap.h"
#include "document/doc_bytes.h"
#include "interp/module/module.h"
#include "interp/module_bytes.h"
#include "interp/module/function.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/data/imagetrace.h"
#include "values/var/var_support.h"

namespace {

using vartest::Dims;
using vartest::VarPtr;

// A real variable of the shape whose elements count up from `first` in
// row-major order.
VarPtr reals(const Dims& dims, double first = 1, double stepBy = 1) {
    VarPtr v = vartest::make(5, dims);
    double x = first;
    for (const Dims& idx : vartest::indexesOf(dims)) {
        vartest::setRe(*v, idx, x);
        x += stepBy;
    }
    return v;
}

VarPtr realsOf(const Dims& dims, std::initializer_list<double> values) {
    VarPtr v = vartest::make(5, dims);
    auto it = values.begin();
    for (const Dims& idx : vartest::indexesOf(dims)) vartest::setRe(*v, idx, *it++);
    return v;
}

TEST(BoundData, ReferencesSplitIntoBareNameAndIndex) {
    const struct {
        const char* reference;
        const char* bare;
        std::uint32_t index;
    } cases[] = {
        {"run.1:speed.3", "run.1:speed", 3},  // a full stop in the module part is the module's
        {"mod.a:b", "mod.a:b", 0},
        {"v.2", "v", 2},
        {"v.x", "v", 0},
        {"v.-1", "v", 4294967295u},             // a negative index is a very large one
        {"v.99999999999", "v", 2147483647u},    // a longer run of digits is held
        {"v.-99999999999", "v", 2147483648u},
        {"v. 7", "v", 7},
        {"m:v", "m:v", 0},
        {"", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        qGraphTrace t;
        t.setYReference(c.reference);
        EXPECT_EQ(t.references[qGraphTrace::Y], c.reference);
        EXPECT_EQ(t.bareNames[qGraphTrace::Y], c.bare);
        EXPECT_EQ(t.indexes[qGraphTrace::Y], c.index);
        qImageTrace image;
        image.setMatrixReference(c.reference);
        EXPECT_EQ(image.bareNames[qImageTrace::Matrix], c.bare);
    }
}

TEST(BoundData, NamesMatchByModuleAndName) {
    qGraphTrace t;
    t.setYReference("x");
    t.setXReference("main:t.2");
    const struct {
        const char* module;
        const char* name;
        int result;
    } cases[] = {
        {nullptr, "x", 1}, {nullptr, "t", 0}, {nullptr, "main:t", 1}, {"main", "t", 1}, {"main", "x", 0},
        {"Main", "t", 0},  {"mai", "t", 0},   {nullptr, nullptr, 1},   {"main", nullptr, 1}, {nullptr, "X", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.refersTo(c.module, c.name), c.result) << (c.module ? c.module : "-") << " " << (c.name ? c.name : "-");
    qGraphTrace empty;
    EXPECT_EQ(empty.refersTo(nullptr, ""), 0);
}

// A program's main body with the variables y, x and e, as the reader gives
// it; the tests give them values.
struct Program {
    std::unique_ptr<qExModule> module{modbytes::readModule(
        modbytes::moduleBody({.procs = {modbytes::mainBody({"y", "x", "e"})}}))};
    qVar* var(int i) const { return module->mainBody()->vars[i]; }
    void fill(int i, const VarPtr& from) {
        int err = 0;
        var(i)->copyFrom(from.get(), &err);
        ASSERT_EQ(err, 0);
    }
};

TEST(BoundData, BindingFreezingAndReleasing) {
    Program p;
    ASSERT_TRUE(p.module);
    p.fill(0, reals({4}, 1));
    p.fill(1, reals({4}, 10));
    qGraphTrace t;
    t.setYReference("y");
    t.setXReference("x.2");
    t.setErrorReference("nobody");
    t.bindVariables(p.module.get());
    EXPECT_EQ(t.current[0], p.var(0));
    EXPECT_EQ(t.current[1], p.var(1));
    EXPECT_EQ(t.current[2], nullptr);

    ASSERT_TRUE(t.freezeData(true));
    EXPECT_TRUE(t.frozen());
    ASSERT_NE(t.current[0], nullptr);
    EXPECT_NE(t.current[0], p.var(0));
    EXPECT_EQ(t.saved[0], p.var(0));
    EXPECT_EQ(vartest::re(*t.current[0], {3}), 4);
    // The program goes on; the snapshot keeps its values.
    vartest::setRe(*p.var(0), {3}, 99);
    EXPECT_EQ(vartest::re(*t.current[0], {3}), 4);
    EXPECT_TRUE(t.freezeData(true));  // a second take changes nothing
    EXPECT_EQ(t.saved[0], p.var(0));

    // Binding a frozen trace refreshes only what stands behind the copies;
    // without a program they are forgotten.
    qVar* copy = t.current[0];
    t.bindVariables(nullptr);
    EXPECT_EQ(t.current[0], copy);
    EXPECT_EQ(t.saved[0], nullptr);
    t.bindVariables(p.module.get());
    EXPECT_EQ(t.saved[1], p.var(1));

    t.freezeData(false);
    EXPECT_FALSE(t.frozen());
    EXPECT_EQ(t.current[0], p.var(0));
    EXPECT_EQ(t.saved[0], nullptr);
    t.bindVariables(nullptr);
    EXPECT_EQ(t.current[0], nullptr);
    EXPECT_EQ(t.current[1], nullptr);
}

TEST(BoundData, SnapshotsOfTemporariesForgetThem) {
    VarPtr y = reals({3}, 5);
    VarPtr flags = vartest::make(3, {});  // a boolean: nothing to draw, no copy
    y->flags &= static_cast<std::uint8_t>(~qVar::VAR_IN_TABLE);
    qGraphTrace t;
    t.current[0] = y.get();
    t.current[1] = flags.get();
    ASSERT_TRUE(t.freezeData(true));
    EXPECT_EQ(t.saved[0], nullptr);
    EXPECT_EQ(t.current[1], nullptr);
    y.reset();  // the interpreter pops its temporaries
    EXPECT_EQ(vartest::re(*t.current[0], {2}), 7);
    t.freezeData(false);
    EXPECT_EQ(t.current[0], nullptr);
}

TEST(BoundData, AFailedCopyLeavesTheRecordLive) {
    Program p;
    p.fill(0, reals({100}, 1));
    p.fill(1, reals({100}, 1));
    qGraphTrace t;
    t.current[0] = p.var(0);
    t.current[1] = p.var(1);
    for (std::uint64_t n = 0;; ++n) {
        heap::resetCounters();
        bool taken;
        {
            heap::FailureGuard fail(n);
            taken = t.freezeData(true);
        }
        if (taken) {
            EXPECT_TRUE(t.frozen());
            break;
        }
        EXPECT_FALSE(t.frozen());
        EXPECT_EQ(t.current[0], p.var(0));
        EXPECT_EQ(t.current[1], p.var(1));
        EXPECT_EQ(t.saved[0], nullptr);
        ASSERT_LT(n, 50u);
    }
}

TEST(BoundData, ChangeMarksClearOnTheVariablesDrawn) {
    Program p;
    p.fill(0, reals({2}));
    qGraphTrace t;
    t.setYReference("y");
    t.bindVariables(p.module.get());
    p.var(0)->markChanged();
    t.clearChangedMarks();
    EXPECT_EQ(p.var(0)->flags & qVar::VAR_CHANGED, 0);
    EXPECT_NE(p.var(0)->flags & qVar::VAR_STORED, 0);
}

TEST(BoundData, FrozenDataRecordReadsBackFromEitherStream) {
    VarPtr y = reals({2, 3}, 0.5);
    VarPtr flags = vartest::make(17, {4});  // a boolean vector has no numbers to keep
    qGraphTrace t;
    t.current[0] = y.get();
    t.current[1] = flags.get();
    ASSERT_TRUE(t.freezeData(true));
    qTape tape(64);
    t.writeDataToTape(tape);
    ASSERT_EQ(tape.error(), 0);
    const doctest::Bytes bytes(tape.buffer(), tape.buffer() + tape.position());
    ASSERT_GT(bytes.size(), 1u);
    EXPECT_EQ(bytes[0], 0x01);  // only Y
    EXPECT_EQ(bytes, doctest::written([&](qFileStream& out) { t.writeDataToFile(out); }));
    EXPECT_GE(t.getSavedSize(), bytes.size() + 12);

    qGraphTrace fromTape, fromFile;
    fromTape.flags = fromFile.flags = boundvars::kFrozen;
    doctest::Bytes copy = bytes;
    qTape in(copy.data(), static_cast<std::uint32_t>(copy.size()));
    fromTape.readDataFromTape(in);
    EXPECT_EQ(in.error(), 0);
    EXPECT_EQ(in.position(), bytes.size());
    std::uint64_t rest = 1;
    doctest::readBack(bytes, [&](qFileStream& s) { fromFile.readDataFromFile(s); }, &rest);
    EXPECT_EQ(rest, 0u);
    for (qGraphTrace* back : {&fromTape, &fromFile}) {
        ASSERT_NE(back->current[0], nullptr);
        EXPECT_EQ(back->current[1], nullptr);
        EXPECT_EQ(back->current[0]->dimCount, 2);
        EXPECT_EQ(vartest::re(*back->current[0], {1, 2}), 5.5);
    }
    // A record cut inside the variable fails and leaves nothing behind (the
    // sanitizers watch the copy made for it).
    doctest::Bytes cut(bytes.begin(), bytes.end() - 5);
    qGraphTrace broken;
    broken.flags = boundvars::kFrozen;
    qTape shortTape(cut.data(), static_cast<std::uint32_t>(cut.size()));
    broken.readDataFromTape(shortTape);
    EXPECT_EQ(shortTape.error(), 1);
}

// --- ranges ---------------------------------------------------------------------------------

struct Merged {
    long double low = 1, high = -1;
    bool empty() const { return low > high; }
};

Merged yRange(qGraphTrace& t) {
    Merged m;
    t.mergeYRange(&m.low, &m.high);
    return m;
}
Merged xRange(qGraphTrace& t) {
    Merged m;
    t.mergeXRange(&m.low, &m.high);
    return m;
}

TEST(BoundData, MatrixTraceRanges) {
    VarPtr y = reals({4, 10}, 1);  // rows 1-10, 11-20, 21-30, 31-40
    qGraphTrace t;
    t.current[0] = y.get();
    Merged x = xRange(t);
    EXPECT_EQ(x.low, 1);
    EXPECT_EQ(x.high, 10);
    Merged all = yRange(t);
    EXPECT_EQ(all.low, 1);
    EXPECT_EQ(all.high, 40);
    t.setYReference("y.2");
    t.current[0] = y.get();
    Merged second = yRange(t);
    EXPECT_EQ(second.low, 11);
    EXPECT_EQ(second.high, 20);
    t.setYReference("y.5");  // beyond the rows: the whole matrix
    EXPECT_EQ(yRange(t).high, 40);
}

// A trace's Y data and error bars, and the range merged from them.
struct RangeCase {
    const char* what;
    qVar* y;
    qVar* e;
    double low, high;
};

TEST(BoundData, ErrorBarsWidenTheYRange) {
    VarPtr y = realsOf({3, 2}, {1, 2, 10, 20, -5, 0});
    VarPtr eVector = realsOf({2}, {2, 4});
    VarPtr eMatrix = realsOf({3, 2}, {2, 2, 2, 2, 8, 8});
    VarPtr eScalar = reals({}, 6);
    VarPtr yVector = realsOf({2}, {1, 2});
    qGraphTrace t;
    const RangeCase cases[] = {
        {"vector with scalar", yVector.get(), eScalar.get(), -2, 5},
        {"vector with vector", yVector.get(), eVector.get(), 0, 4},
        {"vector with the matrix's first row", yVector.get(), eMatrix.get(), 0, 3},
        {"matrix rows with one vector", y.get(), eVector.get(), -6, 22},
        {"matrix with matrix", y.get(), eMatrix.get(), -9, 21},
        {"scalar ignores the bars", eScalar.get(), eVector.get(), 6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t.current[0] = c.y;
        t.current[2] = c.e;
        const Merged m = yRange(t);
        EXPECT_EQ(m.low, c.low);
        EXPECT_EQ(m.high, c.high);
    }
}

TEST(BoundData, RangesThatMergeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    VarPtr cube = reals({2, 2, 2});
    VarPtr allNan = realsOf({2}, {nan, nan});
    VarPtr leadingNan = realsOf({3}, {nan, 1, 2});
    VarPtr infinities = realsOf({2}, {-inf, inf});
    VarPtr nanAndInfinity = realsOf({2}, {nan, inf});
    VarPtr bools = vartest::make(17, {3});
    VarPtr bars = reals({}, 1);
    const struct {
        const char* what;
        qVar* y;
        qVar* e;
    } cases[] = {
        {"three dimensions", cube.get(), nullptr},
        {"all NaN", allNan.get(), nullptr},
        {"two infinities", infinities.get(), nullptr},
        {"a NaN and an infinity with error bars", nanAndInfinity.get(), bars.get()},
        {"a boolean vector", bools.get(), nullptr},
        {"nothing bound", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qGraphTrace t;
        t.current[0] = c.y;
        t.current[2] = c.e;
        Merged m{-2, 3};
        t.mergeYRange(&m.low, &m.high);
        EXPECT_EQ(m.low, -2);
        EXPECT_EQ(m.high, 3);
        EXPECT_TRUE(yRange(t).empty());
    }
    // Without error bars a leading NaN is passed over.
    qGraphTrace t;
    t.current[0] = leadingNan.get();
    EXPECT_EQ(yRange(t).low, 1);
    // A boolean vector as X: the points stand at their indexes.
    t.current[1] = bools.get();
    const Merged x = xRange(t);
    EXPECT_EQ(x.low, 1);
    EXPECT_EQ(x.high, 3);
}

// NaNs and infinities take no part in a range, in the values and in the
// ends of their error bars alike (a bar's end that is not finite falls back
// to its point): the range spans the finite values, worked by hand.
TEST(BoundData, RangesSpanTheFiniteValues) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    VarPtr oneInfinite = realsOf({4}, {1, 2, inf, 4});
    VarPtr leadingNan = realsOf({2}, {nan, 3});
    VarPtr threeNan = realsOf({3}, {nan, 1, 2});
    VarPtr three = realsOf({3}, {1, 2, 3});
    VarPtr gaps = realsOf({3}, {-inf, 5, nan});
    VarPtr rows = realsOf({2, 2}, {inf, 1, 2, -inf});
    VarPtr halfBar = reals({}, 1);
    VarPtr infiniteBar = reals({}, inf);
    VarPtr oneInfiniteBar = realsOf({3}, {0.5, inf, 1});
    VarPtr nanBar = realsOf({3}, {1, 2, nan});
    VarPtr complexes = vartest::make(7, {3});
    vartest::setRe(*complexes, {0}, -inf);
    vartest::setRe(*complexes, {1}, 2.5);
    vartest::setRe(*complexes, {2}, 7);
    const RangeCase cases[] = {
        {"{1, 2, inf, 4}", oneInfinite.get(), nullptr, 1, 4},
        {"{nan, 3}", leadingNan.get(), nullptr, 3, 3},
        {"{-inf, 5, nan}", gaps.get(), nullptr, 5, 5},
        {"a matrix with an infinity in each row", rows.get(), nullptr, 1, 2},
        {"complex values: their real parts", complexes.get(), nullptr, 2.5, 7},
        // 1 +- 0.5 and 2 +- 0.5.
        {"a leading NaN with error bars", threeNan.get(), halfBar.get(), 0.5, 2.5},
        // 1 +- 0.25, 2 alone, 3 +- 0.5.
        {"one infinite error bar", three.get(), oneInfiniteBar.get(), 0.75, 3.5},
        {"every error bar infinite", three.get(), infiniteBar.get(), 1, 3},
        // -inf passed over, 5 +- 1, nan passed over.
        {"values and bars with gaps", gaps.get(), nanBar.get(), 4, 6},
        {"a NaN error bar", three.get(), nanBar.get(), 0.5, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qGraphTrace t;
        t.current[0] = c.y;
        t.current[2] = c.e;
        const Merged m = yRange(t);
        EXPECT_EQ(m.low, c.low);
        EXPECT_EQ(m.high, c.high);
        // Merged into another range, it widens it.
        Merged wider{3, 3.25};
        t.mergeYRange(&wider.low, &wider.high);
        EXPECT_EQ(wider.low, std::min(3.0, c.low));
        EXPECT_EQ(wider.high, std::max(3.25, c.high));
    }
    // X values with an infinity: the finite ones, 0 .. 2.
    VarPtr x = realsOf({3}, {0, inf, 2});
    qGraphTrace t;
    t.current[0] = three.get();
    t.current[1] = x.get();
    const Merged xs = xRange(t);
    EXPECT_EQ(xs.low, 0);
    EXPECT_EQ(xs.high, 2);
}

TEST(BoundData, XRangesFromValuesAndIndexes) {
    VarPtr y = reals({5});
    VarPtr x = reals({5}, -2, 0.5);
    VarPtr xm = realsOf({2, 3}, {1, 2, 3, 40, 50, 60});
    qGraphTrace t;
    t.current[0] = y.get();
    t.current[1] = x.get();
    Merged m = xRange(t);
    EXPECT_EQ(m.low, -2);
    EXPECT_EQ(m.high, 0);
    // An X matrix beside a vector Y gives its first row; with an index, that row.
    t.current[1] = xm.get();
    EXPECT_EQ(xRange(t).high, 3);
    t.setXReference("x.2");
    t.current[1] = xm.get();
    EXPECT_EQ(xRange(t).low, 40);
    // Merging a second trace widens the first's range.
    qGraphTrace other;
    other.current[0] = y.get();
    other.current[1] = x.get();
    Merged both{35, 45};
    t.mergeXRange(&both.low, &both.high);
    other.mergeXRange(&both.low, &both.high);
    EXPECT_EQ(both.low, -2);
    EXPECT_EQ(both.high, 60);
}

TEST(BoundData, ImageRangesByOrientation) {
    VarPtr m = reals({3, 7});
    VarPtr ys = reals({3}, 100);
    qImageTrace image;
    image.current[qImageTrace::Matrix] = m.get();
    for (int orientation = 0; orientation < 4; ++orientation) {
        SCOPED_TRACE(orientation);
        const bool columnsAlongX = orientation % 2 == 0;
        long double low = 1, high = -1;
        image.getXRange(&low, &high, orientation);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, columnsAlongX ? 7 : 3);
        low = 1, high = -1;
        image.getYRange(&low, &high, orientation);
        EXPECT_EQ(high, columnsAlongX ? 3 : 7);
    }
    image.current[qImageTrace::Y] = ys.get();
    long double low = 1, high = -1;
    image.getYRange(&low, &high, 0);
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 102);
    low = 1, high = -1;
    image.getValueRange(&low, &high);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 21);
    // The matrix's snapshot is taken only with two dimensions.
    VarPtr v = reals({4});
    image.current[qImageTrace::Matrix] = v.get();
    ASSERT_TRUE(image.freezeData(true));
    EXPECT_EQ(image.current[qImageTrace::Matrix], nullptr);
    EXPECT_NE(image.current[qImageTrace::Y], nullptr);
}

}  // namespace
