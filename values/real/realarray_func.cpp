// The real array's element functions: magnitude, phase and sign, rounding
// to a step, the elementary and special functions, polynomials, the half
// swap and the packing of complex vectors.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/runtime/heap.h"
#include "realarray.h"
#include "realarray_loops.h"
#include "realfunctions.h"
#include "values/arraystore.h"
#include "values/numlib/special.h"
#include "values/signword.h"

using arraystore::countOf;
using realloop::stored;

namespace {

using LD = long double;

// |z| or |z|^2 of element i of a source with parts re and im (im may be
// null); where the imaginary part is a zero only the real part counts.
LD magnitude(double re, const double* im, std::uint32_t i) {
    // The short path skips the squaring and the root, so a real element comes back as its exact
    // absolute value.
    if (im == nullptr || signword::isMagnitudeZero(im[i])) return std::fabs(static_cast<LD>(re));
    // Both products are formed in long double. Where that type is wider than double, a part such
    // as 1e200 can be squared without overflowing before the root brings it back into range. Parts
    // 3 and 4 give sqrt(9 + 16) = 5.
    return std::sqrt(static_cast<LD>(re) * re + static_cast<LD>(im[i]) * im[i]);
}
// The same split as in magnitude, without the root. The sum stays in long double until the caller
// stores it, and a total beyond the f64 range, as from a part of 1e200, becomes infinite only at
// that point.
LD magnitudeSquared(double re, const double* im, std::uint32_t i) {
    if (im == nullptr || signword::isMagnitudeZero(im[i])) return static_cast<LD>(re) * re;
    return static_cast<LD>(re) * re + static_cast<LD>(im[i]) * im[i];
}

// Calls f(i, re) for every element of src, re read from its buffer or
// through its accessor.
template <class F>
void eachReal(const qData* src, std::uint32_t n, F f) {
    // The choice between buffer and accessor is made once, outside the loop. Element i is read and
    // rounded to f64 before f runs, so f may overwrite element i of the same memory, but must not
    // touch later ones.
    realloop::withReader(src, [&](auto x) {
        for (std::uint32_t i = 0; i < n; ++i) f(i, stored(x(i)));
    });
}

}  // namespace

// --- magnitude, phase, sign ------------------------------------------------------------------------

void qRealArray::absInPlace(const std::uint32_t* dims) {
    realloop::mapInPlace(buffer_, countOf(dims), [](LD x) { return std::fabs(x); });
}

void qRealArray::absFrom(const qData* src, const std::uint32_t* dims) {
    // Fetched once for the whole loop. When it is null, each element is treated as purely real by
    // magnitude.
    const double* im = src->getImagBuffer();
    eachReal(src, countOf(dims), [&](std::uint32_t i, double re) { buffer_[i] = stored(magnitude(re, im, i)); });
}

void qRealArray::absSquaredInPlace(const std::uint32_t* dims) {
    // The product is rounded to f64 once, on storing. Squares too large for f64 become infinite
    // there.
    realloop::mapInPlace(buffer_, countOf(dims), [](LD x) { return x * x; });
}

void qRealArray::absSquaredFrom(const qData* src, const std::uint32_t* dims) {
    // As in absFrom, a null imaginary buffer reduces each result to the square of the real part.
    const double* im = src->getImagBuffer();
    eachReal(src, countOf(dims),
             [&](std::uint32_t i, double re) { buffer_[i] = stored(magnitudeSquared(re, im, i)); });
}

void qRealArray::argInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    // A real number lies on the axis, so its phase takes just two values: -2 gives pi, 5 gives 0.
    // Whatever the sign test does not accept gets 0.
    for (std::uint32_t i = 0; i < n; ++i)
        buffer_[i] = signword::isStrictlyNegative(buffer_[i]) ? realfn::kPiDouble : 0.0;
}

void qRealArray::argFrom(const qData* src, const std::uint32_t* dims) {
    const double* im = src->getImagBuffer();
    // Three cases, tested in this order. Without an imaginary buffer the rule is that of
    // argInPlace. An element whose two parts are both zero is answered with 0 and never reaches
    // atan2. The rest go to atan2 with the imaginary part first: re = 0 and im = 1 give pi/2.
    eachReal(src, countOf(dims), [&](std::uint32_t i, double re) {
        if (im == nullptr)
            buffer_[i] = signword::isStrictlyNegative(re) ? realfn::kPiDouble : 0.0;
        else if (signword::isMagnitudeZero(re) && signword::isMagnitudeZero(im[i]))
            buffer_[i] = 0.0;
        else
            buffer_[i] = stored(realfn::atan2(im[i], re));
    });
}

