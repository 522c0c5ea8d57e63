// The complex array's arithmetic: the two-operand operations in their
// in-place, from-source and scalar-with-array forms, the missing divisor
// elements, negation and conjugation, factorial, sign, rounding to a step,
// the vector-matrix products and the sum and product of all elements.
//
// Each element's result is computed from the operands' parts (in extended
// precision) before either part of this is stored, so an in-place form reads
// the old real part when it computes the new imaginary part.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "complexarray.h"
#include "complexarray_operand.h"
#include "core/runtime/heap.h"
#include "core/runtime/matherr.h"
#include "values/arraystore.h"
#include "values/errorword.h"
#include "values/signword.h"

using arraystore::countOf;
using complexarray::Operand;
using LD = long double;

namespace {

double stored(LD x) { return static_cast<double>(x); }

// The frame of the two-operand from forms. A null dims marks a scalar
// operand, combined with every element of the other. Two arrays are combined
// over their common part; past it, tailA(i) gives the elements that only a
// has and tailB(i) those that only b has. Each callback returns the pair.
template <class Op, class TailA, class TailB>
void binaryFrom(double* re, double* im, const qData* a, const qData* b, const std::uint32_t* dimsA,
                const std::uint32_t* dimsB, Op op, TailA tailA, TailB tailB) {
    const Operand x(a), y(b);
    const auto put = [&](std::uint32_t i, qComplexPair z) {
        re[i] = z.real();
        im[i] = z.imag();
    };
    if (dimsA == nullptr || dimsB == nullptr) {
        // One side (or both) is a scalar: the array side sets the length.
        const std::uint32_t n = dimsA ? dimsA[0] : dimsB ? dimsB[0] : 1;
        for (std::uint32_t i = 0; i < n; ++i) put(i, op(x, y, i, i));
        return;
    }
    const std::uint32_t na = dimsA[0], nb = dimsB[0], common = std::min(na, nb);
    for (std::uint32_t i = 0; i < common; ++i) put(i, op(x, y, i, i));
    for (std::uint32_t i = common; i < na; ++i) put(i, tailA(x, i));
    for (std::uint32_t i = common; i < nb; ++i) put(i, tailB(y, i));
}

// Reads element i of an operand, a scalar answering for every index.
qComplexPair elementOf(const Operand& v, std::uint32_t i) { return v.at(v.isArray() ? i : 0); }

constexpr qComplexPair kZero{0.0, 0.0};

// --- the rules of single elements ----------------------------------------------------------

// Sums and differences part by part; a side without imaginary parts adds
// none, so the result keeps the other side's imaginary part as it is.
qComplexPair addParts(const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j, bool subtract) {
    const LD yr = y.r(j);
    const double re = stored(subtract ? x.r(i) - yr : x.r(i) + yr);
    const bool xi = x.im || !x.isArray(), yi = y.im || !y.isArray();
    double im = 0.0;
    if (xi && yi)
        im = stored(subtract ? static_cast<LD>(x.m(i)) - y.m(j) : static_cast<LD>(x.m(i)) + y.m(j));
    else if (xi)
        im = x.m(i);
    else if (yi)
        im = subtract ? -y.m(j) : y.m(j);
    return {re, im};
}

// A real factor multiplies each part of the other; two complex ones (a
// scalar counts as complex) take the complex product.
qComplexPair multiplyParts(const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
    if (y.isRealArray()) return {stored(static_cast<LD>(x.r(i)) * y.r(j)), stored(static_cast<LD>(x.m(i)) * y.r(j))};
    if (x.isRealArray()) return {stored(static_cast<LD>(x.r(i)) * y.r(j)), stored(static_cast<LD>(x.r(i)) * y.m(j))};
    return complexMultiply(x.at(i), y.at(j));
}

// A real divisor divides each part; a complex one (also under a real
// dividend) takes the scaled division.
qComplexPair divideParts(const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
    if (y.isRealArray()) return {stored(static_cast<LD>(x.r(i)) / y.r(j)), stored(static_cast<LD>(x.m(i)) / y.r(j))};
    return complexDivide(x.at(i), y.at(j));
}

// A missing divisor element counts as 0: the real part over 0.0, taken for
// both parts.
qComplexPair overMissingDivisor(double re) {
    const double q = stored(static_cast<LD>(re) / 0.0L);
    return {q, q};
}

// The power rule. baseReal and exponentReal are the callers' tests of the
// imaginary parts; baseNegative theirs of the real part.
qComplexPair powerOf(qComplexPair z, qComplexPair w, bool baseReal, bool exponentReal, bool baseNegative) {
    const double x = z.real(), p = w.real();
    if (baseReal && exponentReal && !(baseNegative && std::floor(p) != p)) return {mathcall::pow(x, p), 0.0};
    if (exponentReal) return complexPowReal(z, p);
    return complexPowComplex(z, w);
}

// An element whose exponent is missing (a shorter exponent array, or an
// exponent of exactly 0): always 1, but a zero base asks the runtime's
// pow(0, 0), which reports its domain error.
qComplexPair toMissingExponent(double re, bool imagZero) {
    if (signword::partIsZero(re) && imagZero) return {mathcall::pow(0.0, 0.0), 0.0};
    return {1.0, 0.0};
}

// The factorial of one element; *changed is false where the element stays.
qComplexPair factorialOf(qComplexPair z, int* err, bool* changed) {
    const double x = z.real(), y = z.imag();
    *changed = true;
    if (signword::partIsZero(x) && signword::partIsZero(y)) return {1.0, y};
    if (y == 0.0 && std::floor(x) == x) {
        if (x < 0.0) {
            valueerror::store(err, valueerror::kNumericError);
            return {0.0, y};
        }
        if (x > 170.0) {
            valueerror::store(err, valueerror::kNumericOverflow);
            return {0.0, y};
        }
        if (x <= 12.0) {
            std::uint32_t product = 1;
            for (std::uint32_t m = static_cast<std::uint32_t>(x); m >= 2; --m) product *= m;
            return {static_cast<double>(product), y};
        }
        LD product = 1.0L;
        for (int m = static_cast<int>(x); m >= 2; --m) product *= m;
        return {stored(product), y};
    }
    *changed = false;
    return z;
}

// The sign of one element; *changed is false for a zero element, which the
// in-place form leaves as it is.
qComplexPair signOf(qComplexPair z, bool* changed) {
    const double x = z.real(), y = z.imag();
    *changed = true;
    if (signword::partIsZero(x) && signword::partIsZero(y)) {
        *changed = false;
        return kZero;
    }
    if (y == 0.0) {
        if (signword::partIsPositive(x)) return {1.0, 0.0};
        if (signword::partIsNegative(x)) return {-1.0, 0.0};
    }
    if (signword::partIsZero(x)) {
        if (std::isgreater(y, 0.0)) return {0.0, 1.0};
        if (std::isless(y, 0.0)) return {0.0, -1.0};
    }
    const LD modulus = std::sqrt(static_cast<LD>(x) * x + static_cast<LD>(y) * y);
    return {stored(x / modulus), stored(y / modulus)};
}

// --- rounding each part to a step ----------------------------------------------------------------

LD roundPart(double v, double h) {
    const bool nonNegative = signword::partIsNonNegative(v);
    if (h == 1.0) return nonNegative ? std::floor(v + 0.5L) : -std::floor(0.5L - v);
    const LD q = static_cast<LD>(v) / h;
    return nonNegative ? std::floor(q + 0.5L) * h : -std::floor(0.5L - q) * h;
}

LD floorPart(double v, double h) {
    if (h == 1.0) return std::floor(static_cast<LD>(v));
    const LD reciprocal = 1.0L / h;
    return std::floor(v * reciprocal) * h;
}

LD ceilPart(double v, double h) {
    if (h == 1.0) return std::ceil(static_cast<LD>(v));
    const LD reciprocal = 1.0L / h;
    return std::ceil(v * reciprocal) * h;
}

LD truncPart(double v, double h) {
    LD whole = 0.0L;
    if (h == 1.0) {
        std::modf(static_cast<LD>(v), &whole);
        return whole;
    }
    std::modf(static_cast<LD>(v) / h, &whole);
    return whole * h;
}

}  // namespace

