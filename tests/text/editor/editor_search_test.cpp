// The editor's Find (selecting the hit, scrolling it into view and out from
// under a rectangle) and Replace All in idle steps.
#include "editor_fixture.h"

namespace {

using namespace edtest;

// The first flag of find asks for whole words, the second for matching case and the third for
// searching upward. Each search starts from the caret the previous one left, so the order of the
// calls matters.
TEST_F(EditorTest, FindSelectsTheHitWithTheCaretAtItsFarEnd) {
    setText(*editor, {"abc ABC", "x abc"});
    ASSERT_EQ(editor->find("abc", 0, 0, 0, nullptr), 1);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 0, 0, 3}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 3}));
    // Find again continues after the hit.
    ASSERT_EQ(editor->find("abc", 0, 0, 0, nullptr), 1);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 4, 0, 7}));
    ASSERT_EQ(editor->find("abc", 0, 1, 0, nullptr), 1);
    EXPECT_EQ(selectionOf(*editor), (Sel{1, 2, 1, 5}));
    // No wrap: nothing below, and the selection stays.
    EXPECT_EQ(editor->find("abc", 0, 1, 0, nullptr), 0);
    EXPECT_EQ(selectionOf(*editor), (Sel{1, 2, 1, 5}));
    // Upward the caret stands at the hit's start, and the next search looks
    // before it.
    ASSERT_EQ(editor->find("ABC", 0, 1, 1, nullptr), 1);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 4, 0, 7}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 4}));
    ASSERT_EQ(editor->find("abc", 0, 0, 1, nullptr), 1);
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));

    // Up from the line after the last.
    editor->clearSelection();
    editor->placeCaret(2, 0);
    ASSERT_EQ(editor->find("abc", 1, 1, 1, nullptr), 1);
    EXPECT_EQ(selectionOf(*editor), (Sel{1, 2, 1, 5}));

    editor->clearAll();
    // In an emptied text both directions must return 0.
    EXPECT_EQ(editor->find("abc", 0, 0, 0, nullptr), 0);
    EXPECT_EQ(editor->find("abc", 0, 0, 1, nullptr), 0);
}

TEST_F(EditorTest, FindScrollsAFarHitToTheMiddle) {
    Lines lines(300, "filler");
    lines[250] = "needle here";
    setText(*editor, lines);
    ASSERT_EQ(editor->find("needle", 1, 1, 0, nullptr), 1);
    const int rows = editor->visibleCells.bottom - 2 - editor->visibleCells.top;
    EXPECT_EQ(editor->paneScroller().topLine, 250 - rows / 2);
    EXPECT_EQ(caretOf(*editor), (Caret{250, 6}));
}

TEST_F(EditorTest, FindKeepsTheHitOutOfTheAvoidRectangle) {
    Lines lines(60, "filler");
    lines[3] = "needle";
    setText(*editor, lines);
    // A rectangle over the rows 2 to 5 of the view, from the screen.
    const kit::Point origin = editor->clientToScreen({0, 0});
    const kit::Rect avoid{origin.x, origin.y + editor->textTop + 2 * editor->lineHeight, origin.x + 300,
                          origin.y + editor->textTop + 6 * editor->lineHeight};
    ASSERT_EQ(editor->find("needle", 0, 1, 0, &avoid), 1);
    // Rows above the rectangle are visible: the hit becomes the first row.
    EXPECT_EQ(editor->paneScroller().topLine, 3);
    EXPECT_EQ(caretOf(*editor), (Caret{3, 6}));
    EXPECT_EQ(selectionOf(*editor), (Sel{3, 0, 3, 6}));
}

