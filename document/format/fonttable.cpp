#include "document/format/fonttable.h"

#include <new>
#include <ostream>
#include <utility>

#include "core/heap.h"
#include "core/stream.h"
#include "document/format/facelookup.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"
#include "kit/font.h"

qFontTable::~qFontTable() { clear(); }

void qFontTable::clear() {
    for (int i = 0; i < capacity_; ++i) items_[i].~qFontItem();
    heap::free(items_);
    items_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

const qFontItem& qFontTable::itemOf(int index) const {
    if (index < 0) index = 0;
    return index < count_ ? items_[index] : default_;
}

bool qFontTable::grow(int capacity) {
    if (capacity > 32767) return false;
    void* memory = heap::alloc(sizeof(qFontItem) * static_cast<std::size_t>(capacity), false);
    if (!memory) return false;
    auto* grown = static_cast<qFontItem*>(memory);
    for (int i = 0; i < capacity; ++i) new (grown + i) qFontItem;
    for (int i = 0; i < count_; ++i) grown[i] = std::move(items_[i]);
    for (int i = 0; i < capacity_; ++i) items_[i].~qFontItem();
    heap::free(items_);
    items_ = grown;
    capacity_ = static_cast<std::int16_t>(capacity);
    return true;
}

int qFontTable::findFont(int faceId) const {
    for (int i = 0; i < count_; ++i)
        if (items_[i].faceId == faceId) return i;
    return -1;
}

int qFontTable::addFont(const qString& face, int faceId) {
    for (int i = 0; i < count_; ++i) {
        if (items_[i].face == face) {
            items_[i].faceId = static_cast<std::int16_t>(faceId);
            return i;
        }
    }
    for (int i = 0; i < count_; ++i) {
        if (!items_[i].inUse) {
            items_[i] = {1, static_cast<std::int16_t>(faceId), face};
            return i;
        }
    }
    return appendFont(face, faceId);
}

int qFontTable::appendFont(const qString& face, int faceId) {
    if (count_ >= maximum_) return -1;
    if (count_ == capacity_ && !grow(capacity_ + 5)) return -1;
    items_[count_] = {1, static_cast<std::int16_t>(faceId), face};
    return count_++;
}

void qFontTable::rebindFaces() {
    bool havePrevious = false;
    int previous = 0;
    for (int i = 0; i < count_; ++i) {
        if (items_[i].face.empty()) continue;
        const int found = findFace(items_[i].face);
        items_[i].faceId = static_cast<std::int16_t>(havePrevious && found == previous ? -1 : found);
        previous = found;
        havePrevious = true;
    }
}

std::uint32_t qFontTable::savedTapeSize() const {
    std::uint32_t size = 2;
    for (int i = 0; i < count_; ++i) size += 7 + static_cast<std::uint32_t>(items_[i].face.size());
    return size;
}

const qString& qFontTable::storedFace(int i) const {
    static const qString noFace = kNoFace;
    return items_[i].face.empty() ? noFace : items_[i].face;
}

int qFontTable::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    // Every face takes at least its length and its NUL.
    if (in.error() || n < 0 || static_cast<std::uint64_t>(n) * 3 > docio::bytesLeft(in)) return 0;
    clear();
    const int kept = n < maximum_ ? n : maximum_;
    if (kept > 0 && !grow(kept)) return 0;
    qString face;
    for (int i = 0; i < n; ++i) {
        in.readString(face);
        if (in.error()) return 0;
        if (i < kept) items_[count_++] = {0, -1, face};
    }
    return 1;
}

int qFontTable::writeToFile(qFileStream& out) const {
    out.writeByte(kTag).writeRaw(count_);
    for (int i = 0; i < count_; ++i) out.writeString(storedFace(i));
    return out.error() ? 0 : 1;
}

void qFontTable::writeToTape(qTape& tape) const {
    tape.writeRaw(count_);
    for (int i = 0; i < count_; ++i) tape.writeRaw(items_[i].faceId).writeString(storedFace(i));
}

bool qFontTable::writeRtf(std::ostream& out) const {
    rtf::word(out, "{\\fonttbl");
    for (int i = 0; i < count_; ++i) {
        const qFontItem& item = items_[i];
        rtf::word(out, "{\\f", i);
        rtf::word(out, "\\");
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
            rtf::word(out, item.face);
            rtf::word(out, ";}");
        }
        if ((i + 1) % 4 == 0 && i + 1 < count_) rtf::word(out, "\n");
    }
    rtf::word(out, "}\n");
    return out.good();
}
