// Row-wise operations of nested arrays that do more than hand the call down:
// two operands of different lengths, comparisons and logic, whole-value
// tests, searches and ranges, outer operations, interpolation with tables
// built once, root searches, several-operand string operations, and the
// text and file forms.
#include <algorithm>
#include <limits>
#include <ostream>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "dataarray.h"
#include "dataarray_loop.h"
#include "values/file/datafile.h"
#include "values/numlib/spline.h"
#include "values/value/finiterange.h"

namespace {

using SourceOp = void (qData::*)(const qData*, const std::uint32_t*);
using BinaryOp = void (qData::*)(const qData*, const qData*, const std::uint32_t*, const std::uint32_t*);

// What a result row becomes where only one operand has that row: the
// missing operand counts as zero. Every kind writes the whole row, so a
// recycled temporary shows nothing of an earlier value.
struct Tail {
    // The kind decides which other field is read: fill for Fill, apply for Apply. The remaining
    // kinds can leave both at their defaults, as Tail{Tail::Negate} does, but an Apply tail needs
    // a real member pointer because fillTail calls through it untested.
    enum Kind { Zero, Copy, Negate, DivideByZero, Fill, Apply } kind;
    double fill = 0.0;
    SourceOp apply = nullptr;
};

// Zero suits operations whose result with a missing operand is taken as 0, whatever the entries of
// the operand that is there.
constexpr Tail kZero{Tail::Zero};

// The limits a row leaves alone when it has no finite number.
constexpr double kNoLimit = std::numeric_limits<double>::quiet_NaN();
// Copy suits operations that zero leaves unchanged, such as a + 0 or a xor false.
constexpr Tail kCopy{Tail::Copy};

// Writes one result row from the one operand that has it. dims are the dimensions of that row, so
// the caller has already dropped the outer one.
void fillTail(qData* row, const qData* operand, const std::uint32_t* dims, const Tail& tail) {
    switch (tail.kind) {
        case Tail::Zero: row->clear(dims); break;
        case Tail::Copy: row->assignFrom(operand, dims, nullptr, 0); break;
        case Tail::Negate: row->negateFrom(operand, dims); break;
        case Tail::DivideByZero: row->divideByZeroFrom(operand, dims); break;
        case Tail::Fill:
            row->clear(dims);
            row->fillReal(dims, &tail.fill);
            break;
        // The member is called on the result row with the operand as its source. For a > b and a
        // row that only a has, this is row->positiveMaskFrom(x, dims), which is x > 0.
        case Tail::Apply: (row->*tail.apply)(operand, dims); break;
    }
}

// op(a, b) row by row, a null dimension list marking a scalar operand.
void binaryRows(qDataArray& result, const qData* a, const qData* b, const std::uint32_t* dimsA,
                const std::uint32_t* dimsB, BinaryOp op, const Tail& onlyA, const Tail& onlyB) {
    // The result's own slots bound every loop below, so operand rows beyond them are dropped
    // rather than written past the end.
    const std::uint32_t rows = result.slotCount();
    // With one scalar there are no tails: the scalar is handed unchanged to every row of the other
    // operand. innerDims is used here instead of dims + 1 because one of the lists is null and has
    // to reach the row still marking a scalar.
    if (!dimsA || !dimsB) {
        const std::uint32_t* dims = dimsA ? dimsA : dimsB;
        // Two scalars have no rows to walk, so the result stays as it was.
        if (!dims) return;
        const std::uint32_t n = std::min(dims[0], rows);
        for (std::uint32_t i = 0; i < n; ++i) {
            qData* row = result.rowAt(i);
            const qData* x = dimsA ? operandRow(a, i) : a;
            const qData* y = dimsB ? operandRow(b, i) : b;
            if (row && x && y) (row->*op)(x, y, innerDims(dimsA), innerDims(dimsB));
        }
        return;
    }
    // With 5 rows in a, 3 in b and 5 slots, common is 3: rows 0 to 2 go through op, rows 3 and 4
    // through onlyA, and the last loop runs from 3 to 3, which is not at all.
    const std::uint32_t common = std::min({dimsA[0], dimsB[0], rows});
    for (std::uint32_t i = 0; i < common; ++i) {
        qData* row = result.rowAt(i);
        const qData* x = operandRow(a, i);
        const qData* y = operandRow(b, i);
        // Both lists are known to be non-null here, so plain pointer arithmetic reaches the inner
        // dimensions. A row missing in the result or in either operand is skipped and its partner
        // left out with it.
        if (row && x && y) (row->*op)(x, y, dimsA + 1, dimsB + 1);
    }
    // At most one of the two tail loops does anything, since common equals the shorter operand's
    // row count or the slot count, and the slot count ends both.
    for (std::uint32_t i = common; i < std::min(dimsA[0], rows); ++i) {
        qData* row = result.rowAt(i);
        if (const qData* x = operandRow(a, i); row && x) fillTail(row, x, dimsA + 1, onlyA);
    }
    for (std::uint32_t i = common; i < std::min(dimsB[0], rows); ++i) {
        qData* row = result.rowAt(i);
        // The inner dimensions come from b here, as the row has no counterpart in a to take them
        // from.
        if (const qData* y = operandRow(b, i); row && y) fillTail(row, y, dimsB + 1, onlyB);
    }
}

// Makes a tail that runs a one-operand member on the lone row; the 0.0 is a placeholder that Apply
// does not read.
Tail applying(SourceOp op) { return Tail{Tail::Apply, 0.0, op}; }
// Makes a tail that sets the lone row to one constant, such as 1 for powers with a missing
// exponent.
Tail filling(double x) { return Tail{Tail::Fill, x, nullptr}; }

}  // namespace

