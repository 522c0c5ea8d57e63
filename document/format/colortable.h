// A document's colour table: colours named by index from character
// attributes, codes and objects. Entries 0, 1 and 2 of a document are its
// text colour, background colour and grey; searches start at firstUser (3 in
// a document) so that those three are never taken for a user colour.
//
// File record: tag 3, i16 count, count x {u8 red, u8 green, u8 blue}.
// Tape: i16 count, count x the five entry bytes {inUse, r, g, b, spare}.
// RTF: "{\colortbl;" and "\redR\greenG\blueB;" per entry.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "document/format/tablearray.h"

class qFileStream;
class qTape;

struct qColorEntry {
    std::uint8_t inUse = 0;
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t spare = 0;
    bool sameRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) const { return red == r && green == g && blue == b; }
    friend bool operator==(const qColorEntry&, const qColorEntry&) = default;
};

class qColorTable {
public:
    static constexpr std::uint8_t kTag = 3;
    static constexpr std::int16_t kDefaultMaximum = 1024;
    static constexpr std::int16_t kDocumentMaximum = 222;

    qColorTable() = default;
    qColorTable(const qColorTable&) = delete;
    qColorTable& operator=(const qColorTable&) = delete;

    int count() const { return entries_.count(); }
    int maximum() const { return entries_.maximum(); }
    void setMaximum(int maximum) { entries_.setMaximum(maximum); }
    int firstUser() const { return firstUser_; }
    void setFirstUser(int first) { firstUser_ = static_cast<std::int16_t>(first); }

    // The entry of an index as drawing takes it: a negative index counts as
    // 0; an index at or past the count (or any index of an empty table)
    // gives the default entry (all zero).
    const qColorEntry& colourOf(int index) const { return entries_.at(index); }
    // Entry i for changing; null out of range.
    qColorEntry* entry(int i) { return entries_.entry(i); }

    // The first entry from firstUser with these red, green and blue; -1.
    int findColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
    // findColor; else the first free entry from firstUser is taken; else
    // one is appended (growing by 5). -1 when the table is full or cannot grow.
    int addColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t spare = 0);
    // Sets entry i (appending up to it when needed) in use to the colour;
    // false when the table cannot grow.
    bool setEntry(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b);
    void clear() { entries_.clear(); }

    // Reads the record: the table is emptied and min(count, maximum) entries
    // are kept (in use 1, spare 0), the rest read and dropped. 0 on a wrong
    // tag, a negative count, a count the bytes left cannot hold or a stream
    // error.
    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    void writeToTape(qTape& tape) const;
    bool writeRtf(std::ostream& out) const;

private:
    qTableArray<qColorEntry> entries_;
    std::int16_t firstUser_ = 0;
};
