// The boolean array as a result and as an operand: the sign masks of any
// value, element-wise comparisons, logic, parity tests, reductions,
// searching and sorting.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "boolarray.h"
#include "values/arraystore.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"
#include "values/real/realarray_loops.h"
#include "values/signword.h"

using arraystore::countOf;

namespace {

// The element tests return an int that may be any non-zero number, so results pass through here to
// keep stored bytes at 0 or 1.
std::uint8_t truth(bool b) { return b ? 1 : 0; }

// --- sign masks -------------------------------------------------------------------------

using ElementTest = int (qData::*)(std::uint32_t) const;

// byte i = src's own test of element i; a real array's words are read
// straight from its buffer.
void maskFrom(std::uint8_t* out, const qData* src, std::uint32_t n, ElementTest test, bool (*wordTest)(double)) {
    // Both paths must agree: wordTest has to answer for a double what test answers for the same
    // element, since the class of src alone picks between them.
    if (const auto* reals = dynamic_cast<const qRealArray*>(src)) {
        const double* p = reals->data();
        for (std::uint32_t i = 0; i < n; ++i) out[i] = truth(wordTest(p[i]));
        return;
    }
    // The comparison with 0 matters because a test may hand back a raw byte, as
    // qBoolArray::isPositiveAt does. Byte i is written after element i is read, so src may be the
    // array being filled.
    for (std::uint32_t i = 0; i < n; ++i) out[i] = truth((src->*test)(i) != 0);
}

// --- comparisons ------------------------------------------------------------------------

using PairTest = int (qData::*)(const qData*, std::uint32_t) const;

// One comparison operator: the element test of the first operand, the sign
// tests that stand for it where one operand is missing (a compared with 0,
// 0 compared with b), and the same three on plain doubles for real data.
// The ordered ones compare quietly, as the element tests do: a NaN raises
// no invalid flag.
struct Comparison {
    // Called on the first operand with the second as argument, so the class of a decides how b's
    // elements are read.
    PairTest at;
    // tailB is the mirrored test, because b stands on the right: 0 > b[i] holds when b[i] is
    // negative, so the greater operator pairs isPositiveAt for a with isNegativeAt for b.
    ElementTest tailA, tailB;
    // These three must give the same answers as the member tests above them, as compareFrom may
    // use either kind within one result.
    bool (*cmp)(double, double);
    bool (*wordTailA)(double);
    bool (*wordTailB)(double);
};

// A null dims pointer marks a scalar. The result has as many bytes as the array operand, the
// longer length for two arrays, and 1 for two scalars; out must have room for that many. With
// greater, a = {5} and b = {3, -2} give {1, 1}: 5 > 3, then 0 > -2 by the tail test.
void compareFrom(std::uint8_t* out, const qData* a, const qData* b, const std::uint32_t* dimsA,
                 const std::uint32_t* dimsB, const Comparison& op) {
    const auto* realsA = dynamic_cast<const qRealArray*>(a);
    const double* pb = b->getRealBuffer();
    if (dimsA == nullptr) {
        // The scalar's own test against each element of b.
        const std::uint32_t nb = dimsB ? dimsB[0] : 1;
        // The direct loop needs both sides real: a must be a qReal and b must expose a real
        // buffer. Any other pairing falls to a's own element test below.
        if (dynamic_cast<const qReal*>(a) && pb) {
            const double s = static_cast<double>(a->getReal());
            for (std::uint32_t i = 0; i < nb; ++i) out[i] = truth(op.cmp(s, pb[i]));
            return;
        }
        // a is a scalar but is still asked by index, so its At tests must compare its single value
        // with element i of b, as those of qBool do.
        for (std::uint32_t i = 0; i < nb; ++i) out[i] = truth((a->*op.at)(b, i) != 0);
        return;
    }
    const std::uint32_t na = dimsA[0];
    if (dimsB == nullptr) {
        if (realsA) {
            // The scalar is read once and narrowed to double, so each element is compared at the
            // precision in which the array stores it.
            const double s = static_cast<double>(b->getRealAt(0));
            const double* p = realsA->data();
            for (std::uint32_t i = 0; i < na; ++i) out[i] = truth(op.cmp(p[i], s));
            return;
        }
        // b has a single value yet is asked for index i, so a scalar's accessors must accept
        // indexes past 0.
        for (std::uint32_t i = 0; i < na; ++i) out[i] = truth((a->*op.at)(b, i) != 0);
        return;
    }
    // Only this part has a partner on both sides. With na = 3 and nb = 5, common is 3 and elements
    // 3 and 4 of b are left for the tail.
    const std::uint32_t nb = dimsB[0], common = std::min(na, nb);
    if (realsA && pb) {
        const double* p = realsA->data();
        for (std::uint32_t i = 0; i < common; ++i) out[i] = truth(op.cmp(p[i], pb[i]));
    } else {
        for (std::uint32_t i = 0; i < common; ++i) out[i] = truth((a->*op.at)(b, i) != 0);
    }
    // At most one of the two tail loops runs, because common equals at least one of the lengths;
    // with equal lengths neither does.
    for (std::uint32_t i = common; i < na; ++i)
        out[i] = truth(realsA ? op.wordTailA(realsA->data()[i]) : (a->*op.tailA)(i) != 0);
    // The word test is used when b itself is a qRealArray. A b of another class goes through its
    // own sign test here, even if it offered a real buffer for the common part.
    const bool realB = dynamic_cast<const qRealArray*>(b) != nullptr;
    for (std::uint32_t i = common; i < nb; ++i)
        out[i] = truth(realB ? op.wordTailB(pb[i]) : (b->*op.tailB)(i) != 0);
}

// The tails read as a > 0 and 0 > b, hence positive for a and negative for b.
const Comparison kGreater{&qData::isGreaterAt, &qData::isPositiveAt, &qData::isNegativeAt,
                          [](double x, double y) { return std::isgreater(x, y); }, signword::isPositive,
                          signword::isNegative};
// 0 >= b turns into b being non-positive, so zero passes both tails: a missing element is greater
// than or equal to a stored 0.
const Comparison kGreaterOrEqual{&qData::isGreaterOrEqualAt, &qData::isNonNegativeAt, &qData::isNonPositiveAt,
                                 [](double x, double y) { return std::isgreaterequal(x, y); }, signword::isNonNegative,
                                 signword::isNonPositive};
// The tail tests are those of kGreater exchanged, since 0 < b asks for a positive b.
const Comparison kLess{&qData::isLessAt, &qData::isNegativeAt, &qData::isPositiveAt,
                       [](double x, double y) { return std::isless(x, y); }, signword::isNegative,
                       signword::isPositive};
const Comparison kLessOrEqual{&qData::isLessOrEqualAt, &qData::isNonPositiveAt, &qData::isNonNegativeAt,
                              [](double x, double y) { return std::islessequal(x, y); }, signword::isNonPositive,
                              signword::isNonNegative};
// Equality with zero is the same question from either side, so both tails share one test. {1, 0}
// against {1} gives {1, 1}, the missing element matching the 0.
const Comparison kEqual{&qData::isEqualAt, &qData::isZeroAt, &qData::isZeroAt,
                        [](double x, double y) { return x == y; }, signword::isZero, signword::isZero};
// A NaN differs from everything, so x != y stores 1 for it where both operands are read as
// doubles.
const Comparison kNotEqual{&qData::isNotEqualAt, &qData::isNonZeroAt, &qData::isNonZeroAt,
                           [](double x, double y) { return x != y; }, signword::isNonZero, signword::isNonZero};

}  // namespace

