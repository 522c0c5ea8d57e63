/*
 * Shared steps around a built-in's computation: size checks and record makers come before it,
 * stack placement and status collection after it. Failures travel through the executor's error
 * word, so a caller tests that word or the null or false answer before going on. A record returned
 * by the makers belongs to the caller until it is placed on the stack.
 */
#include "builtin_support.h"

#include <cmath>

#include "core/runtime/errors.h"
#include "core/runtime/matherr.h"
#include "core/runtime/memcheck.h"
#include "values/data/dataarray.h"

namespace builtins {

void finishMath(qExecutor& ex) {
    mathcall::copyMathError(&ex.errorCode);
    ex.checkFpuStatus();
}

// Infinity equals its own floor, so only the range test refuses it; with count 3, 2.0 stores 2
// while 2.5 and 4.0 leave *k untouched.
bool isDimensionNumber(long double value, int count, int* k) {
    // NaN fails the first test, which raises no status flag of its own: a
    // refused argument leaves nothing behind for a later status check.
    if (std::floor(value) != value || !(value >= 1 && value <= count)) return false;
    *k = static_cast<int>(value);
    return true;
}

void keepTopAsOperandOne(qExecutor& ex, int n) {
    if (ex.stack->empty()) return;
    const int present = ex.stack->topIndex() + 1;
    qVar* top = detachTop(*ex.stack);
    // The detached top already counts as one removed entry, hence the - 1: n = 3 with only 2
    // present pops 1.
    ex.stack->popN((n < present ? n : present) - 1);
    // The entry came off this stack, so there is room for it again.
    ex.stack->push(top, &ex.errorCode);
}

void refreshLeafTables(qVar* v) {
    if (!v || v->dimCount < 2) return;
    // A null value or one that is not nested yields null from the cast and is left alone.
    if (auto* nested = dynamic_cast<qDataArray*>(v->value)) nested->recollectLeafBuffers(v->dims);
}

qVar* newRecord(qExecutor& ex, int kind, int type, int dimCount, const std::uint32_t* dims) {
    auto* r = new qVar;
    if (!r) {
        ex.errorCode = errMemory;
        return nullptr;
    }
    r->makeWithShape(kind, type, dimCount, dims, &ex.errorCode);
    // Soft codes keep the record; a missing value without a hard code is reported as errMemory.
    if (isHardError(ex.errorCode) || !r->value) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errMemory;
        delete r;
        return nullptr;
    }
    return r;
}

qVar* newShapedLike(qExecutor& ex, const qVar* source, int type) {
    auto* r = new qVar;
    if (!r) {
        ex.errorCode = errMemory;
        return nullptr;
    }
    r->makeShapedLike(source, type, &ex.errorCode);
    if (isHardError(ex.errorCode) || !r->value) {
        if (!isHardError(ex.errorCode)) ex.errorCode = errMemory;
        delete r;
        return nullptr;
    }
    return r;
}

bool sizeFits(qExecutor& ex, long double elements, double bytesPerElement, const qVar* v) {
    // Written negated so that a NaN count is refused too.
    if (!(elements <= static_cast<long double>(qVar::kMaxElements))) {
        fail(ex, errCapacityExceeded, v);
        return false;
    }
    if (elements * bytesPerElement > static_cast<long double>(availableMemory())) {
        fail(ex, errMemory, v);
        return false;
    }
    return true;
}

}  // namespace builtins
