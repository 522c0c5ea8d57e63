// Nested arrays: element-wise operations handed to the rows, operands of
// different lengths, comparisons, logic, searches, root searches and the
// text forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "values/bool/boolarray.h"
#include "values/bool/qbool.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"
#include "dataarray_support.h"

using nestedtest::Array;
using nestedtest::Dims;

namespace {

// Returns a new array that the caller owns; the tests hold it in a unique_ptr.
Array* matrix(Dims dims, std::vector<double> values, int type = kTypeReal) {
    auto* a = new Array(std::move(dims), type);
    a->set(values);
    return a;
}

// Flattens the flags leaf by leaf into doubles, so that results compare directly with literal
// vectors in nesting order.
std::vector<double> bools(const Array& a) {
    std::vector<double> out;
    for (qData* leaf : a.leaves())
        for (std::uint32_t j = 0; j < a.rowLength(); ++j) out.push_back(leaf->getBoolAt(j));
    return out;
}

const double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(DataArrayRows, ShorterOperandsCountAsZero) {
    using Op = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);
    // One operation with two operands of possibly different row counts. The expected values are
    // for a 2 x 2 result, the longer of the two shapes.
    struct Case {
        const char* what;
        Op op;
        Dims dimsA;
        std::vector<double> a;
        Dims dimsB;
        std::vector<double> b;
        std::vector<double> want;
    };
    const double halfPi = 1.5707963267948966;
    // Rows that one operand lacks are read as zeros. Subtracting with a short first operand gives
    // 0 - 5 = -5, dividing by a missing row gives 3 / 0 = infinity, and raising to a missing
    // exponent gives 3^0 = 1. In the mod case the first row is 7 mod 4 = 3 and 8 mod 5 = 3, and
    // the missing row stays 0 mod 6 = 0.
    const Case cases[] = {
        {"add", &qData::addFrom, {2, 2}, {1, 2, 3, 4}, {1, 2}, {10, 20}, {11, 22, 3, 4}},
        {"add, b longer", &qData::addFrom, {1, 2}, {10, 20}, {2, 2}, {1, 2, 3, 4}, {11, 22, 3, 4}},
        {"subtract", &qData::subtractFrom, {1, 2}, {1, 2}, {2, 2}, {1, 1, 5, 6}, {0, 1, -5, -6}},
        {"multiply", &qData::multiplyFrom, {2, 2}, {1, 2, 3, 4}, {1, 2}, {5, 6}, {5, 12, 0, 0}},
        {"mod", &qData::modFrom, {1, 2}, {7, 8}, {2, 2}, {4, 5, 6, 7}, {3, 3, 0, 0}},
        {"divide", &qData::divideFrom, {2, 2}, {1, 2, 3, 4}, {1, 2}, {1, 1}, {1, 2, kInf, kInf}},
        {"power", &qData::powerFrom, {2, 2}, {2, 2, 3, 3}, {1, 2}, {1, 1}, {2, 2, 1, 1}},
        {"atan2", &qData::atan2From, {2, 2}, {1, 1, -3, 0}, {1, 2}, {1, -1}, {std::atan2(1.0, 1.0), std::atan2(1.0, -1.0), halfPi, halfPi}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Array> a(matrix(c.dimsA, c.a)), b(matrix(c.dimsB, c.b));
        // The result is a recycled temporary full of an earlier value: every
        // entry must be written.
        Array result({2, 2}, kTypeReal);
        result.set({99, 99, 99, 99});
        ((*result.get()).*c.op)(a->get(), b->get(), a->d(), b->d());
        const std::vector<double> got = result.re();
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            // The difference of two infinities is NaN, which no tolerance can judge, so infinite
            // results are compared for equality.
            if (std::isinf(c.want[i]))
                EXPECT_EQ(got[i], c.want[i]) << c.what << " at " << i;
            else
                EXPECT_NEAR(got[i], c.want[i], 1e-15) << c.what << " at " << i;
        }
    }
}

