// The input-file view: its commands and what it tells the window through
// the host (menu items, bar buttons, the modified indicator, the title, the
// active view), the memory guard, the read-only state of a run, printing,
// and Find, Replace (with its modeless confirmation, polled in idle passes)
// and Go to Line driven by scripted dialogs.
#include <gtest/gtest.h>

#include <string>

#include "kit/dialogs/formdialog.h"
#include "kit/system/system.h"
#include "kit/window/clipboard.h"
#include "kit/window/cursor.h"
#include "tests/text/input/input_view_fixture.h"
#include "text/editor/searchstate.h"

namespace {

using edtest::Caret;
using edtest::caretOf;
using edtest::Sel;
using edtest::selectionOf;
using edtest::setText;
using edtest::textOf;

class ViewTest : public InputViewTest {};

TEST_F(ViewTest, CommandsOutsideTheViewAreTheWindows) {
    for (int id : {8206, 8210, 8211, 8100, 8300, 9999}) EXPECT_EQ(editor->handleCommand(id), 0) << id;
    setText(*editor, {"text"});
    for (int id : {8212, 8213, 8309}) EXPECT_EQ(command(id), 1) << id;
    EXPECT_EQ(textOf(*editor), (Lines{"text"}));
    EXPECT_EQ(beeps(), 0);
}

TEST_F(ViewTest, LowMemoryRefusesTheGuardedCommands) {
    setText(*editor, {"alpha", "beta", "gamma"});
    clip.setText("kept");
    kit::setAvailableMemoryForTesting(200 * 1024);
    select(0, 0, 0, 3);
    EXPECT_EQ(command(cmd::copy), 1);
    EXPECT_EQ(clipboardText(), "kept");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "Memory is very low.  \nOperation aborted.");
    EXPECT_EQ(boxes.shown()[0].caption, "Pelmor");
    EXPECT_EQ(boxes.shown()[0].style, kit::mb::ok | kit::mb::iconHand);
    for (int id : {cmd::cut, cmd::paste, cmd::selectAll, cmd::undo}) EXPECT_EQ(command(id), 1);
    EXPECT_EQ(boxes.shown().size(), 5u);
    EXPECT_EQ(textOf(*editor), (Lines{"alpha", "beta", "gamma"}));
    // Delete and Delete Line are not guarded.
    EXPECT_EQ(command(cmd::deleteText), 1);
    EXPECT_EQ(textOf(*editor), (Lines{"ha", "beta", "gamma"}));
    run("<Down>");
    EXPECT_EQ(command(cmd::deleteLine), 1);
    EXPECT_EQ(textOf(*editor), (Lines{"ha", "gamma"}));
    EXPECT_EQ(boxes.shown().size(), 5u);
    // With memory enough, Copy copies.
    kit::setAvailableMemoryForTesting(300 * 1024);
    select(1, 0, 1, 3);
    EXPECT_EQ(command(cmd::copy), 1);
    EXPECT_EQ(clipboardText(), "gam");
}

TEST_F(ViewTest, ReadOnlyDuringARunDisablesTheEditingItems) {
    setText(*editor, {"input data"});
    run("<End> \"!\"");
    clip.setText("x");
    editor->setEditable(0);
    select(0, 0, 0, 5);
    editor->updateMenuItems();
    for (int id : {cmd::undo, cmd::redo, cmd::cut, cmd::paste, cmd::deleteText, cmd::deleteLine,
                   cmd::replace, cmd::replaceAgain, cmd::print, cmd::clear})
        EXPECT_FALSE(host.menu.at(id)) << id;
    EXPECT_TRUE(host.menu.at(cmd::copy));
    // The bar follows, since the view has the focus.
    for (int b : {bar::print, bar::undo, bar::redo, bar::paste, bar::cut,
                  bar::replace, bar::replaceAgain})
        EXPECT_FALSE(host.bar.at(b)) << b;
    EXPECT_TRUE(host.bar.at(bar::copy));

    // Typing beeps and changes nothing; the editing commands are refused;
    // copying, selecting and moving work.
    const int before = beeps();
    run("\"abc\" <BS> <Del> <Enter>");
    for (int id : {cmd::undo, cmd::cut, cmd::paste, cmd::deleteText, cmd::deleteLine, cmd::replace})
        command(id);
    EXPECT_EQ(textOf(*editor), (Lines{"input data!"}));
    EXPECT_GE(beeps() - before, 10);
    EXPECT_EQ(command(cmd::copy), 1);
    EXPECT_EQ(clipboardText(), "input");
    EXPECT_EQ(command(cmd::selectAll), 1);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 0, 1, 0}));
    EXPECT_EQ(command(cmd::goToEnd), 1);

    // Editable again: the items and buttons come back.
    editor->setEditable(1);
    select(0, 0, 0, 5);
    editor->updateMenuItems();
    for (int id : {cmd::undo, cmd::cut, cmd::paste, cmd::deleteText, cmd::deleteLine, cmd::replace,
                   cmd::replaceAgain, cmd::print, cmd::copy})
        EXPECT_TRUE(host.menu.at(id)) << id;
    EXPECT_FALSE(host.menu.at(cmd::redo));
    for (int b : {bar::print, bar::undo, bar::paste, bar::cut, bar::replace})
        EXPECT_TRUE(host.bar.at(b)) << b;
}

