// qComplex: the elementary and special functions, interpolation in real
// tables, polynomials, and the determinant and trace of a complex matrix.
//
// Each function first asks whether its argument lies on the real axis. If
// so it computes the real function (the same routine the real values use,
// so a real and a complex argument on the axis agree to the bit) and stores
// a zero imaginary part; otherwise it takes the complex kernel. The in-place
// forms ask by the high word of their own imaginary part (so -0 and the
// tiniest subnormals count as zero), the from-source forms compare the
// source's imaginary part with 0.0.
#include <cmath>

#include "complex.h"
#include "core/runtime/heap.h"
#include "values/errorword.h"
#include "values/numlib/linalg.h"
#include "values/numlib/special.h"
#include "values/numlib/spline.h"
#include "values/real/realfunctions.h"
#include "values/signword.h"

namespace {

// An argument with the answers of the two tests its form asks: on the real
// axis, and (for the real paths of sqrt, ln and log10) not negative.
struct Point {
    double x;
    double y;
    bool onAxis;
    bool nonNegative;
};

Point ownPoint(double re, double im) {
    return {re, im, signword::partIsZero(im), !signword::partIsNegative(re)};
}

Point sourcePoint(const qData* src) {
    const qComplexPair z = complexOperand(src);
    return {z.real(), z.imag(), z.imag() == 0.0, 0.0 <= z.real()};
}

qComplexPair onAxis(long double value) { return {static_cast<double>(value), 0.0}; }
qComplexPair pairOf(const Point& p) { return {p.x, p.y}; }
bool inUnitInterval(double x) { return -1.0 <= x && x <= 1.0; }

// The reciprocal of a secant's or cosecant's w, with the square of the real
// part rounded to double before it joins the sum.
qComplexPair reciprocalRoundedSquare(std::complex<long double> w) {
    const long double wr = w.real(), wi = w.imag();
    const long double d = wi * wi + static_cast<double>(wr * wr);
    return {static_cast<double>(static_cast<double>(wr) / d), static_cast<double>(-wi / d)};
}

std::complex<long double> extended(const Point& p) { return {p.x, p.y}; }

qComplexPair fnSqrt(const Point& p) {
    if (!p.onAxis) return complexSqrt(pairOf(p));
    if (p.nonNegative) return onAxis(realfn::sqrt(p.x));
    return {0.0, static_cast<double>(realfn::sqrt(-p.x))};
}

qComplexPair fnLn(const Point& p) {
    return p.onAxis && p.nonNegative ? onAxis(realfn::ln(p.x)) : complexLog(pairOf(p));
}

qComplexPair fnLog10(const Point& p) {
    return p.onAxis && p.nonNegative ? onAxis(realfn::log10(p.x)) : complexLog10(pairOf(p));
}

qComplexPair fnExp(const Point& p) {
    if (p.onAxis) return onAxis(realfn::exp(p.x));
    const long double e = static_cast<double>(realfn::exp(p.x));
    return {static_cast<double>(e * realfn::cos(p.y)), static_cast<double>(e * realfn::sin(p.y))};
}

qComplexPair fnSin(const Point& p) { return p.onAxis ? onAxis(realfn::sin(p.x)) : complexSin(pairOf(p)); }
qComplexPair fnCos(const Point& p) { return p.onAxis ? onAxis(realfn::cos(p.x)) : complexCos(pairOf(p)); }
qComplexPair fnTan(const Point& p) { return p.onAxis ? onAxis(realfn::tan(p.x)) : complexTan(pairOf(p)); }

qComplexPair fnCot(const Point& p) {
    return p.onAxis ? onAxis(realfn::cot(p.x)) : complexReciprocal(complexTan(pairOf(p)));
}
qComplexPair fnSec(const Point& p) {
    return p.onAxis ? onAxis(realfn::sec(p.x)) : reciprocalRoundedSquare(std::cos(extended(p)));
}
qComplexPair fnCsc(const Point& p) {
    return p.onAxis ? onAxis(realfn::csc(p.x)) : reciprocalRoundedSquare(std::sin(extended(p)));
}

qComplexPair fnAsin(const Point& p) {
    return p.onAxis && inUnitInterval(p.x) ? onAxis(realfn::asin(p.x)) : complexAsin(pairOf(p));
}
qComplexPair fnAcos(const Point& p) {
    return p.onAxis && inUnitInterval(p.x) ? onAxis(realfn::acos(p.x)) : complexAcos(pairOf(p));
}
qComplexPair fnAtan(const Point& p) { return p.onAxis ? onAxis(realfn::atan(p.x)) : complexAtan(pairOf(p)); }

qComplexPair fnSinh(const Point& p) { return p.onAxis ? onAxis(realfn::sinh(p.x)) : complexSinh(pairOf(p)); }
qComplexPair fnCosh(const Point& p) { return p.onAxis ? onAxis(realfn::cosh(p.x)) : complexCosh(pairOf(p)); }
qComplexPair fnTanh(const Point& p) { return p.onAxis ? onAxis(realfn::tanh(p.x)) : complexTanh(pairOf(p)); }
qComplexPair fnCoth(const Point& p) {
    return p.onAxis ? onAxis(realfn::coth(p.x)) : complexReciprocal(complexTanh(pairOf(p)));
}
qComplexPair fnSech(const Point& p) {
    return p.onAxis ? onAxis(realfn::sech(p.x)) : complexReciprocal(complexCosh(pairOf(p)));
}
qComplexPair fnCsch(const Point& p) {
    return p.onAxis ? onAxis(realfn::csch(p.x)) : complexReciprocal(complexSinh(pairOf(p)));
}

qComplexPair fnAsinh(const Point& p) {
    return p.onAxis ? onAxis(realfn::asinh(p.x)) : complexAsinh(pairOf(p));
}

// On the axis below 1 the result is minus the logarithm of a point on the
// unit circle's lower half (about (0, acos x)); below -1 minus the logarithm
// of a negative number whose zero imaginary part keeps its sign, so +0 gives
// an imaginary part of -pi. The system has always answered so.
qComplexPair fnAcosh(const Point& p) {
    if (!p.onAxis || std::isnan(p.x)) return complexAcosh(pairOf(p));
    const long double x = p.x;
    if (x >= 1.0L) {
        // -ln(1 - 0) at 1: a negative zero.
        if (p.x == 1.0) return {-0.0, 0.0};
        return onAxis(realfn::acosh(p.x));
    }
    qComplexPair w;
    if (x >= -1.0L)
        w = {p.x, static_cast<double>(-std::sqrt(1.0L - x * x))};
    else
        w = {static_cast<double>(x - std::sqrt(x * x - 1.0L)), p.y};
    const qComplexPair l = complexLog(w);
    return {-l.real(), -l.imag()};
}

qComplexPair fnAtanh(const Point& p) {
    return p.onAxis && inUnitInterval(p.x) ? onAxis(realfn::atanh(p.x)) : complexAtanh(pairOf(p));
}
qComplexPair fnAcoth(const Point& p) {
    return p.onAxis && (p.x <= -1.0 || p.x >= 1.0) ? onAxis(realfn::acoth(p.x)) : complexAcoth(pairOf(p));
}

// The arc cotangent of the already inverted point 1/z, asked on the axis by
// the high word whichever form called (the in-place arc tangent applied to
// the reciprocal).
qComplexPair atanOfReciprocal(double x, double y) {
    const long double d = static_cast<long double>(x) * x + static_cast<long double>(y) * y;
    if (d == 0) return {realfn::kHalfPiDouble, 0.0};
    const double rx = static_cast<double>(x / d), ry = static_cast<double>(-y / d);
    return fnAtan(ownPoint(rx, ry));
}

}  // namespace

