// Assignment to a subscripted variable: the source is written into the part
// of the variable that an index frame selects, and the variable grows when
// a subscript reaches beyond its extents (or is made when it had no value).
#include <algorithm>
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

constexpr int kMax = qIndexFrame::kMaxSubscripts;

// How one subscript places the written elements in its dimension of the target.
struct Placement {
    enum Kind { whole, fixed, list, repeat } kind = whole;
    std::uint32_t position = 0;       // fixed
    std::uint32_t* table = nullptr;   // list and repeat (a repeat borrows its first occurrence's table)
    std::uint32_t length = 0;         // list and repeat
    int counter = 0;                  // the selected dimension that moves this one (whole, list, repeat)
};

struct Placements {
    Placement at[kMax];
    ~Placements() {
        for (Placement& p : at)
            if (p.kind == Placement::list) heap::free(p.table);
    }
};

int firstOccurrence(const qIndexFrame* frame, int i) {
    for (int j = 0; j < i; ++j)
        if (frame->entries[j] == frame->entries[i]) return j;
    return i;
}

// The leaf holding element `positions` of a value of dimCount dimensions and
// the element's index in it.
const qData* leafOf(const qData* value, int dimCount, const std::uint32_t* positions, std::uint32_t* index) {
    for (int d = 0; d + 1 < dimCount; ++d) value = value->getElementAt(positions[d]);
    *index = dimCount > 0 ? positions[dimCount - 1] : 0;
    return value;
}

}  // namespace

// --- the op codes -------------------------------------------------------------------------------

void qVar::assignSubArray(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin, int* err,
                          const char** name) {
    assignSubArrayFromStack(target, stack, frame, origin, err, name);
}

void qVar::assignSubArrayFromStack(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin, int* err,
                                   const char** name) {
    if (valueerror::stops(err)) {
        stack.pop();
        return;
    }
    qVar* source = stack.top();
    int code = 0;
    const qVar* offender = source;
    if (!frame || frame->count < 1 || frame->count > kMax) {
        code = errIndex;
        offender = nullptr;
    } else if (!source) {
        code = errStack;
    } else if (!source->value) {
        code = errUndefinedVariable;
    } else if (!varrules::accepts(target->type, source->type)) {
        code = errType;
    } else if (source->dimCount > frame->count) {
        code = errDimension;
    }
    if (code) {
        varfail::report(err, name, code, offender);
        stack.pop();
        return;
    }
    if (source == target) {
        // The store reads an unchanged copy, so overlapping positions take the old values.
        qVar* copy = target->clone(err);
        if (!copy) {
            stack.pop();
            return;
        }
        stack.pop();
        stack.push(copy, err);
        source = copy;
    }
    if (target->type == 0) target->type = source->type;
    // Another number of subscripts rebuilds the variable with that many dimensions.
    if (target->value && target->dimCount != frame->count) target->releaseValue();
    // A complex source makes a real target complex as a whole; every other
    // pairing converts element by element.
    if (target->value && target->type == kTypeReal && source->type == kTypeComplex) {
        target->promoteToComplex(err);
        if (valueerror::stops(err)) {
            stack.pop();
            return;
        }
    }
    storeSubArray(target, source, frame, origin, err, name);
    stack.pop();
}

void qVar::assignMaskedSubArray(qVar* target, qExStack& stack, const qIndexFrame* frame, int origin, int* err,
                                const char** name, int mode) {
    if (valueerror::stops(err)) {
        stack.pop();
        return;
    }
    if (!frame || frame->count < 1 || frame->count > kMax) {
        varfail::report(err, name, errIndex, nullptr);
        stack.pop();
        return;
    }
    qVar* part = new qVar();
    if (!part) {
        valueerror::store(err, errMemory);
        stack.pop();
        return;
    }
    if (target->value) extractSubArray(part, target, frame, origin, err, name);
    assignMasked(part, stack, err, name, mode);
    if (!valueerror::stops(err) && stack.push(part, err)) {
        assignSubArrayFromStack(target, stack, frame, origin, err, name);
        return;
    }
    delete part;
}

void qVar::assignListToSubArray(qVar* target, qExStack& stack, int count, const qIndexFrame* frame, int origin,
                                int* err, const char** name) {
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    if (!frame) {
        varfail::report(err, name, errIndex, nullptr);
        return;
    }
    qVar* list = new qVar();
    if (!list) {
        valueerror::store(err, errMemory);
        stack.popN(count);
        return;
    }
    concatenateFromStack(list, stack, count, err, name);
    if (!valueerror::stops(err) && stack.push(list, err)) {
        assignSubArrayFromStack(target, stack, frame, origin, err, name);
        return;
    }
    delete list;
}

void qVar::assignMaskedListToSubArray(qVar* target, qExStack& stack, int count, const qIndexFrame* frame,
                                      int origin, int* err, const char** name, int mode) {
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    if (!frame) {
        varfail::report(err, name, errIndex, nullptr);
        return;
    }
    qVar* list = new qVar();
    if (!list) {
        valueerror::store(err, errMemory);
        stack.popN(count);
        return;
    }
    concatenateFromStack(list, stack, count, err, name);
    if (!valueerror::stops(err) && stack.push(list, err)) {
        assignMaskedSubArray(target, stack, frame, origin, err, name, mode);
        return;
    }
    delete list;
}

// --- the store ----------------------------------------------------------------------------------

