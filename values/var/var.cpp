// The variable record's own life: allocation, shaping, making and dropping
// its value, copying and moving.
#include "var.h"

#include <cassert>
#include <cstring>
#include <typeinfo>

#include "core/runtime/heap.h"
#include "values/bool/boolarray.h"
#include "values/bool/qbool.h"
#include "values/complex/complex.h"
#include "values/complex/complexarray.h"
#include "values/data/dataarray.h"
#include "values/data/dataarray_leaves.h"
#include "values/file/datafile.h"
#include "values/real/qreal.h"
#include "values/real/realarray.h"
#include "values/string/str.h"
#include "values/string/strarray.h"
#include "values/typecodes.h"

qVar::StubReleaser qVar::releaseCallbackStub = nullptr;

// The constructor sets every field: the record is not cleared first.
void* qVar::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes, false); }

void qVar::operator delete(void* p) noexcept { heap::free(p); }

namespace {

// A heap copy of count extents; null for none (or when the heap refuses,
// which the caller tells apart by count).
std::uint32_t* copyList(const std::uint32_t* list, int count) {
    if (count <= 0 || !list) return nullptr;
    auto* copy = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(count), false);
    if (copy) std::memcpy(copy, list, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
    return copy;
}

// The value of a scalar of the type, or null for a type without a class.
qData* makeScalar(int type) {
    switch (type) {
        case kTypeString: return new qStr();
        case kTypeBool: return new qBool(0);
        case kTypeReal: return new qReal(0.0);
        case kTypeComplex: return new qComplex(0.0, 0.0);
        default: return nullptr;
    }
}

qData* makeVector(int type, std::uint32_t count) {
    switch (type) {
        case kTypeString: return new qStrArray(count, true);
        case kTypeBool:
        case kTypeBoolVector: return new qBoolArray(count);
        case kTypeReal: return new qRealArray(count);
        case kTypeComplex: return new qComplexArray(count);
        default: return nullptr;
    }
}

void destroyValue(qData* value, const std::uint32_t* dims) {
    if (!value) return;
    value->release(dims);
    delete value;
}

}  // namespace

qVar::~qVar() {
    heap::free(name);
    name = nullptr;
    if (type == kTypeFunctionRef) releaseFunctionReference();
    releaseValue();
}

void qVar::releaseFunctionReference() {
    if (dims && dimCount > kRefEntryWord && dims[kRefEntryWord] != 0 && releaseCallbackStub)
        releaseCallbackStub(dims[kRefEntryWord], this);
    heap::free(dims);
    dims = nullptr;
}

void qVar::clearFields() {
    flags = 0;
    kind = KIND_UNSET;
    type = 0;
    dimCount = 0;
    conversionMark = 0;
    name = nullptr;
    displayName = nullptr;
    dims = nullptr;
    value = nullptr;
}

// --- shaping --------------------------------------------------------------------------------------

qVar* qVar::makeShapedLike(const qVar* source, int typeCode, int* err) {
    clearFields();
    if (!source) {
        kind = KIND_PLAIN;
        type = kTypeReal;
        return this;
    }
    kind = (isNumericType(typeCode) && source->kind == KIND_MATRIX) ? KIND_MATRIX : KIND_PLAIN;
    type = static_cast<std::uint8_t>(typeCode);
    dimCount = source->dimCount;
    if (dimCount > 0) {
        dims = copyList(source->dims, dimCount);
        if (!dims) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return this;
        }
    }
    createValue(err);
    return this;
}

qVar* qVar::makeShapedAsMax(const qVar* source, int typeCode, const std::uint32_t* otherDims, int* err) {
    clearFields();
    if (!source) {
        kind = KIND_PLAIN;
        type = kTypeReal;
        return this;
    }
    kind = (isNumericType(source->type) && source->kind == KIND_MATRIX) ? KIND_MATRIX : KIND_PLAIN;
    type = static_cast<std::uint8_t>(typeCode);
    dimCount = source->dimCount;
    if (dimCount > 0) {
        dims = copyList(source->dims, dimCount);
        if (!dims) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return this;
        }
        if (otherDims)
            for (int k = 0; k < dimCount; ++k)
                if (otherDims[k] > dims[k]) dims[k] = otherDims[k];
    }
    createValue(err);
    return this;
}

qVar* qVar::makeWithShape(int kindCode, int typeCode, int count, const std::uint32_t* list, int* err) {
    clearFields();
    kind = static_cast<std::uint8_t>(kindCode);
    type = static_cast<std::uint8_t>(typeCode);
    dimCount = static_cast<std::int8_t>(count);
    if (count > 0) {
        dims = copyList(list, count);
        if (!dims) {
            valueerror::store(err, list ? valueerror::kMemoryAllocationFailed : valueerror::kDimensionError);
            return this;
        }
    }
    createValue(err);
    return this;
}

void qVar::allocateDimensions(int* err) {
    heap::free(dims);
    dims = nullptr;
    if (dimCount <= 0) return;
    dims = heap::allocArray<std::uint32_t>(static_cast<std::size_t>(dimCount), false);
    if (!dims) valueerror::store(err, valueerror::kMemoryAllocationFailed);
}