TEST(DataArrayRows, AScalarOperandServesEveryRow) {
    std::unique_ptr<Array> a(matrix({2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}));
    qReal ten(10.0);
    Array left({2, 2, 2}, kTypeReal), right({2, 2, 2}, kTypeReal);
    // A null dimension pointer goes with the scalar operand. Running both orders shows that the
    // operands are not swapped on the way to the rows: 10 - 1 = 9 on the left, 1 - 10 = -9 on the
    // right.
    left->subtractFrom(&ten, a->get(), nullptr, a->d());
    right->subtractFrom(a->get(), &ten, a->d(), nullptr);
    EXPECT_EQ(left.re(), (std::vector<double>{9, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(right.re(), (std::vector<double>{-9, -8, -7, -6, -5, -4, -3, -2}));
}

TEST(DataArrayRows, ForwardedOperationsReachEveryLeaf) {
    std::unique_ptr<Array> a(matrix({2, 2, 2}, {1, 4, 9, 16, 25, 36, 49, 64}));
    Array r({2, 2, 2}, kTypeReal);
    r->sqrtFrom(a->get(), a->d());
    EXPECT_EQ(r.re(), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
    r->negateInPlace(r.d());
    // Source and result are the same array here. Rounding goes to multiples of 4 with halves away
    // from zero: -2 is half a step and becomes -4, -6 becomes -8, and -1 becomes a zero. The sign
    // of that zero is not checked, since -0.0 equals 0.0.
    r->roundFrom(r.get(), r.d(), 4.0);
    EXPECT_EQ(r.re(), (std::vector<double>{-0.0, -4, -4, -4, -4, -8, -8, -8}));
    // Adds the original squares to the rounded values, for example 4 + -4 = 0 and 64 + -8 = 56.
    r->addInPlace(a.get()->get(), r.d());
    EXPECT_EQ(r.re(), (std::vector<double>{1, 0, 5, 12, 21, 28, 41, 56}));
    const double seven = 7.0;
    r->fillReal(r.d(), &seven);
    EXPECT_EQ(r.re(), std::vector<double>(8, 7.0));

    // A stopping code in the word does not keep the rows from running.
    int err = 36;
    // Each entry is 7, so a row that was skipped would still show 7 instead of 7! = 5040.
    r->factorialInPlace(r.d(), &err);
    EXPECT_EQ(r.re(), std::vector<double>(8, 5040.0));
    EXPECT_EQ(err, 36);

    qReal sum(0.0);
    a->get()->sumInto(a->d(), &sum);
    EXPECT_EQ(sum.getReal(), 204.0);
    // Both bounds start at 0, below every value in the array. The expected minimum of 1 therefore
    // shows that the starting value is replaced and not taken into the comparison.
    double lo = 0, hi = 0;
    a->get()->minMax(a->d(), &lo, &hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 64.0);
}

TEST(DataArrayRows, AssignmentTakesTheMaskRowByRow) {
    std::unique_ptr<Array> src(matrix({2, 3}, {1, 2, 3, 4, 5, 6}));
    Array mask({2, 3}, kTypeBool);
    const char t = 1;
    // The mask is set at (0,1) and (1,2) only, a different column in each row, so using the first
    // mask row for both rows would be noticed.
    mask.leaves()[0]->setBoolAt(1, &t);
    mask.leaves()[1]->setBoolAt(2, &t);
    // Sense 0 copies the entries whose mask is set, sense 1 those whose mask is clear. Entries not
    // copied keep the zero of the new array.
    for (int sense : {0, 1}) {
        Array r({2, 3}, kTypeReal);
        r->assignFrom(src->get(), r.d(), mask.get(), sense);
        const std::vector<double> want =
            sense == 0 ? std::vector<double>{0, 2, 0, 0, 0, 6} : std::vector<double>{1, 0, 3, 4, 5, 0};
        EXPECT_EQ(r.re(), want);
    }
}

TEST(DataArrayRows, MissingRowsCompareWithZero) {
    // a > b, b with a third row: true exactly where that row is negative.
    std::unique_ptr<Array> a(matrix({2, 2}, {1, 5, 3, 3})), b(matrix({3, 2}, {0, 6, 3, 2, -1, 0}));
    Array r({3, 2}, kTypeBool);
    // The third row compares 0 > -1, which is true, and 0 > 0, which is false.
    r->greaterFrom(a->get(), b->get(), a->d(), b->d());
    EXPECT_EQ(bools(r), (std::vector<double>{1, 0, 0, 1, 1, 0}));
    Array eq({3, 2}, kTypeBool);
    // In the missing row only the stored 0 equals the implied zero. In the shared rows only 3 == 3
    // matches.
    eq->equalFrom(a->get(), b->get(), a->d(), b->d());
    EXPECT_EQ(bools(eq), (std::vector<double>{0, 0, 1, 0, 0, 1}));
    Array le({3, 2}, kTypeBool);
    // The operands change places here, so the longer one comes first and the missing row is on the
    // right: -1 <= 0 and 0 <= 0 are both true.
    le->lessOrEqualFrom(b->get(), a->get(), b->d(), a->d());
    EXPECT_EQ(bools(le), (std::vector<double>{1, 0, 1, 1, 1, 1}));
}

TEST(DataArrayRows, LogicWithAScalarFollowsItsTruth) {
    Array m({2, 2}, kTypeBool);
    const char t = 1;
    m.leaves()[0]->setBoolAt(0, &t);
    m.leaves()[1]->setBoolAt(1, &t);
    const std::vector<double> original = {1, 0, 0, 1}, negated = {0, 1, 1, 0}, all = {1, 1, 1, 1}, none = {0, 0, 0, 0};
    using Op = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);
    struct Case {
        Op op;
        bool truth;
        std::vector<double> want;
    };
    // Each operator meets both truth values. A true scalar leaves the matrix alone under and,
    // fills it under or and flips it under xor; a false one clears it under and, and keeps it
    // under the other two.
    for (const Case& c : {Case{&qData::andFrom, true, original}, Case{&qData::andFrom, false, none},
                          Case{&qData::orFrom, true, all}, Case{&qData::orFrom, false, original},
                          Case{&qData::xorFrom, true, negated}, Case{&qData::xorFrom, false, original}}) {
        qBool s(c.truth ? 1 : 0);
        // The scalar is tried on either side, and the null dimension pointer moves with it.
        for (bool scalarFirst : {true, false}) {
            Array r({2, 2}, kTypeBool);
            // Set at (0,1), where the matrix is 0. The cases that expect 0 there fail if a
            // shortcut for the scalar returns without writing the row.
            const char junk = 1;
            r.leaves()[0]->setBoolAt(1, &junk);  // an earlier value in a recycled result
            if (scalarFirst)
                ((*r.get()).*c.op)(&s, m.get(), nullptr, m.d());
            else
                ((*r.get()).*c.op)(m.get(), &s, m.d(), nullptr);
            EXPECT_EQ(bools(r), c.want) << c.truth << scalarFirst;
        }
    }
}

TEST(DataArrayRows, IndexOfGivesAFullIndexAndTestsLookAtEveryRow) {
    std::unique_ptr<Array> a(matrix({3, 4}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    std::uint32_t out[2] = {99, 99};
    qReal six(6.0), absent(42.0);
    // The value 6 sits in row 1, column 2, so one index per dimension is written.
    a->get()->indexOfInto(a->d(), &six, out);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 2u);
    a->get()->indexOfInto(a->d(), &absent, out);
    // A miss is reported by a first index equal to the row count, here 3. The second index is not
    // checked in that case.
    EXPECT_EQ(out[0], 3u);
    EXPECT_TRUE(a->get()->containsValue(&six, a->d()));
    EXPECT_FALSE(a->get()->containsValue(&absent, a->d()));
    EXPECT_FALSE(a->get()->anyNegative(a->d()));
    EXPECT_TRUE(a->get()->anyNonPositive(a->d()));  // the 0 in the first row
    // The negative value goes into the last row, so a test that stopped after the first row would
    // miss it.
    a->leaves()[2]->getRealBuffer()[3] = -1.0;
    EXPECT_TRUE(a->get()->anyNegative(a->d()));
    EXPECT_TRUE(a->get()->isReal(a->d()));
}

namespace {

// A row whose root search stores a scripted code, to watch how the nesting
// treats the error word between rows.
class ScriptedRootRow : public qData {
public:
    explicit ScriptedRootRow(int code) : code_(code) {}
    void findRootInPlace(qFunctionEvaluator*, const std::uint32_t*, double, int* err) override {
        // Records the error word as the row receives it, before its own code is stored, so the
        // test can see what earlier rows passed on.
        seen = *err;
        ran = true;
        valueerror::store(err, code_);
    }
    // No code used here is -1, so this value marks a row that was never entered.
    int seen = -1;
    bool ran = false;

private:
    int code_;
};

}  // namespace

TEST(DataArrayRows, RootSearchesRunEveryRowAndKeepTheWorstCode) {
    struct Case {
        int entry;
        std::vector<int> codes;
        int want;
    };
    // A 3 must survive later rows that report nothing, and a code present on entry (the 2) must
    // survive clean rows. A 26 replaces an earlier 3, while a 3 after 36 changes nothing.
    for (const Case& c : {Case{0, {0, 3, 0}, 3}, Case{0, {3, 0, 3}, 3}, Case{0, {0, 0, 0}, 0},
                          Case{2, {0, 0, 0}, 2}, Case{0, {3, 26, 0}, 26}, Case{0, {36, 3, 0}, 36}}) {
        qDataArray a(3);
        std::vector<ScriptedRootRow*> rows;
        for (std::uint32_t i = 0; i < 3; ++i) {
            // The array holds the rows from here on; rows only keeps a second pointer to each, so
            // the checks below have to run before a.release(dims).
            rows.push_back(new ScriptedRootRow(c.codes[i]));
            a.setElementAt(i, rows.back());
        }
        const std::uint32_t dims[] = {3, 1};
        int err = c.entry;
        a.findRootInPlace(nullptr, dims, 1e-9, &err);
        EXPECT_EQ(err, c.want);
        // Every row must have run, even after one that reported 36.
        for (ScriptedRootRow* row : rows) {
            EXPECT_TRUE(row->ran);
            EXPECT_NE(row->seen, 3) << "a row must not start with the previous row's 3";
        }
        a.release(dims);
    }
}

TEST(DataArrayRows, TextFormsEndEveryRow) {
    std::unique_ptr<Array> a(matrix({2, 2}, {1, 2, 3, 4}));
    std::ostringstream out;
    const int width = 0;
    a->get()->formatToStream(a->d(), out, &width, nullptr);
    // A blank follows each number and a carriage return follows each row, the last one included.
    EXPECT_EQ(out.str(), "1 2 \r3 4 \r");
    std::unique_ptr<Array> cube(matrix({2, 1, 1}, {5, 6}));
    std::ostringstream deeper;
    cube->get()->formatToStream(cube->d(), deeper, &width, nullptr);
    // Each further level of nesting adds its own carriage return: one ends the row, the second
    // ends the plane.
    EXPECT_EQ(deeper.str(), "5 \r\r6 \r\r");
    // Four doubles of 8 bytes; the nesting itself is not counted.
    EXPECT_EQ(a->get()->byteSize(a->d()), 32u);
}

TEST(DataArrayRows, InterpolationBuildsItsTableOnceForEveryRow) {
    const double xs[] = {0, 1, 2}, ys[] = {0, 10, 40}, unordered[] = {0, 2, 1};
    std::unique_ptr<Array> points(matrix({2, 2}, {0.5, 1.5, 2, 3}));
    Array r({2, 2}, kTypeReal);
    int err = 0;
    // The table is given as y values, x values and their count. At 1.5 the result is 10 + 0.5 * 30
    // = 25, and at 3 the last slope of 30 is carried on from 40 to 70.
    r->interpolateLinearFrom(ys, xs, 3, points->get(), r.d(), &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(r.re(), (std::vector<double>{5, 25, 40, 70}));  // past the end: the last segment goes on
    r.set({1, 1, 1, 1});
    // The x values are not ascending, so the spline is refused with code 5, and the points in r
    // must stay as they were.
    r->interpolateSplineInPlace(ys, unordered, 3, r.d(), &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(r.re(), (std::vector<double>{1, 1, 1, 1}));
}

TEST(DataArrayRows, OuterOperationsCombineEachScalarWithTheVector) {
    qRealArray s(3), v(2);
    for (int i = 0; i < 3; ++i) s.data()[i] = i + 1;
    v.data()[0] = 10;
    v.data()[1] = 20;
    Array r({3, 2}, kTypeReal);
    // Row i of the result is s[i] combined with all of v, so the first row is 1 - 10 = -9 and 1 -
    // 20 = -19. The flat operands come with plain lengths in place of dimension lists.
    r->scalarMinusArrayFrom(&s, 3, &v, 2);
    EXPECT_EQ(r.re(), (std::vector<double>{-9, -19, -8, -18, -7, -17}));
    // Written over the previous result, so no entry may depend on what r held before.
    r->scalarTimesArrayFrom(&s, 3, &v, 2);
    EXPECT_EQ(r.re(), (std::vector<double>{10, 20, 20, 40, 30, 60}));
}

TEST(DataArrayRows, StringOperationsTakeEachOperandRowByRow) {
    Array words({2, 2}, kTypeString), starts({2, 2}, kTypeReal), r({2, 2}, kTypeString);
    const char* text[] = {"hello", "world", "nested", "arrays"};
    for (int i = 0; i < 4; ++i) words.leaves()[i / 2]->setStringAt(i % 2, text[i]);
    starts.set({0, 1, 2, 3});
    qReal two(2.0);
    // Words and start positions are both nested and advance together, while the length is a scalar
    // with null dimensions. Starts count from zero: "world" from 1 gives "or", "arrays" from 3
    // gives "ay".
    r->substringFrom(words.get(), starts.get(), &two, words.d(), starts.d(), nullptr);
    std::vector<std::string> got;
    for (qData* leaf : r.leaves())
        for (std::uint32_t j = 0; j < 2; ++j) got.push_back(leaf->getStringAt(j));
    EXPECT_EQ(got, (std::vector<std::string>{"he", "or", "st", "ay"}));
}
