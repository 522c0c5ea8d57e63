// Subscripts through index frames: one element, rows, columns, index
// vectors and diagonals, under both index origins, and every refusal with
// the record it names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/runtime/heap.h"
#include "var_support.h"

namespace {

using namespace vartest;

// The 3 x 4 matrix with element (i, j) = 10 i + j, counted from 1.
VarPtr matrix34(int kind = qVar::KIND_PLAIN) {
    VarPtr m = make(kTypeReal, {3, 4}, kind);
    // indexesOf counts from 0 and the added ones shift both digits: idx {1, 2} holds 10 * 2 + 3 =
    // 23, so a wrong element shows in a failure where it came from.
    for (const Dims& idx : indexesOf({3, 4})) setRe(*m, idx, 10.0 * (idx[0] + 1) + (idx[1] + 1));
    return m;
}

// Ownership passes in and out again, so a factory call can be wrapped in place. The label set here
// is what a refusal is expected to report.
VarPtr named(VarPtr v, const char* displayName) {
    v->displayName = displayName;
    return v;
}

// What one subscript call left behind. err and name start as 0 and null, so a call that reports
// nothing reads as a success.
struct Outcome {
    int err = 0;
    const char* name = nullptr;
    VarPtr result;
};

// The target is a fresh record of no chosen shape, so the shape, type and kind checked afterwards
// come from the call. After a refusal its value is expected to be null.
Outcome extract(const qVar& source, const qIndexFrame& frame, int origin) {
    Outcome out;
    out.result.reset(new qVar());
    qVar::extractSubArray(out.result.get(), &source, &frame, origin, &out.err, &out.name);
    return out;
}

// The target is an existing scalar that fetchElement overwrites. It starts at -1, which no element
// of matrix34 (11 to 34) equals, so a call that wrote nothing cannot pass for a good one.
Outcome fetch(const qVar& source, const qIndexFrame& frame, int origin) {
    Outcome out;
    out.result = real(-1);
    qVar::fetchElement(out.result.get(), &source, &frame, origin, &out.err, &out.name);
    return out;
}

// With err 0, expected is the element's value; otherwise it is 1 or 2 for the first or second
// subscript, which the test turns into the name i or j.
struct ElementCase {
    int origin;
    double i, j;
    int err;
    double expected;  // the element, or the subscript that is named
};

TEST(VarSubscript, OneElementAtEitherOriginAndEveryBadIndex) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Both origins reach the same element: (3, 4) from 1 and (2, 3) from 0 give 34. NaN counts as
    // not an integer, the infinities as out of range. Each refused case has a single bad
    // subscript, so one name is right.
    const ElementCase cases[] = {
        {1, 1, 1, 0, 11},    {1, 3, 4, 0, 34},    {1, 2, 3, 0, 23},
        {1, 0, 1, errIndexOutOfRange, 1},          {1, 4, 1, errIndexOutOfRange, 1},
        {1, 1, 5, errIndexOutOfRange, 2},          {1, 2.5, 1, errIndexNotInteger, 1},
        {1, 1, 1.0000001, errIndexNotInteger, 2},  {1, nan, 1, errIndexNotInteger, 1},
        {1, inf, 1, errIndexOutOfRange, 1},        {1, -inf, 1, errIndexOutOfRange, 1},
        {0, 0, 0, 0, 11},    {0, 2, 3, 0, 34},    {0, 3, 0, errIndexOutOfRange, 1},
        {0, -1, 0, errIndexOutOfRange, 1},         {0, 0, 4, errIndexOutOfRange, 2},
    };
    VarPtr m = matrix34();
    for (const ElementCase& c : cases) {
        SCOPED_TRACE("origin " + std::to_string(c.origin) + " (" + std::to_string(c.i) + ", " +
                     std::to_string(c.j) + ")");
        VarPtr i = named(real(c.i), "i");
        VarPtr j = named(real(c.j), "j");
        // The frame holds bare pointers, so i and j must stay alive through both calls below.
        const qIndexFrame frame = frameOf({i.get(), j.get()});
        for (bool viaFetch : {true, false}) {
            Outcome out = viaFetch ? fetch(*m, frame, c.origin) : extract(*m, frame, c.origin);
            EXPECT_EQ(out.err, c.err);
            if (c.err == 0) {
                // A scalar in each place leaves no dimension, so extract has to give a scalar just
                // as fetch does.
                EXPECT_EQ(out.result->dimCount, 0);
                EXPECT_EQ(re(*out.result), c.expected);
            } else {
                EXPECT_STREQ(out.name, c.expected == 1 ? "i" : "j");
            }
        }
    }
}

