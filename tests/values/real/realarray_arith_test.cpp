// The real array's arithmetic, tests, comparisons, reductions and products.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "core/runtime/fpstatus.h"
#include "core/runtime/matherr.h"
#include "realarray_fixtures.h"
#include "values/bool/qbool.h"
#include "values/real/qreal.h"

namespace {

using arrays::reals;
using arrays::values;
constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

using FromOp = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);

// Each operator family with operands of different lengths, both ways round
// and with a scalar; the result is made for the longer length and starts
// out holding rubbish, as a recycled temporary may.
TEST(RealArrayArithmetic, ShorterOperandTable) {
    // A missing element counts as zero on either side, so {1, 2} * {5} ends in 2 * 0 = 0 and {1} -
    // {1, 2, 3} in 0 - 3 = -3. A missing exponent gives 1, since x to the power 0 is 1 even for x
    // = 0. A remainder by zero is 0, and otherwise takes the sign of the dividend: -7.5 by 2
    // leaves -1.5. A quotient with a short divisor has its own test below, as it yields infinities
    // and a NaN.
    struct Case {
        const char* what;
        FromOp op;
        std::vector<double> a, b;
        std::vector<double> expected;
    } cases[] = {
        {"sum, b short", &qData::addFrom, {1, 2, 3}, {10}, {11, 2, 3}},
        {"sum, a short", &qData::addFrom, {10}, {1, 2, 3}, {11, 2, 3}},
        {"difference, a short", &qData::subtractFrom, {1}, {1, 2, 3}, {0, -2, -3}},
        {"difference, b short", &qData::subtractFrom, {5, 2, 3}, {1}, {4, 2, 3}},
        {"product, b short", &qData::multiplyFrom, {1, 2}, {5}, {5, 0}},
        {"product, a short", &qData::multiplyFrom, {5}, {1, 2}, {5, 0}},
        {"quotient, a short", &qData::divideFrom, {1}, {1, 2}, {1, 0}},
        {"remainder, b short", &qData::modFrom, {7, 8}, {4}, {3, 0}},
        {"remainder by zero", &qData::modFrom, {7, -7.5}, {0, 2}, {0, -1.5}},
        {"power, b short", &qData::powerFrom, {2, 3, 0}, {3}, {8, 1, 1}},
        {"power, a short", &qData::powerFrom, {2}, {3, 3}, {8, 0}},
    };
    // Each length is passed by address beside its operand, and the result must already have room
    // for the longer one.
    for (const Case& c : cases) {
        const std::uint32_t na = c.a.size(), nb = c.b.size(), n = std::max(na, nb);
        auto a = reals(c.a);
        auto b = reals(c.b);
        auto r = reals(std::vector<double>(n, 99.0));
        (r.get()->*c.op)(a.get(), b.get(), &na, &nb);
        EXPECT_EQ(values(*r, n), c.expected) << c.what;
    }
}

TEST(RealArrayArithmetic, QuotientDividesTheTailByZeroWithTheStatusSet) {
    auto a = reals({1, 2, -3, 0});
    auto b = reals({1});
    const std::uint32_t na = 4, nb = 1;
    auto r = reals({0, 0, 0, 0});
    // Cleared first so that the code read below can only come from this division.
    fpu::clearStatus();
    // Only the first element has a divisor. The others become 2/0 = inf, -3/0 = -inf and 0/0 =
    // NaN.
    r->divideFrom(a.get(), b.get(), &na, &nb);
    EXPECT_EQ(fpu::takeStatusCode(), 2);
    EXPECT_EQ(r->data()[0], 1.0);
    EXPECT_EQ(r->data()[1], kInf);
    EXPECT_EQ(r->data()[2], -kInf);
    EXPECT_TRUE(std::isnan(r->data()[3]));
    // The same rule for the elements a nested array's shorter divisor lacks.
    r->divideByZeroFrom(a.get(), &na);
    EXPECT_EQ(r->data()[1], kInf);
    // Leaves no exception flags behind for the tests that follow.
    fpu::clearStatus();
}

