/*
 * Complex arithmetic and elementary functions on pairs of doubles. Kernels either pass straight to
 * the standard library or widen to long double, compute there and narrow through rounded() as the
 * last step. Logarithms of zero get special care, so that the sign of a zero never leaks into the
 * argument. The four inverse hyperbolic functions share logExtended, and asinh and acosh also
 * share negLogOfDifference.
 */
#include "complexkernels.h"

#include <cmath>

namespace {

using Extended = std::complex<long double>;

qComplexPair rounded(long double re, long double im) {
    return {static_cast<double>(re), static_cast<double>(im)};
}
qComplexPair rounded(Extended z) { return rounded(z.real(), z.imag()); }

Extended extended(qComplexPair z) { return {z.real(), z.imag()}; }

// The principal logarithm with the argument rule of complexArg: a zero of
// either sign has argument 0.
Extended logExtended(Extended z) {
    Extended l = std::log(z);
    // Only the argument is replaced; the real part stays -infinity, so atanh 1 gets an infinite
    // real part and a zero imaginary part.
    if (z.real() == 0 && z.imag() == 0) return {l.real(), 0.0L};
    return l;
}

// -log(root - z) when nothing cancels, else log(root + z), its equal (their
// product is 1). `plus` is root + z, `minus` root - z.
Extended negLogOfDifference(Extended minus, Extended plus) {
    // The larger operand is the one that did not cancel. For asinh 3 the sum is 6.162 and the
    // difference 0.162, so log(6.162) = 1.818 is returned. Ties and NaNs take the difference form.
    if (std::norm(plus) > std::norm(minus)) return logExtended(plus);
    return -logExtended(minus);
}

}  // namespace

qComplexPair complexMultiply(qComplexPair a, qComplexPair b) {
    const long double p = a.real(), q = a.imag(), c = b.real(), d = b.imag();
    return rounded(p * c - q * d, q * c + p * d);
}

qComplexPair complexDivide(qComplexPair a, qComplexPair b) {
    const long double p = a.real(), q = a.imag(), c = b.real(), d = b.imag();
    // The negated test sends NaNs and a zero divisor to the first branch,
    // where 0/0 makes both parts NaN with the invalid-operation flag.
    if (!(std::fabs(d) > std::fabs(c))) {
        const long double r = d / c;
        const long double inv = 1.0L / (c + d * r);
        return rounded((p + q * r) * inv, (q - p * r) * inv);
    }
    // Here |r| < 1. (1 + 2i) / (3 + 4i) gives r = 0.75 and inv = 1/6.25 = 0.16, hence 0.44 +
    // 0.08i.
    const long double r = c / d;
    const long double inv = 1.0L / (d + c * r);
    return rounded((p * r + q) * inv, (q * r - p) * inv);
}

qComplexPair complexDivideUnscaled(qComplexPair a, qComplexPair b) { return a / b; }

qComplexPair complexReciprocal(qComplexPair w) {
    const long double u = w.real(), v = w.imag();
    // For w = 3 + 4i, d is 25 and the result 0.12 - 0.16i. A zero w makes both parts 0/0, so NaN.
    const long double d = u * u + v * v;
    return rounded(u / d, -v / d);
}

double complexModulus(qComplexPair z) { return std::abs(z); }

double complexArg(qComplexPair z) {
    if (z.real() == 0 && z.imag() == 0) return 0.0;
    return std::arg(z);
}

qComplexPair complexExp(qComplexPair z) { return std::exp(z); }

qComplexPair complexLog(qComplexPair z) {
    const qComplexPair l = std::log(z);
    // The library's own imaginary part is dropped in favour of complexArg, which differs from it
    // only at zero.
    return {l.real(), complexArg(z)};
}

qComplexPair complexLog10(qComplexPair z) {
    constexpr long double log10e = 0.434294481903251827651128918916605082L;
    const qComplexPair l = complexLog(z);
    return rounded(l.real() * log10e, l.imag() * log10e);
}

qComplexPair complexSqrt(qComplexPair z) { return std::sqrt(z); }

qComplexPair complexPowReal(qComplexPair z, double p) {
    if (z.real() == 0 && z.imag() == 0 && p > 0) return {0.0, 0.0};
    return std::pow(z, p);
}

qComplexPair complexPowComplex(qComplexPair z, qComplexPair w) {
    // Without this test log(0) would put -infinity into the product, where a zero part of w turns
    // it into NaN.
    if (z.real() == 0 && z.imag() == 0 && w.real() > 0) return {0.0, 0.0};
    return std::exp(w * std::log(z));
}

qComplexPair complexSin(qComplexPair z) { return std::sin(z); }
qComplexPair complexCos(qComplexPair z) { return std::cos(z); }
qComplexPair complexTan(qComplexPair z) { return std::tan(z); }
qComplexPair complexSinh(qComplexPair z) { return std::sinh(z); }
qComplexPair complexCosh(qComplexPair z) { return std::cosh(z); }
qComplexPair complexTanh(qComplexPair z) { return std::tanh(z); }
qComplexPair complexAsin(qComplexPair z) { return std::asin(z); }
qComplexPair complexAcos(qComplexPair z) { return std::acos(z); }
qComplexPair complexAtan(qComplexPair z) { return std::atan(z); }

qComplexPair complexAsinh(qComplexPair z) {
    const Extended e = extended(z);
    const Extended root = std::sqrt(e * e + 1.0L);
    return rounded(negLogOfDifference(root - e, root + e));
}

qComplexPair complexAcosh(qComplexPair z) {
    // -log(z - root): the roles of z and the root are those of asinh
    // exchanged, and (z - root)(z + root) = 1 as well.
    const Extended e = extended(z);
    // One root of the whole z^2 - 1 fixes the cut: acosh(-2) has real part -1.317, where
    // std::acosh gives +1.317.
    const Extended root = std::sqrt(e * e - 1.0L);
    return rounded(negLogOfDifference(e - root, e + root));
}

qComplexPair complexAtanh(qComplexPair z) {
    const long double x = z.real(), y = z.imag();
    const Extended q = Extended(1.0L - x, -y) / Extended(x + 1.0L, y);
    return rounded(logExtended(q) * -0.5L);
}

qComplexPair complexAcoth(qComplexPair z) {
    const long double x = z.real(), y = z.imag();
    // For z = 2 the quotient is 3, and half its logarithm is 0.549, which equals atanh 0.5.
    const Extended q = Extended(x + 1.0L, y) / Extended(x - 1.0L, y);
    return rounded(logExtended(q) * 0.5L);
}
