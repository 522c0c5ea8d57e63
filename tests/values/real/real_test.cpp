/*
 * Checks the operations of qReal, which holds one double in its value field, against exact
 * results, high-precision references and expected error codes. Operations mostly come in two
 * shapes: an in-place form that takes its operand from the object and overwrites it, and a From
 * form that reads separate sources; many tests run both on the same input and compare the results.
 * Small helper sources supply complex numbers, vectors and matrix rows through the qData
 * interface. Error codes come back through an int that the caller clears, while the random
 * generator, the math error flag and forced heap failures are state outside the objects, so the
 * order of calls around them matters.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "core/runtime/crandom.h"
#include "core/runtime/heap.h"
#include "core/runtime/matherr.h"
#include "values/bool/qbool.h"
#include "values/real/qreal.h"
#include "values/string/str.h"
#include "values/support/table_evaluator.h"
#include "values/support/test_vector.h"

// Reference values marked "mpmath" were computed with mpmath 1.2.1 at 60
// digits (Debian's /usr/bin/python3) at the double argument shown and
// rounded to the nearest double.

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// One dimension of extent 1, the shape of a single number. It is passed wherever a method wants
// dimensions, and byteSize gives 8 for it, the size of one double.
const std::uint32_t kDims[] = {1};

// Comparing bit patterns tells -0.0 from 0.0, which == does not, and lets two NaNs with the same
// pattern count as equal.
std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// How many doubles lie between a and b (0 when equal, same sign assumed).
std::uint64_t ulpsApart(double a, double b) {
    // Doubles of one sign are ordered like their bit patterns read as integers, so the difference
    // counts the steps: 1.0 and 1.0000000000000002 are 1 apart. The larger is reduced by the
    // smaller because an unsigned difference would otherwise wrap. Opposite signs give a huge
    // number, 2^63 for 0.0 against -0.0, so a wrong sign fails any small limit.
    const std::uint64_t ua = bits(a), ub = bits(b);
    return ua > ub ? ua - ub : ub - ua;
}

// A complex number as a source: the real result classes read it through
// getReal and getImag.
class qPair : public qData {
public:
    qPair(double re, double im) : re_(re), im_(im) {}
    long double getReal() const override { return re_; }
    long double getImag() const override { return im_; }

private:
    double re_, im_;
};

// A matrix: rows that are real vectors, as a nested array hands them out.
class qRows : public qData {
public:
    // Builds one vector object per row, each with its own length, so the caller must keep the rows
    // equal to the dimensions it passes later.
    explicit qRows(const std::vector<std::vector<double>>& rows) {
        for (const auto& r : rows) {
            rows_.push_back(std::make_unique<qTestVector>(static_cast<std::uint32_t>(r.size())));
            for (std::uint32_t i = 0; i < r.size(); ++i) rows_.back()->setRealAt(i, &r[i]);
        }
    }
    // The pointer is borrowed: the row belongs to rows_ and dies with this object. The index is
    // not checked, so the dimensions given to a method must not exceed the rows stored.
    qData* getElementAt(std::uint32_t i) const override { return rows_[i].get(); }

private:
    std::vector<std::unique_ptr<qTestVector>> rows_;
};

// The caller owns the result and must keep it alive while a method reads it through get().
std::unique_ptr<qTestVector> vectorOf(const std::vector<double>& v) {
    auto out = std::make_unique<qTestVector>(static_cast<std::uint32_t>(v.size()));
    for (std::uint32_t i = 0; i < v.size(); ++i) out->setRealAt(i, &v[i]);
    return out;
}

TEST(RealFactories, MakeZeroOrCopyAndReportAFailedAllocation) {
    qReal x(2.5);
    int err = 0;
    // Both factories return a new object that the caller must delete, hence the unique_ptr. They
    // differ in the value: the first starts at 0, the clone carries 2.5.
    std::unique_ptr<qData> fresh(x.newOfSameType(kDims, &err));
    std::unique_ptr<qData> copy(x.clone(kDims, &err));
    ASSERT_TRUE(fresh && copy);
    EXPECT_EQ(fresh->getReal(), 0.0L);
    EXPECT_EQ(copy->getReal(), 2.5L);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(x.byteSize(kDims), 8u);
    // A single number answers as its own element even at index 7, so it can stand where a vector
    // is read element by element.
    EXPECT_EQ(x.getElementAt(7), &x);
    EXPECT_EQ(x.getStorage(), &x.value);

    // The guard works until the end of its scope, so it comes after the allocations that have to
    // succeed. With it alive, clone returns null and reports 36 through err.
    heap::FailureGuard failing(0);
    EXPECT_EQ(x.clone(kDims, &err), nullptr);
    EXPECT_EQ(err, 36);
}

TEST(RealSignTests, ReadTheHighWordOnly) {
    // positive, non-negative, negative, non-positive, zero, non-zero,
    // anyNegative, anyNonPositive
    struct Case {
        double x;
        int expected[8];
    };
    // The results follow from the upper 32 bits alone. For -0.0 they are 0x80000000, with the sign
    // bit set, so it counts as negative and as non-zero, unlike 0.0. The smallest denormal has
    // only its lowest bit set, so its upper half is 0 and it passes for zero.
    const Case cases[] = {
        {1.0, {1, 1, 0, 0, 0, 1, 0, 0}},
        {0.0, {0, 1, 0, 1, 1, 0, 0, 1}},
        {-0.0, {0, 0, 1, 1, 0, 1, 1, 1}},
        {-2.0, {0, 0, 1, 1, 0, 1, 1, 1}},
        {4.9406564584124654e-324, {0, 1, 0, 1, 1, 0, 0, 1}},  // high word 0: a zero
    };
    for (const Case& c : cases) {
        // Names the current row in a failure message, since the same checks run for each row.
        SCOPED_TRACE(c.x);
        const qReal x(c.x);
        const int got[8] = {x.isPositiveAt(0), x.isNonNegativeAt(0), x.isNegativeAt(0), x.isNonPositiveAt(0),
                            x.isZeroAt(0),     x.isNonZeroAt(0),     x.anyNegative(kDims), x.anyNonPositive(kDims)};
        // Both sides are reduced to true or false, so a test may return any non-zero number for
        // yes.
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k] != 0, c.expected[k] != 0) << "test " << k;
    }
}

TEST(RealDomainTests, CountANaNAsOutsideTheUnitInterval) {
    // atMostOne, belowOne, aboveOne, atLeastOne
    struct Case {
        double x;
        int expected[4];
    };
    // The tests look at the magnitude, so -1.5 counts as above one. At exactly 1.0 or -1.0 only
    // the two inclusive tests hold. A NaN answers like a number above one, so a caller looking for
    // arguments outside the interval finds it too.
    const Case cases[] = {
        {0.5, {1, 1, 0, 0}}, {1.0, {1, 0, 0, 1}}, {-1.0, {1, 0, 0, 1}}, {-1.5, {0, 0, 1, 1}}, {kNaN, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const qReal x(c.x);
        EXPECT_EQ(x.anyAbsAtMostOne(kDims) != 0, c.expected[0] != 0);
        EXPECT_EQ(x.anyAbsBelowOne(kDims) != 0, c.expected[1] != 0);
        EXPECT_EQ(x.anyAbsAboveOne(kDims) != 0, c.expected[2] != 0);
        EXPECT_EQ(x.anyAbsAtLeastOne(kDims) != 0, c.expected[3] != 0);
    }
}

TEST(RealAssignment, FollowsTheMaskAndItsSense) {
    const qReal src(7.0);
    const qBool yes(1), no(0);
    struct Case {
        const qData* mask;
        int sense;
        double expected;
    };
    // The copy takes place when the truth of the mask differs from the sense: sense 0 copies where
    // the mask is true, sense 1 where it is false. For example a true mask with sense 1 leaves the
    // old 1. Without a mask the copy happens for either sense.
    const Case cases[] = {{nullptr, 0, 7}, {nullptr, 1, 7}, {&yes, 0, 7}, {&yes, 1, 1}, {&no, 0, 1}, {&no, 1, 7}};
    for (const Case& c : cases) {
        qReal x(1.0);
        x.assignFrom(&src, kDims, c.mask, c.sense);
        EXPECT_EQ(x.value, c.expected);
    }
    qReal x(3.0);
    x.clearByMask(kDims, &no, 1);  // a non-zero flag clears where the mask is false
    EXPECT_EQ(x.value, 0.0);
    x.value = 3.0;
    x.clearByMask(kDims, &no, 0);
    // A missing mask with flag 0 clears nothing, while assignFrom without a mask does copy.
    x.clearByMask(kDims, nullptr, 0);
    EXPECT_EQ(x.value, 3.0);

    // A real target keeps one part of a complex source: the imaginary part -5 in the first call,
    // and in the second the real part 2, since conjugation changes only the part that is dropped.
    const qPair z(2.0, -5.0);
    x.imagPartFrom(&z, kDims);
    EXPECT_EQ(x.value, -5.0);
    x.conjugateFrom(&z, kDims);
    EXPECT_EQ(x.value, 2.0);
}

TEST(RealArithmetic, StoresEachResultAsADouble) {
    qReal x(0);
    const qReal a(1e308), tenth(0.1), fifth(0.2), three(3.0);
    x.addFrom(&a, &a, nullptr, nullptr);
    EXPECT_EQ(x.value, kInf);  // beyond the double range once stored
    x.addFrom(&tenth, &fifth, nullptr, nullptr);
    EXPECT_EQ(x.value, 0.30000000000000004);
    // The steps run on the value left by the line before, so their order matters:
    // 0.30000000000000004 - 0.2 gives 0.10000000000000003, and multiplying and dividing by 3
    // returns to it. The rounding error collected here is what makes the next quotient fall just
    // short of 30.
    x.subtractInPlace(&fifth, kDims);
    x.multiplyInPlace(&three, kDims);
    x.divideInPlace(&three, kDims);
    EXPECT_EQ(x.value, 0.10000000000000003);
    x.divideFrom(&three, &x, nullptr, nullptr);
    EXPECT_EQ(x.value, 29.99999999999999);  // correctly rounded quotient
    const qReal seven(7.5), two(2.0), zero(0.0), ten(10.0);
    x.modFrom(&seven, &two, nullptr, nullptr);
    EXPECT_EQ(x.value, 1.5);
    x.modFrom(&seven, &zero, nullptr, nullptr);  // the system's fmod(x, 0)
    EXPECT_EQ(x.value, 0.0);
    x.powerFrom(&two, &ten, nullptr, nullptr);
    EXPECT_EQ(x.value, 1024.0);
    // The flag is shared by all callers and keeps its last value, so it is cleared before the call
    // to be judged and again afterwards to leave nothing behind. Zero to the power zero stores a
    // usable 1 and still raises 4, so the value alone does not reveal the error.
    mathcall::clearMathError();
    x.powerFrom(&zero, &zero, nullptr, nullptr);
    EXPECT_EQ(x.value, 1.0);
    EXPECT_EQ(mathcall::mathErrorFlag, 4);
    mathcall::clearMathError();
    x.negateFrom(&seven, kDims);
    EXPECT_EQ(x.value, -7.5);
}

TEST(RealArithmetic, DotProductOfTwoVectors) {
    auto a = vectorOf({1, 2, 3});
    auto b = vectorOf({4, -5, 6});
    const std::uint32_t dims[] = {3};
    // The sum is 1*4 - 2*5 + 3*6 = 12. Starting from 99 shows that the product replaces the old
    // value and is not added to it.
    qReal x(99);
    x.matrixMultiplyFrom(a.get(), b.get(), dims, dims, 1);
    EXPECT_EQ(x.value, 12.0);
}

TEST(RealFactorial, ProductsGammaAndLimits) {
    // The non-integers go through the library's gamma function, which is
    // good to about 1e-15 (a few units in the last place).
    struct Case {
        double x;
        double expected;
        int err;
        // The permitted distance in doubles. The default 0 demands identical bits, so the error
        // rows must store +0.0 and not -0.0.
        std::uint64_t ulps = 0;
    };
    // A non-integer x goes through gamma(x + 1), so 2.5 needs gamma(3.5). 170 is the last integer
    // whose factorial fits a double; 171 is about 1.2e309 and gives code 1, as infinity does.
    // Negative integers are poles of gamma and give code 4.
    const Case cases[] = {
        {0.0, 1.0, 0},
        {-0.0, 1.0, 0},
        {5.0, 120.0, 0},
        {12.0, 479001600.0, 0},
        {13.0, 6227020800.0, 0},
        {100.0, 9.332621544394415e+157, 0, 1},  // mpmath
        {170.0, 7.257415615307999e+306, 0, 1},  // mpmath
        {-0.5, 1.772453850905516, 0, 10},       // gamma(0.5), mpmath
        {2.5, 3.3233509704478426, 0, 10},       // gamma(3.5), mpmath
        {-2.5, 2.363271801207355, 0, 10},       // gamma(-1.5), mpmath
        {171.0, 0.0, 1},
        {kInf, 0.0, 1},
        {-3.0, 0.0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        qReal x(c.x);
        int err = 0;
        x.factorialInPlace(kDims, &err);
        EXPECT_EQ(err, c.err);
        EXPECT_LE(ulpsApart(x.value, c.expected), c.ulps) << x.value;

        // The From form gives what the in-place form gives, 0 on an error
        // too, whatever its target held (a recycled temporary).
        const qReal src(c.x);
        qReal y(42.0);
        // Cleared again so that a code left by the in-place call cannot pass for one set by the
        // From form.
        err = 0;
        y.factorialFrom(&src, kDims, &err);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(y.value, x.value);
    }
}

TEST(RealRounding, HalvesGoAwayFromZeroWithAndWithoutAStep) {
    enum Kind { kRound, kFloor, kCeil, kTrunc };
    struct Case {
        Kind kind;
        double x, step, expected;
    };
    // With a step, the value is divided by it, rounded to an integer and multiplied back. Rounding
    // 7 by 5 takes 1.4 to 1 and gives 5, while 7.5 takes 1.5 to 2 and gives 10. Floor of -0.1 by
    // 0.25 takes -0.4 to -1 and gives -0.25; truncating -7.9 by 2 takes -3.95 to -3 and gives -6.
    const Case cases[] = {
        {kRound, 2.5, 1, 3},
        {kRound, -2.5, 1, -3},
        {kRound, 0.5, 1, 1},
        {kRound, -0.5, 1, -1},
        {kRound, 1.4999999999999998, 1, 1},
        // x + 0.5 rounds up to 1 in double arithmetic, not in extended.
        {kRound, 0.49999999999999994, 1, 0},
        {kRound, -0.49999999999999994, 1, -0.0},
        // x + 0.5 needs one bit more than a double has.
        {kRound, 4503599627370497.0, 1, 4503599627370497.0},
        {kRound, -4503599627370497.0, 1, -4503599627370497.0},
        {kRound, 7, 5, 5},
        {kRound, 8, 5, 10},
        {kRound, 7.5, 5, 10},
        {kRound, -7.5, 5, -10},
        {kRound, 0.26, 0.5, 0.5},
        {kFloor, -2.5, 1, -3},
        {kFloor, 7.9, 2, 6},
        {kFloor, -0.1, 0.25, -0.25},
        {kCeil, -2.5, 1, -2},
        {kCeil, 7.1, 2, 8},
        {kTrunc, -2.7, 1, -2},
        {kTrunc, 7.9, 2, 6},
        {kTrunc, -7.9, 2, -6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " x " << c.x << " step " << c.step);
        // 123 is not an expected result in the table, so a From form that failed to write its
        // target would be noticed.
        qReal inPlace(c.x), from(123.0);
        const qReal src(c.x);
        switch (c.kind) {
        case kRound: inPlace.roundInPlace(kDims, c.step); from.roundFrom(&src, kDims, c.step); break;
        case kFloor: inPlace.floorInPlace(kDims, c.step); from.floorFrom(&src, kDims, c.step); break;
        case kCeil: inPlace.ceilInPlace(kDims, c.step); from.ceilFrom(&src, kDims, c.step); break;
        case kTrunc: inPlace.truncInPlace(kDims, c.step); from.truncFrom(&src, kDims, c.step); break;
        }
        // The bit comparison is needed for the row that expects -0.0. The From form is compared by
        // value below, so there either zero is accepted.
        EXPECT_EQ(bits(inPlace.value), bits(c.expected)) << inPlace.value;
        EXPECT_EQ(from.value, c.expected);
    }
    // A zero step is not validated: the quotient is infinite.
    qReal x(3.0);
    x.roundInPlace(kDims, 0.0);
    EXPECT_TRUE(std::isnan(x.value) || std::isinf(x.value));
}

TEST(RealMagnitudeAndPhase, NegativeZeroAndComplexSources) {
    qReal x(-0.0);
    x.absInPlace(kDims);
    EXPECT_TRUE(std::signbit(x.value));  // -0.0 keeps its sign
    x.value = -3.0;
    x.absInPlace(kDims);
    EXPECT_EQ(x.value, 3.0);

    const qPair z(3e200, -4e200);  // the squares exceed a double, not extended
    x.absFrom(&z, kDims);
    EXPECT_EQ(x.value, 4.9999999999999995e+200);  // mpmath hypot of the two doubles
    const qPair small(3, 4);
    x.absSquaredFrom(&small, kDims);
    EXPECT_EQ(x.value, 25.0);
    x.argFrom(&small, kDims);
    EXPECT_EQ(x.value, 0.9272952180016122);  // atan2(4, 3), mpmath

    const double pi = 3.141592653589793;
    const qReal minus3(-3), zero(0), minusZero(-0.0), two(2);
    struct Case {
        const qReal* src;
        double arg, sign;
    };
    // On the real axis the phase is pi for a negative number and 0 otherwise. Negative zero
    // belongs with zero here, although atan2(0.0, -0.0) would give pi.
    const Case cases[] = {{&minus3, pi, -1}, {&zero, 0, 0}, {&two, 0, 1}, {&minusZero, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.src->value);
        qReal a(c.src->value), s(c.src->value), af(9), sf(9);
        a.argInPlace(kDims);
        af.argFrom(c.src, kDims);
        sf.signFrom(c.src, kDims);
        EXPECT_EQ(a.value, c.arg);
        EXPECT_EQ(af.value, c.arg);
        EXPECT_EQ(sf.value, c.sign);
    }
    // The table compares by value and cannot tell the two zeros apart, so the sign bit is examined
    // separately here.
    qReal s(-0.0);
    s.signInPlace(kDims);
    EXPECT_TRUE(s.value == 0.0 && std::signbit(s.value));  // stays -0.0
    s.value = -7;
    s.signInPlace(kDims);
    EXPECT_EQ(s.value, -1.0);
    x.value = -2.0;
    x.absSquaredInPlace(kDims);
    EXPECT_EQ(x.value, 4.0);
}

// One elementary function: the From form on a source and the InPlace form
// must store the same bits.
struct Elementary {
    const char* name;
    void (qReal::*inPlace)(const std::uint32_t*);
    void (qReal::*from)(const qData*, const std::uint32_t*);
};

// Runs both forms on one argument and returns the in-place result for the caller to judge. The
// From target starts at -99 so that an unwritten result shows. A mismatch is recorded without
// ending the test, and the bit comparison also works when both results are NaN.
double applyElementary(const Elementary& f, double arg) {
    qReal inPlace(arg), from(-99.0);
    const qReal src(arg);
    (inPlace.*f.inPlace)(kDims);
    (from.*f.from)(&src, kDims);
    EXPECT_EQ(bits(inPlace.value), bits(from.value)) << f.name;
    return inPlace.value;
}

// Builds the name and both member pointers from one word: ELEMENTARY(sin) gives "sin",
// &qReal::sinInPlace and &qReal::sinFrom. A function can be listed only if both members exist with
// the signatures that Elementary declares.
#define ELEMENTARY(name) Elementary{#name, &qReal::name##InPlace, &qReal::name##From}

TEST(RealElementaryFunctions, AgreeWithIndependentValues) {
    struct Case {
        Elementary f;
        double x, expected;  // mpmath
    };
    // Many arguments are picked where a plain formula fails. For asinh, x + sqrt(x*x + 1) cancels
    // at -1e10, and in double arithmetic x*x overflows at 1e300. Near 1e-10 a logarithm of a value
    // close to 1 loses digits for atanh. The tangent at the double nearest pi/2 is large but
    // finite because that double is not pi/2 itself. acot gives +pi/2 for both zeros, yet is
    // negative at -1.
    const Case cases[] = {
        {ELEMENTARY(sqrt), 2, 1.4142135623730951},
        {ELEMENTARY(ln), 10, 2.302585092994046},
        {ELEMENTARY(ln), 0.5, -0.6931471805599453},
        {ELEMENTARY(log10), 2, 0.3010299956639812},
        {ELEMENTARY(log10), 1e-300, -300.0},
        {ELEMENTARY(sin), 1, 0.8414709848078965},
        {ELEMENTARY(sin), 1e22, -0.8522008497671888},
        {ELEMENTARY(sin), 1e300, -0.8178819121159085},  // beyond the processor's range
        {ELEMENTARY(cos), 1e-8, 1.0},
        {ELEMENTARY(cos), 3, -0.9899924966004454},
        {ELEMENTARY(tan), 1.5707963267948966, 1.633123935319537e+16},
        {ELEMENTARY(tan), -0.75, -0.9315964599440725},
        {ELEMENTARY(cot), 0.5, 1.830487721712452},
        {ELEMENTARY(sec), 2, -2.402997961722381},
        {ELEMENTARY(csc), 3, 7.086167395737186},
        {ELEMENTARY(asin), 0.5, 0.5235987755982989},
        {ELEMENTARY(asin), -0.9999999999, -1.5707821846586878},
        {ELEMENTARY(acos), -1, 3.141592653589793},
        {ELEMENTARY(acos), 0.3, 1.2661036727794992},
        {ELEMENTARY(atan), 1e300, 1.5707963267948966},
        {ELEMENTARY(atan), -0.25, -0.24497866312686414},
        {ELEMENTARY(acot), -1, -0.7853981633974483},
        {ELEMENTARY(acot), 4, 0.24497866312686414},
        {ELEMENTARY(acot), 0.0, 1.5707963267948966},
        {ELEMENTARY(acot), -0.0, 1.5707963267948966},
        {ELEMENTARY(sinh), 1, 1.1752011936438014},
        {ELEMENTARY(cosh), -2, 3.7621956910836314},
        {ELEMENTARY(tanh), 0.3, 0.2913126124515909},
        {ELEMENTARY(coth), 0.1, 10.033311132253989},
        {ELEMENTARY(sech), 1, 0.6480542736638853},
        {ELEMENTARY(csch), -1, -0.8509181282393216},
        {ELEMENTARY(exp), 1, 2.718281828459045},
        {ELEMENTARY(exp), -20, 2.061153622438558e-09},
        {ELEMENTARY(exp), 700, 1.0142320547350045e+304},
        {ELEMENTARY(asinh), 0.5, 0.48121182505960347},
        {ELEMENTARY(asinh), 1e10, 23.7189981105004},
        {ELEMENTARY(asinh), -1e10, -23.7189981105004},
        {ELEMENTARY(asinh), 1e-10, 1e-10},
        {ELEMENTARY(asinh), 1e300, 691.4686750787737},
        {ELEMENTARY(asinh), -1.7976931348623157e308, -710.475860073944},
        {ELEMENTARY(acosh), 2, 1.3169578969248168},
        {ELEMENTARY(acosh), 1e10, 23.7189981105004},
        {ELEMENTARY(acosh), 1.0000001, 0.0004472135919037347},
        {ELEMENTARY(acosh), 1e300, 691.4686750787737},
        {ELEMENTARY(acosh), 1.7976931348623157e308, 710.475860073944},
        {ELEMENTARY(atanh), 1e-10, 1e-10},
        {ELEMENTARY(atanh), 0.5, 0.5493061443340549},
        {ELEMENTARY(atanh), -0.999999, -7.254328619247669},
        {ELEMENTARY(atanh), 0.9999999999, 11.859499013855018},
        {ELEMENTARY(acoth), 2, 0.5493061443340549},
        {ELEMENTARY(acoth), -3, -0.34657359027997264},
        {ELEMENTARY(acoth), 1e10, 1e-10},
        {ELEMENTARY(acoth), -1.000001, -7.254329119303181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f.name << "(" << c.x << ")");
        const double got = applyElementary(c.f, c.x);
        // One unit in the last place is allowed, a limit that scales with the result: it is as
        // strict for 1e-10 as for 1e304.
        EXPECT_LE(ulpsApart(got, c.expected), 1u) << got << " expected " << c.expected;
    }
}

TEST(RealElementaryFunctions, OutsideTheirDomainsGiveTheLogarithmFormsResults) {
    struct Case {
        Elementary f;
        double x, expected;
    };
    // At the ends of their domains atanh and acoth give signed infinities, and beyond them NaN.
    // exp(1000) exceeds the largest double, whose logarithm is about 709.8, and becomes infinity,
    // while exp of minus infinity is exactly 0.
    const Case cases[] = {
        {ELEMENTARY(acosh), 0.5, kNaN},    {ELEMENTARY(acosh), -2, kNaN},  {ELEMENTARY(atanh), 1, kInf},
        {ELEMENTARY(atanh), -1, -kInf},    {ELEMENTARY(atanh), 2, kNaN},   {ELEMENTARY(acoth), 1, kInf},
        {ELEMENTARY(acoth), -1, -kInf},    {ELEMENTARY(acoth), 0.5, kNaN}, {ELEMENTARY(ln), 0, -kInf},
        {ELEMENTARY(sqrt), -1, kNaN},      {ELEMENTARY(exp), 1000, kInf},  {ELEMENTARY(exp), -kInf, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.f.name << "(" << c.x << ")");
        const double got = applyElementary(c.f, c.x);
        // A NaN is unequal to itself, so an expected NaN needs its own test.
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(got)) << got;
        else
            EXPECT_EQ(got, c.expected);
    }
}

TEST(RealElementaryFunctions, Atan2TakesTheQuadrantFromBothSignsOfZero) {
    const double pi = 3.141592653589793, halfPi = 1.5707963267948966;
    struct Case {
        double y, x, expected;
    };
    const Case cases[] = {
        {0.0, -1.0, pi},  {-0.0, -1.0, -pi}, {-1.0, 0.0, -halfPi}, {-1.0, -0.0, -halfPi}, {1.0, 0.0, halfPi},
        {0.0, 1.0, 0.0},  {0.0, 0.0, 0.0},   {0.0, -0.0, pi},       {1.0, 1.0, 0.7853981633974483},
        {-2.0, -2.0, -2.356194490192345},  // -3 pi / 4, mpmath
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "atan2(" << c.y << ", " << c.x << ")");
        qReal inPlace(c.y), from(5.0);
        const qReal y(c.y), x(c.x);
        // The object holds y, the first argument of atan2, and is overwritten with the angle; x
        // comes from the operand. Swapping them would turn atan2(1, 0) = pi/2 into 0.
        inPlace.atan2InPlace(&x, kDims);
        from.atan2From(&y, &x, kDims, kDims);
        // Compared as bits because the sign of a zero result counts as well.
        EXPECT_EQ(bits(inPlace.value), bits(c.expected));
        EXPECT_EQ(bits(from.value), bits(c.expected));
    }
}

TEST(RealRandom, ScalesTheRuntimeGeneratorsDraw) {
    // The generator's first draw from state 1: (22695478 >> 16) & 0x7FFF = 346.
    crandom::seed(crandom::initialSeed);
    const qReal ten(10.0);
    qReal x(0);
    x.randomFrom(&ten, kDims);
    // The draw is scaled by the limit over 32767, which gives about 0.1056 here. The comparison
    // permits a few units in the last place, so the order of multiplying and dividing does not
    // matter.
    EXPECT_DOUBLE_EQ(x.value, 10.0 * 346 / 32767);
    x.value = 0.0;
    x.randomInPlace(kDims);
    EXPECT_EQ(x.value, 0.0);
    for (int i = 0; i < 200; ++i) {
        // The value is the limit on entry and the draw on return, so it is restored for each pass;
        // otherwise the range would shrink step by step. Both ends are allowed, since a draw of 0
        // gives 0 and the largest draw, 32767, gives the limit itself.
        x.value = -2.0;
        x.randomInPlace(kDims);
        EXPECT_TRUE(x.value >= -2.0 && x.value <= 0.0) << x.value;
    }
}

TEST(RealSpecialFunctions, AgreeWithIndependentValues) {
    struct Case {
        const char* name;
        double got, expected;  // mpmath
    };
    // Takes a pointer to any in-place member that needs only dimensions and returns the stored
    // result, so the table can compute its values while it is being built.
    auto special = [](auto fn, double arg) {
        qReal x(arg);
        (x.*fn)(kDims);
        return x.value;
    };
    // The same for functions of a given order, which read their argument from a separate source.
    // The target starts at -1 and must be overwritten.
    auto ordered = [](auto fn, int order, double arg) {
        qReal x(-1), src(arg);
        (x.*fn)(order, &src, kDims);
        return x.value;
    };
    const Case cases[] = {
        {"erf(0.5)", special(&qReal::erfInPlace, 0.5), 0.5204998778130465},
        {"erf(2)", special(&qReal::erfInPlace, 2), 0.9953222650189527},
        {"erf(-1.25)", special(&qReal::erfInPlace, -1.25), -0.9229001282564583},
        {"gamma(0.5)", special(&qReal::gammaInPlace, 0.5), 1.772453850905516},
        {"gamma(-0.5)", special(&qReal::gammaInPlace, -0.5), -3.544907701811032},
        {"gamma(7.3)", special(&qReal::gammaInPlace, 7.3), 1271.4236336639087},
        {"lnGamma(10)", special(&qReal::lnGammaInPlace, 10), 12.801827480081469},
        {"lnGamma(0.1)", special(&qReal::lnGammaInPlace, 0.1), 2.252712651734206},
        {"J0(8)", ordered(&qReal::besselJFrom, 0, 8), 0.1716508071375539},
        {"J2(3)", ordered(&qReal::besselJFrom, 2, 3), 0.4860912605858911},
        {"J3(-3)", ordered(&qReal::besselJFrom, 3, -3), -0.30906272225525167},
        {"Y0(1)", ordered(&qReal::besselYFrom, 0, 1), 0.08825696421567696},
        {"Y3(2.5)", ordered(&qReal::besselYFrom, 3, 2.5), -0.756055496753671},
    };
    // The tolerance is relative: for gamma(7.3), about 1271, it is roughly 5e-12. It would shrink
    // to nothing for an expected 0, so such a row would have to match exactly.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 4e-15 * std::fabs(c.expected)) << c.name;

    // The reserved pairs compute nothing: in place the value stays, from a
    // source the result is 0, as a new one is.
    qReal x(1.25);
    const qReal src(3.0);
    x.reservedOrderFnAInPlace(2, kDims);
    EXPECT_EQ(x.value, 1.25);
    x.reservedOrderFnBFrom(2, &src, kDims);
    EXPECT_EQ(x.value, 0.0);
}

TEST(RealInterpolation, LinearInEitherDirectionAndRefusesUnsortedTables) {
    const double xsUp[] = {0, 1, 2, 4}, ys[] = {0, 10, 20, 0};
    const double xsDown[] = {4, 2, 1, 0};
    struct Case {
        const double* xs;
        double x, expected;
    };
    // The tables pair xs[i] with ys[i], so the falling table is a different curve. At 3 it lies
    // between (4, 0) and (2, 10) and gives 5, where the rising one gives 10. Past the end, 5
    // follows the line through (2, 20) and (4, 0) down to -10.
    const Case cases[] = {
        {xsUp, 1.5, 15}, {xsUp, 3, 10}, {xsUp, -1, -10}, {xsUp, 5, -10},  // the end lines extend the table
        {xsDown, 1.5, 15}, {xsDown, 3, 5}, {xsDown, 0.5, 10}, {xsDown, 5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        int err = 0;
        qReal x(c.x), y(0);
        const qReal src(c.x);
        x.interpolateLinearInPlace(ys, c.xs, 4, kDims, &err);
        y.interpolateLinearFrom(ys, c.xs, 4, &src, kDims, &err);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(x.value, c.expected);
        EXPECT_EQ(y.value, x.value);
    }
    const double unsorted[] = {0, 2, 1, 3}, repeated[] = {3, 2, 2, 1};
    // A table must rise or fall strictly. A change of direction or a repeated x gives code 5 and
    // leaves the argument in place, so the caller has to check the code to know that 1.5 is not a
    // result.
    for (const double* xs : {unsorted, repeated}) {
        int err = 0;
        qReal x(1.5);
        x.interpolateLinearInPlace(ys, xs, 4, kDims, &err);
        EXPECT_EQ(err, 5);
        EXPECT_EQ(x.value, 1.5);
    }
}

TEST(RealInterpolation, SplineThroughACubicsSamples) {
    // A natural spline reproduces a straight line exactly.
    const double xs[] = {0, 1, 2, 3, 5}, ys[] = {1, 3, 5, 7, 11};
    // The samples follow 2x + 1 at uneven spacing, so 2.5 must give 6, and 4.0, inside the wider
    // last interval, must give 9.
    int err = 0;
    qReal x(2.5), y(0);
    const qReal src(4.0);
    x.interpolateSplineInPlace(ys, xs, 5, kDims, &err);
    y.interpolateSplineFrom(ys, xs, 5, &src, kDims, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x.value, 6.0, 1e-14);
    EXPECT_NEAR(y.value, 9.0, 1e-14);

    const double unsorted[] = {0, 2, 1, 3, 5};
    // The earlier call replaced the argument with its result, so it is set again before the
    // failing call, which must leave it unchanged.
    x.value = 2.5;
    x.interpolateSplineInPlace(ys, unsorted, 5, kDims, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(x.value, 2.5);
}

TEST(RealPolynomial, HornersSchemeInAscendingPowers) {
    auto c = vectorOf({1, 2, 3});
    const std::uint32_t three[] = {3}, none[] = {0};
    qReal x(2.0), y(-1.0);
    const qReal src(-1.0);
    // The coefficients stand for 1 + 2x + 3x^2 and are worked from the last one: at x = 2, 3*2 + 2
    // = 8, then 8*2 + 1 = 17. At -1 the steps are -3 + 2 = -1, then 1 + 1 = 2.
    x.polyvalInPlace(c.get(), three, kDims);
    EXPECT_EQ(x.value, 17.0);
    y.polyvalFrom(c.get(), three, &src, kDims);
    EXPECT_EQ(y.value, 2.0);
    // No count: the first coefficient, in both forms.
    const qReal k(4.0);
    x.polyvalInPlace(&k, nullptr, kDims);
    y.polyvalFrom(&k, none, &src, kDims);
    EXPECT_EQ(x.value, 4.0);
    EXPECT_EQ(y.value, 4.0);
}

TEST(RealCalculus, RootIntegralAndDerivativeOfAProgramFunction) {
    qTableEvaluator square([](double t) { return t * t - 2.0; });
    int err = 0;
    qReal x(1.0);
    // The object supplies the starting guess, 1.0, and receives the root. The function also has a
    // root at -1.414, so the start matters. The check allows ten times the requested tolerance.
    x.findRootInPlace(&square, kDims, 1e-12, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x.value, 1.4142135623730951, 1e-11);

    // The integrand is t squared, whose integral from 0 to 3 is 27 / 3 = 9.
    qTableEvaluator cube([](double t) { return t * t; });
    const qReal zero(0.0), three(3.0);
    qReal area(-1);
    area.integrateFunctionFrom(&cube, &zero, &three, kDims, 1e-10, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(area.value, 9.0, 1e-8);

    qTableEvaluator sine([](double t) { return std::sin(t); });
    // The value is the point at which to differentiate and is replaced by the slope, here cos(0) =
    // 1.
    qReal slope(0.0);
    slope.differentiateFunctionInPlace(&sine, kDims, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(slope.value, 1.0, 1e-9);
}

TEST(RealCalculus, AFailingFunctionStopsTheIntegralEvenAfterASoftCode) {
    qTableEvaluator f([](double t) { return t; });
    // The function fails on its first evaluation, so nothing has been summed yet. Its code 32 must
    // replace the earlier 3.
    f.failAtCall(0, 32);
    int err = 3;  // an earlier soft code does not keep the integral from running
    qReal x(1.0);
    const qReal limit(2.0);
    // The object holds the lower limit and the operand the upper one. On failure the lower limit
    // stays as it was.
    x.integrateFunctionInPlace(&f, &limit, kDims, 1e-6, &err);
    EXPECT_EQ(err, 32);
    EXPECT_EQ(x.value, 1.0);

    qTableEvaluator g([](double t) { return t; });
    err = 3;
    // x still holds 1.0 from the failed call and serves as the lower limit again: the integral of
    // t from 1 to 2 is (4 - 1) / 2 = 1.5. The err of 3 set beforehand must not prevent it.
    x.integrateFunctionInPlace(&g, &limit, kDims, 1e-9, &err);
    EXPECT_NEAR(x.value, 1.5, 1e-9);
}

TEST(RealCalculus, SampledDataSplineQuantities) {
    auto xs = vectorOf({0, 1, 2, 3});
    auto ys = vectorOf({-1, 1, 3, 5});  // 2x - 1
    const std::uint32_t dims[] = {4};
    int err = 0;
    qReal x(0);
    // The sampled values come first and their positions second. Exchanging them would look for a
    // zero among the positions.
    x.findZeroCrossingFrom(ys.get(), xs.get(), dims, &err);
    EXPECT_NEAR(x.value, 0.5, 1e-14);
    // Null limits mean the whole sampled range, here 0 to 3.
    x.integrateSamplesDefiniteFrom(ys.get(), xs.get(), dims, nullptr, nullptr, &err);
    EXPECT_NEAR(x.value, 6.0, 1e-13);  // x^2 - x from 0 to 3
    const qReal lower(1.0), upper(2.0);
    // Between 1 and 2 the antiderivative x^2 - x goes from 0 to 2.
    x.integrateSamplesDefiniteFrom(ys.get(), xs.get(), dims, &lower, &upper, &err);
    EXPECT_NEAR(x.value, 2.0, 1e-13);
    EXPECT_EQ(err, 0);
}

TEST(RealLinearAlgebra, DeterminantAndTraceOfRows) {
    const qRows m({{2, 1, 0}, {1, 3, 1}, {0, 1, 4}});
    const std::uint32_t dims[] = {3, 3};
    int err = 0;
    qReal x(7);
    // Expanding along the first row gives 2*(3*4 - 1*1) - 1*(1*4 - 1*0) = 22 - 4 = 18.
    x.determinantFrom(&m, dims, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x.value, 18.0, 1e-13);
    x.traceFrom(&m, dims);
    EXPECT_EQ(x.value, 9.0);

    const qRows big({{4, 3, 2, 1}, {3, 4, 3, 2}, {2, 3, 4, 3}, {1, 2, 3, 4}});
    const std::uint32_t four[] = {4, 4};
    x.determinantFrom(&big, four, &err);
    EXPECT_NEAR(x.value, 20.0, 1e-12);

    // Not square: the diagonal of the square part; no determinant.
    const qRows tall({{1, 2}, {3, 4}, {5, 6}});
    // Rows come first, then columns. The trace stops at the shorter of the two and adds 1 + 4 = 5,
    // so the third row is not needed.
    const std::uint32_t threeByTwo[] = {3, 2};
    x.traceFrom(&tall, threeByTwo);
    EXPECT_EQ(x.value, 5.0);
    // A refused determinant stores 0 as well as code 8, replacing the 5 left by the trace, unlike
    // the interpolations, which keep their value on an error.
    x.determinantFrom(&tall, threeByTwo, &err);
    EXPECT_EQ(err, 8);
    EXPECT_EQ(x.value, 0.0);

    // err still holds 8 from the refused matrix and has to be cleared before the next code is
    // judged.
    err = 0;
    heap::FailureGuard failing(0);
    x.value = 7;
    // The 4 by 4 case needs working memory from the heap, so a failed allocation surfaces as 36,
    // again with 0 stored over the old 7.
    x.determinantFrom(&big, four, &err);
    EXPECT_EQ(err, 36);
    EXPECT_EQ(x.value, 0.0);
}

TEST(RealStrings, LengthAndPosition) {
    const qStr text("hello world"), pattern("world"), missing("World");
    qReal x(0);
    x.stringLengthsFrom(&text, kDims);
    EXPECT_EQ(x.value, 11.0);
    // Positions count from 0, so the six characters of "hello " put the match at 6. A pattern that
    // does not occur gives -1, which cannot be mistaken for a position.
    x.findSubstringFrom(&text, &pattern, kDims, kDims);
    EXPECT_EQ(x.value, 6.0);
    x.findSubstringFrom(&text, &missing, kDims, kDims);  // exact case
    EXPECT_EQ(x.value, -1.0);
}

TEST(RealComparisons, AgainstTheOtherOperandsElement) {
    const qReal x(2.0);
    const qReal two(2.0), three(3.0);
    auto v = vectorOf({1, 2, 3});
    EXPECT_TRUE(x.isLess(&three) && x.isLessOrEqual(&two) && x.isEqual(&two) && x.isNotEqual(&three));
    EXPECT_FALSE(x.isGreater(&two) || x.isGreaterOrEqual(&three));
    // The index selects an element of the operand, while this object keeps its single value: 2 is
    // compared with 1, 2 and 3 in turn.
    EXPECT_TRUE(x.isGreaterAt(v.get(), 0) && x.isEqualAt(v.get(), 1) && x.isLessAt(v.get(), 2));
    EXPECT_TRUE(x.containsValue(&two, kDims));
    const qReal nan(kNaN);
    // Comparisons treat a NaN as unequal even to itself, so equality cannot be used to look for
    // one.
    EXPECT_FALSE(nan.isEqual(&nan));
    EXPECT_TRUE(nan.isNotEqual(&nan));

    qReal result(0), lo(0), hi(0);
    x.sumInto(kDims, &result);
    EXPECT_EQ(result.value, 2.0);
    double mn = 0, mx = 0;
    x.minMax(kDims, &mn, &mx);
    EXPECT_EQ(mn, 2.0);
    EXPECT_EQ(mx, 2.0);
    const qReal bar(1.0);
    // The error is the full width of the bar, half of it on each side: 2 with a bar of 1 spans 1.5
    // to 2.5.
    x.minMaxWithErrors(kDims, &bar, kDims, &mn, &mx);
    EXPECT_EQ(mn, 1.5);
    EXPECT_EQ(mx, 2.5);
}

}  // namespace