TEST(RealArrayArithmetic, ScalarOperandsAndPowerToZero) {
    auto a = reals({2, 0});
    const std::uint32_t n = 2;
    qReal zero(0), three(3);
    auto r = reals({9, 9});
    mathcall::clearMathError();
    // A scalar operand comes with a null length pointer, and unlike a one-element array it applies
    // to every element: both powers are 1 here, not just the first.
    r->powerFrom(a.get(), &zero, &n, nullptr);
    EXPECT_EQ(values(*r, 2), (std::vector<double>{1, 1}));
    EXPECT_EQ(mathcall::mathErrorFlag, 4);  // pow(0, 0) went through the library
    mathcall::clearMathError();
    // The scalar is the left operand: 3 - 2 = 1 and 3 - 0 = 3.
    r->subtractFrom(&three, a.get(), nullptr, &n);
    EXPECT_EQ(values(*r, 2), (std::vector<double>{1, 3}));
    r->scalarOverArrayFrom(&three, 0, a.get(), 1);
    EXPECT_EQ(r->data()[0], 1.5);
    // 3^2 = 9 and 3^0 = 1, again with the scalar on the left.
    r->scalarPowArrayFrom(&three, 0, a.get(), 2);
    EXPECT_EQ(values(*r, 2), (std::vector<double>{9, 1}));
    auto x = reals({1, 2});
    // In place, {1, 2} becomes {3, 6}, and adding {2, 0} then gives {5, 6}.
    x->multiplyInPlace(&three, &n);
    x->addInPlace(a.get(), &n);
    EXPECT_EQ(values(*x, 2), (std::vector<double>{5, 6}));
}

TEST(RealArrayArithmetic, SumsAreKeptInExtendedPrecision) {
    // 1 + 2^-60 - 1 loses the small term in doubles but not in 80 bits.
    auto a = reals({1.0, std::ldexp(1.0, -60), -1.0});
    const std::uint32_t n = 3;
    qReal sum(0);
    a->sumInto(&n, &sum);
    // 1 + 2^-60 needs 61 significant bits. A double has 53 and the 80-bit format 64, so only the
    // wider running sum still holds the small term when -1 cancels the 1.
    EXPECT_EQ(sum.value, std::ldexp(1.0, -60));
    qReal product(1);
    auto b = reals({1e200, 1e200, 1e-300});
    b->productInto(&n, &product);
    // The partial product 1e400 is beyond a double but within the extended range, and 1e-300
    // brings it back to 1e100. Rounding may leave a few last-place units, hence the tolerant
    // comparison.
    EXPECT_DOUBLE_EQ(product.value, 1e100);
}

TEST(RealArrayArithmetic, FactorialWithItsLimits) {
    // 13! is already too large for 32 bits. -2 and 171 are the failing inputs: 170! is the largest
    // factorial a double can hold. A fraction goes through gamma(x + 1).
    auto a = reals({0, 5, 13, -2, 171, 0.5});
    const std::uint32_t n = 6;
    int err = 0;
    a->factorialInPlace(&n, &err);
    EXPECT_EQ(a->data()[0], 1.0);
    EXPECT_EQ(a->data()[1], 120.0);
    EXPECT_EQ(a->data()[2], 6227020800.0);
    EXPECT_EQ(a->data()[3], 0.0);
    EXPECT_EQ(a->data()[4], 0.0);
    EXPECT_NEAR(a->data()[5], 0.886226925452758, 1e-15);  // gamma(1.5) = sqrt(pi) / 2
    // The valid 0.5 at the end does not reset the code that 171 set.
    EXPECT_EQ(err, 1);  // the last failing element's code
}

// --- sign and domain tests --------------------------------------------------------------------

