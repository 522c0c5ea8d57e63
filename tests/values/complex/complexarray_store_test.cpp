// The complex array's storage, access, assignment, tests and searches.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/complex/complex.h"
#include "values/support/string_doubles.h"
#include "complexarray_support.h"

using namespace complexarraytest;

namespace {

// Compares equal to 0.0 but has the sign bit set, so a check by value and a check by bits give
// different answers for it. The tables below rely on that difference.
const double kNegZero = -0.0;

}  // namespace

TEST(ComplexArrayStore, NewArraysAreZeroAndValidUntilReleased) {
    const std::uint32_t dims[] = {3};
    qComplexArray a(3);
    int err = 0;
    // The array isn't told its own length later on. Callers hand in the extents with the call,
    // here one extent of 3, and own the object that comes back.
    std::unique_ptr<qData> fresh(a.newOfSameType(dims, &err));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(err, 0);
    // The constructor and the factory must give the same starting state, so one loop runs the same
    // checks on both.
    for (const qData* v : {static_cast<const qData*>(&a), static_cast<const qData*>(fresh.get())}) {
        EXPECT_TRUE(v->isValid());
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(v->getRealAt(i), 0.0);
            EXPECT_EQ(v->getImagAt(i), 0.0);
        }
    }
    // Releasing drops the buffers but not the object, which then reads as invalid, just like a
    // default-constructed array that has no length. The destructor still runs on it at the end of
    // the test.
    a.release(dims);
    EXPECT_FALSE(a.isValid());
    EXPECT_FALSE(qComplexArray().isValid());
}

TEST(ComplexArrayStore, CloneCopiesBothPartsIntoFreshBuffers) {
    auto a = complexArray({{1, 2}, {3, -4}});
    const std::uint32_t dims[] = {2};
    int err = 0;
    std::unique_ptr<qData> copy(a->clone(dims, &err));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->getRealBuffer(), a->realData());
    EXPECT_NE(copy->getImagBuffer(), a->imagData());
    // Different addresses alone would not show that the contents were copied. Writing 9 into the
    // source and still reading 1 from the copy does.
    a->realData()[0] = 9;
    EXPECT_EQ(copy->getRealAt(0), 1.0);
    EXPECT_EQ(copy->getImagAt(1), -4.0);
}

TEST(ComplexArrayStore, FactoriesReportAFailedAllocationAndLeaveNothing) {
    auto a = complexArray({{1, 2}, {3, 4}});
    const std::uint32_t dims[] = {2};
    // Every allocation of the making in turn: the object, the real buffer,
    // the imaginary buffer. The sanitizer's leak check sees any half-made value.
    for (std::uint64_t failing = 0; failing < 3; ++failing) {
        for (int useClone = 0; useClone < 2; ++useClone) {
            int err = 0;
            qData* made = nullptr;
            {
                // The number is how many allocations succeed before one is refused. With 1, the
                // object is granted and the real buffer is not, so the factory has to undo the
                // object. The inner block ends the guard before the checks, which may allocate for
                // their messages.
                heap::FailureGuard guard(failing);
                made = useClone ? a->clone(dims, &err) : a->newOfSameType(dims, &err);
            }
            EXPECT_EQ(made, nullptr) << "failing " << failing << " clone " << useClone;
            // Failure is reported twice, by the null result and by code 36 in err, and both
            // factories must agree on it.
            EXPECT_EQ(err, 36);
            // Deleting null does nothing, so this line matters when the null check above has
            // failed. It then keeps a stray object from showing up as a leak as well.
            delete made;
        }
    }
}

TEST(ComplexArrayStore, ResizeKeepsTheFrontAndZeroesNewElements) {
    auto a = complexArray({{1, 2}, {3, 4}});
    const std::uint32_t two[] = {2}, four[] = {4};
    int err = 0;
    // The old extents come first and the new ones second. The old count tells the array how much
    // of the front to keep, and the elements past it, here 2 and 3, must read as zero.
    a->resize(two, four, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(elements(*a, 4), (std::vector<Z>{{1, 2}, {3, 4}, {0, 0}, {0, 0}}));
    // The 7 goes into an element that the shrink cuts off, so the result must be the two front
    // elements with no trace of it.
    a->realData()[3] = 7;
    a->resize(four, two, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{1, 2}, {3, 4}}));
}

