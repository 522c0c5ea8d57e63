// What graph traces and image data records share about the program
// variables they show: references (a variable name, or a module, a colon and
// a name, for traces with a full stop and an element index), the look-up of
// their bare names in a running program, snapshots ("frozen" data: copies
// the record owns, which a saved object carries with it), the change marks,
// the name matching and the frozen-data record.
//
// A record holds n slots: current[k] is what is drawn (the program's
// variable while live, the record's copy while frozen), saved[k] the
// program's variable behind a copy (null while live). The functions take
// the slots as arrays so that both records keep the fields of their own
// layout.
//
// Frozen-data record: u8 mask (bit k: slot k follows), then each present
// slot's variable in its stream form with dimensions and value.
#pragma once

#include <cstdint>

#include "core/text/qstring.h"

class qExModule;
class qFileStream;
class qTape;
class qVar;

namespace boundvars {

constexpr std::uint8_t kFrozen = 0x01;

// A variable with data to draw: a valid real or complex value. Boolean
// vectors and the other types have no real buffer and no range.
bool usable(const qVar* v);

// The bare name of a reference and its element index: the index part
// starts at the first full stop after the colon (or at the first full stop
// when there is no colon), so a full stop in a module name is part of the
// name. The index is the decimal number after it (blanks, a sign, digits; 0
// without digits) as a 32-bit signed number, held at its ends, and then
// taken as unsigned, so a negative index is a very large one.
void splitReference(const qString& reference, qString& bare, std::uint32_t* index);

// 1 when name is null, or when the bare name is name (with a module: the
// bare name is that module, a colon and name); 0 for an empty bare name.
int refersTo(const qString& bare, const char* module, const char* name);

// A slot a snapshot copies (beyond usable: the image's matrix only with two
// dimensions).
using Wanted = bool (*)(int slot, const qVar* v);

struct Slots {
    std::uint8_t& flags;
    qVar** current;
    qVar** saved;
    const qString* bareNames;
    int n;
    Wanted wanted;

    bool frozen() const { return flags & kFrozen; }
    bool wants(int k, const qVar* v) const { return usable(v) && (!wanted || wanted(k, v)); }

    // Takes the snapshot: false when a copy could not be made, and then the
    // record is live again on the variables it had. Saved temporaries are
    // forgotten, so that a record never keeps a pointer to one.
    bool freeze();
    // Drops the copies and goes back to the saved variables.
    void release();
    // The copies of a frozen record are destroyed and every slot emptied:
    // the record is live and bound to nothing.
    void reset();
    void bind(qExModule* scope);
    void clearChangeMarks();
    // With no name, 1; otherwise 1 when a bare name matches: the module and
    // the name around its first colon, or with no module the whole name.
    int refersTo(const char* module, const char* name) const;

    std::uint8_t dataMask() const;
    template <class Stream>
    void writeData(Stream& s) const;
    // The caller has set the frozen bit and emptied the slots.
    template <class Stream>
    void readData(Stream& s);
    // The tape bytes of the present variables (without the mask).
    std::uint64_t dataSize() const;
};

}  // namespace boundvars

// The operations a graph trace and an image's data record share, made from
// the record's slots() and its record template (readRecord and
// writeRecord over either stream): the saved form, the frozen data, the
// snapshot and the binding.
template <class Record>
struct qBoundRecord {
    bool frozen() const { return self().flags & boundvars::kFrozen; }

    qTape& readFromTape(qTape& tape) { return self().readRecord(tape); }
    qTape& writeToTape(qTape& tape) const { return self().writeRecord(tape); }
    qFileStream& readFromFile(qFileStream& in) { return self().readRecord(in); }
    qFileStream& writeToFile(qFileStream& out) const { return self().writeRecord(out); }
    // The caller sets the frozen bit before it reads the data.
    qTape& readDataFromTape(qTape& tape) { return readData(tape); }
    qTape& writeDataToTape(qTape& tape) const { return writeData(tape); }
    qFileStream& readDataFromFile(qFileStream& in) { return readData(in); }
    qFileStream& writeDataToFile(qFileStream& out) const { return writeData(out); }

    // Takes (true) or releases (false) the snapshot; false when a copy
    // could not be made (the record is then live on its variables).
    bool freezeData(bool freeze) {
        if (freeze) return self().slots().freeze();
        self().slots().release();
        return true;
    }
    void bindVariables(qExModule* scope) { self().slots().bind(scope); }

private:
    Record& self() { return static_cast<Record&>(*this); }
    const Record& self() const { return static_cast<const Record&>(*this); }
    template <class Stream>
    Stream& readData(Stream& s) {
        self().slots().readData(s);
        return s;
    }
    template <class Stream>
    Stream& writeData(Stream& s) const {
        self().slots().writeData(s);
        return s;
    }
};
