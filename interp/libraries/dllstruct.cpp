// Structure arguments of library calls. A structure parameter is the run of
// descriptors between two markers; the program passes one operand per
// member and then the structure variable, a boolean vector that holds the
// structure's bytes. Before the call the members are packed into those
// bytes (without alignment gaps; pointers take 8 bytes) and the library
// receives their address; after it the members are read back.
#include <cstring>

#include "core/runtime/errors.h"
#include "dllargs.h"
#include "interp/module/dllparams.h"
#include "interp/run/executor.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

int fail(qExecutor& ex, int code, const qVar* v) {
    ex.errorCode = code;
    ex.errorName = v ? v->reportName() : nullptr;
    return code;
}

bool isConstant(const qVar* v) { return v->kind == qVar::KIND_CONSTANT; }

bool isPointerMember(const qDllParamDesc& m) { return m.dims == 0 ? !m.byValue : m.size1 == 0; }

// Copies a text into a field of `size` bytes: its characters, then NULs to
// the end (a text as long as the field fills it without a NUL).
void putText(unsigned char* field, std::uint32_t size, const qString& text) {
    const std::size_t n = text.size() < size ? text.size() : size;
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, size - n);
}

// The characters of a field up to its first NUL, at most `size`.
qString fieldText(const unsigned char* field, std::uint32_t size) {
    const void* nul = std::memchr(field, 0, size);
    const std::size_t n = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - field) : size;
    return qString(reinterpret_cast<const char*>(field), n);
}

// The shape check of an inline array member: 0, or the error code.
int inlineShape(const qDllParamDesc& m, const qVar* v) {
    if (v->type == kTypeString) {
        if (m.dims == 1) return v->dimCount != 0 ? errDimension : 0;
        if (v->dimCount != 1) return errDimension;
        return v->dims && v->dims[0] == m.size1 ? 0 : errLengthMismatch;
    }
    if (m.dims == 1) {
        if (v->dimCount > 1) return errDimension;
        const std::uint32_t length = v->dimCount == 0 ? 1 : v->dims ? v->dims[0] : 0;
        return length == m.size1 ? 0 : errLengthMismatch;
    }
    if (v->dimCount != 2 || !v->dims) return errDimension;
    return v->dims[0] == m.size1 && v->dims[1] == (m.size2 ? m.size2 : 1) ? 0 : errLengthMismatch;
}

// The elements of a numeric inline array member (reals as C values,
// booleans as their bytes), copied into the structure's bytes or back into
// the variable. A matrix lies row after row.
int copyElements(qExecutor& ex, const qDllParamDesc& m, qVar* v, unsigned char* place, bool intoStructure) {
    const int t = m.cType;
    const bool boolean = v->type == kTypeBool;
    const std::size_t w = boolean ? 1 : static_cast<std::size_t>(dllargs::cWidth(t));
    auto copyRow = [&](void* row, std::uint32_t count, unsigned char* field) {
        if (boolean) {
            if (intoStructure)
                std::memcpy(field, row, count);
            else
                std::memcpy(row, field, count);
            return;
        }
        auto* doubles = static_cast<unsigned char*>(row);
        for (std::uint32_t e = 0; e < count; ++e) {
            double x;
            if (intoStructure) {
                std::memcpy(&x, doubles + 8 * std::size_t{e}, 8);
                dllargs::putC(field + e * w, t, x);
            } else {
                x = dllargs::getC(field + e * w, t);
                std::memcpy(doubles + 8 * std::size_t{e}, &x, 8);
            }
        }
    };
    if (m.dims == 1) {
        copyRow(v->value->getStorage(), m.size1, place);
        return 0;
    }
    const std::uint32_t columns = m.size2 ? m.size2 : 1;
    std::uint32_t rows = 0;
    void** table = dllargs::rowTable(v, &rows);
    if (!table || rows < m.size1) return fail(ex, errInternal, intoStructure ? v : nullptr);
    for (std::uint32_t r = 0; r < m.size1; ++r) copyRow(table[r], columns, place + std::size_t{r} * columns * w);
    return 0;
}

