// Gamma and ln Gamma by the Lanczos sum with nine coefficients and shift 8.5,
// with the reflection formula for arguments below 1.
#include <cmath>
#include <complex>
#include <limits>

#include "values/numlib/special.h"
#include "values/numlib/special_bits.h"

namespace {

using special_bits::kPi;

// A(z) = c0 + sum c_k / (z + k); Gamma(z + 1) = exp((z + 0.5) ln(z + 8.5)
// - (z + 8.5) + ln sqrt(2 pi)) A(z). Relative error about 1e-15 for Re z >= 0.
constexpr long double kLanczos[9] = {
    0.99999999999994348965L, 1975.3739023578855267L,  -4397.3823927922676376L,
    3462.6328459866967933L,  -1156.9851431658958063L, 154.53815051005469172L,
    -6.2536716155325802191L, 0.034642734803528363319L, -6.8240612138475877882e-7L,
};
constexpr long double kLnSqrt2Pi = 0.918938533204672741780329736406L;
constexpr long double kLog2E = 1.44269504088896340735992468100189214L;
constexpr double kInf = std::numeric_limits<double>::infinity();

long double lanczosSum(long double z) {
    long double sum = kLanczos[0];
    for (int k = 1; k <= 8; ++k) sum += kLanczos[k] / (z + k);
    return sum;
}

// Gamma(z + 1), z >= 0; overflows to +infinity only when rounded to f64.
long double lanczosGamma(long double z) {
    long double a = z + 8.5L;
    long double y = (z + 0.5L) * logl(a) - a + kLnSqrt2Pi;
    return exp2l(y * kLog2E) * lanczosSum(z);
}

long double lanczosLnGamma(long double z) {
    long double a = z + 8.5L;
    return (z + 0.5L) * logl(a) - a + kLnSqrt2Pi + logl(lanczosSum(z));
}

// sin(pi x) with the argument reduced exactly (remainder by 2 is exact), so
// the zeros at the integers are exact and the value near a negative integer
// keeps its relative accuracy; pi * (1 - x) rounded first would not.
long double sinPi(double x) {
    if (!std::isfinite(x)) return sinl(x);
    double r = std::remainder(x, 2.0);  // [-1, 1], exact
    double a = std::fabs(r);
    long double s = a > 0.5 ? sinl(kPi * (1.0 - a)) : sinl(kPi * a);
    return r < 0 ? -s : s;
}

long double cosPi(double x) {
    if (!std::isfinite(x)) return cosl(x);
    double a = std::fabs(std::remainder(x, 2.0));
    if (a <= 0.25) return cosl(kPi * a);
    if (a <= 0.75) return sinl(kPi * (0.5 - a));
    return -cosl(kPi * (1.0 - a));
}

// sin(pi z) = sin(pi re) cosh(pi im) + i cos(pi re) sinh(pi im); it is the
// sin(pi w) of the reflection with w = 1 - z.
std::complex<double> sinPiComplex(std::complex<double> z) {
    double im = z.imag();
    return {static_cast<double>(sinPi(z.real()) * coshl(kPi * im)),
            static_cast<double>(cosPi(z.real()) * sinhl(kPi * im))};
}

std::complex<double> complexLanczosSum(std::complex<double> z) {
    std::complex<double> sum(static_cast<double>(kLanczos[0]), 0.0);
    for (int k = 1; k <= 8; ++k)
        sum += static_cast<double>(kLanczos[k]) / (z + static_cast<double>(k));
    return sum;
}

}  // namespace

void gammaReal(const double* xs, double* out, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = xs[i];
        if (x >= 1) {
            // The Lanczos form gives inf - inf at +infinity; the limit is +inf.
            out[i] = x == kInf ? kInf : static_cast<double>(lanczosGamma(x - 1.0L));
        } else if (std::floor(x) == x) {
            out[i] = kInf;  // a pole: no status flag
        } else {
            // Gamma(x) = pi t / (Gamma(t + 1) sin(pi t)), t = 1 - x, and
            // sin(pi t) = sin(pi x).
            long double t = 1.0L - x;
            out[i] = static_cast<double>(kPi * t / (lanczosGamma(t) * sinPi(x)));
        }
    }
}

void lnGammaReal(const double* xs, double* out, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = xs[i];
        if (x >= 1) {
            out[i] = x == kInf ? kInf : static_cast<double>(lanczosLnGamma(x - 1.0L));
        } else if (std::floor(x) == x) {
            out[i] = kInf;
        } else {
            // Where Gamma(x) < 0 the quotient is negative and its logarithm a
            // NaN with the invalid-operation flag.
            long double t = 1.0L - x;
            out[i] = static_cast<double>(logl(kPi * t / sinPi(x)) - lanczosLnGamma(t));
        }
    }
}

std::complex<double> gammaShiftedComplex(std::complex<double> z) {
    std::complex<double> a = z + 8.5;
    return std::exp((z + 0.5) * std::log(a) - a + static_cast<double>(kLnSqrt2Pi)) *
           complexLanczosSum(z);
}

std::complex<double> lnGammaShiftedComplex(std::complex<double> z) {
    std::complex<double> a = z + 8.5;
    return (z + 0.5) * std::log(a) - a + static_cast<double>(kLnSqrt2Pi) +
           std::log(complexLanczosSum(z));
}

void gammaComplexArray(const double* re, const double* im, double* outRe, double* outIm,
                       std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        std::complex<double> z(re[i], im[i]);
        std::complex<double> g;
        if (z.real() >= 1) {
            g = gammaShiftedComplex(z - 1.0);
        } else {
            std::complex<double> w = 1.0 - z;
            std::complex<double> p = static_cast<double>(kPi) * w;
            g = p / (gammaShiftedComplex(w) * sinPiComplex(z));
        }
        outRe[i] = g.real();
        outIm[i] = g.imag();
    }
}

void lnGammaComplexArray(const double* re, const double* im, double* outRe, double* outIm,
                         std::uint32_t count) {
    for (std::uint32_t i = 0; i < count; ++i) {
        std::complex<double> z(re[i], im[i]);
        std::complex<double> g;
        if (z.real() >= 1) {
            g = lnGammaShiftedComplex(z - 1.0);
        } else {
            std::complex<double> w = 1.0 - z;
            std::complex<double> p = static_cast<double>(kPi) * w;
            g = std::log(p / sinPiComplex(z)) - lnGammaShiftedComplex(w);
        }
        outRe[i] = g.real();
        outIm[i] = g.imag();
    }
}
