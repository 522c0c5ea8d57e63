// The table column: its reference, the value its cells read, binding,
// snapshots and its records (tablecol.h).
#include "objects/table/tablecol.h"

#include "core/streams/stream.h"
#include "document/format/streamio.h"
#include "interp/module/module.h"
#include "objects/plot/data/boundvars.h"
#include "objects/records/io.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"
#include "values/var/var.h"

namespace {

// A variable with data a column can show and keep: a valid value of a
// shown type with at most two dimensions.
bool showable(const qVar* v) {
    // The last test lets elementCount() read dims[0] and dims[1] unchecked: a vector or matrix
    // without its dimension array is refused here, while a scalar needs none.
    return v && v->value && v->value->isValid() && v->type >= kTypeString && v->type != kTypeFunctionRef &&
           v->dimCount >= 0 && v->dimCount <= 2 && (v->dimCount == 0 || v->dims);
}

}  // namespace

qTableCol::~qTableCol() { dropData(); }

// Only a frozen column owns its variable, so the frozen bit decides the delete and is cleared
// last. A second call, or the destructor after it, then finds a null pointer and no ownership.
void qTableCol::dropData() {
    if (frozen()) delete variable;
    variable = liveVariable = nullptr;
    flags &= static_cast<std::uint8_t>(~frozenBit);
}

// Only the name and the row change here; the column keeps its old variable until bind() runs. An
// index left at 0 names no row, so a matrix then shows nothing.
void qTableCol::setReference(const qString& text) {
    reference = text;
    std::uint32_t index = 0;
    boundvars::splitReference(text, name, &index);
    elementIndex = static_cast<std::int32_t>(index);
}

std::uint32_t qTableCol::elementCount() const {
    if (!showable(variable)) return 0;
    switch (variable->dimCount) {
        case 0: return 1;
        case 1: return variable->dims[0];
        default:
            // For a matrix with dims {3, 5}, row 2 gives 5 elements, while row 0 or row 4 gives 0.
            return elementIndex >= 1 && static_cast<std::uint32_t>(elementIndex) <= variable->dims[0] ? variable->dims[1]
                                                                                                      : 0;
    }
}

qData* qTableCol::shownValue() const {
    if (elementCount() == 0) return nullptr;
    if (variable->dimCount < 2) return variable->value;
    // The count above was not 0, so the row is known to lie in the matrix. The reference counts
    // rows from 1 and getElementAt from 0: row 2 reads element 1.
    return variable->value->getElementAt(static_cast<std::uint32_t>(elementIndex - 1));
}

int qTableCol::typeCode() const { return variable ? variable->type : 0; }

bool qTableCol::hasData() const { return showable(variable); }

// On a frozen column only the variable kept for later changes, so the snapshot stays on show. A
// null scope, an empty name or a failed search binds to null.
void qTableCol::bind(qExModule* scope) {
    qVar* found = scope && !name.empty() ? scope->findVariableByPath(name.c_str(), false) : nullptr;
    (frozen() ? liveVariable : variable) = found;
}

int qTableCol::refersTo(const char* module, const char* wanted) const {
    return boundvars::refersTo(name, module, wanted);
}

void qTableCol::setFrozen(bool on) {
    if (on == frozen()) return;
    // The snapshot is owned and is deleted before the pointer is replaced. The column goes back to
    // the variable bind() last found, which may be null.
    if (!on) {
        delete variable;
        variable = liveVariable;
        liveVariable = nullptr;
        flags &= static_cast<std::uint8_t>(~frozenBit);
        return;
    }
    qVar* live = variable;
    qVar* copy = nullptr;
    // The copy is made before any member changes, so a failed clone can return with the column
    // untouched. Without showable data the column still freezes, holding a null snapshot.
    if (showable(live)) {
        int err = 0;
        copy = live->clone(&err);
        if (!copy || err != 0) {
            delete copy;
            return;  // stays live on its variable
        }
    }
    flags |= frozenBit;
    variable = copy;
    // A temporary goes with the statement that made it: never keep it.
    liveVariable = copy && live->isTemporary() ? nullptr : live;
}

template <class Stream>
void qTableCol::readRecord(Stream& s) {
    // Read into a local first, so a stream error here leaves the old reference and name in place.
    qString text;
    if (s.error()) return;
    s.readString(text);
    if (s.error()) return;
    setReference(text);
    s.readString(header);
    // The initializers run from left to right, which matches the byte order of writeRecord(). The
    // four fields are set only once all of them have been read.
    const std::uint8_t w = docio::u8(s), m = docio::u8(s), f = docio::u8(s), d = docio::u8(s);
    if (s.error()) return;
    width = static_cast<std::int8_t>(w);
    margin = static_cast<std::int8_t>(m);
    format = f;
    digits = static_cast<std::int8_t>(d);
}

template <class Stream>
void qTableCol::writeRecord(Stream& s) const {
    s.writeString(reference);
    s.writeString(header);
    s.writeByte(static_cast<std::uint8_t>(width));
    s.writeByte(static_cast<std::uint8_t>(margin));
    s.writeByte(format);
    s.writeByte(static_cast<std::uint8_t>(digits));
}

template <class Stream>
void qTableCol::readData(Stream& s) {
    // The caller has marked the column frozen; what it held is let go.
    if (variable && frozen()) delete variable;
    // Cleared before the first read, so an error or a zero flag leaves a frozen column without
    // data and no pointer to the deleted snapshot.
    variable = nullptr;
    const std::uint8_t has = docio::u8(s);
    if (s.error() || has == 0) return;
    variable = new qVar();
    if (!variable) {
        s.setError();
        return;
    }
    // If this read fails, the new variable stays with the column, and dropData() frees it because
    // the column is frozen.
    plotio::readVar(s, variable);
}

template <class Stream>
void qTableCol::writeData(Stream& s) const {
    const bool has = showable(variable);
    s.writeByte(has ? 1 : 0);
    if (has) plotio::writeVar(s, variable);
}

std::uint64_t qTableCol::tapeSize() const {
    // Must stay in step with writeRecord() and writeData(). A reference of 1 character and a
    // header of 2 give 17; frozen without data, the flag byte makes it 18.
    std::uint64_t size = reference.length() + header.length() + 14;
    if (!frozen()) return size;
    size += 1;
    if (showable(variable)) size += plotio::varTapeSize(variable);
    return size;
}

// The template bodies stand only in this source file, so other units link to these instances. A
// further stream type needs its own lines here.
template void qTableCol::readRecord(qTape&);
template void qTableCol::readRecord(qFileStream&);
template void qTableCol::writeRecord(qTape&) const;
template void qTableCol::writeRecord(qFileStream&) const;
template void qTableCol::readData(qTape&);
template void qTableCol::readData(qFileStream&);
template void qTableCol::writeData(qTape&) const;
template void qTableCol::writeData(qFileStream&) const;