// A failed growth must not leave one part longer than the other: the value
// stays whole at its old length, whichever allocation the heap refused.
TEST(ComplexArrayStore, AFailedGrowthKeepsTheOldValueWhole) {
    const std::uint32_t small[] = {3}, large[] = {100000};
    // How many allocations a growth takes is left open. The loop accepts either outcome and lets
    // err decide which promise is checked: full growth, or the old value untouched.
    for (std::uint64_t failing = 0; failing < 4; ++failing) {
        auto a = complexArray({{1, -1}, {2, -2}, {3, -3}});
        int err = 0;
        {
            // The dangerous case is a refusal after one part has already grown. Code that trusts a
            // single length would then read past the end of the shorter part.
            heap::FailureGuard guard(failing);
            a->resize(small, large, &err);
        }
        if (err == 0) {
            // The heap had enough grants to finish: both parts grew.
            EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{1, -1}, {2, -2}, {3, -3}}));
            EXPECT_EQ(a->realData()[99999], 0.0);
            EXPECT_EQ(a->imagData()[99999], 0.0);
            continue;
        }
        EXPECT_EQ(err, 36) << "failing " << failing;
        EXPECT_TRUE(a->isValid());
        EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{1, -1}, {2, -2}, {3, -3}})) << "failing " << failing;
        // The old length still works for a later, successful resize.
        err = 0;
        // The guard is gone, so this growth must succeed from the state the failed one left.
        // Element 2 shows that the front was carried over, and element 99999 that the new tail is
        // zeroed in the imaginary part too.
        a->resize(small, large, &err);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(a->getImagAt(2), -3.0);
        EXPECT_EQ(a->getImagAt(99999), 0.0);
    }
}

// Shrinking asks nothing of the heap that it must have: whichever resize the
// heap refuses, the value ends whole at its new length and no error is
// reported that would make the caller keep the old length over a buffer
// that was already cut.
TEST(ComplexArrayStore, AShrinkTheHeapRefusesStillKeepsTheFront) {
    const std::uint32_t four[] = {4}, two[] = {2};
    for (std::uint64_t failing = 0; failing < 5; ++failing) {
        auto a = complexArray({{1, -1}, {2, -2}, {3, -3}, {4, -4}});
        int err = 0;
        {
            heap::FailureGuard guard(failing);
            // Five refusal points are tried and err must stay 0 for each. A shrink that can't get
            // a smaller block can go on using the larger one.
            a->resize(four, two, &err);
        }
        EXPECT_EQ(err, 0) << "failing " << failing;
        EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{1, -1}, {2, -2}})) << "failing " << failing;
    }
}

TEST(ComplexArrayStore, RawFormsAreAllRealPartsThenAllImaginaryParts) {
    auto a = complexArray({{1, 2}, {3, 4}});
    const std::uint32_t dims[] = {2};
    // Two elements of two doubles at 8 bytes each make 32. The size comes from the extents passed
    // in.
    EXPECT_EQ(a->byteSize(dims), 32u);
    // The tape starts with size 0, so the write has to make room for itself. The position ends at
    // the 32 bytes written.
    qTape tape(0);
    a->writeToTape(dims, tape);
    ASSERT_EQ(tape.error(), 0);
    ASSERT_EQ(tape.position(), 32u);
    double written[4];
    std::memcpy(written, tape.buffer(), sizeof written);
    EXPECT_EQ(written[0], 1.0);
    EXPECT_EQ(written[1], 3.0);
    EXPECT_EQ(written[2], 2.0);
    EXPECT_EQ(written[3], 4.0);

    // This tape is laid over the bytes just written and read from its start, so the round trip
    // uses the same block order: 1, 3, then 2, 4.
    qTape back(tape.buffer(), 32);
    qComplexArray b(2);
    b.readFromTape(dims, back);
    EXPECT_EQ(back.error(), 0);
    EXPECT_EQ(elements(b, 2), elements(*a, 2));

    // A tape one double short fails and says so.
    qTape shortTape(tape.buffer(), 24);
    qComplexArray c(2);
    // The 24 bytes hold both real parts and one imaginary part, so the data runs out inside the
    // second block. The caller learns of it from the tape's error, as the read itself returns
    // nothing here.
    c.readFromTape(dims, shortTape);
    EXPECT_NE(shortTape.error(), 0);
}

