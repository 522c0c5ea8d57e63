/*
 * Keeps a short sorted array of tab stops in one heap block and writes it out as a binary record,
 * clipboard data or RTF. addTab is the one method that inserts a stop, so moveTab and readFromFile
 * go through it and share its merging and ordering. The other methods manage the block: it grows
 * in steps of five, shrinks as stops are removed and goes back to null when the last one leaves.
 */
#include "document/format/tabarray.h"

#include <cmath>
#include <cstring>
#include <ostream>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"

qTabArray::~qTabArray() { heap::free(entries_); }

void qTabArray::clear() {
    heap::free(entries_);
    entries_ = nullptr;
    capacity_ = 0;
    count_ = 0;
}

// Shrinks as well as grows, so the capacity asked for must be at least count_, or the copy would
// run past the new block. The old block is freed only once the new one is filled, so a failure
// leaves the stops as they were.
bool qTabArray::reserve(int capacity) {
    if (capacity > kMaxStops) return false;
    if (capacity == capacity_) return true;
    auto* grown = static_cast<qTabStop*>(heap::alloc(sizeof(qTabStop) * static_cast<std::size_t>(capacity)));
    if (!grown) return false;
    if (count_ > 0) std::memcpy(grown, entries_, sizeof(qTabStop) * static_cast<std::size_t>(count_));
    heap::free(entries_);
    entries_ = grown;
    capacity_ = static_cast<std::int16_t>(capacity);
    return true;
}

int qTabArray::addTab(int kind, float position, float tolerance) {
    for (int i = 0; i < count_; ++i) {
        // The stop keeps its own position when it merges: with a tolerance of 0.1, asking for
        // 10.05 where a stop stands at 10.0 changes that stop's kind alone.
        if (std::fabs(entries_[i].position - position) < tolerance) {
            entries_[i].kind = static_cast<std::uint8_t>(kind);
            return i;
        }
    }
    if (count_ == capacity_) {
        if (capacity_ >= kMaxStops) return -1;
        // Grown from empty the capacity runs 5, 10 and so on to 125, and the last step adds two
        // slots to end at 127.
        const int grown = capacity_ + 5 > kMaxStops ? kMaxStops : capacity_ + 5;
        if (!reserve(grown)) return -1;
    }
    int at = 0;
    while (at < count_ && !(entries_[at].position >= position)) ++at;
    std::memmove(entries_ + at + 1, entries_ + at, sizeof(qTabStop) * static_cast<std::size_t>(count_ - at));
    entries_[at] = {static_cast<std::uint8_t>(kind), position};
    ++count_;
    return at;
}

void qTabArray::removeTab(int index) {
    if (index < 0 || index >= count_) return;
    std::memmove(entries_ + index, entries_ + index + 1, sizeof(qTabStop) * static_cast<std::size_t>(count_ - index - 1));
    --count_;
    if (count_ == 0) {
        clear();
        return;
    }
    // Five free slots are tolerated, so adding and removing around a full block does not
    // reallocate each time. With capacity 15 and 9 stops left, 6 slots are free and the block
    // drops to 10.
    if (capacity_ - count_ >= 6) {
        int capacity = capacity_;
        while (capacity - count_ > 5) capacity -= 5;
        reserve(capacity);  // a failed shrink keeps the larger array
    }
}

int qTabArray::moveTab(int index, float position) {
    if (index < 0 || index >= count_) return -1;
    // The kind is read before the removal overwrites the slot. Removing first also keeps the stop
    // from merging with itself on a small move.
    const int kind = entries_[index].kind;
    removeTab(index);
    return addTab(kind, position, kMergeTolerance);
}

void qTabArray::assign(const qTabArray& source) {
    if (&source == this) return;
    if (source.count_ == 0) {
        clear();
        return;
    }
    if (source.count_ > capacity_) reserve(source.count_);
    const int n = source.count_ < capacity_ ? source.count_ : capacity_;
    if (n > 0) std::memcpy(entries_, source.entries_, sizeof(qTabStop) * static_cast<std::size_t>(n));
    count_ = static_cast<std::int16_t>(n);
}

int qTabArray::differs(const qTabArray& a, const qTabArray& b) {
    // Positions are compared exactly, without the merge tolerance, and spare capacity does not
    // count as a difference.
    if (a.count_ != b.count_) return 1;
    for (int i = 0; i < a.count_; ++i)
        if (a.entries_[i].kind != b.entries_[i].kind || a.entries_[i].position != b.entries_[i].position) return 1;
    return 0;
}

int qTabArray::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    const auto n = docio::get<std::int16_t>(in);
    if (in.error() || n < 0 || n > kMaxStops) return 0;
    // The old stops go only after the tag and count have passed, so a wrong record leaves the
    // array untouched, while a failure further on leaves the stops read so far.
    clear();
    for (int i = 0; i < n; ++i) {
        const std::uint8_t kind = docio::u8(in);
        const auto position = docio::get<float>(in);
        if (in.error()) return 0;
        if (addTab(kind, position, kMergeTolerance) < 0) return 0;
    }
    return 1;
}

int qTabArray::writeToFile(qFileStream& out) const {
    out.writeByte(kTag).writeRaw(count_);
    for (int i = 0; i < count_; ++i) out.writeByte(entries_[i].kind).writeRaw(entries_[i].position);
    return out.error() ? 0 : 1;
}

void qTabArray::writeToTape(qTape& tape) const {
    tape.writeRaw(count_);
    for (int i = 0; i < count_; ++i) tape.writeByte(entries_[i].kind).writeRaw(entries_[i].position);
}

void qTabArray::writeRtf(std::ostream& out) const {
    // The kind word has to come before its \tx. A left stop writes none, since left is what RTF
    // assumes.
    for (int i = 0; i < count_; ++i) {
        if (entries_[i].kind == 1) rtf::word(out, "\\tqc");
        else if (entries_[i].kind == 2) rtf::word(out, "\\tqr");
        rtf::word(out, "\\tx", rtf::twips(entries_[i].position));
    }
}
