// Assignments to whole variables: plain, masked, list and masked list
// assignments, the list concatenation behind them and behind the vector
// builder, the inert twins of the assignment op codes and the kind marks.
#include <cstdint>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/errorword.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "var.h"
#include "var_rules.h"
#include "varfail.h"

namespace {

// Valid only for scalars and vectors: a record of two or more dimensions would count as 1, so
// measureList refuses such an entry before it asks for the count.
std::uint32_t elementCount(const qVar* v) { return v->dimCount == 1 ? v->dims[0] : 1u; }

// A numeric target takes a complex value only once it is complex itself:
// the value classes convert real to complex element by element, not back.
bool promoteFor(qVar* target, const qVar* source, int* err) {
    // Only a real target meeting a complex source changes here; other accepted pairs go unchanged
    // to assignFrom. A false result means that the caller must pop its operand and leave without
    // storing.
    if (target->type == kTypeReal && source->type == kTypeComplex) target->promoteToComplex(err);
    return !valueerror::stops(err);
}

}  // namespace

// --- plain assignment ---------------------------------------------------------------------------

void qVar::assign(qVar* target, qExStack& stack, int* err, const char** name) {
    // The operand goes even when an earlier error blocks the assignment, so the stack depth is the
    // same on every path.
    if (valueerror::stops(err)) {
        stack.pop();
        return;
    }
    qVar* source = stack.top();
    int code = 0;
    if (!source)
        code = errStack;
    else if (!source->value)
        code = errUndefinedVariable;
    else if (!varrules::accepts(target->type, source->type))
        code = errType;
    if (code) {
        varfail::report(err, name, code, source);
        stack.pop();
        return;
    }
    if (target->type == 0) target->type = source->type;

    // A temporary string scalar is kept out of this branch so that it reaches the move below,
    // which hands its text over instead of copying it. The target's kind is not touched here.
    if (target->value && target->dimCount == 0 && source->dimCount == 0 && target->type == source->type &&
        target->type != kTypeString) {
        // Scalars of one type copy in place, so loops over scalars allocate nothing.
        target->value->assignFrom(source->value, target->dims, nullptr, 0);
    } else if (source->isTemporary()) {
        // The temporary would be dropped by the pop anyway, so its value is taken over whole,
        // whatever shape or type the target had. The pop below then finds a record without a
        // value.
        target->moveFrom(source);
    } else if (!target->value || target->type != source->type || shapeDiffers(target, source)) {
        // The copy is made before the old value goes, so that a copy that
        // cannot be made leaves the variable as it was.
        qVar* copy = source->clone(err);
        if (!copy || valueerror::stops(err)) {
            delete copy;
            stack.pop();
            return;
        }
        target->moveFrom(copy);
        // moveFrom has emptied the copy, so this frees the record alone and not the value that the
        // target now holds.
        delete copy;
    } else {
        // Type and shape already agree, so the target's storage is reused. A matrix source passes
        // its kind on, but a constant's kind must not stick to a variable.
        target->kind = source->kind == KIND_CONSTANT ? KIND_PLAIN : source->kind;
        target->value->assignFrom(source->value, target->dims, nullptr, 0);
    }
    // assignFrom works on the value, which does not hold the record's flags, so the in-place
    // branches need the marks set here.
    target->markChanged();
    stack.pop();
}

// --- masked assignment --------------------------------------------------------------------------

