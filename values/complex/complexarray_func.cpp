// The complex array's element functions. Per element the path is chosen
// from its parts: an element with a zero imaginary part whose real part lies
// in the real function's domain takes the real function (the same one the
// real classes use, so a real vector and a complex vector with zero
// imaginary parts give the same real results) and gets an imaginary part of
// 0; every other element goes through the complex kernel.
//
// Which zero test decides "real": the in-place forms, sqrtFrom and the
// from-source forms that take only complex sources read the imaginary part's
// high word (-0.0 is zero); the from-source forms that also take a real
// source (ln, log10, asin, acos and the inverse hyperbolic functions)
// compare it with 0.0. A real source has 0.0 throughout.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "complexarray.h"
#include "complexarray_operand.h"
#include "core/runtime/crandom.h"
#include "values/arraystore.h"
#include "values/numlib/special.h"
#include "values/real/realarray.h"
#include "values/real/realfunctions.h"
#include "values/signword.h"

using arraystore::countOf;
using complexarray::Operand;
using LD = long double;

namespace {

double stored(LD x) { return static_cast<double>(x); }

// How an element's imaginary part is judged zero.
enum class ZeroTest { highWord, equalsZero };

bool imagIsZero(double y, ZeroTest test) { return test == ZeroTest::highWord ? signword::partIsZero(y) : y == 0.0; }

qComplexPair realResult(LD x) { return {stored(x), 0.0}; }

// The reciprocal of a secant's or cosecant's complex denominator (r, i):
// D = i^2 + (r^2 rounded to double).
qComplexPair reciprocalOfParts(LD re, LD im) {
    const double r = stored(re);
    const LD d = im * im + static_cast<double>(static_cast<LD>(r) * r);
    return {stored(r / d), stored(-im / d)};
}

bool inUnitInterval(double x) { return -1.0 <= x && x <= 1.0; }

// --- the functions: one rule per element -------------------------------------------------------

qComplexPair sqrtRule(qComplexPair z, ZeroTest t) {
    const double x = z.real();
    if (!imagIsZero(z.imag(), t)) return complexSqrt(z);
    if (signword::partIsNonNegative(x)) return realResult(realfn::sqrt(x));
    return {0.0, stored(realfn::sqrt(-x))};
}

qComplexPair lnRule(qComplexPair z, ZeroTest t) {
    if (imagIsZero(z.imag(), t) && signword::partIsNonNegative(z.real())) return realResult(realfn::ln(z.real()));
    return complexLog(z);
}

qComplexPair log10Rule(qComplexPair z, ZeroTest t) {
    if (imagIsZero(z.imag(), t) && signword::partIsNonNegative(z.real())) return realResult(realfn::log10(z.real()));
    return complexLog10(z);
}

qComplexPair sinRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::sin(z.real())) : complexSin(z);
}

qComplexPair cosRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::cos(z.real())) : complexCos(z);
}

qComplexPair tanRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::tan(z.real())) : complexTan(z);
}

qComplexPair cotRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::cot(z.real())) : complexReciprocal(complexTan(z));
}

qComplexPair secRule(qComplexPair z, ZeroTest t) {
    const double x = z.real(), y = z.imag();
    if (imagIsZero(y, t)) return realResult(realfn::sec(x));
    return reciprocalOfParts(realfn::cos(x) * realfn::cosh(y), -realfn::sin(x) * realfn::sinh(y));
}

qComplexPair cscRule(qComplexPair z, ZeroTest t) {
    const double x = z.real(), y = z.imag();
    if (imagIsZero(y, t)) return realResult(realfn::csc(x));
    return reciprocalOfParts(realfn::sin(x) * realfn::cosh(y), realfn::cos(x) * realfn::sinh(y));
}

qComplexPair asinRule(qComplexPair z, ZeroTest t) {
    if (imagIsZero(z.imag(), t) && inUnitInterval(z.real())) return realResult(realfn::asin(z.real()));
    return complexAsin(z);
}