// --- the value ------------------------------------------------------------------------------------

#ifndef NDEBUG
void qVar::checkScalarClass() const {
    if (type == kTypeReal && dimCount == 0 && value) assert(typeid(*value) == typeid(qReal));
}
#endif

void qVar::createValue(int* err) {
    if (valueerror::stops(err)) return;
    value = nullptr;
    qData* made = nullptr;
    if (dimCount == 0) {
        made = makeScalar(type);
    } else {
        // A list is needed for every dimension; a missing one or a zero
        // extent is a dimension error, and nothing is made.
        if (dimCount < 0 || dimCount > kMaxDimensions || !dims) {
            valueerror::store(err, valueerror::kDimensionError);
            return;
        }
        for (int k = 0; k < dimCount; ++k)
            if (dims[k] == 0) {
                valueerror::store(err, valueerror::kDimensionError);
                return;
            }
        if (dimCount == 1) {
            made = makeVector(type, dims[0]);
        } else if (dataleaf::hasLeafClass(type)) {
            auto* nested = new qDataArray(dims[0]);
            if (nested && nested->isValid()) {
                value = nested;
                nested->build(dims, static_cast<std::uint32_t>(dimCount), type, err);
            } else {
                made = nested;
            }
        }
    }
    if (!value) {
        if (made && made->isValid())
            value = made;
        else
            delete made;
    }
    if (!value) valueerror::store(err, valueerror::kMemoryAllocationFailed);
    if (valueerror::stops(err)) releaseValue();
    checkScalarClass();
}

void qVar::releaseValue() {
    destroyValue(value, dims);
    value = nullptr;
    if (type != kTypeFunctionRef) {
        heap::free(dims);
        dims = nullptr;
    }
    markChanged();
}

void qVar::zeroValue() {
    if (value) value->clear(dims);
    markChanged();
}

// --- the bytes a value holds ----------------------------------------------------------------------

namespace {

// The characters a string record holds in itself (the C++ library's room
// for short texts); a longer text takes a block of its own.
constexpr std::size_t textInRecord = 15;

std::uint64_t block(std::uint64_t bytes) { return bytes + heap::blockOverhead; }

std::uint64_t textBytes(const qString& text) {
    return text.capacity() > textInRecord ? block(text.capacity() + 1) : 0;
}

std::uint64_t textsBytes(const qString* texts, std::uint64_t n) {
    std::uint64_t bytes = 0;
    for (std::uint64_t i = 0; i < n; ++i) bytes += textBytes(texts[i]);
    return bytes;
}

// The blocks of a flat string array of n elements, without its texts.
std::uint64_t textArrayBytes(std::uint64_t n) { return block(sizeof(qStrArray)) + block(n * sizeof(qString)); }

// The elements a flat array's buffer holds: its count n, or more when it
// keeps spare room to grow into.
template <class Array>
std::uint64_t roomOf(const qData* v, std::uint64_t n) {
    const auto* a = dynamic_cast<const Array*>(v);
    return a && a->room() > n ? a->room() : n;
}

// A flat array of n elements of the type (a leaf of a nested array too).
std::uint64_t flatBytes(const qData* v, int type, std::uint64_t n) {
    switch (type) {
        case kTypeReal: return block(sizeof(qRealArray)) + block(roomOf<qRealArray>(v, n) * sizeof(double));
        case kTypeComplex:
            return block(sizeof(qComplexArray)) + 2 * block(roomOf<qComplexArray>(v, n) * sizeof(double));
        case kTypeString: {
            const qString* texts = v ? v->getStringBuffer() : nullptr;
            return textArrayBytes(n) + (texts ? textsBytes(texts, n) : 0);
        }
        default: return block(sizeof(qBoolArray)) + block(roomOf<qBoolArray>(v, n));
    }
}

// A nested array of `depth` dimensions (2 or more) over dims: its element
// slots, the arrays under them and their leaves. Leaves of one shape take
// the same bytes but for their texts (and the spare room a row may keep,
// which the first row stands for), so only string leaves are each walked.
std::uint64_t nestedBytes(const qData* v, int type, const std::uint32_t* dims, int depth) {
    qData* const* elements = v ? v->getElementBuffer() : nullptr;
    const std::uint64_t n = dims[0];
    std::uint64_t bytes = block(sizeof(qDataArray)) + block(n * sizeof(qData*));
    const auto below = [&](std::uint64_t i) {
        const qData* e = elements ? elements[i] : nullptr;
        return depth > 2 ? nestedBytes(e, type, dims + 1, depth - 1) : flatBytes(e, type, dims[1]);
    };
    if (type != kTypeString) return n > 0 ? bytes + n * below(0) : bytes;
    for (std::uint64_t i = 0; i < n; ++i) bytes += below(i);
    return bytes;
}

}  // namespace

