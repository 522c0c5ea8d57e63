// The real scalar: access, tests, assignment, arithmetic, comparisons,
// reductions, strings and the small linear algebra.
#include "qreal.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/heap.h"
#include "core/runtime/matherr.h"
#include "realfunctions.h"
#include "values/errorword.h"
#include "values/numlib/linalg.h"
#include "values/signword.h"
#include "values/value/finiterange.h"
#include "values/value/mask.h"

namespace {

// The first element of an operand, as the f64 it stores.
double numberOf(const qData* v) { return static_cast<double>(v->getReal()); }

// Rounds an extended result to the stored f64.
double stored(long double x) { return static_cast<double>(x); }

}  // namespace

// --- whole-value tests ----------------------------------------------------------

int qReal::anyNegative(const std::uint32_t*) const { return signword::scalarCountsNegative(value); }
int qReal::anyNonPositive(const std::uint32_t*) const { return signword::isNonPositive(value); }
int qReal::anyAbsAtMostOne(const std::uint32_t*) const { return -1.0 <= value && value <= 1.0; }
// The strict form: 1.0 and -1.0 give 0 here but 1 in the test above.
int qReal::anyAbsBelowOne(const std::uint32_t*) const { return -1.0 < value && value < 1.0; }
// The complements, so that a NaN counts as outside the interval.
int qReal::anyAbsAboveOne(const std::uint32_t* dims) const { return !anyAbsAtMostOne(dims); }
int qReal::anyAbsAtLeastOne(const std::uint32_t* dims) const { return !anyAbsBelowOne(dims); }

// --- setters, factories, assignment ------------------------------------------------

void qReal::fillReal(const std::uint32_t*, const double* x) {
    // A null source leaves the old value in place.
    if (x) value = *x;
}

// A scalar has a single element, so the index is ignored and every index writes the same value.
void qReal::setRealAt(std::uint32_t, const double* x) {
    if (x) value = *x;
}

qData* qReal::newOfSameType(const std::uint32_t*, int* err) const { return validOrNull(new qReal(), err); }

qData* qReal::clone(const std::uint32_t*, int* err) const { return validOrNull(new qReal(value), err); }

void qReal::assignFrom(const qData* src, const std::uint32_t*, const qData* mask, int sense) {
    // Without a mask the assignment is unconditional, the opposite of clearByMask, which then does
    // nothing.
    if (mask == nullptr || senseSelects(mask->getBool(), sense)) value = numberOf(src);
}

// The imaginary part of the source replaces the whole value; nothing of the old one is kept.
void qReal::imagPartFrom(const qData* src, const std::uint32_t*) { value = stored(src->getImag()); }

// The index picks the element of the source; the target is the one value held here.
void qReal::assignFromElement(const qData* src, std::uint32_t j) { value = stored(src->getRealAt(j)); }

void qReal::clearByMask(const std::uint32_t*, const qData* mask, int zeroWhereFalse) {
    // Without a mask nothing says what to clear (values/value/mask.h).
    if (mask != nullptr && senseSelects(mask->getBool(), zeroWhereFalse)) value = 0.0;
}

// --- arithmetic ----------------------------------------------------------------------

void qReal::addInPlace(const qData* other, const std::uint32_t*) { value = stored(value + other->getReal()); }
void qReal::addFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    // Both operands are read before the value is written, so either of them may be this same
    // object. The other From forms of the arithmetic keep this order too.
    value = stored(a->getReal() + b->getReal());
}
void qReal::subtractInPlace(const qData* other, const std::uint32_t*) { value = stored(value - other->getReal()); }
void qReal::subtractFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = stored(a->getReal() - b->getReal());
}
void qReal::multiplyInPlace(const qData* other, const std::uint32_t*) { value = stored(value * other->getReal()); }
void qReal::multiplyFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = stored(a->getReal() * b->getReal());
}
void qReal::divideInPlace(const qData* other, const std::uint32_t*) { value = stored(value / other->getReal()); }
void qReal::divideFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    // A zero divisor is not tested and there is no error word to report it in: under IEEE rules
    // 1/0 stores an infinity and 0/0 a NaN.
    value = stored(a->getReal() / b->getReal());
}
// Both operands go in as f64, unlike the four basic operations, which work on what getReal returns
// and round only the result.
void qReal::modInPlace(const qData* other, const std::uint32_t*) { value = mathcall::fmod(value, numberOf(other)); }
void qReal::modFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = mathcall::fmod(numberOf(a), numberOf(b));
}
void qReal::powerInPlace(const qData* other, const std::uint32_t*) { value = mathcall::pow(value, numberOf(other)); }
void qReal::powerFrom(const qData* a, const qData* b, const std::uint32_t*, const std::uint32_t*) {
    value = mathcall::pow(numberOf(a), numberOf(b));
}