// --- two operands ---------------------------------------------------------------------------

void qDataArray::addFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    // a + 0 is a and 0 + b is b, so a lone row is copied whichever side it comes from.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::addFrom, kCopy, kCopy);
}

void qDataArray::subtractFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {
    // The two tails differ because subtraction is not symmetric: a - 0 is a, but 0 - b is -b.
    // Swapping them would turn the sign of the extra rows.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::subtractFrom, kCopy, Tail{Tail::Negate});
}

void qDataArray::multiplyFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {
    // A lone row becomes zero without its entries being looked at, so an infinity in it gives 0
    // and not the NaN that multiplying by zero would give.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::multiplyFrom, kZero, kZero);
}

// Rows that only b has stand for 0 / b and are set to zero without dividing, so a zero divisor in
// such a row gives 0 as well.
void qDataArray::divideFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                            const std::uint32_t* dimsB) {
    // Rows of a without a divisor are divided by a literal zero: their
    // infinities and NaNs reach the floating-point status check.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::divideFrom, Tail{Tail::DivideByZero}, kZero);
}

void qDataArray::modFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    // Both kinds of lone row become zero, including those of a, where the missing divisor would be
    // zero; no modulo is computed for them.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::modFrom, kZero, kZero);
}

void qDataArray::powerFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                           const std::uint32_t* dimsB) {
    // A row without an exponent is x^0, hence 1. A row without a base is 0^y and becomes zero
    // without a look at y, so an exponent of 0 there gives 0 too.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::powerFrom, filling(1.0), kZero);
}

// y stands in the place of a, so the first tail belongs to rows of y and the second to rows of x.
// Rows that only x has become zero whatever the sign of x.
void qDataArray::atan2From(const qData* y, const qData* x, const std::uint32_t* dimsY,
                           const std::uint32_t* dimsX) {
    // Whole rows of y without an x are pi/2 whatever their entries.
    binaryRows(*this, y, x, dimsY, dimsX, &qData::atan2From, filling(1.5707963267948966), kZero);
}

// --- comparisons: a missing row compares its partner with zero --------------------------------

