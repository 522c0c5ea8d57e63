// The real scalar's element functions: magnitude, phase and sign, rounding
// to a step, the elementary functions and the library's special functions.
#include <cmath>

#include "qreal.h"
#include "realfunctions.h"
#include "values/numlib/special.h"
#include "values/signword.h"

namespace {

// Computes one-argument functions, and the two-argument arctangent, on a single number. In most
// From forms the source passes through numberOf, which rounds it to double before the kernel sees
// it; the magnitude functions instead read both parts in extended precision. Kernel results are
// rounded by stored, while the library's special functions write straight into value through a
// pointer and a count of 1. The in-place sign decisions look at the high word, whereas the From
// forms compare numbers, so the two can differ on zeros.
double numberOf(const qData* v) { return static_cast<double>(v->getReal()); }
double stored(long double x) { return static_cast<double>(x); }

}  // namespace

// --- magnitude, phase, sign ------------------------------------------------------------

void qReal::absInPlace(const std::uint32_t*) {
    // -0.0 keeps its sign: only a word above the bare sign bit is negated.
    if (signword::isStrictlyNegative(value)) value = -value;
}

void qReal::absFrom(const qData* src, const std::uint32_t*) {
    // Read directly and not through numberOf, so the squares below work on the unrounded parts.
    const long double r = src->getReal();
    const long double i = src->getImag();
    // A zero imaginary part avoids the squares and the root, so the magnitude is exact. Otherwise
    // 3 + 4i gives sqrt(9 + 16) = 5. Unlike absInPlace, this turns -0.0 into +0.0.
    value = stored(i == 0.0L ? std::fabs(r) : std::sqrt(r * r + i * i));
}

// Casting one factor makes the multiplication itself extended; without it the product would
// already be rounded to double.
void qReal::absSquaredInPlace(const std::uint32_t*) { value = stored(static_cast<long double>(value) * value); }

void qReal::absSquaredFrom(const qData* src, const std::uint32_t*) {
    const long double r = src->getReal();
    const long double i = src->getImag();
    value = stored(i == 0.0L ? r * r : r * r + i * i);
}

void qReal::argInPlace(const std::uint32_t*) {
    // A negative real lies at angle pi and other numbers at 0; -0.0 is not strictly negative, so
    // it gives 0.
    value = signword::isStrictlyNegative(value) ? realfn::kPiDouble : 0.0;
}

void qReal::argFrom(const qData* src, const std::uint32_t*) {
    const double r = numberOf(src);
    const double i = static_cast<double>(src->getImag());
    // The origin is handled first, so the signs of its two zeros cannot affect the angle. For -1 +
    // 0i the kernel gets (0, -1), which is pi.
    value = (r == 0.0 && i == 0.0) ? 0.0 : stored(realfn::atan2(i, r));
}

// Keeps the real part only, so 3 + 4i gives 3; the changed sign of the imaginary part has nowhere
// to go.
void qReal::conjugateFrom(const qData* src, const std::uint32_t*) { value = numberOf(src); }

void qReal::signInPlace(const std::uint32_t*) {
    // There is no final else: a number that passes neither test keeps its bits.
    if (signword::isStrictlyNegative(value))
        value = -1.0;
    else if (signword::isPositive(value))
        value = 1.0;
}

void qReal::signFrom(const qData* src, const std::uint32_t*) {
    const double r = numberOf(src);
    // The last case takes whatever is neither below nor equal to zero, so a NaN gives 1. A source
    // of -0.0 gives +0.0.
    value = std::isless(r, 0.0) ? -1.0 : r == 0.0 ? 0.0 : 1.0;
}

// --- rounding to a step ------------------------------------------------------------------

