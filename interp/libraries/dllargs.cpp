/*
 * Moves real, string and function values between the interpreter's form and the C form that a
 * library sees. The doubles of a real variable are converted inside their own storage, and
 * conversionMark records the C type they now have; while it is nonzero, the storage must be read
 * as that type. restoreDllArgument turns the numbers back into doubles and clears the mark, or
 * brings string lengths up to date. Function references become addresses, and qDllCallWork fills
 * its argument list from the last place to the first.
 */
#include "dllargs.h"

#include <cmath>
#include <cstring>

#include "callbacks.h"
#include "core/runtime/errors.h"
#include "interp/module/dllparams.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/run/executor.h"
#include "values/data/dataarray.h"
#include "values/value/qdata.h"
#include "values/string/strarray.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace dllargs {

std::int64_t truncated(double x) {
    // 2^63: the first value beyond the range of a 64-bit integer.
    constexpr double limit = 9223372036854775808.0;
    // Written so that NaN fails the test too: casting NaN or an out-of-range double to an integer
    // is undefined.
    if (!(x > -limit && x < limit)) return INT64_MIN;
    return static_cast<std::int64_t>(x);
}

int cWidth(int t) { return ctype::isRealForm(t) ? ctype::width(static_cast<std::uint8_t>(t)) : 0; }

// Integers pass through 64 bits and keep their low bits: 300.7 becomes 300 and is stored in a byte
// as 44. A value out of range for truncated() arrives as INT64_MIN, whose low 32 bits are zero, so
// 0 is stored.
void putC(void* p, int t, double x) {
    switch (t) {
        case ctype::int8: case ctype::uint8: {
            const auto b = static_cast<std::uint8_t>(truncated(x));
            std::memcpy(p, &b, 1);
            break;
        }
        case ctype::int16: case ctype::uint16: {
            const auto h = static_cast<std::uint16_t>(truncated(x));
            std::memcpy(p, &h, 2);
            break;
        }
        case ctype::int32: case ctype::uint32: {
            const auto w = static_cast<std::uint32_t>(truncated(x));
            std::memcpy(p, &w, 4);
            break;
        }
        case ctype::float32: {
            const auto f = static_cast<float>(x);
            std::memcpy(p, &f, 4);
            break;
        }
        case ctype::float64: std::memcpy(p, &x, 8); break;
        default: break;
    }
}

// The type code decides the sign: the byte 0xFF reads as -1 for int8 and 255 for uint8.
double getC(const void* p, int t) {
    switch (t) {
        case ctype::int8: { std::int8_t v; std::memcpy(&v, p, 1); return v; }
        case ctype::uint8: { std::uint8_t v; std::memcpy(&v, p, 1); return v; }
        case ctype::int16: { std::int16_t v; std::memcpy(&v, p, 2); return v; }
        case ctype::uint16: { std::uint16_t v; std::memcpy(&v, p, 2); return v; }
        case ctype::int32: { std::int32_t v; std::memcpy(&v, p, 4); return v; }
        case ctype::uint32: { std::uint32_t v; std::memcpy(&v, p, 4); return v; }
        case ctype::float32: { float v; std::memcpy(&v, p, 4); return v; }
        case ctype::float64: { double v; std::memcpy(&v, p, 8); return v; }
        default: return 0.0;
    }
}

// For codes below float32, 1 and 2 both give 1, and 3 and 4 both give 2, so each such pair counts
// as one family.
bool sameFamily(int a, int b) {
    return a == b || (a < ctype::float32 && b < ctype::float32 && (a + 1) / 2 == (b + 1) / 2);
}

double realValue(const qVar* v) {
    if (!v || !v->value) return 0.0;
    // A marked scalar no longer holds a double, so its C value is read straight from the storage.
    if (v->conversionMark != 0 && v->dimCount == 0 && v->type == kTypeReal)
        return getC(v->value->getStorage(), v->conversionMark);
    return static_cast<double>(v->value->getReal());
}

void** rowTable(qVar* v, std::uint32_t* rows) {
    *rows = 0;
    auto* array = v && v->dimCount >= 2 ? dynamic_cast<qDataArray*>(v->value) : nullptr;
    if (!array || !array->leafRealTable()) return nullptr;
    // The count and the returned table are read only after the leaf buffers have been collected
    // again.
    array->recollectLeafBuffers(v->dims);
    *rows = array->leafCount();
    return reinterpret_cast<void**>(array->leafRealTable());
}

char** textTable(qVar* v, int* err) {
    if (!v || !v->value || v->type != kTypeString || v->dimCount < 1 || !v->dims) return nullptr;
    if (v->dimCount == 1) {
        auto* texts = dynamic_cast<qStrArray*>(v->value);
        if (!texts) return nullptr;
        // Arrays made as copies carry no table; one is made the first time
        // a library is given the array.
        if (!texts->charTable()) texts->resizeDeep(v->dims, v->dims, 1, kTypeString, err);
        return texts->charTable();
    }
    std::uint32_t rows = 0;
    auto** table = rowTable(v, &rows);
    return reinterpret_cast<char**>(table);
}

