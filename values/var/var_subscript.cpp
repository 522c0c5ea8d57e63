// Subscripts: one element, or the part of an array that an index frame
// selects (whole dimensions, single indices, index vectors).
//
// A subscript value x selects position x minus the index origin. It is
// tested in floating point before it becomes an integer: it must have no
// fraction and fall within its dimension, so NaN and infinities are refused
// like any other bad index.
#include <cmath>

#include "core/runtime/heap.h"
#include "values/typecodes.h"
#include "values/value/qdata.h"
#include "var.h"
#include "varfail.h"

namespace {

// How one source dimension finds its position while the result is walked.
struct Selector {
    enum Mode : std::uint8_t { fixed, whole, list };
    Mode mode = fixed;
    std::uint32_t position = 0;       // fixed
    int counter = 0;                  // whole, list: the result dimension that drives it
    const std::uint32_t* table = nullptr;  // list: positions, owned by the first occurrence
};

// Position of subscript value x in a dimension of `extent`: 14 for a
// fraction, 15 outside the dimension; 0 and the position when valid.
int checkIndex(long double x, int origin, std::uint32_t extent, std::uint32_t* position) {
    if (!(std::floor(x) == x)) return errIndexNotInteger;
    const long double at = x - static_cast<long double>(origin);
    if (at < 0.0L || at >= static_cast<long double>(extent)) return errIndexOutOfRange;
    *position = static_cast<std::uint32_t>(at);
    return 0;
}

// A subscript entry must be a defined real value.
int checkSubscript(const qVar* entry) {
    if (!entry->value) return errUndefinedVariable;
    if (entry->type != kTypeReal) return errIndexNotInteger;
    return 0;
}

// The leaf (the innermost flat value) holding the element at positions
// [0, depth - 1) of a value of `depth` dimensions.
const qData* leafOf(const qData* value, int depth, const std::uint32_t* positions) {
    for (int k = 0; k + 1 < depth && value; ++k) value = value->getElementBuffer()[positions[k]];
    return value;
}

}  // namespace

bool qVar::fetchElement(qVar* result, const qVar* source, const qIndexFrame* frame, int origin, int* err,
                        const char** name) {
    if (!frame) {
        varfail::report(err, name, errIndex, nullptr);
        return false;
    }
    if (!source->value) {
        varfail::report(err, name, errUndefinedVariable, source);
        return false;
    }
    if (frame->count != source->dimCount || frame->count > kMaxDimensions) {
        varfail::report(err, name, errDimension, source);
        return false;
    }
    const int count = frame->count;
    for (int k = 0; k < count; ++k) {
        const qVar* entry = frame->entries[k];
        // Only all-scalar frames come here; an omitted subscript cannot
        // name one element.
        if (!entry) {
            varfail::report(err, name, errDimension, source);
            return false;
        }
        if (int code = checkSubscript(entry)) {
            varfail::report(err, name, code, entry);
            return false;
        }
    }
    std::uint32_t positions[kMaxDimensions] = {};
    for (int k = 0; k < count; ++k) {
        const qVar* entry = frame->entries[k];
        if (int code = checkIndex(entry->value->getReal(), origin, source->dims[k], &positions[k])) {
            varfail::report(err, name, code, entry);
            return false;
        }
    }
    if (!result->value) {
        // The pooled temporary is expected to come with its value; one
        // without gets it here.
        result->type = static_cast<std::uint8_t>(source->type == kTypeBoolVector ? int{kTypeBool} : int{source->type});
        result->dimCount = 0;
        result->createValue(err);
        if (!result->value) return false;
    }
    result->value->assignFromElement(leafOf(source->value, count, positions), positions[count - 1]);
    return true;
}

