// Scripts of keys, characters and clicks through the real kit pane, each
// with the exact text, caret, selection and beeps it leaves.
#include "editor_fixture.h"
#include "kit/window/caret.h"
#include "kit/window/cursor.h"

namespace {

using namespace edtest;

// One scripted scenario: the text to start from, the steps for run(), and the state expected
// afterwards. Columns in caret and selection count characters, not screen cells. An empty
// selection is written {}, all zeros, because selectionOf() returns that when nothing is selected.
// The script is held as a bare pointer, so a string built at run time must outlive the case.
struct ScriptCase {
    const char* what;
    Lines start;
    const char* script;
    Lines text;
    Caret caret;
    Sel selection;
    int beeps = 0;
};

// Runs scenarios one after another on the same editor, the one SetUp() made for the test.
class EditorScripts : public EditorTest {
protected:
    // Resets text, editability, insert mode and the beep count, runs the script, then compares
    // four results. Nothing is restored afterwards: code following a check() in the same test
    // finds the editor as the script left it, including a read-only state or overwrite mode.
    void check(const ScriptCase& c, bool editable = true) {
        SCOPED_TRACE(c.what);
        setText(*editor, c.start);
        editor->setEditable(editable ? 1 : 0);
        // A script with a single <Ins> leaves overwrite mode on, and setText() does not reset it;
        // without this line the next case would type over its text.
        editor->setInsertMode(1);
        settle();
        // Taken after settle(), so that a beep during the preparation is not charged to the
        // script.
        beeps0 = kit::beepCount();
        run(c.script);
        // EXPECT rather than ASSERT: after a wrong text the caret, selection and beeps are still
        // reported, and the remaining cases still run.
        EXPECT_EQ(show(textOf(*editor)), show(c.text));
        EXPECT_EQ(caretOf(*editor), c.caret);
        EXPECT_EQ(selectionOf(*editor), c.selection);
        EXPECT_EQ(beeps(), c.beeps);
    }
};

// Several rows rest on virtual space, the columns past a line's end. With ten characters, End puts
// the caret at column 10 and a blank moves it to 11 without changing the text. In the next row two
// blanks bring it to 12, and the letter then makes the gap real: ten characters, two blanks and x,
// with the caret at 13.
TEST_F(EditorScripts, TypingAndEditingKeys) {
    const Lines ten = {"0123456789"};
    const ScriptCase cases[] = {
        {"typing inserts at the caret", {"abc"}, "click(1,0) \"xy\"", {"axybc"}, {0, 3}, {}},
        {"typing on an empty editor makes the line", {}, "\"hi\"", {"hi"}, {0, 2}, {}},
        {"Tab at column 5 inserts blanks to column 8", {"helloworld"}, "click(5,0) <Tab>", {"hello   world"}, {0, 8}, {}},
        {"Tab in overwrite mode only moves", {"helloworld"}, "<Ins> click(5,0) <Tab>", {"helloworld"}, {0, 8}, {}},
        {"overwrite mode replaces", {"abcd"}, "<Ins> click(1,0) \"XY\"", {"aXYd"}, {0, 3}, {}},
        {"a blank past the end moves the caret only", ten, "<End> \" \"", ten, {0, 11}, {}},
        {"a letter at column 12 of a 10-character line", ten, "<End> \"  x\"", {"0123456789  x"}, {0, 13}, {}},
        {"Delete at a line end joins the next line", {"a", "b", "c", "dd", "ee"}, "<Down> <Down> <Down> <End> <Del>",
         {"a", "b", "c", "ddee"}, {3, 2}, {}},
        {"Delete on an empty last line acts as Backspace", {"ab", ""}, "C-<End> <Del>", {"ab"}, {0, 2}, {}},
        {"Delete at the end of a non-empty last line beeps", {"ab", "cd"}, "C-<End> <Del>", {"ab", "cd"}, {1, 2}, {}, 1},
        {"Backspace deletes before the caret", {"abc"}, "<End> <BS>", {"ab"}, {0, 2}, {}},
        {"Backspace at column 0 joins the previous line", {"ab", "cd"}, "<Down> <BS>", {"abcd"}, {0, 2}, {}},
        {"Backspace at (0, 0) beeps", {"ab"}, "<BS>", {"ab"}, {0, 0}, {}, 1},
        {"Backspace in virtual space only moves", {"ab"}, "<End> <Right> <Right> <BS>", {"ab"}, {0, 3}, {}},
        {"Backspace on the line after the last goes up", {"ab"}, "<Down> <BS>", {"ab"}, {0, 2}, {}},
        {"Enter in the middle splits the line", {"abcd"}, "click(2,0) <Enter>", {"ab", "cd"}, {1, 0}, {}},
        {"Shift+Enter only moves to the next line", {"abcd"}, "click(2,0) S-<Enter>", {"abcd"}, {1, 0}, {}},
        {"Shift+Enter on the line after the last beeps", {"ab"}, "<Down> S-<Enter>", {"ab"}, {1, 0}, {}, 1},
        {"Enter in overwrite mode moves to the next line", {"abcd"}, "<Ins> click(2,0) <Enter>", {"abcd"}, {1, 0}, {}},
        {"typing replaces the selection", {"abcdef"}, "click(1,0) S-<Right> S-<Right> \"X\"", {"aXdef"}, {0, 2}, {}},
        {"Delete removes the selection", {"ab", "cd", "ef"}, "click(1,0) S-<Down> <Del>", {"ad", "ef"}, {0, 1}, {}},
        {"Backspace removes the selection only", {"abcdef"}, "click(1,0) S-<End> <BS>", {"a"}, {0, 1}, {}},
        {"control characters beep", {"ab"}, "\"\x01\"", {"ab"}, {0, 0}, {}, 1},
        {"Ctrl+C as a character is not taken", {"ab"}, "C-<C>", {"ab"}, {0, 0}, {}},
        {"bytes 128-255 are text", {""}, "\"\xe9\xff\x80\"", {"\xe9\xff\x80"}, {0, 3}, {}},
        {"Insert toggles back", {"ab"}, "<Ins> <Ins> \"x\"", {"xab"}, {0, 1}, {}},
    };
    for (const ScriptCase& c : cases) check(c);
}

// A TAB is one character that takes the cells up to the next tab stop
// (every 4 cells): the caret moves over it as one, Up and Down keep the
// caret's cell, and a cell inside its gap (a click, or Up from a line
// without tabs) goes to the nearer edge of the gap.
TEST_F(EditorScripts, ATabIsOneCharacterOfSeveralCells) {
    // In "a<TAB>b" the a is in cell 0, the tab covers cells 1 to 3 and b is in cell 4, while their
    // character columns are 0, 1 and 2. Cell 2 is nearer the gap's start at cell 1, giving column
    // 1; cell 3 is nearer its end at cell 4, giving column 2. The second line has no tabs, so
    // there cells and columns agree.
    const Lines tabbed = {"a\tb", "abcdef"};
    const ScriptCase cases[] = {
        {"Right moves over a tab as one character", tabbed, "<Right> <Right>", tabbed, {0, 2}, {}},
        {"Left comes back over it", tabbed, "<End> <Left> <Left>", tabbed, {0, 1}, {}},
        {"Down keeps the cell after the tab", tabbed, "<Right> <Right> <Down>", tabbed, {1, 4}, {}},
        {"Up from cell 2 goes to the gap's start", tabbed, "<Down> <Right> <Right> <Up>", tabbed, {0, 1}, {}},
        {"Up from cell 3 goes to its end", tabbed, "<Down> <Right> <Right> <Right> <Up>", tabbed, {0, 2}, {}},
        {"a click at cell 2 goes to the gap's start", tabbed, "click(2,0)", tabbed, {0, 1}, {}},
        {"a click at cell 3 goes to its end", tabbed, "click(3,0)", tabbed, {0, 2}, {}},
        {"a click on the letter after it", tabbed, "click(4,0)", tabbed, {0, 2}, {}},
        {"Shift+Right selects the tab", tabbed, "<Right> S-<Right>", tabbed, {0, 2}, {0, 1, 0, 2}},
        {"a drag over the gap selects the tab", tabbed, "down(1,0) move(4,0) up(4,0)", tabbed, {0, 2}, {0, 1, 0, 2}},
        {"Delete removes the whole tab", tabbed, "<Right> <Del>", {"ab", "abcdef"}, {0, 1}, {}},
        {"End goes past the last character", tabbed, "<End>", tabbed, {0, 3}, {}},
        {"typing in one field keeps the other tabs", {"1.5\t\t333.125"}, "<Del> \"2\"", {"2.5\t\t333.125"},
         {0, 1}, {}},
        {"Tab inserts blanks to the next stop of the cells", {"a\tbcd"}, "click(5,0) <Tab>", {"a\tb   cd"}, {0, 6}, {}},
        {"Tab in overwrite mode moves to that stop", {"a\tbcd"}, "<Ins> click(5,0) <Tab>", {"a\tbcd"}, {0, 6}, {}},
    };
    for (const ScriptCase& c : cases) check(c);
    // The caret stands where the tab's gap ends on the screen.
    setText(*editor, tabbed);
    // Starting from column 0, the two moves pass the a and then the tab, which is character column
    // 2 but cell 4.
    run("<Right> <Right>");
    // caretCol counts screen cells, unlike the column caretOf() returns; the two differ as soon as
    // a tab stands before the caret.
    EXPECT_EQ(editor->caretCol, 4);
    EXPECT_EQ(editor->caret->position().x, editor->textLeft + 4 * editor->charWidth);
}

// The two buttons treat virtual space differently: a left click at cell 20 of a ten-character line
// stops at column 11, one past the end position, while a right click at cell 4 of "ab" stays at
// column 4. In each selecting row the caret sits at the end the pointer reached last, so a
// backward drag leaves it at the selection's start.
TEST_F(EditorScripts, ClicksAndDoubleClicks) {
    const ScriptCase cases[] = {
        {"a click right of a 10-character line's end stops at column 11", {"0123456789", "x"}, "click(20,0)",
         {"0123456789", "x"}, {0, 11}, {}},
        {"a click below the last line goes to the line after it", {"ab", "cd"}, "click(5,6)", {"ab", "cd"}, {2, 0}, {}},
        {"a click in the margin is no text click", {"abc"}, "click(2,0) click(-1,0)", {"abc"}, {0, 0}, {}},
        {"a double click selects the word", {"one two three"}, "dbl(5,0)", {"one two three"}, {0, 7}, {0, 4, 0, 7}},
        {"on the blank after a word it selects that word", {"ab cd"}, "dbl(2,0)", {"ab cd"}, {0, 2}, {0, 0, 0, 2}},
        {"on punctuation between blanks nothing", {"a , b"}, "dbl(2,0)", {"a , b"}, {0, 2}, {}},
        {"Shift+click extends from the caret", {"abcdef"}, "click(1,0) S-click(4,0)", {"abcdef"}, {0, 4}, {0, 1, 0, 4}},
        {"Shift+click before the anchor", {"abcdef"}, "click(4,0) S-click(1,0)", {"abcdef"}, {0, 1}, {0, 1, 0, 4}},
        {"a drag selects", {"abc", "defg"}, "down(1,0) move(3,1) up(3,1)", {"abc", "defg"}, {1, 3}, {0, 1, 1, 3}},
        {"a drag back over the anchor", {"abcdef"}, "down(3,0) move(5,0) move(1,0) up(1,0)", {"abcdef"}, {0, 1},
         {0, 1, 0, 3}},
        {"a right click past the end moves the caret", {"ab"}, "rclick(4,0)", {"ab"}, {0, 4}, {}},
    };
    for (const ScriptCase& c : cases) check(c);
}

// The caret moves of the movement keys, from (1, 2) of three lines, alone
// and with Shift.
TEST_F(EditorScripts, CaretMovesWithAndWithoutShift) {
    const Lines t = {"one two", "three", "x"};
    // Two carets are needed because Ctrl+End differs: alone it stops at (2, 1), the end of "x",
    // but with Shift it goes one column further, to (2, 2). The other rows have the same target
    // both ways.
    struct Move {
        const char* keys;
        Caret caret;     // after the move alone
        Caret extended;  // after the move with Shift (the selection runs between it and (1, 2))
    } moves[] = {
        {"C-<Home>", {0, 0}, {0, 0}}, {"C-<End>", {2, 1}, {2, 2}}, {"<Home>", {1, 0}, {1, 0}},
        {"<End>", {1, 5}, {1, 5}},    {"<Up>", {0, 2}, {0, 2}},    {"<Down>", {2, 2}, {2, 2}},
        {"<Left>", {1, 1}, {1, 1}},   {"<Right>", {1, 3}, {1, 3}}, {"C-<Left>", {1, 0}, {1, 0}},
        {"C-<Right>", {2, 0}, {2, 0}},
    };
    for (bool editable : {true, false}) {
        for (const Move& m : moves) {
            // A named string, since the case keeps just its c_str() pointer and check() reads it
            // later.
            const std::string plain = std::string("click(2,1) ") + m.keys;
            const ScriptCase alone{m.keys, t, plain.c_str(), t, m.caret, {}};
            check(alone, editable);
            // Shift extends only in an editable editor.
            const std::string shifted = std::string("click(2,1) S-") + m.keys;
            // In a read-only editor Shift changes nothing, so even Ctrl+End is expected at its
            // plain target (2, 1).
            const Caret c = editable ? m.extended : m.caret;
            Sel sel{};
            if (editable) {
                // A selection is stored in text order, whichever way it was made. Up lands on (0,
                // 2), before the anchor, so (0,2)-(1,2) is expected; Right lands on (1, 3), giving
                // (1,2)-(1,3). No move in the table ends on the anchor itself, so an empty
                // selection need not be handled.
                const bool before = c.line < 1 || (c.line == 1 && c.col < 2);
                sel = before ? Sel{c.line, c.col, 1, 2} : Sel{1, 2, c.line, c.col};
            }
            const ScriptCase withShift{m.keys, t, shifted.c_str(), t, c, sel};
            check(withShift, editable);
        }
    }
}

// In the row that extends past the anchor, the anchor is (1, 1): Shift+Right reaches (1, 2),
// Shift+Up reaches (0, 2), and the second Shift+Up has no line to go to. The anchor has then
// become the selection's end. The word moves skip empty lines and leading blanks, from (0, 4) to
// (2, 2) in one step.
TEST_F(EditorScripts, MovesAtTheEdges) {
    const ScriptCase cases[] = {
        {"Left stops at column 0 without wrapping", {"ab", "cd"}, "<Down> <Left>", {"ab", "cd"}, {1, 0}, {}},
        {"Up at line 0 stays", {"ab"}, "<Up>", {"ab"}, {0, 0}, {}},
        {"Down stops on the line after the last", {"ab"}, "<Down> <Down> <Down>", {"ab"}, {1, 0}, {}},
        {"Shift+Up at line 0 selects nothing", {"ab"}, "<End> S-<Up>", {"ab"}, {0, 2}, {}},
        {"Home goes to column 0", {"  ab"}, "<End> <Home>", {"  ab"}, {0, 0}, {}},
        {"extending up past the anchor turns it into the end", {"abc", "def"}, "click(1,1) S-<Right> S-<Up> S-<Up>",
         {"abc", "def"}, {0, 2}, {0, 2, 1, 1}},
        {"Ctrl+Right from a last word goes to the next non-empty line", {"ab cd", "", "  +x"}, "click(4,0) C-<Right>",
         {"ab cd", "", "  +x"}, {2, 2}, {}},
        {"Ctrl+Left crosses lines back", {"ab cd", "", "  x"}, "click(2,2) C-<Left>", {"ab cd", "", "  x"}, {0, 3}, {}},
    };
    for (const ScriptCase& c : cases) check(c);
}

// Refusals differ in sound: typing and Enter beep, Delete is silent. Selecting differs too, as a
// mouse drag selects where Shift with a movement key merely moves.
TEST_F(EditorScripts, ReadOnlyRefusesEditsButMoves) {
    const ScriptCase cases[] = {
        {"typing beeps", {"ab"}, "\"x\"", {"ab"}, {0, 0}, {}, 1},
        {"Enter beeps", {"ab"}, "<Enter>", {"ab"}, {0, 0}, {}, 1},
        {"Delete does nothing, quietly", {"ab"}, "<Del>", {"ab"}, {0, 0}, {}, 0},
        {"Shift+Right moves without selecting", {"ab"}, "S-<Right>", {"ab"}, {0, 1}, {}},
        {"a drag still selects", {"abcd"}, "down(0,0) move(2,0) up(2,0)", {"abcd"}, {0, 2}, {0, 0, 0, 2}},
    };
    for (const ScriptCase& c : cases) check(c, false);
    // The editor is still read-only here, as the last check() left it.
    EXPECT_EQ(editor->pointerShape, qTextEditor::readOnlyPointer);
}

TEST_F(EditorScripts, KeysAndClicksWhileBusyOrDragging) {
    // Busy: a Replace All is under way (no idle pass has run).
    setText(*editor, {"aaa", "bbb"});
    // The call merely starts the work and sets busy; the replacing is done in idle passes. Since
    // settle() leaves it pending, the steps below meet a busy editor.
    ASSERT_EQ(editor->startReplaceAll("a", "b", 0, 1, 0), 1);
    ASSERT_EQ(editor->busy, 1);
    beeps0 = kit::beepCount();
    run("<Right>");
    EXPECT_EQ(beeps(), 1);  // the key beeps and is not taken
    run("\"x\"");
    EXPECT_EQ(beeps(), 3);  // the key and its character
    run("click(1,1)");
    EXPECT_EQ(beeps(), 4);
    // Neither the typed x nor any replacement has reached the text yet.
    EXPECT_EQ(show(textOf(*editor)), show({"aaa", "bbb"}));
    app.runIdlePasses(10);
    EXPECT_EQ(editor->busy, 0);
    EXPECT_EQ(show(textOf(*editor)), show({"bbb", "bbb"}));

    // Dragging: keys are taken and ignored, characters beep.
    setText(*editor, {"abcdef"});
    beeps0 = kit::beepCount();
    // The button is left down on purpose, so the keys arrive in the middle of the drag. The one
    // beep expected comes from the x.
    run("down(1,0) move(3,0) <Right> <Del> \"x\"");
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(editor->dragging, 1);
    EXPECT_EQ(show(textOf(*editor)), show({"abcdef"}));
    run("up(3,0)");
    EXPECT_EQ(editor->dragging, 0);
    // The selection still ends at column 3, where the pointer was, so Right did not move it and
    // Delete did not remove it.
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 1, 0, 3}));
}

