// The tab stops of one paragraph or style: at most 127 stops {kind, position
// in mm}, kept sorted by position. An array that holds no entries of its own
// (entries null) lets a paragraph take its style's stops when resolved.
//
// File record: tag 8, i16 count (0-127), count x {u8 kind, f32 position}.
// Tape (clipboard): the same without the tag.
#pragma once

#include <cstdint>
#include <iosfwd>

class qFileStream;
class qTape;

struct qTabStop {
    std::uint8_t kind = 0;  // 0 left, 1 centred, 2 right
    float position = -1e10f;
};

class qTabArray {
public:
    static constexpr int kMaxStops = 127;
    static constexpr std::uint8_t kTag = 8;
    static constexpr float kMergeTolerance = 0.1f;

    qTabArray() = default;
    ~qTabArray();
    qTabArray(const qTabArray&) = delete;
    qTabArray& operator=(const qTabArray&) = delete;

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    bool hasEntries() const { return entries_ != nullptr; }
    // The stop at i; the default stop {0, -1e10} for any index without one.
    const qTabStop& at(int i) const { return (i >= 0 && i < count_) ? entries_[i] : default_; }

    // A stop within tolerance of position takes the kind and keeps its place;
    // otherwise a new stop goes in sorted order (the array grows by 5 slots,
    // never past 127). The stop's index; -1 when it cannot be added.
    int addTab(int kind, float position, float tolerance);
    void removeTab(int index);
    // Moves a stop, merging with one within 0.1 mm there; its new index, -1
    // for an index out of range.
    int moveTab(int index, float position);
    // Copies the source's stops; an empty source frees the entries. When the
    // array cannot grow enough, the stops that fit are copied.
    void assign(const qTabArray& source);
    void clear();
    static int differs(const qTabArray& a, const qTabArray& b);

    // The tag-8 record: 0 on a wrong tag, a count outside 0-127, a stream
    // error or no memory. Stops are added with the 0.1 mm merge, so the
    // result is sorted whatever the stored order.
    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    void writeToTape(qTape& tape) const;
    // Every stop: "\tqc" or "\tqr" by kind, then "\tx" and the twips.
    void writeRtf(std::ostream& out) const;

private:
    bool reserve(int capacity);

    qTabStop* entries_ = nullptr;
    std::int16_t capacity_ = 0;
    qTabStop default_{};
    std::int16_t count_ = 0;
};
