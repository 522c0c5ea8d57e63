// Nested arrays: building, leaf tables, copies, resizing, release and the
// conversions between real and complex leaves.
#include <gtest/gtest.h>

#include "core/runtime/heap.h"
#include "values/bool/boolarray.h"
#include "values/complex/complexarray.h"
#include "values/real/realarray.h"
#include "values/string/strarray.h"
#include "dataarray_support.h"

using nestedtest::Array;
using nestedtest::Dims;

namespace {

// Every table entry is the buffer of the leaf in that place of the nesting.
void expectTablesCurrent(const Array& a, bool complex) {
    // The leaves are collected by walking the nesting, independently of the tables, so an entry
    // still pointing to a replaced buffer shows up as a mismatch.
    const auto leaves = a.leaves();
    ASSERT_NE(a->leafRealTable(), nullptr);
    ASSERT_EQ(a->leafCount(), leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_EQ(a->leafRealTable()[i], leaves[i]->getRealBuffer()) << "real entry " << i;
        if (complex) {
            EXPECT_EQ(a->leafImagTable()[i], leaves[i]->getImagBuffer()) << "imaginary entry " << i;
        }
    }
    // Without imaginary parts the second table must be null and not merely unused.
    if (!complex) {
        EXPECT_EQ(a->leafImagTable(), nullptr);
    }
}

// Consecutive values make every entry distinct, so a leaf that ends up in the wrong place is
// visible in the numbers.
std::vector<double> iota(std::size_t n, double from = 1.0) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = from + static_cast<double>(i);
    return v;
}

}  // namespace

TEST(DataArrayBuild, LeafClassesAndTablesFollowTheTypeCode) {
    struct Case {
        int type;
        std::uint32_t count;
        bool imagTable;
    };
    // Numeric and flag arrays count one leaf per innermost row, here 2. String arrays count every
    // single string, here 2 * 3 = 6.
    for (const Case c : {Case{kTypeReal, 2, false}, Case{kTypeComplex, 2, true}, Case{kTypeBool, 2, false},
                         Case{kTypeString, 6, false}}) {
        SCOPED_TRACE(c.type);
        Array a({2, 3}, c.type);
        ASSERT_EQ(a.err(), 0);
        EXPECT_EQ(a->leafCount(), c.count);
        EXPECT_EQ(a->leafImagTable() != nullptr, c.imagTable);
        for (qData* leaf : a.leaves()) {
            ASSERT_NE(leaf, nullptr);
            switch (c.type) {
                case kTypeReal: EXPECT_NE(dynamic_cast<qRealArray*>(leaf), nullptr); break;
                case kTypeComplex: EXPECT_NE(dynamic_cast<qComplexArray*>(leaf), nullptr); break;
                case kTypeBool: EXPECT_NE(dynamic_cast<qBoolArray*>(leaf), nullptr); break;
                default: EXPECT_NE(dynamic_cast<qStrArray*>(leaf), nullptr); break;
            }
        }
    }
    Array real({2, 3}, kTypeReal);
    expectTablesCurrent(real, false);
    EXPECT_EQ(real.re(), std::vector<double>(6, 0.0));
    Array complex({2, 2, 3}, kTypeComplex);
    expectTablesCurrent(complex, true);
    Array flags({2, 3}, kTypeBool);
    // The table of a flag array holds the flag buffers under a cast pointer type. Its entries are
    // addresses only and must not be read as doubles.
    EXPECT_EQ(flags->leafRealTable()[1], reinterpret_cast<double*>(flags.leaves()[1]->getBoolBuffer()));
}