TEST_F(EditorScripts, PagingAndViewScrolling) {
    Lines many;
    for (int i = 0; i < 200; ++i) many.push_back("line " + std::to_string(i) + " of the text");
    setText(*editor, many);
    const int page = editor->paneScroller().visibleLines;
    // The script clicks on row 2, which has to be inside the view.
    ASSERT_GT(page, 4);
    run("click(3,2) <PgDn>");
    EXPECT_EQ(editor->paneScroller().topLine, page);
    // The caret keeps its column and lands on the top visible row.
    EXPECT_EQ(caretOf(*editor), (Caret{page, 3}));
    run("<PgUp>");
    EXPECT_EQ(editor->paneScroller().topLine, 0);
    EXPECT_EQ(caretOf(*editor), (Caret{page, 3}));  // still visible: kept

    run("C-<Down> C-<Down>");
    EXPECT_EQ(editor->paneScroller().topLine, 2);
    run("C-<Up>");
    EXPECT_EQ(editor->paneScroller().topLine, 1);
    run("C-<PgDn> C-<PgDn> C-<PgUp>");
    EXPECT_EQ(editor->paneScroller().leftColumn, 1);  // one column, not a page

    // Ctrl+End brings the end into view; Ctrl+Home the start.
    run("C-<End>");
    EXPECT_EQ(caretOf(*editor), (Caret{199, int(many[199].size())}));
    EXPECT_GE(editor->paneScroller().topLine, 199 - page);
    run("C-<Home>");
    EXPECT_EQ(editor->paneScroller().topLine, 0);
    EXPECT_EQ(editor->paneScroller().leftColumn, 0);
}