void qReal::roundInPlace(const std::uint32_t*, double step) {
    value = stored(realfn::roundToStep(value, step));
}
void qReal::roundFrom(const qData* src, const std::uint32_t*, double step) {
    // A source's number is negative by comparison (a quiet one: a NaN
    // raises no flag); the two tests differ only in the sign of the zero
    // that the tiniest negatives round to.
    const double r = numberOf(src);
    value = stored(realfn::roundToStep(r, step, std::isless(r, 0.0)));
}
// Floor, ceil and trunc pass no sign argument, so both forms of each make the same kernel call.
void qReal::floorInPlace(const std::uint32_t*, double step) { value = stored(realfn::floorToStep(value, step)); }
void qReal::floorFrom(const qData* src, const std::uint32_t*, double step) {
    value = stored(realfn::floorToStep(numberOf(src), step));
}
void qReal::ceilInPlace(const std::uint32_t*, double step) { value = stored(realfn::ceilToStep(value, step)); }
void qReal::ceilFrom(const qData* src, const std::uint32_t*, double step) {
    value = stored(realfn::ceilToStep(numberOf(src), step));
}
void qReal::truncInPlace(const std::uint32_t*, double step) { value = stored(realfn::truncToStep(value, step)); }
void qReal::truncFrom(const qData* src, const std::uint32_t*, double step) {
    value = stored(realfn::truncToStep(numberOf(src), step));
}

// --- elementary functions ------------------------------------------------------------------

#define QREAL_DEFINE_PAIR(name, kernel)                                                                      \
    void qReal::name##InPlace(const std::uint32_t*) { value = stored(kernel(value)); }                       \
    void qReal::name##From(const qData* src, const std::uint32_t*) { value = stored(kernel(numberOf(src))); }
// No err argument exists here, so whatever a kernel returns, NaN or infinity included, becomes the
// value.
QREAL_ELEMENT_FUNCTIONS(QREAL_DEFINE_PAIR)
#undef QREAL_DEFINE_PAIR

void qReal::atan2InPlace(const qData* other, const std::uint32_t*) {
    // This value is y and other is x: 1 against 1 gives pi/4.
    value = stored(realfn::atan2(value, numberOf(other)));
}

void qReal::atan2From(const qData* y, const qData* x, const std::uint32_t*, const std::uint32_t*) {
    value = stored(realfn::atan2(numberOf(y), numberOf(x)));
}

// --- special functions: the library routine at one point -----------------------------------

void qReal::erfInPlace(const std::uint32_t*) { errorFunction(&value, &value, 1); }
void qReal::erfFrom(const qData* src, const std::uint32_t*) {
    // The local copy gives the routine a double to point at and leaves the source unchanged.
    const double x = numberOf(src);
    errorFunction(&x, &value, 1);
}
void qReal::gammaInPlace(const std::uint32_t*) { gammaReal(&value, &value, 1); }
void qReal::gammaFrom(const qData* src, const std::uint32_t*) {
    const double x = numberOf(src);
    gammaReal(&x, &value, 1);
}
void qReal::lnGammaInPlace(const std::uint32_t*) { lnGammaReal(&value, &value, 1); }
void qReal::lnGammaFrom(const qData* src, const std::uint32_t*) {
    const double x = numberOf(src);
    lnGammaReal(&x, &value, 1);
}
void qReal::besselJInPlace(int order, const std::uint32_t*) { besselJn(order, &value, &value, 1); }
void qReal::besselJFrom(int order, const qData* src, const std::uint32_t*) {
    const double x = numberOf(src);
    besselJn(order, &x, &value, 1);
}
void qReal::besselYInPlace(int order, const std::uint32_t*) { besselYn(order, &value, &value, 1); }
void qReal::besselYFrom(int order, const qData* src, const std::uint32_t*) {
    const double x = numberOf(src);
    besselYn(order, &x, &value, 1);
}
void qReal::reservedOrderFnAInPlace(int order, const std::uint32_t*) {
    reservedOrderFunctionA(order, &value, &value, 1);
}
// The reserved routines compute nothing: in place the value stays, from a
// source the result is 0, as a new one is.
void qReal::reservedOrderFnAFrom(int order, const qData* src, const std::uint32_t*) {
    // Read before value is cleared, so a source that is this same object still passes on its
    // number.
    const double x = numberOf(src);
    // Without this the previous value would remain as the result.
    value = 0.0;
    reservedOrderFunctionA(order, &x, &value, 1);
}
void qReal::reservedOrderFnBInPlace(int order, const std::uint32_t*) {
    reservedOrderFunctionB(order, &value, &value, 1);
}
void qReal::reservedOrderFnBFrom(int order, const qData* src, const std::uint32_t*) {
    const double x = numberOf(src);
    value = 0.0;
    reservedOrderFunctionB(order, &x, &value, 1);
}
