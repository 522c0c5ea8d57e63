// The boolean array: storage, assignment, text forms, comparisons of its
// bytes, the sign masks of other values, logic, reductions and sorting.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/file/datafile.h"
#include "tests/values/real/realarray_fixtures.h"
#include "tests/values/support/text_input.h"
#include "values/bool/qbool.h"
#include "values/real/qreal.h"
#include "values/string/str.h"

namespace {

using arrays::bools;
using arrays::reals;
using arrays::truths;
using Bytes = std::vector<int>;

TEST(BoolArray, StorageFactoriesAndResize) {
    auto a = bools({1, 0, 1});
    const std::uint32_t three[] = {3}, five[] = {5};
    int err = 0;
    std::unique_ptr<qData> fresh(a->newOfSameType(three, &err));
    std::unique_ptr<qData> copy(a->clone(three, &err));
    EXPECT_EQ(truths(static_cast<qBoolArray&>(*fresh), 3), (Bytes{0, 0, 0}));
    EXPECT_EQ(truths(static_cast<qBoolArray&>(*copy), 3), (Bytes{1, 0, 1}));
    // Growing from 3 to 5 keeps the old elements and makes the two new ones false.
    a->resize(three, five, &err);
    EXPECT_EQ(truths(*a, 5), (Bytes{1, 0, 1, 0, 0}));
    EXPECT_EQ(err, 0);
    {
        // The inner block ends the guard's life, so allocations after it work again.
        heap::FailureGuard guard(0);
        const std::uint32_t huge[] = {1u << 30};
        // A refused allocation stores 36 and leaves the array as it was, so its five elements can
        // still be read.
        a->resize(five, huge, &err);
    }
    EXPECT_EQ(err, 36);
    EXPECT_EQ(truths(*a, 5), (Bytes{1, 0, 1, 0, 0}));
    EXPECT_EQ(a->byteSize(five), 5u);
    EXPECT_EQ(a->getRealBuffer(), nullptr);
    // There are no doubles to hand out, so getRealBuffer is null, yet the reference form leads to
    // the same storage as getBoolBuffer. Only the addresses are compared; nothing is read as a
    // double.
    EXPECT_EQ(static_cast<void*>(*a->getRealBufferRef()), static_cast<void*>(a->getBoolBuffer()));
}

TEST(BoolArray, BytesReadAsSignedIntegers) {
    auto a = bools({0, 1, 0xFF});
    // The byte is taken as a signed 8-bit number: 0xFF is 255 - 256 = -1, for integer and real
    // access alike.
    EXPECT_EQ(a->getBoolAt(2), -1);
    EXPECT_EQ(a->getRealAt(2), -1.0);
    auto one = bools({1, 1, 1});
    EXPECT_EQ(a->isLessAt(one.get(), 2), 1);  // -1 < 1
    // The answer is the byte itself, 255, though the element reads as -1. Callers must test it
    // against zero and not against 1.
    EXPECT_EQ(a->isPositiveAt(2), 0xFF);      // any non-zero byte is true
}

TEST(BoolArray, MaskedAssignmentBothSensesAndScalarSources) {
    const std::uint32_t dims[] = {4};
    auto mask = bools({1, 1, 0, 0});
    auto src = bools({0, 1, 0, 1});
    qBool yes(1);
    struct Case {
        const qData* src;
        int sense;
        Bytes expected;
    } cases[] = {{src.get(), 0, {0, 1, 1, 0}}, {src.get(), 1, {1, 0, 0, 1}}, {&yes, 1, {1, 0, 1, 1}}};
    // Sense 0 writes where the mask 1 1 0 0 is true: positions 0 and 1 take 0 1 from the source,
    // the rest keep 1 0, giving 0 1 1 0. Sense 1 writes positions 2 and 3 instead, giving 1 0 0 1.
    // The scalar supplies its one value to both positions, giving 1 0 1 1.
    for (const Case& c : cases) {
        auto a = bools({1, 0, 1, 0});
        a->assignFrom(c.src, dims, mask.get(), c.sense);
        EXPECT_EQ(truths(*a, 4), c.expected);
    }
    auto a = bools({1, 1, 1, 1});
    // A non-zero flag clears where the mask is false, so the last two elements go and the first
    // two stay.
    a->clearByMask(dims, mask.get(), 1);
    EXPECT_EQ(truths(*a, 4), (Bytes{1, 1, 0, 0}));
    auto r = bools({0, 0, 0, 0});
    // Just element 2 changes, its neighbours keep 0, and the null mask holds nothing back.
    r->assignRangeFrom(2, &yes, 2, nullptr, 0);
    EXPECT_EQ(truths(*r, 4), (Bytes{0, 0, 1, 0}));
}

TEST(BoolArray, DigitsAsText) {
    const std::uint32_t four[] = {4};
    auto a = bools({1, 1, 1, 1});
    // Three digits for four elements: any non-zero digit becomes true and the fourth element keeps
    // its 1.
    a->parseText(four, "2 0 7");
    EXPECT_EQ(truths(*a, 4), (Bytes{1, 0, 1, 0}));
    auto b = bools({1, 1, 1, 1});
    qStr text("x9 101");
    std::uint32_t offset = 0;
    // Each digit fills one element, so 101 is three values and not one number. The offset ends at
    // 6, the length of the text.
    b->parseTextAt(four, &text, &offset);
    EXPECT_EQ(truths(*b, 4), (Bytes{1, 0, 1, 1}));  // the word x9 is skipped; the fourth stays
    EXPECT_EQ(offset, 6u);
    qTextInput input("0 ab1 1");
    auto c = bools({1, 0, 0});
    const std::uint32_t three[] = {3};
    // The word ab1 is passed over together with its digit, so only 0 and 1 are found and the third
    // element keeps its 0.
    c->readFromInput(three, &input);
    EXPECT_EQ(truths(*c, 3), (Bytes{0, 1, 0}));

    std::ostringstream stream;
    const int width = 2;
    auto d = bools({1, 0});
    const std::uint32_t two[] = {2};
    // The width applies to each element on its own: " T", then " F".
    d->formatToStream(two, stream, &width, nullptr);
    EXPECT_EQ(stream.str(), " T F");
    qStr into("=");
    d->formatIntoText(two, &into, 6, 0, 0x2, nullptr);
    // With width 0 every digit is followed by a blank, the last one included.
    EXPECT_EQ(into.getString(), "=1 0 ");
}

TEST(BoolArray, TextDataFile) {
    const std::uint32_t dims[] = {3};
    auto a = bools({1, 0, 1});
    qDataFile file("flags.txt", false);
    file.setDirectory(::testing::TempDir());
    file.clear();
    a->writeToFile(dims, &file, 0, nullptr);
    file.close();
    file.open();
    // b starts as the opposite of a in every position, so each element has to be read for the test
    // to pass.
    auto b = bools({0, 1, 0});
    b->readFromFile(dims, &file);
    EXPECT_EQ(truths(*b, 3), (Bytes{1, 0, 1}));
}

TEST(BoolArray, RawBytesOnATape) {
    auto a = bools({1, 0, 1});
    const std::uint32_t dims[] = {3};
    qTape tape(0);
    a->writeToTape(dims, tape);
    // One byte for each element and no length in front, so the reader has to know the count from
    // its dimensions.
    ASSERT_EQ(tape.position(), 3u);
    qTape reader(tape.buffer(), 3);
    auto b = bools({0, 0, 0});
    b->readFromTape(dims, reader);
    EXPECT_EQ(truths(*b, 3), (Bytes{1, 0, 1}));
}

TEST(BoolArray, SignMasksUseTheSourcesOwnTests) {
    // The reals' own tests tell the two zeros apart: -0.0 counts as negative and non-zero, 0.0 as
    // non-negative and zero. Both are non-positive and neither is positive.
    auto x = reals({-0.0, 0.0, 2, -3});
    const std::uint32_t n = 4;
    using Mask = void (qData::*)(const qData*, const std::uint32_t*);
    struct Case {
        const char* what;
        Mask op;
        Bytes expected;
    } cases[] = {
        {"positive", &qData::positiveMaskFrom, {0, 0, 1, 0}},     {"non-negative", &qData::nonNegativeMaskFrom, {0, 1, 1, 0}},
        {"negative", &qData::negativeMaskFrom, {1, 0, 0, 1}},     {"non-positive", &qData::nonPositiveMaskFrom, {1, 1, 0, 1}},
        {"zero", &qData::zeroMaskFrom, {0, 1, 0, 0}},             {"non-zero", &qData::nonZeroMaskFrom, {1, 0, 1, 1}},
    };
    auto flags = bools({1, 0, 1, 0});
    for (const Case& c : cases) {
        qBoolArray r(4);
        (r.*c.op)(x.get(), &n);
        EXPECT_EQ(truths(r, 4), c.expected) << c.what;
    }
    qBoolArray r(4);
    r.negativeMaskFrom(flags.get(), &n);  // a boolean is never negative
    EXPECT_EQ(truths(r, 4), (Bytes{0, 0, 0, 0}));
}

TEST(BoolArray, LogicWithShorterOperandsAndScalars) {
    using Op = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);
    // a is one element shorter than b. The missing element counts as false, so at position 2 or
    // and xor give b's 1, and and gives 0.
    auto a = bools({1, 0});
    auto b = bools({0, 0, 1});
    qBool yes(1), no(0);
    const std::uint32_t na = 2, nb = 3;
    struct Case {
        const char* what;
        Op op;
        const qData* a;
        // Null for the scalar operands, whose single value serves every position.
        const std::uint32_t* dimsA;
        Bytes expected;
    } cases[] = {
        {"or", &qData::orFrom, a.get(), &na, {1, 0, 1}},      {"and", &qData::andFrom, a.get(), &na, {0, 0, 0}},
        {"xor", &qData::xorFrom, a.get(), &na, {1, 0, 1}},    {"true or", &qData::orFrom, &yes, nullptr, {1, 1, 1}},
        {"false or", &qData::orFrom, &no, nullptr, {0, 0, 1}}, {"true and", &qData::andFrom, &yes, nullptr, {0, 0, 1}},
        {"false and", &qData::andFrom, &no, nullptr, {0, 0, 0}}, {"true xor", &qData::xorFrom, &yes, nullptr, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        auto r = bools({7, 7, 7});
        (r.get()->*c.op)(c.a, b.get(), c.dimsA, &nb);
        EXPECT_EQ(truths(*r, 3), c.expected) << c.what;
    }
    auto r = bools({1, 0, 1});
    r->notInPlace(&nb);
    EXPECT_EQ(truths(*r, 3), (Bytes{0, 1, 0}));
    // Works on the result of the negation: 0 1 0 xor 0 0 1 gives 0 1 1.
    r->xorInPlace(b.get(), &nb);
    EXPECT_EQ(truths(*r, 3), (Bytes{0, 1, 1}));
}

TEST(BoolArray, ComparisonsOfBooleanOperands) {
    auto a = bools({1, 0, 1});
    // Here the right operand is the short one, and its missing third element again reads as false:
    // 1 > 0 holds and 1 == 0 does not.
    auto b = bools({0, 0});
    const std::uint32_t na = 3, nb = 2;
    qBoolArray r(3);
    r.greaterFrom(a.get(), b.get(), &na, &nb);
    EXPECT_EQ(truths(r, 3), (Bytes{1, 0, 1}));
    r.equalFrom(a.get(), b.get(), &na, &nb);
    EXPECT_EQ(truths(r, 3), (Bytes{0, 1, 0}));
}

TEST(BoolArray, ParityOfReals) {
    // 2.5 is not whole and so is neither odd nor even; -3 is odd in spite of its sign.
    auto x = reals({3, 4, 2.5, 4294967297.0, -3, -2147483648.0});
    const std::uint32_t n = 6;
    qBoolArray odd(6), even(6);
    odd.isOddFrom(x.get(), &n);
    even.isEvenFrom(x.get(), &n);
    EXPECT_EQ(truths(odd, 6), (Bytes{1, 0, 0, 0, 1, 0}));
    EXPECT_EQ(truths(even, 6), (Bytes{0, 1, 0, 1, 0, 1}));
}

TEST(BoolArray, ReductionsSearchAndSort) {
    const std::uint32_t four = 4;
    auto none = bools({0, 0, 0, 0});
    // With no true element the answer is the count itself, 4, which is no valid index and must be
    // checked for.
    EXPECT_EQ(none->indexOfMax(&four), 4u);
    auto a = bools({1, 0, 1, 1});
    // Ties go to the first position: true stands at 0, 2 and 3, and 0 is returned.
    EXPECT_EQ(a->indexOfMax(&four), 0u);
    EXPECT_EQ(a->indexOfMin(&four), 1u);
    qBool no(0);
    EXPECT_EQ(a->indexOf(&four, &no), 1u);
    EXPECT_EQ(a->containsValue(&no, &four), 1);
    qBool seed(0);
    // The seed takes part in the reduction. maxInto raises it from 0 to 1, and minInto goes on
    // from that 1 and is brought down by the false at index 1.
    a->maxInto(&four, &seed);
    EXPECT_EQ(seed.value, 1);
    a->minInto(&four, &seed);
    EXPECT_EQ(seed.value, 0);
    auto sorted = bools({9, 9, 9, 9});
    // Ascending order puts false before true. This form fills the receiver from a, the in-place
    // form below orders a itself.
    sorted->sortFrom(a.get(), &four);
    EXPECT_EQ(truths(*sorted, 4), (Bytes{0, 1, 1, 1}));
    a->sortInPlace(&four);
    EXPECT_EQ(truths(*a, 4), (Bytes{0, 1, 1, 1}));
}

}  // namespace
