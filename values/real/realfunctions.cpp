#include "realfunctions.h"

#include <cmath>

#include "core/runtime/crandom.h"
#include "core/runtime/matherr.h"
#include "values/errorword.h"
#include "values/numlib/special.h"
#include "values/signword.h"

namespace realfn {

namespace {

constexpr long double kLn2 = 0.693147180559945309417232121458176568L;
// Beyond this size 1 is lost beside x squared even in extended precision,
// so sqrt(x^2 + 1) is |x| and the logarithm forms reduce to ln|x| + ln 2.
constexpr long double kHuge = 4294967296.0L;
// The processor's trigonometric instructions take arguments below 2^63;
// larger ones went to the C runtime.
constexpr double kTrigLimit = 9223372036854775808.0;

bool inTrigRange(double x) { return std::fabs(x) < kTrigLimit; }

}  // namespace

long double roundToStep(double x, double step, bool negative) {
    if (step == 1.0) return negative ? -std::floor(0.5L - x) : std::floor(x + 0.5L);
    const long double q = static_cast<long double>(x) / step;
    return negative ? -std::floor(0.5L - q) * step : std::floor(q + 0.5L) * step;
}

long double roundToStep(double x, double step) {
    return roundToStep(x, step, signword::isStrictlyNegative(x));
}

long double floorToStep(double x, double step) {
    if (step == 1.0) return std::floor(static_cast<long double>(x));
    return std::floor(static_cast<long double>(x) / step) * step;
}

long double ceilToStep(double x, double step) {
    if (step == 1.0) return std::ceil(static_cast<long double>(x));
    return std::ceil(static_cast<long double>(x) / step) * step;
}

long double truncToStep(double x, double step) {
    if (step == 1.0) return std::trunc(static_cast<long double>(x));
    return std::trunc(static_cast<long double>(x) / step) * step;
}

long double sqrt(double x) { return std::sqrt(static_cast<long double>(x)); }
long double ln(double x) { return std::log(static_cast<long double>(x)); }
long double log10(double x) { return std::log10(static_cast<long double>(x)); }

long double sin(double x) {
    return inTrigRange(x) ? std::sin(static_cast<long double>(x)) : mathcall::sin(x);
}
long double cos(double x) {
    return inTrigRange(x) ? std::cos(static_cast<long double>(x)) : mathcall::cos(x);
}
long double tan(double x) {
    return inTrigRange(x) ? std::tan(static_cast<long double>(x)) : mathcall::tan(x);
}
long double cot(double x) { return 1.0L / tan(x); }
long double sec(double x) { return 1.0L / cos(x); }
long double csc(double x) { return 1.0L / sin(x); }

long double asin(double x) {
    const long double v = x;
    return std::atan2(v, std::sqrt((1.0L + v) * (1.0L - v)));
}
long double acos(double x) {
    const long double v = x;
    return std::atan2(std::sqrt((1.0L + v) * (1.0L - v)), v);
}
long double atan(double x) { return std::atan2(static_cast<long double>(x), 1.0L); }

long double atan2(double y, double x) {
    return std::atan2(static_cast<long double>(y), static_cast<long double>(x));
}

long double acot(double x) {
    if (x == 0.0) return kHalfPiDouble;
    return std::atan(1.0L / x);
}

long double sinh(double x) { return mathcall::sinh(x); }
long double cosh(double x) { return mathcall::cosh(x); }
long double tanh(double x) { return mathcall::tanh(x); }
long double coth(double x) { return 1.0L / static_cast<long double>(mathcall::tanh(x)); }
long double sech(double x) { return 1.0L / static_cast<long double>(mathcall::cosh(x)); }
long double csch(double x) { return 1.0L / static_cast<long double>(mathcall::sinh(x)); }

// -ln(sqrt(x^2 + 1) - x) loses every digit for large positive x (the
// difference cancels to 0) and most of them near 0; asinh is odd, so it is
// taken at |x| as ln(|x| + sqrt(x^2 + 1)) = log1p(|x| + x^2 / (1 + sqrt(1 + x^2))).
long double asinh(double x) {
    const long double a = std::fabs(static_cast<long double>(x));
    long double r;
    if (a > kHuge)
        r = std::log(a) + kLn2;
    else
        r = std::log1p(a + a * a / (1.0L + std::sqrt(1.0L + a * a)));
    return std::signbit(x) ? -r : r;
}

// -ln(x - sqrt(x^2 - 1)) cancels for large x. On its domain it equals
// ln(x + sqrt(x^2 - 1)) = log1p(t + sqrt(t (t + 2))) with t = x - 1 (exact).
// Below 1 the plain form is kept: it gives the NaN and the invalid-operation
// flag that the interpreter's status check reports.
long double acosh(double x) {
    const long double v = x;
    if (!(v >= 1.0L)) return -std::log(v - std::sqrt(v * v - 1.0L));
    if (v > kHuge) return std::log(v) + kLn2;
    const long double t = v - 1.0L;
    return std::log1p(t + std::sqrt(t * (t + 2.0L)));
}

// -0.5 ln((1 - x) / (1 + x)) = 0.5 log1p(2x / (1 - x)). The function is odd
// and log1p of a positive argument keeps its relative accuracy, so it is
// taken at |x|: no digits are lost near 0 nor near +-1, and +-1 still give
// the infinities and |x| > 1 the NaNs of the logarithm form.
long double atanh(double x) {
    const long double a = std::fabs(static_cast<long double>(x));
    const long double r = 0.5L * std::log1p(2.0L * a / (1.0L - a));
    return std::signbit(x) ? -r : r;
}

// 0.5 ln((x + 1) / (x - 1)) = 0.5 log1p(2 / (|x| - 1)) with the sign of x,
// for the same reasons.
long double acoth(double x) {
    const long double a = std::fabs(static_cast<long double>(x));
    const long double r = 0.5L * std::log1p(2.0L / (a - 1.0L));
    return std::signbit(x) ? -r : r;
}

long double exp(double x) { return std::exp(static_cast<long double>(x)); }

long double random(double x) {
    return static_cast<long double>(x) * crandom::next() / static_cast<long double>(crandom::randMax);
}

long double factorial(double x, int* err, bool* ok) {
    *ok = true;
    if (signword::isMagnitudeZero(x)) return 1.0L;
    if (std::floor(x) != x) {
        const double shifted = x + 1.0;
        double g = 0.0;
        gammaReal(&shifted, &g, 1);
        return g;
    }
    if (x < 0.0) {
        valueerror::store(err, valueerror::kNumericError);
        *ok = false;
        return 0.0L;
    }
    if (x <= 12.0) {
        std::uint32_t product = 1;
        for (std::uint32_t m = static_cast<std::uint32_t>(x); m >= 2; --m) product *= m;
        return product;
    }
    if (x > 170.0) {
        valueerror::store(err, valueerror::kNumericOverflow);
        *ok = false;
        return 0.0L;
    }
    long double product = 1.0L;
    for (int m = static_cast<int>(x); m >= 2; --m) product *= m;
    return product;
}

}  // namespace realfn