TEST_F(ViewTest, TypingMarksTheInputFileModifiedUntilUndoneToTheSavedState) {
    const int titles = host.titles;
    run("\"abc\"");
    EXPECT_TRUE(host.bar.at(bar::undo));
    EXPECT_FALSE(host.bar.at(bar::redo));
    EXPECT_TRUE(host.modified);
    EXPECT_GT(host.titles, titles);
    command(cmd::undo);
    EXPECT_EQ(textOf(*editor), (Lines{""}));
    EXPECT_FALSE(host.modified);
    EXPECT_FALSE(host.bar.at(bar::undo));
    EXPECT_TRUE(host.bar.at(bar::redo));
    command(cmd::redo);
    EXPECT_TRUE(host.modified);
    // The selection drives Copy and Cut; a copy enables Paste.
    run("S-<Home>");
    EXPECT_TRUE(host.bar.at(bar::copy));
    EXPECT_TRUE(host.bar.at(bar::cut));
    host.bar.erase(bar::paste);
    command(cmd::copy);
    EXPECT_TRUE(host.bar.at(bar::paste));
    run("<End>");
    EXPECT_FALSE(host.bar.at(bar::copy));
    EXPECT_FALSE(host.bar.at(bar::cut));
}

TEST_F(ViewTest, FocusAndActivationMakeItTheActiveView) {
    host.active = nullptr;
    host.bar.clear();
    editor->handleFocus(true);
    EXPECT_EQ(host.active, editor.get());
    for (int b : {bar::save, bar::find, bar::findAgain, bar::print, bar::replace})
        EXPECT_TRUE(host.bar.at(b)) << b;
    // Another window has the focus; the child's activation brings it back.
    child->setFocus();
    edtest::settle();
    ASSERT_FALSE(editor->hasFocus);
    host.active = nullptr;
    editor->handleActivation(kit::Activation{true, child.get(), nullptr});
    edtest::settle();
    EXPECT_TRUE(editor->hasFocus);
    EXPECT_EQ(host.active, editor.get());
    // The pointer follows the editable state.
    editor->activate();
    EXPECT_EQ(editor->cursor(), kit::cursor::ibeam);
    editor->deactivate();
    EXPECT_EQ(editor->cursor(), kit::cursor::arrow);
    editor->setEditable(0);
    editor->activate();
    EXPECT_EQ(editor->cursor(), qTextEditor::readOnlyPointer);
    editor->deactivate();
    EXPECT_EQ(editor->cursor(), qTextEditor::readOnlyPointer);
}

TEST_F(ViewTest, PrintingAsksThePrintManager) {
    setText(*editor, {"one", "two"});
    editor->printText("input.txt");
    EXPECT_EQ(host.printDialogs, 0);  // no printer: nothing, no message
    host.printer = true;
    host.printConfirmed = false;
    editor->printText("input.txt");
    EXPECT_EQ(host.printDialogs, 1);
    EXPECT_TRUE(host.jobs.empty());
    host.printConfirmed = true;
    host.printSelection = true;
    editor->printText("input.txt");
    EXPECT_TRUE(host.jobs.empty());
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "No text selected");
    EXPECT_EQ(boxes.shown()[0].caption, "Print");
    select(1, 0, 1, 2);
    editor->printText("input.txt");
    host.printSelection = false;
    editor->printText("input.txt");
    EXPECT_EQ(host.jobs, (std::vector<std::string>{"input.txt", "input.txt"}));
    EXPECT_EQ(editor->printEndLine, 2);
}