// --- add and subtract ------------------------------------------------------------------------------------

void qComplexArray::addInPlace(const qData* other, const std::uint32_t* dims) {
    const Operand me(this), y(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) put(i, addParts(me, y, i, y.isArray() ? i : 0, false));
}

void qComplexArray::subtractInPlace(const qData* other, const std::uint32_t* dims) {
    const Operand me(this), y(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) put(i, addParts(me, y, i, y.isArray() ? i : 0, true));
}

void qComplexArray::addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                            const std::uint32_t* dimsB) {
    binaryFrom(
        realBuffer_, imagBuffer_, a, b, dimsA, dimsB,
        [](const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
            return addParts(x, y, x.isArray() ? i : 0, y.isArray() ? j : 0, false);
        },
        [](const Operand& x, std::uint32_t i) { return x.at(i); },
        [](const Operand& y, std::uint32_t i) { return y.at(i); });
}

void qComplexArray::subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                 const std::uint32_t* dimsB) {
    binaryFrom(
        realBuffer_, imagBuffer_, a, b, dimsA, dimsB,
        [](const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
            return addParts(x, y, x.isArray() ? i : 0, y.isArray() ? j : 0, true);
        },
        [](const Operand& x, std::uint32_t i) { return x.at(i); },
        // A real subtrahend has no imaginary parts to negate: they stay 0.
        [](const Operand& y, std::uint32_t i) { return qComplexPair(-y.r(i), y.im ? -y.im[i] : 0.0); });
}

