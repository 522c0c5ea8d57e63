/*
 * Reads the descriptions of an external function's parameters from a stream and turns them into
 * the type codes and structure sizes used for the call. Reading a descriptor of function type goes
 * on to read the entry table of its callback from the same stream. The layout step comes last: it
 * needs the descriptors read and the function's argument arrays allocated for at least as many
 * parameters, since it writes into both. Each owner frees its arrays through the same heap that
 * supplied them.
 */
#include "interp/dllparams.h"

#include "core/heap.h"
#include "core/stream.h"

// Unlisted codes have width 0 and so add nothing to the size of a structure.
int ctype::width(std::uint8_t type) {
    switch (type) {
        case 1: case 2: return 1;
        case 3: case 4: return 2;
        case 5: case 6: case 7: return 4;
        case 8: return 8;
        case 9: return 16;
        default: return 0;
    }
}

// Being noexcept, a null answer makes the new expression yield null without running the
// constructor, which is what the null test after new qBackFunc relies on.
void* qBackFunc::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }
void qBackFunc::operator delete(void* p) noexcept { heap::free(p); }

qBackFunc::~qBackFunc() { heap::free(entries); }

// The old table goes first and entryCount stays 0 until every entry was read, so a failure leaves
// an empty table and never a half-filled one. A count out of range consumes nothing from the
// stream.
bool qBackFunc::read(qFileStream& in, std::int16_t count) {
    heap::free(entries);
    entries = nullptr;
    entryCount = 0;
    if (count < 1 || count > maxEntries) return false;
    entries = heap::allocArray<Entry>(static_cast<std::size_t>(count));
    if (!entries) return false;
    for (int i = 0; i < count; ++i) {
        Entry& e = entries[i];
        in.readByte(e.cType).readByte(e.dims).readByte(e.byValue).readRaw(e.sizeMode).readRaw(e.size1).readRaw(e.size2);
        if (in.error()) {
            heap::free(entries);
            entries = nullptr;
            return false;
        }
    }
    entryCount = count;
    return true;
}

bool qDllParamDesc::read(qFileStream& in) {
    in.readByte(cType).readByte(dims).readByte(byValue).readRaw(size1).readRaw(size2).readRaw(storedEntries);
    if (in.error()) return false;
    // layoutDllParams may overwrite size1 with a computed structure size; this keeps the value as
    // it was read.
    storedSize1 = size1;
    if (cType != ctype::function) return true;
    callback = new qBackFunc;
    if (!callback) return false;
    return callback->read(in, storedEntries);
}

qDllFunc::~qDllFunc() {
    heap::free(typeCodes);
    heap::free(storage);
}

// codeCount becomes nonzero only when both arrays exist. If just one could be had, it stays owned
// here and is freed by the next call or the destructor.
bool qDllFunc::allocArgs(std::int16_t count) {
    heap::free(typeCodes);
    heap::free(storage);
    typeCodes = nullptr;
    storage = nullptr;
    codeCount = 0;
    if (count < 1) return false;
    typeCodes = heap::allocArray<std::uint8_t>(static_cast<std::size_t>(count));
    storage = heap::allocArray<void*>(static_cast<std::size_t>(count));
    if (!typeCodes || !storage) return false;
    codeCount = count;
    return true;
}

// Walks from the last parameter down to 1; code 0 is not written. Structure markers work in pairs:
// the one met first, with the higher index, becomes a pointer and receives the size, and
// everything down to its partner gets code 0. With markers at 4 and 1, a type 5 value at 3 (4
// bytes) and a type 8 array of 3 at 2 (24 bytes), descs[4].size1 becomes 28.
void layoutDllParams(qDllParamDesc* descs, qDllFunc& func, int count) {
    bool inside = false;
    std::uint32_t size = 0;
    int marker = -1;
    for (int i = count - 1; i >= 1; --i) {
        qDllParamDesc& d = descs[i];
        if (d.dims == 0 && d.byValue != 0) {
            if (inside) {
                func.typeCodes[i] = 0;
                size += static_cast<std::uint32_t>(ctype::width(d.cType));
            } else {
                func.typeCodes[i] = d.cType;
            }
        } else {
            if (inside) {
                func.typeCodes[i] = 0;
                if (d.cType != ctype::structure) {
                    if (d.size1 == 0) {
                        size += 4;
                    } else {
                        // Complex elements have no array width here: only
                        // scalars of type 9 travel.
                        int w = d.cType == 9 ? 0 : ctype::width(d.cType);
                        size += d.size1 * (d.size2 ? d.size2 : 1) * static_cast<std::uint32_t>(w);
                    }
                }
            } else {
                func.typeCodes[i] = ctype::pointer;
            }
            if (d.cType == ctype::structure) {
                if (!inside) {
                    marker = i;
                    inside = true;
                } else {
                    descs[marker].size1 = size;
                    inside = false;
                }
                // Cleared at both markers, so one structure's bytes never run into the next.
                size = 0;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        qBackFunc* cb = descs[i].cType == ctype::function ? descs[i].callback : nullptr;
        if (!cb) continue;
        // Entry 0 and the structure markers are not counted as parameters: 5 entries with 2
        // markers give 5 - 1 - 2 = 2.
        int markers = 0;
        for (int e = 1; e < cb->entryCount; ++e)
            if (cb->entries[e].cType == ctype::structure) ++markers;
        cb->paramCount = static_cast<std::int16_t>(cb->entryCount - 1 - markers);
    }
}