// --- Find, Replace, Go to Line -------------------------------------------------------------------------

TEST_F(ViewTest, FindAndFindAgainSearchFromTheCaret) {
    setText(*editor, {"abc ABC", "x aBc"});
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{101, "abc"}}, {}, 1});
    command(cmd::find);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Find");
    EXPECT_EQ(dialogs.shown()[0].texts.at(102), "Match &Whole Word Only");
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 0, 0, 3}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 3}));
    command(cmd::findAgain);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 4, 0, 7}));
    command(cmd::findAgain);
    EXPECT_EQ(selectionOf(*editor), (Sel{1, 2, 1, 5}));
    // No wrap: the message says the direction, the selection stays.
    command(cmd::findAgain);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "String 'abc' not found\n(searching down)");
    EXPECT_EQ(boxes.shown()[0].caption, "Find");
    EXPECT_EQ(selectionOf(*editor), (Sel{1, 2, 1, 5}));
    // Upward, matching case; the dialog shows the remembered text, selected.
    dialogs.push(kit::DialogStep{{}, {{103, 1}, {104, 1}}, 1});
    command(cmd::find);
    EXPECT_EQ(dialogs.shown()[1].texts.at(101), "abc");
    EXPECT_EQ(dialogs.shown()[1].selections.at(101), (std::pair<int, int>{0, 3}));
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 0, 0, 3}));
    EXPECT_EQ(caretOf(*editor), (Caret{0, 0}));
    command(cmd::findAgain);
    EXPECT_EQ(boxes.shown().back().text, "String 'abc' not found\n(searching up)");
    // A line feed ends the text searched for.
    searchState().findText = "ABC\nignored";
    searchState().findDirection = searchdir::down;
    command(cmd::findAgain);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 4, 0, 7}));
}

TEST_F(ViewTest, FindAgainWithoutATextAsksForOneFirst) {
    setText(*editor, {"one two"});
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{101, "two"}}, {}, 2});  // cancelled
    command(cmd::findAgain);
    EXPECT_FALSE(editor->hasSelection());
    dialogs.push(kit::DialogStep{{{101, ""}}, {}, 1});  // left empty
    command(cmd::findAgain);
    EXPECT_FALSE(editor->hasSelection());
    dialogs.push(kit::DialogStep{{{101, "two"}}, {}, 1});
    command(cmd::findAgain);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 4, 0, 7}));
    EXPECT_EQ(dialogs.shown().size(), 3u);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(ViewTest, ReplaceWithoutVerifyingReplacesOnceOrAll) {
    setText(*editor, {"a-b a", "aa"});
    kit::ScriptedDialogs dialogs;
    // The replace-what text is filled from the find text.
    searchState().findText = "a";
    dialogs.push(kit::DialogStep{{{107, "X"}}, {{108, 0}}, 1});
    command(cmd::replace);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].caption, "Replace");
    EXPECT_EQ(dialogs.shown()[0].texts.at(106), "a");
    EXPECT_EQ(textOf(*editor), (Lines{"X-b a", "aa"}));
    command(cmd::replaceAgain);
    EXPECT_EQ(textOf(*editor), (Lines{"X-b X", "aa"}));
    // Replace All: the idle passes do the rest, as one undo step.
    dialogs.push(kit::DialogStep{{{106, "a"}, {107, "aa"}}, {}, 109});
    command(cmd::replace);
    EXPECT_EQ(searchState().replaceAll, 1);
    app.runIdlePasses(10);
    EXPECT_EQ(textOf(*editor), (Lines{"X-b X", "aaaa"}));
    command(cmd::undo);
    EXPECT_EQ(textOf(*editor), (Lines{"X-b X", "aa"}));
    // Nothing left to replace below the caret.
    run("C-<End>");
    searchState().replaceAll = 0;
    command(cmd::replaceAgain);
    EXPECT_EQ(boxes.shown().back().text, "String 'a' not found\n(searching down)");
    EXPECT_EQ(boxes.shown().back().caption, "Replace");
}