TEST_F(EditorTest, ReplaceAllRunsInIdleStepsAsOneUndoStep) {
    setText(*editor, {"aaa"});
    // The replacement contains the text searched for, so the search has to go on behind what was
    // inserted, or the run would never end.
    ASSERT_EQ(editor->startReplaceAll("a", "aa", 0, 1, 0), 1);
    EXPECT_EQ(editor->replaceAllActive, 1u);
    EXPECT_EQ(show(textOf(*editor)), show({"aaa"}));  // nothing before the idle passes
    int passes = 0;
    // The limit of 20 makes a run that does not end fail the count below instead of hanging the
    // test.
    for (; editor->replaceAllActive && passes < 20; ++passes) app.runIdlePasses(1);
    EXPECT_EQ(passes, 4);  // three replacements, then the search that finds none
    EXPECT_EQ(show(textOf(*editor)), show({"aaaaaa"}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 6}));
    EXPECT_EQ(editor->busy, 0);
    EXPECT_EQ(editor->idleTaskSet, 0);
    ASSERT_EQ(editor->undo(), 1);
    EXPECT_EQ(show(textOf(*editor)), show({"aaa"}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
    EXPECT_EQ(editor->canUndo(), 0);
    // With no match in the text, the start itself returns 0.
    EXPECT_EQ(editor->startReplaceAll("zz", "y", 0, 1, 0), 0);
}

TEST_F(EditorTest, ReplaceAllUpwardAndWholeWords) {
    setText(*editor, {"ab ab", "abc ab"});
    editor->placeCaret(2, 0);
    // Whole words only, ignoring case, upward: "AB" finds each "ab" but leaves "abc" alone.
    ASSERT_EQ(editor->startReplaceAll("AB", "x", 1, 0, 1), 1);
    app.runIdlePasses(10);
    EXPECT_EQ(show(textOf(*editor)), show({"x x", "abc x"}));
}

TEST_F(EditorTest, ReplaceAllSkipsAResultPastTheLineLimit) {
    makeEditor(0, 10);
    setText(*editor, {"a234567890", "a", "a2345678"});
    // Each replacement adds two characters. The first line would grow from 10 to 12 and is
    // skipped, while the last grows from 8 to exactly 10, which the limit still allows. A skipped
    // match does not end the run.
    ASSERT_EQ(editor->startReplaceAll("a", "XYZ", 0, 1, 0), 1);
    app.runIdlePasses(10);
    EXPECT_EQ(show(textOf(*editor)), show({"a234567890", "XYZ", "XYZ2345678"}));
    EXPECT_EQ(editor->replaceAllActive, 0u);
}

TEST_F(EditorTest, ReplaceAllBringsTheCaretAlongInTwentyJumps) {
    Lines lines(400, "x word y");
    setText(*editor, lines);
    // Column 1 makes the first jump, to column 0 of the same line, show up as a change of the
    // caret.
    editor->placeCaret(0, 1);
    ASSERT_EQ(editor->startReplaceAll("word", "w", 0, 1, 0), 1);
    EXPECT_EQ(editor->progressStep, 20);
    std::vector<int> jumps;
    Caret last = caretOf(*editor);
    for (int pass = 0; editor->replaceAllActive && pass < 1000; ++pass) {
        app.runIdlePasses(1);
        const Caret c = caretOf(*editor);
        // The caret's place once the run has ended is not a progress jump, so it is not recorded.
        if (c != last && editor->replaceAllActive) {
            EXPECT_EQ(c.col, 0);
            jumps.push_back(c.line);
        }
        last = c;
    }
    std::vector<int> expected;
    for (int l = 0; l < 400; l += 20) expected.push_back(l);
    EXPECT_EQ(jumps, expected);
    EXPECT_EQ(show({lineText(*editor->lineRecord(399))}), show({"x w y"}));
    editor->undo();
    EXPECT_EQ(show({lineText(*editor->lineRecord(399))}), show({"x word y"}));
    EXPECT_EQ(show({lineText(*editor->lineRecord(0))}), show({"x word y"}));
}

TEST_F(EditorTest, ReplaceAllPausesWhileReadOnly) {
    setText(*editor, {"a a a"});
    ASSERT_EQ(editor->startReplaceAll("a", "b", 0, 1, 0), 1);
    app.runIdlePasses(1);
    EXPECT_EQ(show(textOf(*editor)), show({"b a a"}));
    editor->setEditable(0);
    app.runIdlePasses(5);
    EXPECT_EQ(show(textOf(*editor)), show({"b a a"}));
    // The idle task stays registered while the text is read-only, so the run resumes by itself
    // once editing is allowed again.
    EXPECT_EQ(editor->idleTaskSet, 1);
    editor->setEditable(1);
    app.runIdlePasses(5);
    EXPECT_EQ(show(textOf(*editor)), show({"b b b"}));
    EXPECT_EQ(editor->idleTaskSet, 0);
}

}  // namespace
