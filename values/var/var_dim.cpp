// The dimension statement, the building of an array from stacked rows and
// the index rotation behind the transpose.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "values/data/dataarray.h"
#include "values/errorword.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "var.h"
#include "var_rules.h"
#include "varfail.h"

namespace {

// The name that an omitted size is reported by.
constexpr const char* kOmittedSizeName = "'*'";

// A fill value that leaves a freshly made value as it is.
bool isZeroFill(const qVar* fill) {
    // Tells dimension() whether filling can be skipped. An empty string, false and a zero number
    // count, and so does a value of any type not listed, which therefore never reaches fillFrom.
    const qData* v = fill->value;
    switch (fill->type) {
        case kTypeString: return v->getString().empty();
        case kTypeBool: return v->getBool() == 0;
        case kTypeReal: return v->getReal() == 0.0L;
        case kTypeComplex: return v->getReal() == 0.0L && v->getImag() == 0.0L;
        default: return true;
    }
}

// Frees the value but leaves the dimension list in place. The release walks the storage by that
// list, so this must run before the extents are overwritten.
void destroyValue(qVar* v) {
    v->value->release(v->dims);
    delete v->value;
    v->value = nullptr;
}

}  // namespace

// --- the dimension statement --------------------------------------------------------------------

void qVar::dimension(qVar* target, qExStack& stack, const qIndexFrame* frame, int* err, const char** name,
                     int mode) {
    // The fill value is the one stack entry this statement consumes, so each exit pops exactly
    // once.
    if (valueerror::stops(err)) {
        stack.pop();
        return;
    }
    if (!frame || frame->count < 1 || frame->count > qIndexFrame::kMaxSubscripts) {
        varfail::report(err, name, errIndex, nullptr);
        stack.pop();
        return;
    }
    const int n = frame->count;
    // Mode 1 takes exactly one size and mode 2 exactly two; any other mode takes whatever count
    // the frame holds and leaves the target's kind alone.
    if ((mode == 1 && n != 1) || (mode == 2 && n != 2)) {
        varfail::report(err, name, errDimension, target);
        stack.pop();
        return;
    }
    qVar* fill = stack.top();
    int code = 0;
    if (!fill)
        code = errStack;
    else if (!fill->value)
        code = errUndefinedVariable;
    else if (!varrules::accepts(target->type, fill->type))
        code = errType;
    else if (fill->dimCount != 0)
        code = errDimension;
    if (code) {
        varfail::report(err, name, code, fill);
        target->markChanged();
        stack.pop();
        return;
    }
    if (fill == target) {
        // The variable is remade below; its own value fills it from a copy.
        qVar* copy = target->clone(err);
        if (!copy) {
            stack.pop();
            return;
        }
        // The copy takes the popped entry's place, so the single pop on each later exit still
        // balances. The fill also stays readable after the target's own value is gone.
        stack.pop();
        stack.push(copy, err);
        fill = copy;
    }

    // All sizes are read into a local list before the target is touched. A bad last size therefore
    // leaves the old array intact, and a size that is the target itself is read while it still has
    // its value.
    std::uint32_t sizes[qIndexFrame::kMaxSubscripts];
    for (int i = 0; i < n; ++i) {
        const qVar* size = frame->entries[i];
        code = 0;
        if (!size) {
            valueerror::store(err, errDimension);
            if (name) *name = kOmittedSizeName;
            stack.pop();
            return;
        }
        // With origin 0 the position is the size itself: 3.0 gives 3, 2.5 gives errIndexNotInteger
        // and -1 gives errIndexOutOfRange. A size of 0 passes here and is caught only when the
        // value is created.
        if (!size->value)
            code = errUndefinedVariable;
        else if (size->type != kTypeReal)
            code = errIndexNotInteger;
        else if (size->dimCount != 0)
            code = errDimension;
        else
            code = varrules::checkPosition(size->value->getReal(), 0, &sizes[i]);
        if (code) {
            varfail::report(err, name, code, size);
            stack.pop();
            return;
        }
    }

    // The storage stays when the shape and the type stay; a value of the
    // same dimension count and type keeps at least its list.
    bool listReady = false;
    bool kept = false;
    if (target->value) {
        // For a real 2 x 3 target and a real fill, sizes 2, 3 keep the storage. Sizes 3, 2 destroy
        // the value and rewrite the list in place, and a single size 6 drops both.
        if (target->dimCount == n && target->type == fill->type && target->dims) {
            kept = std::equal(sizes, sizes + n, target->dims);
            if (!kept) {
                destroyValue(target);
                std::memcpy(target->dims, sizes, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
            }
            listReady = true;
        } else {
            target->releaseValue();
        }
    }
    // Also reached by a target that had no value, whose old list must go before dims is assigned
    // anew.
    if (!listReady) varrules::dropValueAndList(target);
    target->type = fill->type;
    if (!listReady) {
        target->dimCount = static_cast<std::int8_t>(n);
        target->dims = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(n), false);
        if (!target->dims) {
            valueerror::store(err, errMemory);
            target->markChanged();
            stack.pop();
            return;
        }
        std::memcpy(target->dims, sizes, sizeof(std::uint32_t) * static_cast<std::size_t>(n));
    }
    if (mode == 1 || mode == 2) target->kind = KIND_MATRIX;

    const bool zero = isZeroFill(fill);
    if (!kept) {
        // A new value starts zero; a zero size stops the statement with 8.
        target->createValue(err);
        if (!valueerror::stops(err) && !zero) target->value->fillFrom(target->dims, fill->value);
    } else if (zero) {
        // Kept storage still holds the old elements, so unlike a new value it has to be cleared
        // even for a zero fill.
        target->value->clear(target->dims);
    } else {
        target->value->fillFrom(target->dims, fill->value);
    }
    target->markChanged();
    stack.pop();
}