TEST(ComplexArrayStore, SettersAndFillsTouchOnlyTheirParts) {
    auto a = complexArray({{1, 1}, {2, 2}});
    const std::uint32_t dims[] = {2};
    const double five = 5;
    a->fillReal(dims, &five);
    EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{5, 1}, {5, 2}}));
    a->fillFrom(dims, std::make_unique<qComplex>(3, -1).get());
    EXPECT_EQ(elements(*a, 2), (std::vector<Z>{{3, -1}, {3, -1}}));
    auto src = complexArray({{7, 8}, {9, 10}});
    // The destination index comes first and the source index last, so element 0 takes 9+10i from
    // element 1 of the source.
    a->assignElementFrom(0, src.get(), 1);
    EXPECT_EQ(elements(*a, 1), (std::vector<Z>{{9, 10}}));

    double* realTable[2] = {};
    double* imagTable[2] = {};
    // This is both input and output: the slot to fill, then the next free one. Starting at 1
    // leaves slot 0 alone and ends at 2. The tables receive the live buffers, not copies, so they
    // go stale once those buffers are replaced.
    std::uint32_t index = 1;
    a->collectLeafBuffers(dims, realTable, imagTable, &index);
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(realTable[1], a->realData());
    EXPECT_EQ(imagTable[1], a->imagData());
}

TEST(ComplexArrayStore, AssignFromCopiesTheBuffersTheSourceHas) {
    const std::uint32_t dims[] = {2};
    auto reals = realArray({7, 8});
    qComplex scalar(3, -1);
    // A null mask selects the unmasked path. With a mask, sense 0 assigns where the mask is set
    // and sense 1 where it is clear.
    struct Case {
        const char* what;
        const qData* src;
        const qData* mask;
        int sense;
        std::vector<Z> want;
    };
    qTestBools all{1, 1}, first{1, 0};
    qTestNumbers noBuffer(1.0);
    // The two paths treat a missing imaginary buffer differently. Unmasked, the real array {7, 8}
    // over {1+1i, 2+2i} gives {7+1i, 8+2i}. Under a full mask it gives {7+0i, 8+0i}. A scalar has
    // no buffers to copy, so it changes nothing without a mask but fills the elements under one.
    const Case cases[] = {
        {"real array, no mask: imaginary parts stay", reals.get(), nullptr, 0, {{7, 1}, {8, 2}}},
        {"scalar, no mask: nothing changes", &scalar, nullptr, 0, {{1, 1}, {2, 2}}},
        {"real array under a full mask", reals.get(), &all, 0, {{7, 0}, {8, 0}}},
        {"scalar under a full mask", &scalar, &all, 0, {{3, -1}, {3, -1}}},
        {"mask (1, 0), sense 0", reals.get(), &first, 0, {{7, 0}, {2, 2}}},
        {"mask (1, 0), sense 1", reals.get(), &first, 1, {{1, 1}, {8, 0}}},
        {"a mask without a buffer assigns nothing", reals.get(), &noBuffer, 0, {{1, 1}, {2, 2}}},
    };
    for (const Case& c : cases) {
        // A fresh target for each case keeps one case's result from becoming the next one's
        // starting value.
        auto a = complexArray({{1, 1}, {2, 2}});
        a->assignFrom(c.src, dims, c.mask, c.sense);
        EXPECT_EQ(elements(*a, 2), c.want) << c.what;
    }
    auto a = complexArray({{1, 1}, {2, 2}});
    auto b = complexArray({{5, 6}, {7, 8}});
    a->assignFrom(b.get(), dims, nullptr, 0);
    EXPECT_EQ(elements(*a, 2), elements(*b, 2));
}

TEST(ComplexArrayStore, AssignRangeFromWritesTheRangeOnly) {
    auto a = complexArray({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}});
    qComplex scalar(9, -9);
    a->assignRangeFrom(1, &scalar, 1, nullptr, 0);
    EXPECT_EQ(elements(*a, 5), (std::vector<Z>{{1, 1}, {9, -9}, {3, 3}, {4, 4}, {5, 5}}));

    auto reals = realArray({6, 7, 8});
    // The imaginary parts become 0 here although no mask is given, unlike assignFrom with the same
    // kind of source, which leaves them alone.
    a->assignRangeFrom(2, reals.get(), 3, nullptr, 0);
    EXPECT_EQ(elements(*a, 5), (std::vector<Z>{{1, 1}, {9, -9}, {6, 0}, {7, 0}, {8, 0}}));

    // The mask is indexed by the destination.
    auto src = complexArray({{-1, -1}, {-2, -2}});
    qTestBools mask{0, 0, 0, 1, 0};
    // The range covers elements 2 and 3, and the mask is set at 3, so that element takes source
    // element 1, which is -2-2i. Indexed by the source, the mask would be read at 0 and 1, both
    // clear, and nothing would change.
    a->assignRangeFrom(2, src.get(), 2, &mask, 0);
    EXPECT_EQ(elements(*a, 5), (std::vector<Z>{{1, 1}, {9, -9}, {6, 0}, {-2, -2}, {8, 0}}));

    // A scalar with a longer count still sets its one element and nothing
    // else: the other imaginary parts keep their values.
    a->assignRangeFrom(0, &scalar, 3, nullptr, 0);
    EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{9, -9}, {9, -9}, {6, 0}}));
}

