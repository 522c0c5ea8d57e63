/*
 * Stores page entries in blocks of at most kBlockRecords, found through a table that grows by one
 * block at a time. Entries are added and removed only at the end, so the blocks before the last
 * are full, and at() relies on this to compute an entry's place by division.
 */
#include "document/para/pagelist.h"

#include <cstring>

#include "core/runtime/heap.h"

qPageList::qPageList() { empty_.firstLine = -1; }

qPageList::~qPageList() {
    for (std::uint32_t b = 0; b < blocksUsed_; ++b) heap::free(blocks_[b].records);
    heap::free(blocks_);
}

// Returns 1 on success and 0 when memory runs out; the count and the existing entries are then
// unchanged.
int qPageList::append() {
    if (!blocks_) {
        blocks_ = heap::allocArray<Block>(1);
        if (!blocks_) return 0;
        blocksUsed_ = 1;
        tableCapacity_ = 1;
    }
    Block* last = &blocks_[blocksUsed_ - 1];
    // Capacity grows in steps of 16 and is tested for equality, so kBlockRecords must be a
    // multiple of 16 that fits in its 8 bits.
    if (last->used == last->capacity && last->capacity == kBlockRecords) {
        if (blocksUsed_ == tableCapacity_) {
            Block* table = heap::allocArray<Block>(tableCapacity_ + 1);
            if (!table) return 0;
            // Only the block descriptors move; their record arrays stay where they are.
            std::memcpy(table, blocks_, sizeof(Block) * tableCapacity_);
            heap::free(blocks_);
            blocks_ = table;
            ++tableCapacity_;
        }
        blocks_[blocksUsed_] = Block{};
        ++blocksUsed_;
        last = &blocks_[blocksUsed_ - 1];
    }
    if (last->used == last->capacity) {
        const int capacity = last->capacity + 16;
        auto* records = heap::allocArray<qPageEntry>(static_cast<std::size_t>(capacity));
        if (!records) {
            // A new block that got no records is given back.
            if (last->capacity == 0 && blocksUsed_ > 1) --blocksUsed_;
            return 0;
        }
        if (last->used > 0) std::memcpy(records, last->records, sizeof(qPageEntry) * last->used);
        heap::free(last->records);
        last->records = records;
        last->capacity = static_cast<std::uint8_t>(capacity);
    }
    // Clears what a removed entry may have left in this slot.
    last->records[last->used] = qPageEntry{};
    ++last->used;
    ++total_;
    return 1;
}

void qPageList::removeLast() {
    if (total_ == 0) return;
    Block& last = blocks_[blocksUsed_ - 1];
    --last.used;
    if (last.used == 0) {
        heap::free(last.records);
        last = Block{};
        --blocksUsed_;
    }
    if (blocksUsed_ == 0) {
        heap::free(blocks_);
        blocks_ = nullptr;
        tableCapacity_ = 0;
    }
    --total_;
}

// Entry kBlockRecords + 3 is record 3 of block 1. An index out of range gets the shared empty_
// entry.
qPageEntry& qPageList::at(std::int64_t i) {
    if (i < 0 || i >= total_) return empty_;
    return blocks_[i / kBlockRecords].records[i % kBlockRecords];
}

// Goes back to one entry, keeping the first block's records and the table for later appends. An
// empty list stays empty.
void qPageList::reset() {
    if (total_ == 0) return;
    for (std::uint32_t b = 1; b < blocksUsed_; ++b) {
        heap::free(blocks_[b].records);
        blocks_[b] = Block{};
    }
    blocksUsed_ = 1;
    blocks_[0].used = 1;
    total_ = 1;
    empty_.firstLine = -1;
}