void qDataArray::greaterFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                             const std::uint32_t* dimsB) {
    // A lone row of a asks a > 0, the positive mask; a lone row of b asks 0 > b, the negative
    // mask. A lone row [4, -1] thus gives true, false when it comes from a and false, true when it
    // comes from b.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::greaterFrom, applying(&qData::positiveMaskFrom),
               applying(&qData::negativeMaskFrom));
}

void qDataArray::greaterOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                    const std::uint32_t* dimsB) {
    // The equal case stays on both sides: a >= 0 is the non-negative mask, and 0 >= b is b <= 0,
    // the non-positive one. Zeros are therefore true in either tail.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::greaterOrEqualFrom, applying(&qData::nonNegativeMaskFrom),
               applying(&qData::nonPositiveMaskFrom));
}

void qDataArray::lessFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    // The masks of greaterFrom with their places exchanged: a < 0 is negative, 0 < b is positive.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::lessFrom, applying(&qData::negativeMaskFrom),
               applying(&qData::positiveMaskFrom));
}

void qDataArray::lessOrEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                                 const std::uint32_t* dimsB) {
    // The masks of greaterOrEqualFrom with their places exchanged, so zeros in a lone row are true
    // here as well.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::lessOrEqualFrom, applying(&qData::nonPositiveMaskFrom),
               applying(&qData::nonNegativeMaskFrom));
}

void qDataArray::equalFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    // Equality with zero is the same question from either side, so both tails share one mask.
    binaryRows(*this, a, b, dimsA, dimsB, &qData::equalFrom, applying(&qData::zeroMaskFrom),
               applying(&qData::zeroMaskFrom));
}

void qDataArray::notEqualFrom(const qData* a, const qData* b, const std::uint32_t* dimsA,
                              const std::uint32_t* dimsB) {
    binaryRows(*this, a, b, dimsA, dimsB, &qData::notEqualFrom, applying(&qData::nonZeroMaskFrom),
               applying(&qData::nonZeroMaskFrom));
}

// --- logic --------------------------------------------------------------------------------------

namespace {

// Tells logicRows how a scalar or a missing row acts; the entry-by-entry work is done by the
// member passed beside it, so the two arguments have to name the same operation.
enum class Logic { And, Or, Xor };

void logicRows(qDataArray& result, const qData* a, const qData* b, const std::uint32_t* dimsA,
               const std::uint32_t* dimsB, Logic logic, BinaryOp op) {
    // True when exactly one list is null. Two arrays go on to binaryRows below, and so do two
    // scalars, for which it does nothing.
    if (!dimsA != !dimsB) {
        // One scalar: its truth decides what every row of the array becomes.
        const bool truth = (dimsA ? b : a)->getBool() != 0;
        const qData* array = dimsA ? a : b;
        const std::uint32_t* dims = dimsA ? dimsA : dimsB;
        const std::uint32_t n = std::min(dims[0], result.slotCount());
        for (std::uint32_t i = 0; i < n; ++i) {
            qData* row = result.rowAt(i);
            const qData* x = operandRow(array, i);
            if (!row || !x) continue;
            // And with false is false throughout, Or with true is true throughout, and Xor with
            // true inverts. The three remaining cases, And with true and Or or Xor with false,
            // leave the array's value alone and end in the copy. For example, [0, 1] xor true
            // becomes [1, 0].
            if (logic == Logic::And && !truth)
                row->clear(dims + 1);
            else if (logic == Logic::Or && truth)
                row->setAllTrue(dims + 1);
            else if (logic == Logic::Xor && truth)
                row->notFrom(x, dims + 1);
            else
                row->assignFrom(x, dims + 1, nullptr, 0);
        }
        return;
    }
    // A missing row counts as false: x and false is false, hence zero, while x or false and x xor
    // false are both x. The rule is the same from either side, so one tail serves for both.
    const Tail tail = logic == Logic::And ? kZero : kCopy;
    binaryRows(result, a, b, dimsA, dimsB, op, tail, tail);
}

}  // namespace