// --- multiply and divide -------------------------------------------------------------------------------------

void qComplexArray::multiplyInPlace(const qData* other, const std::uint32_t* dims) {
    const Operand me(this), y(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) put(i, multiplyParts(me, y, i, y.isArray() ? i : 0));
}

void qComplexArray::multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                 const std::uint32_t* dimsB) {
    // Past the shorter factor the missing elements are zeros.
    binaryFrom(
        realBuffer_, imagBuffer_, a, b, dimsA, dimsB,
        [](const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
            return multiplyParts(x, y, x.isArray() ? i : 0, y.isArray() ? j : 0);
        },
        [](const Operand&, std::uint32_t) { return kZero; }, [](const Operand&, std::uint32_t) { return kZero; });
}

void qComplexArray::divideInPlace(const qData* other, const std::uint32_t* dims) {
    const Operand me(this), y(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) put(i, divideParts(me, y, i, y.isArray() ? i : 0));
}

void qComplexArray::divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                               const std::uint32_t* dimsB) {
    binaryFrom(
        realBuffer_, imagBuffer_, a, b, dimsA, dimsB,
        [](const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
            return divideParts(x, y, x.isArray() ? i : 0, y.isArray() ? j : 0);
        },
        [](const Operand& x, std::uint32_t i) { return overMissingDivisor(x.r(i)); },
        // A missing dividend is 0, and 0 over anything is written as 0.
        [](const Operand&, std::uint32_t) { return kZero; });
}

// A scalar source stands for every element.
void qComplexArray::divideByZeroFrom(const qData* src, const std::uint32_t* dims) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) put(i, overMissingDivisor(s.r(i)));
}

// --- mod ----------------------------------------------------------------------------------------------------------

// Each part of the dividend reduced by the divisor's real part (fmod by 0
// gives 0); the divisor's imaginary part plays no part.
void qComplexArray::modInPlace(const qData* other, const std::uint32_t* dims) {
    const Operand y(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const double d = y.r(y.isArray() ? i : 0);
        put(i, {mathcall::fmod(realBuffer_[i], d), mathcall::fmod(imagBuffer_[i], d)});
    }
}