void qRealArray::signInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        // An element that passes neither test is not written and keeps the value it has, so a zero
        // stays as it was. signFrom differs here, because its result holds nothing yet and needs
        // an explicit 0.0.
        if (signword::isPositive(buffer_[i]))
            buffer_[i] = 1.0;
        else if (signword::isStrictlyNegative(buffer_[i]))
            buffer_[i] = -1.0;
    }
}

void qRealArray::signFrom(const qData* src, const std::uint32_t* dims) {
    eachReal(src, countOf(dims), [&](std::uint32_t i, double x) {
        // The last branch must write 0.0, since the result buffer may still hold earlier contents.
        buffer_[i] = signword::isPositive(x) ? 1.0 : signword::isStrictlyNegative(x) ? -1.0 : 0.0;
    });
}

// --- rounding to a step --------------------------------------------------------------------------------

#define QREALARRAY_STEP_PAIR(name, kernel)                                                        \
    void qRealArray::name##InPlace(const std::uint32_t* dims, double step) {                      \
        realloop::mapInPlace(buffer_, countOf(dims), [step](LD x) { return kernel(stored(x), step); }); \
    }                                                                                             \
    void qRealArray::name##From(const qData* src, const std::uint32_t* dims, double step) {       \
        realloop::mapFrom(buffer_, src, countOf(dims), [step](LD x) { return kernel(stored(x), step); }); \
    }
// Each of these lines defines two methods, for example roundInPlace and roundFrom, which share one
// kernel. The element is narrowed to f64 before the kernel sees it, and one step serves the whole
// array.
QREALARRAY_STEP_PAIR(round, realfn::roundToStep)
QREALARRAY_STEP_PAIR(floor, realfn::floorToStep)
QREALARRAY_STEP_PAIR(ceil, realfn::ceilToStep)
QREALARRAY_STEP_PAIR(trunc, realfn::truncToStep)
#undef QREALARRAY_STEP_PAIR

// --- elementary functions ----------------------------------------------------------------------------

#define QREALARRAY_DEFINE_PAIR(name, kernel)                                                        \
    void qRealArray::name##InPlace(const std::uint32_t* dims) {                                     \
        realloop::mapInPlace(buffer_, countOf(dims), [](LD x) { return kernel(stored(x)); });       \
    }                                                                                               \
    void qRealArray::name##From(const qData* src, const std::uint32_t* dims) {                      \
        realloop::mapFrom(buffer_, src, countOf(dims), [](LD x) { return kernel(stored(x)); });     \
    }
QREAL_ELEMENT_FUNCTIONS(QREALARRAY_DEFINE_PAIR)
#undef QREALARRAY_DEFINE_PAIR

void qRealArray::atan2InPlace(const qData* other, const std::uint32_t* dims) {
    // This array supplies y and other supplies x, an order that matters to atan2. An operand
    // without a buffer is read once through getReal and used as a scalar for all elements; one
    // with a buffer must hold at least as many elements as dims counts.
    realloop::binaryInPlace(buffer_, other, countOf(dims),
                            [](LD y, LD x) { return realfn::atan2(stored(y), stored(x)); });
}

void qRealArray::atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY, const std::uint32_t* dimsX) {
    // Where x is a zero scalar or missing, +pi/2 for every y that is not a
    // zero, whatever the signs; a zero scalar y or a missing y gives 0.
    const auto halfPiUnlessZero = [](LD v) { return signword::isMagnitudeZero(stored(v)) ? 0.0L : realfn::kHalfPiDouble; };
    // Decided before the general frame because the sign of x must not matter: y = 0 with x = -1
    // gives 0 here, where the usual atan2 gives pi. The comparison also accepts a negative zero.
    // The result has the length of x, and all-zero bytes are 0.0 in f64.
    if (dimsY == nullptr && dimsX != nullptr && y->getReal() == 0.0L) {
        std::memset(buffer_, 0, dimsX[0] * sizeof(double));
        return;
    }
    // The mirrored case, with the length of y. For y = {-3, 0, 2} the result is {pi/2, 0, pi/2},
    // where the usual atan2 would give -pi/2 for the first.
    if (dimsX == nullptr && dimsY != nullptr && x->getReal() == 0.0L) {
        realloop::mapFrom(buffer_, y, dimsY[0], halfPiUnlessZero);
        return;
    }
    // Two scalars also arrive here and write one element. With two arrays the result needs room
    // for the longer one. If y has 3 elements and x has 2, the third is pi/2 unless y[2] is zero;
    // with the lengths reversed it is 0. A zero inside an x array still goes through atan2, not
    // through the scalar rule above.
    realloop::binaryFrom(
        buffer_, y, x, dimsY, dimsX, [](LD a, LD b) { return realfn::atan2(stored(a), stored(b)); },
        halfPiUnlessZero, [](LD) { return 0.0L; });
}

