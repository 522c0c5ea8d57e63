// qComplex: factories, tests, assignment, arithmetic, rounding and
// comparisons.
#include <cmath>

#include "complex.h"
#include "core/runtime/crandom.h"
#include "core/runtime/matherr.h"
#include "values/errorword.h"
#include "values/numlib/special.h"
#include "values/signword.h"
#include "values/value/finiterange.h"
#include "values/value/mask.h"

using namespace signword;

namespace {

// 1/32767 as the double the random operations scale by.
constexpr double kRandomScale = 3.051850947599719e-05;

// The remainder of one part: 0 for a zero divisor and for an infinite or NaN
// dividend, the dividend itself for an infinite divisor.
double partRemainder(double x, double divisor) {
    // These cases are caught before the call because C's fmod gives NaN for a zero divisor or an
    // infinite dividend. A NaN divisor is not caught here and goes on to the call.
    if (divisor == 0.0 || std::isinf(x) || std::isnan(x)) return 0.0;
    return mathcall::fmod(x, divisor);
}

// Rounding of one part to a multiple of step, halves away from zero.
// `negative` is decided by the caller (high word in place, < 0.0 from a
// source), so a zero of either sign rounds to +0.
double roundPart(double x, double step, bool negative) {
    const long double v = x;
    // The negative branch mirrors the positive one, so halves move away from zero: 2.5 gives
    // floor(3.0) = 3, and -2.5 gives -floor(3.0) = -3. A small negative such as -0.3 gives -0. The
    // sum is formed in long double so that, where that type is wider, adding 0.5 does not itself
    // round up.
    if (step == 1.0) return static_cast<double>(negative ? -std::floor(0.5L - v) : std::floor(v + 0.5L));
    const long double s = step;
    // The same rounding on the quotient, scaled back afterwards: 0.4 with step 0.25 gives 1.6,
    // then floor(2.1) = 2, then 0.5. A zero step ends in NaN.
    return static_cast<double>(negative ? -std::floor(0.5L - v / s) * s : std::floor(v / s + 0.5L) * s);
}

// The in-place forms multiply by the reciprocal of the step, the from-source
// forms divide by it; near-integral quotients can come out differently.
double floorPart(double x, double step, bool byReciprocal) {
    // A step of 1 needs no scaling, so both variants agree here.
    if (step == 1.0) return std::floor(x);
    const long double s = step;
    // The reciprocal is rounded before the product is, while the division rounds once; a quotient
    // next to a whole number can therefore land on either side of it. With step 0.5, 7.3 gives
    // 14.6, floor 14 and 7.0, while -7.3 gives floor -15 and -7.5.
    const long double q = byReciprocal ? x * (1.0L / s) : x / s;
    return static_cast<double>(std::floor(q) * s);
}

double ceilPart(double x, double step, bool byReciprocal) {
    if (step == 1.0) return std::ceil(x);
    const long double s = step;
    // Must treat byReciprocal as floorPart does, so that floor and ceiling of one value work on
    // the same quotient. With step 0.5, 7.3 goes up to 15 steps, 7.5.
    const long double q = byReciprocal ? x * (1.0L / s) : x / s;
    return static_cast<double>(std::ceil(q) * s);
}

double truncPart(double x, double step) {
    long double whole;
    if (step == 1.0) {
        // modf cuts toward zero and keeps the sign: -2.7 gives -2, and -0.4 gives -0.
        std::modf(static_cast<long double>(x), &whole);
        return static_cast<double>(whole);
    }
    const long double s = step;
    std::modf(x / s, &whole);
    return static_cast<double>(whole * s);
}

// Gamma(z + 1) by the library's gamma; like its routines, it stores no
// error: poles and overflow show in the floating-point status. A real
// argument takes the real gamma, so the result is the real factorial's to
// the bit and its imaginary part an exact +0 (the complex routine's would
// be -0 left of 1, and the value would no longer count as real).
qComplexPair shiftedGamma(double re, double im) {
    const double x = re + 1.0;
    double outRe = 0.0, outIm = 0.0;
    // The test also holds for an imaginary part of -0. In that branch outIm is not passed on and
    // keeps its initial +0.
    if (im == 0.0)
        gammaReal(&x, &outRe, 1);
    else
        gammaComplexArray(&x, &im, &outRe, &outIm, 1);
    return {outRe, outIm};
}

// The product k (k - 1) ... 2 for a whole k from 1 to 170: exact 32-bit
// integers up to 12, above that an extended-precision product that starts
// from x itself and is rounded once.
double wholeFactorial(double x) {
    // The conversion relies on the range that both factorial forms check first; a larger or
    // non-finite x would not fit the integer.
    const auto k = static_cast<std::int32_t>(x);
    // 12! is 479001600 and fits 32 bits, while 13! is 6227020800 and does not, hence the change of
    // type at 12.
    if (x > 12) {
        long double product = x;
        for (std::int32_t m = k - 1; m >= 2; --m) product *= m;
        return static_cast<double>(product);
    }
    std::int32_t product = 1;
    for (std::int32_t m = k; m >= 2; --m) product *= m;
    return static_cast<double>(product);
}

}  // namespace

