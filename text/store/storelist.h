// A stack of kept texts (the undo texts or the redo texts of the undo
// recorder): line records in blocks of 256, pushed and popped at the end of
// the last block, and dropped from the oldest end one step at a time.
//
// A kept text is a line record: characters, and for whole lines the line's
// attachment. A step marker is a record flagged as a marker, so no text,
// whatever its characters, can be taken for one.
#pragma once

#include <cstdint>

#include "editstr.h"

struct qStoreBlock {
    static constexpr int capacity = 256;

    qStoreBlock* prev = nullptr;
    qStoreBlock* next = nullptr;
    std::int16_t used = 0;
    qEditLine lines[capacity];
    bool marker[capacity] = {};
};

class qStoreList {
public:
    qStoreList() = default;
    ~qStoreList() { clear(); }
    qStoreList(const qStoreList&) = delete;
    qStoreList& operator=(const qStoreList&) = delete;

    // Each push answers false when no block could be allocated (or, for
    // pushChars, no buffer); the stack is then as it was.
    bool pushRecord(qEditLine& from);  // takes the whole record; `from` is left empty
    bool pushChars(const char* chars, std::int32_t len);
    bool pushEmpty();
    bool pushMarker();

    // The top record, null when the stack is empty.
    qEditLine* top();
    bool topIsMarker() const;
    bool topIsText() const { return !empty() && !topIsMarker(); }
    // Moves the top text into `into` (which must be empty); refused when the
    // stack is empty or a marker is on top.
    bool popText(qEditLine& into);
    // Pops a marker; refused when the top is not one.
    bool popMarker();
    // Frees the oldest records up to and including the first marker (all of
    // them when there is none).
    void dropOldestStep();
    void clear();

    bool empty() const { return !lastBlock_; }
    // Records kept, markers included.
    std::uint32_t size() const;

private:
    qEditLine* pushSlot(bool isMarker);
    void popSlot();

    qStoreBlock* firstBlock_ = nullptr;
    qStoreBlock* lastBlock_ = nullptr;
    std::int32_t firstIndex_ = 0;
};