TEST_F(ViewTest, AConfirmedReplaceWaitsForTheAnswerInIdlePasses) {
    setText(*editor, {"cat dog cat", "cat"});
    kit::ScriptedDialogs dialogs;
    // Verify on, one at a time: Yes replaces the match and ends.
    dialogs.push(kit::DialogStep{{{106, "cat"}, {107, "cow"}}, {{108, 1}}, 1});
    command(cmd::replace);
    ASSERT_TRUE(editor->confirmDialog);
    EXPECT_EQ(editor->verifying, 1);
    EXPECT_EQ(editor->viewIdleTaskSet, 1);
    EXPECT_EQ(editor->confirmDialog->title(), "Replace this occurrence?");
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 0, 0, 3}));
    app.runIdlePasses(3);  // no answer yet: nothing happens
    EXPECT_EQ(textOf(*editor), (Lines{"cat dog cat", "cat"}));
    editor->confirmDialog->pressButton(qRepMsgDlg::yesButton);
    app.runIdlePasses(2);
    EXPECT_EQ(textOf(*editor), (Lines{"cow dog cat", "cat"}));
    EXPECT_FALSE(editor->confirmDialog);
    EXPECT_EQ(editor->verifying, 0);
    EXPECT_EQ(editor->viewIdleTaskSet, 0);
    // No leaves the match.
    command(cmd::replaceAgain);
    ASSERT_TRUE(editor->confirmDialog);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 8, 0, 11}));
    editor->confirmDialog->pressButton(qRepMsgDlg::noButton);
    app.runIdlePasses(2);
    EXPECT_FALSE(editor->confirmDialog);
    EXPECT_FALSE(editor->hasSelection());
    EXPECT_EQ(textOf(*editor), (Lines{"cow dog cat", "cat"}));
}

TEST_F(ViewTest, AConfirmedReplaceAllShowsEachMatch) {
    setText(*editor, {"a1 a2 a3", "a4"});
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{106, "a"}, {107, "b"}}, {{108, 1}}, 109});
    command(cmd::replace);
    ASSERT_TRUE(editor->confirmDialog);
    qRepMsgDlg* d = editor->confirmDialog.get();
    d->pressButton(qRepMsgDlg::yesButton);
    app.runIdlePasses(1);
    EXPECT_EQ(textOf(*editor), (Lines{"b1 a2 a3", "a4"}));
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 3, 0, 4}));  // the next match is shown
    d->pressButton(qRepMsgDlg::noButton);
    app.runIdlePasses(1);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 6, 0, 7}));
    // The dialog lost the activation: Yes and No wait, the caption says so.
    d->activationChanged(true);
    d->activationChanged(false);
    EXPECT_EQ(d->title(), "Replacing");
    EXPECT_FALSE(d->isControlEnabled(qRepMsgDlg::yesButton));
    // The question stays in the body, whatever the caption says.
    EXPECT_EQ(d->controlText(qRepMsgDlg::questionId), "Replace this occurrence?");
    // The user clicked into the text and moved on: back in the dialog, the
    // search goes on from the caret.
    editor->handleFocus(true);
    EXPECT_FALSE(editor->hasSelection());
    editor->placeCaret(0, 1);
    d->activationChanged(true);
    EXPECT_EQ(d->title(), "Replace this occurrence?");
    EXPECT_TRUE(d->isControlEnabled(qRepMsgDlg::yesButton));
    app.runIdlePasses(1);
    EXPECT_EQ(selectionOf(*editor), (Sel{0, 3, 0, 4}));
    // Stop ends at once.
    d->pressButton(qRepMsgDlg::stopButton);
    app.runIdlePasses(1);
    EXPECT_FALSE(editor->confirmDialog);
    EXPECT_FALSE(editor->hasSelection());
    EXPECT_EQ(textOf(*editor), (Lines{"b1 a2 a3", "a4"}));
    // A Replace command while a confirmation waits ends it first.
    editor->goToTop();
    command(cmd::replaceAgain);
    ASSERT_TRUE(editor->confirmDialog);
    dialogs.push(kit::DialogStep{{}, {}, 2});
    command(cmd::replace);
    EXPECT_FALSE(editor->confirmDialog);
    EXPECT_EQ(editor->verifying, 0);
}