void qVar::storeSubArray(qVar* target, const qVar* source, const qIndexFrame* frame, int origin, int* err,
                         const char** name) {
    if (!frame || frame->count < 1 || frame->count > kMax) {
        varfail::report(err, name, errIndex, nullptr);
        return;
    }
    const int n = frame->count;
    // A value of another dimension count has no extents to match; the
    // sub-array op code rebuilds such a target before it gets here.
    if (target->value && (target->dimCount != n || !target->dims)) {
        varfail::report(err, name, errDimension, target);
        return;
    }
    const bool hasList = target->value != nullptr;
    const bool scalarSource = source->dimCount == 0;

    // 1. The source is a scalar or has exactly the selected shape.
    int selected = 0;
    for (int i = 0; i < n; ++i) {
        const qVar* sub = frame->entries[i];
        if (!sub) {
            if (!hasList) return varfail::report(err, name, errDimension, source);
            if (!scalarSource) {
                if (selected >= source->dimCount) return varfail::report(err, name, errDimension, source);
                if (source->dims[selected] != target->dims[i])
                    return varfail::report(err, name, errLengthMismatch, source);
            }
            ++selected;
            continue;
        }
        if (!sub->value) return varfail::report(err, name, errUndefinedVariable, sub);
        if (sub->type != kTypeReal) return varfail::report(err, name, errIndexNotInteger, sub);
        if (sub->dimCount == 0 || firstOccurrence(frame, i) != i) continue;
        if (sub->dimCount > 1) return varfail::report(err, name, errDimension, sub);
        if (!scalarSource) {
            if (selected >= source->dimCount) return varfail::report(err, name, errDimension, source);
            if (source->dims[selected] != sub->dims[0]) {
                valueerror::store(err, errLengthMismatch);
                return;
            }
        }
        ++selected;
    }
    if (!scalarSource && source->dimCount != selected) return varfail::report(err, name, errDimension, source);

    // 2. Positions, bounded by the capacity instead of the extents, and
    // the largest position each dimension needs.
    Placements places;
    std::uint32_t needed[kMax] = {};
    std::uint32_t extent[kMax] = {};  // per selected dimension
    int k = 0;
    for (int i = 0; i < n; ++i) {
        Placement& p = places.at[i];
        const qVar* sub = frame->entries[i];
        if (!sub) {
            p.kind = Placement::whole;
            p.counter = k;
            extent[k++] = target->dims[i];
            needed[i] = target->dims[i] - 1;
            continue;
        }
        if (sub->dimCount == 0) {
            p.kind = Placement::fixed;
            if (int code = varrules::checkPosition(sub->value->getReal(), origin, &p.position))
                return varfail::report(err, name, code, sub);
            needed[i] = p.position;
            continue;
        }
        const int first = firstOccurrence(frame, i);
        if (first != i) {
            p = places.at[first];
            p.kind = Placement::repeat;
            needed[i] = needed[first];
            continue;
        }
        p.kind = Placement::list;
        p.length = sub->dims[0];
        p.table = heap::allocArray<std::uint32_t>(p.length, false);
        if (!p.table) {
            valueerror::store(err, errMemory);
            return;
        }
        p.counter = k;
        extent[k++] = p.length;
        for (std::uint32_t e = 0; e < p.length; ++e) {
            if (int code = varrules::checkPosition(sub->value->getRealAt(e), origin, &p.table[e]))
                return varfail::report(err, name, code, sub);
            needed[i] = std::max(needed[i], p.table[e]);
        }
    }

    // 3. Growth.
    bool grows = !hasList;
    for (int i = 0; i < n && !grows; ++i) grows = needed[i] >= target->dims[i];
    if (grows) {
        std::uint32_t newDims[kMax];
        for (int i = 0; i < n; ++i) newDims[i] = needed[i] + 1;
        if (!hasList) {
            qVar fresh;
            fresh.makeWithShape(source->kind == KIND_CONSTANT ? KIND_PLAIN : source->kind, source->type, n, newDims,
                                err);
            if (valueerror::stops(err)) return;
            target->moveFrom(&fresh);
        } else {
            auto* list = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(n), false);
            if (!list) {
                valueerror::store(err, errMemory);
                return;
            }
            for (int i = 0; i < n; ++i) list[i] = std::max(newDims[i], target->dims[i]);
            target->value->resizeDeep(target->dims, list, static_cast<std::uint32_t>(n), target->type, err);
            if (valueerror::stops(err)) {
                heap::free(list);
                // A nested array that could not grow gives up its elements
                // rather than stay half resized; it is no value any more.
                if (!target->value->isValid()) target->releaseValue();
                return;
            }
            heap::free(target->dims);
            target->dims = list;
        }
    }

    // 4. Write, one counter per selected dimension, outermost first.
    std::uint32_t counter[kMax] = {};
    std::uint32_t at[kMax];
    for (;;) {
        for (int i = 0; i < n; ++i) {
            const Placement& p = places.at[i];
            switch (p.kind) {
                case Placement::whole: at[i] = counter[p.counter]; break;
                case Placement::fixed: at[i] = p.position; break;
                case Placement::list:
                case Placement::repeat: at[i] = p.table[counter[p.counter]]; break;
            }
        }
        std::uint32_t targetIndex = 0, sourceIndex = 0;
        qData* leaf = const_cast<qData*>(leafOf(target->value, n, at, &targetIndex));
        const qData* from = scalarSource ? source->value : leafOf(source->value, selected, counter, &sourceIndex);
        leaf->assignElementFrom(targetIndex, from, sourceIndex);
        int d = selected - 1;
        while (d >= 0 && ++counter[d] == extent[d]) counter[d--] = 0;
        if (d < 0) break;
    }
    target->markChanged();
}
