#include "document/format/colortable.h"

#include <cstring>
#include <ostream>

#include "core/heap.h"
#include "core/stream.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"

qColorTable::~qColorTable() { heap::free(entries_); }

void qColorTable::clear() {
    heap::free(entries_);
    entries_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

const qColorEntry& qColorTable::colourOf(int index) const {
    if (index < 0) index = 0;
    return index < count_ ? entries_[index] : default_;
}

bool qColorTable::grow(int capacity) {
    if (capacity > 32767) return false;
    auto* grown = heap::allocArray<qColorEntry>(static_cast<std::size_t>(capacity));
    if (!grown) return false;
    if (count_ > 0) std::memcpy(grown, entries_, sizeof(qColorEntry) * static_cast<std::size_t>(count_));
    heap::free(entries_);
    entries_ = grown;
    capacity_ = static_cast<std::int16_t>(capacity);
    return true;
}

int qColorTable::findColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
    for (int i = firstUser_ < 0 ? 0 : firstUser_; i < count_; ++i)
        if (entries_[i].sameRgb(r, g, b)) return i;
    return -1;
}

int qColorTable::addColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t spare) {
    const int found = findColor(r, g, b);
    if (found >= 0) return found;
    for (int i = firstUser_ < 0 ? 0 : firstUser_; i < count_; ++i) {
        if (!entries_[i].inUse) {
            entries_[i] = {1, r, g, b, spare};
            return i;
        }
    }
    if (count_ >= maximum_) return -1;
    if (count_ == capacity_ && !grow(capacity_ + 5)) return -1;
    entries_[count_] = {1, r, g, b, spare};
    return count_++;
}

bool qColorTable::setEntry(int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    if (i < 0 || i > 32766) return false;
    if (i >= capacity_ && !grow(i + 1)) return false;
    while (count_ <= i) entries_[count_++] = {};
    entries_[i] = {1, r, g, b, 0};
    return true;
}

int qColorTable::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    if (in.error() || n < 0 || static_cast<std::uint64_t>(n) * 3 > docio::bytesLeft(in)) return 0;
    clear();
    const int kept = n < maximum_ ? n : maximum_;
    if (kept > 0 && !grow(kept)) return 0;
    for (int i = 0; i < n; ++i) {
        std::uint8_t rgb[3];
        in.readBytes(rgb, 3);
        if (in.error()) return 0;
        if (i < kept) entries_[count_++] = {0, rgb[0], rgb[1], rgb[2], 0};
    }
    return 1;
}

int qColorTable::writeToFile(qFileStream& out) const {
    out.writeByte(kTag).writeRaw(count_);
    for (int i = 0; i < count_; ++i) {
        const std::uint8_t rgb[3] = {entries_[i].red, entries_[i].green, entries_[i].blue};
        out.writeBytes(rgb, 3);
    }
    return out.error() ? 0 : 1;
}

void qColorTable::writeToTape(qTape& tape) const {
    tape.writeRaw(count_);
    for (int i = 0; i < count_; ++i) {
        const qColorEntry& e = entries_[i];
        const std::uint8_t raw[5] = {e.inUse, e.red, e.green, e.blue, e.spare};
        tape.writeBytes(raw, 5);
    }
}

bool qColorTable::writeRtf(std::ostream& out) const {
    rtf::word(out, "{\\colortbl;");
    for (int i = 0; i < count_; ++i) {
        rtf::word(out, "\\red", entries_[i].red);
        rtf::word(out, "\\green", entries_[i].green);
        rtf::word(out, "\\blue", entries_[i].blue);
        rtf::word(out, ";");
        if ((i + 1) % 8 == 0 && i + 1 < count_) rtf::word(out, "\n");
    }
    rtf::word(out, "}\n");
    return out.good();
}
