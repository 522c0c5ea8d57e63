// The text editor's ring of undo steps: one record per user action (a run of
// typing, a paste, a deletion ...), holding where the caret stood before and
// after it and where the view was scrolled. The line store keeps the
// characters of each step (its recorder groups operations between
// separators); the ring keeps the caret and view, and the two hold the same
// steps: when the ring wraps onto its oldest step, the editor drops the
// store's oldest group too.
//
// Step indices run 0..lastIndex and wrap. `current` = `oldest` means there is
// nothing to undo, `current` = `newest` nothing to redo, so the ring holds at
// most lastIndex steps.
#pragma once

#include <cstdint>
#include <vector>

struct qUndoStep {
    std::int32_t leftColumn = 0;
    std::int32_t topLine = 0;
    std::int32_t lineBefore = 0;
    std::int32_t lineAfter = 0;
    std::int32_t colBefore = 0;
    std::int32_t colAfter = 0;
};

// A caret position (display line, column) as the ring records it.
struct qUndoPos {
    std::int32_t line = 0;
    std::int32_t col = 0;
    friend bool operator==(const qUndoPos&, const qUndoPos&) = default;
};

class qUndoRing {
public:
    static constexpr std::int32_t defaultLastIndex = 25;

    // growth: records added each time the array grows.
    void init(int growth);
    void reset();
    // The wrap index (the input-file editor takes it from its options); at
    // least 1. Starts the ring afresh.
    void setLastIndex(std::int32_t lastIndex);

    // Records a new step after the current one (dropping any redo steps).
    // Answers 1 when it overwrote the oldest step.
    int newStep(qUndoPos before, qUndoPos after, std::int32_t topLine, std::int32_t leftColumn);
    // Extends the open typing step (its before-position stays), or opens one
    // with newStep. Answers what newStep answered (0 when extending).
    int updateStep(qUndoPos before, qUndoPos after, std::int32_t topLine, std::int32_t leftColumn);
    // Closes the step in progress; dropIt removes it (it recorded nothing).
    void closeStep(bool dropIt);
    // 1 when a typed edit at (line, col) needs a new step: not when the
    // ring's step is closed (the next update opens one anyway); always when
    // no typing step is open; otherwise unless the position is where the
    // open step left the caret, on the line where it began.
    int continuesStep(std::int32_t line, std::int32_t col) const;
    // Steps back. 0 when there is nothing to undo. Otherwise the step's
    // scroll position is given; when `pos` is where the step left the caret
    // the ring moves back, `pos` becomes the position before the step and
    // the answer is 1; else `pos` becomes the step's after-position and the
    // answer is 0 (the caret is only brought to the change).
    int undoStep(qUndoPos& pos, std::int32_t& topLine, std::int32_t& leftColumn);
    // The mirror image over the next step.
    int redoStep(qUndoPos& pos, std::int32_t& topLine, std::int32_t& leftColumn);

    bool canUndo() const { return current != oldest; }
    bool canRedo() const { return current != newest; }
    const qUndoStep& step(std::int32_t index) const { return steps_[static_cast<std::size_t>(index)]; }
    // The number of steps that can be undone.
    std::int32_t undoableSteps() const;

    std::uint32_t stepOpen = 0;
    std::uint32_t stepClosed = 1;
    std::int32_t lastIndex = defaultLastIndex;
    std::int32_t current = 0;
    std::int32_t newest = 0;
    std::int32_t oldest = 0;
    // Indices the editor remembers (markA: where the text was loaded,
    // cleared or saved); -1 once the state they name has been overwritten.
    std::int32_t markA = 0;
    std::int32_t markB = 0;

private:
    std::int32_t next(std::int32_t i) const { return i == lastIndex ? 0 : i + 1; }
    std::int32_t prev(std::int32_t i) const { return i == 0 ? lastIndex : i - 1; }
    qUndoStep& record(std::int32_t index);
    // A mark whose state a step write replaces no longer names a state.
    void forgetMarksAt(std::int32_t index);

    int growth_ = 10;
    std::vector<qUndoStep> steps_;
};