// An inline array member (size1 > 0) written into its bytes.
int writeInline(qExecutor& ex, const qDllParamDesc& m, qVar* v, unsigned char* place) {
    const int t = m.cType;
    const bool text = v->type == kTypeString && t <= ctype::uint8;
    const bool boolean = v->type == kTypeBool && t <= ctype::uint8;
    if (!text && !boolean && v->type != kTypeReal) return fail(ex, errType, v);
    if (const int code = inlineShape(m, v)) return fail(ex, code, v);
    if (v->conversionMark != 0) return fail(ex, errType, v);
    if (!text) return copyElements(ex, m, v, place, true);
    if (m.dims == 1) {
        putText(place, m.size1, v->value->getString());
    } else {
        const std::uint32_t columns = m.size2 ? m.size2 : 1;
        for (std::uint32_t r = 0; r < m.size1; ++r)
            putText(place + std::size_t{r} * columns, columns, v->value->getStringAt(r));
    }
    return 0;
}

// An inline array member read back from its bytes.
int readInline(qExecutor& ex, const qDllParamDesc& m, qVar* v, unsigned char* place) {
    if (const int code = inlineShape(m, v)) return fail(ex, code, nullptr);
    if (v->type != kTypeString) return copyElements(ex, m, v, place, false);
    if (m.dims == 1) {
        // The field's last byte counts as a NUL.
        v->value->setString(fieldText(place, m.size1 - 1));
    } else {
        const std::uint32_t columns = m.size2 ? m.size2 : 1;
        for (std::uint32_t r = 0; r < m.size1; ++r)
            v->value->setStringAt(r, fieldText(place + std::size_t{r} * columns, columns));
    }
    return 0;
}

}  // namespace

int qExecutor::packDllStructure(qDllCallWork& w, int* i) {
    const int last = *i;
    const std::uint32_t size = w.descs[last].size1;
    if (w.consumed > stack->topIndex()) {
        errorCode = errStack;
        errorName = w.callerName;
        return errStack;
    }
    qVar* s = stack->below(w.consumed++);
    if (!s || s->type != kTypeBoolVector) return fail(*this, errType, s);
    // The variable holds exactly the structure's bytes, whatever it held.
    if (!s->value || s->dimCount != 1 || !s->dims || s->dims[0] != size) {
        s->releaseValue();
        s->dimCount = 1;
        int err = 0;
        s->allocateDimensions(&err);
        if (s->dims) s->dims[0] = size;
        s->createValue(&err);
        if (err || !s->value) return fail(*this, err ? err : errMemory, s);
    }
    auto* base = static_cast<unsigned char*>(s->value->getStorage());
    if (!w.passAddress(last, base)) {
        errorCode = errStack;
        errorName = w.callerName;
        return errStack;
    }

    // The members from the last to the first, each below the one after it.
    std::uint64_t end = size;
    int j = last - 1;
    for (; j >= 1 && w.descs[j].structMember && w.descs[j].cType != ctype::structure; --j) {
        const qDllParamDesc& m = w.descs[j];
        const std::uint64_t bytes = dllMemberBytes(m);
        if (bytes > end) return fail(*this, errInternal, nullptr);
        end -= bytes;
        unsigned char* place = base + end;
        if (w.consumed > stack->topIndex()) {
            errorCode = errStack;
            errorName = w.callerName;
            return errStack;
        }
        qVar* v = stack->below(w.consumed++);
        if (!v) return fail(*this, errUndefinedVariable, nullptr);
        const int t = m.cType;
        if (t == 0 || t == ctype::pointer || t > ctype::structure) continue;  // nothing to write
        if (t == ctype::function) {
            void* address = dllargs::functionAddress(*this, v);
            if (!address) return fail(*this, errType, v);
            std::memcpy(place, &address, sizeof address);
            continue;
        }
        if (v->type == kTypeFunctionRef) return fail(*this, errType, v);
        if (!v->value) return fail(*this, errUndefinedVariable, v);
        if (t == ctype::complex128) {
            if (v->dimCount != 0) return fail(*this, errDimension, v);
            if (v->type != kTypeComplex) return fail(*this, errType, v);
            if (bytes == 16) {
                const double parts[2] = {static_cast<double>(v->value->getReal()),
                                         static_cast<double>(v->value->getImag())};
                std::memcpy(place, parts, sizeof parts);
            } else {
                void* address = v->value->getStorage();
                std::memcpy(place, &address, sizeof address);
            }
            continue;
        }
        if (m.dims == 0 && m.byValue) {
            if (v->dimCount != 0) return fail(*this, errDimension, v);
            if (v->type == kTypeReal) {
                dllargs::putC(place, t, dllargs::realValue(v));
            } else if (v->type == kTypeBool && t <= ctype::uint8) {
                *place = static_cast<unsigned char>(v->value->getBool());
            } else {
                return fail(*this, errType, v);
            }
        } else if (isPointerMember(m)) {
            void* address = nullptr;
            if (dllArgumentAddress(w, m, v, true, &address) != 0) return errorCode;
            std::memcpy(place, &address, sizeof address);
        } else if (writeInline(*this, m, v, place) != 0) {
            return errorCode;
        }
    }
    // The first marker ends the walk; without one the members run down to
    // the first parameter.
    *i = j >= 1 && w.descs[j].cType == ctype::structure && w.descs[j].structMember ? j : j + 1;
    return 0;
}

