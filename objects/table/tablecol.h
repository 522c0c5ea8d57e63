// One column of a table: a program variable named by a reference text (a
// name, or a module, a colon and a name, optionally a full stop and the
// 1-based row of a matrix to show), a header in label markup and the
// number format of its cells.
//
// A column shows the elements of its variable, one per row: a scalar is
// one element, a vector its elements, a matrix the row the reference
// names. A frozen column shows its own snapshot (a deep copy it owns) and
// keeps the program's variable beside it only to re-bind.
//
// Column record: string reference, string header, i8 width, i8 margin, u8
// format, i8 digits. Column data: u8 has value, then the variable in its
// stream form with dimensions and value.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"

class qData;
class qExModule;
class qFileStream;
class qTape;
class qVar;

class qTableCol {
public:
    static constexpr std::uint8_t frozenBit = 0x01;

    qTableCol() = default;
    ~qTableCol();
    qTableCol(const qTableCol&) = delete;
    qTableCol& operator=(const qTableCol&) = delete;

    // Stores the reference and splits it into the name and the row index
    // (held at the 32-bit ends).
    void setReference(const qString& text);
    // The elements shown: 0 without a valid value of a shown type (string,
    // boolean, numbers) of at most two dimensions, or for a matrix whose
    // row index lies outside it.
    std::uint32_t elementCount() const;
    // The value the cells read (a matrix's row), null with no elements.
    qData* shownValue() const;
    // The value's type code, 0 without a variable.
    int typeCode() const;
    void bind(qExModule* scope);
    int refersTo(const char* module, const char* name) const;
    // Takes (true) or drops (false) the snapshot; a copy that fails leaves
    // the column live on its variable.
    void setFrozen(bool on);
    bool frozen() const { return flags & frozenBit; }
    // A frozen column's snapshot or an unfrozen column's variable with data
    // to keep.
    bool hasData() const;

    template <class Stream>
    void readRecord(Stream& s);
    template <class Stream>
    void writeRecord(Stream& s) const;
    template <class Stream>
    void readData(Stream& s);
    template <class Stream>
    void writeData(Stream& s) const;
    // The tape bytes of the record, and of the data when frozen.
    std::uint64_t tapeSize() const;

    std::uint8_t flags = 0;
    qString reference;
    qString name;
    qString header;
    std::int32_t elementIndex = 0;
    std::uint8_t format = 0;
    std::int8_t width = 16;
    std::int8_t digits = 2;
    std::int8_t margin = 2;
    qVar* variable = nullptr;
    qVar* liveVariable = nullptr;

    // The snapshot is dropped and the column bound to nothing.
    void dropData();
};