#define COMPLEX_FUNCTION(name, fn)                                                        \
    void qComplex::name##InPlace(const std::uint32_t*) { set(fn(ownPoint(re_, im_))); }  \
    void qComplex::name##From(const qData* src, const std::uint32_t*) { set(fn(sourcePoint(src))); }
COMPLEX_FUNCTION(sqrt, fnSqrt)
COMPLEX_FUNCTION(ln, fnLn)
COMPLEX_FUNCTION(log10, fnLog10)
COMPLEX_FUNCTION(exp, fnExp)
COMPLEX_FUNCTION(sin, fnSin)
COMPLEX_FUNCTION(cos, fnCos)
COMPLEX_FUNCTION(tan, fnTan)
COMPLEX_FUNCTION(cot, fnCot)
COMPLEX_FUNCTION(sec, fnSec)
COMPLEX_FUNCTION(csc, fnCsc)
COMPLEX_FUNCTION(asin, fnAsin)
COMPLEX_FUNCTION(acos, fnAcos)
COMPLEX_FUNCTION(atan, fnAtan)
COMPLEX_FUNCTION(sinh, fnSinh)
COMPLEX_FUNCTION(cosh, fnCosh)
COMPLEX_FUNCTION(tanh, fnTanh)
COMPLEX_FUNCTION(coth, fnCoth)
COMPLEX_FUNCTION(sech, fnSech)
COMPLEX_FUNCTION(csch, fnCsch)
COMPLEX_FUNCTION(asinh, fnAsinh)
COMPLEX_FUNCTION(acosh, fnAcosh)
COMPLEX_FUNCTION(atanh, fnAtanh)
COMPLEX_FUNCTION(acoth, fnAcoth)
#undef COMPLEX_FUNCTION

