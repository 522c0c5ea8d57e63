// The pages of a laid-out document, filled by background pagination: a
// two-level array of page records in blocks of at most 128, so that a long
// document grows without moving its earlier pages.
//
// A record whose first line is negative stands for a page not laid out yet;
// the empty record (returned for any index out of range) is such a page from
// construction on. Record 0 also tells where the main text starts.
#pragma once

#include <cstdint>

struct qPageEntry {
    std::int32_t firstParagraph = 0;
    std::int32_t firstLine = 0;
    double top = 0;
    double textBottom = 0;  // y of the bottom of the page's last line of main text
    std::uint8_t widowMoved = 0;
    std::uint8_t orphanMoved = 0;
    std::uint8_t paragraphMoved = 0;
    std::uint8_t keptWithNext = 0;
    std::uint8_t pageBreak = 0;
};

class qPageList {
public:
    static constexpr int kBlockRecords = 128;

    qPageList();
    ~qPageList();
    qPageList(const qPageList&) = delete;
    qPageList& operator=(const qPageList&) = delete;

    std::uint32_t count() const { return total_; }
    // Adds a zeroed record at the end: 1, or 0 (nothing added) when memory
    // runs out. The caller fills it through at().
    int append();
    void removeLast();
    // Record i; the empty record for any other index.
    qPageEntry& at(std::int64_t i);
    // Back to the first record alone (kept as it is); the empty record's
    // first line is -1. A list never filled is left alone.
    void reset();
    std::uint32_t blocksUsed() const { return blocksUsed_; }

private:
    struct Block {
        std::uint8_t capacity = 0;
        std::uint8_t used = 0;
        qPageEntry* records = nullptr;
    };

    std::uint32_t blocksUsed_ = 0;
    std::uint32_t tableCapacity_ = 0;
    Block* blocks_ = nullptr;
    qPageEntry empty_;
    std::uint32_t total_ = 0;
};