void qVar::assignMasked(qVar* target, qExStack& stack, int* err, const char** name, int mode) {
    if (valueerror::stops(err)) {
        stack.pop();
        return;
    }
    // The value is on top and the mask directly below it. Each path pops the value only; the mask
    // entry is still on the stack on return.
    qVar* source = stack.top();
    qVar* mask = stack.below(1);
    int code = 0;
    const qVar* offender = source;
    if (!source || !mask) {
        code = errStack;
        offender = nullptr;
    } else if (!source->value) {
        code = errUndefinedVariable;
    } else if (target->value && !varrules::accepts(target->type, source->type)) {
        code = errType;
    } else {
        // From here on an error names the mask, also when it is the source or the target whose
        // shape disagrees with it. A scalar source skips the shape tests: one number passes with a
        // 2 by 3 mask, while a vector of 4 with a mask of 5 gives errLengthMismatch.
        offender = mask;
        if (!mask->value)
            code = errUndefinedVariable;
        else if (mask->type != kTypeBool)
            code = errType;
        else if (source->dimCount != 0 && source->dimCount != mask->dimCount)
            code = errDimension;
        else if (source->dimCount != 0 && shapeDiffers(source, mask))
            code = errLengthMismatch;
        else if (target->value && target->dimCount != mask->dimCount)
            code = errDimension;
        else if (target->value && shapeDiffers(target, mask))
            code = errLengthMismatch;
    }
    if (code) {
        varfail::report(err, name, code, offender);
        stack.pop();
        return;
    }

    // The checks above leave a source that is either scalar or of the mask's shape, so fewer
    // dimensions can only mean a scalar with an array mask. A scalar with a scalar mask takes one
    // of the later branches.
    if (source->dimCount < mask->dimCount) {
        // A scalar goes into the selected elements of an array of the mask's shape.
        if (!target->value) {
            // The array is built in a local record and moved in only when complete, so a failed
            // allocation does not disturb the target.
            qVar fresh;
            fresh.makeWithShape(KIND_PLAIN, source->type, mask->dimCount, mask->dims, err);
            if (valueerror::stops(err)) {
                stack.pop();
                return;
            }
            target->moveFrom(&fresh);
        } else if (!promoteFor(target, source, err)) {
            stack.pop();
            return;
        }
        target->value->assignFrom(source->value, target->dims, mask->value, mode);
    } else if (!target->value) {
        // The target is made from the source, then loses what the mask does not select.
        if (source->isTemporary()) {
            target->moveFrom(source);
        } else {
            qVar* copy = source->clone(err);
            if (!copy || valueerror::stops(err)) {
                delete copy;
                stack.pop();
                return;
            }
            target->moveFrom(copy);
            delete copy;
        }
        // The mode is turned round because the target already holds the whole source: where a
        // masked store with mode 0 would write the selected elements, mode 1 is passed here to
        // clear the others.
        target->value->clearByMask(target->dims, mask->value, mode == 0 ? 1 : 0);
    } else {
        if (!promoteFor(target, source, err)) {
            stack.pop();
            return;
        }
        target->value->assignFrom(source->value, target->dims, mask->value, mode);
    }
    target->markChanged();
    stack.pop();
}

// --- list concatenation -------------------------------------------------------------------------

void qVar::measureList(qVar* result, qExStack& stack, int count, int* type, std::uint32_t* elements, int* err,
                       const char** name) {
    *elements = 0;
    // An empty list is no error: the element count is 0 and the type is left unset.
    if (count < 1) return;
    const qVar* top = stack.top();
    if (!stack.below(count - 1) || !top) {
        varfail::report(err, name, errStack, nullptr);
        return;
    }
    result->kind = KIND_PLAIN;
    // Entries are checked against the result's type if it has one, else against the top entry's
    // type.
    const int startType = result->type ? result->type : top->type;
    int common = startType;
    std::uint64_t total = 0;
    for (int k = 0; k < count; ++k) {
        const qVar* entry = stack.below(k);
        int code = 0;
        if (!entry)
            code = errStack;
        else if (!entry->value)
            code = errUndefinedVariable;
        else if (!varrules::accepts(startType, entry->type))
            code = errType;
        else if (entry->dimCount > 1)
            code = errDimension;
        if (code) {
            varfail::report(err, name, code, entry);
            return;
        }
        // An accepted entry of a differing type is taken as a mix of real and complex, so the list
        // becomes complex. Real, complex, real gives complex, and later real entries do not turn
        // it back.
        if (entry->type != common) common = kTypeComplex;
        total += elementCount(entry);
        // The sum is 64 bits wide and tested after each entry, so it cannot wrap before the limit
        // is noticed, and the narrowing below loses nothing.
        if (total > kMaxElements) {
            varfail::report(err, name, errCapacityExceeded, nullptr);
            return;
        }
    }
    *type = common;
    *elements = static_cast<std::uint32_t>(total);
}