// --- building from rows -------------------------------------------------------------------------

void qVar::measureRows(qVar* result, qExStack& stack, int count, int* err, const char** name) {
    if (static_cast<std::uint32_t>(count) > kMaxElements) {
        varfail::report(err, name, errCapacityExceeded, nullptr);
        return;
    }
    result->dims[0] = static_cast<std::uint32_t>(count);
    const qVar* top = stack.top();
    if (!top) {
        varfail::report(err, name, errStack, nullptr);
        return;
    }
    // The rows are checked against the type at entry, because result->type may turn complex during
    // the loop.
    const int startType = result->type;
    for (int k = 0; k < count; ++k) {
        const qVar* row = stack.below(k);
        int code = 0;
        if (!row)
            code = errStack;
        else if (!row->value)
            code = errUndefinedVariable;
        else if (!varrules::accepts(startType, row->type))
            code = errType;
        else if (row->dimCount != top->dimCount)
            code = errDimension;
        if (code) {
            varfail::report(err, name, code, row);
            return;
        }
        if (row->type != startType) result->type = kTypeComplex;
        // Each extent is the largest among the rows: three vectors of lengths 2, 4 and 3 give 3 x
        // 4. The list must start zeroed, and the equal dimension counts checked above keep d + 1
        // inside it.
        for (int d = 0; d < row->dimCount; ++d) result->dims[d + 1] = std::max(result->dims[d + 1], row->dims[d]);
    }
}