// --- special functions: one library call per vector ----------------------------------------------------

namespace {

// The source's buffer, or this array's own after copying src into it, so
// that the library always reads plain memory.
const double* sourceBuffer(double* own, const qData* src, std::uint32_t n) {
    // The returned pointer belongs to the source or to this array, so the caller must not free it.
    if (const double* p = src->getRealBuffer()) return p;
    // After this copy the library routine gets the same memory as input and output, exactly as in
    // the in-place forms.
    realloop::mapFrom(own, src, n, [](LD x) { return x; });
    return own;
}

}  // namespace

// The in-place form passes buffer_ as both input and output, so a routine listed below must
// tolerate the two being the same. The from form needs no temporary block, because a source
// without a buffer is first copied into the result.
#define QREALARRAY_SPECIAL_PAIR(name, routine)                                              \
    void qRealArray::name##InPlace(const std::uint32_t* dims) { routine(buffer_, buffer_, countOf(dims)); } \
    void qRealArray::name##From(const qData* src, const std::uint32_t* dims) {             \
        const std::uint32_t n = countOf(dims);                                              \
        routine(sourceBuffer(buffer_, src, n), buffer_, n);                                 \
    }
QREALARRAY_SPECIAL_PAIR(erf, errorFunction)
QREALARRAY_SPECIAL_PAIR(gamma, gammaReal)
QREALARRAY_SPECIAL_PAIR(lnGamma, lnGammaReal)
#undef QREALARRAY_SPECIAL_PAIR

#define QREALARRAY_ORDER_PAIR(name, routine)                                                        \
    void qRealArray::name##InPlace(int order, const std::uint32_t* dims) {                          \
        routine(order, buffer_, buffer_, countOf(dims));                                            \
    }                                                                                               \
    void qRealArray::name##From(int order, const qData* src, const std::uint32_t* dims) {           \
        const std::uint32_t n = countOf(dims);                                                      \
        routine(order, sourceBuffer(buffer_, src, n), buffer_, n);                                  \
    }
QREALARRAY_ORDER_PAIR(besselJ, besselJn)
QREALARRAY_ORDER_PAIR(besselY, besselYn)
#undef QREALARRAY_ORDER_PAIR

// The reserved routines compute nothing: in place the value stays, from a
// source the result is all zero.
void qRealArray::reservedOrderFnAInPlace(int order, const std::uint32_t* dims) {
    reservedOrderFunctionA(order, buffer_, buffer_, countOf(dims));
}
void qRealArray::reservedOrderFnAFrom(int order, const qData* src, const std::uint32_t* dims) {
    // Clearing comes first because the routine writes nothing: without it, old contents of the
    // buffer would show up as the result.
    clear(dims);
    // A source without a buffer needs no copy here, since the zeros already are the result.
    if (const double* p = src->getRealBuffer()) reservedOrderFunctionA(order, p, buffer_, countOf(dims));
}
void qRealArray::reservedOrderFnBInPlace(int order, const std::uint32_t* dims) {
    reservedOrderFunctionB(order, buffer_, buffer_, countOf(dims));
}
void qRealArray::reservedOrderFnBFrom(int order, const qData* src, const std::uint32_t* dims) {
    clear(dims);
    if (const double* p = src->getRealBuffer()) reservedOrderFunctionB(order, p, buffer_, countOf(dims));
}

// --- polynomials ---------------------------------------------------------------------------------------

namespace {

// Horner's rule from the highest coefficient, rounded to f64 after each step.
template <class Coeff>
double horner(Coeff c, std::uint32_t m, double x) {
    // Needs m >= 1, as m - 1 would wrap around for 0. polyval keeps to this by handling an empty
    // coefficient list itself.
    double r = c(m - 1);
    // The test uses k before the decrement, so the body sees m - 2 down to 0 and the unsigned
    // index never wraps inside it. A single coefficient skips the loop. For c = {1, 2, 3} and x =
    // 2: r = 3, then 3 * 2 + 2 = 8, then 8 * 2 + 1 = 17.
    for (std::uint32_t k = m - 1; k-- > 0;) r = stored(static_cast<LD>(r) * x + c(k));
    return r;
}

// points(i) is read before out[i] is written, which lets polyvalInPlace use one buffer for both.
// The coefficients are read again for every point, so they must not live in out.
template <class Points>
void polyval(double* out, const qData* coeffs, const std::uint32_t* coeffDims, std::uint32_t n, Points points) {
    // A scalar or empty coefficient operand is a polynomial of degree 0: each result is that
    // constant and the points are not read at all.
    if (coeffDims == nullptr || coeffDims[0] == 0) {
        const double c0 = stored(coeffs->getReal());
        for (std::uint32_t i = 0; i < n; ++i) out[i] = c0;
        return;
    }
    const std::uint32_t m = coeffDims[0];
    realloop::withReader(coeffs, [&](auto c) {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = horner([&](std::uint32_t k) { return stored(c(k)); }, m, points(i));
    });
}

}  // namespace