// The confirmation's answers in turn, started from the Replace dialog's
// Replace or Replace All or from Replace Again: each match asked about is
// shown selected, Yes replaces it, No leaves it, Stop ends; one answer ends
// a single replacement and Replace Again asks about the next match. From
// the dialog, the focus comes back to the view as the dialog goes, before
// the confirmation is first active, as a desktop delivers it.
TEST_F(ViewTest, TheConfirmationAnswersTheSameFromTheDialogAndFromReplaceAgain) {
    enum class Start { replace, replaceAll, again, againAll };
    struct Case {
        Start start;
        // y Yes, n No, s Stop, a Replace Again
        const char* answers;
        Lines after;
    } cases[] = {
        {Start::replace, "y", {"OMEGA 1", "alpha 2", "alpha 3", "alpha 4"}},
        {Start::replace, "n", {"alpha 1", "alpha 2", "alpha 3", "alpha 4"}},
        {Start::replace, "s", {"alpha 1", "alpha 2", "alpha 3", "alpha 4"}},
        {Start::replace, "yanay", {"OMEGA 1", "alpha 2", "OMEGA 3", "alpha 4"}},
        {Start::replaceAll, "yyny", {"OMEGA 1", "OMEGA 2", "alpha 3", "OMEGA 4"}},
        {Start::replaceAll, "nys", {"alpha 1", "OMEGA 2", "alpha 3", "alpha 4"}},
        {Start::again, "y", {"OMEGA 1", "alpha 2", "alpha 3", "alpha 4"}},
        {Start::again, "nay", {"alpha 1", "OMEGA 2", "alpha 3", "alpha 4"}},
        {Start::againAll, "ynys", {"OMEGA 1", "alpha 2", "OMEGA 3", "alpha 4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers);
        setText(*editor, {"alpha 1", "alpha 2", "alpha 3", "alpha 4"});
        editor->goToTop();
        searchState() = qSearchState{};
        kit::ScriptedDialogs dialogs;
        if (c.start == Start::replace || c.start == Start::replaceAll) {
            dialogs.push(kit::DialogStep{{{106, "alpha"}, {107, "OMEGA"}}, {{108, 1}},
                                         c.start == Start::replace ? 1 : 109});
            // The focus comes back to the view before the window system
            // has made the confirmation active.
            editor->handleCommand(cmd::replace);
            ASSERT_TRUE(editor->confirmDialog);
            editor->handleFocus(true);
            edtest::settle();
        } else {
            searchState().replaceWhat = "alpha";
            searchState().replaceWith = "OMEGA";
            searchState().replaceAll = c.start == Start::againAll ? 1 : 0;
            command(cmd::replaceAgain);
        }
        for (const char* a = c.answers; *a; ++a) {
            if (*a == 'a') {
                ASSERT_FALSE(editor->confirmDialog);
                command(cmd::replaceAgain);
                continue;
            }
            ASSERT_TRUE(editor->confirmDialog) << "answer " << (a - c.answers);
            if (!editor->confirmDialog->active) editor->confirmDialog->activationChanged(true);
            // The match asked about stands selected.
            const Sel shown = selectionOf(*editor);
            ASSERT_EQ(shown.endLine, shown.startLine);
            EXPECT_EQ(textOf(*editor)[static_cast<std::size_t>(shown.startLine)].substr(
                          static_cast<std::size_t>(shown.startCol),
                          static_cast<std::size_t>(shown.endCol - shown.startCol)),
                      "alpha");
            editor->confirmDialog->pressButton(*a == 'y'   ? qRepMsgDlg::yesButton
                                               : *a == 'n' ? qRepMsgDlg::noButton
                                                           : qRepMsgDlg::stopButton);
            app.runIdlePasses(2);
        }
        EXPECT_FALSE(editor->confirmDialog);
        EXPECT_EQ(editor->verifying, 0);
        EXPECT_EQ(textOf(*editor), c.after);
        EXPECT_TRUE(boxes.shown().empty());
    }
}

TEST_F(ViewTest, EachMatchIsKeptOutFromUnderTheConfirmation) {
    // The view reaches down behind the dialog at the frame's bottom.
    child->move(10, 120, 440, 360);
    edtest::settle();
    Lines text;
    for (int i = 0; i < 40; ++i) text.push_back(std::string(static_cast<std::size_t>(i % 7), ' ') + "key");
    setText(*editor, text);
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{106, "key"}, {107, "KEY"}}, {{108, 1}}, 109});
    command(cmd::replace);
    ASSERT_TRUE(editor->confirmDialog);
    const kit::Rect dialog = editor->confirmDialog->windowRect();
    const kit::Rect pane = editor->windowRect();
    ASSERT_LT(dialog.top, pane.bottom);  // else nothing would be in the way
    int shown = 0;
    while (editor->confirmDialog && shown < 60) {
        ASSERT_TRUE(editor->hasSelection());
        const kit::Rect cells{editor->selStartCol - editor->scroller->leftColumn,
                              editor->selStartLine - editor->scroller->topLine,
                              editor->selEndCol - editor->scroller->leftColumn - 1,
                              editor->selStartLine - editor->scroller->topLine};
        const kit::Rect hit = editor->cellRectToPixels(cells);
        const kit::Point topLeft = editor->clientToScreen({hit.left, hit.top});
        const kit::Point bottomRight = editor->clientToScreen({hit.right, hit.bottom});
        const bool under = topLeft.y < dialog.bottom && bottomRight.y > dialog.top && topLeft.x < dialog.right &&
                           bottomRight.x > dialog.left;
        EXPECT_FALSE(under) << "match on line " << editor->selStartLine;
        editor->confirmDialog->pressButton(qRepMsgDlg::yesButton);
        app.runIdlePasses(1);
        ++shown;
    }
    EXPECT_EQ(shown, 40);
    EXPECT_EQ(textOf(*editor)[39], std::string(4, ' ') + "KEY");
}

