// A document's font table: face names by index, each with the position of
// its face in the application's face list (faceId, -1 when not installed).
// A new document holds Times New Roman, Arial, Symbol and Courier New at 0-3.
//
// File record: tag 2, i16 count, count x face string (u16 length, the bytes,
// a NUL). Faces are written as stored, installed or not; "???" only stands
// for an item without a face.
// Tape: i16 count, per item i16 faceId and the face as a string.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "core/text/qstring.h"
#include "document/format/tablearray.h"

class qFileStream;
class qTape;

struct qFontItem {
    std::uint8_t inUse = 0;
    std::int16_t faceId = -1;
    qString face;
};

class qFontTable {
public:
    static constexpr std::uint8_t kTag = 2;
    static constexpr std::int16_t kDefaultMaximum = 1024;
    static constexpr std::int16_t kDocumentMaximum = 222;
    // The text written for an item without a face.
    static constexpr const char* kNoFace = "???";

    qFontTable() = default;
    qFontTable(const qFontTable&) = delete;
    qFontTable& operator=(const qFontTable&) = delete;

    int count() const { return items_.count(); }
    int maximum() const { return items_.maximum(); }
    void setMaximum(int maximum) { items_.setMaximum(maximum); }

    // The item of an index: a negative index counts as 0; one at or past the
    // count gives the default item {0, -1, ""}.
    const qFontItem& itemOf(int index) const { return items_.at(index); }
    qFontItem* item(int i) { return items_.entry(i); }

    // The first item (from 0) with the faceId; -1.
    int findFont(int faceId) const;
    // An item with this face (exact) takes the faceId; else the first item
    // not in use is overwritten; else one is appended (growing by 5). -1 when
    // full.
    int addFont(const qString& face, int faceId);
    // Appends an item in use whatever faces the table holds; -1 when full.
    int appendFont(const qString& face, int faceId);
    // Every item with a face looks its face up in the application's list;
    // an item whose position equals the one found for the previous item
    // with a face gets -1.
    void rebindFaces();
    // 2 + sum of (7 + face length): sizes the clipboard tape.
    std::uint32_t savedTapeSize() const;
    void clear() { items_.clear(); }

    // The table is emptied and min(count, maximum) faces are kept verbatim
    // (in use 0, faceId -1; the caller rebinds), the rest read and dropped.
    // 0 on a wrong tag, a negative count, a count the bytes left cannot hold
    // or a stream error.
    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    void writeToTape(qTape& tape) const;
    bool writeRtf(std::ostream& out) const;

private:
    const qString& storedFace(int i) const;

    qTableArray<qFontItem> items_;
};
