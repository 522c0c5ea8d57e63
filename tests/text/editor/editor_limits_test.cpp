// Bad input and the limits: construction refused, typing at the line and
// size limits (a message, a beep, nothing recorded), the longest lines,
// control and high bytes, and input far outside the text.
#include "editor_fixture.h"
#include "kit/fonts/font.h"

namespace {

using namespace edtest;

TEST_F(EditorTest, ConstructionReportsWhatIsMissing) {
    qTextEditor badLimits(*child, -1, 0);
    EXPECT_EQ(badLimits.status(), editorstatus::constructing | editorstatus::badLimits);
    kit::failFontCreationForTesting(true);
    qTextEditor noFont(*child, 0, 0);
    kit::failFontCreationForTesting(false);
    EXPECT_EQ(noFont.status(), editorstatus::constructing | editorstatus::noFont);

    qTextEditor limited(*child, 2147483647, 99999);
    EXPECT_EQ(limited.status(), 0u);
    EXPECT_EQ(limited.maxLines(), qTextStream::lineCountLimit);
    EXPECT_EQ(limited.maxLineLength(), qTextStream::lineLimit);
    EXPECT_EQ(limited.maxLineLengthCopy, qTextStream::lineLimit);
    EXPECT_EQ(limited.tabWidth, 4);
    EXPECT_EQ(limited.isEditable(), 1);
    EXPECT_EQ(limited.getInsertMode(), 1);
}

TEST_F(EditorTest, TypingAtTheLineLimitIsRefusedWithAMessage) {
    makeEditor(0, 10);
    setText(*editor, {"0123456789"});
    kit::ScriptedAnswerer answers;
    run("<End> \"x\"");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Editor's line limit exceeded");
    EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
    EXPECT_EQ(answers.shown()[0].style, kit::mb::ok | kit::mb::iconExclamation);
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(show(textOf(*editor)), show({"0123456789"}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 10}));
    EXPECT_EQ(editor->canUndo(), 0);  // nothing recorded
    EXPECT_EQ(editor->undoSteps().undoableSteps(), 0);

    // A join past the limit.
    setText(*editor, {"01234", "567890"});
    answers.clear();
    run("<Down> <BS>");
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(show(textOf(*editor)), show({"01234", "567890"}));
    EXPECT_EQ(caretOf(*editor), (Caret{1, 0}));
    EXPECT_EQ(editor->canUndo(), 0);
}

TEST_F(EditorTest, TypingAtTheSizeLimitIsRefusedWithAMessage) {
    makeEditor(3, 0);
    setText(*editor, {"a", "b", "cd"});
    kit::ScriptedAnswerer answers;
    run("<Down> <Down> <End> <Left> <Enter>");
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Editor's size limit exceeded");
    EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(show(textOf(*editor)), show({"a", "b", "cd"}));
    EXPECT_EQ(editor->canUndo(), 0);
    // Typing on the line after the last would make a fourth line.
    answers.clear();
    run("C-<End> <Down> \"x\"");
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(show(textOf(*editor)), show({"a", "b", "cd"}));
}

TEST_F(EditorTest, TheLongestLinesEditPaintAndMove) {
    const std::string longest(qTextStream::lineLimit, 'x');
    setText(*editor, {longest, "short"});
    kit::ScriptedAnswerer answers;
    run("<End>");
    EXPECT_EQ(caretOf(*editor), (Caret{0, qTextStream::lineLimit}));
    EXPECT_GT(editor->paneScroller().leftColumn, 32000);
    run("\"y\" <Right> <Right>");
    EXPECT_EQ(answers.shown().size(), 1u);  // the letter was refused
    EXPECT_EQ(caretOf(*editor), (Caret{0, qTextStream::lineLimit}));  // no further right
    run("<BS> \"z\"");
    EXPECT_EQ(editor->lineLength(0), qTextStream::lineLimit);
    EXPECT_EQ(editor->charAt(0, qTextStream::lineLimit - 1), 'z');
    run("<Down> <End> <Del>");  // joining would pass the limit
    EXPECT_EQ(answers.shown().size(), 1u);  // the last line cannot join: no message
    EXPECT_EQ(editor->lineCount(), 2);
    run("<Up> <End> <Del>");
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(editor->lineCount(), 2);
    run("C-<Home>");
    EXPECT_EQ(editor->paneScroller().leftColumn, 0);
}

TEST_F(EditorTest, ControlAndHighBytesPaintAsCellsOfTheGrid) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        if (b != '\n') all += static_cast<char>(b);
    setText(*editor, {all, "\t\x1f" "end"});
    editor->painted.clear();
    editor->invalidate(true);
    editor->update();
    ASSERT_EQ(editor->painted.size(), 1u);
    run("click(5,1) \"Q\"");  // the TAB takes cells 0-3, the control byte cell 4
    EXPECT_EQ(show({lineText(*editor->lineRecord(1))}), show({"\t\x1fQend"}));
    run("<End>");
    EXPECT_EQ(caretOf(*editor), (Caret{1, 6}));
}

TEST_F(EditorTest, InputFarOutsideTheTextStaysInside) {
    Lines lines(50, "some text");
    setText(*editor, lines);
    // A drag that leaves the pane far up-left, then far down-right.
    run("down(3,3)");
    editor->handleMouseMove({-5000, -5000, 0, kit::mk::leftButton});
    app.runIdlePasses(3);
    EXPECT_EQ(editor->paneScroller().topLine, 0);
    EXPECT_EQ(editor->paneScroller().leftColumn, 0);
    editor->handleMouseMove({50000, 50000, 0, kit::mk::leftButton});
    app.runIdlePasses(200);
    const Caret c = caretOf(*editor);
    EXPECT_LE(c.line, 50);
    EXPECT_GE(c.line, 0);
    editor->handleMouseUp({50000, 50000, 1, 0});
    EXPECT_EQ(editor->dragging, 0);
    run("idle(300)");
    EXPECT_EQ(editor->autoScroll, 0);
    EXPECT_EQ(editor->idleTaskSet, 0);

    // Clicks beyond every line and column, and keys at the far ends.
    editor->placeCaret(1000000, 1000000);
    EXPECT_EQ(caretOf(*editor).line, 50);
    run("C-<End> <Down> <Down> <End> <Right> C-<Right> C-<PgDn>");
    EXPECT_EQ(caretOf(*editor).line, 50);
    run("C-<Home> <Up> <Left> C-<Left> C-<PgUp> <PgUp>");
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
    EXPECT_EQ(editor->paneScroller().topLine, 0);
    EXPECT_EQ(show(textOf(*editor)), show(lines));
}

TEST_F(EditorTest, ALostCaptureEndsTheDrag) {
    setText(*editor, {"abc"});
    run("down(1,0) move(2,0)");
    ASSERT_EQ(editor->dragging, 1);
    // Another window takes the capture: the button-up will not come here.
    child->captureMouse();
    settle();
    EXPECT_EQ(editor->dragging, 0);
    child->releaseMouse();
    run("\"x\"");
    EXPECT_EQ(show(textOf(*editor)), show({"axc"}));
}

}  // namespace