qComplexPair acosRule(qComplexPair z, ZeroTest t) {
    if (imagIsZero(z.imag(), t) && inUnitInterval(z.real())) return realResult(realfn::acos(z.real()));
    return complexAcos(z);
}

qComplexPair atanRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::atan(z.real())) : complexAtan(z);
}

// acot z = atan(1/z), with 1/z by the scaled division; a zero gives pi/2.
qComplexPair acotRule(qComplexPair z, ZeroTest) {
    if (signword::partIsZero(z.real()) && signword::partIsZero(z.imag())) return {realfn::kHalfPiDouble, 0.0};
    const qComplexPair w = complexDivide({1.0, 0.0}, z);
    if (w.imag() == 0.0) return realResult(realfn::atan2(w.real(), 1.0));
    return complexAtan(w);
}

qComplexPair sinhRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::sinh(z.real())) : complexSinh(z);
}

qComplexPair coshRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::cosh(z.real())) : complexCosh(z);
}

qComplexPair tanhRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::tanh(z.real())) : complexTanh(z);
}

qComplexPair cothRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::coth(z.real())) : complexReciprocal(complexTanh(z));
}

qComplexPair sechRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::sech(z.real())) : complexReciprocal(complexCosh(z));
}

qComplexPair cschRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::csch(z.real())) : complexReciprocal(complexSinh(z));
}

qComplexPair asinhRule(qComplexPair z, ZeroTest t) {
    return imagIsZero(z.imag(), t) ? realResult(realfn::asinh(z.real())) : complexAsinh(z);
}

qComplexPair acoshRule(qComplexPair z, ZeroTest t) {
    if (imagIsZero(z.imag(), t) && z.real() >= 1.0) return realResult(realfn::acosh(z.real()));
    return complexAcosh(z);
}

qComplexPair atanhRule(qComplexPair z, ZeroTest t) {
    if (imagIsZero(z.imag(), t) && inUnitInterval(z.real())) return realResult(realfn::atanh(z.real()));
    return complexAtanh(z);
}

qComplexPair acothRule(qComplexPair z, ZeroTest t) {
    const double x = z.real();
    if (imagIsZero(z.imag(), t) && (x <= -1.0 || x >= 1.0)) return realResult(realfn::acoth(x));
    return complexAcoth(z);
}

// e^x as the real path computes it, rounded to double, turned by the
// imaginary part.
qComplexPair expRule(qComplexPair z, ZeroTest t) {
    const double e = stored(realfn::exp(z.real()));
    if (imagIsZero(z.imag(), t)) return {e, 0.0};
    return {stored(e * realfn::cos(z.imag())), stored(e * realfn::sin(z.imag()))};
}

// out = f(the operand's elements); the operand may be this array itself.
template <class Rule>
void apply(double* re, double* im, const Operand& src, std::uint32_t n, ZeroTest t, Rule rule) {
    for (std::uint32_t i = 0; i < n; ++i) {
        const qComplexPair z = rule(src.at(src.isArray() ? i : 0), t);
        re[i] = z.real();
        im[i] = z.imag();
    }
}

}  // namespace

// The in-place forms judge by the high word. The from-source forms follow
// the table: sqrtFrom and the complex-only ones by the high word, the ones
// that also take a real source by comparing with 0.0.
#define QCOMPLEXARRAY_FUNCTION_PAIR(name, fromTest)                                        \
    void qComplexArray::name##InPlace(const std::uint32_t* dims) {                         \
        apply(realBuffer_, imagBuffer_, Operand(this), countOf(dims), ZeroTest::highWord,  \
              name##Rule);                                                                 \
    }                                                                                      \
    void qComplexArray::name##From(const qData* src, const std::uint32_t* dims) {          \
        apply(realBuffer_, imagBuffer_, Operand(src), countOf(dims), fromTest, name##Rule); \
    }