TEST(RealArrayTests, NegativeZeroIsNotNegativeForTheDomainTest) {
    // Three rules for -0.0 meet here: the whole-array test does not count it as negative, while
    // the scalar and the single-element tests do. Making them agree would change which inputs pass
    // a domain check.
    const std::uint32_t n = 2;
    auto zeros = reals({-0.0, 1});
    EXPECT_EQ(zeros->anyNegative(&n), 0);  // the array's rule
    qReal scalar(-0.0);
    EXPECT_NE(scalar.anyNegative(nullptr), 0);  // the scalar's differs
    EXPECT_NE(zeros->anyNonPositive(&n), 0);
    // A negative subnormal is still negative, so the exception covers the zero alone.
    auto tiny = reals({-1e-310, 1});
    EXPECT_NE(tiny->anyNegative(&n), 0);
    // The element tests: -0.0 is negative and non-positive, not zero.
    EXPECT_TRUE(zeros->isNegativeAt(0) && zeros->isNonPositiveAt(0) && zeros->isNonZeroAt(0));
    EXPECT_FALSE(zeros->isZeroAt(0) || zeros->isNonNegativeAt(0) || zeros->isPositiveAt(0));
    // 1e-320 is about 2024 times the smallest subnormal and fits in the low 32 bits. The element
    // tests therefore take it for zero, and for the same reason see -0.0, whose sign bit is in the
    // high word, as non-zero.
    auto denormal = reals({1e-320});  // its high word is 0
    EXPECT_TRUE(denormal->isZeroAt(0));
    EXPECT_FALSE(denormal->isPositiveAt(0));
}

TEST(RealArrayTests, MagnitudeTestsCountNaNAsOutside) {
    const std::uint32_t n = 1;
    struct Case {
        double x;
        int above, atLeast, below, atMost;
    } cases[] = {{1, 0, 1, 0, 1}, {-1.5, 1, 1, 0, 0}, {0.5, 0, 0, 1, 1}, {kNaN, 1, 1, 0, 0}};
    for (const Case& c : cases) {
        auto a = reals({c.x});
        EXPECT_EQ(a->anyAbsAboveOne(&n), c.above) << c.x;
        EXPECT_EQ(a->anyAbsAtLeastOne(&n), c.atLeast) << c.x;
        EXPECT_EQ(a->anyAbsBelowOne(&n), c.below) << c.x;
        EXPECT_EQ(a->anyAbsAtMostOne(&n), c.atMost) << c.x;
    }
}

// --- comparisons -------------------------------------------------------------------------------

TEST(RealArrayCompare, MissingElementsCountAsZero) {
    using Op = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);
    // The operands keep their order, so greaterFrom(a, b) asks a > b, and the result has the
    // longer length. In the row [1, -0.0] < [2] the second element is true although -0.0 equals 0:
    // against a missing element only the sign test is applied, and that counts -0.0 as negative.
    struct Case {
        const char* what;
        Op op;
        std::vector<double> a, b;
        std::vector<int> expected;
    } cases[] = {
        {"[1] > [0, 0]", &qData::greaterFrom, {1}, {0, 0}, {1, 0}},
        {"[1] >= [0, 0]", &qData::greaterOrEqualFrom, {1}, {0, 0}, {1, 1}},
        {"[0, 0] > [1]", &qData::greaterFrom, {0, 0}, {1}, {0, 0}},
        {"[1, 2] > [0]", &qData::greaterFrom, {1, 2}, {0}, {1, 1}},
        {"[1, -0.0] < [2]", &qData::lessFrom, {1, -0.0}, {2}, {1, 1}},
        {"[1] <= [0, -3]", &qData::lessOrEqualFrom, {1}, {0, -3}, {0, 0}},
        {"[1, 0] == [1]", &qData::equalFrom, {1, 0}, {1}, {1, 1}},
        {"[1] != [1, 0, 5]", &qData::notEqualFrom, {1}, {1, 0, 5}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const std::uint32_t na = c.a.size(), nb = c.b.size(), n = std::max(na, nb);
        auto a = reals(c.a);
        auto b = reals(c.b);
        auto r = std::make_unique<qBoolArray>(n);
        // Filled with 7, neither true nor false, so an element that is never written shows up in
        // the comparison.
        std::fill(r->data(), r->data() + n, 7);
        (r.get()->*c.op)(a.get(), b.get(), &na, &nb);
        EXPECT_EQ(arrays::truths(*r, n), c.expected) << c.what;
    }
}