TEST(DataArrayBuild, RefusesEmptyAndOversizedShapes) {
    struct Case {
        Dims dims;
        int type;
        int code;
    };
    // 65536 x 65536 leaves pass the table limit at the second factor; the
    // count is taken in 64 bits, so nothing wraps to a small table.
    for (const Case& c : {Case{{3, 0, 4}, kTypeReal, 8}, Case{{3, 0, 4}, kTypeString, 8},
                          Case{{65536, 65536, 2}, kTypeReal, 36}, Case{{65536, 16385, 2}, kTypeReal, 36},
                          Case{{4, 65536, 4097}, kTypeString, 36}}) {
        // A zero anywhere in the shape gives code 8, too many leaves give 36. The string case goes
        // over the limit only because its last dimension counts too: 4 * 65536 * 4097, where a
        // numeric array of that shape would count 4 * 65536.
        Array a(c.dims, c.type);
        EXPECT_EQ(a.err(), c.code);
        EXPECT_EQ(a->leafRealTable(), nullptr);
        EXPECT_EQ(a->getElementAt(0), nullptr);
    }
    // The largest count still allowed is counted exactly.
    qDataArray probe(1);
    int err = 0;
    const std::uint32_t big[] = {65535, 16384, 2};
    // The row length 2 is left out of the count for real leaves.
    EXPECT_EQ(probe.countLeaves(big, 3, kTypeReal, &err), 65535u * 16384u);
    EXPECT_EQ(err, 0);
}

TEST(DataArrayBuild, DoesNothingForDepthOneOrAStoppingErrorWord) {
    const std::uint32_t dims[] = {2, 3};
    // These codes stop the build before anything is allocated, and the word must come back
    // unchanged.
    for (int entry : {5, 36}) {
        qDataArray a(2);
        int err = entry;
        a.build(dims, 2, kTypeReal, &err);
        EXPECT_EQ(err, entry);
        EXPECT_EQ(a.getElementAt(0), nullptr);
        a.release(dims);
    }
    qDataArray a(2);
    int err = 3;  // soft: the build goes ahead
    a.build(dims, 2, kTypeReal, &err);
    EXPECT_NE(a.getElementAt(1), nullptr);
    a.release(dims);
    qDataArray flat(2);
    err = 0;
    // With depth 1 there are no nested rows to create, so the call leaves the element empty and
    // reports no error.
    flat.build(dims, 1, kTypeReal, &err);
    EXPECT_EQ(flat.getElementAt(0), nullptr);
    EXPECT_EQ(err, 0);
}

TEST(DataArrayBuild, EveryFailedAllocationReports36AndLeaksNothing) {
    // Each allocation of the build fails in turn; the array keeps what was
    // built and releases it completely (the sanitizer checks for leaks).
    const std::uint32_t dims[] = {2, 3, 4};
    for (int type : {kTypeReal, kTypeComplex, kTypeString}) {
        std::uint64_t needed = 0;
        {
            qDataArray probe(2);
            int err = 0;
            // An undisturbed build is counted first. The loop below then fails each of those
            // allocations once, so it adapts by itself when the build changes how many it makes.
            heap::resetCounters();
            probe.build(dims, 3, type, &err);
            needed = heap::attempts();
            probe.release(dims);
        }
        for (std::uint64_t n = 0; n < needed; ++n) {
            qDataArray a(2);
            int err = 0;
            {
                // The guard covers the build only and ends before the checks and the release.
                heap::FailureGuard fail(n);
                a.build(dims, 3, type, &err);
            }
            EXPECT_EQ(err, 36) << "type " << type << ", failing allocation " << n;
            // The release gets the full intended shape although the tree may be half built, so it
            // has to cope with missing rows and leaves.
            a.release(dims);
            EXPECT_FALSE(a.isValid());
        }
    }
}