void qDataArray::andFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    logicRows(*this, a, b, dimsA, dimsB, Logic::And, &qData::andFrom);
}

void qDataArray::orFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    logicRows(*this, a, b, dimsA, dimsB, Logic::Or, &qData::orFrom);
}

void qDataArray::xorFrom(const qData* a, const qData* b, const std::uint32_t* dimsA, const std::uint32_t* dimsB) {
    logicRows(*this, a, b, dimsA, dimsB, Logic::Xor, &qData::xorFrom);
}

// --- whole-value tests ------------------------------------------------------------------------------

namespace {

using TestOp = int (qData::*)(const std::uint32_t*) const;

// Stops at the first row that fails. Missing rows do not count against the answer, and an array
// without rows passes.
bool everyRow(const qDataArray& array, const std::uint32_t* dims, TestOp test) {
    const std::uint32_t n = array.rowsOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const qData* row = array.rowAt(i);
        if (row && !(row->*test)(dims + 1)) return false;
    }
    return true;
}

// The counterpart of everyRow: it stops at the first row that succeeds, skips missing rows, and
// answers false for an array without rows.
bool anyRow(const qDataArray& array, const std::uint32_t* dims, TestOp test) {
    const std::uint32_t n = array.rowsOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const qData* row = array.rowAt(i);
        if (row && (row->*test)(dims + 1)) return true;
    }
    return false;
}

}  // namespace

// The row test gets the remaining dimensions, so a row that is itself nested repeats the walk one
// level down. The bool comes back as 1 or 0.
int qDataArray::isReal(const std::uint32_t* dims) const { return everyRow(*this, dims, &qData::isReal); }
int qDataArray::isImaginary(const std::uint32_t* dims) const { return everyRow(*this, dims, &qData::isImaginary); }
int qDataArray::anyNegative(const std::uint32_t* dims) const { return anyRow(*this, dims, &qData::anyNegative); }
int qDataArray::anyNonPositive(const std::uint32_t* dims) const {
    return anyRow(*this, dims, &qData::anyNonPositive);
}
int qDataArray::anyAbsAboveOne(const std::uint32_t* dims) const {
    return anyRow(*this, dims, &qData::anyAbsAboveOne);
}
int qDataArray::anyAbsAtLeastOne(const std::uint32_t* dims) const {
    return anyRow(*this, dims, &qData::anyAbsAtLeastOne);
}
int qDataArray::anyAbsBelowOne(const std::uint32_t* dims) const {
    return anyRow(*this, dims, &qData::anyAbsBelowOne);
}
int qDataArray::anyAbsAtMostOne(const std::uint32_t* dims) const {
    return anyRow(*this, dims, &qData::anyAbsAtMostOne);
}

// --- searches and ranges ----------------------------------------------------------------------------

int qDataArray::containsValue(const qData* value, const std::uint32_t* dims) const {
    const std::uint32_t n = rowsOf(dims);
    for (std::uint32_t i = 0; i < n; ++i) {
        const qData* row = rowAt(i);
        // The value is taken apart row by row along with the array, so row i is searched for what
        // operandRow gives for i. indexOfInto below differs: it passes the whole value to each
        // row.
        const qData* v = operandRow(value, i);
        if (row && v && row->containsValue(v, dims + 1)) return 1;
    }
    return 0;
}

// out takes one index per dimension: this level fills out[0] and the rows fill the rest from out +
// 1. In a 3 by 4 matrix, a hit in row 1, column 2 gives {1, 2}. Both dims and out need at least
// two entries, because dims[1] and out[1] are read here.
void qDataArray::indexOfInto(const std::uint32_t* dims, const qData* value, std::uint32_t* out) const {
    const std::uint32_t n = rowsOf(dims);
    std::uint32_t i = 0;
    for (; i < n; ++i) {
        const qData* row = rowAt(i);
        if (!row) continue;
        row->indexOfInto(dims + 1, value, out + 1);
        // An index equal to the dimension means not found, so a first inner index below dims[1] is
        // the sign of a hit. Stopping at once keeps the indices of the first matching row from
        // being overwritten by the next one.
        if (out[1] < dims[1]) break;
    }
    // Not found is reported as dims[0], the same sign that the level above tests for. It is
    // dims[0] and not n, since rowsOf can give fewer rows than the dimension says.
    out[0] = i < n ? i : dims[0];
}