void qRealArray::polyvalInPlace(const qData* coeffs, const std::uint32_t* coeffDims, const std::uint32_t* dims) {
    // The lambda reads the live buffer, so each point is fetched just before its own result
    // replaces it.
    polyval(buffer_, coeffs, coeffDims, countOf(dims), [this](std::uint32_t i) { return buffer_[i]; });
}

void qRealArray::polyvalFrom(const qData* coeffs, const std::uint32_t* coeffDims, const qData* src,
                             const std::uint32_t* dims) {
    // This reader is for the points; polyval picks another for the coefficients, so either operand
    // may lack a buffer independently.
    realloop::withReader(src, [&](auto x) {
        polyval(buffer_, coeffs, coeffDims, countOf(dims), [&](std::uint32_t i) { return stored(x(i)); });
    });
}

// --- half swap ----------------------------------------------------------------------------------------

void qRealArray::swapHalvesInPlace(const std::uint32_t* dims) {
    // s is where the back half starts. With an odd count the middle element belongs to neither
    // half: c = 5 gives h = 2 and s = 3, and {1, 2, 3, 4, 5} becomes {4, 5, 3, 1, 2}.
    const std::uint32_t c = countOf(dims), h = c / 2, s = c - h;
    if (h == 0) return;
    double* temp = heap::allocArray<double>(h, false);
    if (temp == nullptr) {
        // Without the block the pairs change places one by one.
        for (std::uint32_t i = 0; i < h; ++i) std::swap(buffer_[i], buffer_[s + i]);
        return;
    }
    // The front half must be saved before the next line overwrites it. Since s >= h, the two
    // halves never overlap.
    std::memcpy(temp, buffer_, h * sizeof(double));
    std::memmove(buffer_, buffer_ + s, h * sizeof(double));
    std::memcpy(buffer_ + s, temp, h * sizeof(double));
    heap::free(temp);
}

// The axis arguments are ignored: the elements are swapped as one single run.
void qRealArray::swapHalvesAlongInPlace(int, std::uint32_t, const std::uint32_t* dims) { swapHalvesInPlace(dims); }

void qRealArray::swapHalvesFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t c = countOf(dims), h = c / 2, s = c - h;
    // Without this branch the loop below would read what it has just overwritten: {1, 2} would
    // become {2, 2}.
    if (src == this) {
        swapHalvesInPlace(dims);
        return;
    }
    realloop::withReader(src, [&](auto x) {
        for (std::uint32_t i = 0; i < h; ++i) {
            buffer_[i] = stored(x(s + i));
            buffer_[s + i] = stored(x(i));
        }
        // For an odd count the loop leaves out index h, the middle one (index 2 of 5). In place it
        // simply stays; here it has to be copied.
        if (s != h) buffer_[h] = stored(x(h));
    });
}

void qRealArray::swapHalvesAlongFrom(const qData* src, int, std::uint32_t, const std::uint32_t* dims) {
    swapHalvesFrom(src, dims);
}

// --- complex packing ----------------------------------------------------------------------------------------

void qRealArray::interleaveFrom(const qData* complexSrc, const std::uint32_t* dims) {
    // n counts complex elements, so buffer_ must have room for 2 * n doubles.
    const std::uint32_t n = countOf(dims);
    const double* re = complexSrc->getRealBuffer();
    const double* im = complexSrc->getImagBuffer();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Each part falls back to its accessor on its own, so a source may have a buffer for one
        // part only. The elements 1+2i and 3+4i are laid out as {1, 2, 3, 4}.
        buffer_[2 * i] = re ? re[i] : stored(complexSrc->getRealAt(i));
        buffer_[2 * i + 1] = im ? im[i] : stored(complexSrc->getImagAt(i));
    }
}

void qRealArray::deinterleaveInto(qData* complexDst, const std::uint32_t* dims) const {
    const std::uint32_t n = countOf(dims);
    // The inverse of interleaveFrom. Both pointers are fetched once and kept for the whole loop,
    // and a part without a buffer is written through its setter, which receives the address of the
    // value inside buffer_.
    double* re = complexDst->getRealBuffer();
    double* im = complexDst->getImagBuffer();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (re)
            re[i] = buffer_[2 * i];
        else
            complexDst->setRealAt(i, &buffer_[2 * i]);
        if (im)
            im[i] = buffer_[2 * i + 1];
        else
            complexDst->setImagAt(i, &buffer_[2 * i + 1]);
    }
}
