// Undo and redo by user steps: the ring of steps beside the store's
// recorded groups, typing and deleting kept apart, the caret brought to a
// change before it is undone, and the modified state.
#include "editor_fixture.h"

namespace {

using namespace edtest;

class EditorUndo : public EditorTest {
protected:
    std::string text() { return show(textOf(*editor)); }
};

TEST_F(EditorUndo, TypingAndDeletingAreSeparateSteps) {
    setText(*editor, {""});
    run("\"abc\"");
    EXPECT_EQ(editor->undoSteps().undoableSteps(), 1);
    // One group in the store: one undo takes all three letters.
    run("<BS> <BS>");
    EXPECT_EQ(text(), show({"a"}));
    EXPECT_EQ(editor->undoSteps().undoableSteps(), 2);
    ASSERT_EQ(editor->undo(), 1);
    EXPECT_EQ(text(), show({"abc"}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 3}));
    ASSERT_EQ(editor->undo(), 1);
    EXPECT_EQ(text(), show({""}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
    EXPECT_EQ(editor->canUndo(), 0);
    EXPECT_EQ(editor->undo(), 0);

    ASSERT_EQ(editor->redo(), 1);
    EXPECT_EQ(text(), show({"abc"}));
    ASSERT_EQ(editor->redo(), 1);
    EXPECT_EQ(text(), show({"a"}));
    EXPECT_EQ(editor->canRedo(), 0);
}

TEST_F(EditorUndo, TypingElsewhereOrOverASelectionStartsNewSteps) {
    setText(*editor, {"0123456789"});
    run("click(2,0) \"ab\" click(8,0) \"cd\"");
    EXPECT_EQ(editor->undoSteps().undoableSteps(), 2);
    EXPECT_EQ(text(), show({"01ab2345cd6789"}));
    run("click(1,0) S-<Right> S-<Right> \"X\"");  // deletion, then typing
    EXPECT_EQ(text(), show({"0Xb2345cd6789"}));
    EXPECT_EQ(editor->undoSteps().undoableSteps(), 4);
    editor->undo();
    EXPECT_EQ(text(), show({"0b2345cd6789"}));
    editor->undo();
    EXPECT_EQ(text(), show({"01ab2345cd6789"}));
}

TEST_F(EditorUndo, TheTwentySixthCommandDropsTheOldestStepFromRingAndStore) {
    Lines lines;
    for (int i = 0; i < 30; ++i) lines.push_back("L" + std::to_string(i));
    setText(*editor, lines);
    for (int i = 0; i < 26; ++i) {
        editor->placeCaret(0, 0);
        editor->deleteCurrentLine();
    }
    EXPECT_EQ(editor->lineCount(), 4);
    EXPECT_EQ(editor->undoSteps().undoableSteps(), 25);
    int undone = 0;
    while (editor->undo()) ++undone;
    EXPECT_EQ(undone, 25);
    // The state after the first command: L0 stays deleted.
    Lines after(lines.begin() + 1, lines.end());
    EXPECT_EQ(text(), show(after));
    EXPECT_EQ(editor->qTextStream::canUndo(), 0);  // the store dropped its oldest group too
    int redone = 0;
    while (editor->redo()) ++redone;
    EXPECT_EQ(redone, 25);
    EXPECT_EQ(text(), show(Lines(lines.begin() + 26, lines.end())));
}

TEST_F(EditorUndo, TheFirstUndoAwayFromTheChangeOnlyBringsTheCaretAndView) {
    Lines lines;
    for (int i = 0; i < 100; ++i) lines.push_back("line " + std::to_string(i));
    setText(*editor, lines);
    run("click(0,5) \"xy\"");
    const Caret typed = caretOf(*editor);
    EXPECT_EQ(typed, (Caret{5, 2}));
    run("<PgDn> <PgDn>");
    const int farTop = editor->paneScroller().topLine;
    ASSERT_GT(farTop, 10);
    ASSERT_NE(caretOf(*editor), typed);

    ASSERT_EQ(editor->undo(), 1);
    EXPECT_EQ(caretOf(*editor), typed);
    EXPECT_EQ(editor->paneScroller().topLine, 0);
    EXPECT_EQ(editor->lineRecord(5)->length, 8);  // the text is as it was
    ASSERT_EQ(editor->undo(), 1);
    EXPECT_EQ(show({lineText(*editor->lineRecord(5))}), show({"line 5"}));
    EXPECT_EQ(caretOf(*editor), (Caret{5, 0}));

    // Redo mirrored: from elsewhere the caret first goes to where the step starts.
    run("<PgDn> <PgDn>");
    ASSERT_EQ(editor->redo(), 1);
    EXPECT_EQ(caretOf(*editor), (Caret{5, 0}));
    EXPECT_EQ(show({lineText(*editor->lineRecord(5))}), show({"line 5"}));
    ASSERT_EQ(editor->redo(), 1);
    EXPECT_EQ(show({lineText(*editor->lineRecord(5))}), show({"xyline 5"}));
    EXPECT_EQ(caretOf(*editor), typed);
}

TEST_F(EditorUndo, ModifiedAcrossASaveMarkUndoAndRedo) {
    setText(*editor, {""});
    EXPECT_EQ(editor->isModified(), 0);
    run("\"abc\"");
    EXPECT_EQ(editor->isModified(), 1);
    run("<Home>");
    editor->noteTextSaved();
    EXPECT_EQ(editor->isModified(), 0);
    editor->undo();  // brings the caret back only
    EXPECT_EQ(editor->isModified(), 0);
    editor->undo();
    EXPECT_EQ(text(), show({""}));
    EXPECT_EQ(editor->isModified(), 1);
    editor->redo();
    EXPECT_EQ(text(), show({"abc"}));
    EXPECT_EQ(editor->isModified(), 0);
    editor->undo();
    // A new edit ends redo; the saved state is gone for good.
    run("\"z\"");
    EXPECT_EQ(editor->canRedo(), 0);
    EXPECT_EQ(text(), show({"z"}));
    EXPECT_EQ(editor->isModified(), 1);

    // A save while typing, then more typing in the same step.
    setText(*editor, {""});
    run("\"ab\"");
    editor->noteTextSaved();
    run("\"c\"");
    EXPECT_EQ(editor->isModified(), 1);

    // Clearing is a saved state.
    editor->clearAll();
    EXPECT_EQ(editor->isModified(), 0);
    EXPECT_EQ(editor->canUndo(), 0);
}

TEST_F(EditorUndo, CompoundCommandsAreOneStepEach) {
    setText(*editor, {"one two", "three", "four"});
    run("click(4,0) S-<Down>");
    editor->replaceSelection("XY");
    EXPECT_EQ(text(), show({"one XYe", "four"}));
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 4, 0, 6}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 6}));
    run("<End>");
    editor->undo();  // the caret is away from the change: only brought there
    EXPECT_EQ(text(), show({"one XYe", "four"}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 6}));
    editor->undo();
    EXPECT_EQ(text(), show({"one two", "three", "four"}));
    EXPECT_EQ(caretOf(*editor), (Caret{1, 4}));
    editor->redo();  // the caret stands where the step starts
    EXPECT_EQ(text(), show({"one XYe", "four"}));

    run("click(0,0) S-<Down> S-<Down>");  // to the line after the last
    editor->deleteSelection();
    EXPECT_EQ(text(), show({}));
    editor->undo();
    EXPECT_EQ(text(), show({"one XYe", "four"}));
}

}  // namespace