void qComplex::acotInPlace(const std::uint32_t*) { set(atanOfReciprocal(re_, im_)); }

void qComplex::acotFrom(const qData* src, const std::uint32_t*) {
    const qComplexPair z = complexOperand(src);
    set(atanOfReciprocal(z.real(), z.imag()));
}

void qComplex::atan2InPlace(const qData* other, const std::uint32_t*) {
    re_ = static_cast<double>(realfn::atan2(re_, static_cast<double>(other->getReal())));
}

void qComplex::atan2From(const qData* y, const qData* x, const std::uint32_t*, const std::uint32_t*) {
    re_ = static_cast<double>(realfn::atan2(static_cast<double>(y->getReal()), static_cast<double>(x->getReal())));
    im_ = static_cast<double>(y->getImag());
}

// --- gamma and its logarithm -------------------------------------------------------

namespace {

qComplexPair gammaAt(qComplexPair z) {
    const double re = z.real(), im = z.imag();
    double outRe = 0.0, outIm = 0.0;
    gammaComplexArray(&re, &im, &outRe, &outIm, 1);
    return {outRe, outIm};
}

qComplexPair lnGammaAt(qComplexPair z) {
    const double re = z.real(), im = z.imag();
    double outRe = 0.0, outIm = 0.0;
    lnGammaComplexArray(&re, &im, &outRe, &outIm, 1);
    return {outRe, outIm};
}

}  // namespace

void qComplex::gammaInPlace(const std::uint32_t*) { set(gammaAt(pair())); }
void qComplex::gammaFrom(const qData* src, const std::uint32_t*) { set(gammaAt(complexOperand(src))); }
void qComplex::lnGammaInPlace(const std::uint32_t*) { set(lnGammaAt(pair())); }
void qComplex::lnGammaFrom(const qData* src, const std::uint32_t*) { set(lnGammaAt(complexOperand(src))); }

// --- polynomials ------------------------------------------------------------------------

namespace {

// Horner's rule from the highest coefficient, each part rounded to double
// after every step. No count means the coefficient value itself.
qComplexPair polynomialAt(const qData* coeffs, const std::uint32_t* coeffDims, qComplexPair t) {
    if (!coeffDims || coeffDims[0] == 0) return complexOperand(coeffs);
    const std::uint32_t m = coeffDims[0];
    const double* cr = coeffs->getRealBuffer();
    const double* ci = coeffs->getImagBuffer();
    // A value without buffers is a scalar coefficient list of one.
    if (!cr) return complexOperand(coeffs);
    const auto imagAt = [ci](std::uint32_t k) { return ci ? ci[k] : 0.0; };
    const long double tr = t.real(), ti = t.imag();
    double ar = cr[m - 1], ai = imagAt(m - 1);
    for (std::uint32_t k = m - 1; k-- > 0;) {
        const double nr = static_cast<double>(ar * tr - ai * ti + cr[k]);
        const double ni = static_cast<double>((ai * tr + imagAt(k)) + ar * ti);
        ar = nr;
        ai = ni;
    }
    return {ar, ai};
}

}  // namespace

void qComplex::polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t*) {
    set(polynomialAt(coeffs, coeffDims, pair()));
}

void qComplex::polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                           const std::uint32_t*) {
    set(polynomialAt(coeffs, coeffDims, complexOperand(src)));
}

// --- interpolation in a real table, each part by itself ------------------------------------