TEST(DataArrayAccess, ForwardsTheFirstEntryButNotIndexedReads) {
    Array a({2, 3}, kTypeReal);
    a.set(iota(6, 7.0));
    // A scalar read goes down to the first entry of the first leaf. Indexed reads are not passed
    // on: index 1 gives 0 and not the stored 8, because an index at this level names a row.
    EXPECT_EQ(a->getReal(), 7.0);
    EXPECT_EQ(a->getRealAt(1), 0.0);
    EXPECT_EQ(a->getImagAt(1), 0.0);
    EXPECT_EQ(a->getBoolAt(0), 0);
    EXPECT_EQ(a->getElementBuffer()[1], a.leaves()[1]);
    // The values are spread over the leaves, so there is no single real buffer to hand out; the
    // row pointers come from getElementBuffer instead.
    EXPECT_EQ(a->getRealBuffer(), nullptr);
    EXPECT_EQ(a->getElementAt(2), nullptr);  // beyond the rows
    Array words({1, 2}, kTypeString);
    words.leaves()[0]->setStringAt(0, "first");
    EXPECT_EQ(words->getString(), "first");
}

TEST(DataArrayTables, A3DArrayKeepsItsTablesThroughResizeAndComplexConversion) {
    Array a({2, 3, 4}, kTypeReal);
    ASSERT_EQ(a.err(), 0);
    a.set(iota(24));
    expectTablesCurrent(a, false);
    // Leaf (1, 2) has table index 1*3 + 2 = 5, and its last entry is 5*4 + 3 + 1 = 24.
    EXPECT_EQ(a->leafRealTable()[5][3], 24.0);  // leaf (1, 2), entry 3

    // Grow the outer dimension, shrink the middle one, lengthen the rows.
    const Dims grown = {3, 2, 5};
    int err = 0;
    // The call needs the old shape and the new one, so the wrapper's dimensions are changed only
    // afterwards; from then on the leaves are walked by the new shape.
    a->resizeDeep(a.d(), grown.data(), 3, kTypeReal, &err);
    ASSERT_EQ(err, 0);
    a.setDims(grown);
    expectTablesCurrent(a, false);
    // Fetched after the resize, since the tables describe the new set of leaves.
    double** table = a->leafRealTable();
    // Kept leaves (0,0), (0,1), (1,0), (1,1) hold their four values and a zero.
    const double kept[4][5] = {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 0}, {13, 14, 15, 16, 0}, {17, 18, 19, 20, 0}};
    for (int leaf = 0; leaf < 4; ++leaf)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(table[leaf][j], kept[leaf][j]) << leaf << "," << j;
    // Leaves 4 and 5 belong to the added third plane.
    for (int leaf = 4; leaf < 6; ++leaf)
        for (int j = 0; j < 5; ++j) EXPECT_EQ(table[leaf][j], 0.0);

    // To complex: the real buffers stay the same buffers, the imaginary
    // parts are new zeros, and the tables list both.
    std::vector<double*> before(table, table + 6);
    a->leavesToComplex(a.d(), 3, &err);
    // Converting the leaves does not refresh the tables, so the rebuild has to follow it. Both
    // steps must leave the real buffers where they are.
    a->rebuildLeafTables(a.d(), 3, kTypeComplexImagOnly, &err);
    ASSERT_EQ(err, 0);
    expectTablesCurrent(a, true);
    for (int leaf = 0; leaf < 6; ++leaf) {
        EXPECT_EQ(a->leafRealTable()[leaf], before[leaf]);
        EXPECT_NE(dynamic_cast<qComplexArray*>(a.leaves()[leaf]), nullptr);
        for (int j = 0; j < 5; ++j) EXPECT_EQ(a->leafImagTable()[leaf][j], 0.0);
    }
    EXPECT_EQ(a->leafRealTable()[2][1], 14.0);
}

