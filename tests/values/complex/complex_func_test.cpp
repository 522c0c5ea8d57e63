#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "complex_support.h"
#include "core/runtime/fpstatus.h"
#include "core/runtime/heap.h"
#include "values/complex/complex.h"

using namespace complextest;

namespace {

constexpr double kPi = 3.141592653589793;

using InPlace = void (qComplex::*)(const std::uint32_t*);
using From = void (qComplex::*)(const qData*, const std::uint32_t*);

struct Function {
    InPlace inPlace;
    From from;
};

const std::map<std::string, Function>& functions() {
    static const std::map<std::string, Function> table = {
#define FN(name) {#name, {&qComplex::name##InPlace, &qComplex::name##From}}
        FN(sqrt), FN(ln),   FN(log10), FN(exp),  FN(sin),  FN(cos),  FN(tan),   FN(cot),
        FN(sec),  FN(csc),  FN(asin),  FN(acos), FN(atan), FN(acot), FN(sinh),  FN(cosh),
        FN(tanh), FN(coth), FN(sech),  FN(csch), FN(asinh), FN(acosh), FN(atanh), FN(acoth),
#undef FN
        {"gamma", {&qComplex::gammaInPlace, &qComplex::gammaFrom}},
        {"lngamma", {&qComplex::lnGammaInPlace, &qComplex::lnGammaFrom}},
    };
    return table;
}

// ln Gamma's imaginary part is the sum of the arguments of the logarithms the
// routine takes, so it may differ from the principal value by a multiple of
// 2 pi: that multiple is taken out before comparing.
qComplexPair principalLnGamma(qComplexPair got, qComplexPair want) {
    const double turns = std::round((got.imag() - want.imag()) / (2 * kPi));
    return {got.real(), got.imag() - turns * 2 * kPi};
}

qComplexPair inPlace(InPlace f, double re, double im) {
    qComplex v(re, im);
    (v.*f)(nullptr);
    return {v.re(), v.im()};
}

// The result starts dirty: a from-source form must write both parts.
qComplexPair from(From f, double re, double im) {
    qComplex src(re, im), dst(7.0, -7.0);
    (dst.*f)(&src, nullptr);
    return {dst.re(), dst.im()};
}

}  // namespace

TEST(ComplexFunctions, BothFormsMatchReferenceValuesOnAndOffTheRealAxis) {
    for (const auto& [name, fn] : functions()) {
        // The complex gamma routines work in double complex arithmetic.
        const double tolerance = name == "gamma" || name == "lngamma" ? 1e-12 : 1e-14;
        for (const Case& c : referenceCases(name)) {
            const double re = c.args[0], im = c.args[1];
            qComplexPair a = inPlace(fn.inPlace, re, im), b = from(fn.from, re, im);
            if (name == "lngamma") {
                a = principalLnGamma(a, c.want);
                b = principalLnGamma(b, c.want);
            }
            EXPECT_LE(complexError(a, c.want), tolerance)
                << name << "InPlace(" << re << ", " << im << ") want " << c.want;
            EXPECT_LE(complexError(b, c.want), tolerance)
                << name << "From(" << re << ", " << im << ") want " << c.want;
        }
    }
}

TEST(ComplexFunctions, RealAxisResultsHaveAnExactlyZeroImaginaryPart) {
    // Including the reciprocal functions, whose from-source target held an
    // imaginary part before.
    for (const char* name : {"sqrt", "exp", "sin", "cot", "sec", "csc", "coth", "sech", "csch", "asinh", "atanh"}) {
        const Function& fn = functions().at(name);
        EXPECT_TRUE(sameBits(from(fn.from, 0.5, 0.0).imag(), 0.0)) << name;
        EXPECT_TRUE(sameBits(inPlace(fn.inPlace, 0.5, -0.0).imag(), 0.0)) << name;
    }
}

TEST(ComplexFunctions, SquareRootAndLogarithmOnTheNegativeAxis) {
    // In place, -0 is a zero imaginary part: the real path gives i sqrt(4)
    // exactly, whatever the zero's sign.
    EXPECT_EQ(inPlace(&qComplex::sqrtInPlace, -4, 0.0), qComplexPair(0, 2));
    EXPECT_EQ(inPlace(&qComplex::sqrtInPlace, -4, -0.0), qComplexPair(0, 2));
    // The in-place form asks by the high word, the from-source form compares
    // with 0.0: an imaginary part of 1e-320 is on the axis only for the first.
    EXPECT_EQ(inPlace(&qComplex::sqrtInPlace, -4, 1e-320), qComplexPair(0, 2));
    EXPECT_GT(from(&qComplex::sqrtFrom, -4, 1e-320).real(), 0.0);
    const qComplexPair s = from(&qComplex::sqrtFrom, -0.0, 0.0);
    EXPECT_TRUE(sameBits(s.real(), -0.0));
    EXPECT_TRUE(sameBits(s.imag(), 0.0));

    // From a source, a negative real part takes the complex logarithm, where
    // the zero's sign picks the side of the cut.
    EXPECT_EQ(from(&qComplex::lnFrom, -1, 0.0), qComplexPair(0, kPi));
    EXPECT_EQ(from(&qComplex::lnFrom, -1, -0.0), qComplexPair(0, -kPi));
    fpu::clearStatus();
    EXPECT_EQ(inPlace(&qComplex::lnInPlace, 0, 0), qComplexPair(-INFINITY, 0));
    EXPECT_EQ(fpu::takeStatusCode(), 2);
}