void qDataArray::minMax(const std::uint32_t* dims, double* min, double* max) const {
    const std::uint32_t n = rowsOf(dims);
    qFiniteRange range;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qData* row = rowAt(i);
        if (!row) continue;
        // A row with no finite number leaves its limits NaN.
        double lo = kNoLimit, hi = kNoLimit;
        // lo and hi are made anew for each row; kept outside the loop, a row without finite
        // numbers would hand on the limits of the row before it.
        row->minMax(dims + 1, &lo, &hi);
        range.addEnds(lo, hi);
    }
    range.store(min, max);
}

void qDataArray::minMaxWithErrors(const std::uint32_t* dims, const qData* errors, const std::uint32_t* errorsDims,
                                  double* min, double* max) const {
    const std::uint32_t n = rowsOf(dims);
    qFiniteRange range;
    for (std::uint32_t i = 0; i < n; ++i) {
        const qData* row = rowAt(i);
        if (!row) continue;
        // Rows past the end of the error bars keep using the last row of them.
        const qData* bars = errors;
        // With 5 data rows and 2 rows of bars, the rows use bars 0, 1, 1, 1, 1. The test for more
        // than zero rows matters because 0 - 1 would wrap to the largest unsigned value. Without a
        // dimension list the same errors serve each row.
        if (errorsDims && errorsDims[0] > 0) bars = operandRow(errors, std::min(i, errorsDims[0] - 1));
        if (!bars) continue;
        double lo = kNoLimit, hi = kNoLimit;
        // errorsDims may be null for a scalar error, hence innerDims for it and plain dims + 1 for
        // the data.
        row->minMaxWithErrors(dims + 1, bars, innerDims(errorsDims), &lo, &hi);
        range.addEnds(lo, hi);
    }
    range.store(min, max);
}

// --- outer operations -----------------------------------------------------------------------------------

namespace {

using OuterOp = void (qData::*)(const qData*, std::uint32_t, const qData*, std::uint32_t);

// Row i of the result combines entry i of scalars with the whole vector. For a sum, scalars [1, 2]
// and vector [10, 20, 30] give the rows [11, 21, 31] and [12, 22, 32].
void outerRows(qDataArray& result, const qData* scalars, std::uint32_t rows, const qData* vector,
               std::uint32_t length, OuterOp op) {
    const std::uint32_t n = std::min(rows, result.slotCount());
    for (std::uint32_t i = 0; i < n; ++i) {
        // The row receives the whole scalars operand and the index i, and picks its own entry from
        // it.
        if (qData* row = result.rowAt(i)) (row->*op)(scalars, i, vector, length);
    }
}

}  // namespace

void qDataArray::scalarPlusArrayFrom(const qData* s, std::uint32_t rows, const qData* v, std::uint32_t length) {
    outerRows(*this, s, rows, v, length, &qData::scalarPlusArrayFrom);
}
void qDataArray::scalarMinusArrayFrom(const qData* s, std::uint32_t rows, const qData* v, std::uint32_t length) {
    outerRows(*this, s, rows, v, length, &qData::scalarMinusArrayFrom);
}
void qDataArray::scalarTimesArrayFrom(const qData* s, std::uint32_t rows, const qData* v, std::uint32_t length) {
    outerRows(*this, s, rows, v, length, &qData::scalarTimesArrayFrom);
}
void qDataArray::scalarOverArrayFrom(const qData* s, std::uint32_t rows, const qData* v, std::uint32_t length) {
    outerRows(*this, s, rows, v, length, &qData::scalarOverArrayFrom);
}
void qDataArray::scalarPowArrayFrom(const qData* s, std::uint32_t rows, const qData* v, std::uint32_t length) {
    outerRows(*this, s, rows, v, length, &qData::scalarPowArrayFrom);
}

