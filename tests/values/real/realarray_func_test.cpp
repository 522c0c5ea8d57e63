// The real array's element functions, checked against independently known
// values (closed forms and tabulated constants).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "core/runtime/crandom.h"
#include "core/runtime/heap.h"
#include "realarray_fixtures.h"
#include "values/real/qreal.h"

namespace {

using arrays::reals;
using arrays::sameBits;
using arrays::values;
using std::numbers::pi;

using InPlace = void (qData::*)(const std::uint32_t*);
using From = void (qData::*)(const qData*, const std::uint32_t*);

// Each function at points where its value is known exactly or in closed
// form; both forms of the pair must give it.
TEST(RealArrayFunctions, ElementaryFunctionsAtKnownPoints) {
    const double s2 = std::numbers::sqrt2;
    // Entries of x and expected pair up by index. The hyperbolic rows use ln 2 because e^x is then
    // 2 and e^-x is 0.5: sinh is (2 - 0.5) / 2 = 0.75, cosh is 1.25 and tanh is 0.75 / 1.25 = 0.6.
    struct Case {
        const char* name;
        InPlace inPlace;
        From from;
        std::vector<double> x, expected;
    } cases[] = {
        {"sqrt", &qData::sqrtInPlace, &qData::sqrtFrom, {4, 2, 0}, {2, s2, 0}},
        {"ln", &qData::lnInPlace, &qData::lnFrom, {1, std::numbers::e, 0.5}, {0, 1, -std::numbers::ln2}},
        {"log10", &qData::log10InPlace, &qData::log10From, {1000, 0.01}, {3, -2}},
        {"sin", &qData::sinInPlace, &qData::sinFrom, {pi / 6, -pi / 2}, {0.5, -1}},
        {"cos", &qData::cosInPlace, &qData::cosFrom, {pi / 3, 0}, {0.5, 1}},
        {"tan", &qData::tanInPlace, &qData::tanFrom, {pi / 4}, {1}},
        {"cot", &qData::cotInPlace, &qData::cotFrom, {pi / 4, pi / 6}, {1, std::numbers::sqrt3}},
        {"sec", &qData::secInPlace, &qData::secFrom, {pi / 3}, {2}},
        {"csc", &qData::cscInPlace, &qData::cscFrom, {pi / 6}, {2}},
        {"asin", &qData::asinInPlace, &qData::asinFrom, {0.5, -1}, {pi / 6, -pi / 2}},
        {"acos", &qData::acosInPlace, &qData::acosFrom, {0.5, -1}, {pi / 3, pi}},
        {"atan", &qData::atanInPlace, &qData::atanFrom, {1, -1}, {pi / 4, -pi / 4}},
        {"acot", &qData::acotInPlace, &qData::acotFrom, {0, -1, -0.0}, {pi / 2, -pi / 4, pi / 2}},
        {"sinh", &qData::sinhInPlace, &qData::sinhFrom, {std::log(2.0)}, {0.75}},
        {"cosh", &qData::coshInPlace, &qData::coshFrom, {std::log(2.0)}, {1.25}},
        {"tanh", &qData::tanhInPlace, &qData::tanhFrom, {std::log(2.0)}, {0.6}},
        {"coth", &qData::cothInPlace, &qData::cothFrom, {std::log(2.0)}, {5.0 / 3}},
        {"sech", &qData::sechInPlace, &qData::sechFrom, {std::log(2.0)}, {0.8}},
        {"csch", &qData::cschInPlace, &qData::cschFrom, {std::log(2.0)}, {4.0 / 3}},
        {"asinh", &qData::asinhInPlace, &qData::asinhFrom, {0.75, -0.75}, {std::log(2.0), -std::log(2.0)}},
        {"acosh", &qData::acoshInPlace, &qData::acoshFrom, {1.25, 1}, {std::log(2.0), 0}},
        {"atanh", &qData::atanhInPlace, &qData::atanhFrom, {0.6, 0}, {std::log(2.0), 0}},
        {"acoth", &qData::acothInPlace, &qData::acothFrom, {5.0 / 3, -5.0 / 3}, {std::log(2.0), -std::log(2.0)}},
        {"exp", &qData::expInPlace, &qData::expFrom, {1, -std::log(2.0)}, {std::numbers::e, 0.5}},
    };
    for (const Case& c : cases) {
        const std::uint32_t n = c.x.size();
        auto a = reals(c.x);
        (a.get()->*c.inPlace)(&n);
        // The result array starts at 99, which is no expected value, so an element that the From
        // form fails to write shows up in the comparison below.
        auto r = reals(std::vector<double>(n, 99.0));
        (r.get()->*c.from)(reals(c.x).get(), &n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // The tolerance is absolute near zero and relative for large values: 4e-16 for an
            // expected 0, 1.6e-15 for an expected 3.
            EXPECT_NEAR(a->data()[i], c.expected[i], 4e-16 * (1 + std::fabs(c.expected[i]))) << c.name << " " << c.x[i];
            // The closed form is compared with the in-place result alone. Equal bits carry that
            // check over to the From form and also require both to agree on the sign of zero.
            EXPECT_TRUE(sameBits(a->data()[i], r->data()[i])) << c.name << " " << c.x[i];
        }
    }
}

// The expected values come from identities where there is one: gamma(5) is 4! = 24, gamma(-0.5) is
// -2 sqrt(pi), and lnGamma(11) is ln(10!) = ln 3628800. The table runs the in-place forms; the
// Bessel functions follow separately because they take an order as well.
TEST(RealArrayFunctions, SpecialFunctionsAtKnownPoints) {
    struct Case {
        const char* name;
        InPlace inPlace;
        std::vector<double> x, expected;
    } cases[] = {
        // erf(1) and erf(0.5) from Abramowitz and Stegun, table 7.1.
        {"erf", &qData::erfInPlace, {0, 1, -0.5}, {0, 0.8427007929497149, -0.5204998778130465}},
        {"gamma", &qData::gammaInPlace, {5, 0.5, -0.5}, {24, std::sqrt(pi), -2 * std::sqrt(pi)}},
        {"lnGamma", &qData::lnGammaInPlace, {1, 2, 0.5, 11}, {0, 0, 0.5 * std::log(pi), std::log(3628800.0)}},
    };
    for (const Case& c : cases) {
        const std::uint32_t n = c.x.size();
        auto a = reals(c.x);
        (a.get()->*c.inPlace)(&n);
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_NEAR(a->data()[i], c.expected[i], 2e-15 * (1 + std::fabs(c.expected[i]))) << c.name << c.x[i];
    }
    // Zeros of J0 and J1 and the tabulated Y0(1), Y1(1) (A&S 9.1 and 9.5).
    const std::uint32_t two = 2;
    // Element 0 is the first zero of J0 and element 1 the first positive zero of J1, so each order
    // is checked at its own index. The other element of each result is not a zero and is left
    // unchecked.
    auto j = reals({2.404825557695773, 3.831705970207512});
    auto r = reals({9, 9});
    r->besselJFrom(0, j.get(), &two);
    EXPECT_NEAR(r->data()[0], 0, 1e-15);
    // The source j still holds the arguments because the From form writes to r, so the same points
    // serve for order 1.
    r->besselJFrom(1, j.get(), &two);
    EXPECT_NEAR(r->data()[1], 0, 1e-15);
    auto y = reals({1, 1});
    y->besselYInPlace(0, &two);
    EXPECT_NEAR(y->data()[0], 0.08825696421567696, 1e-15);
    // Order 1 needs a new array: the in-place call above has replaced the arguments in y with
    // values of Y0.
    auto y1 = reals({1});
    const std::uint32_t one = 1;
    y1->besselYInPlace(1, &one);
    EXPECT_NEAR(y1->data()[0], -0.7812128213002887, 1e-15);
}

// The two forms differ in what they leave behind: the in-place calls keep the elements as they
// were, while the From call sets its result to zeros.
TEST(RealArrayFunctions, ReservedFunctionsComputeNothing) {
    const std::uint32_t n = 2;
    auto a = reals({1, 2});
    a->reservedOrderFnAInPlace(3, &n);
    a->reservedOrderFnBInPlace(3, &n);
    EXPECT_EQ(values(*a, 2), (std::vector<double>{1, 2}));
    // Starting from 9 shows that the zeros are written by the call and were not there before.
    auto r = reals({9, 9});
    r->reservedOrderFnAFrom(3, a.get(), &n);
    EXPECT_EQ(values(*r, 2), (std::vector<double>{0, 0}));
}

TEST(RealArrayFunctions, RandomScalesEachElementByAFreshDraw) {
    crandom::seed(1);
    // The expected draws are taken first from the same seed. The declarators are evaluated from
    // left to right, so r1 is the first draw and r2 the second.
    const int r1 = crandom::next(), r2 = crandom::next();
    // Seeding again restarts the sequence, so randomInPlace meets the same two numbers. Any extra
    // draw between here and the call would shift them.
    crandom::seed(1);
    // A draw is scaled by 1/32767, so an element of 32767 becomes the raw draw r1 itself. The
    // second element shows that the sign is kept and that a new draw is used for it.
    auto a = reals({32767, -2});
    const std::uint32_t n = 2;
    a->randomInPlace(&n);
    EXPECT_EQ(a->data()[0], r1);
    EXPECT_DOUBLE_EQ(a->data()[1], -2.0 * r2 / 32767);
}

// --- magnitude, phase, sign -----------------------------------------------------------------------

TEST(RealArrayFunctions, MagnitudeAndPhaseOfComplexSources) {
    // The elements are 3+4i, -2, 0, a zero whose real part is negative, and 1e300(1+i), whose
    // squared parts exceed the range of a double.
    arrays::qTestComplexVector z({3, -2, 0, -0.0, 1e300}, {4, 0, 0, 0.0, 1e300});
    const std::uint32_t n = 5;
    auto r = reals(std::vector<double>(5, 9.0));
    r->absFrom(&z, &n);
    EXPECT_EQ(r->data()[0], 5);
    EXPECT_EQ(r->data()[1], 2);
    EXPECT_DOUBLE_EQ(r->data()[4], 1e300 * std::numbers::sqrt2);  // no overflow on the way
    r->absSquaredFrom(&z, &n);
    EXPECT_EQ(r->data()[0], 25);
    // Here the square itself is the result: 2e600 cannot be held in a double, so infinity is
    // right, although the magnitude of the same element is finite.
    EXPECT_EQ(r->data()[4], std::numeric_limits<double>::infinity());
    r->argFrom(&z, &n);
    EXPECT_DOUBLE_EQ(r->data()[0], std::atan2(4.0, 3.0));
    EXPECT_EQ(r->data()[1], pi);
    EXPECT_EQ(r->data()[2], 0);
    // std::atan2(0.0, -0.0) would give pi. The array's phase of a zero is 0 whatever the sign of
    // its real part.
    EXPECT_EQ(r->data()[3], 0);
}

TEST(RealArrayFunctions, PhaseAndSignOfReals) {
    const std::uint32_t n = 4;
    auto a = reals({-2, 0, 2, -0.0});
    auto from = reals({9, 9, 9, 9});
    // The From form has to run before argInPlace, which overwrites the source a.
    from->argFrom(a.get(), &n);
    a->argInPlace(&n);
    // A negative real has phase pi and any other element here has 0. The comparison uses ==, so it
    // does not tell 0 from -0.0.
    EXPECT_EQ(values(*a, 4), (std::vector<double>{pi, 0, 0, 0}));
    EXPECT_EQ(values(*from, 4), values(*a, 4));

    auto s = reals({-3, 0.5, -0.0, 1e-320});
    auto sf = reals({9, 9, 9, 9});
    sf->signFrom(s.get(), &n);
    s->signInPlace(&n);
    EXPECT_EQ(s->data()[0], -1);
    EXPECT_EQ(s->data()[1], 1);
    EXPECT_TRUE(sameBits(s->data()[2], -0.0));  // kept as it was
    EXPECT_EQ(s->data()[3], 1e-320);             // its high word is 0: kept
    // The From form writes +0 for a source of -0.0, whereas the in-place form leaves the -0.0
    // standing.
    EXPECT_TRUE(sameBits(sf->data()[2], 0.0));
    // The last element shows the same difference between the forms: 1e-320 gives 0 here but stays
    // 1e-320 in place.
    EXPECT_EQ(values(*sf, 4), (std::vector<double>{-1, 1, 0, 0}));
}

// Values go to a multiple of the step. Halves round away from zero: -0.375 / 0.25 is -1.5, which
// becomes -2 and gives -0.5. Floor goes down for negatives too, so -15 with step 10 gives -20,
// while trunc goes towards zero, so -7 with step 3 gives -6. The input 0.49999999999999994 must
// give 0; adding 0.5 and taking the floor would give 1, since that sum rounds up to 1.
TEST(RealArrayFunctions, RoundingToAStep) {
    using Step = void (qData::*)(const std::uint32_t*, double);
    struct Case {
        const char* what;
        Step op;
        double step;
        std::vector<double> x, expected;
    } cases[] = {
        {"round 1", &qData::roundInPlace, 1, {2.5, -2.5, -0.4, 0.49999999999999994}, {3, -3, -0.0, 0}},
        {"round 0.25", &qData::roundInPlace, 0.25, {0.3, -0.375}, {0.25, -0.5}},
        {"floor 1", &qData::floorInPlace, 1, {-1.5, 1.5}, {-2, 1}},
        {"floor 10", &qData::floorInPlace, 10, {-15, 15}, {-20, 10}},
        {"ceil 1", &qData::ceilInPlace, 1, {-1.5, 1.5}, {-1, 2}},
        {"ceil 0.5", &qData::ceilInPlace, 0.5, {0.2, -0.7}, {0.5, -0.5}},
        {"trunc 1", &qData::truncInPlace, 1, {-1.7, 1.7}, {-1, 1}},
        {"trunc 3", &qData::truncInPlace, 3, {-7, 7}, {-6, 6}},
    };
    for (const Case& c : cases) {
        const std::uint32_t n = c.x.size();
        auto a = reals(c.x);
        (a.get()->*c.op)(&n, c.step);
        // Comparing bits makes the sign of a zero count: -0.4 must round to -0.0, which == would
        // accept as 0.
        for (std::uint32_t i = 0; i < n; ++i)
            EXPECT_TRUE(sameBits(a->data()[i], c.expected[i])) << c.what << " " << c.x[i] << " gave " << a->data()[i];
    }
    auto r = reals({9});
    const std::uint32_t one = 1;
    r->roundFrom(reals({-2.5}).get(), &one, 1);
    EXPECT_EQ(r->data()[0], -3);
}

TEST(RealArrayFunctions, Atan2WithScalarsAndMissingElements) {
    const std::uint32_t one = 1, two = 2, three = 3;
    qReal zero(0);
    auto r = reals({9, 9, 9});
    // The arguments are y, x, the count of y and the count of x. A null count goes with an operand
    // that is a scalar.
    r->atan2From(&zero, reals({-1}).get(), nullptr, &one);  // scalar y of 0: nothing written
    // std::atan2(0, -1) would be pi; with a scalar y of 0 the expected result is 0.
    EXPECT_EQ(r->data()[0], 0);
    r->atan2From(reals({-1}).get(), &zero, &one, nullptr);  // scalar x of 0: +pi/2
    // The sign of y is not used when x is a scalar 0: y is -1 here, yet the result is +pi/2. The
    // next call has the same values with both operands as arrays and gives -pi/2.
    EXPECT_EQ(r->data()[0], pi / 2);
    r->atan2From(reals({-1, 0}).get(), reals({0, 0}).get(), &two, &two);  // both arrays: signs count
    EXPECT_EQ(r->data()[0], -pi / 2);
    r->atan2From(reals({1, -1, 0}).get(), reals({-1}).get(), &three, &one);  // x missing: +pi/2 or 0
    // Only index 0 has both operands: atan2(1, -1) = 3pi/4. Past the end of x, the nonzero y of -1
    // gives +pi/2 and the y of 0 gives 0.
    EXPECT_EQ(values(*r, 3), (std::vector<double>{3 * pi / 4, pi / 2, 0}));
    r->atan2From(reals({1}).get(), reals({1, 1, 1}).get(), &one, &three);  // y missing: 0
    EXPECT_EQ(values(*r, 3), (std::vector<double>{pi / 4, 0, 0}));
    // In place, the array supplies y and the argument supplies x: y = 1 with x = -1 gives 3pi/4.
    // With the roles exchanged the result would be -pi/4.
    auto a = reals({1, 1});
    qReal minusOne(-1);
    a->atan2InPlace(&minusOne, &two);
    EXPECT_EQ(a->data()[1], 3 * pi / 4);
}

// --- polynomials, half swap, packing -------------------------------------------------------------------

TEST(RealArrayFunctions, PolynomialInAscendingPowers) {
    auto c = reals({1, 0, 2});  // 1 + 2x^2
    const std::uint32_t m = 3, n = 3;
    auto a = reals({2, -1, 0.5});
    // The elements are the points and are replaced by the polynomial's values: at 2 it is 1 + 2*4
    // = 9, at -1 it is 3 and at 0.5 it is 1.5.
    a->polyvalInPlace(c.get(), &m, &n);
    EXPECT_EQ(values(*a, 3), (std::vector<double>{9, 3, 1.5}));
    auto r = reals({9, 9, 9});
    r->polyvalFrom(c.get(), &m, reals({3, 0, 1}).get(), &n);
    EXPECT_EQ(values(*r, 3), (std::vector<double>{19, 1, 3}));
    // Without a coefficient count just the first coefficient is used, so the polynomial is the
    // constant 1 at every point.
    a->polyvalInPlace(c.get(), nullptr, &n);
    EXPECT_EQ(values(*a, 3), (std::vector<double>{1, 1, 1}));
}

// With five elements the outer pairs change places and the middle stays: 1 2 3 4 5 becomes 4 5 3 1
// 2. A rotation would give 4 5 1 2 3, so the result is not the usual shift of a spectrum when the
// count is odd.
TEST(RealArrayFunctions, SwapHalvesKeepsTheMiddleOfAnOddCount) {
    struct Case {
        std::vector<double> x, expected;
    } cases[] = {{{1, 2, 3, 4, 5}, {4, 5, 3, 1, 2}}, {{1, 2, 3, 4}, {3, 4, 1, 2}}, {{1}, {1}}};
    for (const Case& c : cases) {
        const std::uint32_t n = c.x.size();
        auto a = reals(c.x);
        a->swapHalvesInPlace(&n);
        EXPECT_EQ(values(*a, n), c.expected);
        auto b = reals(c.x);
        {
            // The guard's argument is the number of allocations that still succeed, so 0 makes the
            // first one fail. The swap must give the same order without its work block.
            heap::FailureGuard noBlock(0);  // the pairs are exchanged one by one
            b->swapHalvesAlongInPlace(1, 1, &n);
        }
        EXPECT_EQ(values(*b, n), c.expected);
        auto r = reals(std::vector<double>(n, 9));
        r->swapHalvesFrom(reals(c.x).get(), &n);
        EXPECT_EQ(values(*r, n), c.expected);
    }
}

TEST(RealArrayFunctions, ComplexPackingBothWays) {
    arrays::qTestComplexVector z({1, 3}, {2, 4});
    const std::uint32_t n = 2;
    // The count n is in complex values, so the real array needs 2n = 4 elements, with each real
    // part followed by its imaginary part.
    auto a = reals({0, 0, 0, 0});
    a->interleaveFrom(&z, &n);
    EXPECT_EQ(values(*a, 4), (std::vector<double>{1, 2, 3, 4}));
    arrays::qTestComplexVector back({0, 0}, {0, 0});
    a->deinterleaveInto(&back, &n);
    EXPECT_EQ(back.re_, (std::vector<double>{1, 3}));
    EXPECT_EQ(back.im_, (std::vector<double>{2, 4}));
}

}  // namespace