QCOMPLEXARRAY_FUNCTION_PAIR(sqrt, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(ln, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(log10, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(sin, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(cos, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(tan, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(cot, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(sec, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(csc, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(asin, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(acos, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(atan, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(acot, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(sinh, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(cosh, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(tanh, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(coth, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(sech, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(csch, ZeroTest::highWord)
QCOMPLEXARRAY_FUNCTION_PAIR(asinh, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(acosh, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(atanh, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(acoth, ZeroTest::equalsZero)
QCOMPLEXARRAY_FUNCTION_PAIR(exp, ZeroTest::highWord)
#undef QCOMPLEXARRAY_FUNCTION_PAIR

// --- atan2: the real parts only --------------------------------------------------------------------

void qComplexArray::atan2InPlace(const qData* other, const std::uint32_t* dims) {
    const Operand x(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) realBuffer_[i] = stored(realfn::atan2(realBuffer_[i], x.r(x.isArray() ? i : 0)));
}

void qComplexArray::atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) {
    // The real array computes the real parts from the operands' real parts,
    // writing straight into this array's real buffer, which it borrows.
    qRealArray real;
    real.setRealBuffer(realBuffer_);
    real.atan2From(y, x, dimsY, dimsX);
    real.setRealBuffer(nullptr);
    // The result of atan2 is real: no earlier imaginary part may remain.
    const std::uint32_t n = dimsY && dimsX ? std::max(dimsY[0], dimsX[0]) : dimsY ? dimsY[0] : countOf(dimsX);
    if (n > 0) std::memset(imagBuffer_, 0, n * sizeof(double));
}

// --- random scaling ----------------------------------------------------------------------------------

namespace {

constexpr double kRandomScale = 1.0 / 32767.0;  // 3.051850947599719e-05

double scaledDraw(double part) { return stored(static_cast<LD>(crandom::next()) * kRandomScale * part); }

}  // namespace

// Per element the real part draws first, then the imaginary part.
void qComplexArray::randomInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        realBuffer_[i] = scaledDraw(realBuffer_[i]);
        imagBuffer_[i] = scaledDraw(imagBuffer_[i]);
    }
}

void qComplexArray::randomFrom(const qData* src, const std::uint32_t* dims) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = s.isArray() ? i : 0;
        realBuffer_[i] = scaledDraw(s.r(j));
        imagBuffer_[i] = scaledDraw(s.m(j));
    }
}

// --- gamma: the whole vector in one library call -------------------------------------------------------

namespace {

// Copies a source that is not a complex array into this array's buffers, so
// that the library always reads two plain buffers.
void complexSource(const qData* src, double* re, double* im, std::uint32_t n, const double** outRe,
                   const double** outIm) {
    const Operand s(src);
    if (s.re && s.im) {
        *outRe = s.re;
        *outIm = s.im;
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = s.isArray() ? i : 0;
        re[i] = s.r(j);
        im[i] = s.m(j);
    }
    *outRe = re;
    *outIm = im;
}

}  // namespace

void qComplexArray::gammaInPlace(const std::uint32_t* dims) {
    gammaComplexArray(realBuffer_, imagBuffer_, realBuffer_, imagBuffer_, countOf(dims));
}

void qComplexArray::gammaFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    const double *re = nullptr, *im = nullptr;
    complexSource(src, realBuffer_, imagBuffer_, n, &re, &im);
    gammaComplexArray(re, im, realBuffer_, imagBuffer_, n);
}

void qComplexArray::lnGammaInPlace(const std::uint32_t* dims) {
    lnGammaComplexArray(realBuffer_, imagBuffer_, realBuffer_, imagBuffer_, countOf(dims));
}

void qComplexArray::lnGammaFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    const double *re = nullptr, *im = nullptr;
    complexSource(src, realBuffer_, imagBuffer_, n, &re, &im);
    lnGammaComplexArray(re, im, realBuffer_, imagBuffer_, n);
}