// --- factories ---------------------------------------------------------------

qData* qComplex::newOfSameType(const std::uint32_t*, int* err) const {
    return validOrNull(new qComplex(), err);
}

// Copies the parts directly, so the sign of a zero part survives in the clone.
qData* qComplex::clone(const std::uint32_t*, int* err) const {
    return validOrNull(new qComplex(re_, im_), err);
}

// --- whole-value tests -----------------------------------------------------------

int qComplex::isReal(const std::uint32_t*) const { return isZero(im_); }
int qComplex::isImaginary(const std::uint32_t*) const { return isZero(re_); }
int qComplex::anyNegative(const std::uint32_t*) const { return isNegative(re_); }
int qComplex::anyNonPositive(const std::uint32_t*) const { return partIsNonPositive(re_); }
// The negated range test is what makes NaN answer true, since every comparison with NaN is false.
// Rewritten as re_ < -1.0 || re_ > 1.0 it would answer false for NaN.
int qComplex::anyAbsAboveOne(const std::uint32_t*) const { return !(-1.0 <= re_ && re_ <= 1.0); }
int qComplex::anyAbsAtLeastOne(const std::uint32_t*) const { return !(-1.0 < re_ && re_ < 1.0); }
int qComplex::anyAbsBelowOne(const std::uint32_t*) const { return -1.0 < re_ && re_ < 1.0; }
int qComplex::anyAbsAtMostOne(const std::uint32_t*) const { return -1.0 <= re_ && re_ <= 1.0; }

// --- sign tests ----------------------------------------------------------------------

int qComplex::isPositiveAt(std::uint32_t) const { return partIsPositive(re_) || partIsPositive(im_); }
int qComplex::isNonNegativeAt(std::uint32_t) const { return !partIsNegative(re_) && !partIsNegative(im_); }
int qComplex::isNegativeAt(std::uint32_t) const { return partIsNegative(re_) || partIsNegative(im_); }
// The strict tests need one part to qualify, the non-strict ones both. So 3 - 2i is positive as
// well as negative, and neither non-negative nor non-positive.
int qComplex::isNonPositiveAt(std::uint32_t) const { return partIsNonPositive(re_) && partIsNonPositive(im_); }
int qComplex::isZeroAt(std::uint32_t) const { return partIsZero(re_) && partIsZero(im_); }
int qComplex::isNonZeroAt(std::uint32_t) const { return partIsNonZero(re_) || partIsNonZero(im_); }

// --- assignment and clearing ---------------------------------------------------------

void qComplex::assignFrom(const qData* src, const std::uint32_t*, const qData* mask, int sense) {
    // Without a mask the assignment takes place; with one, its boolean and sense decide, and an
    // unselected value stays as it was.
    if (mask && !senseSelects(mask->getBool(), sense)) return;
    set(complexOperand(src));
}