void qBoolArray::positiveMaskFrom(const qData* src, const std::uint32_t* dims) {
    maskFrom(bytes(), src, countOf(dims), &qData::isPositiveAt, signword::isPositive);
}
// For a boolean array as src this fills the mask with 1, because its isNonNegativeAt says yes to
// every byte.
void qBoolArray::nonNegativeMaskFrom(const qData* src, const std::uint32_t* dims) {
    maskFrom(bytes(), src, countOf(dims), &qData::isNonNegativeAt, signword::isNonNegative);
}
void qBoolArray::negativeMaskFrom(const qData* src, const std::uint32_t* dims) {
    maskFrom(bytes(), src, countOf(dims), &qData::isNegativeAt, signword::isNegative);
}
void qBoolArray::nonPositiveMaskFrom(const qData* src, const std::uint32_t* dims) {
    maskFrom(bytes(), src, countOf(dims), &qData::isNonPositiveAt, signword::isNonPositive);
}
// On a boolean array this gives the same bytes as notFrom, since its zero test is true exactly for
// a false byte.
void qBoolArray::zeroMaskFrom(const qData* src, const std::uint32_t* dims) {
    maskFrom(bytes(), src, countOf(dims), &qData::isZeroAt, signword::isZero);
}
void qBoolArray::nonZeroMaskFrom(const qData* src, const std::uint32_t* dims) {
    maskFrom(bytes(), src, countOf(dims), &qData::isNonZeroAt, signword::isNonZero);
}