void qExecutor::unpackDllStructure(qDllCallWork& w, int* i, int* depth) {
    int j = *i;
    if (w.descs[j].cType == ctype::structure && w.descs[j].structMember) ++j;
    const int count = w.func.codeCount;
    // The structure's bytes, found through its variable (the operand after
    // the members).
    int members = 0;
    while (j + members < count && w.descs[j + members].structMember &&
           w.descs[j + members].cType != ctype::structure)
        ++members;
    qVar* s = *depth - members >= 0 ? stack->below(*depth - members) : nullptr;
    auto* base = s && s->value ? static_cast<unsigned char*>(s->value->getStorage()) : nullptr;

    std::uint64_t offset = 0;
    for (int n = 0; n < members && *depth >= 0; ++n, ++j) {
        const qDllParamDesc& m = w.descs[j];
        qVar* v = stack->below((*depth)--);
        const std::uint64_t bytes = dllMemberBytes(m);
        unsigned char* place = base ? base + offset : nullptr;
        offset += bytes;
        if (!v) continue;
        if (v->isTemporary()) {
            // A temporary is not read back, but it is not left converted.
            if (v->conversionMark != 0) dllargs::restoreDllArgument(v);
            continue;
        }
        const int t = m.cType;
        if (m.dims == 0 && isConstant(v)) continue;
        if (v->type == kTypeFunctionRef || t == 0 || t == ctype::pointer || t > ctype::structure) {
            if (t == ctype::function) v->markChanged();
            continue;
        }
        if (!place || !v->value) continue;
        if (t == ctype::complex128 || (m.dims == 0 && m.byValue)) {
            if (t == ctype::complex128 && v->type == kTypeComplex && bytes == 16) {
                double parts[2];
                std::memcpy(parts, place, sizeof parts);
                v->value->setReal(parts[0]);
                v->value->setImag(parts[1]);
            } else if (t == ctype::complex128) {
                void* stored = nullptr;
                std::memcpy(&stored, place, sizeof stored);
                if (stored != v->value->getStorage()) {
                    fail(*this, errInternal, nullptr);
                    return;
                }
            } else if (v->type == kTypeBool) {
                const char b = static_cast<char>(*place);
                v->value->setBool(&b);
            } else if (v->conversionMark == 0) {
                v->value->setReal(dllargs::getC(place, t));
            }
        } else if (isPointerMember(m)) {
            void* stored = nullptr;
            std::memcpy(&stored, place, sizeof stored);
            void* expected = nullptr;
            bool check = false;
            if (v->type == kTypeReal || v->type == kTypeComplex) {
                check = true;
                std::uint32_t rows = 0;
                expected = v->dimCount >= 2 ? dllargs::rowTable(v, &rows) : v->value->getStorage();
            } else if (v->type == kTypeBool && v->dimCount >= 2) {
                check = true;
                std::uint32_t rows = 0;
                expected = dllargs::rowTable(v, &rows);
            }
            if (check && stored != expected) {
                fail(*this, errInternal, nullptr);
                return;
            }
            if (v->conversionMark != 0 || v->type == kTypeString) dllargs::restoreDllArgument(v);
        } else {
            if (m.byValue) continue;  // passed as a copy: nothing comes back
            if (readInline(*this, m, v, place) != 0) return;
        }
        v->markChanged();
    }
    // The structure variable keeps what the library left in its bytes.
    if (j < count && w.descs[j].cType == ctype::structure && !w.descs[j].structMember && *depth >= 0) --(*depth);
    *i = j;
}
