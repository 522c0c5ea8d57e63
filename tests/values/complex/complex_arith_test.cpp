/*
 * Checks the scalar complex number, two doubles treated as one value, through its factories, sign
 * and domain tests, masked assignment, arithmetic, rounding, comparisons and reductions. Tables of
 * cases drive many of the tests. Where an operation has both a from form and an in-place form, the
 * two are often run side by side and held to one expectation; the from form writes into a receiver
 * preloaded with 5 or 9, so a part left unwritten shows. Results are compared bit by bit where the
 * sign of a zero matters, since == takes -0 and +0 as equal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <tuple>

#include "complex_support.h"
#include "core/runtime/crandom.h"
#include "core/runtime/heap.h"
#include "values/complex/complex.h"
#include "values/support/string_doubles.h"
#include "values/support/test_vector.h"

using namespace complextest;

namespace {

// Compares false with everything, itself included, so it cannot be checked for with ==.
const double kNaN = std::nan("");

}  // namespace

TEST(ComplexScalar, FactoriesCopyOrZeroAndReportAllocationFailure) {
    qComplex v(1.5, -2.5);
    int err = 0;
    // Null is passed for the dimensions, which a scalar does not need.
    std::unique_ptr<qData> fresh(v.newOfSameType(nullptr, &err));
    std::unique_ptr<qData> copy(v.clone(nullptr, &err));
    ASSERT_TRUE(fresh && copy);
    EXPECT_EQ(fresh->getReal(), 0.0L);
    EXPECT_EQ(fresh->getImag(), 0.0L);
    EXPECT_EQ(copy->getReal(), 1.5L);
    EXPECT_EQ(copy->getImag(), -2.5L);
    // Two doubles of 8 bytes each.
    EXPECT_EQ(v.byteSize(nullptr), 16u);
    EXPECT_EQ(err, 0);

    // Placed after the objects above are made, since the allocations that follow have to fail.
    heap::FailureGuard failing(0);
    EXPECT_EQ(v.clone(nullptr, &err), nullptr);
    EXPECT_EQ(err, 36);
    // Reset, or the 36 expected below could be left over from the first failure.
    err = 0;
    EXPECT_EQ(v.newOfSameType(nullptr, &err), nullptr);
    EXPECT_EQ(err, 36);
}

TEST(ComplexScalar, SignTestsCountMinusZeroAsZeroButTheRealTestsDoNot) {
    struct Case {
        double re, im;
        // isReal and isImaginary want the other part to be +0, and a stored -0 fails them. The two
        // any tests look at the real part alone and put -0 on the negative side, so 0 - i is
        // non-positive but not negative.
        int isReal, isImaginary, anyNegative, anyNonPositive;
        // In these cases the real part decides the sign, and the imaginary part does so when the
        // real part is zero: -2 + i is negative, 0 - i is negative, -0 + 5i is positive.
        int positive, nonNegative, negative, nonPositive, zero, nonZero;
    };
    const Case cases[] = {
        {3, 0.0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1},
        {3, -0.0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1},   // -0 is not a real's zero...
        {-0.0, -0.0, 0, 0, 1, 1, 0, 1, 0, 1, 1, 0},  // ...but is a part's zero
        {-0.0, 5, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1},
        {0, -1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1},
        {1e-320, 0, 1, 1, 0, 1, 0, 1, 0, 1, 1, 0},  // high word 0: zero
        {-2, 1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        const qComplex v(c.re, c.im);
        SCOPED_TRACE(::testing::Message() << c.re << " " << c.im);
        EXPECT_EQ(v.isReal(nullptr), c.isReal);
        EXPECT_EQ(v.isImaginary(nullptr), c.isImaginary);
        EXPECT_EQ(v.anyNegative(nullptr), c.anyNegative);
        EXPECT_EQ(v.anyNonPositive(nullptr), c.anyNonPositive);
        EXPECT_EQ(v.isPositiveAt(0), c.positive);
        EXPECT_EQ(v.isNonNegativeAt(0), c.nonNegative);
        EXPECT_EQ(v.isNegativeAt(0), c.negative);
        EXPECT_EQ(v.isNonPositiveAt(0), c.nonPositive);
        EXPECT_EQ(v.isZeroAt(0), c.zero);
        EXPECT_EQ(v.isNonZeroAt(0), c.nonZero);
    }
}

TEST(ComplexScalar, DomainTestsLookAtTheRealPartAndCountNaNAsOutside) {
    struct Case {
        double re;
        int above, atLeast, below, atMost;
    };
    // 1 and -1 lie on the edge, so only the two inclusive tests hold for them. NaN is reported as
    // beyond one, so a caller that asks anyAbsAboveOne before using a function limited to [-1, 1]
    // sees it as out of range.
    const Case cases[] = {
        {1, 0, 1, 0, 1}, {-1, 0, 1, 0, 1}, {1.5, 1, 1, 0, 0}, {-0.5, 0, 0, 1, 1}, {kNaN, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        const qComplex v(c.re, 100);  // the imaginary part plays no part
        EXPECT_EQ(v.anyAbsAboveOne(nullptr), c.above) << c.re;
        EXPECT_EQ(v.anyAbsAtLeastOne(nullptr), c.atLeast) << c.re;
        EXPECT_EQ(v.anyAbsBelowOne(nullptr), c.below) << c.re;
        EXPECT_EQ(v.anyAbsAtMostOne(nullptr), c.atMost) << c.re;
    }
}

TEST(ComplexScalar, AssignmentAndClearingFollowTheMask) {
    const qTestFlag yes(1), no(0);
    const qComplex src(4, -5);
    const qTestReal real(2.5);
    struct Case {
        const qData* mask;
        int sense;
        bool assigns;
    };
    // The copy happens without a mask, or when the mask's truth differs from the sense. In the
    // other two cases the old 1 + i must survive in both parts.
    for (const Case& c : {Case{nullptr, 0, true}, Case{&yes, 0, true}, Case{&yes, 1, false}, Case{&no, 0, false},
                          Case{&no, 1, true}}) {
        qComplex v(1, 1);
        v.assignFrom(&src, nullptr, c.mask, c.sense);
        EXPECT_EQ(v.re(), c.assigns ? 4 : 1);
        EXPECT_EQ(v.im(), c.assigns ? -5 : 1);
    }
    // A real source has imaginary part 0.
    qComplex v(1, 1);
    // The imaginary part is 1 before the call, so the 0 expected below shows that it is
    // overwritten and not left alone.
    v.assignFrom(&real, nullptr, nullptr, 0);
    EXPECT_EQ(v.re(), 2.5);
    EXPECT_EQ(v.im(), 0.0);

    // clearByMask's flag reads as a sense: non-zero clears where false.
    for (auto [mask, flag, clears] : {std::tuple{&no, 1, true}, std::tuple{&yes, 1, false},
                                      std::tuple{&yes, 0, true}, std::tuple{&no, 0, false}}) {
        qComplex w(3, 3);
        w.clearByMask(nullptr, mask, flag);
        EXPECT_EQ(w.re(), clears ? 0 : 3);
    }
}

TEST(ComplexScalar, DivisionAndRemainder) {
    qComplex q;
    const qComplex a(1, 2), b(3, 4);
    // (1 + 2i)(3 - 4i) / 25 = (11 + 2i) / 25 = 0.44 + 0.08i.
    q.divideFrom(&a, &b, nullptr, nullptr);
    EXPECT_DOUBLE_EQ(q.re(), 0.44);
    EXPECT_DOUBLE_EQ(q.im(), 0.08);

    // Both parts are reduced by the divisor's real part alone.
    struct Case {
        // p + qi is the dividend and c the divisor's real part. For the first case 7.5 - 3 * 2 =
        // 1.5 and 9 - 4 * 2 = 1, each part on its own.
        double p, q, c;
        double re, im;
    };
    const Case cases[] = {
        {7.5, 9, 2, 1.5, 1},            // the divisor's imaginary part is not used
        {-7.5, 9, 2, -1.5, 1},          // the remainder keeps the dividend's sign
        {7.5, 9, 0, 0, 0},              // zero divisor: 0, no error
        {7.5, -9, INFINITY, 7.5, -9},   // infinite divisor: the dividend
        {INFINITY, kNaN, 3, 0, 0},      // infinite or NaN dividend: 0
    };
    for (const Case& c : cases) {
        qComplex x(c.p, c.q), r;
        // Were this 100 the divisor of the imaginary part, 9 would stay 9 where 1 is expected.
        const qComplex divisor(c.c, 100);
        // Has to come before the in-place form, which overwrites the x that is read here.
        r.modFrom(&x, &divisor, nullptr, nullptr);
        x.modInPlace(&divisor, nullptr);
        for (const qComplex* v : {&r, &x}) {
            EXPECT_EQ(v->re(), c.re) << c.p << " mod " << c.c;
            EXPECT_EQ(v->im(), c.im) << c.q << " mod " << c.c;
        }
    }
}

TEST(ComplexScalar, PowerTakesTheRealFunctionOnlyForARealResult) {
    struct Case {
        double p, q, e, f;
        double re, im;
    };
    // A negative base has a real power only for a whole exponent. (-8)^0.5 is i times the root of
    // 8, and (-8)^(1/3) is the principal root 1 + 1.732i, not the real root -2.
    const Case cases[] = {
        {-8, 0, 3, 0, -512, 0},                              // whole exponent: exact
        {-8, 0, 0.5, 0, 0, 2.8284271247461903},             // complex plane
        {-8, 0, 1.0 / 3, 0, 1.0000000000000002, 1.7320508075688772},
        {0, 0, 2, 0, 0, 0},
        {0, 0, 1, 1, 0, 0},
        {2, 0, 10, 0, 1024, 0},
        {0, 1, 2, 0, -1, 0},                                  // i^2
    };
    for (const Case& c : cases) {
        const qComplex base(c.p, c.q), exponent(c.e, c.f);
        qComplex fromForm(5, 5), inPlace(c.p, c.q);
        fromForm.powerFrom(&base, &exponent, nullptr, nullptr);
        inPlace.powerInPlace(&exponent, nullptr);
        for (const qComplex* v : {&fromForm, &inPlace}) {
            // The tolerance grows with results above 1, such as 1024, and stays at 1e-15 for parts
            // expected to be 0, where a purely relative bound would allow nothing.
            EXPECT_NEAR(v->re(), c.re, 1e-15 * std::fmax(1, std::fabs(c.re))) << c.p << "^" << c.e;
            EXPECT_NEAR(v->im(), c.im, 1e-15 * std::fmax(1, std::fabs(c.im))) << c.p << "^" << c.e;
        }
    }
    // The shortcut writes an exact zero imaginary part.
    qComplex r(5, 5);
    const qComplex base(-8, 0), three(3, 0);
    r.powerFrom(&base, &three, nullptr, nullptr);
    // The sign matters: isReal rejects an imaginary part of -0, so only +0 lets the result count
    // as real.
    EXPECT_TRUE(sameBits(r.im(), 0.0));
    EXPECT_EQ(r.re(), -512.0);
}

TEST(ComplexScalar, FactorialOfWholeNumbersAndItsLimits) {
    struct Case {
        double re, im;
        double want;
        int err;
    };
    // 170! is the largest factorial that fits a double, so 171 stores 0 and error 1. A negative
    // whole number stores 0 and error 4. Minus zero counts as 0, and 0! is 1.
    const Case cases[] = {
        {0, 0, 1, 0},
        {-0.0, -0.0, 1, 0},
        {5, 0, 120, 0},
        {12, 0, 479001600, 0},
        {13, 0, 6227020800, 0},
        {170, 0, 7.257415615307999e306, 0},
        {-3, 0, 0, 4},
        {171, 0, 0, 1},
    };
    for (const Case& c : cases) {
        qComplex v(c.re, c.im), r(9, 9);
        const qComplex src(c.re, c.im);
        // One variable for each form, so an error stored by one cannot hide its absence in the
        // other.
        int errInPlace = 0, errFrom = 0;
        v.factorialInPlace(nullptr, &errInPlace);
        r.factorialFrom(&src, nullptr, &errFrom);
        for (const qComplex* x : {&v, &r}) {
            // The tolerance is relative to the wanted value. In the two error cases that value is
            // 0, so the result must be exactly 0 there.
            EXPECT_NEAR(x->re(), c.want, 1e-15 * c.want) << c.re;
            EXPECT_EQ(x->im(), 0.0) << c.re;
        }
        EXPECT_EQ(errInPlace, c.err) << c.re;
        EXPECT_EQ(errFrom, c.err) << c.re;
    }
}

TEST(ComplexScalar, FactorialOfANonIntegralOrNonRealValueIsGammaOfTheNextPoint) {
    // Not the argument handed back unchanged: Gamma(z + 1), no error stored.
    for (const Case& c : referenceCases("factorial")) {
        qComplex v(c.args[0], c.args[1]), r(9, 9);
        const qComplex src(c.args[0], c.args[1]);
        // Shared by both calls, as neither may store anything in it.
        int err = 0;
        v.factorialInPlace(nullptr, &err);
        r.factorialFrom(&src, nullptr, &err);
        EXPECT_LE(complexError({v.re(), v.im()}, c.want), 1e-12) << c.args[0] << " " << c.args[1];
        EXPECT_LE(complexError({r.re(), r.im()}, c.want), 1e-12) << c.args[0] << " " << c.args[1];
        EXPECT_EQ(err, 0);
        // A real argument keeps a real result, so the value still narrows.
        if (c.args[1] == 0.0) {
            // isReal accepts only +0, so the smallest rounding residue in the imaginary part would
            // fail here.
            EXPECT_TRUE(v.isReal(nullptr) && r.isReal(nullptr)) << c.args[0];
        }
    }
}

TEST(ComplexScalar, SignIsTheUnitVector) {
    struct Case {
        double re, im;
        double wantRe, wantIm;
    };
    // Each value is divided by its length: |3 - 4i| = 5 gives 0.6 - 0.8i. Zero has no direction
    // and stays 0. Squaring 1e300 would pass the largest double, about 1.8e308, so the length
    // cannot come from plain squares.
    const Case cases[] = {
        {3, -4, 0.6, -0.8}, {0, -2, 0, -1}, {-5, 0, -1, 0}, {0, 0, 0, 0},
        {1e300, 1e300, 0.7071067811865476, 0.7071067811865476},  // no overflow
    };
    for (const Case& c : cases) {
        const qComplex src(c.re, c.im);
        qComplex from(9, 9), inPlace(c.re, c.im);
        from.signFrom(&src, nullptr);
        inPlace.signInPlace(nullptr);
        for (const qComplex* v : {&from, &inPlace}) {
            EXPECT_DOUBLE_EQ(v->re(), c.wantRe) << c.re << " " << c.im;
            EXPECT_DOUBLE_EQ(v->im(), c.wantIm) << c.re << " " << c.im;
        }
    }
    // In place a zero is left as it is, sign included.
    qComplex z(-0.0, 0.0);
    z.signInPlace(nullptr);
    EXPECT_TRUE(sameBits(z.re(), -0.0));
}

TEST(ComplexScalar, RoundingToAStepTreatsEachPart) {
    using Op = void (qComplex::*)(const qData*, const std::uint32_t*, double);
    using OpInPlace = void (qComplex::*)(const std::uint32_t*, double);
    struct Case {
        const char* what;
        Op from;
        OpInPlace inPlace;
        // The result is a multiple of step: with step 5, 7 goes to 5 and 8 to 10.
        double re, im, step;
        double wantRe, wantIm;
    };
    // Halves round away from zero, 2.5 to 3 and -2.5 to -3. 0.49999999999999994 is the double just
    // below 0.5 and must give 0; adding 0.5 and taking the floor would give 1, because the sum
    // itself rounds up to 1. For negative values floor and trunc part ways: -2.5 goes down to -3,
    // -2.7 is cut to -2.
    const Case cases[] = {
        {"round", &qComplex::roundFrom, &qComplex::roundInPlace, 2.5, -2.5, 1, 3, -3},
        {"round", &qComplex::roundFrom, &qComplex::roundInPlace, 0.49999999999999994, -0.5, 1, 0, -1},
        {"round", &qComplex::roundFrom, &qComplex::roundInPlace, 7, 8, 5, 5, 10},
        {"floor", &qComplex::floorFrom, &qComplex::floorInPlace, -2.5, 2.5, 1, -3, 2},
        {"floor", &qComplex::floorFrom, &qComplex::floorInPlace, 7.9, -7.9, 2, 6, -8},
        {"ceil", &qComplex::ceilFrom, &qComplex::ceilInPlace, -2.5, 2.5, 1, -2, 3},
        {"ceil", &qComplex::ceilFrom, &qComplex::ceilInPlace, 7.9, -7.9, 2, 8, -6},
        {"trunc", &qComplex::truncFrom, &qComplex::truncInPlace, -2.7, 7.9, 1, -2, 7},
        {"trunc", &qComplex::truncFrom, &qComplex::truncInPlace, -2.7, 7.9, 2, -2, 6},
    };
    for (const Case& c : cases) {
        const qComplex src(c.re, c.im);
        qComplex from(9, 9), inPlace(c.re, c.im);
        (from.*c.from)(&src, nullptr, c.step);
        (inPlace.*c.inPlace)(nullptr, c.step);
        for (const qComplex* v : {&from, &inPlace}) {
            EXPECT_EQ(v->re(), c.wantRe) << c.what << " " << c.re << " step " << c.step;
            EXPECT_EQ(v->im(), c.wantIm) << c.what << " " << c.im << " step " << c.step;
        }
    }
    // A zero of either sign rounds to +0.
    const qComplex zero(-0.0, -0.0);
    qComplex r(9, 9);
    r.roundFrom(&zero, nullptr, 1);
    EXPECT_TRUE(sameBits(r.re(), 0.0) && sameBits(r.im(), 0.0));
    qComplex p(-0.0, -0.0);
    p.roundInPlace(nullptr, 1);
    EXPECT_TRUE(sameBits(p.re(), 0.0) && sameBits(p.im(), 0.0));
}

TEST(ComplexScalar, RandomScalesEachPartByItsOwnDraw) {
    crandom::seed(77);
    // Takes the two draws by hand, then seeds again so that v meets the same pair: the first
    // scales the real part, the second the imaginary part. A further draw in between would shift
    // the pair.
    const int r1 = crandom::next(), r2 = crandom::next();
    crandom::seed(77);
    qComplex v(2, -4);
    v.randomInPlace(nullptr);
    EXPECT_DOUBLE_EQ(v.re(), 2.0 * r1 / 32767);
    EXPECT_DOUBLE_EQ(v.im(), -4.0 * r2 / 32767);
    crandom::seed(77);
    const qComplex src(2, -4);
    qComplex w(9, 9);
    w.randomFrom(&src, nullptr);
    EXPECT_DOUBLE_EQ(w.re(), v.re());
    EXPECT_DOUBLE_EQ(w.im(), v.im());
    // The generator keeps its state between calls, so the seed is put back for whatever draws
    // next.
    crandom::seed(crandom::initialSeed);
}

TEST(ComplexScalar, ComparisonsWithRealImaginaryAndMixedOperands) {
    struct Case {
        double re, im;
        const qData* other;
        int gt, ge, lt, le, eq, ne;
    };
    const qComplex two(2, 0), fourI(0, 4), twoThreeI(2, 3), zero(0, 0);
    const qTestReal realTwo(2);
    // In the mixed case 1 + 5i against 2 + 3i, 1 < 2 makes less hold and 5 > 3 makes greater hold
    // at the same time, while both inclusive tests fail. For such operands, then, not greater does
    // not mean less or equal.
    const Case cases[] = {
        // all real: the usual order
        {3, 0, &two, 1, 1, 0, 0, 0, 1},
        {2, 0, &two, 0, 1, 0, 1, 1, 0},
        {3, 0, &realTwo, 1, 1, 0, 0, 0, 1},
        // all imaginary: the order of the imaginary parts
        {0, 1, &fourI, 0, 0, 1, 1, 0, 1},
        // mixed: a strict comparison holds when either part does, the others
        // only when both do
        {1, 5, &twoThreeI, 1, 0, 1, 0, 0, 1},
        {1, 1, &realTwo, 1, 0, 1, 0, 0, 1},
        // -0 equals +0
        {-0.0, -0.0, &zero, 0, 1, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        const qComplex v(c.re, c.im);
        SCOPED_TRACE(::testing::Message() << c.re << " " << c.im << " against " << c.other->getReal() << " "
                                          << c.other->getImag());
        EXPECT_EQ(v.isGreater(c.other), c.gt);
        EXPECT_EQ(v.isGreaterOrEqual(c.other), c.ge);
        EXPECT_EQ(v.isLess(c.other), c.lt);
        EXPECT_EQ(v.isLessOrEqual(c.other), c.le);
        EXPECT_EQ(v.isEqual(c.other), c.eq);
        EXPECT_EQ(v.isNotEqual(c.other), c.ne);
        EXPECT_EQ(v.isGreaterAt(c.other, 0), c.gt);
        EXPECT_EQ(v.isLessOrEqualAt(c.other, 0), c.le);
        // A scalar contains only what it equals, so the equality column serves here too.
        EXPECT_EQ(v.containsValue(c.other, nullptr), c.eq);
    }
    // The ...At forms take the other operand's element i.
    const qTestNumbers elements{5, 1};
    const qComplex three(3, 0);
    // 3 > 5 fails at index 0, and 3 > 1 holds at index 1.
    EXPECT_FALSE(three.isGreaterAt(&elements, 0));
    EXPECT_TRUE(three.isGreaterAt(&elements, 1));
    EXPECT_TRUE(three.isNotEqualAt(&elements, 1));
}

TEST(ComplexScalar, RangesUseTheRealPart) {
    const qComplex v(10, 3);
    double lo = 0, hi = 0;
    v.minMax(nullptr, &lo, &hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 10);
    const qTestReal error(4);
    // The error counts as the full width of the bar, half to each side: 10 - 4 / 2 = 8 and 10 + 4
    // / 2 = 12. The imaginary 3 has no part in it.
    v.minMaxWithErrors(nullptr, &error, nullptr, &lo, &hi);
    EXPECT_EQ(lo, 8);
    EXPECT_EQ(hi, 12);
}

TEST(ComplexScalar, DotProductOfComplexAndRealVectors) {
    const std::uint32_t dims[] = {2};
    const qTestComplexVector a({1, 2}, {1, 0}), b({3, 4}, {0, -1}), real({3, 4}, {});
    qComplex r(9, 9);
    r.matrixMultiplyFrom(&a, &b, dims, dims, 1);  // (1 + i) 3 + 2 (4 - i)
    EXPECT_EQ(r.re(), 11);
    EXPECT_EQ(r.im(), 1);
    // (1 + i) 3 + 2 * 4 = 11 + 3i, as the second vector has no imaginary parts. The 11 + i left in
    // r by the first product is replaced, not added to.
    r.matrixMultiplyFrom(&a, &real, dims, dims, 1);
    EXPECT_EQ(r.re(), 11);
    EXPECT_EQ(r.im(), 3);
}

TEST(ComplexScalar, NegationConjugationAndReductions) {
    qComplex z(0, 0);
    // Negation has to flip the sign of each part; subtracting from zero would give 0 - 0 = +0.
    z.negateInPlace(nullptr);
    EXPECT_TRUE(sameBits(z.re(), -0.0) && sameBits(z.im(), -0.0));
    const qTestReal real(2.5);
    qComplex c(9, 9);
    // The real's imaginary part of 0 is negated as well and becomes -0, a value that isReal does
    // not accept.
    c.conjugateFrom(&real, nullptr);
    EXPECT_EQ(c.re(), 2.5);
    EXPECT_TRUE(sameBits(c.im(), -0.0));

    const qComplex v(1.5, -2);
    // The receivers are accumulators, so they start at the neutral values, 0 for the sum and 1 for
    // the product, and one step gives back v itself.
    qComplex sum(0, 0), product(1, 0);
    v.sumInto(nullptr, &sum);
    v.productInto(nullptr, &product);
    EXPECT_EQ(sum.re(), 1.5);
    EXPECT_EQ(sum.im(), -2);
    EXPECT_EQ(product.re(), 1.5);
    EXPECT_EQ(product.im(), -2);
}