// --- interpolation with the tables built once for the whole array ------------------------------------

void qDataArray::interpolateLinearInPlace(const double* ys, const double* xs, std::uint32_t points,
                                          const std::uint32_t* dims, int* err) {
    // Starts as null so that the free at the end has a defined pointer even when building the
    // table stores none.
    double* slopes = nullptr;
    buildSlopeTable(ys, xs, points, &slopes, err);
    // On a stopping code, also one that was already in err on entry, the array keeps the values it
    // had. The variant with a source clears its result instead, as that holds nothing meaningful
    // yet.
    if (!valueerror::stops(err)) interpolateLinearWithSlopesInPlace(ys, xs, points, slopes, dims);
    heap::free(slopes);
}

// A table that fails leaves no points: 0, as in a new result.
void qDataArray::interpolateLinearFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                       const std::uint32_t* dims, int* err) {
    double* slopes = nullptr;
    buildSlopeTable(ys, xs, points, &slopes, err);
    if (!valueerror::stops(err))
        interpolateLinearWithSlopesFrom(ys, xs, points, slopes, src, dims);
    else
        clear(dims);
    // The table belongs to this call and is released on both paths, after the last row has used
    // it.
    heap::free(slopes);
}

void qDataArray::interpolateSplineInPlace(const double* ys, const double* xs, std::uint32_t points,
                                          const std::uint32_t* dims, int* err) {
    double *b = nullptr, *c = nullptr, *d = nullptr;
    buildNaturalSpline(ys, xs, points, &b, &c, &d, err);
    // The error code, not the three pointers, decides whether the tables may be used. They are
    // shared by the whole array, so the cost of building them does not grow with the number of
    // rows.
    if (!valueerror::stops(err)) interpolateSplineWithTablesInPlace(ys, xs, points, b, c, d, dims);
    heap::free(b);
    heap::free(c);
    heap::free(d);
}

void qDataArray::interpolateSplineFrom(const double* ys, const double* xs, std::uint32_t points, const qData* src,
                                       const std::uint32_t* dims, int* err) {
    double *b = nullptr, *c = nullptr, *d = nullptr;
    buildNaturalSpline(ys, xs, points, &b, &c, &d, err);
    if (!valueerror::stops(err))
        interpolateSplineWithTablesFrom(ys, xs, points, b, c, d, src, dims);
    else
        clear(dims);
    // The three tables are separate blocks and are freed one by one, whether or not the
    // interpolation ran.
    heap::free(b);
    heap::free(c);
    heap::free(d);
}

// --- root searches ----------------------------------------------------------------------------------------

namespace {

// Every row gets its roots even when an earlier row did not converge: a 3
// left by a row is taken out of the word for the next row and reported at
// the end. A stopping code that a row stores survives; it outranks the 3.
template <class Search>
void searchRows(const qDataArray& array, const std::uint32_t* dims, int* err, Search search) {
    // Kept so that the caller's code can be put back when no row reports anything new.
    const int onEntry = *err;
    bool notConverging = false;
    int other = 0;
    forEachRow(array, dims, [&](qData* row, std::uint32_t i) {
        // A row's own result is recognised by comparing the error word before and after its
        // search, so the search has to write to this same err.
        const int before = *err;
        search(row, i);
        // A 3 that was there before the row says nothing about the row, so it is not counted; if
        // it came from the caller, onEntry brings it back at the end. If the codes after three
        // rows are 0, 3, 0, the 3 is removed before the third search and written again after the
        // loop.
        if (*err == valueerror::kNotConverging && before != valueerror::kNotConverging) {
            notConverging = true;
            *err = before;
        } else if (*err != before && (other == 0 || valueerror::stops(*err))) {
            // The first other code is kept, and a later one replaces it only if it is a stopping
            // code. Unlike the 3, it stays in *err, so the next row starts with it.
            other = *err;
        }
    });
    // The order of these branches is the ranking: a stopping code first, then the 3, then a code
    // that does not stop, and last the value found on entry.
    if (valueerror::stops(other))
        *err = other;
    else if (notConverging)
        *err = valueerror::kNotConverging;
    else
        *err = other != 0 ? other : onEntry;
}

}  // namespace