qVar* qVar::extractSubArray(qVar* result, const qVar* source, const qIndexFrame* frame, int origin, int* err,
                            const char** name) {
    result->clearFields();
    if (!frame) {
        varfail::report(err, name, errIndex, nullptr);
        return result;
    }
    if (!source->value) {
        varfail::report(err, name, errUndefinedVariable, source);
        return result;
    }
    if (frame->count != source->dimCount || frame->count > kMaxDimensions) {
        varfail::report(err, name, errDimension, source);
        return result;
    }
    const int count = frame->count;
    result->kind = KIND_UNSET;
    result->type = source->type;
    result->dimCount = 0;

    // Classify: which subscripts add a result dimension, and which index
    // vectors repeat an earlier one.
    int repeatOf[kMaxDimensions];
    int resultDims = 0;
    for (int k = 0; k < count; ++k) {
        repeatOf[k] = -1;
        const qVar* entry = frame->entries[k];
        if (!entry) {
            ++resultDims;
            continue;
        }
        if (int code = checkSubscript(entry)) {
            varfail::report(err, name, code, entry);
            return result;
        }
        if (entry->dimCount == 0) continue;
        for (int j = 0; j < k; ++j)
            if (frame->entries[j] == entry) {
                repeatOf[k] = j;
                break;
            }
        if (repeatOf[k] >= 0) continue;
        if (entry->dimCount > 1 || !entry->dims) {
            varfail::report(err, name, errDimension, entry);
            return result;
        }
        ++resultDims;
    }
    result->kind = (source->kind == KIND_MATRIX && resultDims > 0) ? KIND_MATRIX : KIND_PLAIN;

    if (resultDims == 0) {
        std::uint32_t positions[kMaxDimensions] = {};
        for (int k = 0; k < count; ++k) {
            const qVar* entry = frame->entries[k];
            if (int code = checkIndex(entry->value->getReal(), origin, source->dims[k], &positions[k])) {
                varfail::report(err, name, code, entry);
                return result;
            }
        }
        // One element of a boolean vector is a boolean.
        if (result->type == kTypeBoolVector) result->type = kTypeBool;
        result->createValue(err);
        if (result->value)
            result->value->assignFromElement(leafOf(source->value, count, positions), positions[count - 1]);
        return result;
    }

    result->dimCount = static_cast<std::int8_t>(resultDims);
    result->dims = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(resultDims));
    if (!result->dims) {
        varfail::report(err, name, errMemory, nullptr);
        return result;
    }

    Selector selectors[kMaxDimensions];
    std::uint32_t* tables[kMaxDimensions] = {};
    auto freeTables = [&tables, count] {
        for (int k = 0; k < count; ++k) heap::free(tables[k]);
    };
    int next = 0;
    for (int s = 0; s < count; ++s) {
        const qVar* entry = frame->entries[s];
        Selector& sel = selectors[s];
        const std::uint32_t extent = source->dims[s];
        if (!entry) {
            sel.mode = Selector::whole;
            sel.counter = next;
            result->dims[next++] = extent;
        } else if (entry->dimCount == 0) {
            sel.mode = Selector::fixed;
            if (int code = checkIndex(entry->value->getReal(), origin, extent, &sel.position)) {
                freeTables();
                varfail::report(err, name, code, entry);
                return result;
            }
        } else if (repeatOf[s] >= 0) {
            // Moves together with its first occurrence; its positions must
            // also lie within this dimension.
            sel = selectors[repeatOf[s]];
            const std::uint32_t length = result->dims[sel.counter];
            for (std::uint32_t i = 0; i < length; ++i)
                if (sel.table[i] >= extent) {
                    freeTables();
                    varfail::report(err, name, errIndexOutOfRange, entry);
                    return result;
                }
        } else {
            const std::uint32_t length = entry->dims[0];
            tables[s] = heap::allocArray<std::uint32_t>(length > 0 ? length : 1);
            if (!tables[s]) {
                freeTables();
                varfail::report(err, name, errMemory, nullptr);
                return result;
            }
            for (std::uint32_t i = 0; i < length; ++i)
                if (int code = checkIndex(entry->value->getRealAt(i), origin, extent, &tables[s][i])) {
                    freeTables();
                    varfail::report(err, name, code, entry);
                    return result;
                }
            sel.mode = Selector::list;
            sel.table = tables[s];
            sel.counter = next;
            result->dims[next++] = length;
        }
    }

    result->createValue(err);
    if (!result->value) {
        freeTables();
        return result;
    }

    // Walk the result, outermost dimension first; the last result dimension
    // runs innermost and fills one result leaf.
    std::uint32_t counters[kMaxDimensions] = {};
    std::uint32_t sourcePos[kMaxDimensions] = {};
    const int last = resultDims - 1;
    for (;;) {
        auto* resultLeaf = const_cast<qData*>(leafOf(result->value, resultDims, counters));
        for (std::uint32_t i = 0; i < result->dims[last]; ++i) {
            counters[last] = i;
            for (int s = 0; s < count; ++s) {
                const Selector& sel = selectors[s];
                sourcePos[s] = sel.mode == Selector::fixed  ? sel.position
                               : sel.mode == Selector::whole ? counters[sel.counter]
                                                             : sel.table[counters[sel.counter]];
            }
            resultLeaf->assignElementFrom(i, leafOf(source->value, count, sourcePos), sourcePos[count - 1]);
        }
        counters[last] = 0;
        int k = last - 1;
        while (k >= 0 && ++counters[k] == result->dims[k]) counters[k--] = 0;
        if (k < 0) break;
    }
    freeTables();
    return result;
}
