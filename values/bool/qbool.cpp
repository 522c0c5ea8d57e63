// The boolean scalar: access, assignment, comparisons, logic and the
// integer tests.
#include "qbool.h"

#include <cmath>

#include "values/value/mask.h"

namespace {

std::int8_t truth(bool b) { return b ? 1 : 0; }

// Odd or even by the lowest bit of an integer; outside the 32-bit range the
// remainder by 2 tells it (every double from 2^53 on is even). Infinities
// and NaNs are no integers.
bool isInteger(long double r) { return std::isfinite(r) && std::floor(r) == r; }
// The sign of fmod follows its first argument, so -3 gives -1 and the test has to be against 0,
// not 1. Callers check isInteger first: for an infinity fmod yields a NaN, which is unequal to 0
// and would count as odd.
bool lowestBitSet(long double r) { return std::fmod(r, 2.0L) != 0.0L; }

}  // namespace

void qBool::setBool(const char* b) {
    // A null pointer leaves the value as it was. The byte is stored unreduced, so a 2 stays 2 and
    // still reads as true.
    if (b) value = static_cast<std::int8_t>(*b);
}

void qBool::setBoolAt(std::uint32_t, const char* b) { setBool(b); }

qData* qBool::newOfSameType(const std::uint32_t*, int* err) const { return validOrNull(new qBool(), err); }

qData* qBool::clone(const std::uint32_t*, int* err) const { return validOrNull(new qBool(value), err); }

// Without a mask the assignment takes place unconditionally; with one, senseSelects decides from
// the mask's own value and sense.
void qBool::assignFrom(const qData* src, const std::uint32_t*, const qData* mask, int sense) {
    if (mask == nullptr || senseSelects(mask->getBool(), sense)) value = src->getBool();
}

// j indexes src and is not checked here; this scalar has no index of its own.
void qBool::assignFromElement(const qData* src, std::uint32_t j) { value = src->getBoolAt(j); }

void qBool::clearByMask(const std::uint32_t*, const qData* mask, int zeroWhereFalse) {
    // Here a null mask means that nothing is cleared, the reverse of assignFrom, where a null mask
    // lets the value through.
    if (mask != nullptr && senseSelects(mask->getBool(), zeroWhereFalse)) value = 0;
}

// --- comparisons ---------------------------------------------------------------------------

int qBool::isGreater(const qData* other) const { return value > other->getBool(); }
// The index applies to other alone, this side being the same value for each i. The scalar branch
// of the array comparisons needs this to run one scalar along a whole array.
int qBool::isGreaterAt(const qData* other, std::uint32_t i) const { return value > other->getBoolAt(i); }
int qBool::isGreaterOrEqual(const qData* other) const { return value >= other->getBool(); }
int qBool::isGreaterOrEqualAt(const qData* other, std::uint32_t i) const { return value >= other->getBoolAt(i); }
int qBool::isLess(const qData* other) const { return value < other->getBool(); }
int qBool::isLessAt(const qData* other, std::uint32_t i) const { return value < other->getBoolAt(i); }
int qBool::isLessOrEqual(const qData* other) const { return value <= other->getBool(); }
int qBool::isLessOrEqualAt(const qData* other, std::uint32_t i) const { return value <= other->getBoolAt(i); }
// This compares stored numbers, so 1 and 2 are unequal although both are true; the logic methods
// below would treat them alike.
int qBool::isEqual(const qData* other) const { return value == other->getBool(); }
int qBool::isEqualAt(const qData* other, std::uint32_t i) const { return value == other->getBoolAt(i); }
int qBool::isNotEqual(const qData* other) const { return value != other->getBool(); }
int qBool::isNotEqualAt(const qData* other, std::uint32_t i) const { return value != other->getBoolAt(i); }

// The class of a decides how b is read, as in the array version. Both operands are read before
// value is written, so either may be this object.
void qBool::greaterFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->isGreater(b));
}
void qBool::greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->isGreaterOrEqual(b));
}
void qBool::lessFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->isLess(b));
}
void qBool::lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->isLessOrEqual(b));
}
void qBool::equalFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->isEqual(b));
}
void qBool::notEqualFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->isNotEqual(b));
}

int qBool::containsValue(const qData* v, const std::uint32_t*) const { return value == v->getBool(); }

// --- logic: on truth values, so any non-zero byte counts as true -----------------------------

void qBool::andInPlace(const qData* other, const std::uint32_t*) {
    // Reducing each side to a truth first matters for bytes other than 0 and 1: 2 and 1 give true
    // here, while 2 & 1 would be 0.
    value = truth(value != 0 && other->getBool() != 0);
}
void qBool::andFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->getBool() != 0 && b->getBool() != 0);
}
void qBool::orInPlace(const qData* other, const std::uint32_t*) {
    value = truth(value != 0 || other->getBool() != 0);
}
void qBool::orFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = truth(a->getBool() != 0 || b->getBool() != 0);
}
void qBool::xorInPlace(const qData* other, const std::uint32_t*) {
    value = truth((value != 0) != (other->getBool() != 0));
}
void qBool::xorFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    // Comparing the two truths, not the bytes, makes 2 xor 1 false.
    value = truth((a->getBool() != 0) != (b->getBool() != 0));
}
void qBool::notFrom(const qData* src, const std::uint32_t*) { value = truth(src->getBool() == 0); }

// --- reductions and integer tests --------------------------------------------------------------

void qBool::maxInto(const std::uint32_t*, qData* result) const {
    // A single element is its own maximum. result is overwritten whatever it held, whereas
    // qBoolArray::maxInto lets the earlier value take part.
    result->setBool(reinterpret_cast<const char*>(&value));
}
void qBool::minInto(const std::uint32_t*, qData* result) const {
    result->setBool(reinterpret_cast<const char*>(&value));
}

void qBool::isOddFrom(const qData* src, const std::uint32_t*) {
    const long double r = src->getReal();
    // The order of the two tests keeps infinities and NaNs away from fmod. 3000000001 is odd here,
    // as the remainder needs no 32-bit conversion.
    value = truth(isInteger(r) && lowestBitSet(r));
}

void qBool::isEvenFrom(const qData* src, const std::uint32_t*) {
    const long double r = src->getReal();
    // The integer test is needed again because 2.5, an infinity and a NaN must give 0 in both
    // methods, so this is not the negation of isOddFrom.
    value = truth(isInteger(r) && !lowestBitSet(r));
}