// Swapping the operands may change more than the direction: with a boolean array as a, b is read
// through getBoolAt, while a real array as a compares doubles if b has a real buffer.
void qBoolArray::greaterFrom(const qData* a, const qData* b, const std::uint32_t* dA, const std::uint32_t* dB) {
    compareFrom(bytes(), a, b, dA, dB, kGreater);
}
void qBoolArray::greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dA,
                                    const std::uint32_t* dB) {
    compareFrom(bytes(), a, b, dA, dB, kGreaterOrEqual);
}
void qBoolArray::lessFrom(const qData* a, const qData* b, const std::uint32_t* dA, const std::uint32_t* dB) {
    compareFrom(bytes(), a, b, dA, dB, kLess);
}
void qBoolArray::lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dA,
                                 const std::uint32_t* dB) {
    compareFrom(bytes(), a, b, dA, dB, kLessOrEqual);
}
void qBoolArray::equalFrom(const qData* a, const qData* b, const std::uint32_t* dA, const std::uint32_t* dB) {
    compareFrom(bytes(), a, b, dA, dB, kEqual);
}
void qBoolArray::notEqualFrom(const qData* a, const qData* b, const std::uint32_t* dA, const std::uint32_t* dB) {
    compareFrom(bytes(), a, b, dA, dB, kNotEqual);
}

// --- this array's own comparisons: signed bytes ------------------------------------------------

int qBoolArray::isGreater(const qData* o) const { return getBool() > o->getBool(); }
// Neither index is checked; both operands must hold element i. The comparison is numeric on the
// stored bytes, so with 0 and 1 true is greater than false.
int qBoolArray::isGreaterAt(const qData* o, std::uint32_t i) const { return getBoolAt(i) > o->getBoolAt(i); }
int qBoolArray::isGreaterOrEqual(const qData* o) const { return getBool() >= o->getBool(); }
int qBoolArray::isGreaterOrEqualAt(const qData* o, std::uint32_t i) const { return getBoolAt(i) >= o->getBoolAt(i); }
int qBoolArray::isLess(const qData* o) const { return getBool() < o->getBool(); }
int qBoolArray::isLessAt(const qData* o, std::uint32_t i) const { return getBoolAt(i) < o->getBoolAt(i); }
int qBoolArray::isLessOrEqual(const qData* o) const { return getBool() <= o->getBool(); }
int qBoolArray::isLessOrEqualAt(const qData* o, std::uint32_t i) const { return getBoolAt(i) <= o->getBoolAt(i); }
// Equality is of the bytes, not of their truth: 1 and 2 both read as true but do not compare
// equal.
int qBoolArray::isEqual(const qData* o) const { return getBool() == o->getBool(); }
int qBoolArray::isEqualAt(const qData* o, std::uint32_t i) const { return getBoolAt(i) == o->getBoolAt(i); }
int qBoolArray::isNotEqual(const qData* o) const { return getBool() != o->getBool(); }
int qBoolArray::isNotEqualAt(const qData* o, std::uint32_t i) const { return getBoolAt(i) != o->getBoolAt(i); }

// indexOf answers the element count when nothing matches, so a smaller index means found. An empty
// array gives 0 < 0, which is false.
int qBoolArray::containsValue(const qData* value, const std::uint32_t* dims) const {
    return indexOf(dims, value) < countOf(dims);
}

// --- logic ------------------------------------------------------------------------------------------------

