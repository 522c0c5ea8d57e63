// The four stream operations of the graph and image settings records, made
// from one field list per record. A record lists its fields once, in their
// stored order, in a static template `fields(io, record)`; the reader and
// the writer below walk that list over a file stream or a tape, so the tape
// and file forms cannot drift apart and are byte for byte the same.
//
// Reading is chained on the stream's sticky error flag: a field is only
// assigned when it arrived whole, so after a failure the record keeps what
// was read before. Single bytes go through docio::u8, which fails at a
// tape's end (the tape's own byte reader does not). No value is checked
// here; the owner of the record checks the flag once and parses the texts.
#pragma once

#include <cstdint>
#include <type_traits>

#include "core/streams/stream.h"
#include "core/text/qstring.h"
#include "document/embed/object.h"
#include "document/format/streamio.h"
#include "values/var/var.h"

namespace plotio {

template <class Stream>
struct Reader {
    Stream& s;
    bool ok() const { return s.error() == 0; }
    void u8(std::uint8_t& v) {
        const std::uint8_t b = docio::u8(s);
        if (ok()) v = b;
    }
    void i8(std::int8_t& v) {
        const std::uint8_t b = docio::u8(s);
        if (ok()) v = static_cast<std::int8_t>(b);
    }
    template <class T>
    void raw(T& v) {
        const T read = docio::get<T>(s);
        if (ok()) v = read;
    }
    void text(qString& v) {
        if (ok()) s.readString(v);
    }
    template <class Record>
    void record(Record& r) {
        Record::fields(*this, r);
    }
};

template <class Stream>
struct Writer {
    Stream& s;
    void u8(const std::uint8_t& v) { s.writeByte(v); }
    void i8(const std::int8_t& v) { s.writeByte(static_cast<std::uint8_t>(v)); }
    template <class T>
    void raw(const T& v) {
        s.writeRaw(v);
    }
    void text(const qString& v) { s.writeString(v); }
    template <class Record>
    void record(const Record& r) {
        Record::fields(*this, r);
    }
};

// The common part of an object's record, which every object class reads
// and writes before its own fields; false when it did not read.
inline bool readCommon(qObject& o, qFileStream& in) { return o.qObject::readFromFile(in) != 0; }
inline bool readCommon(qObject& o, qTape& tape) {
    o.qObject::readFromTape(tape);
    return tape.error() == 0;
}
inline void writeCommon(qObject& o, qFileStream& out) { o.qObject::writeToFile(out); }
inline void writeCommon(qObject& o, qTape& tape) { o.qObject::writeToTape(tape); }

// A bound variable's snapshot in its stream form, which carries dimensions
// and value (flag 0x10 set for the write); the variable's own flags stay as
// they were. readVar reads one into an empty record.
template <class Stream>
void writeVar(Stream& s, qVar* v) {
    const std::uint8_t flags = v->flags;
    v->flags |= qVar::VAR_WITH_DATA;
    if constexpr (std::is_same_v<Stream, qTape>)
        v->writeToTape(s);
    else
        v->writeToFile(s);
    v->flags = flags;
}
inline void readVar(qTape& t, qVar* v) { v->readFromTape(t); }
inline void readVar(qFileStream& s, qVar* v) { v->readFromFile(s); }
// The tape bytes writeVar writes.
inline std::uint64_t varTapeSize(qVar* v) {
    const std::uint8_t flags = v->flags;
    v->flags |= qVar::VAR_WITH_DATA;
    const std::uint64_t size = v->tapeSize();
    v->flags = flags;
    return size;
}

}  // namespace plotio

// The four operations of a record from its field list, and the two
// templates behind them for callers that are templates over the stream.
template <class Record>
struct qPlotRecord {
    qTape& readFromTape(qTape& tape) { return readFrom(tape); }
    qTape& writeToTape(qTape& tape) const { return writeTo(tape); }
    qFileStream& readFromFile(qFileStream& in) { return readFrom(in); }
    qFileStream& writeToFile(qFileStream& out) const { return writeTo(out); }

    template <class Stream>
    Stream& readFrom(Stream& s) {
        plotio::Reader<Stream> io{s};
        Record::fields(io, static_cast<Record&>(*this));
        return s;
    }
    template <class Stream>
    Stream& writeTo(Stream& s) const {
        plotio::Writer<Stream> io{s};
        Record::fields(io, static_cast<const Record&>(*this));
        return s;
    }
};