TEST(VarSubscript, ElementFetchIntoAPooledScalarAllocatesNothing) {
    VarPtr c = make(kTypeComplex, {2, 2, 2});
    setRe(*c, {1, 0, 1}, 5);
    setIm(*c, {1, 0, 1}, -5);
    // Counted from 1, the subscripts 2, 1, 2 name the element set above at {1, 0, 1}.
    VarPtr i = real(2), j = real(1), k = real(2);
    const qIndexFrame frame = frameOf({i.get(), j.get(), k.get()});
    // 9 + 9i differs from the expected 5 - 5i in both parts, so leaving either part unwritten
    // fails.
    VarPtr pooled = complexScalar(9, 9);
    int err = 0;
    const char* name = nullptr;
    // Reset directly before the call, because building the records may allocate and must not
    // count.
    heap::resetCounters();
    qVar::fetchElement(pooled.get(), c.get(), &frame, 1, &err, &name);
    EXPECT_EQ(heap::attempts(), 0u);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(re(*pooled), 5);
    EXPECT_EQ(im(*pooled), -5);
}

TEST(VarSubscript, RefusalsNameTheOffendingRecord) {
    VarPtr m = named(matrix34(), "m");
    VarPtr one = named(real(1), "one");
    VarPtr flag = named(make(kTypeBool, {}), "flag");
    // A type but no value. With name null, the expected "u" has to come from displayName.
    qVar undefinedIndex(kTypeReal);
    undefinedIndex.name = nullptr;
    undefinedIndex.displayName = "u";
    qVar undefinedSource(kTypeReal);
    // Two dimensions match the two subscripts of its case, so the refusal is for the absent value
    // and not for the number of subscripts.
    undefinedSource.dimCount = 2;
    undefinedSource.displayName = "nothing";
    VarPtr table = named(make(kTypeReal, {2, 2}), "table");

    struct Case {
        const char* what;
        const qVar* source;
        qIndexFrame frame;
        int err;
        const char* name;
    };
    // A wrong number of subscripts is charged to the source, a bad subscript to its own record.
    const Case cases[] = {
        {"one subscript for a matrix", m.get(), frameOf({one.get()}), errDimension, "m"},
        {"three subscripts for a matrix", m.get(), frameOf({one.get(), one.get(), one.get()}), errDimension, "m"},
        {"boolean subscript", m.get(), frameOf({one.get(), flag.get()}), errIndexNotInteger, "flag"},
        {"undefined subscript", m.get(), frameOf({&undefinedIndex, one.get()}), errUndefinedVariable, "u"},
        {"undefined source", &undefinedSource, frameOf({one.get(), one.get()}), errUndefinedVariable, "nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool viaFetch : {true, false}) {
            Outcome out = viaFetch ? fetch(*c.source, c.frame, 1) : extract(*c.source, c.frame, 1);
            EXPECT_EQ(out.err, c.err);
            EXPECT_STREQ(out.name, c.name);
        }
    }
    // An index vector must be a vector.
    Outcome out = extract(*m, frameOf({table.get(), nullptr}), 1);
    // The null entry asks for a whole dimension, which is no single element, so this case goes
    // through extract alone.
    EXPECT_EQ(out.err, errDimension);
    EXPECT_STREQ(out.name, "table");
    EXPECT_EQ(out.result->value, nullptr);
}

// rows must not be empty, as rows[0] gives the width. The shape is asserted before the loop
// because re() walks the nesting unchecked; a failed assert leaves this helper but not the calling
// test.
void expectMatrix(const qVar& v, const std::vector<std::vector<double>>& rows) {
    ASSERT_EQ(v.dimCount, 2);
    ASSERT_EQ(v.dims[0], rows.size());
    ASSERT_EQ(v.dims[1], rows[0].size());
    for (std::uint32_t i = 0; i < rows.size(); ++i)
        for (std::uint32_t j = 0; j < rows[i].size(); ++j) EXPECT_EQ(re(v, {i, j}), rows[i][j]) << i << "," << j;
}

void expectVector(const qVar& v, const std::vector<double>& xs) {
    ASSERT_EQ(v.dimCount, 1);
    ASSERT_EQ(v.dims[0], xs.size());
    for (std::uint32_t i = 0; i < xs.size(); ++i) EXPECT_EQ(re(v, {i}), xs[i]) << i;
}

TEST(VarSubscript, RowsColumnsAndIndexVectorsSelectTheirPart) {
    // KIND_MATRIX differs from the default kind of make(), so the checks below can tell whether an
    // array result took over the kind of its source.
    VarPtr m = matrix34(qVar::KIND_MATRIX);
    VarPtr two = real(2);
    // Descending, so the result must follow the order of the vector: row 1 becomes 14, 11.
    VarPtr cols = realVector({4, 1});
    VarPtr v = realVector({1, 3});
    // Equal to v in content but a separate record; the diagonal and pairs cases below differ in
    // nothing else.
    VarPtr w = realVector({1, 3});

    Outcome row = extract(*m, frameOf({two.get(), nullptr}), 1);
    EXPECT_EQ(row.err, 0);
    expectVector(*row.result, {21, 22, 23, 24});
    EXPECT_EQ(row.result->kind, qVar::KIND_MATRIX);
    EXPECT_TRUE(row.result->isTemporary());

    Outcome picked = extract(*m, frameOf({nullptr, cols.get()}), 1);
    expectMatrix(*picked.result, {{14, 11}, {24, 21}, {34, 31}});

    // One record in both places walks the diagonal; two equal records make
    // every pair.
    Outcome diagonal = extract(*m, frameOf({v.get(), v.get()}), 1);
    expectVector(*diagonal.result, {11, 33});
    Outcome pairs = extract(*m, frameOf({v.get(), w.get()}), 1);
    expectMatrix(*pairs.result, {{11, 13}, {31, 33}});

    Outcome whole = extract(*m, frameOf({nullptr, nullptr}), 1);
    expectMatrix(*whole.result, {{11, 12, 13, 14}, {21, 22, 23, 24}, {31, 32, 33, 34}});

    // A single element of a matrix is a plain scalar.
    Outcome element = extract(*m, frameOf({two.get(), two.get()}), 1);
    EXPECT_EQ(element.result->kind, qVar::KIND_PLAIN);
    EXPECT_EQ(re(*element.result), 22);
}