namespace {

// The byte buffer of a boolean operand, or null for a scalar.
const std::uint8_t* operandBytes(const qData* v, const std::uint32_t* dims) {
    return dims ? v->getBoolBuffer() : nullptr;
}

// Copies n truth values of v into out.
void copyTruths(std::uint8_t* out, const qData* v, std::uint32_t n) {
    // Bytes are copied as stored, without being reduced to 0 or 1. The source may be the
    // destination itself, when nothing needs moving, and memmove allows for overlapping buffers.
    if (const std::uint8_t* p = v->getBoolBuffer()) {
        if (p != out) std::memmove(out, p, n);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(v->getBoolAt(i));
}

// The frame of and, or and xor: a scalar operand decides by its truth what
// happens to the other's bytes; two arrays combine over the common part and
// `copyTail` says whether the longer one's rest is copied (else false).
template <class Op, class WithScalar>
void logicFrom(std::uint8_t* out, const qData* a, const qData* b, const std::uint32_t* dimsA,
               const std::uint32_t* dimsB, Op op, WithScalar withScalar, bool copyTail) {
    // If both operands are scalars, a takes the scalar role and b is treated as an array of one
    // element, which is why a null dims counts as 1.
    if (dimsA == nullptr || dimsB == nullptr) {
        const qData* scalar = dimsA == nullptr ? a : b;
        const qData* other = dimsA == nullptr ? b : a;
        const std::uint32_t* dims = dimsA == nullptr ? dimsB : dimsA;
        withScalar(out, scalar->getBool() != 0, other, dims ? dims[0] : 1);
        return;
    }
    const std::uint32_t na = dimsA[0], nb = dimsB[0], common = std::min(na, nb);
    const std::uint8_t* pa = operandBytes(a, dimsA);
    const std::uint8_t* pb = operandBytes(b, dimsB);
    if (pa && pb) {
        // Each byte is read before the same position is written, so the result may share its
        // buffer with a or b.
        for (std::uint32_t i = 0; i < common; ++i) out[i] = op(pa[i], pb[i]);
    } else {
        for (std::uint32_t i = 0; i < common; ++i)
            out[i] = op(static_cast<std::uint8_t>(a->getBoolAt(i)), static_cast<std::uint8_t>(b->getBoolAt(i)));
    }
    // Equal lengths select b here, which does no harm because the tail loop then has no elements.
    const qData* longer = na > nb ? a : b;
    const std::uint8_t* tail = na > nb ? pa : pb;
    const std::uint32_t n = std::max(na, nb);
    // The missing element counts as false: x and false is false, while or and xor with false leave
    // x. For {1, 0} and {1, 1, 1} the results are {1, 0, 0} for and, {1, 1, 1} for or, {0, 1, 1}
    // for xor.
    for (std::uint32_t i = common; i < n; ++i)
        out[i] = !copyTail ? 0 : tail ? tail[i] : static_cast<std::uint8_t>(longer->getBoolAt(i));
}

}  // namespace

namespace {
// byte i = op(byte i, other's truth i), reading a boolean array's buffer
// directly and anything else through its accessor.
template <class Op>
void logicInPlace(std::uint8_t* out, const qData* other, std::uint32_t n, Op op) {
    // other must supply n elements: unlike logicFrom, this has no rule for a shorter operand.
    // other may be the array itself, since byte i depends on position i alone.
    if (const std::uint8_t* p = other->getBoolBuffer()) {
        for (std::uint32_t i = 0; i < n; ++i) out[i] = op(out[i], p[i]);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) out[i] = op(out[i], static_cast<std::uint8_t>(other->getBoolAt(i)));
}
}  // namespace

// The bitwise operators in these three methods match the logical ones as long as both bytes are 0
// or 1, which is the form this class's results are stored in.
void qBoolArray::andInPlace(const qData* other, const std::uint32_t* dims) {
    logicInPlace(bytes(), other, countOf(dims), [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x & y); });
}
void qBoolArray::orInPlace(const qData* other, const std::uint32_t* dims) {
    logicInPlace(bytes(), other, countOf(dims), [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x | y); });
}
void qBoolArray::xorInPlace(const qData* other, const std::uint32_t* dims) {
    logicInPlace(bytes(), other, countOf(dims), [](std::uint8_t x, std::uint8_t y) { return std::uint8_t(x ^ y); });
}

void qBoolArray::andFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    logicFrom(
        bytes(), a, b, dimsA, dimsB, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x & y); },
        [](std::uint8_t* out, bool s, const qData* other, std::uint32_t n) {
            // True and x is x, so the other operand is copied; false and x is false whatever x
            // holds, so it is not read at all.
            if (s)
                copyTruths(out, other, n);
            else
                std::memset(out, 0, n);
        },
        false);
}

void qBoolArray::orFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    logicFrom(
        bytes(), a, b, dimsA, dimsB, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x | y); },
        [](std::uint8_t* out, bool s, const qData* other, std::uint32_t n) {
            // The mirror of andFrom: a true scalar settles every element, and a false one leaves
            // the other operand's bytes.
            if (s)
                std::memset(out, 1, n);
            else
                copyTruths(out, other, n);
        },
        true);
}

void qBoolArray::xorFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    logicFrom(
        bytes(), a, b, dimsA, dimsB, [](std::uint8_t x, std::uint8_t y) { return static_cast<std::uint8_t>(x ^ y); },
        [](std::uint8_t* out, bool s, const qData* other, std::uint32_t n) {
            if (!s) {
                copyTruths(out, other, n);
                return;
            }
            // Xor with true is negation. Testing against 0 turns any non-zero byte into 0, where
            // flipping the lowest bit would turn a 2 into 3.
            for (std::uint32_t i = 0; i < n; ++i) out[i] = truth(other->getBoolAt(i) == 0);
        },
        true);
}

void qBoolArray::notInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) bytes()[i] = truth(bytes()[i] == 0);
}

