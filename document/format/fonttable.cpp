/*
 * Stores fonts by index and converts them to and from the file record, the tape and the RTF font
 * table. Adding a font prefers an item with the same face, then an item not in use, and appends
 * last, so an index already handed out keeps its place. Reading restores the faces without their
 * positions, so rebindFaces has to run before findFont can match them. The file and tape writers
 * share storedFace for an item without a face.
 */
#include "document/format/fonttable.h"

#include <new>
#include <ostream>
#include <utility>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"
#include "kit/fonts/font.h"

int qFontTable::findFont(int faceId) const {
    for (int i = 0; i < count(); ++i)
        if (items_.at(i).faceId == faceId) return i;
    return -1;
}

// The search by face covers the whole table before an item not in use is taken. In a single pass
// an early free item could be overwritten although the face stands further on, and the table would
// hold it twice.
int qFontTable::addFont(const qString& face, int faceId) {
    for (qFontItem& item : items_) {
        if (item.face == face) {
            item.faceId = static_cast<std::int16_t>(faceId);
            return static_cast<int>(&item - items_.begin());
        }
    }
    for (qFontItem& item : items_) {
        if (!item.inUse) {
            item = {1, static_cast<std::int16_t>(faceId), face};
            return static_cast<int>(&item - items_.begin());
        }
    }
    return appendFont(face, faceId);
}

int qFontTable::appendFont(const qString& face, int faceId) {
    return items_.append({1, static_cast<std::int16_t>(faceId), face});
}

void qFontTable::rebindFaces() {
    bool havePrevious = false;
    int previous = 0;
    for (qFontItem& item : items_) {
        if (item.face.empty()) continue;
        const int found = findFace(item.face);
        // The comparison is with the position found for the previous face, not with the faceId
        // stored there. Positions found as 5, 5, 5, 7 are therefore stored as 5, -1, -1, 7.
        item.faceId = static_cast<std::int16_t>(havePrevious && found == previous ? -1 : found);
        previous = found;
        havePrevious = true;
    }
}

std::uint32_t qFontTable::savedTapeSize() const {
    std::uint32_t size = 2;
    for (int i = 0; i < count(); ++i) size += 7 + static_cast<std::uint32_t>(items_.at(i).face.size());
    return size;
}

const qString& qFontTable::storedFace(int i) const {
    // Static, because the function returns a reference that must outlive the call.
    static const qString noFace = kNoFace;
    return items_.at(i).face.empty() ? noFace : items_.at(i).face;
}

int qFontTable::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    // Every face takes at least its length and its NUL.
    if (in.error() || n < 0 || static_cast<std::uint64_t>(n) * 3 > docio::bytesLeft(in)) return 0;
    clear();
    const int kept = n < maximum() ? n : maximum();
    if (kept > 0 && !items_.grow(kept)) return 0;
    qString face;
    // The loop runs to n and not to kept: the surplus faces must be consumed so that the stream
    // stands at the next record.
    for (int i = 0; i < n; ++i) {
        in.readString(face);
        if (in.error()) return 0;
        if (i < kept) items_.append({0, -1, face});
    }
    return 1;
}

int qFontTable::writeToFile(qFileStream& out) const {
    out.writeByte(kTag).writeRaw(static_cast<std::int16_t>(count()));
    for (int i = 0; i < count(); ++i) out.writeString(storedFace(i));
    return out.error() ? 0 : 1;
}

void qFontTable::writeToTape(qTape& tape) const {
    tape.writeRaw(static_cast<std::int16_t>(count()));
    for (int i = 0; i < count(); ++i) tape.writeRaw(items_.at(i).faceId).writeString(storedFace(i));
}

bool qFontTable::writeRtf(std::ostream& out) const {
    rtf::word(out, "{\\fonttbl");
    for (int i = 0; i < count(); ++i) {
        const qFontItem& item = items_.at(i);
        rtf::word(out, "{\\f", i);
        rtf::word(out, "\\");
        // Such an item still gets an entry, so that the number after \f stays equal to the item's
        // index.
        if (!item.inUse || item.faceId < 0 || item.face.empty()) {
            rtf::word(out, "fnil ???;}");
        } else {
            const kit::FaceDescription d = kit::describeFace(item.face);
            if (d.found) {
                switch (d.family & 0xF0) {
                    case 0x10: rtf::word(out, "froman"); break;
                    case 0x20: rtf::word(out, "fswiss"); break;
                    case 0x30: rtf::word(out, "fmodern"); break;
                    case 0x40: rtf::word(out, "fscript"); break;
                    case 0x50: rtf::word(out, "fdecor"); break;
                    default: rtf::word(out, "fnil"); break;
                }
                rtf::word(out, "\\fcharset", d.charSet);
                rtf::word(out, "\\fprq", d.pitch == kit::pitch::variable ? 2 : 1);
            }
            rtf::word(out, " ");
            rtf::text(out, item.face);
            rtf::word(out, ";}");
        }
        // Breaks the line after every fourth entry but not after the last: eight entries get one
        // break, after \f3.
        if ((i + 1) % 4 == 0 && i + 1 < count()) rtf::word(out, "\n");
    }
    rtf::word(out, "}\n");
    return out.good();
}