TEST(ComplexArrayStore, ClearByMaskZeroesBothParts) {
    const std::uint32_t dims[] = {3};
    qTestBools mask{1, 0, 1};
    auto a = complexArray({{1, 1}, {2, 2}, {3, 3}});
    // Sense 1 clears where the mask is clear, so {1, 0, 1} zeroes element 1. The second call, with
    // sense 0, zeroes the other two.
    a->clearByMask(dims, &mask, 1);
    EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{1, 1}, {0, 0}, {3, 3}}));
    a->clearByMask(dims, &mask, 0);
    EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{0, 0}, {0, 0}, {0, 0}}));
    a->realData()[1] = 4;
    a->clear(dims);
    EXPECT_EQ(elements(*a, 3), (std::vector<Z>{{0, 0}, {0, 0}, {0, 0}}));
}

TEST(ComplexArrayStore, WholeValueTestsReadTheRightParts) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<Z> values;
        // The sign and size tests read the real parts alone: 0+5i is not above one in size
        // although its modulus is 5, and 0.5+3i counts as below one. A NaN counts as above one and
        // at least one, but not as negative, below one or at most one. An empty array is both real
        // and imaginary, and its "any" tests give 0.
        int isReal, isImaginary, negative, nonPositive, aboveOne, atLeastOne, belowOne, atMostOne;
    };
    const Case cases[] = {
        {{{1, kNegZero}}, 1, 0, 0, 0, 0, 1, 0, 1},
        {{{kNegZero, 5}}, 0, 1, 0, 1, 0, 0, 1, 1},
        {{{-2, 0}, {0.5, 3}}, 0, 0, 1, 1, 1, 1, 1, 1},
        {{{nan, 0}}, 1, 0, 0, 0, 1, 1, 0, 0},
        {{}, 1, 1, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto a = complexArray(c.values);
        const std::uint32_t dims[] = {static_cast<std::uint32_t>(c.values.size())};
        // An empty case has no first value to print, so a zero stands in for it. Reading element 0
        // of the empty vector would be undefined.
        SCOPED_TRACE(testing::Message() << "values of " << c.values.size() << " starting " << (c.values.empty() ? Z() : c.values[0]));
        EXPECT_EQ(a->isReal(dims), c.isReal);
        EXPECT_EQ(a->isImaginary(dims), c.isImaginary);
        EXPECT_EQ(a->anyNegative(dims), c.negative);
        EXPECT_EQ(a->anyNonPositive(dims), c.nonPositive);
        EXPECT_EQ(a->anyAbsAboveOne(dims), c.aboveOne);
        EXPECT_EQ(a->anyAbsAtLeastOne(dims), c.atLeastOne);
        EXPECT_EQ(a->anyAbsBelowOne(dims), c.belowOne);
        EXPECT_EQ(a->anyAbsAtMostOne(dims), c.atMostOne);
    }
}

TEST(ComplexArrayStore, ElementPredicatesCountMinusZeroAsZero) {
    auto a = complexArray({{kNegZero, 0}, {1, -1}, {-1, -2}, {0, 3}, {-0.5, 0}});
    struct Row {
        // Positive and negative hold when either part qualifies, while nonNegative and nonPositive
        // need both parts to. So 1-1i is positive and negative at once and neither of the other
        // two, and 0+3i is positive and nonNegative.
        int positive, nonNegative, negative, nonPositive, zero, nonZero;
    };
    const Row want[] = {
        {0, 1, 0, 1, 1, 0},
        {1, 0, 1, 0, 0, 1},
        {0, 0, 1, 1, 0, 1},
        {1, 1, 0, 0, 0, 1},
        {0, 0, 1, 1, 0, 1},
    };
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a->isPositiveAt(i), want[i].positive);
        EXPECT_EQ(a->isNonNegativeAt(i), want[i].nonNegative);
        EXPECT_EQ(a->isNegativeAt(i), want[i].negative);
        EXPECT_EQ(a->isNonPositiveAt(i), want[i].nonPositive);
        EXPECT_EQ(a->isZeroAt(i), want[i].zero);
        EXPECT_EQ(a->isNonZeroAt(i), want[i].nonZero);
    }
}