// Measuring comes first, so a bad entry leaves the result's old value in place. Past that point
// the old value is gone, and a failed allocation leaves the result without one. With a count of at
// least 1, the operands are popped on every path.
void qVar::concatenateFromStack(qVar* result, qExStack& stack, int count, int* err, const char** name) {
    if (count < 1) return;
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    int common = 0;
    std::uint32_t total = 0;
    measureList(result, stack, count, &common, &total, err, name);
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    if (result->value) result->releaseValue();
    heap::free(result->dims);
    result->type = static_cast<std::uint8_t>(common);
    result->dimCount = 1;
    result->dims = heap::allocArray<std::uint32_t>(1);
    if (!result->dims) {
        valueerror::store(err, errMemory);
        stack.popN(count);
        return;
    }
    result->dims[0] = total;
    result->createValue(err);
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    // The top entry is the last part: fill from the end backwards.
    std::uint32_t position = total;
    // With parts of 2, 1 and 2 elements pushed in that order, the total is 5 and the parts are
    // written at positions 3, 2 and 0, which restores the pushed order. Each entry is popped only
    // after its elements are copied.
    for (int k = 0; k < count; ++k) {
        const qVar* entry = stack.top();
        const std::uint32_t n = elementCount(entry);
        position -= n;
        result->value->assignRangeFrom(position, entry->value, n, nullptr, 0);
        stack.pop();
    }
    result->markChanged();
}

// --- list assignments ---------------------------------------------------------------------------

void qVar::assignList(qVar* target, qExStack& stack, int count, int* err, const char** name) {
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    qVar* list = new qVar();
    if (!list) {
        valueerror::store(err, errMemory);
        stack.popN(count);
        return;
    }
    // This call pops the operands whether it succeeds or fails, so nothing is popped after it.
    concatenateFromStack(list, stack, count, err, name);
    // Only a complete list replaces the target: a failed one leaves the old value.
    if (!valueerror::stops(err) && list->value) {
        target->moveFrom(list);
        target->markChanged();
    }
    delete list;
}

// The mask must lie directly below the list's parts. Once they are popped and the joined list is
// pushed, the stack has the layout that assignMasked expects.
void qVar::assignMaskedList(qVar* target, qExStack& stack, int count, int* err, const char** name, int mode) {
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    qVar* list = new qVar();
    if (!list) {
        valueerror::store(err, errMemory);
        stack.popN(count);
        return;
    }
    concatenateFromStack(list, stack, count, err, name);
    // A successful push hands the list to the stack, and the pop in assignMasked disposes of it as
    // a temporary, so it must not be deleted here. If the push fails, it still belongs to this
    // routine.
    if (!valueerror::stops(err) && stack.push(list, err)) {
        assignMasked(target, stack, err, name, mode);
        return;
    }
    delete list;
}

// --- inert twins: only the operands go ----------------------------------------------------------

void qVar::discardAssign(qVar*, qExStack& stack, int*, const char**) { stack.pop(); }

// One pop, as in assignMasked: the mask entry stays on the stack here too.
void qVar::discardMaskedAssign(qVar*, qExStack& stack, int*, const char**, int) { stack.pop(); }

void qVar::discardListAssign(qVar*, qExStack& stack, int count, int*, const char**) { stack.popN(count); }

// Takes off the list's parts but not the mask below them, which leaves the stack as
// assignMaskedList does.
void qVar::discardMaskedListAssign(qVar*, qExStack& stack, int count, int*, const char**, int) {
    stack.popN(count);
}

void qVar::discardSubArrayAssign(qVar*, qExStack& stack, const qIndexFrame*, int, int*, const char**) {
    stack.pop();
}

void qVar::discardMaskedSubArrayAssign(qVar*, qExStack& stack, const qIndexFrame*, int, int*, const char**, int) {
    stack.pop();
}

void qVar::discardSubArrayListAssign(qVar*, qExStack& stack, int count, const qIndexFrame*, int, int*,
                                     const char**) {
    stack.popN(count);
}

void qVar::discardMaskedSubArrayListAssign(qVar*, qExStack& stack, int count, const qIndexFrame*, int, int*,
                                           const char**, int) {
    stack.popN(count);
}

// --- kind marks ---------------------------------------------------------------------------------

void qVar::markMatrixKind(qVar* target, int* err, int dimCount) {
    // Only the kind changes when the dimension count fits; the value and the change marks stay as
    // they are. Otherwise the target loses its value as well as the error being stored, so a
    // caller cannot go on using the old contents.
    if (target->dimCount == dimCount) {
        target->kind = KIND_MATRIX;
        return;
    }
    valueerror::store(err, errDimension);
    target->releaseValue();
}