TEST_F(ViewTest, GoToLineReadsTheNumberTyped) {
    Lines text;
    for (int i = 0; i < 30; ++i) text.push_back("line " + std::to_string(i + 1));
    setText(*editor, text);
    struct Case {
        const char* typed;
        int button;
        int line;
    } cases[] = {
        {"12abc", 1, 11}, {"  +3", 1, 2}, {"0", 1, 2}, {"31", 1, 2}, {"-4", 1, 2}, {"", 1, 2},
        {"7", 2, 2}, {"99999999999999", 1, 2}, {"30", 1, 29},
    };
    kit::ScriptedDialogs dialogs;
    for (const Case& c : cases) {
        dialogs.push(kit::DialogStep{{{120, c.typed}}, {}, c.button});
        command(cmd::goToLine);
        EXPECT_EQ(caretOf(*editor).line, c.line) << c.typed;
    }
    EXPECT_EQ(dialogs.shown()[0].caption, "Go to Line");
    EXPECT_EQ(dialogs.shown()[0].texts.at(120), "");
}

TEST(SearchDialogs, GoToPageAndTheNumberRule) {
    kit::ScriptedDialogs dialogs;
    dialogs.push(kit::DialogStep{{{121, "4"}}, {}, 1});
    const qGotoPageDlg page(nullptr, "2");
    EXPECT_EQ(page.result(), 1);
    EXPECT_EQ(page.text(), "4");
    EXPECT_EQ(dialogs.shown()[0].caption, "Go to Page");
    EXPECT_EQ(dialogs.shown()[0].texts.at(121), "2");
    EXPECT_EQ(dialogs.shown()[0].selections.at(121), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(goToNumber("  -12x"), -12);
    EXPECT_EQ(goToNumber("abc"), 0);
    EXPECT_EQ(goToNumber("99999999999"), 2147483647);
    // A find text given to the Find dialog replaces the remembered one; the
    // Replace dialog takes its texts.
    searchState() = qSearchState{};
    dialogs.push(kit::DialogStep{{}, {}, 1});
    const qFindDlg find(nullptr, "word");
    EXPECT_EQ(searchState().findText, "word");
    dialogs.push(kit::DialogStep{{}, {}, 1});
    const qRepDlg rep(nullptr, "", "with");
    EXPECT_EQ(searchState().replaceWhat, "word");
    EXPECT_EQ(searchState().replaceWith, "with");
    EXPECT_EQ(searchState().replaceMatchCase, 1);
    EXPECT_EQ(searchState().verifyBeforeReplace, 1);
    searchState() = qSearchState{};
}

}  // namespace
