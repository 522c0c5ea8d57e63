// The arguments of a call-back: where each entry of a description lies
// among the C arguments, the argument variables they are converted into
// before the function runs, and what is written back after it.
//
// On this platform each C argument is its own slot (libffi hands over their
// addresses): a scalar passed by value is the value itself, anything else
// an address (8 bytes). A structure is the address of its bytes, in which
// the members lie packed, each as wide as it would be as an argument (the
// walk that the library calls' structures use).
#include <cstring>
#include <new>

#include "callbacks.h"
#include "core/runtime/errors.h"
#include "core/runtime/heap.h"
#include "dllargs.h"
#include "interp/module/dllparams.h"
#include "interp/module/function.h"
#include "interp/run/executor.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace callbacks::args {

namespace {

using Entry = qBackFunc::Entry;

bool isMarker(const Entry& e) { return e.cType == ctype::structure; }
bool scalarByValue(const Entry& e) { return e.dims == 0 && e.byValue != 0 && ctype::isScalar(e.cType); }
std::uint32_t memberBytes(const Entry& e) {
    return static_cast<std::uint32_t>(scalarByValue(e) ? ctype::width(e.cType) : ctype::pointerWidth);
}

// Where a size of a vector or matrix entry comes from.
enum class Source { fixed, argument, global };

// The sources of the first and second size by the entry's size mode; false
// for a mode that has no meaning.
bool sourcesOf(const Entry& e, Source* first, Source* second) {
    const int mode = e.sizeMode;
    if (e.dims == 1) {
        // A vector has one size: any positive mode takes it from an
        // argument, any negative one from a global.
        *first = mode == 0 ? Source::fixed : mode > 0 ? Source::argument : Source::global;
        *second = Source::fixed;
        return mode >= -4 && mode <= 4;
    }
    switch (mode) {
        case 0: *first = Source::fixed, *second = Source::fixed; return true;
        case 1: *first = Source::argument, *second = Source::fixed; return true;
        case 2: *first = Source::argument, *second = Source::global; return true;
        case 3: *first = Source::argument, *second = Source::argument; return true;
        case 4: *first = Source::fixed, *second = Source::argument; return true;
        case -1: *first = Source::global, *second = Source::fixed; return true;
        case -2: *first = Source::global, *second = Source::argument; return true;
        case -3: *first = Source::global, *second = Source::global; return true;
        case -4: *first = Source::fixed, *second = Source::global; return true;
        default: return false;
    }
}

// The shape of an entry's argument variable: its type and, for an array,
// its dimension count (a char vector is one text, a char matrix a vector
// of texts).
struct Shape {
    int type = kTypeReal;
    int dimCount = 0;
};

Shape shapeOf(const Entry& e) {
    Shape s;
    const int dims = e.dims > 2 ? 2 : e.dims;
    s.dimCount = e.cType == ctype::int8 && dims > 0 ? dims - 1 : dims;
    s.type = e.cType == ctype::int8 && dims > 0 ? kTypeString : e.cType == ctype::complex128 && dims == 0 ? kTypeComplex : kTypeReal;
    return s;
}

// A new argument variable of the shape with extents n1 (and n2), or null
// with the code: 8 for a zero extent, 28 beyond the element limit, 36.
qVar* newVariable(const Shape& s, std::uint32_t n1, std::uint32_t n2, int* code) {
    if (s.dimCount >= 1 && (n1 == 0 || (s.dimCount == 2 && n2 == 0))) {
        *code = errDimension;
        return nullptr;
    }
    const long double elements = static_cast<long double>(s.dimCount >= 1 ? n1 : 1) * (s.dimCount == 2 ? n2 : 1);
    if (elements > qVar::kMaxElements) {
        *code = errCapacityExceeded;
        return nullptr;
    }
    auto* v = new qVar;
    if (!v) {
        *code = errMemory;
        return nullptr;
    }
    const std::uint32_t dims[2] = {n1, n2};
    int err = 0;
    v->makeWithShape(qVar::KIND_PLAIN, s.type, s.dimCount, dims, &err);
    if (isHardError(err) || !v->value || !v->value->isValid()) {
        delete v;
        *code = isHardError(err) ? err : errMemory;
        return nullptr;
    }
    v->flags = qVar::VAR_IN_TABLE;
    return v;
}

// The argument variable of entry i made anew (the old one goes); the code
// when it cannot be made, and the old one stays.
int replaceVariable(qBackFunc& d, int i, std::uint32_t n1, std::uint32_t n2) {
    int code = 0;
    qVar* v = newVariable(shapeOf(d.entries[i]), n1, n2, &code);
    if (!v) return code;
    delete d.argVars[i];
    d.argVars[i] = v;
    return 0;
}

// The argument variables of a description, each of its initial shape.
bool buildVariables(qBackFunc& d, int* err) {
    const auto count = static_cast<std::size_t>(d.entryCount);
    d.argVars = heap::allocArray<qVar*>(count);
    d.curSize1 = heap::allocArray<std::uint32_t>(count);
    d.curSize2 = heap::allocArray<std::uint32_t>(count);
    if (!d.argVars || !d.curSize1 || !d.curSize2) {
        *err = errMemory;
        return false;
    }
    for (int i = 1; i < d.entryCount; ++i) {
        const Entry& e = d.entries[i];
        if (isMarker(e)) continue;
        const Shape s = shapeOf(e);
        std::uint32_t n1 = e.size1, n2 = e.size2;
        if (e.sizeMode != 0 && s.dimCount == 1) {
            n1 = 1;
        } else if (e.sizeMode != 0 && s.dimCount == 2) {
            const int m = e.sizeMode < 0 ? -e.sizeMode : e.sizeMode;
            n1 = m == 4 ? e.size1 : 1;
            n2 = m == 1 ? e.size2 : 1;
        }
        d.argVars[i] = newVariable(s, n1, n2, err);
        if (!d.argVars[i]) return false;
    }
    return true;
}

// --- reading the C arguments ------------------------------------------------------------

// Where entry i's C value (or the address of its data) lies in this call;
// null inside a structure whose address is null.
const unsigned char* placeOf(const qBackFunc& d, int i, void** cArgs) {
    const qBackFunc::Place& p = d.places[i];
    if (p.arg >= 0) return static_cast<const unsigned char*>(cArgs[p.arg]);
    if (p.structArg < 0) return nullptr;
    const unsigned char* base = nullptr;
    std::memcpy(&base, cArgs[p.structArg], sizeof base);
    return base ? base + p.offset : nullptr;
}

void* addressAt(const unsigned char* at) {
    void* address = nullptr;
    if (at) std::memcpy(&address, at, sizeof address);
    return address;
}

// The name a conversion error gives: the parameter of the function.
const char* parameterName(const qExFunction* target, int param) {
    if (!target || !target->paramNames || !target->paramHasName || param > target->argCount) return nullptr;
    return target->paramHasName[param] ? target->paramNames[param].c_str() : nullptr;
}

// A size taken from the value of another argument or a global, truncated
// and kept within 32 bits (a negative one is 0).
std::uint32_t sizeFrom(const qVar* v) {
    if (!v || !v->value) return 0;
    const std::int64_t n = dllargs::truncated(dllargs::realValue(v));
    return n <= 0 ? 0u : n > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<std::uint32_t>(n);
}

// The lengths of entry i for this call; 0 or 26 (a global without value,
// named).
int sizesOf(qExecutor& ex, qBackFunc& d, int i) {
    const Entry& e = d.entries[i];
    Source first, second;
    sourcesOf(e, &first, &second);
    auto take = [&](Source s, std::uint32_t fixed, std::uint32_t* out) {
        if (s == Source::fixed) {
            *out = fixed;
        } else if (s == Source::argument) {
            *out = sizeFrom(d.argVars[fixed]);
        } else {
            const qVar* g = d.globals->vars[fixed];
            if (!g || !g->value) {
                ex.errorName = g ? g->reportName() : nullptr;
                return false;
            }
            *out = sizeFrom(g);
        }
        return true;
    };
    if (!take(first, e.size1, &d.curSize1[i]) || !take(second, e.size2, &d.curSize2[i])) return errUndefinedVariable;
    return 0;
}

// The characters at p up to the first NUL, at most `bound` of them when
// the bound is not 0.
qString textAt(const char* p, std::uint32_t bound) {
    if (!p) return qString();
    std::size_t n = 0;
    while ((bound == 0 || n < bound) && p[n]) ++n;
    return qString(p, n);
}

// Makes entry i's variable a real array of the call's lengths, resizing a
// vector in place when only its length differs.
int fitArray(qBackFunc& d, int i, int dimCount, std::uint32_t n1, std::uint32_t n2) {
    qVar* v = d.argVars[i];
    const bool same = v && v->type == kTypeReal && v->dimCount == dimCount && v->dims && v->value &&
                      v->value->isValid() && v->dims[0] == n1 && (dimCount == 1 || v->dims[1] == n2);
    if (same) return 0;
    if (v && dimCount == 1 && v->type == kTypeReal && v->dimCount == 1 && v->dims && v->value && v->value->isValid() &&
        n1 > 0 && n1 <= qVar::kMaxElements) {
        int err = 0;
        const std::uint32_t newDims[1] = {n1};
        v->value->resize(v->dims, newDims, &err);
        if (err == 0 && v->value->isValid()) {
            v->dims[0] = n1;
            return 0;
        }
    }
    return replaceVariable(d, i, n1, n2);
}

// Makes entry i's variable what its shape asks (a scalar, a text, a vector
// of n1 texts) unless it is that already.
int fitOther(qBackFunc& d, int i, std::uint32_t n1) {
    const Shape s = shapeOf(d.entries[i]);
    const qVar* v = d.argVars[i];
    const bool same = v && v->type == s.type && v->dimCount == s.dimCount && v->value && v->value->isValid() &&
                      (s.dimCount == 0 || (v->dims && v->dims[0] == n1));
    return same ? 0 : replaceVariable(d, i, n1, 1);
}

int convertEntry(qExecutor& ex, qBackFunc& d, int i, void** cArgs) {
    const Entry& e = d.entries[i];
    const int t = e.cType;
    const unsigned char* at = placeOf(d, i, cArgs);
    if (e.dims == 0) {
        if (int code = fitOther(d, i, 1)) return code;
        qVar* v = d.argVars[i];
        const unsigned char* from = scalarByValue(e) ? at : static_cast<const unsigned char*>(addressAt(at));
        if (ctype::isRealForm(t)) {
            v->value->setReal(from ? dllargs::getC(from, t) : 0.0);
        } else if (t == ctype::complex128) {
            double parts[2] = {0.0, 0.0};
            if (from) std::memcpy(parts, from, sizeof parts);
            v->value->setReal(parts[0]);
            v->value->setImag(parts[1]);
        } else {
            // An address passed as it is: the program sees the number.
            v->value->setReal(static_cast<double>(reinterpret_cast<std::uintptr_t>(addressAt(at))));
        }
        return 0;
    }
    if (int code = sizesOf(ex, d, i)) return code;
    const std::uint32_t n1 = d.curSize1[i], n2 = d.curSize2[i];
    const void* data = addressAt(at);
    if (t == ctype::int8) {
        // A text, or a vector of texts, read up to the first NUL (within the
        // length when the description gives one).
        if (e.dims == 1) {
            if (int code = fitOther(d, i, 1)) return code;
            d.argVars[i]->value->setString(textAt(static_cast<const char*>(data), n1));
            return 0;
        }
        if (int code = fitOther(d, i, n1)) return code;
        const auto* rows = static_cast<char* const*>(data);
        for (std::uint32_t k = 0; k < n1; ++k)
            d.argVars[i]->value->setStringAt(k, textAt(rows ? rows[k] : nullptr, n2));
        return 0;
    }
    if (t < ctype::uint8 || t > ctype::float64) {
        ex.errorName = nullptr;
        return errType;
    }
    const int w = dllargs::cWidth(t);
    if (e.dims == 1) {
        if (int code = fitArray(d, i, 1, n1, 1)) return code;
        double* out = d.argVars[i]->value->getRealBuffer();
        const auto* in = static_cast<const unsigned char*>(data);
        for (std::uint32_t k = 0; k < n1; ++k) out[k] = in ? dllargs::getC(in + static_cast<std::size_t>(w) * k, t) : 0.0;
        return 0;
    }
    if (int code = fitArray(d, i, 2, n1, n2)) return code;
    std::uint32_t rows = 0;
    auto** out = reinterpret_cast<double**>(dllargs::rowTable(d.argVars[i], &rows));
    const auto* in = static_cast<const unsigned char* const*>(data);
    for (std::uint32_t k = 0; k < n1 && out && k < rows; ++k) {
        const unsigned char* row = in ? in[k] : nullptr;
        for (std::uint32_t j = 0; j < n2; ++j)
            out[k][j] = row ? dllargs::getC(row + static_cast<std::size_t>(w) * j, t) : 0.0;
    }
    return 0;
}

// --- writing back ---------------------------------------------------------------------------

// The text copied into n bytes: its characters, then NULs up to n; no NUL
// when it fills them.
void putText(char* to, const qString& text, std::uint32_t n) {
    const std::size_t length = text.size() < n ? text.size() : n;
    std::memcpy(to, text.data(), length);
    if (length < n) std::memset(to + length, 0, n - length);
}

double elementOf(const qVar* v, std::uint32_t k) {
    if (const double* b = v->value->getRealBuffer()) return b[k];
    return static_cast<double>(v->value->getRealAt(k));
}

// Entry i written back. 0 to go on; otherwise the code, with *stop when
// the write-back ends here.
int writeEntry(qBackFunc& d, int i, void** cArgs, bool* stop) {
    const Entry& e = d.entries[i];
    const int t = e.cType;
    qVar* v = d.argVars[i];
    if (e.dims == 0) {
        if (e.byValue && scalarByValue(e)) return 0;
        void* to = addressAt(placeOf(d, i, cArgs));
        if (!to || !ctype::isScalar(t)) return 0;
        if (!v || !v->value) {
            // Lost its value: a new scalar takes its place for later calls.
            replaceVariable(d, i, 1, 1);
            return errUndefinedVariable;
        }
        if (v->dimCount != 0) {
            *stop = true;
            return errDimension;
        }
        if (t == ctype::complex128) {
            const double parts[2] = {static_cast<double>(v->value->getReal()),
                                     v->type == kTypeComplex ? static_cast<double>(v->value->getImag()) : 0.0};
            std::memcpy(to, parts, sizeof parts);
        } else {
            dllargs::putC(to, t, dllargs::realValue(v));
        }
        return 0;
    }
    if (e.byValue || !ctype::isRealForm(t)) return 0;
    void* to = addressAt(placeOf(d, i, cArgs));
    const std::uint32_t n1 = d.curSize1[i], n2 = d.curSize2[i];
    // A variable that no longer fits is made anew for later calls, and the
    // write-back ends.
    auto misfit = [&](int code) {
        replaceVariable(d, i, n1, n2);
        *stop = code != 0;
        return code;
    };
    const int wanted = t == ctype::int8 ? e.dims - 1 : (e.dims > 2 ? 2 : e.dims);
    if (!v || !v->value) return misfit(errUndefinedVariable);
    if (t == ctype::int8 && e.dims == 1) {
        if (v->dimCount != 0) return misfit(errDimension);
        if (to) putText(static_cast<char*>(to), v->value->getString(), n1);
        return 0;
    }
    if (t == ctype::int8) {
        if (v->dimCount != 1 || !v->dims) return misfit(errDimension);
        if (v->dims[0] < n1) return misfit(errLengthMismatch);
        auto** rows = static_cast<char**>(to);
        for (std::uint32_t k = 0; k < n1 && rows; ++k)
            if (rows[k]) putText(rows[k], v->value->getStringAt(k), n2);
        return 0;
    }
    const int w = dllargs::cWidth(t);
    if (wanted == 1) {
        if (v->dimCount == 0 || !v->dims) return misfit(errDimension);
        if (v->dims[0] < n1) return misfit(errLengthMismatch);
        // Grown more dimensions, but long enough: made anew, no error.
        if (v->dimCount != 1) return misfit(0);
        auto* out = static_cast<unsigned char*>(to);
        for (std::uint32_t k = 0; k < n1 && out; ++k) dllargs::putC(out + static_cast<std::size_t>(w) * k, t, elementOf(v, k));
        return 0;
    }
    if (v->dimCount < 2 || !v->dims) return misfit(errDimension);
    std::uint32_t rows = 0;
    auto** in = reinterpret_cast<double**>(dllargs::rowTable(v, &rows));
    if (!in || rows < n1 || v->dims[v->dimCount - 1] < n2) return misfit(errLengthMismatch);
    auto** out = static_cast<unsigned char**>(to);
    for (std::uint32_t k = 0; k < n1 && out; ++k)
        for (std::uint32_t j = 0; j < n2 && out[k]; ++j) dllargs::putC(out[k] + static_cast<std::size_t>(w) * j, t, in[k][j]);
    return 0;
}

}  // namespace

