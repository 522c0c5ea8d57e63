/*
 * Keeps the line records in a chain of blocks and finds a line by walking from the block used
 * last. lineAt, insert and removeAt first call seek, which sets the cached block and the number of
 * its first line; the edit then works on that block. Both cache fields must be corrected together
 * whenever blocks are freed, merged or added, since the next seek starts from them. Records change
 * slots through moveFrom, so a target slot must be empty beforehand.
 */
#include "indexlist.h"

#include <new>

#include "heapobject.h"

qIndexBlock* qIndexList::newBlock() { return heapNew<qIndexBlock>(); }

void qIndexList::freeBlock(qIndexBlock* block) { heapDelete(block); }

// The caller must have checked that both blocks fit into one. The source keeps its used count but
// holds only empty records, so freeing it destroys no line.
void qIndexList::appendRecords(qIndexBlock* dst, qIndexBlock* src, int from, int n) {
    for (int k = 0; k < n; ++k) dst->lines[dst->used + k].moveFrom(src->lines[from + k]);
    dst->used = static_cast<std::int16_t>(dst->used + n);
}

// The cache is left alone: a caller that unlinks the cached block must point the cache elsewhere.
void qIndexList::unlink(qIndexBlock* block) {
    if (block->prev) block->prev->next = block->next;
    if (block->next) block->next->prev = block->prev;
    if (firstBlock_ == block) firstBlock_ = block->next;
    block->prev = block->next = nullptr;
}

void qIndexList::linkAfter(qIndexBlock* block, qIndexBlock* fresh) {
    fresh->prev = block;
    fresh->next = block->next;
    if (block->next) block->next->prev = fresh;
    block->next = fresh;
}

bool qIndexList::seek(std::uint32_t i) {
    if (!cachedBlock_ || i >= count_) return false;
    while (i < cachedFirstLine_) {
        if (!cachedBlock_->prev) return false;
        cachedBlock_ = cachedBlock_->prev;
        // Going back subtracts the size of the block entered, while going forward adds the size of
        // the block left.
        cachedFirstLine_ -= static_cast<std::uint32_t>(cachedBlock_->used);
    }
    while (i >= cachedFirstLine_ + static_cast<std::uint32_t>(cachedBlock_->used)) {
        if (!cachedBlock_->next) return false;
        cachedFirstLine_ += static_cast<std::uint32_t>(cachedBlock_->used);
        cachedBlock_ = cachedBlock_->next;
    }
    return true;
}

qEditLine* qIndexList::lineAt(std::uint32_t i) {
    if (!seek(i)) return nullptr;
    return &cachedBlock_->lines[i - cachedFirstLine_];
}

int qIndexList::insert(std::uint32_t i, qEditLine*& record) {
    record = nullptr;
    if (count_ >= maxCount) return 3;
    if (count_ == 0) {
        qIndexBlock* block = newBlock();
        if (!block) return 4;
        firstBlock_ = cachedBlock_ = block;
        cachedFirstLine_ = 0;
        block->used = 1;
        count_ = 1;
        record = &block->lines[0];
        return 0;
    }
    // An insertion at count has no record to find, so the last line is sought instead and the slot
    // after it is used.
    if (i < count_ ? !seek(i) : (i > count_ || !seek(i - 1))) return -1;

    qIndexBlock* block = cachedBlock_;
    int at = static_cast<int>(i - cachedFirstLine_);
    if (block->used == qIndexBlock::capacity) {
        qIndexBlock* next = block->next;
        if (next && next->used < qIndexBlock::capacity) {
            // The last record moves to the front of the next block.
            for (int k = next->used; k > 0; --k) next->lines[k].moveFrom(next->lines[k - 1]);
            next->lines[0].moveFrom(block->lines[qIndexBlock::capacity - 1]);
            ++next->used;
        } else if (i == count_) {
            qIndexBlock* fresh = newBlock();
            if (!fresh) return 4;
            linkAfter(block, fresh);
            cachedBlock_ = fresh;
            // The new block starts with the appended line, so its first line number is i itself.
            cachedFirstLine_ = i;
            fresh->used = 1;
            ++count_;
            record = &fresh->lines[0];
            return 0;
        } else {
            qIndexBlock* fresh = newBlock();
            if (!fresh) return 4;
            linkAfter(block, fresh);
            fresh->lines[0].moveFrom(block->lines[qIndexBlock::capacity - 1]);
            fresh->used = 1;
        }
        // One slot is now free at the end. For slot 10 of a full block, record 255 has left,
        // records 10 to 254 move up by one, and slot 10 is handed out empty.
        --block->used;
    }
    for (int k = block->used; k > at; --k) block->lines[k].moveFrom(block->lines[k - 1]);
    ++block->used;
    ++count_;
    record = &block->lines[at];
    return 0;
}

void qIndexList::removeAt(std::uint32_t i) {
    if (!seek(i)) return;
    qIndexBlock* block = cachedBlock_;
    int at = static_cast<int>(i - cachedFirstLine_);
    // The slot must be empty before its successor moves in, because moveFrom frees nothing in its
    // target.
    block->lines[at].release();
    for (int k = at; k + 1 < block->used; ++k) block->lines[k].moveFrom(block->lines[k + 1]);
    --block->used;

    if (block->used == 0) {
        qIndexBlock* prev = block->prev;
        qIndexBlock* next = block->next;
        unlink(block);
        freeBlock(block);
        if (next) {
            // The following block now begins at the removed line's number, so cachedFirstLine_
            // already fits it.
            cachedBlock_ = next;
        } else if (prev) {
            cachedBlock_ = prev;
            cachedFirstLine_ -= static_cast<std::uint32_t>(prev->used);
        } else {
            firstBlock_ = cachedBlock_ = nullptr;
            cachedFirstLine_ = 0;
        }
    } else if (block->next && block->used + block->next->used <= qIndexBlock::capacity) {
        qIndexBlock* next = block->next;
        // The cached block absorbs its successor and keeps its own first line.
        appendRecords(block, next, 0, next->used);
        unlink(next);
        freeBlock(next);
    } else if (block->prev && block->prev->used + block->used <= qIndexBlock::capacity) {
        qIndexBlock* prev = block->prev;
        qIndexBlock* next = block->next;
        std::uint32_t prevFirstLine = cachedFirstLine_ - static_cast<std::uint32_t>(prev->used);
        appendRecords(prev, block, 0, block->used);
        unlink(block);
        freeBlock(block);
        if (next) {
            cachedBlock_ = next;
            cachedFirstLine_ = prevFirstLine + static_cast<std::uint32_t>(prev->used);
        } else {
            cachedBlock_ = prev;
            cachedFirstLine_ = prevFirstLine;
        }
    }
    if (count_ > 0) --count_;
}

void qIndexList::clear() {
    qIndexBlock* block = firstBlock_;
    while (block) {
        qIndexBlock* next = block->next;
        freeBlock(block);
        block = next;
    }
    count_ = 0;
    firstBlock_ = cachedBlock_ = nullptr;
    cachedFirstLine_ = 0;
}
