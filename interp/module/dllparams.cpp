#include "dllparams.h"

#include <algorithm>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/var/var.h"

int ctype::width(std::uint8_t type) {
    switch (type) {
        case int8: case uint8: return 1;
        case int16: case uint16: return 2;
        case int32: case uint32: case float32: return 4;
        case float64: return 8;
        case complex128: return 16;
        default: return 0;
    }
}

void* qBackFunc::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }
void qBackFunc::operator delete(void* p) noexcept { heap::free(p); }

qBackFunc::~qBackFunc() {
    if (origin != sharingCopy) {
        heap::free(entries);
        heap::free(places);
        heap::free(argCodes);
    }
    if (argVars)
        for (int i = 0; i < entryCount; ++i) delete argVars[i];
    heap::free(argVars);
    heap::free(curSize1);
    heap::free(curSize2);
}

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
    storedSize1 = size1;
    if (cType != ctype::function) return true;
    callback = new qBackFunc;
    if (!callback) return false;
    return callback->read(in, storedEntries);
}

qDllFunc::~qDllFunc() {
    heap::free(typeCodes);
    heap::free(storage);
    heap::free(foreignTable);
}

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

std::uint64_t dllMemberBytes(const qDllParamDesc& d) {
    switch (d.cType) {
        case ctype::none:
        case ctype::pointer:
        case ctype::structure: return 0;
        case ctype::function: return ctype::pointerWidth;
        default: break;
    }
    if (d.cType > ctype::structure) return 0;
    if (d.dims == 0) return d.byValue ? static_cast<std::uint64_t>(ctype::width(d.cType)) : ctype::pointerWidth;
    if (d.size1 == 0) return ctype::pointerWidth;
    // Complex elements have no array width: only scalars of type 9 travel.
    const std::uint64_t w = d.cType == ctype::complex128 ? 0 : static_cast<std::uint64_t>(ctype::width(d.cType));
    const std::uint64_t elements = std::uint64_t{d.size1} * (d.size2 ? d.size2 : 1);
    // Anything beyond the largest structure counts as just beyond it, so
    // that sums of members cannot wrap.
    if (elements > maxDllStructureBytes) return w ? maxDllStructureBytes + 1 : 0;
    return std::min(elements * w, maxDllStructureBytes + 1);
}

void layoutDllParams(qDllParamDesc* descs, qDllFunc& func, int count) {
    bool inside = false;
    std::uint64_t size = 0;
    int marker = -1;
    // The structure's size goes to the marker met first in this walk (its
    // last one), which is where the structure's address is passed. Any
    // marker counts, however it is flagged: structures do not nest, so a
    // marker inside one ends it.
    auto close = [&]() {
        if (size > maxDllStructureBytes) {
            func.fault = "a structure is larger than the largest boolean vector";
            size = 0;
        }
        descs[marker].size1 = static_cast<std::uint32_t>(size);
        inside = false;
        size = 0;
    };
    for (int i = count - 1; i >= 1; --i) {
        qDllParamDesc& d = descs[i];
        d.structMember = inside ? 1 : 0;
        if (d.cType == ctype::structure) {
            func.typeCodes[i] = inside ? 0 : ctype::pointer;
            if (inside) {
                close();
            } else {
                marker = i;
                inside = true;
                size = 0;
            }
        } else if (inside) {
            func.typeCodes[i] = 0;
            size += dllMemberBytes(d);
        } else if (d.cType > ctype::structure) {
            func.typeCodes[i] = 0;  // no such type: nothing is passed
        } else if (d.cType == ctype::function) {
            // A function travels as its address, however it is flagged.
            func.typeCodes[i] = ctype::pointer;
        } else {
            func.typeCodes[i] = d.dims == 0 && d.byValue != 0 ? d.cType : ctype::pointer;
        }
        if (size > maxDllStructureBytes) size = maxDllStructureBytes + 1;
    }
    // A structure whose first marker is missing takes every member below
    // its last one.
    if (inside) close();
    for (int i = 0; i < count; ++i) {
        qBackFunc* cb = descs[i].cType == ctype::function ? descs[i].callback : nullptr;
        if (!cb) continue;
        int markers = 0;
        for (int e = 1; e < cb->entryCount; ++e)
            if (cb->entries[e].cType == ctype::structure) ++markers;
        cb->paramCount = static_cast<std::int16_t>(cb->entryCount - 1 - markers);
    }
}

bool prepareDllCall(qDllFunc& func) {
    if (func.codeCount < 1) return true;
    const int params = func.codeCount - 1;
    heap::free(func.foreignTable);
    func.foreignTable = heap::alloc(kit::ForeignCall::tableBytes(params));
    if (!func.foreignTable) return false;
    // Every code from 0 to 12 prepares; unknown result types return nothing.
    func.foreign.prepare(func.typeCodes[0], func.typeCodes + 1, params, func.foreignTable);
    return true;
}
