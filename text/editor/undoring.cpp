/*
 * Keeps caret and scroll positions for undo and redo in a ring of step records. The record at an
 * index describes the step that leads from the state before it to the state of that index, so undo
 * reads the record at current and redo the one after it. Typing goes through updateStep, which
 * keeps extending one record until closeStep; other callers can add whole steps with newStep.
 * Marks are dropped whenever the state they name is rewritten.
 */
#include "undoring.h"

#include <algorithm>

void qUndoRing::init(int growth) {
    // At least 1, because record() adds this amount until the index fits and would loop forever on
    // 0.
    growth_ = std::max(growth, 1);
    lastIndex = defaultLastIndex;
    reset();
}

void qUndoRing::reset() {
    current = newest = oldest = 0;
    markA = markB = 0;
    stepOpen = 0;
    stepClosed = 1;
}

void qUndoRing::setLastIndex(std::int32_t n) {
    // With a wrap index of 1 the ring still holds one step; with 0 each index would be its own
    // successor.
    lastIndex = std::max<std::int32_t>(n, 1);
    steps_.clear();
    reset();
}

// May move the array, so a reference from an earlier call must not be kept across this one. With a
// growth of 10, index 10 takes the array from 10 to 20 records.
qUndoStep& qUndoRing::record(std::int32_t index) {
    auto i = static_cast<std::size_t>(index);
    if (i >= steps_.size()) {
        std::size_t grown = steps_.size();
        while (grown <= i) grown += static_cast<std::size_t>(growth_);
        steps_.resize(grown, qUndoStep{});
    }
    return steps_[i];
}

void qUndoRing::forgetMarksAt(std::int32_t index) {
    if (markA == index) markA = -1;
    if (markB == index) markB = -1;
}

int qUndoRing::newStep(qUndoPos before, qUndoPos after, std::int32_t topLine, std::int32_t leftColumn) {
    stepClosed = 0;
    current = next(current);
    int overwrote = 0;
    // With lastIndex 25 and oldest 0, the 26th step wraps to index 0 and pushes oldest to 1.
    if (current == oldest) {
        oldest = next(oldest);
        overwrote = 1;
    }
    // The new step replaces whatever state its index named before, whether
    // the oldest step or a step that was undone: a mark on it would claim
    // the text is back at a state that no longer exists.
    forgetMarksAt(current);
    qUndoStep& s = record(current);
    s.leftColumn = leftColumn;
    s.topLine = topLine;
    s.lineBefore = before.line;
    s.colBefore = before.col;
    s.lineAfter = after.line;
    s.colAfter = after.col;
    newest = current;
    return overwrote;
}

int qUndoRing::updateStep(qUndoPos before, qUndoPos after, std::int32_t topLine, std::int32_t leftColumn) {
    if (!stepOpen) {
        stepOpen = 1;
        return newStep(before, after, topLine, leftColumn);
    }
    // The open step's state changes: a mark set on it (a save while typing)
    // no longer names the text.
    forgetMarksAt(current);
    qUndoStep& s = record(current);
    s.lineAfter = after.line;
    s.colAfter = after.col;
    s.topLine = topLine;
    s.leftColumn = leftColumn;
    return 0;
}

void qUndoRing::closeStep(bool dropIt) {
    if (stepClosed) return;
    stepOpen = 0;
    stepClosed = 1;
    if (dropIt && current != oldest) {
        current = prev(current);
        // Moving newest back as well keeps the dropped step from being offered for redo.
        newest = current;
    }
}

int qUndoRing::continuesStep(std::int32_t line, std::int32_t col) const {
    if (stepClosed) return 0;
    if (!stepOpen) return 1;
    const qUndoStep& s = steps_[static_cast<std::size_t>(current)];
    return (line == s.lineAfter && col == s.colAfter && line == s.lineBefore) ? 0 : 1;
}

int qUndoRing::undoStep(qUndoPos& pos, std::int32_t& topLine, std::int32_t& leftColumn) {
    if (current == oldest) return 0;
    const qUndoStep& s = steps_[static_cast<std::size_t>(current)];
    topLine = s.topLine;
    leftColumn = s.leftColumn;
    // Undo can take two calls: the first brings a caret that has wandered off to the change, and
    // the second, given that position, finds it equal and steps back.
    if (pos.line == s.lineAfter && pos.col == s.colAfter) {
        pos = {s.lineBefore, s.colBefore};
        current = prev(current);
        return 1;
    }
    pos = {s.lineAfter, s.colAfter};
    return 0;
}

int qUndoRing::redoStep(qUndoPos& pos, std::int32_t& topLine, std::int32_t& leftColumn) {
    if (current == newest) return 0;
    const std::int32_t n = next(current);
    const qUndoStep& s = steps_[static_cast<std::size_t>(n)];
    topLine = s.topLine;
    leftColumn = s.leftColumn;
    if (pos.line == s.lineBefore && pos.col == s.colBefore) {
        pos = {s.lineAfter, s.colAfter};
        current = n;
        return 1;
    }
    pos = {s.lineBefore, s.colBefore};
    return 0;
}

std::int32_t qUndoRing::undoableSteps() const {
    std::int32_t n = current - oldest;
    // After a wrap, current 0 and oldest 1 give -1 + 25 + 1 = 25 steps.
    return n < 0 ? n + lastIndex + 1 : n;
}