TEST(ComplexArrayStore, ComparisonsTakeBothPartsAsAPartialOrder) {
    struct Case {
        Z me, other;
        // Greater and less ask for one part that is so, and the "or equal" forms ask for both
        // parts. Greater is therefore the opposite of lessOrEqual, not of less. For 1+1i against
        // 1+2i, less and lessOrEqual hold and the other two fail.
        int greater, greaterOrEqual, less, lessOrEqual, equal, notEqual;
    };
    const Case cases[] = {
        {{1, 5}, {2, 1}, 1, 0, 1, 0, 0, 1},  // neither below the other: both "greater" and "less"
        {{2, 2}, {1, 1}, 1, 1, 0, 0, 0, 1},
        {{1, 1}, {1, 1}, 0, 1, 0, 1, 1, 0},
        {{1, 1}, {1, 2}, 0, 0, 1, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.me << " against " << c.other);
        auto a = complexArray({{0, 0}, c.me});
        // Both elements now equal me, so the form without an index and the At form with index 1
        // must give the same answer.
        a->realData()[0] = c.me.real();
        a->imagData()[0] = c.me.imag();
        qComplex other(c.other.real(), c.other.imag());
        EXPECT_EQ(a->isGreater(&other), c.greater);
        EXPECT_EQ(a->isGreaterAt(&other, 1), c.greater);
        EXPECT_EQ(a->isGreaterOrEqual(&other), c.greaterOrEqual);
        EXPECT_EQ(a->isGreaterOrEqualAt(&other, 1), c.greaterOrEqual);
        EXPECT_EQ(a->isLess(&other), c.less);
        EXPECT_EQ(a->isLessAt(&other, 1), c.less);
        EXPECT_EQ(a->isLessOrEqual(&other), c.lessOrEqual);
        EXPECT_EQ(a->isLessOrEqualAt(&other, 1), c.lessOrEqual);
        EXPECT_EQ(a->isEqual(&other), c.equal);
        EXPECT_EQ(a->isEqualAt(&other, 1), c.equal);
        EXPECT_EQ(a->isNotEqual(&other), c.notEqual);
        EXPECT_EQ(a->isNotEqualAt(&other, 1), c.notEqual);
    }
}

TEST(ComplexArrayStore, SearchesMatchBothParts) {
    auto a = complexArray({{kNegZero, 1}, {0, 1}, {3, 4}});
    const std::uint32_t dims[] = {3};
    // The next double after 3 is 3 + 2^-51, a relative step of about 2^-52.6. That is inside the
    // tolerance of indexOf, yet not equal, so the search and the containment test disagree on it.
    qComplex zeroPlusI(0, 1), nearby(std::nextafter(3.0, 4.0), 4), absent(5, 5);
    EXPECT_EQ(a->indexOf(dims, &zeroPlusI), 1u);  // a zero target passes +0.0 only
    EXPECT_EQ(a->indexOf(dims, &nearby), 2u);     // within a relative 2^-52
    // A value that isn't found gives the length, one past the last valid index. Callers must
    // compare with the extent before using the result.
    EXPECT_EQ(a->indexOf(dims, &absent), 3u);
    std::uint32_t out = 99;
    a->indexOfInto(dims, &zeroPlusI, &out);
    EXPECT_EQ(out, 1u);
    EXPECT_EQ(a->containsValue(&zeroPlusI, dims), 1);
    EXPECT_EQ(a->containsValue(&nearby, dims), 0);  // exact in both parts
}

TEST(ComplexArrayStore, RangesOfTheRealParts) {
    auto a = complexArray({{3, 9}, {-1, 0}, {2, -7}});
    const std::uint32_t three[] = {3};
    double lo = 0, hi = 0;
    // The imaginary parts 9 and -7 lie outside the expected range, so reading them by mistake
    // would give -7 to 9 instead of -1 to 3.
    a->minMax(three, &lo, &hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 3.0);

    auto b = complexArray({{1, 100}, {2, -100}});
    const std::uint32_t two[] = {2};
    // Bars of 2 reach one either side: from 1 - 1 to 2 + 1.
    qComplex bar(2, 0);
    b->minMaxWithErrors(two, &bar, nullptr, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 3.0);
    // Per-element bars, missing ones counting 0; element 0 reads the first.
    auto bars = realArray({2});
    const std::uint32_t one[] = {1};
    // Element 0 spans 1 - 1 to 1 + 1, and element 1 has no bar and stays at 2, so the range is 0
    // to 2. The variables still hold 0 and 3 from the call before, which shows that the range
    // starts afresh.
    b->minMaxWithErrors(two, bars.get(), one, &lo, &hi);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(hi, 2.0);
}