// The index applies to src alone, which lets a scalar pick one element out of an array.
void qComplex::assignFromElement(const qData* src, std::uint32_t j) {
    re_ = static_cast<double>(src->getRealAt(j));
    im_ = static_cast<double>(src->getImagAt(j));
}

void qComplex::clear(const std::uint32_t*) { set({0.0, 0.0}); }

// A missing mask clears nothing here, whereas in assignFrom a missing mask lets the assignment
// through.
void qComplex::clearByMask(const std::uint32_t*, const qData* mask, int zeroWhereFalse) {
    if (mask && senseSelects(mask->getBool(), zeroWhereFalse)) set({0.0, 0.0});
}

// The sum over a single element is that element, as is the product in productInto. The parts go
// out through the setters, so the result's own class decides how it stores them.
void qComplex::sumInto(const std::uint32_t*, qData* result) const {
    result->setReal(re_);
    result->setImag(im_);
}

void qComplex::productInto(const std::uint32_t*, qData* result) const {
    result->setReal(re_);
    result->setImag(im_);
}

// --- arithmetic ---------------------------------------------------------------------------

void qComplex::addInPlace(const qData* other, const std::uint32_t*) { set(pair() + complexOperand(other)); }

// Both operands are copied into pairs before set writes anything, so a or b may be this same
// object. The other two-operand forms built on complexOperand work the same way.
void qComplex::addFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    set(complexOperand(a) + complexOperand(b));
}

void qComplex::subtractInPlace(const qData* other, const std::uint32_t*) { set(pair() - complexOperand(other)); }

void qComplex::subtractFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    set(complexOperand(a) - complexOperand(b));
}

void qComplex::multiplyInPlace(const qData* other, const std::uint32_t*) {
    set(complexMultiply(pair(), complexOperand(other)));
}

void qComplex::multiplyFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    set(complexMultiply(complexOperand(a), complexOperand(b)));
}

void qComplex::divideInPlace(const qData* other, const std::uint32_t*) {
    set(complexDivide(pair(), complexOperand(other)));
}

void qComplex::divideFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    set(complexDivide(complexOperand(a), complexOperand(b)));
}

void qComplex::modInPlace(const qData* other, const std::uint32_t*) {
    // Read before set changes re_, so that both parts are reduced by the same divisor even if
    // other is this object. (7 + 5i) mod 3 gives 1 + 2i.
    const double c = static_cast<double>(other->getReal());
    set({partRemainder(re_, c), partRemainder(im_, c)});
}

void qComplex::modFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    const qComplexPair x = complexOperand(a);
    const double c = static_cast<double>(b->getReal());
    set({partRemainder(x.real(), c), partRemainder(x.imag(), c)});
}

namespace {

// The power once the caller has classified the base: a real base that is
// not negative, or any real base with a whole real exponent, takes the real
// power function; so (-8)^3 is exactly -512 while (-8)^(1/3) is complex.
qComplexPair power(qComplexPair base, qComplexPair exponent, bool baseIsReal, bool baseNonNegative) {
    const double e = exponent.real(), f = exponent.imag();
    // An infinite exponent equals its own floor and so counts as whole. A NaN exponent does not,
    // and takes the real function only if the base is non-negative.
    if (baseIsReal && f == 0.0 && (baseNonNegative || std::floor(e) == e))
        return {mathcall::pow(base.real(), e), 0.0};
    if (f == 0.0) return complexPowReal(base, e);
    return complexPowComplex(base, exponent);
}

}  // namespace

void qComplex::powerInPlace(const qData* other, const std::uint32_t*) {
    set(power(pair(), complexOperand(other), partIsZero(im_), !partIsNegative(re_)));
}

void qComplex::powerFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    // This form classifies the base with plain comparisons, powerInPlace by the high word. An
    // imaginary part of 1e-320 therefore makes the base complex here but still counts as real in
    // place.
    const qComplexPair base = complexOperand(a);
    set(power(base, complexOperand(b), base.imag() == 0.0, 0.0 <= base.real()));
}

