/*
 * Turns edits of the text into operations in ops_ and puts the text they remove on one of two
 * stacks. A removal takes two calls in order: saveChars or keepLine while the line still holds its
 * text, then record, which extends the current operation or appends a new one. A single character
 * waits in pendingChar_ in between, since only record finds out whether it joins the kept text on
 * top or starts one. lastLine_ and lastCol_ carry the place of the latest edit to the next call,
 * for tryMerge to compare.
 */
#include "opmanager.h"

#include <algorithm>
#include <new>

#include "core/runtime/heap.h"
#include "heapobject.h"
#include "editstr.h"

qOpManager::qOpManager() {
    ops_ = heapNew<qOpList>();
    undoTexts_ = heapNew<qStoreList>();
    redoTexts_ = heapNew<qStoreList>();
    if (!ops_ || !undoTexts_ || !redoTexts_) {
        status_ = 0x804;
        // Without all three parts nothing is ever recorded or kept.
        recording_ = -0x40000000;
        replayDepth_ = -0x40000000;
    }
}

qOpManager::~qOpManager() {
    heapDelete(undoTexts_);
    heapDelete(redoTexts_);
    heapDelete(ops_);
}

bool qOpManager::takeHistoryLost() {
    bool lost = historyLost_;
    historyLost_ = false;
    return lost;
}

// Lowering recording_ stops new operations, while raising replayDepth_ still lets texts be kept.
// Each call needs its endReplay, or both counters stay shifted.
void qOpManager::beginReplay(int replaying) {
    --recording_;
    ++replayDepth_;
    replaying_ = replaying;
}

void qOpManager::endReplay() {
    ++recording_;
    --replayDepth_;
    replaying_ = 0;
}

int qOpManager::saveChars(const qEditLine& line, std::int32_t col, std::int32_t len) {
    // A column at or past the line's end leaves nothing pending, which is how record later knows
    // that no character was removed.
    if (len < 2) {
        pendingPresent_ = col >= 0 && col < line.length;
        pendingChar_ = pendingPresent_ ? line.text[col] : 0;
        return 1;
    }
    if (!keepingTexts()) return 1;
    if (col < 0 || col + len > line.length) return 1;
    if (!selectedTexts().pushChars(line.text + col, len)) {
        historyLost_ = true;
        return 0;
    }
    return 1;
}

int qOpManager::keepLine(qEditLine& line) {
    if (!keepingTexts()) return 0;
    if (!selectedTexts().pushRecord(line)) {
        historyLost_ = true;
        return 0;
    }
    return 1;
}

// Puts the pending character into a kept text.
bool qOpManager::keepPending(qEditLine& into) {
    bool kept = !pendingPresent_ || into.insertChar(into.length, pendingChar_, false) == 0;
    pendingPresent_ = false;
    pendingChar_ = 0;
    return kept;
}

bool qOpManager::tryMerge(qOpRecord& last, int kind, std::int32_t line, std::int32_t col, std::int32_t count) {
    if (last.kind != kind || last.count >= maxCount) return false;
    switch (kind) {
        case opOverwrite: {
            // Typing over columns 4, 5 and 6 gives one operation with count 3, its old characters
            // gathered in order in one kept text.
            if (static_cast<std::int32_t>(last.line) != line || col != lastCol_ + 1) return false;
            qStoreList& texts = selectedTexts();
            if (!texts.topIsText()) return false;
            if (!keepPending(*texts.top())) historyLost_ = true;
            ++last.count;
            ++lastCol_;
            return true;
        }
        case opInsertChars:
            if (count != 1 || static_cast<std::int32_t>(last.line) != line || col != lastCol_ + 1) return false;
            ++last.count;
            ++lastCol_;
            return true;
        case opInsertLines:
            if (line != lastLine_ + 1) return false;
            ++last.count;
            ++lastLine_;
            return true;
        case opDeleteChars: {
            if (count != 1 || static_cast<std::int32_t>(last.line) != line || !pendingPresent_) return false;
            qStoreList& texts = selectedTexts();
            if (!texts.topIsText()) return false;
            qEditLine& kept = *texts.top();
            // Deleting forward stays at one column, so the character goes behind those already
            // kept; deleting backward moves left, so it goes in front. Backspacing over "bc" at
            // columns 1 and 2 keeps "c", then "bc", and last.col falls from 2 to 1.
            if (col == last.col) {
                if (!keepPending(kept)) historyLost_ = true;
                lastCol_ = col;
            } else if (col == lastCol_ - 1) {
                if (kept.insertChar(0, pendingChar_, false) != 0) historyLost_ = true;
                pendingPresent_ = false;
                pendingChar_ = 0;
                last.col = static_cast<std::uint16_t>(col);
                --lastCol_;
            } else {
                return false;
            }
            ++last.count;
            return true;
        }
        case opDeleteLines:
            if (line != lastLine_ - 1) return false;
            last.line = static_cast<std::uint32_t>(line);
            ++last.count;
            --lastLine_;
            return true;
        default:
            return false;
    }
}