TEST(ComplexFunctions, BranchChoicesOfTheInverseFunctionsOnTheRealAxis) {
    struct Case {
        const char* name;
        double x;
        double re, im;
    };
    const double asinh2 = std::log(2 + std::sqrt(3.0));  // 1.3169578969248166
    const Case cases[] = {
        // Beyond 1 the arc sine leaves the axis: sqrt(1 - z^2) of -3 - 0i
        // lies below the cut.
        {"asin", 2.0, kPi / 2, asinh2},
        {"asin", 0.5, kPi / 6, 0},
        // acosh below 1: minus the logarithm of a point on the lower unit
        // half circle; below -1 the +0 imaginary part gives -pi.
        {"acosh", 0.5, 0, kPi / 3},
        {"acosh", -2.0, -asinh2, -kPi},
        {"acosh", -1.0, 0, kPi},
        // atanh beyond 1 goes through the logarithm form with its own cut.
        {"atanh", 2.0, 0.5 * std::log(3.0), -kPi / 2},
        {"acot", 2.0, std::atan(0.5), 0},
        {"acot", 0.0, 1.5707963267948966, 0},
        {"acot", -1.0, -kPi / 4, 0},
    };
    for (const Case& c : cases) {
        const Function& fn = functions().at(c.name);
        for (const qComplexPair got : {inPlace(fn.inPlace, c.x, 0.0), from(fn.from, c.x, 0.0)}) {
            EXPECT_NEAR(got.real(), c.re, 1e-15) << c.name << " " << c.x;
            EXPECT_NEAR(got.imag(), c.im, 1e-15) << c.name << " " << c.x;
        }
    }
    const qComplexPair one = inPlace(&qComplex::acoshInPlace, 1.0, 0.0);
    EXPECT_TRUE(sameBits(one.real(), -0.0));
    EXPECT_TRUE(sameBits(one.imag(), 0.0));

    fpu::clearStatus();
    EXPECT_EQ(inPlace(&qComplex::atanhInPlace, 1.0, 0.0), qComplexPair(INFINITY, 0));
    EXPECT_EQ(fpu::takeStatusCode(), 2);
}

TEST(ComplexFunctions, InverseHyperbolicFunctionsKeepTheirDigitsForLargeArguments) {
    // Both logarithm forms would lose every digit here: sqrt(z^2 + 1) and z
    // agree to beyond extended precision.
    for (double x : {1e10, 1e15, 1e300}) {
        const double want = std::log(2 * x);
        EXPECT_NEAR(inPlace(&qComplex::asinhInPlace, x, 1.0).real(), want, 1e-14 * want) << x;
        EXPECT_NEAR(inPlace(&qComplex::acoshInPlace, x, 1.0).real(), want, 1e-14 * want) << x;
    }
}

TEST(ComplexFunctions, ExponentialOffTheAxisScalesTheUnitCircle) {
    const qComplexPair e = inPlace(&qComplex::expInPlace, 1.0, kPi / 2);
    EXPECT_NEAR(e.real(), 0, 1e-15);
    EXPECT_DOUBLE_EQ(e.imag(), 2.718281828459045);
    fpu::clearStatus();
    EXPECT_EQ(from(&qComplex::expFrom, 1000, 0).real(), INFINITY);
    EXPECT_EQ(fpu::takeStatusCode(), 1);
}

TEST(ComplexFunctions, TwoArgumentArcTangentUsesRealParts) {
    qComplex v(1.0, 0.0);
    qTestReal minusOne(-1.0);
    v.atan2InPlace(&minusOne, nullptr);
    EXPECT_DOUBLE_EQ(v.re(), 3 * kPi / 4);
    qComplex y(-1.0, 0.0), x(0.0, 0.0), r(5, 5);
    r.atan2From(&y, &x, nullptr, nullptr);
    EXPECT_EQ(r.re(), -kPi / 2);
    EXPECT_EQ(r.im(), 0.0);
}