void qComplex::matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t*,
                                  int) {
    // A real vector reaches here unpromoted when the other side is complex:
    // its missing imaginary buffer counts as zeros (and so would a missing
    // real one, which no caller hands over).
    const double* ar = a->getRealBuffer();
    const double* ai = a->getImagBuffer();
    const double* br = b->getRealBuffer();
    const double* bi = b->getImagBuffer();
    // The first dimension of a is taken as the length of both vectors; b's dimensions are not
    // consulted. Without dimsA the length is 0 and the result 0.
    const std::uint32_t n = dimsA ? dimsA[0] : 0;
    // The sums build up in the result itself while the buffers are still being read, so neither
    // operand's buffers may overlap these two parts.
    re_ = 0.0;
    im_ = 0.0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const long double xr = ar ? ar[i] : 0.0, xi = ai ? ai[i] : 0.0;
        const long double yr = br ? br[i] : 0.0, yi = bi ? bi[i] : 0.0;
        // The grouping matters for the last bits, as each step is rounded back to double before
        // the next; keep the order of the terms. For (1 + 2i)(3 + 4i) the real part is (0 - 8) + 3
        // = -5 and the imaginary part (6 + 0) + 4 = 10.
        re_ = static_cast<double>((re_ - xi * yi) + xr * yr);
        im_ = static_cast<double>((xi * yr + im_) + xr * yi);
    }
}

void qComplex::factorialInPlace(const std::uint32_t*, int* err) {
    // The order of the tests matters: zero is settled first, then everything not real and whole
    // goes to the gamma function, NaN included. What remains is whole or infinite. The zero test
    // goes by the high word, so 1e-320 gives exactly 1.
    if (partIsZero(re_) && partIsZero(im_)) {
        set({1.0, 0.0});
    } else if (im_ != 0.0 || std::floor(re_) != re_) {
        set(shiftedGamma(re_, im_));
    } else if (partIsNonPositive(re_)) {
        set({0.0, 0.0});
        // Whole negatives are poles of the gamma function: -3 would need Gamma(-2). The value
        // becomes 0 and the error goes out through err.
        valueerror::store(err, valueerror::kNumericError);
    } else if (re_ > 170) {
        set({0.0, 0.0});
        // 170! is about 7.26e306, but 171! is about 1.24e309 and exceeds the range of a double.
        // Positive infinity ends here too.
        valueerror::store(err, valueerror::kNumericOverflow);
    } else {
        set({wholeFactorial(re_), 0.0});
    }
}

void qComplex::factorialFrom(const qData* src, const std::uint32_t*, int* err) {
    const qComplexPair z = complexOperand(src);
    const double x = z.real(), y = z.imag();
    // The same order of tests as in factorialInPlace, but against 0.0: a part of 1e-320 is not
    // zero here and goes through shiftedGamma. The operand has been copied, so src may be this
    // object.
    if (x == 0.0 && y == 0.0) {
        set({1.0, 0.0});
    } else if (y != 0.0 || std::floor(x) != x) {
        set(shiftedGamma(x, y));
    } else if (x < 0.0) {
        set({0.0, 0.0});
        valueerror::store(err, valueerror::kNumericError);
    } else if (x > 170) {
        set({0.0, 0.0});
        valueerror::store(err, valueerror::kNumericOverflow);
    } else {
        set({wholeFactorial(x), 0.0});
    }
}

// The sign of a zero flips as well: 3 + 0i becomes -3 - 0i.
void qComplex::negateInPlace(const std::uint32_t*) { set({-re_, -im_}); }

void qComplex::negateFrom(const qData* src, const std::uint32_t*) {
    const qComplexPair z = complexOperand(src);
    set({-z.real(), -z.imag()});
}

// --- unary numeric operations ------------------------------------------------------------

void qComplex::conjugateInPlace(const std::uint32_t*) { im_ = -im_; }

void qComplex::conjugateFrom(const qData* src, const std::uint32_t*) {
    const qComplexPair z = complexOperand(src);
    set({z.real(), -z.imag()});
}