std::uint64_t qVar::heldBytes() const {
    if (!value || type == kTypeFunctionRef) return 0;
    const std::uint64_t dimBytes = dims && dimCount > 0 ? block(static_cast<std::uint64_t>(dimCount) * sizeof(*dims)) : 0;
    if (dimCount <= 0 || !dims) {
        switch (type) {
            case kTypeString: return block(sizeof(qStr)) + textBytes(value->getString());
            case kTypeDataFile: return block(sizeof(qDataFile));
            case kTypeComplex: return block(sizeof(qComplex));
            case kTypeReal: return block(sizeof(qReal));
            default: return block(sizeof(qBool));
        }
    }
    if (dimCount == 1)
        return dimBytes + (type == kTypeString ? textArrayBytes(dims[0]) + vectorTextBytes() : flatBytes(value, type, dims[0]));
    // The outermost array keeps a table of its leaves' buffers, and one of
    // their imaginary parts when complex.
    std::uint64_t leaves = 1;
    for (int k = 0; k + 1 < dimCount; ++k) leaves *= dims[k];
    const std::uint64_t tables = (type == kTypeComplex ? 2 : 1) * block(leaves * sizeof(double*));
    return dimBytes + tables + nestedBytes(value, type, dims, dimCount);
}

void (*qVar::textsWalked)() = nullptr;

std::uint64_t qVar::vectorTextBytes() const {
    const qString* texts = value->getStringBuffer();
    if (!texts) return 0;
    // Only a vector of texts has a buffer of texts.
    assert(dynamic_cast<const qStrArray*>(value) && "a buffer of texts outside a vector of texts");
    const auto* array = static_cast<const qStrArray*>(value);
    // A temporary is changed in place by the ops without a word: its count
    // is never kept.
    const bool keeps = !isTemporary();
    std::uint64_t kept = 0;
    if (keeps && !(flags & VAR_TEXTS_UNCOUNTED) && array->keptTextBytes(&kept)) {
        assert(kept == textsBytes(texts, dims[0]) && "a text array changed without its record saying so");
        return kept;
    }
    if (textsWalked) textsWalked();
    const std::uint64_t bytes = textsBytes(texts, dims[0]);
    if (keeps) {
        array->keepTextBytes(bytes);
        flags &= static_cast<std::uint8_t>(~VAR_TEXTS_UNCOUNTED);
    }
    return bytes;
}

// --- comparing, copying, moving -------------------------------------------------------------------

int qVar::shapeDiffers(const qVar* a, const qVar* b) {
    if (a->dimCount != b->dimCount) return 1;
    if (a->dimCount <= 0) return 0;
    if (!a->dims || !b->dims) return a->dims != b->dims;
    for (int k = 0; k < a->dimCount; ++k)
        if (a->dims[k] != b->dims[k]) return 1;
    return 0;
}

void qVar::copyFrom(const qVar* source, int* err) {
    // A copy of itself is what the record already holds.
    if (source == this) {
        if (kind == KIND_CONSTANT) kind = KIND_PLAIN;
        return;
    }
    if (type == kTypeFunctionRef) releaseFunctionReference();
    releaseValue();
    heap::free(dims);
    dims = nullptr;
    kind = source->kind == KIND_CONSTANT ? KIND_PLAIN : source->kind;
    type = source->type;
    dimCount = source->dimCount;
    if (valueerror::stops(err)) return;
    if (dimCount > 0 && source->dims) {
        dims = copyList(source->dims, dimCount);
        if (!dims) {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return;
        }
    }
    if (source->value)
        value = source->value->cloneDeep(dims, static_cast<std::uint32_t>(dimCount > 0 ? dimCount : 0), type, err);
    checkScalarClass();
}

qVar* qVar::clone(int* err) const {
    auto* copy = new qVar();
    if (!copy) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return nullptr;
    }
    if (value && value->isValid())
        copy->copyFrom(this, err);
    else
        copy->type = type;
    if (*err == valueerror::kMemoryAllocationFailed) {
        delete copy;
        return nullptr;
    }
    return copy;
}

void qVar::moveFrom(qVar* source) {
    if (source == this) return;
    if (type == kTypeFunctionRef) releaseFunctionReference();
    releaseValue();
    heap::free(dims);
    kind = source->kind;
    type = source->type;
    dimCount = source->dimCount;
    dims = source->dims;
    value = source->value;
    source->dims = nullptr;
    source->value = nullptr;
    source->dimCount = 0;
    heap::free(source->name);
    source->name = nullptr;
    source->displayName = nullptr;
    checkScalarClass();
}

void qVar::takeResult(qVar* source) {
    kind = source->kind;
    type = source->type;
    dimCount = source->dimCount;
    dims = source->dims;
    value = source->value;
    displayName = source->name;
    flags |= VAR_TEXTS_UNCOUNTED;
    source->dims = nullptr;
    source->value = nullptr;
    checkScalarClass();
}

// --- text -----------------------------------------------------------------------------------------

void qVar::parseFromString(const char* text) {
    if (!value) return;
    value->parseText(dims, qString(text ? text : ""));
    markChanged();
}

void qVar::formatToStream(std::ostream& stream, const int* setting, const double* zeroThreshold) const {
    if (value) value->formatToStream(dims, stream, setting, zeroThreshold);
}