TEST_F(EditorScripts, ADragBelowTheViewScrollsOneLinePerIdlePass) {
    Lines lines;
    for (int i = 0; i < 40; ++i) lines.push_back("row " + std::to_string(i));
    setText(*editor, lines);
    // A reference, so the checks below read the live scroll position after each idle pass.
    const qPaneScroller& s = editor->paneScroller();
    const int endRow = editor->visibleCells.bottom;
    run("down(2,0)");
    // The target row is computed because the number of rows depends on the font's line height. It
    // lies below the view, which arms the automatic scrolling; topLine stays 0 until an idle pass
    // runs.
    run("move(2," + std::to_string(endRow + 3) + ")");
    ASSERT_EQ(editor->autoScroll, 1);
    EXPECT_EQ(editor->autoScrollV, 2);
    EXPECT_EQ(s.topLine, 0);
    app.runIdlePasses(1);
    EXPECT_EQ(s.topLine, 1);
    app.runIdlePasses(1);
    EXPECT_EQ(s.topLine, 2);
    EXPECT_EQ(editor->busy, 1);
    // At one line per pass, 100 passes are more than 40 lines can need, so the scrolling reaches
    // its limit and switches itself off with the button still down.
    app.runIdlePasses(100);
    const int max = s.maxPosition(kit::ScrollAxis::vertical);
    EXPECT_EQ(s.topLine, max);
    EXPECT_EQ(editor->autoScroll, 0);
    // Settled on the end row, or on the line after the last when that shows.
    EXPECT_EQ(editor->caretRow, std::min(endRow - 1, 40 - s.topLine));
    Caret c = caretOf(*editor);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 2, c.line, c.col}));
    run("up(2," + std::to_string(endRow + 3) + ")");
    EXPECT_EQ(editor->dragging, 0);
}