TEST(RealArrayCompare, ScalarOperandsUseTheFirstOperandsTest) {
    auto a = reals({1, 2, 3});
    const std::uint32_t n = 3;
    qReal two(2);
    qBoolArray r(3);
    // Here the scalar is on the left: 2 > 1 is true, 2 > 2 and 2 > 3 are false.
    r.greaterFrom(&two, a.get(), nullptr, &n);
    EXPECT_EQ(arrays::truths(r, 3), (std::vector<int>{1, 0, 0}));
    r.lessOrEqualFrom(a.get(), &two, &n, nullptr);
    EXPECT_EQ(arrays::truths(r, 3), (std::vector<int>{1, 1, 0}));
    EXPECT_EQ(a->containsValue(&two, &n), 1);
    // The array's element is on the left: a[2] = 3 is greater than 2.
    EXPECT_EQ(a->isGreaterAt(&two, 2), 1);
}

// --- searching and sorting -------------------------------------------------------------------------

TEST(RealArraySearch, IndexOfMatchesWithinOneUnitOfTheLastPlace) {
    const double above = std::nextafter(1.0, 2.0), below = std::nextafter(1.0, 0.0);
    // The tolerance scales with the value. 1.1 + 2.2 is one step above 3.3, a relative gap of
    // about 1.35e-16, and matches. Next to 1.0 the step up is 2.2e-16 and fails, while the step
    // down is only 1.1e-16 and passes, so index 3 wins over 2.
    auto a = reals({0.1, 1.1 + 2.2, above, below, -0.0});
    const std::uint32_t n = 5;
    qReal v(3.3);
    EXPECT_EQ(a->indexOf(&n, &v), 1u);
    qReal one(1.0);
    EXPECT_EQ(a->indexOf(&n, &one), 3u);  // the next double above differs by 2^-52
    qReal zero(0.0);
    EXPECT_EQ(a->indexOf(&n, &zero), 4u);  // zero matches only a zero, of either sign
    qReal absent(42);
    std::uint32_t out = 0;
    a->indexOfInto(&n, &absent, &out);
    // A value that is not found is reported as the array's length, 5, which is one past the last
    // valid index.
    EXPECT_EQ(out, 5u);
}

TEST(RealArraySearch, ExtremesTakeTheFirstAndPassOverNaN) {
    const std::uint32_t n = 4;
    // The NaN comes first so that it would spoil a search that simply starts from element 0. Of
    // the two threes the earlier index is reported.
    auto a = reals({kNaN, 1, 3, 3});
    EXPECT_EQ(a->indexOfMax(&n), 2u);
    EXPECT_EQ(a->indexOfMin(&n), 1u);
    double lo = 0, hi = 0;
    a->minMax(&n, &lo, &hi);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 3);
    qReal seed(2);
    a->maxInto(&n, &seed);
    EXPECT_EQ(seed.value, 3);
    // seed enters this call holding the 3 left by maxInto.
    a->minInto(&n, &seed);
    EXPECT_EQ(seed.value, 1);
}

TEST(RealArraySearch, RangeWithErrorBars) {
    auto a = reals({1, 5, 2});
    auto e = reals({2, 4});  // the third element has no error bar: 0
    const std::uint32_t n = 3, ne = 2;
    double lo = 0, hi = 0;
    a->minMaxWithErrors(&n, e.get(), &ne, &lo, &hi);
    // An error bar is the full length, half on each side: 1 - 2/2 = 0 and 5 + 4/2 = 7.
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 7);
    qReal bar(1);
    a->minMaxWithErrors(&n, &bar, nullptr, &lo, &hi);
    // The scalar bar applies to every element: 1 - 0.5 and 5 + 0.5.
    EXPECT_EQ(lo, 0.5);
    EXPECT_EQ(hi, 5.5);
}