TEST(DataArrayTables, RealAndImaginaryPartsTakeOverTheBuffers) {
    for (bool imaginaryPart : {false, true}) {
        Array a({2, 2, 2}, kTypeComplex);
        // Real values run from 1 to 8 and imaginary ones from -8 to -1, so taking the wrong part
        // cannot go unnoticed.
        a.set(iota(8), iota(8, -8.0));
        std::vector<double*> kept;
        // Remembers the buffers of the part that is to remain, to show later that they were handed
        // over and not copied.
        for (qData* leaf : a.leaves()) kept.push_back(imaginaryPart ? leaf->getImagBuffer() : leaf->getRealBuffer());
        int err = 0;
        // Each leaf conversion has its matching table step. Keeping the imaginary part moves that
        // table into the real slot; keeping the real part only drops the imaginary table.
        if (imaginaryPart) {
            a->leavesToImagPart(a.d(), 3, &err);
            a->imagTableToReal();
        } else {
            a->leavesToRealPart(a.d(), 3, &err);
            a->dropImagTable();
        }
        ASSERT_EQ(err, 0);
        expectTablesCurrent(a, false);
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_NE(dynamic_cast<qRealArray*>(a.leaves()[i]), nullptr);
            EXPECT_EQ(a->leafRealTable()[i], kept[i]);
        }
        EXPECT_EQ(a.re(), imaginaryPart ? iota(8, -8.0) : iota(8));
    }
}

TEST(DataArrayTables, AFailedConversionLeavesTheLeafReal) {
    Array a({2, 3}, kTypeReal);
    a.set(iota(6));
    int err = 0;
    {
        // The very first allocation fails, so the first leaf cannot be converted. It must keep its
        // class and its values, not end up half complex.
        heap::FailureGuard fail(0);
        a->leavesToComplex(a.d(), 2, &err);
    }
    EXPECT_EQ(err, 36);
    EXPECT_NE(dynamic_cast<qRealArray*>(a.leaves()[0]), nullptr);
    EXPECT_EQ(a.re(), iota(6));
}

TEST(DataArrayCopies, CloneDeepCopiesValuesAndMakesItsOwnTables) {
    Array a({2, 2, 3}, kTypeComplex);
    a.set(iota(12), iota(12, 100.0));
    int err = 0;
    // The clone receives the depth and the type code because it also builds tables, which must
    // point into its own leaves and not into those of the source.
    auto* copy = static_cast<qDataArray*>(a->cloneDeep(a.d(), 3, kTypeComplex, &err));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(err, 0);
    std::vector<qData*> leaves;
    nestedtest::collectLeaves(copy, 3, a.d(), &leaves);
    ASSERT_EQ(copy->leafCount(), 4u);
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        EXPECT_NE(leaves[i], a.leaves()[i]);
        EXPECT_EQ(copy->leafRealTable()[i], leaves[i]->getRealBuffer());
        EXPECT_EQ(copy->leafImagTable()[i], leaves[i]->getImagBuffer());
        // Leaf i starts at 100 + 3i, so its third entry is 102 for the first leaf and 111 for the
        // last.
        EXPECT_EQ(leaves[i]->getImagBuffer()[2], 100.0 + 3.0 * static_cast<double>(i) + 2.0);
    }
    // A plain clone or a new value of the same type carries no tables.
    auto* plain = static_cast<qDataArray*>(a->clone(a.d(), &err));
    auto* fresh = static_cast<qDataArray*>(a->newOfSameType(a.d(), &err));
    EXPECT_EQ(plain->leafRealTable(), nullptr);
    // A new value of the same type takes over the shape but not the contents: the last leaf exists
    // and is zero.
    EXPECT_EQ(fresh->getElementAt(1)->getElementAt(1)->getImagBuffer()[2], 0.0);
    for (qDataArray* made : {copy, plain, fresh}) {
        // Releasing needs the dimensions, which the array does not keep itself, so it is a
        // separate step before the delete.
        made->release(a.d());
        delete made;
    }
    // A failed copy returns null with 36 and leaves nothing behind.
    heap::resetCounters();
    // Holds as long as the deep copy makes at least twelve allocations; with fewer, the last
    // passes would succeed and fail the test.
    for (std::uint64_t n = 0; n < 12; ++n) {
        err = 0;
        heap::FailureGuard fail(n);
        qData* failed = a->cloneDeep(a.d(), 3, kTypeComplex, &err);
        EXPECT_EQ(failed, nullptr) << n;
        EXPECT_EQ(err, 36);
    }
}

