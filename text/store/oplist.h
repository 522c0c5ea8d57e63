// The recorded operations of the undo recorder: records of (kind, line,
// column, count) in a chain of blocks of 256, with a current position.
// Records after the current position are the ones that can be redone; a new
// record written at the current position abandons them (their blocks are
// reused). The oldest step can be dropped from the front.
#pragma once

#include <cstdint>

// Operation kinds.
enum : std::uint8_t {
    opSeparator = 0,      // step boundary
    opOverwrite = 1,      // characters overwritten
    opInsertChars = 2,    // characters inserted
    opInsertLines = 3,    // lines inserted
    opDeleteChars = 4,    // characters deleted
    opDeleteLines = 5,    // lines deleted
    opLineEndGiven = 6,   // a piece of a cut line was given a line end (its noLineEnd cleared)
    opFirstCustom = 7,    // kinds from here on belong to a subclass of the store
};

struct qOpRecord {
    std::uint8_t kind = 0;
    std::uint32_t line = 0;
    std::uint16_t col = 0;
    std::uint16_t count = 0;
};

struct qOpBlock {
    static constexpr int capacity = 256;

    qOpBlock* prev = nullptr;
    qOpBlock* next = nullptr;
    // One more than the highest index written.
    std::uint16_t used = 0;
    qOpRecord records[capacity];
};

class qOpList {
public:
    qOpList() = default;
    ~qOpList() { clear(); }
    qOpList(const qOpList&) = delete;
    qOpList& operator=(const qOpList&) = delete;

    // Writes a record after the current position and makes it the current
    // and the last one. False when no block could be allocated (nothing
    // changes then).
    bool append(const qOpRecord& record);
    // The record at the current position; null before all kept records.
    qOpRecord* current();
    // One record back; false when the position already lies before all.
    bool stepBack();
    // One record forward; false at the last record.
    bool stepForward();
    bool canUndo() const;
    bool canRedo() const;

    enum class Dropped { nothing, step, all, stepNotDone };
    // Drops the records from the oldest up to and including the first
    // separator. `all`: no record is left (the list is empty). `stepNotDone`:
    // the current position lay before that separator, so the dropped step
    // was undone; the list is left as it was for the caller to clear.
    Dropped dropOldestStep();
    void clear();
    bool empty() const { return !firstBlock_; }
    // Kept records (for tests and statistics).
    std::uint32_t size() const;
    // Calls f(record) for every kept record from the oldest to the last.
    template <class F>
    void forEach(F f) const {
        if (!firstBlock_) return;
        for (const qOpBlock* b = firstBlock_;; b = b->next) {
            int from = b == firstBlock_ ? firstIndex_ : 0;
            int to = b == lastBlock_ ? lastIndex_ : qOpBlock::capacity - 1;
            for (int i = from; i <= to; ++i) f(b->records[i]);
            if (b == lastBlock_) break;
        }
    }

private:
    bool atLast() const { return currentBlock_ == lastBlock_ && currentIndex_ == lastIndex_; }

    qOpBlock* firstBlock_ = nullptr;
    qOpBlock* lastBlock_ = nullptr;
    qOpBlock* currentBlock_ = nullptr;
    std::int32_t firstIndex_ = 0;
    std::int32_t lastIndex_ = 0;
    // firstIndex_ - 1 in the first block when the position lies before all.
    std::int32_t currentIndex_ = 0;
};