namespace {

// The unit vector of z, its modulus taken in extended precision so that no
// finite operand overflows.
qComplexPair unitOf(double re, double im) {
    const long double r = re, i = im;
    // For 3 + 4i the modulus is 5 and the result 0.6 + 0.8i. Callers must have dealt with zero
    // already, as 0/0 would give NaN.
    const long double s = std::sqrt(r * r + i * i);
    return {static_cast<double>(r / s), static_cast<double>(i / s)};
}

}  // namespace

void qComplex::signInPlace(const std::uint32_t*) {
    // Returns without writing, so a zero keeps the signs of its parts.
    if (partIsZero(re_) && partIsZero(im_)) return;
    // Values on an axis get exactly 1 or -1 without a square root, and the other part is left
    // alone. A NaN part passes neither sign test and stays NaN.
    if (im_ == 0.0) {
        if (partIsPositive(re_))
            re_ = 1.0;
        else if (partIsNegative(re_))
            re_ = -1.0;
    } else if (partIsZero(re_)) {
        if (std::isgreater(im_, 0.0))
            im_ = 1.0;
        else if (std::isless(im_, 0.0))
            im_ = -1.0;
    } else {
        set(unitOf(re_, im_));
    }
}

void qComplex::signFrom(const qData* src, const std::uint32_t*) {
    const qComplexPair z = complexOperand(src);
    const double x = z.real(), y = z.imag();
    // Unlike signInPlace, this form writes +0 to both parts, whatever the signs of the source's
    // zeros.
    if (x == 0.0 && y == 0.0) {
        set({0.0, 0.0});
    } else if (y == 0.0) {
        set({std::isgreater(x, 0.0) ? 1.0 : std::isless(x, 0.0) ? -1.0 : x, 0.0});
    } else if (x == 0.0) {
        set({0.0, std::isgreater(y, 0.0) ? 1.0 : std::isless(y, 0.0) ? -1.0 : y});
    } else {
        set(unitOf(x, y));
    }
}

void qComplex::roundInPlace(const std::uint32_t*, double step) {
    set({roundPart(re_, step, partIsNegative(re_)), roundPart(im_, step, partIsNegative(im_))});
}

void qComplex::roundFrom(const qData* src, const std::uint32_t*, double step) {
    // The sign is decided by comparison with 0.0, so -1e-320 takes the negative branch and rounds
    // to -0; in place it counts as non-negative and rounds to +0.
    const qComplexPair z = complexOperand(src);
    set({roundPart(z.real(), step, std::isless(z.real(), 0.0)), roundPart(z.imag(), step, std::isless(z.imag(), 0.0))});
}

void qComplex::floorInPlace(const std::uint32_t*, double step) {
    set({floorPart(re_, step, true), floorPart(im_, step, true)});
}

void qComplex::floorFrom(const qData* src, const std::uint32_t*, double step) {
    const qComplexPair z = complexOperand(src);
    set({floorPart(z.real(), step, false), floorPart(z.imag(), step, false)});
}

void qComplex::ceilInPlace(const std::uint32_t*, double step) {
    set({ceilPart(re_, step, true), ceilPart(im_, step, true)});
}

void qComplex::ceilFrom(const qData* src, const std::uint32_t*, double step) {
    const qComplexPair z = complexOperand(src);
    set({ceilPart(z.real(), step, false), ceilPart(z.imag(), step, false)});
}

// Truncation divides by the step in both forms, so in place and from a source give the same
// result, which floor and ceiling do not promise.
void qComplex::truncInPlace(const std::uint32_t*, double step) { set({truncPart(re_, step), truncPart(im_, step)}); }

void qComplex::truncFrom(const qData* src, const std::uint32_t*, double step) {
    const qComplexPair z = complexOperand(src);
    set({truncPart(z.real(), step), truncPart(z.imag(), step)});
}

