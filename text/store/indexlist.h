// The line index of the text store: a doubly linked chain of blocks of 256
// line records with a cached current block.
//
// Lines are numbered from 0 across the chain. Every block in the chain holds
// at least one line, and the cache (cachedBlock, cachedFirstLine) always
// satisfies cachedFirstLine = the sum of `used` of the blocks before
// cachedBlock, so sequential access walks at most one block per step.
//
// A full block pushes one record into its next block (or a new block after
// it) instead of splitting in halves; removal frees emptied blocks and
// merges a block with a neighbour when both fit into one. Records are moved
// whole (characters and attachment); a vacated record is left empty.
#pragma once

#include <cstdint>

#include "editstr.h"

struct qIndexBlock {
    static constexpr int capacity = 256;

    qIndexBlock* prev = nullptr;
    qIndexBlock* next = nullptr;
    qEditLine lines[capacity];
    // Records used..255 are empty.
    std::int16_t used = 0;
};

class qIndexList {
public:
    static constexpr std::uint32_t maxCount = 2147483547u;

    qIndexList() = default;
    ~qIndexList() { clear(); }
    qIndexList(const qIndexList&) = delete;
    qIndexList& operator=(const qIndexList&) = delete;

    // The record of line i; null when i >= count. Moves the cache.
    qEditLine* lineAt(std::uint32_t i);
    // Makes a new empty record at index i (0 <= i <= count; on an empty index
    // always line 0) and hands out its address. Codes: 0 done, -1 index out
    // of range, 3 the index is full, 4 no memory for a new block.
    int insert(std::uint32_t i, qEditLine*& record);
    // Takes record i out; its contents must already be gone (they are
    // released here when they are not). Nothing when i >= count.
    void removeAt(std::uint32_t i);
    // Destroys every block with its line records.
    void clear();

    std::uint32_t count() const { return count_; }
    const qIndexBlock* firstBlock() const { return firstBlock_; }
    const qIndexBlock* cachedBlock() const { return cachedBlock_; }
    std::uint32_t cachedFirstLine() const { return cachedFirstLine_; }

private:
    bool seek(std::uint32_t i);
    static qIndexBlock* newBlock();
    static void freeBlock(qIndexBlock* block);
    // Moves records [from, from + n) of `src` to the end of `dst`.
    static void appendRecords(qIndexBlock* dst, qIndexBlock* src, int from, int n);
    void unlink(qIndexBlock* block);
    void linkAfter(qIndexBlock* block, qIndexBlock* fresh);

    std::uint32_t count_ = 0;
    qIndexBlock* firstBlock_ = nullptr;
    qIndexBlock* cachedBlock_ = nullptr;
    std::uint32_t cachedFirstLine_ = 0;
};