TEST(RealArraySort, AscendingWithNaNLastAndEqualKeysTogether) {
    auto a = reals({3, kNaN, -1, 0.0, 2, -0.0, 2, kNaN, -kInf});
    const std::uint32_t n = 9;
    auto r = reals(std::vector<double>(9, 5.0));
    // The copying sort has to run first, because sortInPlace then overwrites its source.
    r->sortFrom(a.get(), &n);
    a->sortInPlace(&n);
    for (const qRealArray* s : {a.get(), r.get()}) {
        const double* p = s->data();
        EXPECT_EQ(p[0], -kInf);
        EXPECT_EQ(p[1], -1);
        // The input has 0.0 before -0.0, so the sort must order the two zeros by sign. The bits
        // are compared because == cannot tell them apart.
        EXPECT_TRUE(arrays::sameBits(p[2], -0.0));
        EXPECT_TRUE(arrays::sameBits(p[3], 0.0));
        EXPECT_EQ(p[4], 2);
        EXPECT_EQ(p[5], 2);
        EXPECT_EQ(p[6], 3);
        EXPECT_TRUE(std::isnan(p[7]) && std::isnan(p[8]));
    }
}

TEST(RealArraySearch, FindTrueShrinksToThePositions) {
    auto mask = arrays::bools({0, 1, 0, 1});
    std::uint32_t dims[] = {4};
    auto a = reals({9, 9, 9, 9});
    // dims is read as the mask's length and written back as the number of true elements, here from
    // 4 to 2. The positions count from zero.
    a->findTrueFrom(dims, mask.get());
    EXPECT_EQ(dims[0], 2u);
    EXPECT_EQ(values(*a, 2), (std::vector<double>{1, 3}));
    auto none = arrays::bools({0, 0});
    std::uint32_t two[] = {2};
    auto b = reals({9, 9});
    b->findTrueFrom(two, none.get());
    EXPECT_EQ(two[0], 0u);
    EXPECT_TRUE(b->isValid());  // one element stays allocated
}

// --- products -------------------------------------------------------------------------------------

TEST(RealArrayProducts, VectorTimesMatrixAndMatrixTimesVector) {
    arrays::qTestMatrix m{{1, 2, 3}, {4, 5, 6}};  // 2 x 3
    auto v2 = reals({1, -1});
    auto v3 = reals({1, 0, 2});
    const std::uint32_t dimsM[] = {2, 3}, n2 = 2, n3 = 3;
    auto row = reals({9, 9, 9});
    // The last argument is 1 with the vector on the left and 2 with it on the right. The first
    // column gives 1*1 - 1*4 = -3.
    row->matrixMultiplyFrom(v2.get(), &m, &n2, dimsM, 1);
    EXPECT_EQ(values(*row, 3), (std::vector<double>{-3, -3, -3}));
    auto col = reals({9, 9});
    // The first row gives 1*1 + 2*0 + 3*2 = 7, the second 4 + 0 + 12 = 16.
    col->matrixMultiplyFrom(&m, v3.get(), dimsM, &n3, 2);
    EXPECT_EQ(values(*col, 2), (std::vector<double>{7, 16}));
}

TEST(RealArrayProducts, MismatchedShapesNeverReadPastAnOperand) {
    // No error word here (the interpreter matches the sizes); should they
    // differ, the missing elements count as zero and a missing row too.
    arrays::qTestMatrix m{{1, 2}, {3, 4}};
    const std::uint32_t dimsM[] = {2, 2}, tooLong = 3, tooShort = 1;
    auto v = reals({1, 1, 1});
    auto r = reals({9, 9});
    // The vector claims three elements but the matrix has two rows, so the third adds nothing: 1 +
    // 3 = 4 and 2 + 4 = 6.
    r->matrixMultiplyFrom(v.get(), &m, &tooLong, dimsM, 1);
    EXPECT_EQ(values(*r, 2), (std::vector<double>{4, 6}));
    // The length passed in decides, not the storage: only v[0] takes part, which leaves the first
    // column.
    r->matrixMultiplyFrom(&m, v.get(), dimsM, &tooShort, 2);
    EXPECT_EQ(values(*r, 2), (std::vector<double>{1, 3}));
    const std::uint32_t threeRows[] = {3, 2};
    auto c = reals({9, 9, 9});
    // The dimensions announce a third row, for which getElementAt returns null, so its result is
    // 0. The vector's third element has no column and is left out: 1 + 2 = 3 and 3 + 4 = 7.
    c->matrixMultiplyFrom(&m, v.get(), threeRows, &tooLong, 2);
    EXPECT_EQ(values(*c, 3), (std::vector<double>{3, 7, 0}));
}

}  // namespace