namespace {

// Each flat piece of a value: the value itself with its element count, or
// every row of an array of more dimensions.
template <class F>
void forEachRow(qData* value, const std::uint32_t* dims, int dimCount, F&& f) {
    if (!value) return;
    if (dimCount <= 1) {
        f(value, dimCount == 1 && dims ? dims[0] : 1u);
        return;
    }
    for (std::uint32_t r = 0; r < dims[0]; ++r) forEachRow(value->getElementAt(r), dims + 1, dimCount - 1, f);
}

// Runs upward because the elements shrink or keep their size: with 4-byte results, element 1 moves
// from bytes 8-15 to 4-7, which have already been read. Running downward would overwrite doubles
// not yet converted.
void toC(void* p, std::uint32_t count, int t) {
    auto* bytes = static_cast<unsigned char*>(p);
    const int w = cWidth(t);
    for (std::uint32_t i = 0; i < count; ++i) {
        double x;
        std::memcpy(&x, bytes + 8 * static_cast<std::size_t>(i), 8);
        putC(bytes + static_cast<std::size_t>(w) * i, t, x);
    }
}

// The reverse of toC must run downward: with 4-byte elements, element 2 grows from bytes 8-11 to
// 16-23, while elements 0 and 1 still wait below byte 8.
void fromC(void* p, std::uint32_t count, int t) {
    auto* bytes = static_cast<unsigned char*>(p);
    const int w = cWidth(t);
    for (std::uint32_t i = count; i-- > 0;) {
        const double x = getC(bytes + static_cast<std::size_t>(w) * i, t);
        std::memcpy(bytes + 8 * static_cast<std::size_t>(i), &x, 8);
    }
}

// Every flat piece of a real variable's storage with its element count.
template <class F>
void forEachStorage(qVar* v, F&& f) {
    if (v->dimCount <= 1) {
        f(v->value->getStorage(), v->dimCount == 1 && v->dims ? v->dims[0] : 1u);
        return;
    }
    std::uint32_t rows = 0;
    void** table = rowTable(v, &rows);
    const std::uint32_t length = v->dims ? v->dims[v->dimCount - 1] : 0;
    for (std::uint32_t r = 0; table && r < rows; ++r) f(table[r], length);
}

void syncTexts(qVar* v) {
    forEachRow(v->value, v->dims, v->dimCount, [](qData* piece, std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            qString& text = piece->getStringAt(i);
            // Ends each text at its recorded size before syncLength runs, even if the library
            // overwrote the terminator.
            text.data()[text.size()] = '\0';
        }
    });
    v->value->syncLength(v->dims);
}

}  // namespace

// The variable must have a value, since its storage is reached without a check.
int convertInPlace(qVar* v, int t) {
    // A variable passed twice is converted once, as a second pass would misread C values as
    // doubles. The first mark stays, so it also decides the sign when the values are restored.
    if (v->conversionMark != 0) return sameFamily(v->conversionMark, t) ? 0 : errType;
    forEachStorage(v, [t](void* p, std::uint32_t count) {
        if (p) toC(p, count, t);
    });
    v->conversionMark = static_cast<std::uint8_t>(t);
    return 0;
}

void restoreDllArgument(qVar* v) {
    if (!v->value) {
        v->conversionMark = 0;
        return;
    }
    if (v->conversionMark != 0) {
        const int t = v->conversionMark;
        forEachStorage(v, [t](void* p, std::uint32_t count) {
            if (p) fromC(p, count, t);
        });
        // With the mark cleared, restoring the same variable again does not widen its numbers
        // twice.
        v->conversionMark = 0;
    }
    if (v->type == kTypeString) syncTexts(v);
}

void zeroConverted(qVar* v) {
    v->zeroValue();
    // Without this, a later restore would treat the zeroed value as C data.
    v->conversionMark = 0;
}

void* functionAddress(qExecutor& ex, const qVar* ref) {
    if (!ref || ref->type != kTypeFunctionRef || !ref->dims || ref->dimCount < 2) return nullptr;
    // A program function: the entry of its call-back.
    if (void* entry = callbacks::entryAddress(ref->dims[qVar::kRefEntryWord])) return entry;
    qExModule* m = ex.module;
    const std::uint32_t target = ref->dims[1];
    if (!m || target >= static_cast<std::uint32_t>(m->procCount) || !m->procs[target]) return nullptr;
    qExFunction* p = m->procs[target];
    // A bound procedure is followed one step, to the module and index that it names.
    if (p->boundIndex >= 0 && p->boundModule) {
        qExModule* bound = p->boundModule;
        if (p->boundIndex >= bound->procCount || !bound->procs[p->boundIndex]) return nullptr;
        p = bound->procs[p->boundIndex];
    }
    return p->isDll() && p->dllFunc.callerPops >= 0 ? p->dllFunc.entry : nullptr;
}

}  // namespace dllargs

// Places are stored from the back, so the caller must pass the last argument first. Type codes
// outside int8 to pointer take no place.
void qDllCallWork::pass(int i, void* place) {
    const int cType = func.typeCodes[i];
    if (cType >= ctype::int8 && cType <= ctype::pointer && nextArg > 0) args[--nextArg] = place;
}

bool qDllCallWork::passAddress(int i, void* address) {
    const int cType = func.typeCodes[i];
    if (cType < ctype::int8 || cType > ctype::pointer) return true;
    // The argument list holds places of values, so the address itself needs a slot to be read
    // from. False means that no slot was available.
    void* slot = ex.dll.take(ctype::pointerWidth);
    if (!slot) return false;
    std::memcpy(slot, &address, sizeof address);
    pass(i, slot);
    return true;
}