// Stacks count rows into a value with one more dimension. Scalars are handed to
// concatenateFromStack; other rows are measured first, then their values are moved, not copied,
// into the result. A count below 1 leaves the stack and the result untouched.
void qVar::buildFromRows(qVar* result, qExStack& stack, int count, int* err, const char** name) {
    if (count < 1) return;
    if (valueerror::stops(err)) {
        stack.popN(count);
        return;
    }
    // If the deepest row is there, so is the top one, which is dereferenced next.
    if (!stack.below(count - 1)) {
        varfail::report(err, name, errStack, nullptr);
        stack.popN(count);
        return;
    }
    const qVar* top = stack.top();
    // A top row without a value does not count as a scalar; it goes on to measureRows, which
    // reports it as undefined.
    if (top->value && top->dimCount == 0) {
        // Scalar rows make a vector: the concatenation of scalars, once
        // every row has been checked to be one.
        for (int k = 0; k < count; ++k) {
            const qVar* row = stack.below(k);
            if (row && row->value && row->dimCount != 0) {
                varfail::report(err, name, errDimension, row);
                stack.popN(count);
                return;
            }
        }
        concatenateFromStack(result, stack, count, err, name);
        return;
    }
    if (top->dimCount >= kMaxDimensions) {
        varfail::report(err, name, errDimension, top);
        stack.popN(count);
        return;
    }

    if (result->value) result->releaseValue();
    heap::free(result->dims);
    result->kind = KIND_PLAIN;
    result->type = top->type;
    result->dimCount = static_cast<std::int8_t>(top->dimCount + 1);
    result->dims = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(result->dimCount));
    if (!result->dims) {
        valueerror::store(err, errMemory);
        stack.popN(count);
        return;
    }
    measureRows(result, stack, count, err, name);
    if (valueerror::stops(err)) {
        result->releaseValue();
        stack.popN(count);
        return;
    }
    result->value = qData::validOrNull(new qDataArray(static_cast<std::uint32_t>(count)), err);
    if (!result->value) {
        result->releaseValue();
        stack.popN(count);
        return;
    }

    const std::uint32_t* rowDims = result->dims + 1;
    const int rowDimCount = result->dimCount - 1;
    int left = count;
    for (; left > 0; --left) {
        qVar* row = stack.top();
        if (!row->isTemporary()) {
            // Only temporaries are consumed: a variable gives a copy.
            qVar* copy = row->clone(err);
            if (!copy) break;
            stack.pop();
            stack.push(copy, err);
            row = copy;
        }
        if (!row->value) {
            // A variable whose value was not valid cannot be copied.
            varfail::report(err, name, errUndefinedVariable, row);
            break;
        }
        // A shorter row is brought to the common extents, for example length 2 to 4. The resize
        // needs the row's old list, so the list is updated only after it succeeded.
        if (!std::equal(rowDims, rowDims + rowDimCount, row->dims)) {
            row->value->resize(row->dims, rowDims, err);
            if (valueerror::stops(err)) break;
            std::memcpy(row->dims, rowDims, sizeof(std::uint32_t) * static_cast<std::size_t>(rowDimCount));
        }
        if (result->type == kTypeComplex && row->type != kTypeComplex) {
            row->promoteToComplex(err);
            if (valueerror::stops(err) || !row->value) break;
        }
        // Rows come off the stack last first: with three rows the top one becomes element 2, then
        // 1, then 0.
        result->value->setElementAt(static_cast<std::uint32_t>(left - 1), row->value);
        // The result owns the row's value now; without this the pop would destroy it along with
        // the temporary.
        row->value = nullptr;
        stack.pop();
    }
    if (left == 0) {
        result->value->rebuildLeafTables(result->dims, static_cast<std::uint32_t>(result->dimCount), result->type,
                                         err);
    } else {
        // A row is popped only as the last step of its turn, so after a break left still counts
        // the failed row and those beneath it.
        stack.popN(left);
    }
    if (valueerror::stops(err)) {
        // Nothing half-built: the rows already taken go with the result's value.
        result->releaseValue();
        return;
    }
    result->markChanged();
}

// --- index rotation -----------------------------------------------------------------------------

void qVar::rotateIndices(qVar* destination, const qVar* source) {
    const int n = source->dimCount;
    if (n < 2 || n > kMaxDimensions || !source->value || !source->dims) return;
    // The destination must have the rotated shape: source's last extent first.
    if (destination->dimCount != n || !destination->value || !destination->dims) return;
    // A 2 x 3 x 4 source needs a 4 x 2 x 3 destination. Any mismatch returns silently with nothing
    // written.
    if (destination->dims[0] != source->dims[n - 1]) return;
    for (int d = 1; d < n; ++d)
        if (destination->dims[d] != source->dims[d - 1]) return;

    std::uint32_t at[kMaxDimensions] = {};  // destination position
    for (;;) {
        // Destination (i1, i2, ..., in) takes source (i2, ..., in, i1).
        const qData* from = source->value;
        // Both walks stop one level above the elements. For at = (3, 1, 2) the source goes through
        // 1 and 2 to element 3, the destination through 3 and 1 to element 2.
        for (int d = 1; d < n; ++d) from = from->getElementAt(at[d]);
        qData* to = destination->value;
        for (int d = 0; d + 1 < n; ++d) to = to->getElementAt(at[d]);
        to->assignElementFrom(at[n - 1], from, at[0]);
        // Counts up like an odometer, last index fastest: in a 3 x 2 destination (0, 1) is
        // followed by (1, 0). When the first index wraps too, d falls below 0 and the copy is
        // done. Extents must be at least 1, since an element is copied before any bound is tested.
        int d = n - 1;
        while (d >= 0 && ++at[d] == destination->dims[d]) at[d--] = 0;
        if (d < 0) break;
    }
}