namespace {

// Increasing when xs[0] < xs[1], then strictly so from xs[1] on; otherwise
// strictly decreasing throughout.
bool tableIsMonotonic(const double* xs, std::uint32_t count, bool increasing) {
    for (std::uint32_t i = increasing ? 1 : 0; i + 1 < count; ++i)
        if (increasing ? !(xs[i] < xs[i + 1]) : !(xs[i] > xs[i + 1])) return false;
    return true;
}

double interpolatePart(double t, const double* ys, const double* xs, std::uint32_t count, bool increasing) {
    const std::uint32_t j =
        increasing ? searchAscending(t, xs, 0, count - 1) : searchDescending(t, xs, 0, count - 1);
    const long double dx = static_cast<long double>(t) - xs[j];
    const long double dy = static_cast<long double>(ys[j + 1]) - ys[j];
    return static_cast<double>((dx * dy) / (static_cast<long double>(xs[j + 1]) - xs[j]) + ys[j]);
}

// The interpolated point, or nothing (and 5) for a table that is not
// strictly monotonic. A table of fewer than two points has no segment and
// leaves the point as it is.
bool interpolateLinear(qComplexPair& z, const double* ys, const double* xs, std::uint32_t count, int* err) {
    if (count < 2) return false;
    const bool increasing = xs[0] < xs[1];
    if (!tableIsMonotonic(xs, count, increasing)) {
        valueerror::store(err, valueerror::kNotMonotonic);
        return false;
    }
    z = {interpolatePart(z.real(), ys, xs, count, increasing), interpolatePart(z.imag(), ys, xs, count, increasing)};
    return true;
}

bool interpolateSpline(qComplexPair& z, const double* ys, const double* xs, std::uint32_t count, int* err) {
    double *b = nullptr, *c = nullptr, *d = nullptr;
    buildNaturalSpline(ys, xs, count, &b, &c, &d, err);
    bool done = false;
    if (!valueerror::stops(err) && b && c && d) {
        double re = z.real(), im = z.imag();
        evaluateSpline(ys, xs, count, b, c, d, &re, &re, 1);
        evaluateSpline(ys, xs, count, b, c, d, &im, &im, 1);
        z = {re, im};
        done = true;
    }
    heap::free(b);
    heap::free(c);
    heap::free(d);
    return done;
}

}  // namespace

void qComplex::interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                        const std::uint32_t*, int* err) {
    qComplexPair z = pair();
    if (interpolateLinear(z, ys, xs, points, err)) set(z);
}

// A table that fails leaves no point: 0, as in a new result, whatever a
// recycled one held.
void qComplex::interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                     const std::uint32_t*, int* err) {
    qComplexPair z = complexOperand(src);
    set(interpolateLinear(z, ys, xs, points, err) ? z : qComplexPair{0.0, 0.0});
}

void qComplex::interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                        const std::uint32_t*, int* err) {
    qComplexPair z = pair();
    if (interpolateSpline(z, ys, xs, points, err)) set(z);
}

void qComplex::interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                     const std::uint32_t*, int* err) {
    qComplexPair z = complexOperand(src);
    set(interpolateSpline(z, ys, xs, points, err) ? z : qComplexPair{0.0, 0.0});
}

// --- determinant and trace ------------------------------------------------------------------

namespace {

// Row i of a matrix: its real and imaginary buffers, or null for a missing
// row or part (the caller reads zeros there).
const double* rowReal(const qData* matrix, std::uint32_t i) {
    const qData* row = matrix->getElementAt(i);
    return row ? row->getRealBuffer() : nullptr;
}
const double* rowImag(const qData* matrix, std::uint32_t i) {
    const qData* row = matrix->getElementAt(i);
    return row ? row->getImagBuffer() : nullptr;
}

}  // namespace

void qComplex::determinantFrom(const qData* matrix, const std::uint32_t* dims, int* err) {
    set({0.0, 0.0});
    const std::uint32_t n = dims ? dims[0] : 0;
    const double** realRows = heap::allocArray<const double*>(n ? n : 1);
    const double** imagRows = heap::allocArray<const double*>(n ? n : 1);
    // A row without a part (a real row in a complex matrix) reads as zeros.
    double* zeros = heap::allocArray<double>(n ? n : 1);
    if (!realRows || !imagRows || !zeros) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
    } else {
        for (std::uint32_t i = 0; i < n; ++i) {
            const double* r = rowReal(matrix, i);
            const double* m = rowImag(matrix, i);
            realRows[i] = r ? r : zeros;
            imagRows[i] = m ? m : zeros;
        }
        matrixDeterminantComplex(realRows, imagRows, &re_, &im_, n, err);
    }
    heap::free(realRows);
    heap::free(imagRows);
    heap::free(zeros);
}

void qComplex::traceFrom(const qData* matrix, const std::uint32_t* dims) {
    re_ = 0.0;
    im_ = 0.0;
    const std::uint32_t n = dims ? dims[0] : 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const double* r = rowReal(matrix, i);
        const double* m = rowImag(matrix, i);
        re_ = static_cast<double>(static_cast<long double>(re_) + (r ? r[i] : 0.0));
        im_ = static_cast<double>(static_cast<long double>(im_) + (m ? m[i] : 0.0));
    }
}