int qOpManager::record(int kind, std::int32_t line, std::int32_t col, std::int32_t count) {
    if (count < 1) count = 0;
    bool recording = recording_ > 0;
    if (recording) {
        redoTexts_->clear();
        qOpRecord* last = ops_->current();
        if (last && kind >= opOverwrite && kind <= opDeleteLines && tryMerge(*last, kind, line, col, count)) return 1;
        lastLine_ = line;
        lastCol_ = col;
    }
    // Only these two cases take their text from the pending character; a longer run or a whole
    // line was pushed before this call. An overwrite with nothing pending still pushes an empty
    // text, so that tryMerge has one to extend.
    if (kind == opOverwrite || (kind == opDeleteChars && count == 1)) {
        if (!pendingPresent_ && kind == opDeleteChars) return 0;
        if (keepingTexts()) {
            qStoreList& texts = selectedTexts();
            if (!texts.pushEmpty() || !keepPending(*texts.top())) {
                pendingPresent_ = false;
                historyLost_ = true;
                return 0;
            }
        }
        pendingPresent_ = false;
    }
    if (!recording) return 1;
    qOpRecord op;
    op.kind = static_cast<std::uint8_t>(kind);
    op.line = static_cast<std::uint32_t>(line);
    op.col = static_cast<std::uint16_t>(col);
    op.count = static_cast<std::uint16_t>(count > maxCount ? maxCount : count);
    if (!ops_->append(op)) {
        historyLost_ = true;
        return 0;
    }
    return 1;
}

int qOpManager::shortenLastOverwrite(std::int32_t line, std::int32_t from) {
    if (recording_ <= 0) return 0;
    qOpRecord* last = ops_->current();
    if (!last || last->kind != opOverwrite || static_cast<std::int32_t>(last->line) != line) return 0;
    // Only the trimmed characters inside the overwritten range: blanks the
    // line had after it are no characters of this record.
    const std::int32_t end = last->col + last->count;
    // An overwrite at column 4 with count 3 ends at 7: trimmed from 5 it gives up 2 and keeps 1;
    // trimmed from 9 the difference is -2, clamped to 0. The kept old characters are not touched.
    const std::int32_t k = std::clamp(end - std::max<std::int32_t>(last->col, from), 0, std::int32_t{last->count});
    last->count = static_cast<std::uint16_t>(last->count - k);
    return k;
}

int qOpManager::beginStep() {
    if (recording_ <= 0) return 0;
    qOpRecord* last = ops_->current();
    // An empty history, or one that ends in a separator, is left alone, so no empty step is
    // closed. Separator and marker must come in pairs, because dropOldestStep takes one step off
    // each list.
    if (!last || last->kind == opSeparator) return 0;
    if (!record(opSeparator, 0, 0, 0)) return 0;
    if (!undoTexts_->pushMarker()) {
        historyLost_ = true;
        return 0;
    }
    return 1;
}

void qOpManager::dropOldestStep() {
    if (status_) return;
    switch (ops_->dropOldestStep()) {
        case qOpList::Dropped::nothing: return;
        case qOpList::Dropped::step: undoTexts_->dropOldestStep(); return;
        case qOpList::Dropped::all:
        case qOpList::Dropped::stepNotDone:
            // The oldest step was the only one, or it is undone and the text
            // no longer lies after it: nothing that is left can be replayed.
            clearAll();
            return;
    }
}

int qOpManager::canUndo() const { return !status_ && ops_->canUndo() ? 1 : 0; }

int qOpManager::canRedo() const { return !status_ && ops_->canRedo() ? 1 : 0; }

void qOpManager::clearAll() {
    if (status_) return;
    ops_->clear();
    undoTexts_->clear();
    redoTexts_->clear();
    historyLost_ = false;
}
