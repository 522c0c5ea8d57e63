// Mouse and key scripts on the document pane, through the kit's input
// events: clicks, drags, Shift-clicks and double clicks with exact caret and
// selection positions, the drag below the pane scrolling one line per idle
// pass, characters refused, keys while a program runs and while the layout
// is busy, and the pointer's shapes.
#include "document/docedit_fixture.h"
#include "kit/window/cursor.h"

#include <functional>

namespace doctest {
namespace {

// Caret (paragraph from the main text, offset) and selection ends.
struct State {
    int caretP, caretO, anchorP, anchorO, activeP, activeO;
    friend bool operator==(const State&, const State&) = default;
};
std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << "caret " << s.caretP << "," << s.caretO << " anchor " << s.anchorP << "," << s.anchorO << " active "
             << s.activeP << "," << s.activeO;
}

class Input : public EditorFixture {
protected:
    // One-line paragraphs; the text starts at column 18 (the view scrolled
    // to the left margin), line k's box at row 19 + 21 k, 8 px a byte.
    static constexpr int kLeft = 18, kTop = 19, kLine = 21, kChar = 8;

    void document(std::vector<std::string> paragraphs) {
        load(paragraphs);
        layOutAll();
        ASSERT_NEAR(editor->docInfo.scrollOffsetX, 26.75, 1e-9);
        ASSERT_NEAR(editor->docInfo.scrollOffsetY, -5, 1e-9);
    }
    // n one-line paragraphs "line0", "line1", ...
    static std::vector<std::string> numbered(int n) {
        std::vector<std::string> body;
        for (int i = 0; i < n; ++i) body.push_back("line" + std::to_string(i));
        return body;
    }
    // The point on visible character boundary n of line k.
    static int xAt(int n) { return kLeft + kChar * n + 2; }
    static int yAt(int k) { return kTop + kLine * k + 10; }

    void mouse(kit::MouseAction a, int x, int y, int mods = 0) {
        app().postMouseForTesting(*editor, a, x, y, 1, mods);
        kittest::settle();
    }
    void click(int n, int k, int mods = 0) {
        mouse(kit::MouseAction::press, xAt(n), yAt(k), mods);
        mouse(kit::MouseAction::release, xAt(n), yAt(k), mods);
    }
    void key(int vk, int mods = 0) {
        app().postKeyForTesting(vk, mods);
        kittest::settle();
    }