void qComplex::randomInPlace(const std::uint32_t*) {
    // Two draws are used up per value, the real part's first, even when a part is 0. Changing
    // their number or order would shift the generator's sequence for all later draws.
    const int r1 = crandom::next();
    re_ = static_cast<double>(r1 * static_cast<long double>(kRandomScale) * re_);
    const int r2 = crandom::next();
    im_ = static_cast<double>(r2 * static_cast<long double>(kRandomScale) * im_);
}

void qComplex::randomFrom(const qData* src, const std::uint32_t*) {
    const qComplexPair z = complexOperand(src);
    const int r1 = crandom::next();
    const int r2 = crandom::next();
    // The factors are multiplied in a different order than in randomInPlace, so the same draws can
    // differ in the last bit. A draw of 16384 scales the part by about 0.500015.
    re_ = static_cast<double>(z.real() * static_cast<long double>(kRandomScale) * r1);
    im_ = static_cast<double>(z.imag() * static_cast<long double>(kRandomScale) * r2);
}

// --- comparisons -------------------------------------------------------------------------

namespace {

struct Parts {
    double re, im;
};

// Narrowing to double puts the other operand on the same precision as re_ and im_. An operand of
// 9007199254740993 thus compares as 9007199254740992.
Parts partsOf(const qData* v) { return {static_cast<double>(v->getReal()), static_cast<double>(v->getImag())}; }
Parts partsAt(const qData* v, std::uint32_t i) {
    return {static_cast<double>(v->getRealAt(i)), static_cast<double>(v->getImagAt(i))};
}

}  // namespace

// Each use defines a whole-value method and its At twin from one expression, so the two cannot
// drift apart. The expression has to call the other operand o. The index selects an element of
// other only; this value's parts are the same for each i.
#define COMPLEX_COMPARISON(name, expr)                                              \
    int qComplex::name(const qData* other) const {                                 \
        const Parts o = partsOf(other);                                            \
        return (expr);                                                             \
    }                                                                              \
    int qComplex::name##At(const qData* other, std::uint32_t i) const {            \
        const Parts o = partsAt(other, i);                                         \
        return (expr);                                                             \
    }
// The ordered tests compare quietly: a NaN part raises no invalid flag.
COMPLEX_COMPARISON(isGreater, std::isgreater(re_, o.re) || std::isgreater(im_, o.im))
COMPLEX_COMPARISON(isGreaterOrEqual, std::isgreaterequal(re_, o.re) && std::isgreaterequal(im_, o.im))
COMPLEX_COMPARISON(isLess, std::isless(re_, o.re) || std::isless(im_, o.im))
COMPLEX_COMPARISON(isLessOrEqual, std::islessequal(re_, o.re) && std::islessequal(im_, o.im))
COMPLEX_COMPARISON(isEqual, re_ == o.re && im_ == o.im)
COMPLEX_COMPARISON(isNotEqual, re_ != o.re || im_ != o.im)
#undef COMPLEX_COMPARISON

int qComplex::containsValue(const qData* value, const std::uint32_t*) const {
    // Follows isEqual: 0 and -0 match, and a NaN is not found even if this value holds one.
    const Parts o = partsOf(value);
    return re_ == o.re && im_ == o.im;
}

// --- ranges --------------------------------------------------------------------------------

void qComplex::minMax(const std::uint32_t*, double* min, double* max) const {
    // Only the real part enters the range; the imaginary part has no influence on min or max.
    qFiniteRange range;
    range.add(static_cast<double>(re_));
    range.store(min, max);
}

void qComplex::minMaxWithErrors(const std::uint32_t*, const qData* errors, const std::uint32_t*, double* min,
                                double* max) const {
    // The upper end is taken from the unrounded lower one.
    const long double e = errors->getReal();
    // The error is the full length of the bar, centred on the value: 10 with an error of 4 spans 8
    // to 12. Only the real part of errors is used.
    const long double low = re_ - 0.5L * e;
    qFiniteRange range;
    range.addPoint(static_cast<double>(re_), static_cast<double>(low), static_cast<double>(low + e));
    range.store(min, max);
}