void qDataArray::findRootInPlace(qFunctionEvaluator* function, const std::uint32_t* dims, double tolerance,
                                 int* err) {
    searchRows(*this, dims, err,
               [&](qData* row, std::uint32_t) { row->findRootInPlace(function, dims + 1, tolerance, err); });
}

void qDataArray::findRootFrom(qFunctionEvaluator* function, const qData* src, const std::uint32_t* dims,
                              double tolerance, int* err) {
    searchRows(*this, dims, err, [&](qData* row, std::uint32_t i) {
        // A row without a source is left as it is and reports no error.
        if (const qData* s = operandRow(src, i)) row->findRootFrom(function, s, dims + 1, tolerance, err);
    });
}

// --- several-operand string operations ---------------------------------------------------------------------

namespace {

// The rows that every operand with a dimension list has.
std::uint32_t commonRows(const qDataArray& array, std::initializer_list<const std::uint32_t*> lists) {
    // Starts from the slots of the array, so the count cannot exceed them. Lists with 4 rows, null
    // and 3 rows on an array of 5 slots give 3.
    std::uint32_t n = array.slotCount();
    bool any = false;
    for (const std::uint32_t* dims : lists) {
        // A null list marks an operand that is the same for all rows, so it sets no limit.
        if (!dims) continue;
        n = std::min(n, dims[0]);
        any = true;
    }
    // Without any list there are no rows to go through, so the answer is 0 and not the slot count
    // that n still holds.
    return any ? n : 0;
}

}  // namespace

void qDataArray::setTextLength(const qData* length, const std::uint32_t* dims, const std::uint32_t* lengthDims) {
    const std::uint32_t n = commonRows(*this, {dims, lengthDims});
    // Rows past the common count keep their texts unchanged. The same holds for insertText and
    // deleteText, which also work in place.
    for (std::uint32_t i = 0; i < n; ++i) {
        qData* row = rowAt(i);
        const qData* l = operandRow(length, i);
        if (row && l) row->setTextLength(l, dims + 1, innerDims(lengthDims));
    }
}

// Rows of texts without patterns of their own are not searched: -1,
// absent, as a text without a pattern in a row gives.
void qDataArray::findSubstringFrom(const qData* text, const qData* pattern, const std::uint32_t* dimsText,
                                   const std::uint32_t* dimsPattern) {
    const std::uint32_t n = commonRows(*this, {dimsText, dimsPattern});
    const double absent = -1.0;
    // Walks all rows of the text and not just the n common ones, because the others need their -1.
    // With 4 rows of text and 2 of patterns, rows 2 and 3 are filled with -1. A single pattern has
    // no list and so does not lower n.
    forEachRow(*this, dimsText, [&](qData* row, std::uint32_t i) {
        const qData* t = operandRow(text, i);
        const qData* p = operandRow(pattern, i);
        if (i < n && t && p)
            row->findSubstringFrom(t, p, innerDims(dimsText), innerDims(dimsPattern));
        else
            row->fillReal(dimsText + 1, &absent);
    });
}