TEST(DataArrayResize, KeepsRowsAddsZeroRowsAndDropsSurplusOnes) {
    Array a({2, 3}, kTypeReal);
    a.set(iota(6));
    int err = 0;
    const Dims taller = {4, 3};
    a->resize(a.d(), taller.data(), &err);
    a.setDims(taller);
    EXPECT_EQ(a.re(), (std::vector<double>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));
    EXPECT_NE(dynamic_cast<qRealArray*>(a.leaves()[3]), nullptr);
    // Marks a row that the next resize drops. The 9 must not turn up in the result.
    a.leaves()[3]->getRealBuffer()[0] = 9.0;
    const Dims shorterWider = {2, 5};
    // Drops two rows and widens the others at once. Each kept row is padded at its own end, so 4
    // still starts the second row.
    a->resize(a.d(), shorterWider.data(), &err);
    a.setDims(shorterWider);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(a.re(), (std::vector<double>{1, 2, 3, 0, 0, 4, 5, 6, 0, 0}));
}

TEST(DataArrayResize, ANewShapeDeeperThanTheFirstRowStillGetsEveryLeaf) {
    // Growing two dimensions at once: the added planes are shaped after the
    // new dimensions, not after the first plane's old ones.
    Array a({1, 1, 2}, kTypeReal);
    const Dims grown = {2, 3, 2};
    int err = 0;
    a->resizeDeep(a.d(), grown.data(), 3, kTypeReal, &err);
    a.setDims(grown);
    ASSERT_EQ(err, 0);
    // The old shape had a single leaf, the new one has 2 * 3 = 6. Copying the old plane's shape
    // would leave places without a leaf.
    for (qData* leaf : a.leaves()) EXPECT_NE(leaf, nullptr);
    expectTablesCurrent(a, false);
}

TEST(DataArrayResize, RefusesAnArrayWithoutRowsAndEmptiesOneThatFailsHalfWay) {
    qDataArray hollow(2);
    const std::uint32_t from[] = {2, 3}, to[] = {3, 3};
    int err = 0;
    // The array was never built, so there is no first row to model new ones on. Code 33 is
    // reported and the array itself stays valid.
    hollow.resize(from, to, &err);
    EXPECT_EQ(err, 33);
    EXPECT_TRUE(hollow.isValid());

    // A failure while the kept rows grow gives every row up.
    const Dims wider = {3, 8};
    for (std::uint64_t n = 0; n < 4; ++n) {
        Array a({3, 2}, kTypeReal);
        err = 0;
        {
            heap::FailureGuard fail(n);
            // The row count stays at 3 and only the length grows from 2 to 8, so the failures
            // strike while existing rows are being enlarged or just after.
            a->resizeDeep(a.d(), wider.data(), 2, kTypeReal, &err);
        }
        EXPECT_EQ(err, 36) << n;
        // The array may or may not have been emptied, depending on which allocation failed. If it
        // was, no row may be reachable any more.
        if (!a->isValid()) {
            EXPECT_EQ(a->getElementAt(0), nullptr);
        }
        // In either case no table may remain, since it could still list buffers that the rows have
        // given up.
        EXPECT_EQ(a->leafRealTable(), nullptr);
    }
}

TEST(DataArrayRelease, ReleaseTwiceIsHarmless) {
    Array a({2, 3}, kTypeString);
    a->release(a.d());
    EXPECT_FALSE(a->isValid());
    // The same dimensions are passed again, although there are no rows left to walk.
    a->release(a.d());
    EXPECT_FALSE(a->isValid());
    // Reading after the release must also work and may not follow a pointer to a former row.
    EXPECT_EQ(a->getString(), "");
}
