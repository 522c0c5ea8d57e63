/*
 * Keeps colours at fixed indexes and carries them to files, the tape and RTF. Adding a colour
 * looks for an equal one, then for a free entry, and only then appends, so indexes already handed
 * out stay valid. The file record holds bare colours, while the tape also carries the in-use and
 * spare bytes.
 */
#include "document/format/colortable.h"

#include <ostream>

#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"

int qColorTable::findColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    for (int i = firstUser_ < 0 ? 0 : firstUser_; i < count(); ++i)
        if (entries_.at(i).sameRgb(r, g, b)) return i;
    return -1;
}

int qColorTable::addColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t spare) {
    const int found = findColor(r, g, b);
    if (found >= 0) return found;
    for (int i = firstUser_ < 0 ? 0 : firstUser_; i < count(); ++i) {
        qColorEntry* e = entries_.entry(i);
        if (!e->inUse) {
            *e = {1, r, g, b, spare};
            return i;
        }
    }
    return entries_.append({1, r, g, b, spare});
}

bool qColorTable::setEntry(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    // The limit keeps the count within 32767, the most the 16-bit count of the records can hold.
    if (i < 0 || i > 32766 || !entries_.grow(i + 1)) return false;
    // Entries appended on the way stay free for addColor: setting entry 5 of a table of 3 leaves 3
    // and 4 not in use.
    while (count() <= i)
        if (entries_.append({}) < 0) return false;
    *entries_.entry(i) = {1, r, g, b, 0};
    return true;
}

int qColorTable::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    // Checked before the table is cleared, so a bad count leaves the old colours in place; a
    // stream error further down does not.
    if (in.error() || n < 0 || static_cast<std::uint64_t>(n) * 3 > docio::bytesLeft(in)) return 0;
    clear();
    const int kept = n < maximum() ? n : maximum();
    if (kept > 0 && !entries_.grow(kept)) return 0;
    // Runs to n, not kept, so that the stream ends up behind the record: with 300 stored and a
    // maximum of 222, the last 78 are read and dropped.
    for (int i = 0; i < n; ++i) {
        std::uint8_t rgb[3];
        in.readBytes(rgb, 3);
        if (in.error()) return 0;
        // A loaded colour is the document's from the moment it is read:
        // nothing added while the rest of the body is read (a graph's
        // default colours) may take its place.
        if (i < kept) entries_.append({1, rgb[0], rgb[1], rgb[2], 0});
    }
    return 1;
}

int qColorTable::writeToFile(qFileStream& out) const {
    out.writeByte(kTag).writeRaw(static_cast<std::int16_t>(count()));
    for (int i = 0; i < count(); ++i) {
        const qColorEntry& e = entries_.at(i);
        const std::uint8_t rgb[3] = {e.red, e.green, e.blue};
        out.writeBytes(rgb, 3);
    }
    return out.error() ? 0 : 1;
}

void qColorTable::writeToTape(qTape& tape) const {
    tape.writeRaw(static_cast<std::int16_t>(count()));
    for (int i = 0; i < count(); ++i) {
        const qColorEntry& e = entries_.at(i);
        const std::uint8_t raw[5] = {e.inUse, e.red, e.green, e.blue, e.spare};
        tape.writeBytes(raw, 5);
    }
}

bool qColorTable::writeRtf(std::ostream& out) const {
    // The lone semicolon is RTF's automatic colour 0, which moves each entry up by one.
    rtf::word(out, "{\\colortbl;");
    for (int i = 0; i < count(); ++i) {
        const qColorEntry& e = entries_.at(i);
        rtf::word(out, "\\red", e.red);
        rtf::word(out, "\\green", e.green);
        rtf::word(out, "\\blue", e.blue);
        rtf::word(out, ";");
        // Breaks the line after every eighth entry but not after the last: 16 entries get one
        // break.
        if ((i + 1) % 8 == 0 && i + 1 < count()) rtf::word(out, "\n");
    }
    rtf::word(out, "}\n");
    return out.good();
}
