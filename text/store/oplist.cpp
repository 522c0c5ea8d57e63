/*
 * Keeps undo records in a chain of blocks with three marks: the oldest kept record, the last one
 * and the current position. append writes after the current position and makes that the last
 * record, while stepBack and stepForward move the position between the two ends. Blocks past the
 * last one may stay linked for reuse, so walks over the records must stop at lastBlock_, not at a
 * null next. A position before all records is held as firstIndex_ - 1 in the first block, which
 * may be -1.
 */
#include "oplist.h"

#include <new>

#include "heapobject.h"

bool qOpList::append(const qOpRecord& record) {
    if (!firstBlock_) {
        qOpBlock* block = heapNew<qOpBlock>();
        if (!block) return false;
        firstBlock_ = lastBlock_ = currentBlock_ = block;
        firstIndex_ = currentIndex_ = 0;
    } else if (currentIndex_ == qOpBlock::capacity - 1) {
        // After undoing, a following block may already exist; it is overwritten instead of
        // allocating another.
        if (!currentBlock_->next) {
            qOpBlock* block = heapNew<qOpBlock>();
            if (!block) return false;
            block->prev = currentBlock_;
            currentBlock_->next = block;
        }
        currentBlock_ = currentBlock_->next;
        currentIndex_ = 0;
    } else {
        ++currentIndex_;
    }
    currentBlock_->records[currentIndex_] = record;
    currentBlock_->used = static_cast<std::uint16_t>(currentIndex_ + 1);
    // Moving the end here is what abandons the records that could have been redone.
    lastBlock_ = currentBlock_;
    lastIndex_ = currentIndex_;
    return true;
}

qOpRecord* qOpList::current() {
    if (!currentBlock_) return nullptr;
    // Only the first block can have dropped records at its front.
    std::int32_t lowest = currentBlock_ == firstBlock_ ? firstIndex_ : 0;
    if (currentIndex_ < lowest) return nullptr;
    return &currentBlock_->records[currentIndex_];
}

bool qOpList::stepBack() {
    if (!currentBlock_) return false;
    if (currentBlock_ == firstBlock_) {
        // The index may go one below firstIndex_ but no further.
        if (currentIndex_ < firstIndex_) return false;
        --currentIndex_;
        return true;
    }
    if (currentIndex_ == 0) {
        currentBlock_ = currentBlock_->prev;
        currentIndex_ = qOpBlock::capacity - 1;
    } else {
        --currentIndex_;
    }
    return true;
}

bool qOpList::stepForward() {
    if (!currentBlock_ || atLast()) return false;
    if (currentIndex_ == qOpBlock::capacity - 1) {
        currentBlock_ = currentBlock_->next;
        currentIndex_ = 0;
    } else {
        ++currentIndex_;
    }
    return true;
}

bool qOpList::canUndo() const {
    if (!currentBlock_) return false;
    // In a later block the position is on a record, since stepBack goes from index 0 straight to
    // the end of the previous block.
    if (currentBlock_ != firstBlock_) return true;
    return currentIndex_ >= firstIndex_;
}

bool qOpList::canRedo() const {
    if (!currentBlock_) return false;
    if (currentBlock_ != lastBlock_) return true;
    return currentIndex_ < lastIndex_;
}

qOpList::Dropped qOpList::dropOldestStep() {
    if (!firstBlock_) return Dropped::nothing;
    // Find the first separator, and whether the current position lies
    // before it.
    qOpBlock* block = firstBlock_;
    std::int32_t at = firstIndex_;
    // A position before all records counts as already passed, so the oldest step is known to be
    // undone.
    bool currentSeen = currentBlock_ == firstBlock_ && currentIndex_ < firstIndex_;
    for (;;) {
        bool isCurrent = block == currentBlock_ && at == currentIndex_;
        bool isSeparator = block->records[at].kind == opSeparator;
        if (isSeparator) {
            // The current record comes before the separator, so at least part of this step has
            // been undone. A position on the separator itself does not count as passed.
            if (currentSeen) return Dropped::stepNotDone;
            break;
        }
        if (isCurrent) currentSeen = true;
        if (block == lastBlock_ && at == lastIndex_) {
            // No separator: the only step goes, and with it everything.
            clear();
            return Dropped::all;
        }
        if (++at == qOpBlock::capacity) {
            block = block->next;
            at = 0;
        }
    }
    // The separator is the last record, so nothing would remain after it. Past this check a later
    // record exists, which the block change further down relies on.
    if (block == lastBlock_ && at == lastIndex_) {
        clear();
        return Dropped::all;
    }
    // The current position lies at the separator or later; at the separator
    // it ends up before all kept records.
    bool currentAtSeparator = block == currentBlock_ && at == currentIndex_;
    // Free the blocks wholly dropped, zero the dropped records of the block
    // that keeps some.
    while (firstBlock_ != block) {
        qOpBlock* next = firstBlock_->next;
        heapDelete(firstBlock_);
        firstBlock_ = next;
        firstBlock_->prev = nullptr;
        firstIndex_ = 0;
    }
    for (std::int32_t k = firstIndex_; k <= at; ++k) block->records[k] = qOpRecord{};
    firstIndex_ = at + 1;
    // A separator in slot 255 leaves nothing in its block, so the next block becomes the first and
    // starts at 0.
    if (firstIndex_ == qOpBlock::capacity) {
        qOpBlock* next = firstBlock_->next;
        if (currentBlock_ == firstBlock_) currentBlock_ = next;
        heapDelete(firstBlock_);
        firstBlock_ = next;
        firstBlock_->prev = nullptr;
        firstIndex_ = 0;
    }
    // The separator's slot is gone, so the position goes before the first kept record; with
    // firstIndex_ 0 that is -1.
    if (currentAtSeparator) {
        currentBlock_ = firstBlock_;
        currentIndex_ = firstIndex_ - 1;
    }
    return Dropped::step;
}

void qOpList::clear() {
    // Walks to the null next, so blocks kept for reuse are freed too.
    qOpBlock* block = firstBlock_;
    while (block) {
        qOpBlock* next = block->next;
        heapDelete(block);
        block = next;
    }
    firstBlock_ = lastBlock_ = currentBlock_ = nullptr;
    firstIndex_ = lastIndex_ = currentIndex_ = 0;
}

std::uint32_t qOpList::size() const {
    if (!firstBlock_) return 0;
    std::uint32_t n = 0;
    for (const qOpBlock* b = firstBlock_; b; b = b->next) {
        if (b == lastBlock_) {
            n += static_cast<std::uint32_t>(lastIndex_ + 1);
            break;
        }
        n += qOpBlock::capacity;
    }
    // With two blocks, firstIndex_ 10 and lastIndex_ 4 the result is 256 + 5 - 10 = 251.
    return n - static_cast<std::uint32_t>(firstIndex_);
}