void qComplexArray::modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    binaryFrom(
        realBuffer_, imagBuffer_, a, b, dimsA, dimsB,
        [](const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
            const std::uint32_t ix = x.isArray() ? i : 0;
            const double d = y.r(y.isArray() ? j : 0);
            // A real dividend has no imaginary parts to reduce.
            const double im = x.isRealArray() ? 0.0 : mathcall::fmod(x.m(ix), d);
            return qComplexPair(mathcall::fmod(x.r(ix), d), im);
        },
        [](const Operand&, std::uint32_t) { return kZero; }, [](const Operand&, std::uint32_t) { return kZero; });
}

// --- power ---------------------------------------------------------------------------------------------------------

void qComplexArray::powerInPlace(const qData* other, const std::uint32_t* dims) {
    const Operand w(other);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = w.isArray() ? i : 0;
        // The base's imaginary part and an exponent array's by the high
        // word; a scalar exponent's compared with 0.0.
        const bool exponentReal = w.isArray() ? signword::partIsZero(w.m(j)) : w.scalarIm == 0.0;
        put(i, powerOf(at(i), w.at(j), signword::partIsZero(imagBuffer_[i]), exponentReal,
                       signword::partIsNegative(realBuffer_[i])));
    }
}

void qComplexArray::powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {
    const Operand base(a), exponent(b);
    if (dimsA != nullptr && dimsB == nullptr && exponent.scalarRe == 0.0 && exponent.scalarIm == 0.0) {
        // An exponent of exactly 0 takes every element to 1 as a missing one does.
        for (std::uint32_t i = 0; i < dimsA[0]; ++i) put(i, toMissingExponent(base.r(i), base.m(i) == 0.0));
        return;
    }
    binaryFrom(
        realBuffer_, imagBuffer_, a, b, dimsA, dimsB,
        [](const Operand& x, const Operand& y, std::uint32_t i, std::uint32_t j) {
            const qComplexPair z = elementOf(x, i), w = elementOf(y, j);
            // A scalar base is negative below 0.0, an array's by the high word.
            const bool negative = x.isArray() ? signword::partIsNegative(z.real()) : z.real() < 0.0;
            return powerOf(z, w, z.imag() == 0.0, w.imag() == 0.0, negative);
        },
        [](const Operand& x, std::uint32_t i) { return toMissingExponent(x.r(i), x.m(i) == 0.0); },
        [](const Operand&, std::uint32_t) { return kZero; });
}

// --- a scalar with an array ------------------------------------------------------------------------------------------

namespace {

qComplexPair scalarElement(const qData* scalarSrc, std::uint32_t k) {
    return {static_cast<double>(scalarSrc->getRealAt(k)), static_cast<double>(scalarSrc->getImagAt(k))};
}

}  // namespace

// A part of s that is 0.0 is not added: the array's part is taken (or
// negated) as it is, which differs from adding only in the sign of a zero.
void qComplexArray::scalarPlusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                        std::uint32_t length) {
    const qComplexPair s = scalarElement(scalarSrc, k);
    const Operand a(arraySrc);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t j = a.isArray() ? i : 0;
        const double re = s.real() == 0.0 ? a.r(j) : stored(static_cast<LD>(s.real()) + a.r(j));
        const double im = s.imag() == 0.0 ? a.m(j) : stored(static_cast<LD>(s.imag()) + a.m(j));
        put(i, {re, im});
    }
}

void qComplexArray::scalarMinusArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                         std::uint32_t length) {
    const qComplexPair s = scalarElement(scalarSrc, k);
    const Operand a(arraySrc);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t j = a.isArray() ? i : 0;
        const double re = s.real() == 0.0 ? -a.r(j) : stored(static_cast<LD>(s.real()) - a.r(j));
        // A real array has no imaginary parts: they stay 0.
        const double im = s.imag() == 0.0 ? (a.isRealArray() ? 0.0 : -a.m(j)) : stored(static_cast<LD>(s.imag()) - a.m(j));
        put(i, {re, im});
    }
}