namespace {

// The places of the entries and the C signature; false for a size that
// names nothing (or no memory, 36).
bool placeEntries(qBackFunc& d, int* err) {
    const int count = d.entryCount;
    d.places = heap::allocArray<qBackFunc::Place>(static_cast<std::size_t>(count));
    d.argCodes = heap::allocArray<std::uint8_t>(static_cast<std::size_t>(count));
    if (!d.places || !d.argCodes) {
        *err = errMemory;
        return false;
    }
    for (int i = 0; i < count; ++i) new (&d.places[i]) qBackFunc::Place;
    // The walk over the entries: outside a structure each entry is a C
    // argument; an opening marker's argument is the structure's address,
    // and the members that follow lie in its bytes until a marker closes it
    // (structures do not nest).
    int arg = 0;
    int structArg = -1;
    std::uint64_t offset = 0;
    for (int i = 1; i < count; ++i) {
        const Entry& e = d.entries[i];
        qBackFunc::Place& p = d.places[i];
        if (isMarker(e)) {
            if (structArg >= 0 || e.byValue) {
                structArg = -1;
                continue;
            }
            p.arg = static_cast<std::int16_t>(arg);
            d.argCodes[arg++] = ctype::pointer;
            structArg = p.arg;
            offset = 0;
            continue;
        }
        if (structArg >= 0) {
            if (offset > 0xFFFFFFFFull) return false;
            p.structArg = static_cast<std::int16_t>(structArg);
            p.offset = static_cast<std::uint32_t>(offset);
            offset += memberBytes(e);
        } else {
            p.arg = static_cast<std::int16_t>(arg);
            d.argCodes[arg++] = scalarByValue(e) ? e.cType : ctype::pointer;
        }
        // Sizes may name an argument entry (not a marker) or a global.
        if (e.dims == 0) continue;
        Source first, second;
        if (!sourcesOf(e, &first, &second)) return false;
        const int globals = d.globals ? d.globals->varCount : 0;
        auto valid = [&](Source s, std::uint32_t ref) {
            if (s == Source::argument)
                return ref >= 1 && ref < static_cast<std::uint32_t>(count) && !isMarker(d.entries[ref]);
            if (s == Source::global) return d.globals && d.globals->vars && ref < static_cast<std::uint32_t>(globals);
            return true;
        };
        if (!valid(first, e.size1) || !valid(second, e.size2)) return false;
    }
    d.argCodeCount = static_cast<std::int16_t>(arg);
    return true;
}

// What prepare() made, given back after a failure (a later link tries
// again).
void forget(qBackFunc& d) {
    heap::free(d.places);
    heap::free(d.argCodes);
    if (d.argVars)
        for (int i = 0; i < d.entryCount; ++i) delete d.argVars[i];
    heap::free(d.argVars);
    heap::free(d.curSize1);
    heap::free(d.curSize2);
    d.places = nullptr;
    d.argCodes = nullptr;
    d.argCodeCount = 0;
    d.argVars = nullptr;
    d.curSize1 = d.curSize2 = nullptr;
}

}  // namespace