TEST(VarSubscript, IndexVectorsMayRepeatAndFollowTheOrigin) {
    VarPtr vec = realVector({10, 20, 30});
    VarPtr ones = realVector({1, 1, 1});
    expectVector(*extract(*vec, frameOf({ones.get()}), 1).result, {10, 10, 10});

    VarPtr zeroBased = realVector({2, 0});
    // Place 2, then place 0. The result is as long as the index vector, two, and not as long as
    // the source.
    expectVector(*extract(*vec, frameOf({zeroBased.get()}), 0).result, {30, 10});

    // The index vector is a temporary that lives to the end of this statement, which covers the
    // call. Its first index is good, so the 4 alone causes the refusal, and no partial result may
    // remain.
    Outcome past = extract(*vec, frameOf({named(realVector({1, 4}), "past").get()}), 1);
    EXPECT_EQ(past.err, errIndexOutOfRange);
    EXPECT_EQ(past.result->value, nullptr);
}

TEST(VarSubscript, ARepeatedIndexVectorIsCheckedAgainstEachOfItsDimensions) {
    // Index 3 fits the 4 rows but not the 2 columns. A check against the first dimension alone
    // would let the diagonal reach for (3, 3), which does not exist.
    VarPtr tall = make(kTypeReal, {4, 2});
    VarPtr v = named(realVector({1, 3}), "v");
    Outcome out = extract(*tall, frameOf({v.get(), v.get()}), 1);
    EXPECT_EQ(out.err, errIndexOutOfRange);
    EXPECT_STREQ(out.name, "v");
}

TEST(VarSubscript, NestedStringAndComplexArraysKeepTheirType) {
    VarPtr c = make(kTypeComplex, {2, 3, 2});
    for (const Dims& idx : indexesOf({2, 3, 2})) {
        // The digits count from 0 here, unlike matrix34: {1, 1, 0} holds 110 - 110i. The opposite
        // signs show up swapped parts.
        setRe(*c, idx, 100.0 * idx[0] + 10.0 * idx[1] + idx[2]);
        setIm(*c, idx, -(100.0 * idx[0] + 10.0 * idx[1] + idx[2]));
    }
    VarPtr two = real(2);
    Outcome slice = extract(*c, frameOf({nullptr, two.get(), nullptr}), 1);
    // Stops on a refusal, since the reads below walk the value of the result.
    ASSERT_EQ(slice.err, 0);
    EXPECT_EQ(slice.result->type, kTypeComplex);
    ASSERT_EQ(slice.result->dimCount, 2);
    for (std::uint32_t i = 0; i < 2; ++i)
        for (std::uint32_t k = 0; k < 2; ++k) {
            // Subscript 2 is place 1, the middle digit, and its dimension drops out: result {1, 0}
            // must be 100 + 10 + 0 = 110.
            EXPECT_EQ(re(*slice.result, {i, k}), 100.0 * i + 10 + k);
            EXPECT_EQ(im(*slice.result, {i, k}), -(100.0 * i + 10 + k));
        }

    VarPtr s = make(kTypeString, {2, 2});
    setStr(*s, {0, 1}, "ne");
    setStr(*s, {1, 1}, "se");
    Outcome column = extract(*s, frameOf({nullptr, two.get()}), 1);
    EXPECT_EQ(column.result->type, kTypeString);
    EXPECT_EQ(str(*column.result, {0}), "ne");
    EXPECT_EQ(str(*column.result, {1}), "se");

    // One element of a boolean vector is a boolean.
    VarPtr bits = make(kTypeBoolVector, {3});
    // This is the bit that subscript 2 selects; its neighbours keep their zero value, so a shifted
    // read fails.
    setBool(*bits, {1}, 1);
    Outcome bit = extract(*bits, frameOf({two.get()}), 1);
    EXPECT_EQ(bit.err, 0);
    EXPECT_EQ(bit.result->type, kTypeBool);
    EXPECT_EQ(boolAt(*bit.result), 1);
}

}  // namespace
