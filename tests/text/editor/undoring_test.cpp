#include <gtest/gtest.h>

#include "text/editor/undoring.h"

namespace {

qUndoRing freshRing() {
    qUndoRing r;
    r.init(10);
    return r;
}

TEST(UndoRing, StepsUndoAndRedoByCaretPosition) {
    qUndoRing r = freshRing();
    EXPECT_FALSE(r.canUndo());
    EXPECT_EQ(r.newStep({0, 0}, {0, 3}, 7, 2), 0);
    EXPECT_EQ(r.newStep({0, 3}, {1, 0}, 8, 0), 0);
    EXPECT_EQ(r.undoableSteps(), 2);

    // The caret elsewhere: only brought to the change, with the step's view.
    qUndoPos pos{5, 5};
    std::int32_t top = -1, left = -1;
    EXPECT_EQ(r.undoStep(pos, top, left), 0);
    EXPECT_EQ(pos, (qUndoPos{1, 0}));
    EXPECT_EQ(top, 8);
    EXPECT_EQ(left, 0);
    EXPECT_EQ(r.current, 2);
    // At the change: undone, the caret goes before it.
    EXPECT_EQ(r.undoStep(pos, top, left), 1);
    EXPECT_EQ(pos, (qUndoPos{0, 3}));
    EXPECT_EQ(r.undoStep(pos, top, left), 1);
    EXPECT_EQ(pos, (qUndoPos{0, 0}));
    EXPECT_EQ(top, 7);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(r.undoStep(pos, top, left), 0);  // nothing left
    EXPECT_EQ(pos, (qUndoPos{0, 0}));

    // Redo mirrored: from elsewhere the caret goes to where the step starts.
    pos = {9, 9};
    EXPECT_EQ(r.redoStep(pos, top, left), 0);
    EXPECT_EQ(pos, (qUndoPos{0, 0}));
    EXPECT_EQ(r.redoStep(pos, top, left), 1);
    EXPECT_EQ(pos, (qUndoPos{0, 3}));
    EXPECT_EQ(r.redoStep(pos, top, left), 1);
    EXPECT_EQ(pos, (qUndoPos{1, 0}));
    EXPECT_EQ(r.redoStep(pos, top, left), 0);
    EXPECT_FALSE(r.canRedo());
}

TEST(UndoRing, TheTwentySixthStepOverwritesTheOldest) {
    qUndoRing r = freshRing();
    for (int i = 0; i < 25; ++i) EXPECT_EQ(r.newStep({i, 0}, {i + 1, 0}, 0, 0), 0) << i;
    EXPECT_EQ(r.undoableSteps(), 25);
    EXPECT_EQ(r.newStep({25, 0}, {26, 0}, 0, 0), 1);
    EXPECT_EQ(r.undoableSteps(), 25);
    EXPECT_EQ(r.current, 0);  // wrapped
    qUndoPos pos{26, 0};
    std::int32_t top, left;
    int undone = 0;
    while (r.undoStep(pos, top, left) == 1) ++undone;
    EXPECT_EQ(undone, 25);
    EXPECT_EQ(pos, (qUndoPos{1, 0}));  // the state after the first step
}

TEST(UndoRing, MarksForgetStatesThatAreOverwritten) {
    qUndoRing r = freshRing();
    r.newStep({0, 0}, {0, 1}, 0, 0);
    r.newStep({0, 1}, {0, 2}, 0, 0);
    r.markA = r.current;  // saved at step 2
    qUndoPos pos{0, 2};
    std::int32_t top, left;
    r.undoStep(pos, top, left);
    r.undoStep(pos, top, left);
    // A new edit ends redo; the saved state is gone once its index is reused.
    r.newStep({0, 0}, {1, 0}, 0, 0);
    EXPECT_EQ(r.markA, 2);
    r.newStep({1, 0}, {2, 0}, 0, 0);
    EXPECT_EQ(r.current, 2);
    EXPECT_EQ(r.markA, -1);

    // A save while a typing step is open, then more typing in that step.
    qUndoRing t = freshRing();
    t.updateStep({0, 0}, {0, 1}, 0, 0);
    t.markA = t.current;
    t.updateStep({0, 0}, {0, 2}, 0, 0);
    EXPECT_EQ(t.markA, -1);

    // Overwriting the oldest step forgets a mark on it.
    qUndoRing w = freshRing();
    w.markB = 0;
    for (int i = 0; i < 26; ++i) w.newStep({0, 0}, {0, 0}, 0, 0);
    EXPECT_EQ(w.markA, -1);
    EXPECT_EQ(w.markB, -1);
}

TEST(UndoRing, TypingStepsContinueOnlyWhereTheyLeftTheCaret) {
    qUndoRing r = freshRing();
    EXPECT_EQ(r.continuesStep(0, 0), 0);  // closed: the next update opens one
    r.updateStep({3, 4}, {3, 5}, 0, 0);
    EXPECT_EQ(r.stepOpen, 1u);
    struct Case {
        int line, col, needsNew;
    } cases[] = {{3, 5, 0}, {3, 4, 1}, {3, 6, 1}, {4, 5, 1}};
    for (const Case& c : cases) EXPECT_EQ(r.continuesStep(c.line, c.col), c.needsNew) << c.line << "," << c.col;
    r.updateStep({3, 5}, {3, 6}, 1, 2);
    EXPECT_EQ(r.current, 1);
    EXPECT_EQ(r.step(1).colBefore, 4);  // the before-position stays
    EXPECT_EQ(r.step(1).colAfter, 6);
    EXPECT_EQ(r.step(1).topLine, 1);
    // A step that reached the next line continues no more.
    r.updateStep({3, 6}, {4, 0}, 0, 0);
    EXPECT_EQ(r.continuesStep(4, 0), 1);

    // A compound step is not open for typing.
    qUndoRing c = freshRing();
    c.newStep({0, 0}, {0, 5}, 0, 0);
    EXPECT_EQ(c.continuesStep(0, 5), 1);
}

TEST(UndoRing, ClosingDropsAnEmptyStep) {
    qUndoRing r = freshRing();
    r.newStep({0, 0}, {0, 1}, 0, 0);
    r.closeStep(false);
    r.updateStep({0, 1}, {0, 2}, 0, 0);
    EXPECT_EQ(r.current, 2);
    r.closeStep(true);
    EXPECT_EQ(r.current, 1);
    EXPECT_FALSE(r.canRedo());
    EXPECT_EQ(r.stepClosed, 1u);
    EXPECT_EQ(r.stepOpen, 0u);
    r.closeStep(true);  // already closed: nothing
    EXPECT_EQ(r.current, 1);
    // Never past the oldest.
    qUndoRing e = freshRing();
    e.stepClosed = 0;
    e.closeStep(true);
    EXPECT_EQ(e.current, 0);
}

}  // namespace