    State state() {
        qDocEditor& e = *editor;
        const int m = e.mainTextStart();
        if (e.selectionEmpty())
            return {e.caret.paragraph - m, e.caret.offset, e.caret.paragraph - m, e.caret.offset,
                    e.caret.paragraph - m, e.caret.offset};
        return {e.caret.paragraph - m,  e.caret.offset,          e.selAnchor.paragraph - m,
                e.selAnchor.offset,     e.selActive.paragraph - m, e.selActive.offset};
    }
    int vpos() { return editor->vertScrollInfo.position; }
};


TEST_F(Input, ClicksDragsAndShiftClicks) {
    makeEditor();
    document({"abcdefghij", "klmnopqrst", "uvwxyz"});
    struct Step {
        const char* what;
        std::function<void()> act;
        State after;
    };
    const Step steps[] = {
        {"click at 3 of line 0", [&] { click(3, 0); }, {0, 3, 0, 3, 0, 3}},
        {"click at 6 of line 2, past its end", [&] { click(9, 2); }, {2, 6, 2, 6, 2, 6}},
        {"drag from 2 of line 0 to 5 of line 1",
         [&] {
             mouse(kit::MouseAction::press, xAt(2), yAt(0));
             EXPECT_EQ(editor->mouseSelecting, 1);
             EXPECT_TRUE(editor->hasCapture());
             mouse(kit::MouseAction::move, xAt(4), yAt(1));
             mouse(kit::MouseAction::move, xAt(5), yAt(1));
             mouse(kit::MouseAction::release, xAt(5), yAt(1));
             EXPECT_EQ(editor->mouseSelecting, 0);
             EXPECT_FALSE(editor->hasCapture());
         },
         {1, 5, 0, 2, 1, 5}},
        {"a click collapses the selection", [&] { click(1, 0); }, {0, 1, 0, 1, 0, 1}},
        {"Shift-click without a selection selects from the caret", [&] { click(4, 2, kit::mod::shift); },
         {2, 4, 0, 1, 2, 4}},
        {"Shift-click with one moves its active end", [&] { click(7, 1, kit::mod::shift); }, {1, 7, 0, 1, 1, 7}},
        {"drag backwards", [&] {
             mouse(kit::MouseAction::press, xAt(6), yAt(1));
             mouse(kit::MouseAction::move, xAt(3), yAt(0));
             mouse(kit::MouseAction::release, xAt(3), yAt(0));
         },
         {0, 3, 1, 6, 0, 3}},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(state(), s.after) << s.what;
    }
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Input, TheFirstClickIntoAnUnfocusedPaneOnlyFocusesIt) {
    makeEditor();
    document({"abcdefghij", "klmnopqrst"});
    click(5, 1);
    ASSERT_EQ(state(), (State{1, 5, 1, 5, 1, 5}));
    child->setFocus();
    kittest::settle();
    ASSERT_FALSE(editor->hasFocus);
    click(2, 0);
    EXPECT_TRUE(editor->hasFocus);
    EXPECT_EQ(state(), (State{1, 5, 1, 5, 1, 5}));
    EXPECT_EQ(editor->mouseSelecting, 0);
    app().runIdlePasses(1);  // the focus change is finished
    click(2, 0);
    EXPECT_EQ(state(), (State{0, 2, 0, 2, 0, 2}));
}

TEST_F(Input, DoubleClickSelectsAWordWithItsCodesOrOneBlank) {
    makeEditor();
    // "alpha be<attribute code>ta  gamma": the word "beta" spans bytes 6 to
    // 13, the code inside it. Line 1 has two blanks between its words.
    std::string text = "alpha be";
    text += std::string("\x01\x02\x00", 3);
    text += "ta  gamma";
    document({text, "xy  zw"});
    auto doubleClickAt = [&](int x, int line) {
        mouse(kit::MouseAction::press, x, yAt(line));
        mouse(kit::MouseAction::release, x, yAt(line));
        mouse(kit::MouseAction::doubleClick, x, yAt(line));
        mouse(kit::MouseAction::release, x, yAt(line));
    };
    auto doubleClick = [&](int visible) { doubleClickAt(xAt(visible), 0); };
    doubleClick(7);  // inside "beta"
    EXPECT_EQ(state(), (State{0, 13, 0, 6, 0, 13}));
    EXPECT_EQ(editor->mouseSelecting, 0);
    doubleClickAt(kLeft + 2 * kChar + 4 + 1, 1);  // the second blank (blanks are 4 px)
    EXPECT_EQ(state(), (State{1, 4, 1, 3, 1, 4}));
    doubleClick(0);  // the first word from its start
    EXPECT_EQ(state(), (State{0, 5, 0, 0, 0, 5}));
    EXPECT_EQ(beeps(), 0);
}

TEST_F(Input, DragBelowThePaneScrollsOneLinePerIdlePass) {
    makeEditor();
    document(numbered(60));
    mouse(kit::MouseAction::press, xAt(1), yAt(0));
    const int bottom = editor->clientRect().bottom;
    mouse(kit::MouseAction::move, xAt(2), bottom + 30);
    EXPECT_EQ(editor->autoScrollPending, 1);
    EXPECT_EQ(editor->autoScrollV, 2);
    EXPECT_EQ(editor->idleRegistered, 1);
    const int start = vpos();
    for (int pass = 1; pass <= 3; ++pass) {
        app().runIdlePasses(1);
        EXPECT_EQ(vpos(), start + pass) << pass;
        EXPECT_EQ(editor->lastUnit, 'a');
    }
    // The selection follows to the pane's bottom line.
    const int activeAfter3 = editor->selActive.paragraph;
    EXPECT_GT(activeAfter3 - editor->mainTextStart(), 10);
    // Back inside: no more scrolling.
    mouse(kit::MouseAction::move, xAt(2), yAt(3));
    EXPECT_EQ(editor->autoScrollPending, 0);
    app().runIdlePasses(2);
    EXPECT_EQ(vpos(), start + 3);
    // Below again, then released: the scrolling ends with the drag.
    mouse(kit::MouseAction::move, xAt(2), bottom + 30);
    app().runIdlePasses(1);
    EXPECT_EQ(vpos(), start + 4);
    mouse(kit::MouseAction::release, xAt(2), bottom + 30);
    EXPECT_EQ(editor->mouseSelecting, 0);
    EXPECT_EQ(editor->autoScrollPending, 0);
    app().runIdlePasses(2);
    EXPECT_EQ(vpos(), start + 4);
    EXPECT_FALSE(editor->selectionEmpty());
    EXPECT_EQ(editor->selAnchor.paragraph, editor->mainTextStart());
    EXPECT_EQ(editor->caret.paragraph, editor->selActive.paragraph);
    // A press during a drag beeps; keys are swallowed.
    mouse(kit::MouseAction::press, xAt(1), yAt(0));
    const int beepsBefore = beeps();
    mouse(kit::MouseAction::press, xAt(2), yAt(0));
    EXPECT_EQ(beeps(), beepsBefore + 1);
    EXPECT_EQ(editor->onKeyDown(kit::KeyEvent{kit::vk::down, 1}), 1);
    mouse(kit::MouseAction::release, xAt(2), yAt(0));
}

TEST_F(Input, CharactersBeepAndChangeNothing) {
    makeEditor();
    document({"abc"});
    click(1, 0);
    const State before = state();
    key('Q');
    EXPECT_EQ(beeps(), 1);
    EXPECT_EQ(editor->lineLength(editor->mainTextStart()), 3);
    EXPECT_EQ(state(), before);
    // With Alt the character is passed on (to the menus).
    kit::CharEvent alt;
    alt.code = 'q';
    alt.keyData = 1 | kit::keydata::alt;
    EXPECT_EQ(editor->handleCharacter(alt), 0);
    EXPECT_EQ(beeps(), 1);
}

TEST_F(Input, WhileAProgramRunsKeysScrollAndClicksBeep) {
    makeEditor();
    document(numbered(60));
    click(2, 1);
    editor->setCaretEnabled(false);
    const State caret = state();
    const int start = vpos();
    key(kit::vk::down);
    EXPECT_EQ(vpos(), start + 1);
    key(kit::vk::down);
    key(kit::vk::up);
    EXPECT_EQ(vpos(), start + 1);
    key(kit::vk::home);
    key(kit::vk::end);
    EXPECT_EQ(vpos(), start + 1);
    key(kit::vk::pageDown);
    EXPECT_GT(vpos(), start + 2);
    key(kit::vk::home, kit::mod::ctrl);
    EXPECT_EQ(vpos(), 0);
    EXPECT_EQ(state(), caret);
    // Clicks beep; the pointer is the running program's.
    mouse(kit::MouseAction::press, xAt(1), yAt(0));
    EXPECT_EQ(beeps(), 1);
    mouse(kit::MouseAction::release, xAt(1), yAt(0));
    mouse(kit::MouseAction::move, xAt(3), yAt(2));
    EXPECT_EQ(editor->cursorKind, qDocEditor::kMarkerCursor);
    EXPECT_EQ(editor->cursor(), qDocEditor::kMarkerCursorResource);
    EXPECT_EQ(state(), caret);
    editor->setCaretEnabled(true);
    mouse(kit::MouseAction::move, xAt(3), yAt(2));
    EXPECT_EQ(editor->cursorKind, kit::cursor::ibeam);
}

TEST_F(Input, AKeyDuringPaginationWaitsForTheLayout) {
    makeEditor();
    document(numbered(100));
    click(2, 0);
    editor->relayoutMainText();
    ASSERT_TRUE(editor->isBusy());
    key(kit::vk::down);
    EXPECT_TRUE(editor->opQueue.containsOp(docop::key));
    EXPECT_EQ(state(), (State{0, 2, 0, 2, 0, 2}));
    idleUntilDone();
    EXPECT_EQ(state(), (State{1, 2, 1, 2, 1, 2}));
}

TEST_F(Input, PointerShapesOverTheRulerAndTheText) {
    options.rulerShown = true;
    makeEditor();
    load({"abc"});
    layOutAll();
    EXPECT_EQ(editor->docInfo.viewTop, 24);
    mouse(kit::MouseAction::move, 50, 10);
    EXPECT_EQ(editor->cursorKind, kit::cursor::arrow);
    mouse(kit::MouseAction::move, 50, 60);
    EXPECT_EQ(editor->cursorKind, kit::cursor::ibeam);
    EXPECT_EQ(editor->cursor(), kit::cursor::ibeam);
}

}  // namespace
}  // namespace doctest
