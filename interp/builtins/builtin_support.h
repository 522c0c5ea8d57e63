// Small pieces that the built-in families share: storing a failure with its
// name, the floating-point end steps, placing a result on the stack, making
// result records and checking sizes that come from program values before
// anything is allocated.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/runtime/errors.h"
#include "interp/run/executor.h"
#include "interp/run/frames.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace builtins {

inline bool isNumeric(const qVar* v) { return isNumericType(v->type); }

// A routine computes only while the error word holds at most a soft code
// (1 to 4); it then starts with no offending name.
inline bool gateOpen(qExecutor& ex) {
    if (isHardError(ex.errorCode)) return false;
    ex.errorName = nullptr;
    return true;
}

// Stores the code with the record's display name (else its name); a null
// record names nobody.
inline void fail(qExecutor& ex, int code, const qVar* v) {
    ex.errorCode = code;
    ex.errorName = v ? v->reportName() : nullptr;
}

// Fails with the code when it is not 0; answers whether it was 0.
inline bool passes(qExecutor& ex, int code, const qVar* v) {
    if (code != 0) fail(ex, code, v);
    return code == 0;
}

// The usual checks over a list of operands, in the list's order; each
// stops at the first failure and stores its code. Optional operands that
// were omitted (null) are skipped by all but the first.
// 37 when a required operand is missing (no name).
inline bool allPresent(qExecutor& ex, std::initializer_list<const qVar*> vs) {
    for (const qVar* v : vs)
        if (!v) return passes(ex, errStack, nullptr);
    return true;
}
// 26 for an operand without value.
inline bool allDefined(qExecutor& ex, std::initializer_list<const qVar*> vs) {
    for (const qVar* v : vs)
        if (v && !v->value) return passes(ex, errUndefinedVariable, v);
    return true;
}
// 25 for a text or boolean, 6 for a complex value: the tables and weights
// of the numerical routines are real.
inline bool allReal(qExecutor& ex, std::initializer_list<const qVar*> vs) {
    for (const qVar* v : vs)
        if (v && (!isNumericType(v->type) || v->type == kTypeComplex)) return passes(ex, !isNumericType(v->type) ? errType : errComplexIllegal, v);
    return true;
}
// 8 for an operand that is not a vector.
inline bool allVectors(qExecutor& ex, std::initializer_list<const qVar*> vs) {
    for (const qVar* v : vs)
        if (v && v->dimCount != 1) return passes(ex, errDimension, v);
    return true;
}

// A dimension number given by a program value: an integer k with
// 1 <= k <= count (NaN and infinities fail, NaN without raising a status
// flag), stored in *k.
bool isDimensionNumber(long double value, int count, int* k);

// The end steps of a routine that calls the math library: the library's
// error flag into the error word, then the floating-point status.
void finishMath(qExecutor& ex);

// The type test of an operand that must be real where complex values have
// their own code: 25 for a text or boolean, 6 for a complex value, else 0.
inline int realTypeCode(const qVar* v) { return !isNumeric(v) ? errType : v->type == kTypeComplex ? errComplexIllegal : 0; }

// The top entry takes the place of operand 1 of an op with n operands and
// the others are popped (temporaries recycled); with fewer entries on the
// stack only those present are removed.
void keepTopAsOperandOne(qExecutor& ex, int n);

// After element pointers of a nested array were exchanged, its leaf tables
// list the rows in the old order: they are collected again.
void refreshLeafTables(qVar* v);

// The kind of a record made from an operand: a matrix stays a matrix,
// anything else (a constant among them) gives an ordinary value.
inline int kindOf(const qVar* v) { return v->kind == qVar::KIND_MATRIX ? qVar::KIND_MATRIX : qVar::KIND_PLAIN; }

// The computation of a result record that no stack holds yet: when it
// throws (a text that finds no memory), the record goes with it, and the
// run loop ends the run.
template <class Compute>
void computeInto(qVar* r, Compute compute) {
    try {
        compute();
    } catch (...) {
        delete r;
        throw;
    }
}

// A new record of the shape, or null with 36 (or the maker's code).
qVar* newRecord(qExecutor& ex, int kind, int type, int dimCount, const std::uint32_t* dims);
qVar* newShapedLike(qExecutor& ex, const qVar* source, int type);

// The element count of a shape, in floating point so that no product wraps.
inline long double elementCount(int dimCount, const std::uint32_t* dims) {
    long double n = 1;
    for (int k = 0; k < dimCount; ++k) n *= dims[k];
    return n;
}

// Whether a value of `elements` elements of `bytesPerElement` bytes may be
// made: above the engine's element limit 28, above the memory the system
// has available 36, both naming v. Counted in floating point, so any
// product of extents can be passed without wrapping.
bool sizeFits(qExecutor& ex, long double elements, double bytesPerElement, const qVar* v);

}  // namespace builtins