TEST(ComplexFunctions, PolynomialInAscendingPowers) {
    const std::uint32_t three[] = {3};
    qTestComplexVector onePlusTSquared({1, 0, 1}, {0, 0, 0});
    qComplex i(0, 1), r(9, 9);
    r.polyvalFrom(&onePlusTSquared, three, &i, nullptr);
    EXPECT_EQ(r.re(), 0.0);
    EXPECT_EQ(r.im(), 0.0);

    // (1 + i) + (2 - i) t + i t^2 at t = 1 + 2i, by hand:
    // (2 - i)(1 + 2i) = 4 + 3i and i (1 + 2i)^2 = i (-3 + 4i) = -4 - 3i.
    qTestComplexVector c({1, 2, 0}, {1, -1, 1});
    qComplex t(1, 2);
    t.polyvalInPlace(&c, three, nullptr);
    EXPECT_EQ(t.re(), 1.0);
    EXPECT_EQ(t.im(), 1.0);

    // A real coefficient vector has no imaginary buffer; no count gives the
    // coefficient value itself.
    qTestComplexVector real({2, 3}, {});
    const std::uint32_t two[] = {2};
    qComplex u(0, 1);
    u.polyvalInPlace(&real, two, nullptr);
    EXPECT_EQ(u.re(), 2.0);
    EXPECT_EQ(u.im(), 3.0);
    qComplex w(4, 4);
    w.polyvalFrom(&c, nullptr, &t, nullptr);
    EXPECT_EQ(w.re(), 1.0);
    EXPECT_EQ(w.im(), 1.0);
}

TEST(ComplexFunctions, InterpolationTreatsEachPartByItself) {
    const double up[] = {0, 1, 2}, upValues[] = {0, 10, 20};
    const double down[] = {2, 1, 0}, downValues[] = {20, 10, 0};
    const double flat[] = {0, 1, 1};
    for (auto [xs, ys] : {std::pair{up, upValues}, std::pair{down, downValues}}) {
        int err = 0;
        qComplex v(0.5, 1.5);
        v.interpolateLinearInPlace(ys, xs, 3, nullptr, &err);
        EXPECT_DOUBLE_EQ(v.re(), 5);
        EXPECT_DOUBLE_EQ(v.im(), 15);
        // Outside the table the end segments extend it.
        qComplex src(-1, 3), r(0, 0);
        r.interpolateLinearFrom(ys, xs, 3, &src, nullptr, &err);
        EXPECT_DOUBLE_EQ(r.re(), -10);
        EXPECT_DOUBLE_EQ(r.im(), 30);
        EXPECT_EQ(err, 0);
    }
    int err = 0;
    qComplex v(0.5, 1.5);
    v.interpolateLinearInPlace(upValues, flat, 3, nullptr, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(v.re(), 0.5);
    EXPECT_EQ(v.im(), 1.5);
}

TEST(ComplexFunctions, SplineInterpolationReproducesALineAndRefusesBadTables) {
    // A natural spline through points of a line is that line.
    const double xs[] = {0, 1, 3, 4}, ys[] = {1, 3, 7, 9};
    int err = 0;
    qComplex v(2, 0.5);
    v.interpolateSplineInPlace(ys, xs, 4, nullptr, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(v.re(), 5, 1e-14);
    EXPECT_NEAR(v.im(), 2, 1e-14);

    // A bad table leaves no point: 0, whatever the result held.
    const double bad[] = {0, 1, 0.5, 4};
    qComplex src(2, 0.5), r(8, 8);
    r.interpolateSplineFrom(ys, bad, 4, &src, nullptr, &err);
    EXPECT_EQ(err, 5);
    EXPECT_EQ(r.re(), 0);
    EXPECT_EQ(r.im(), 0);
}

TEST(ComplexFunctions, DeterminantAndTraceOfAComplexMatrix) {
    // [[1 + i, 2], [3, 4 + 2i]]: det = (1 + i)(4 + 2i) - 6 = -4 + 6i.
    qTestRows m;
    m.addRow({1, 2}, {1, 0}).addRow({3, 4}, {0, 2});
    const std::uint32_t dims[] = {2, 2};
    int err = 0;
    qComplex d(9, 9), t(9, 9);
    d.determinantFrom(&m, dims, &err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(d.re(), -4, 1e-14);
    EXPECT_NEAR(d.im(), 6, 1e-14);
    t.traceFrom(&m, dims);
    EXPECT_EQ(t.re(), 5);
    EXPECT_EQ(t.im(), 3);

    // Rows without imaginary buffers read as zeros.
    qTestRows real;
    real.addRow({1, 2}, {}).addRow({3, 4}, {});
    d.determinantFrom(&real, dims, &err);
    EXPECT_NEAR(d.re(), -2, 1e-14);
    EXPECT_EQ(d.im(), 0);

    // Without memory for the row tables: 36 and 0 + 0i.
    {
        heap::FailureGuard failing(0);
        d.determinantFrom(&m, dims, &err);
    }
    EXPECT_EQ(err, 36);
    EXPECT_EQ(d.re(), 0);
    EXPECT_EQ(d.im(), 0);
}