bool prepare(qBackFunc& d, int* err) {
    if (placeEntries(d, err) && buildVariables(d, err)) return true;
    forget(d);
    return false;
}

qBackFunc* sharingCopy(const qBackFunc& model) {
    auto* copy = new qBackFunc;
    if (!copy) return nullptr;
    copy->origin = qBackFunc::sharingCopy;
    copy->entryCount = model.entryCount;
    copy->paramCount = model.paramCount;
    copy->entries = model.entries;
    copy->places = model.places;
    copy->argCodes = model.argCodes;
    copy->argCodeCount = model.argCodeCount;
    copy->globals = model.globals;
    int err = 0;
    if (!buildVariables(*copy, &err)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int convert(qExecutor& ex, qBackFunc& d, void** cArgs, const qExFunction* target) {
    int param = 0;
    for (int i = 1; i < d.entryCount; ++i) {
        if (isMarker(d.entries[i])) continue;
        ++param;
        ex.errorName = nullptr;
        int code = convertEntry(ex, d, i, cArgs);
        if (code == 0 && !ex.stack->push(d.argVars[i], &code)) code = errStack;
        if (code != 0) {
            if (code == errMemory || code == errStack)
                ex.errorName = nullptr;
            else if (code != errUndefinedVariable || !ex.errorName)
                ex.errorName = parameterName(target, param);
            return code;
        }
    }
    return 0;
}

int writeBack(qExecutor& ex, qBackFunc& d, void** cArgs) {
    int first = 0;
    bool stop = false;
    for (int i = 1; i < d.entryCount && !stop; ++i) {
        if (isMarker(d.entries[i])) continue;
        const int code = writeEntry(d, i, cArgs, &stop);
        if (code != 0 && first == 0) {
            first = code;
            ex.errorName = nullptr;
        }
    }
    return first;
}

}  // namespace callbacks::args
