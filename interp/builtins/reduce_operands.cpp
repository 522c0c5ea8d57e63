// Operand checks of the reductions and searches, and where their results go.
#include <cstdint>

#include "core/runtime/errors.h"
#include "interp/builtins/builtin_support.h"
#include "interp/builtins/builtins.h"
#include "values/typecodes.h"

namespace builtins {

// A null answer means that a check failed or no record could be had; nothing is reduced in place.
// along goes in as whether a dimension operand lies on top of the source and comes out as whether
// one dimension is reduced, so the caller must read it again afterwards. dimension is written only
// in that second case.
qVar* prepareReduction(qExecutor& ex, qVar** source, qVar** dimArg, int* dimension, int* along) {
    *dimArg = *along ? ex.stack->top() : nullptr;
    *source = *along ? ex.stack->below(1) : ex.stack->top();
    qVar* s = *source;
    qVar* d = *dimArg;
    // A sum of texts or booleans has no value to give: 25, as for the mean.
    if (!(gateOpen(ex) && allPresent(ex, {s}) && (!*along || allPresent(ex, {d})) && allDefined(ex, {s}) &&
          passes(ex, isNumeric(s) ? 0 : errType, s)))
        return nullptr;
    // With fewer than two dimensions there is nothing left to keep, so the whole operand is
    // reduced. The dimension operand must still be present, but its type and value are no longer
    // checked.
    if (*along && s->dimCount < 2) *along = 0;
    if (*along) {
        int k = 0;
        if (!(allDefined(ex, {d}) && passes(ex, d->type != kTypeReal ? errType : 0, d) && passes(ex, d->dimCount != 0 ? errDimension : 0, d) &&
              passes(ex, isDimensionNumber(d->value->getReal(), s->dimCount, &k) ? 0 : errDimension, d)))
            return nullptr;
        *dimension = k;
        std::uint32_t dims[qVar::kMaxDimensions];
        int n = 0;
        // k counts from 1. A 2 x 3 x 4 source reduced along k = 2 keeps the lengths 2 and 4.
        for (int j = 0; j < s->dimCount; ++j)
            if (j != k - 1) dims[n++] = s->dims[j];
        return newRecord(ex, kindOf(s), s->type, n, dims);
    }
    if (!passes(ex, s->dimCount == 1 && s->dims[0] == 0 ? errArrayEmpty : 0, s)) return nullptr;
    return newRecord(ex, qVar::KIND_PLAIN, s->type, 0, nullptr);
}

// The value sought must be a scalar. Two numeric types may be mixed, other types must be equal; a
// mismatch is reported without naming an operand.
qVar* prepareFind(qExecutor& ex, qVar* value, qVar* array) {
    if (!(gateOpen(ex) && allPresent(ex, {value}) && allDefined(ex, {value}) &&
          passes(ex, value->dimCount != 0 ? errDimension : 0, value) && allPresent(ex, {array}) && allDefined(ex, {array}) &&
          passes(ex, (isNumeric(value) && isNumeric(array)) || value->type == array->type ? 0 : errType, nullptr) &&
          passes(ex, array->dimCount == 0 ? errDimension : 0, array) &&
          passes(ex, array->dimCount == 1 && array->dims[0] == 0 ? errArrayEmpty : 0, array)))
        return nullptr;
    // A position in a vector is one number; in an array of 3 dimensions it is a vector of 3
    // numbers, one index per dimension.
    if (array->dimCount == 1) return newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 0, nullptr);
    const std::uint32_t count = static_cast<std::uint32_t>(array->dimCount);
    return newRecord(ex, qVar::KIND_PLAIN, kTypeReal, 1, &count);
}

qVar* prepareStringResult(qExecutor& ex, qVar* x) {
    if (!(gateOpen(ex) && allPresent(ex, {x}) && allDefined(ex, {x}) && passes(ex, x->type != kTypeString ? errType : 0, x)))
        return nullptr;
    // Null without an error means in place on x, so the caller has to look at errorCode to tell
    // this from a failed check.
    if (x->isTemporary()) return nullptr;
    return newShapedLike(ex, x, kTypeString);
}

}  // namespace builtins