// Calls the editor's methods directly, without scripts, and so takes its own beep baseline further
// down.
TEST_F(EditorTest, SelectAllDeleteLineAndGoToLine) {
    editor->clearAll();
    editor->selectAll();
    EXPECT_FALSE(editor->hasSelection());
    EXPECT_EQ(editor->caretShown, 1u);

    setText(*editor, {""});
    editor->selectAll();
    // The end lies on the line after the last, so even a single empty line gives a selection that
    // is not empty, whereas an editor without lines gives none.
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 0, 1, 0}));
    EXPECT_EQ(editor->caretShown, 0u);
    int from, to;
    editor->selectedColumns(0, from, to);
    EXPECT_EQ(from, 0);
    EXPECT_GT(to, 0);  // the line's end is selected

    setText(*editor, {"a", "b", "c"});
    const int b0 = kit::beepCount();
    editor->placeCaret(3, 0);
    editor->deleteCurrentLine();  // on the line after the last: nothing, no beep
    EXPECT_EQ(show(textOf(*editor)), show({"a", "b", "c"}));
    editor->placeCaret(1, 1);
    editor->deleteCurrentLine();
    EXPECT_EQ(show(textOf(*editor)), show({"a", "c"}));
    // The caret keeps its line and column, and so now stands behind the c that moved up.
    EXPECT_EQ(caretOf(*editor), (Caret{1, 1}));
    EXPECT_EQ(kit::beepCount(), b0);
    editor->setEditable(0);
    editor->deleteCurrentLine();
    EXPECT_EQ(kit::beepCount(), b0 + 1);
    editor->setEditable(1);

    // Two lines remain, so 5 is past the end; the caret is expected at the end of the last line,
    // where it already stood.
    editor->goToLine(5);
    EXPECT_EQ(caretOf(*editor), (Caret{1, 1}));
    editor->goToLine(0);
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
    editor->goToEnd();
    EXPECT_EQ(caretOf(*editor), (Caret{1, 1}));
    editor->goToTop();
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
}

}  // namespace