void qComplexArray::scalarTimesArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                         std::uint32_t length) {
    const qComplexPair s = scalarElement(scalarSrc, k);
    const Operand a(arraySrc);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t j = a.isArray() ? i : 0;
        if (a.isRealArray())
            put(i, {stored(static_cast<LD>(a.r(j)) * s.real()), stored(static_cast<LD>(a.r(j)) * s.imag())});
        else
            put(i, complexMultiply(s, a.at(j)));
    }
}

void qComplexArray::scalarOverArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                        std::uint32_t length) {
    const qComplexPair s = scalarElement(scalarSrc, k);
    const Operand a(arraySrc);
    for (std::uint32_t i = 0; i < length; ++i) {
        const std::uint32_t j = a.isArray() ? i : 0;
        if (a.isRealArray())
            put(i, {stored(static_cast<LD>(s.real()) / a.r(j)), stored(static_cast<LD>(s.imag()) / a.r(j))});
        else
            put(i, complexDivide(s, a.at(j)));
    }
}

void qComplexArray::scalarPowArrayFrom(const qData* scalarSrc, std::uint32_t k, const qData* arraySrc,
                                       std::uint32_t length) {
    const qComplexPair s = scalarElement(scalarSrc, k);
    const Operand a(arraySrc);
    for (std::uint32_t i = 0; i < length; ++i) {
        const qComplexPair w = a.at(a.isArray() ? i : 0);
        put(i, powerOf(s, w, s.imag() == 0.0, w.imag() == 0.0, s.real() < 0.0));
    }
}

// --- vector-matrix products --------------------------------------------------------------------------------------------

namespace {

// One term added to the sum (re, im): a times b, in the order the products
// are accumulated.
void accumulate(LD* re, LD* im, double ar, double ai, double br, double bi) {
    *re = static_cast<LD>(ar) * br + (*re - static_cast<LD>(ai) * bi);
    *im = static_cast<LD>(ai) * br + *im + static_cast<LD>(bi) * ar;
}

}  // namespace

void qComplexArray::matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                       const std::uint32_t* dimsB, int dimCountA) {
    if (dimsA == nullptr || dimsB == nullptr) return;
    if (dimCountA == 1) {
        // Row vector times matrix: column i of the rows of b. The sums are
        // kept in a work table so that each row's buffers are looked up once;
        // without it, row by row for every column.
        const Operand v(a);
        const std::uint32_t rows = dimsA[0], columns = dimsB[1];
        LD* sums = static_cast<LD*>(heap::alloc(2 * static_cast<std::size_t>(columns) * sizeof(LD), true));
        if (sums != nullptr) {
            for (std::uint32_t j = 0; j < rows; ++j) {
                const Operand row(b->getElementAt(j));
                for (std::uint32_t i = 0; i < columns; ++i)
                    accumulate(&sums[2 * i], &sums[2 * i + 1], v.r(j), v.m(j), row.r(i), row.m(i));
            }
            for (std::uint32_t i = 0; i < columns; ++i) put(i, {stored(sums[2 * i]), stored(sums[2 * i + 1])});
            heap::free(sums);
            return;
        }
        for (std::uint32_t i = 0; i < columns; ++i) {
            LD re = 0.0L, im = 0.0L;
            for (std::uint32_t j = 0; j < rows; ++j) {
                const Operand row(b->getElementAt(j));
                accumulate(&re, &im, v.r(j), v.m(j), row.r(i), row.m(i));
            }
            put(i, {stored(re), stored(im)});
        }
        return;
    }
    // Matrix times column vector: row i of a against b.
    const Operand v(b);
    const std::uint32_t rows = dimsA[0], length = dimsB[0];
    for (std::uint32_t i = 0; i < rows; ++i) {
        const Operand row(a->getElementAt(i));
        LD re = 0.0L, im = 0.0L;
        for (std::uint32_t j = 0; j < length; ++j) accumulate(&re, &im, row.r(j), row.m(j), v.r(j), v.m(j));
        put(i, {stored(re), stored(im)});
    }
}