void qBoolArray::notFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    if (const std::uint8_t* p = src->getBoolBuffer()) {
        for (std::uint32_t i = 0; i < n; ++i) bytes()[i] = truth(p[i] == 0);
        return;
    }
    for (std::uint32_t i = 0; i < n; ++i) bytes()[i] = truth(src->getBoolAt(i) == 0);
}

namespace {
// x an integer that a signed 32-bit integer holds, and its lowest bit. An
// integer beyond that range converts to the indefinite value 0x80000000,
// which is even.
bool isOdd(double x) {
    // A fraction such as 2.5 leaves here, and so does a NaN, which is unequal even to itself.
    if (std::floor(x) != x) return false;
    // This must come before the cast, because converting a double outside the integer's range is
    // undefined in C++. An infinity passes the floor test and is stopped here.
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    // Masking works for negative numbers too: -3 has its lowest bit set, while -3 % 2 would be -1
    // rather than 1.
    return (static_cast<std::int32_t>(x) & 1) != 0;
}
// Not simply the opposite of isOdd: 2.5 and a NaN are neither odd nor even, so the integer test is
// repeated.
bool isEven(double x) { return std::floor(x) == x && !isOdd(x); }
}  // namespace

void qBoolArray::isOddFrom(const qData* src, const std::uint32_t* dims) {
    std::uint8_t* out = bytes();
    realloop::withReader(src, [&](auto x) {
        for (std::uint32_t i = 0; i < countOf(dims); ++i) out[i] = truth(isOdd(static_cast<double>(x(i))));
    });
}

void qBoolArray::isEvenFrom(const qData* src, const std::uint32_t* dims) {
    std::uint8_t* out = bytes();
    realloop::withReader(src, [&](auto x) {
        for (std::uint32_t i = 0; i < countOf(dims); ++i) out[i] = truth(isEven(static_cast<double>(x(i))));
    });
}

// --- reductions, search, sorting ---------------------------------------------------------------------------

void qBoolArray::maxInto(const std::uint32_t* dims, qData* result) const {
    // result takes part with the value it already has and is only raised from false to true, so an
    // array with no true byte, or an empty one, leaves it alone. The search is skipped when result
    // is already true.
    if (result->getBool() == 0 && indexOfMax(dims) < countOf(dims)) result->setAllTrue(nullptr);
}

void qBoolArray::minInto(const std::uint32_t* dims, qData* result) const {
    // result can only drop from true to false. It is known to be true at this point, so negating
    // it gives false. For {1, 0, 1} indexOfMin is 1, below 3, and result becomes false.
    if (result->getBool() != 0 && indexOfMin(dims) < countOf(dims)) result->notInPlace(nullptr);
}

std::uint32_t qBoolArray::indexOf(const std::uint32_t* dims, const qData* value) const {
    // The cast puts both sides in unsigned form; a signed -1 would otherwise never equal the
    // stored byte 255 after promotion to int. The match is on the exact byte, not on truth.
    const std::uint8_t v = static_cast<std::uint8_t>(value->getBool());
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (bytes()[i] == v) return i;
    return n;
}

void qBoolArray::indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const {
    *out = indexOf(dims, value);
}

std::uint32_t qBoolArray::indexOfMax(const std::uint32_t* dims) const {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (bytes()[i] != 0) return i;
    return n;
}

std::uint32_t qBoolArray::indexOfMin(const std::uint32_t* dims) const {
    const std::uint32_t n = countOf(dims);
    for (std::uint32_t i = 0; i < n; ++i)
        if (bytes()[i] == 0) return i;
    return n;
}

void qBoolArray::sortInPlace(const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    // With two possible values, counting is enough to sort: {1, 0, 1, 0} has 2 falses and becomes
    // {0, 0, 1, 1}. The count must be finished before the first memset overwrites the bytes.
    const std::uint32_t falses = static_cast<std::uint32_t>(std::count(bytes(), bytes() + n, 0));
    std::memset(bytes(), 0, falses);
    std::memset(bytes() + falses, 1, n - falses);
}

void qBoolArray::sortFrom(const qData* src, const std::uint32_t* dims) {
    const std::uint32_t n = countOf(dims);
    std::uint32_t falses = 0;
    if (const std::uint8_t* p = src->getBoolBuffer())
        falses = static_cast<std::uint32_t>(std::count(p, p + n, 0));
    else
        for (std::uint32_t i = 0; i < n; ++i) falses += src->getBoolAt(i) == 0;
    // src has been read completely by now, so it may be this same array. Any non-zero source
    // element comes out as 1.
    std::memset(bytes(), 0, falses);
    std::memset(bytes() + falses, 1, n - falses);
}