namespace {

using namespace edtest;

// The click that brings the focus back is swallowed, and so are further clicks until an idle pass
// has run. The first click here works at once because makeEditor() ran such a pass after focusing.
TEST_F(EditorTest, AfterLosingTheFocusTheFirstClicksOnlyFocus) {
    setText(*editor, {"abcdef", "ghijkl"});
    run("click(2,0)");
    EXPECT_EQ(caretOf(*editor), (Caret{0, 2}));
    // Focusing the surrounding MDI child takes the focus from the editor without closing or hiding
    // it.
    child->setFocus();
    settle();
    EXPECT_EQ(editor->hasFocus, 0u);
    editor->handleMouseMove({editor->textLeft + 5, 5, 0, 0});
    EXPECT_EQ(editor->pointerShape, kit::cursor::arrow);

    run("click(4,1)");  // gives the focus, nothing else
    EXPECT_EQ(editor->hasFocus, 1u);
    EXPECT_EQ(caretOf(*editor), (Caret{0, 2}));
    EXPECT_EQ(editor->pointerShape, kit::cursor::ibeam);
    run("click(5,1) S-click(1,1)");  // before the next idle pass: still nothing
    EXPECT_EQ(caretOf(*editor), (Caret{0, 2}));
    EXPECT_FALSE(editor->hasSelection());
    // The idle pass ends the waiting, so this click places the caret, and the X typed next goes in
    // between j and k.
    run("idle(1) click(4,1)");
    EXPECT_EQ(caretOf(*editor), (Caret{1, 4}));
    run("\"X\"");
    EXPECT_EQ(show(textOf(*editor)), show({"abcdef", "ghijXkl"}));
}

}  // namespace