// Row times column, giving one number: (1, 2, 3) and (4, 5, 6) give 4 + 10 + 18 = 32. The length
// comes from the first operand's shape alone, so the caller must make sure that the second has as
// many elements.
void qReal::matrixMultiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t*,
                               int) {
    // No shape means one element each, a plain product; a length of 0 leaves the sum at 0.
    const std::uint32_t n = dimsA ? dimsA[0] : 1;
    const double* pa = a->getRealBuffer();
    const double* pb = b->getRealBuffer();
    // The products are formed and added in long double and rounded to f64 once, after the loop, so
    // rounding errors don't build up at f64 precision with each term.
    long double sum = 0.0L;
    // An operand without a buffer (a scalar) answers every index itself.
    for (std::uint32_t i = 0; i < n; ++i)
        sum += (pa ? pa[i] : a->getRealAt(i)) * (pb ? static_cast<long double>(pb[i]) : b->getRealAt(i));
    value = stored(sum);
}

void qReal::factorialInPlace(const std::uint32_t*, int* err) {
    // The flag, not the error word, decides whether the result counts: a code left in the word by
    // earlier work must not turn a good result into 0.
    bool ok = true;
    const long double r = realfn::factorial(value, err, &ok);
    value = ok ? stored(r) : 0.0;
}

// Errors 1 and 4 give 0 in both forms: a from-source result may be a
// recycled temporary, whose earlier value must not show through.
void qReal::factorialFrom(const qData* src, const std::uint32_t*, int* err) {
    bool ok = true;
    const long double r = realfn::factorial(numberOf(src), err, &ok);
    value = ok ? stored(r) : 0.0;
}

// Unary minus flips the sign, so 0.0 becomes -0.0; subtracting from zero would give 0.0 instead.
void qReal::negateFrom(const qData* src, const std::uint32_t*) { value = -numberOf(src); }

// --- sign tests and comparisons -------------------------------------------------------

int qReal::isPositiveAt(std::uint32_t) const { return signword::isPositive(value); }
int qReal::isNonNegativeAt(std::uint32_t) const { return signword::isNonNegative(value); }
int qReal::isNegativeAt(std::uint32_t) const { return signword::isNegative(value); }
int qReal::isNonPositiveAt(std::uint32_t) const { return signword::isNonPositive(value); }
int qReal::isZeroAt(std::uint32_t) const { return signword::isZero(value); }
int qReal::isNonZeroAt(std::uint32_t) const { return signword::isNonZero(value); }

// The ordered tests compare quietly: a NaN is neither greater nor less and
// raises no invalid flag, which a later op's status check would take for
// its own (comparisons check nothing).
int qReal::isGreater(const qData* other) const { return std::isgreater(value, other->getReal()); }
// Compares the one value here with element i of the other operand, so a scalar can be tested
// against an array element by element.
int qReal::isGreaterAt(const qData* other, std::uint32_t i) const {
    return std::isgreater(value, other->getRealAt(i));
}
// This can't be written as the negation of isLess: for a NaN both tests must give 0.
int qReal::isGreaterOrEqual(const qData* other) const { return std::isgreaterequal(value, other->getReal()); }
int qReal::isGreaterOrEqualAt(const qData* other, std::uint32_t i) const {
    return std::isgreaterequal(value, other->getRealAt(i));
}
int qReal::isLess(const qData* other) const { return std::isless(value, other->getReal()); }
int qReal::isLessAt(const qData* other, std::uint32_t i) const { return std::isless(value, other->getRealAt(i)); }
int qReal::isLessOrEqual(const qData* other) const { return std::islessequal(value, other->getReal()); }
int qReal::isLessOrEqualAt(const qData* other, std::uint32_t i) const {
    return std::islessequal(value, other->getRealAt(i));
}
// Exact comparison without tolerance: 0.0 equals -0.0, and a NaN equals nothing, itself included.
int qReal::isEqual(const qData* other) const { return value == other->getReal(); }
int qReal::isEqualAt(const qData* other, std::uint32_t i) const { return value == other->getRealAt(i); }
// The true complement of isEqual, so a NaN operand gives 1.
int qReal::isNotEqual(const qData* other) const { return value != other->getReal(); }
int qReal::isNotEqualAt(const qData* other, std::uint32_t i) const { return value != other->getRealAt(i); }
// Since the match is by ==, searching for a NaN finds nothing even when the value is a NaN.
int qReal::containsValue(const qData* v, const std::uint32_t*) const { return value == v->getReal(); }