void qDataArray::substringFrom(const qData* src, const qData* start, const qData* count, const std::uint32_t* dims,
                               const std::uint32_t* startDims, const std::uint32_t* countDims) {
    const std::uint32_t n = commonRows(*this, {dims, startDims, countDims});
    for (std::uint32_t i = 0; i < n; ++i) {
        qData* row = rowAt(i);
        const qData* s = operandRow(src, i);
        const qData* b = operandRow(start, i);
        // count is optional, and a null one is passed down as null to the row.
        const qData* c = count ? operandRow(count, i) : nullptr;
        // A null c has two meanings: with no count at all the row is still processed, but with a
        // count that lacks this row it is skipped. Testing c alone would make the optional count
        // compulsory.
        if (row && s && b && (c || !count))
            row->substringFrom(s, b, c, innerDims(dims), innerDims(startDims), innerDims(countDims));
    }
}

void qDataArray::insertText(const qData* position, const qData* text, const std::uint32_t* dims,
                            const std::uint32_t* positionDims, const std::uint32_t* textDims) {
    const std::uint32_t n = commonRows(*this, {dims, positionDims, textDims});
    for (std::uint32_t i = 0; i < n; ++i) {
        qData* row = rowAt(i);
        const qData* p = operandRow(position, i);
        const qData* t = operandRow(text, i);
        if (row && p && t) row->insertText(p, t, dims + 1, innerDims(positionDims), innerDims(textDims));
    }
}

void qDataArray::deleteText(const qData* position, const qData* count, const std::uint32_t* dims,
                            const std::uint32_t* positionDims, const std::uint32_t* countDims) {
    const std::uint32_t n = commonRows(*this, {dims, positionDims, countDims});
    for (std::uint32_t i = 0; i < n; ++i) {
        qData* row = rowAt(i);
        const qData* p = operandRow(position, i);
        const qData* c = count ? operandRow(count, i) : nullptr;
        // The same distinction as in substringFrom: an omitted count is passed on as null, while a
        // count without this row leaves the text untouched.
        if (row && p && (c || !count))
            row->deleteText(p, c, dims + 1, innerDims(positionDims), innerDims(countDims));
    }
}

// --- text and file forms -------------------------------------------------------------------------------------

void qDataArray::formatToStream(const std::uint32_t* dims, std::ostream& stream, const int* width,
                                const double* zeroThreshold) const {
    // A carriage return ends every row, so each further dimension adds one
    // more after each of its blocks.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
        row->formatToStream(dims + 1, stream, width, zeroThreshold);
        // For dimensions 2, 2, 3, each inner row ends with one return and each block adds another,
        // making 3 per block and 6 in all.
        stream.put('\r');
    });
}

void qDataArray::formatIntoText(const std::uint32_t* dims, qData* strDst, int precision, int width, int flags,
                                const double* zeroThreshold) const {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
        row->formatIntoText(dims + 1, strDst, precision, width, flags, zeroThreshold);
        // The rows share one destination text, so the blank separates what this row wrote from the
        // next. It also follows the last row, and nested levels add one more after each of their
        // blocks.
        strDst->setString(strDst->getString() + " ");
    });
}

void qDataArray::writeToFile(const std::uint32_t* dims, qDataFile* file, int width,
                             const double* zeroThreshold) const {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) {
        row->writeToFile(dims + 1, file, width, zeroThreshold);
        // The line break is a separator for text files only; in a binary file it would be an extra
        // byte between the numbers.
        if (!file->isBinary()) file->stream().put('\n');
    });
}

int qDataArray::readFromFileStream(const std::uint32_t* dims, qFileStream& stream) {
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->readFromFileStream(dims + 1, stream); });
    // The rows' own return values are not looked at, and a failure does not end the loop; the
    // stream's error state after the last row decides between 1 and 0.
    return stream.error() == 0;
}

int qDataArray::writeToFileStream(const std::uint32_t* dims, qFileStream& stream) const {
    // The rows follow one another with nothing added between them at this level, and
    // readFromFileStream goes through them the same way, so both need the same dimensions.
    forEachRow(*this, dims, [&](qData* row, std::uint32_t) { row->writeToFileStream(dims + 1, stream); });
    return stream.error() == 0;
}
