#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/values/numlib/reference_lines.h"
#include "values/numlib/special.h"

namespace {

using reflines::Worst;
using Cx = std::complex<double>;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kPi = 3.141592653589793;
const double kSqrtPi = std::sqrt(kPi);

const std::vector<reflines::Line>& reference() {
    static const auto lines = reflines::load("special.txt");
    return lines;
}

double gamma1(double x) { double r; gammaReal(&x, &r, 1); return r; }
double lnGamma1(double x) { double r; lnGammaReal(&x, &r, 1); return r; }
double erf1(double x) { double r; errorFunction(&x, &r, 1); return r; }
double jn1(int n, double x) { double r; besselJn(n, &x, &r, 1); return r; }
double yn1(int n, double x) { double r; besselYn(n, &x, &r, 1); return r; }
Cx cgamma(Cx z) {
    double re = z.real(), im = z.imag(), gr, gi;
    gammaComplexArray(&re, &im, &gr, &gi, 1);
    return {gr, gi};
}
Cx clnGamma(Cx z) {
    double re = z.real(), im = z.imag(), gr, gi;
    lnGammaComplexArray(&re, &im, &gr, &gi, 1);
    return {gr, gi};
}

// Error relative to max(|want|, floor); infinities must match exactly.
double error(double got, double want, double floor) {
    if (std::isinf(want) || std::isinf(got)) return got == want ? 0 : kInf;
    if (std::isnan(got)) return kInf;
    return std::fabs(got - want) / std::fmax(std::fabs(want), floor);
}

// Amplitude of the Bessel oscillation at x: errors past the turning point are
// measured against it, so that the zeros do not inflate them.
double besselScale(double x) { return std::fmin(1.0, std::sqrt(2.0 / (kPi * std::fabs(x)))); }

// The imaginary part of ln Gamma is not reduced to the principal branch.
double angleError(double got, double want) {
    double d = std::remainder(got - want, 2 * kPi);
    return std::fabs(d) / std::fmax(std::fabs(want), 1.0);
}

bool raised(int flags) { return std::fetestexcept(flags) != 0; }

TEST(GammaReal, MatchesReferenceValues) {
    Worst gammaWorst("gammaReal"), lnWorst("lnGammaReal");
    for (const auto& c : reference()) {
        if (c.name == "gamma") {
            // The Lanczos set itself is off by up to 2.7e-14 near 170.
            double e = error(gamma1(c.v[0]), c.v[1], 1e-300);
            gammaWorst.add(e);
            EXPECT_LT(e, 3.5e-14) << "Gamma(" << c.v[0] << ")";
        } else if (c.name == "lngamma") {
            // Absolute near the zeros at 1 and 2, relative elsewhere.
            double e = error(lnGamma1(c.v[0]), c.v[1], 1.0);
            lnWorst.add(e);
            EXPECT_LT(e, 2e-15) << "ln Gamma(" << c.v[0] << ")";
        }
    }
}

TEST(GammaReal, ExactValuesPolesAndOverflow) {
    struct { double x, want; } cases[] = {
        {1, 1}, {2, 1}, {5, 24}, {0.5, kSqrtPi}, {-0.5, -2 * kSqrtPi},
        {171, 7.257415615307998967e306}, {3, 2}, {11, 3628800},
    };
    for (auto c : cases) EXPECT_NEAR(gamma1(c.x), c.want, 3e-14 * std::fabs(c.want)) << c.x;

    // Poles: +infinity stored directly, with no status flag.
    for (double x : {0.0, -0.0, -1.0, -2.0, -171.0, -1e300}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_EQ(gamma1(x), kInf) << x;
        EXPECT_EQ(lnGamma1(x), kInf) << x;
        EXPECT_FALSE(raised(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID)) << x;
    }
    // Past about 171.6 the result overflows, and says so.
    EXPECT_TRUE(std::isfinite(gamma1(171.62)));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_EQ(gamma1(171.63), kInf);
    EXPECT_TRUE(raised(FE_OVERFLOW));
    EXPECT_EQ(gamma1(kInf), kInf);
    EXPECT_EQ(lnGamma1(kInf), kInf);
}

TEST(GammaReal, LogarithmOfNegativeGammaIsInvalid) {
    EXPECT_NEAR(lnGamma1(0.5), std::log(kSqrtPi), 3e-16);
    EXPECT_NEAR(lnGamma1(-1.5), std::log(4 * kSqrtPi / 3), 1e-15);  // Gamma(-1.5) > 0
    for (double x : {-0.5, -0.01, -2.5, -4.75}) {  // Gamma(x) < 0 here
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_TRUE(std::isnan(lnGamma1(x))) << x;
        EXPECT_TRUE(raised(FE_INVALID)) << x;
    }
}

TEST(GammaComplex, MatchesReferenceValues) {
    Worst gammaWorst("gammaComplexArray"), lnWorst("lnGammaComplexArray");
    for (const auto& c : reference()) {
        if (c.name != "cgamma" && c.name != "clngamma") continue;
        Cx z(c.v[0], c.v[1]), want(c.v[2], c.v[3]);
        if (c.name == "cgamma") {
            double e = std::abs(cgamma(z) - want) / std::abs(want);
            gammaWorst.add(e);
            EXPECT_LT(e, 5e-14) << "Gamma" << z;
        } else if (c.name == "clngamma") {
            Cx got = clnGamma(z);
            double e = std::fmax(error(got.real(), want.real(), 1.0),
                                 angleError(got.imag(), want.imag()));
            lnWorst.add(e);
            EXPECT_LT(e, 2e-14) << "ln Gamma" << z;
        }
    }
}

TEST(GammaComplex, ExamplesRealAxisAndPoles) {
    Cx g = cgamma({1, 1});
    EXPECT_NEAR(g.real(), 0.498015668118356, 1e-14);
    EXPECT_NEAR(g.imag(), -0.154949828301811, 1e-14);
    // The shifted forms: Gamma(z + 1) and its logarithm, here at z = i.
    Cx s = gammaShiftedComplex({0, 1});
    EXPECT_NEAR(s.real(), 0.498015668118356, 1e-14);
    EXPECT_NEAR(s.imag(), -0.154949828301811, 1e-14);
    Cx ls = lnGammaShiftedComplex({0, 1});
    EXPECT_NEAR(ls.real(), std::log(std::abs(g)), 1e-14);
    EXPECT_NEAR(ls.imag(), std::arg(g), 1e-14);

    // On the real axis, both branches agree with the real routine.
    for (double x : {-2.5, -0.5, 0.25, 3.5}) {
        Cx gz = cgamma({x, 0});
        EXPECT_NEAR(gz.real(), gamma1(x), 1e-14 * std::fabs(gamma1(x))) << x;
        EXPECT_EQ(gz.imag(), 0) << x;
    }
    // No pole test: 0, -1, -2 give infinities or NaNs, never a finite number.
    for (double x : {0.0, -1.0, -2.0}) {
        Cx p = cgamma({x, 0});
        EXPECT_FALSE(std::isfinite(p.real()) && std::isfinite(p.imag())) << x;
    }
}

TEST(ErrorFunction, MatchesReferenceValues) {
    Worst worst("errorFunction");
    for (const auto& c : reference()) {
        if (c.name != "erf") continue;
        double e = error(erf1(c.v[0]), c.v[1], 1e-300);
        worst.add(e);
        EXPECT_LT(e, 1e-15) << "erf(" << c.v[0] << ")";
    }
}

TEST(ErrorFunction, ExactValuesAndSign) {
    EXPECT_EQ(erf1(0.0), 0.0);
    double negZero = erf1(-0.0);
    EXPECT_EQ(negZero, 0.0);
    EXPECT_FALSE(std::signbit(negZero));
    // A negative subnormal whose high word is the sign bit alone counts as
    // not negative.
    EXPECT_FALSE(std::signbit(erf1(-std::numeric_limits<double>::denorm_min())));
    EXPECT_TRUE(std::signbit(erf1(-1e-300)));
    EXPECT_NEAR(erf1(2), 0.995322265018953, 1e-15);   // continued fraction side
    EXPECT_NEAR(erf1(1.99), 0.995111413199617, 1e-15);  // series side
    EXPECT_EQ(erf1(6), 1.0);
    EXPECT_EQ(erf1(-7), -1.0);
    for (double x : {0.3, 1.99, 2.0, 4.2, 5.95})
        EXPECT_EQ(erf1(-x), -erf1(x)) << x;
}

TEST(BesselOrdersZeroAndOne, MatchReferenceValues) {
    Worst j0("besselJ0"), j1("besselJ1"), y0("besselY0"), y1("besselY1");
    for (const auto& c : reference()) {
        double x = c.v.size() == 2 ? c.v[0] : 0, want = c.v.size() == 2 ? c.v[1] : 0;
        double got;
        Worst* w;
        if (c.name == "j0") got = static_cast<double>(besselJ0(x)), w = &j0;
        else if (c.name == "j1") got = static_cast<double>(besselJ1(x)), w = &j1;
        else if (c.name == "y0") got = static_cast<double>(besselY0(x)), w = &y0;
        else if (c.name == "y1") got = static_cast<double>(besselY1(x)), w = &y1;
        else continue;
        // Absolute against the amplitude; Y near 0 grows, so relative there.
        double e = error(got, want, besselScale(x));
        w->add(e);
        EXPECT_LT(e, 1e-15) << c.name << "(" << x << ")";
    }
}

TEST(BesselIntegerOrders, MatchReferenceValues) {
    Worst jw("besselJn"), yw("besselYn");
    for (const auto& c : reference()) {
        if (c.name != "jn" && c.name != "yn") continue;
        int n = static_cast<int>(c.v[0]);
        double x = c.v[1], want = c.v[2];
        // Below the first zero (|x| < order) the values are monotonic and
        // tiny: relative error. Past it: against the amplitude.
        double floor = std::fabs(x) > n ? besselScale(x) : 0;
        if (c.name == "jn") {
            double e = error(jn1(n, x), want, floor);
            jw.add(e);
            EXPECT_LT(e, 1e-15) << "J" << n << "(" << x << ")";
        } else {
            double e = error(yn1(n, x), want, floor);
            yw.add(e);
            EXPECT_LT(e, 1e-15) << "Y" << n << "(" << x << ")";
        }
    }
}

TEST(BesselIntegerOrders, ExactValuesParityAndDomain) {
    EXPECT_EQ(jn1(0, 0), 1.0);
    EXPECT_EQ(jn1(1, 0), 0.0);
    for (int n : {2, 3, 7, 40}) EXPECT_EQ(jn1(n, 0), 0.0) << n;
    EXPECT_NEAR(jn1(0, 8), 0.171650807137554, 1e-15);
    EXPECT_NEAR(yn1(0, 1), 0.0882569642156770, 1e-15);
    EXPECT_EQ(jn1(2, -3), jn1(2, 3));
    EXPECT_EQ(jn1(3, -3), -jn1(3, 3));
    EXPECT_EQ(jn1(1, -9.5), -jn1(1, 9.5));
    EXPECT_EQ(jn1(0, -9.5), jn1(0, 9.5));
    // Negative orders: J_-n = (-1)^n J_n, Y_-n = (-1)^n Y_n.
    EXPECT_EQ(jn1(-3, 2.5), -jn1(3, 2.5));
    EXPECT_EQ(jn1(-4, 2.5), jn1(4, 2.5));
    EXPECT_EQ(yn1(-1, 2.5), -yn1(1, 2.5));

    // Y of every order is -infinity at zero, at negative arguments and at the
    // smallest subnormals (high word below 1).
    const double tiny = std::numeric_limits<double>::denorm_min();
    for (int n : {0, 1, 2, 5}) {
        for (double x : {0.0, -0.0, -1.0, -1e-300, tiny}) EXPECT_EQ(yn1(n, x), -kInf) << n << " " << x;
    }
    // When the upward recurrence overflows, the result stays -infinity
    // (a further step would make inf - inf).
    EXPECT_EQ(yn1(20, 1e-300), -kInf);
    EXPECT_EQ(yn1(200, 1e-30), -kInf);
}

TEST(SpecialFunctions, OutputMayBeTheInputBuffer) {
    const std::vector<double> xs = {0.3, 1.7, 2.5, 7.9, 8.1, 12.0, 33.0};
    using Routine = void (*)(const double*, double*, std::uint32_t);
    for (Routine f : {Routine(gammaReal), Routine(lnGammaReal), Routine(errorFunction)}) {
        std::vector<double> apart(xs.size()), inPlace = xs;
        f(xs.data(), apart.data(), 7);
        f(inPlace.data(), inPlace.data(), 7);
        EXPECT_EQ(inPlace, apart);
    }
    for (int n : {0, 1, 4, 20}) {
        std::vector<double> apart(xs.size()), inPlace = xs;
        besselJn(n, xs.data(), apart.data(), 7);
        besselJn(n, inPlace.data(), inPlace.data(), 7);
        EXPECT_EQ(inPlace, apart) << n;
        besselYn(n, xs.data(), apart.data(), 7);
        inPlace = xs;
        besselYn(n, inPlace.data(), inPlace.data(), 7);
        EXPECT_EQ(inPlace, apart) << n;
    }
    std::vector<double> re = xs, im = {1, -1, 2, 0, 0.5, -3, 1};
    std::vector<double> gr(7), gi(7);
    gammaComplexArray(re.data(), im.data(), gr.data(), gi.data(), 7);
    gammaComplexArray(re.data(), im.data(), re.data(), im.data(), 7);
    EXPECT_EQ(re, gr);
    EXPECT_EQ(im, gi);
}

TEST(SpecialFunctions, ReservedEntriesLeaveOutputUntouched) {
    const double xs[3] = {1, 2, 3};
    double out[3] = {7, 8, 9};
    reservedOrderFunctionA(2, xs, out, 3);
    reservedOrderFunctionB(2, xs, out, 3);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out[1], 8);
    EXPECT_EQ(out[2], 9);
}

}  // namespace
