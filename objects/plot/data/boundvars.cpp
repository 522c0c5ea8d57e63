/*
 * Works on the slots through which a plot record reaches program variables. splitReference cuts a
 * reference down to the bare name that bind looks up; freeze puts clones into current and parks
 * the originals in saved, and release or reset ends that state. The frozen bit tells who owns
 * current, the record while it is set and the program otherwise, so copies are deleted only under
 * it. writeData and readData carry the slots' data behind a mask byte.
 */
#include "objects/plot/data/boundvars.h"

#include <cstring>

#include "core/runtime/saturate.h"
#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "interp/module/module.h"
#include "objects/records/io.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace boundvars {

bool usable(const qVar* v) {
    return v && v->value && v->value->isValid() && (v->type == kTypeReal || v->type == kTypeComplex);
}

void splitReference(const qString& reference, qString& bare, std::uint32_t* index) {
    std::size_t d = reference.find('.');
    if (d != qString::npos) {
        // A full stop before the colon belongs to the module, so the search starts again at the
        // colon: "mod.a:x.3" gives "mod.a:x" and 3, while "mod.a:x" has no index part at all.
        const std::size_t colon = reference.find(':', d);
        if (colon != qString::npos) d = reference.find('.', colon);
    }
    if (d == qString::npos) {
        bare = reference;
        if (index) *index = 0;
        return;
    }
    bare = reference.substr(0, d);
    if (!index) return;
    const char* p = reference.c_str() + d + 1;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long double n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > 4294967296.0L) n = 4294967296.0L;  // held far beyond the 32-bit ends
    }
    // An index of -1 becomes 4294967295, and 5000000000 is held at 2147483647.
    const std::int32_t value = truncateSaturated<std::int32_t>(negative ? -n : n);
    *index = static_cast<std::uint32_t>(value);
}

bool Slots::freeze() {
    // A second call keeps the copies already held; it does not refresh them from the program's
    // variables.
    if (frozen()) return true;
    flags |= kFrozen;
    int err = 0;
    bool failed = false;
    // Every slot is parked before the first clone is made, so the failure path can restore all of
    // them in the same way, wherever the cloning stopped.
    for (int k = 0; k < n; ++k) {
        saved[k] = current[k];
        current[k] = nullptr;
    }
    for (int k = 0; k < n && !failed; ++k) {
        if (!wants(k, saved[k])) continue;
        current[k] = saved[k]->clone(&err);
        if (!current[k] || err != 0) failed = true;
    }
    if (failed) {
        for (int k = 0; k < n; ++k) {
            delete current[k];
            current[k] = saved[k];
            saved[k] = nullptr;
        }
        flags &= static_cast<std::uint8_t>(~kFrozen);
        return false;
    }
    // Temporaries are dropped only once all the clones exist, because the rollback above still
    // needs their pointers. After a later release such a slot is null.
    for (int k = 0; k < n; ++k)
        if (saved[k] && saved[k]->isTemporary()) saved[k] = nullptr;
    return true;
}

void Slots::release() {
    if (!frozen()) return;
    flags &= static_cast<std::uint8_t>(~kFrozen);
    for (int k = 0; k < n; ++k) {
        delete current[k];
        current[k] = saved[k];
        saved[k] = nullptr;
    }
}

// Unlike release, this does not go back to the saved variables. Those belong to the program and
// are forgotten, not deleted.
void Slots::reset() {
    if (frozen())
        for (int k = 0; k < n; ++k) delete current[k];
    flags &= static_cast<std::uint8_t>(~kFrozen);
    for (int k = 0; k < n; ++k) current[k] = saved[k] = nullptr;
}

void Slots::bind(qExModule* scope) {
    // While frozen, the look-up fills saved, so the copies stay in use and the new variables
    // appear on release.
    qVar** target = frozen() ? saved : current;
    for (int k = 0; k < n; ++k)
        target[k] = scope && !bareNames[k].empty() ? scope->findVariableByPath(bareNames[k].c_str(), false) : nullptr;
}

void Slots::clearChangeMarks() {
    for (int k = 0; k < n; ++k)
        if (current[k]) current[k]->flags &= static_cast<std::uint8_t>(~qVar::VAR_CHANGED);
}

namespace {

bool matches(const qString& bare, const char* module, const char* name) {
    if (bare.empty()) return false;
    if (!module) return bare == name;
    const std::size_t colon = bare.find(':');
    if (colon == qString::npos) return false;
    return bare.compare(0, colon, module) == 0 && std::strlen(module) == colon && bare.compare(colon + 1, qString::npos, name) == 0;
}

}  // namespace

int refersTo(const qString& bare, const char* module, const char* name) {
    return !name || matches(bare, module, name) ? 1 : 0;
}

int Slots::refersTo(const char* module, const char* name) const {
    if (!name) return 1;
    for (int k = 0; k < n; ++k)
        if (matches(bareNames[k], module, name)) return 1;
    return 0;
}

// One bit per slot in a byte, so a record can have at most eight slots.
std::uint8_t Slots::dataMask() const {
    std::uint8_t mask = 0;
    for (int k = 0; k < n; ++k)
        if (wants(k, current[k])) mask |= static_cast<std::uint8_t>(1u << k);
    return mask;
}

template <class Stream>
void Slots::writeData(Stream& s) const {
    const std::uint8_t mask = dataMask();
    s.writeByte(mask);
    for (int k = 0; k < n; ++k)
        if (mask & (1u << k)) plotio::writeVar(s, current[k]);
}

template <class Stream>
void Slots::readData(Stream& s) {
    const std::uint8_t mask = docio::u8(s);
    if (s.error()) return;
    // Each slot is settled, null or a new variable, before any data is read. If a read then fails,
    // the remaining variables stay allocated, and reset deletes them because the frozen bit is
    // set.
    for (int k = 0; k < n; ++k) {
        current[k] = nullptr;
        if (!(mask & (1u << k))) continue;
        current[k] = new qVar();
        if (!current[k]) s.setError();
    }
    for (int k = 0; k < n && !s.error(); ++k)
        if (current[k]) plotio::readVar(s, current[k]);
}

std::uint64_t Slots::dataSize() const {
    std::uint64_t size = 0;
    for (int k = 0; k < n; ++k) {
        if (!wants(k, current[k])) continue;
        size += plotio::varTapeSize(current[k]);
    }
    return size;
}

// The template bodies are visible only here, so another stream type needs its own instantiations.
template void Slots::writeData(qTape&) const;
template void Slots::writeData(qFileStream&) const;
template void Slots::readData(qTape&);
template void Slots::readData(qFileStream&);

}  // namespace boundvars
