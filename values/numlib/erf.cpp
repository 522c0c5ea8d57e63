// The error function: a power series for x*x < 4, the continued fraction of
// the complementary function (modified Lentz) up to x*x = 35, beyond which
// erf is 1 to double precision.
#include <cmath>

#include "values/numlib/special.h"
#include "values/signword.h"

namespace {

constexpr long double kSqrtPi = 1.77245385090551602729816748334114518L;

// erfc(|x|) sqrt(pi) e^(x^2) / |x| by the continued fraction of the
// incomplete gamma function Gamma(1/2, x^2); converges to 1e-15 within 99
// terms for x*x >= 4.
long double erfcFraction(long double s) {
    const long double tiny = 1e-300L;
    long double b = s + 0.5L;
    long double c = 1e300L;
    long double d = 1.0L / b;
    long double h = d;
    for (int i = 1; i <= 99; ++i) {
        long double an = -i * (i - 0.5L);
        b += 2.0L;
        d = an * d + b;
        if (fabsl(d) < tiny) d = tiny;
        c = b + an / c;
        if (fabsl(c) < tiny) c = tiny;
        d = 1.0L / d;
        long double delta = c * d;
        h *= delta;
        if (fabsl(delta - 1.0L) < 1e-15L) break;
    }
    return h;
}

// erf(|x|) sqrt(pi) e^(x^2) / (2 |x|) by the series of the lower incomplete
// gamma function, to 1e-15 relative for x*x < 4.
long double erfSeries(long double s) {
    long double term = s * (2.0L / 3.0L);
    long double sum = 1.0L + term;
    for (int k = 2; k <= 100 && 1e-15L * sum < term; ++k) {
        term = term * s / (k + 0.5L);
        sum += term;
    }
    return sum;
}

}  // namespace

void errorFunction(const double* xs, double* out, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = xs[i];
        long double ax = std::fabs(x);
        long double s = ax * ax;
        long double mag;
        if (s > 35)
            mag = 1.0L;
        else if (s >= 4)
            mag = 1.0L - ax * expl(-s) * erfcFraction(s) / kSqrtPi;
        else
            mag = 2.0L * ax * expl(-s) * erfSeries(s) / kSqrtPi;
        out[i] = static_cast<double>(signword::isStrictlyNegative(x) ? -mag : mag);
    }
}