// --- reductions ----------------------------------------------------------------------------------------------------------

void qComplexArray::sumInto(const std::uint32_t* dims, qData* result) const {
    LD re = result->getReal(), im = result->getImag();
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        re += realBuffer_[i];
        im += imagBuffer_[i];
    }
    result->setReal(stored(re));
    result->setImag(stored(im));
}

void qComplexArray::productInto(const std::uint32_t* dims, qData* result) const {
    LD p = result->getReal(), q = result->getImag();
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const LD x = realBuffer_[i], y = imagBuffer_[i];
        const LD nextP = p * x - q * y;
        q = p * y + q * x;
        p = nextP;
    }
    result->setReal(stored(p));
    result->setImag(stored(q));
}

// --- one-operand operations -----------------------------------------------------------------------------------------------

void qComplexArray::negateInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) put(i, {-realBuffer_[i], -imagBuffer_[i]});
}

void qComplexArray::negateFrom(const qData* src, const std::uint32_t* dims) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const qComplexPair z = elementOf(s, i);
        put(i, {-z.real(), -z.imag()});
    }
}

void qComplexArray::conjugateInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) imagBuffer_[i] = -imagBuffer_[i];
}

void qComplexArray::conjugateFrom(const qData* src, const std::uint32_t* dims) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const qComplexPair z = elementOf(s, i);
        put(i, {z.real(), -z.imag()});
    }
}

// The factorial goes on after an error, so a later element can replace the
// code an earlier one stored.
void qComplexArray::factorialInPlace(const std::uint32_t* dims, int* err) {
    const std::uint32_t n = countOf(dims);
    bool changed = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qComplexPair z = factorialOf(at(i), err, &changed);
        if (changed) put(i, z);
    }
}

// Elements the rule leaves alone (a non-integer real part, a non-zero
// imaginary part) are copied, so both forms compute the same function.
void qComplexArray::factorialFrom(const qData* src, const std::uint32_t* dims, int* err) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    bool changed = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qComplexPair z = factorialOf(elementOf(s, i), err, &changed);
        put(i, changed ? qComplexPair(z.real(), 0.0) : z);
    }
}

void qComplexArray::signInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    bool changed = false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qComplexPair z = signOf(at(i), &changed);
        if (changed) put(i, z);
    }
}

void qComplexArray::signFrom(const qData* src, const std::uint32_t* dims) {
    const Operand s(src);
    const std::uint32_t n = countOf(dims);
    bool changed = false;
    for (std::uint32_t i = 0; i < n; ++i) put(i, signOf(elementOf(s, i), &changed));
}

#define QCOMPLEXARRAY_STEP_PAIR(name, rule)                                                           \
    void qComplexArray::name##InPlace(const std::uint32_t* dims, double step) {                       \
        const std::uint32_t n = countOf(dims);                                                        \
        for (std::uint32_t i = 0; i < n; ++i)                                                         \
            put(i, {stored(rule(realBuffer_[i], step)), stored(rule(imagBuffer_[i], step))});         \
    }                                                                                                 \
    void qComplexArray::name##From(const qData* src, const std::uint32_t* dims, double step) {        \
        const Operand s(src);                                                                         \
        const std::uint32_t n = countOf(dims);                                                        \
        for (std::uint32_t i = 0; i < n; ++i) {                                                       \
            const qComplexPair z = elementOf(s, i);                                                   \
            put(i, {stored(rule(z.real(), step)), stored(rule(z.imag(), step))});                     \
        }                                                                                             \
    }

QCOMPLEXARRAY_STEP_PAIR(round, roundPart)
QCOMPLEXARRAY_STEP_PAIR(floor, floorPart)
QCOMPLEXARRAY_STEP_PAIR(ceil, ceilPart)
QCOMPLEXARRAY_STEP_PAIR(trunc, truncPart)
#undef QCOMPLEXARRAY_STEP_PAIR