// --- reductions --------------------------------------------------------------------------

void qReal::maxInto(const std::uint32_t*, qData* result) const { result->setReal(value); }
// With one element the minimum, maximum, sum and product are all that element, so each reduction
// just hands it to the result.
void qReal::minInto(const std::uint32_t*, qData* result) const { result->setReal(value); }
void qReal::sumInto(const std::uint32_t*, qData* result) const { result->setReal(value); }
void qReal::productInto(const std::uint32_t*, qData* result) const { result->setReal(value); }

void qReal::minMax(const std::uint32_t*, double* min, double* max) const {
    qFiniteRange range;
    range.add(value);
    range.store(min, max);
}

void qReal::minMaxWithErrors(const std::uint32_t*, const qData* errors, const std::uint32_t*, double* min,
                             double* max) const {
    const long double e = errors->getReal();
    qFiniteRange range;
    // The error is the full width of the bar, half on each side: value 10 with error 4 gives the
    // ends 8 and 12. A negative error exchanges the two ends.
    range.addPoint(value, stored(value - 0.5L * e), stored(value + 0.5L * e));
    range.store(min, max);
}

// --- strings --------------------------------------------------------------------------------

void qReal::stringLengthsFrom(const qData* strSrc, const std::uint32_t*) {
    value = static_cast<double>(strSrc->getString().size());
}

void qReal::findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t*,
                              const std::uint32_t*) {
    const std::size_t at = text->getString().find(pattern->getString());
    // Positions count from 0, so "ll" in "hello" gives 2 and a match at the very start gives 0;
    // that is why a missing pattern needs -1.
    value = at == qString::npos ? -1.0 : static_cast<double>(at);
}

// --- linear algebra -------------------------------------------------------------------------

// dims is the matrix's shape: rows, then the length of each row.
void qReal::determinantFrom(const qData* matrix, const std::uint32_t* dims, int* err) {
    // Cleared first, so that every early return below leaves 0 and not the earlier value.
    value = 0.0;
    const std::uint32_t s = dims ? dims[0] : 0;
    // No shape or no rows gives 0 without an error.
    if (s == 0) return;
    // A 3 by 2 matrix is refused; a 2 by 3 one passes, and the decomposition is told only the size
    // 2.
    if (dims[1] < s) {
        // Rows shorter than the matrix is high: the decomposition would read
        // past their ends.
        valueerror::store(err, valueerror::kDimensionError);
        return;
    }
    // The array only borrows pointers to the rows' own buffers, so freeing it leaves the matrix
    // untouched. Each exit after this point must free it.
    const double** rows = heap::allocArray<const double*>(s);
    if (rows == nullptr) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    for (std::uint32_t i = 0; i < s; ++i) {
        const qData* row = matrix->getElementAt(i);
        rows[i] = row ? row->getRealBuffer() : nullptr;
        if (rows[i] == nullptr) {
            // Not a matrix of real rows: nothing to decompose.
            heap::free(rows);
            valueerror::store(err, valueerror::kInternalError);
            return;
        }
    }
    // Starts at 0, so the result is defined even if the decomposition returns without storing one.
    double det = 0.0;
    matrixDeterminant(rows, &det, s, err);
    heap::free(rows);
    value = det;
}

void qReal::traceFrom(const qData* matrix, const std::uint32_t* dims) {
    // The diagonal ends with the shorter side of a matrix that is not square.
    const std::uint32_t s = dims ? std::min(dims[0], dims[1]) : 0;
    long double sum = 0.0L;
    // For a 2 by 3 matrix this adds elements (0, 0) and (1, 1) and stops.
    for (std::uint32_t i = 0; i < s; ++i) {
        const qData* row = matrix->getElementAt(i);
        // A missing row adds nothing and raises no error, and a row needs no real buffer here,
        // because the element is read through getRealAt; determinantFrom stops with an error in
        // both cases.
        if (row) sum += row->getRealAt(i);
    }
    value = stored(sum);
}
