/*
 * Keeps records in a doubly linked chain of blocks, with firstIndex_ skipping the slots of the
 * first block that were dropped from the old end. Pushes go through pushSlot and pops through
 * popSlot, and removal at either end frees a block once it holds no live record. A non-null
 * lastBlock_ therefore means a live record at used - 1, which top and topIsMarker rely on.
 */
#include "storelist.h"

#include <new>

#include "heapobject.h"

qEditLine* qStoreList::pushSlot(bool isMarker) {
    if (!lastBlock_ || lastBlock_->used == qStoreBlock::capacity) {
        qStoreBlock* block = heapNew<qStoreBlock>();
        if (!block) return nullptr;
        block->prev = lastBlock_;
        if (lastBlock_)
            lastBlock_->next = block;
        else
            firstBlock_ = block, firstIndex_ = 0;
        lastBlock_ = block;
    }
    int at = lastBlock_->used++;
    lastBlock_->marker[at] = isMarker;
    return &lastBlock_->lines[at];
}

// Takes the (already emptied) top record off, freeing a block left without
// records.
void qStoreList::popSlot() {
    int at = --lastBlock_->used;
    lastBlock_->marker[at] = false;
    // Slots below firstIndex_ are already dropped, so the first block can be empty with used above
    // 0: with firstIndex_ 3, popping from used 4 leaves 3 and frees the block. Otherwise top would
    // return a dropped slot.
    bool blockEmpty = lastBlock_->used == 0 || (lastBlock_ == firstBlock_ && lastBlock_->used <= firstIndex_);
    if (!blockEmpty) return;
    qStoreBlock* prev = lastBlock_ == firstBlock_ ? nullptr : lastBlock_->prev;
    heapDelete(lastBlock_);
    lastBlock_ = prev;
    if (prev)
        prev->next = nullptr;
    else
        firstBlock_ = nullptr, firstIndex_ = 0;
}

bool qStoreList::pushRecord(qEditLine& from) {
    qEditLine* slot = pushSlot(false);
    if (!slot) return false;
    slot->moveFrom(from);
    return true;
}

bool qStoreList::pushChars(const char* chars, std::int32_t len) {
    // The text is built apart from the stack, so a failed insertion leaves no half-filled slot
    // behind.
    qEditLine kept;
    if (len > 0 && kept.insertChars(0, chars, len, false) != 0) return false;
    return pushRecord(kept);
}

bool qStoreList::pushEmpty() { return pushSlot(false) != nullptr; }

bool qStoreList::pushMarker() { return pushSlot(true) != nullptr; }

qEditLine* qStoreList::top() { return lastBlock_ ? &lastBlock_->lines[lastBlock_->used - 1] : nullptr; }

bool qStoreList::topIsMarker() const { return lastBlock_ && lastBlock_->marker[lastBlock_->used - 1]; }

bool qStoreList::popText(qEditLine& into) {
    if (!topIsText()) return false;
    // The move comes before popSlot, which may free the block the record lies in.
    into.moveFrom(*top());
    popSlot();
    return true;
}

bool qStoreList::popMarker() {
    if (!topIsMarker()) return false;
    top()->release();
    popSlot();
    return true;
}

void qStoreList::dropOldestStep() {
    while (firstBlock_) {
        qStoreBlock* block = firstBlock_;
        int at = firstIndex_;
        bool wasMarker = block->marker[at];
        block->lines[at].release();
        block->marker[at] = false;
        // With A, B, a marker and C in the block, the loop ends with firstIndex_ at 3 and only C
        // left.
        firstIndex_ = at + 1;
        if (firstIndex_ >= block->used) {
            // The block has nothing left.
            firstBlock_ = block->next;
            if (firstBlock_)
                firstBlock_->prev = nullptr;
            else
                lastBlock_ = nullptr;
            heapDelete(block);
            firstIndex_ = 0;
        }
        if (wasMarker) return;
    }
}

void qStoreList::clear() {
    qStoreBlock* block = firstBlock_;
    while (block) {
        qStoreBlock* next = block->next;
        heapDelete(block);
        block = next;
    }
    firstBlock_ = lastBlock_ = nullptr;
    firstIndex_ = 0;
}

std::uint32_t qStoreList::size() const {
    std::uint32_t n = 0;
    for (const qStoreBlock* b = firstBlock_; b; b = b->next) n += static_cast<std::uint32_t>(b->used);
    return firstBlock_ ? n - static_cast<std::uint32_t>(firstIndex_) : 0;
}
