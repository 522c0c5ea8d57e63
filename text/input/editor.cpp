/*
 * Turns menu commands, bar buttons, focus changes and search dialogs into calls on the underlying
 * text editor, and reports the editor's state back to its host. Find and Replace take their
 * settings from the shared searchState(), which the dialogs fill before the search runs. A replace
 * with confirmation does not wait in a loop: confirmedReplace shows a modeless dialog and sets
 * verifying, and an idle task then calls confirmStep to act on the answers. While verifying is
 * set, the selected match is the one being asked about.
 */
#include "editor.h"

#include "core/runtime/memcheck.h"
#include "core/text/messages.h"
#include "kit/dialogs/message.h"
#include "kit/window/cursor.h"
#include "text/editor/pane.h"
#include "text/editor/searchstate.h"

qEditor::qEditor(kit::Window& parent, qEditorHost& editorHost, int maxLines, int maxLineLength)
    : qProgEditor(parent, editorHost, maxLines, maxLineLength) {}

qEditor::~qEditor() {
    // The idle callback captures this, so the task is switched off before the object goes away.
    setViewIdleTask(false);
    confirmDialog.reset();
}

void qEditor::setEditable(int flag) {
    viewEditable = flag ? 1 : 0;
    qTextEditor::setEditable(flag);
    // The bar is touched only while this editor has the focus, as it may be showing the state of
    // another one.
    if (hasFocus) showEditorButtons(false);
}

// --- commands ---------------------------------------------------------------------------------

bool qEditor::memoryAllows() {
    return !refuseWhenMemoryVeryLow(memoryVeryLowEditorText, messageCaption, kit::mb::ok | kit::mb::iconHand);
}

// Answers true when the edit must not go on, after a beep. Both flags must allow editing: the
// view's own and the one in the base editor.
bool qEditor::refusedReadOnly() {
    if (viewEditable && editable) return false;
    kit::beep();
    return true;
}

// Answers 1 for an id it knows, even when the command was refused, and 0 for one it leaves to
// others. The first switch does this sorting and asks about memory for the listed group; deleting
// and the jumps to top and end go ahead without that check.
int qEditor::handleCommand(int id) {
    switch (id) {
        case cmd::undo: case cmd::redo: case cmd::cut: case cmd::copy: case cmd::paste: case cmd::selectAll: case cmd::find: case cmd::findAgain:
        case cmd::replace: case cmd::replaceAgain: case cmd::goToLine: case cmd::spare8212: case cmd::spare8213: case cmd::spare8309:
            if (!memoryAllows()) return 1;
            break;
        case cmd::deleteText: case cmd::deleteLine: case cmd::goToTop: case cmd::goToEnd: break;
        default: return 0;
    }
    switch (id) {
        case cmd::undo:
            if (!refusedReadOnly()) qTextEditor::undo();
            break;
        case cmd::redo:
            if (!refusedReadOnly()) qTextEditor::redo();
            break;
        case cmd::cut:
            if (!refusedReadOnly()) qProgEditor::cut();
            break;
        case cmd::copy: qProgEditor::copy(); break;
        case cmd::paste:
            if (!refusedReadOnly()) qProgEditor::paste();
            break;
        case cmd::deleteText:
            if (!refusedReadOnly()) deleteSelection();
            break;
        case cmd::deleteLine: deleteCurrentLine(); break;
        case cmd::selectAll: qTextEditor::selectAll(); break;
        case cmd::find: find(); break;
        case cmd::findAgain: findAgain(); break;
        case cmd::replace:
            if (!refusedReadOnly()) replace();
            break;
        case cmd::replaceAgain:
            if (!refusedReadOnly()) replaceAgain();
            break;
        case cmd::goToTop: goToTop(); break;
        case cmd::goToEnd: goToEnd(); break;
        case cmd::goToLine: goToLine(); break;
        default: break;  // no menu or key of the system sends the others
    }
    return 1;
}

// Copy depends on the selection alone, so it stays available in a read-only view.
int qEditor::updateMenuItems() {
    const bool selected = hasSelection();
    host.enableMenuItem(cmd::print, viewEditable != 0);
    host.enableMenuItem(cmd::undo, canUndo() && viewEditable);
    host.enableMenuItem(cmd::redo, canRedo() && viewEditable);
    host.enableMenuItem(cmd::cut, selected && viewEditable);
    host.enableMenuItem(cmd::copy, selected);
    host.enableMenuItem(cmd::paste, clipboardHasText() && viewEditable);
    host.enableMenuItem(cmd::clear, false);
    host.enableMenuItem(cmd::deleteText, selected && viewEditable);
    host.enableMenuItem(cmd::deleteLine, viewEditable != 0);
    host.enableMenuItem(cmd::replace, viewEditable != 0);
    host.enableMenuItem(cmd::replaceAgain, viewEditable != 0);
    return 0;
}

// --- the bar ---------------------------------------------------------------------------------

void qEditor::updateBarButtons() {
    const bool selected = hasSelection();
    host.enableBarButton(bar::undo, canUndo() && viewEditable);
    host.enableBarButton(bar::redo, canRedo() && viewEditable);
    host.enableBarButton(bar::copy, selected);
    host.enableBarButton(bar::paste, clipboardHasText() && viewEditable);
    host.enableBarButton(bar::cut, selected && viewEditable);
    host.showModified(isModified() != 0);
    host.updateTitle();
}

// The buttons set under gained do not depend on viewEditable, so they come on for read-only text
// as well.
void qEditor::showEditorButtons(bool gained) {
    if (!viewEditable) {
        for (int b : {bar::print, bar::undo, bar::redo, bar::paste, bar::cut,
                      bar::replace, bar::replaceAgain})
            host.enableBarButton(b, false);
    } else {
        updateBarButtons();
        for (int b : {bar::print, bar::replace, bar::replaceAgain}) host.enableBarButton(b, true);
    }
    if (gained)
        for (int b : {bar::save, bar::find, bar::findAgain}) host.enableBarButton(b, true);
}

// A narrower refresh than updateBarButtons: undoing and editing change these items, while the
// selection and clipboard buttons are left as they are.
void qEditor::undoStateChanged() {
    host.enableBarButton(bar::undo, canUndo() && viewEditable);
    host.enableBarButton(bar::redo, canRedo() && viewEditable);
    host.showModified(isModified() != 0);
    host.updateTitle();
}

void qEditor::selectionChanged() {
    const bool selected = hasSelection();
    host.enableBarButton(bar::copy, selected);
    host.enableBarButton(bar::cut, selected && viewEditable);
}

void qEditor::updatePasteButton() { host.enableBarButton(bar::paste, viewEditable != 0); }

// --- focus and activation ------------------------------------------------------------------------

int qEditor::handleFocus(bool gained) {
    if (gained) {
        showEditorButtons(true);
        host.setActive(*this);
        // The user went from the confirmation to the text: the match shown
        // is no longer the one asked about. The focus that comes back to
        // the view as the Replace dialog goes, before the confirmation was
        // ever active, is none of the user's and leaves the match shown.
        if (verifying && confirmDialog && (confirmDialog->active || confirmDialog->wasDeactivated))
            clearSelection();
        // Runs after the match may have been deselected, so that copy and cut follow the final
        // selection. In a read-only view this is also what sets the copy button, which
        // showEditorButtons leaves alone there.
        updateBarButtons();
    }
    return qProgEditor::handleFocus(gained);
}

void qEditor::handleActivation(const kit::Activation& activation) {
    if (activation.active) {
        if (!hasFocus) setFocus();
        showEditorButtons(true);
        host.setActive(*this);
        // The status bar shows the caret and the modified mark whether or
        // not the focus came: a box or a menu may hold it while the window
        // comes to the front.
        caretMoved();
        host.showModified(isModified() != 0);
    }
    qProgEditor::handleActivation(activation);
}

void qEditor::activate() {
    pointerShape = viewEditable ? kit::cursor::ibeam : readOnlyPointer;
    setCursor(pointerShape);
}

void qEditor::deactivate() {
    pointerShape = viewEditable ? kit::cursor::arrow : readOnlyPointer;
    setCursor(pointerShape);
}

// --- printing --------------------------------------------------------------------------------------

void qEditor::printText(const char* title) {
    if (!host.hasPrinter()) return;
    bool selectionOnly = false;
    if (!host.printDialog(selectionOnly)) return;
    // Can be tested only now, because the dialog is what decides between the selection and the
    // whole text.
    if (selectionOnly && !hasSelection()) {
        qEMessage("No text selected", "Print");
        return;
    }
    // The range must be set before the job starts, since the host is handed this editor to print
    // from.
    setPrintRange(selectionOnly ? 1 : 0, title);
    host.printJob(*this, title);
}

// --- Find, Replace and Go to Line ---------------------------------------------------------------------

void qEditor::showNotFound(const char* text, int up, const char* caption) {
    const qString message = qString("String '") + (text ? text : "") + "' not found" + "\n(searching" +
                            (up ? " up)" : " down)");
    qIMessage(message.c_str(), caption);
}

// Asks for a text only when none is remembered. The state is tested again after the dialog,
// because an accepted dialog may still have left it empty.
bool qEditor::haveFindText() {
    if (!searchState().findText.empty()) return true;
    const qFindDlg dialog(host.dialogOwner(), "");
    return dialog.result() == 1 && !searchState().findText.empty();
}

bool qEditor::haveReplaceText() {
    if (!searchState().replaceWhat.empty()) return true;
    const qRepDlg dialog(host.dialogOwner(), "", nullptr);
    return dialog.result() == 1 && !searchState().replaceWhat.empty();
}

void qEditor::find() {
    const qFindDlg dialog(host.dialogOwner(), "");
    // The text is known to be there, so findAgain goes straight to the search and does not open a
    // second dialog.
    if (dialog.result() == 1 && !searchState().findText.empty()) findAgain();
}

void qEditor::findAgain() {
    if (!haveFindText()) return;
    const qSearchState& s = searchState();
    // A line feed ends the text searched for.
    const qString text = s.findText.substr(0, s.findText.find('\n'));
    const int up = s.findDirection == searchdir::up ? 1 : 0;
    if (!qTextEditor::find(text.c_str(), s.findWholeWord, s.findMatchCase, up, nullptr))
        showNotFound(text.c_str(), up, "Find");
}

void qEditor::replace() {
    // A confirmation still running has to end first: with verifying set, replaceAgain would only
    // move the focus to the old dialog and the new settings would not be used.
    if (verifying) endConfirmation();
    const qRepDlg dialog(host.dialogOwner(), "", nullptr);
    if (dialog.result() == 1 && !searchState().replaceWhat.empty()) replaceAgain();
}

void qEditor::replaceAgain() {
    if (verifying) {
        if (confirmDialog) confirmDialog->setFocus();
        return;
    }
    if (!haveReplaceText()) return;
    if (searchState().verifyBeforeReplace)
        confirmedReplace();
    else
        plainReplace();
}

void qEditor::plainReplace() {
    const qSearchState& s = searchState();
    const int up = s.replaceDirection == searchdir::up ? 1 : 0;
    int found;
    if (!s.replaceAll) {
        found = qTextEditor::find(s.replaceWhat.c_str(), s.replaceWholeWord, s.replaceMatchCase, up, nullptr);
        // The find has left the match selected, so replacing the selection replaces exactly that
        // match.
        if (found) replaceSelection(s.replaceWith.c_str());
    } else {
        found = startReplaceAll(s.replaceWhat.c_str(), s.replaceWith.c_str(), s.replaceWholeWord, s.replaceMatchCase,
                                up);
    }
    if (!found) showNotFound(s.replaceWhat.c_str(), up, "Replace");
}

void qEditor::confirmedReplace() {
    verifying = 0;
    const qSearchState& s = searchState();
    if (s.replaceWhat.empty()) return;
    // Created before the search but shown only after a hit, because the search needs the dialog's
    // rectangle to keep the match from being covered.
    confirmDialog = std::make_unique<qRepMsgDlg>(host.dialogOwner());
    const kit::Rect avoid = confirmDialog->outerRect();
    const int up = s.replaceDirection == searchdir::up ? 1 : 0;
    if (qTextEditor::find(s.replaceWhat.c_str(), s.replaceWholeWord, s.replaceMatchCase, up, &avoid)) {
        confirmDialog->showModeless();
        // Set only once the dialog is up. Until then handleFocus sees verifying as 0 and does not
        // clear the match that was just selected.
        verifying = 1;
        setViewIdleTask(true);
    } else {
        confirmDialog.reset();
        showNotFound(s.replaceWhat.c_str(), up, "Replace");
    }
}

// Leaves the idle task in place: its next run finds verifying at 0 and retires it. That makes this
// callable from confirmStep, which itself runs inside the task.
void qEditor::endConfirmation() {
    confirmDialog.reset();
    verifying = 0;
}

// Needs a live dialog. The flags are reset before the search, or the next idle run would act on
// the same answer again. When no match is left, the confirmation ends without a message.
void qEditor::confirmNext() {
    const qSearchState& s = searchState();
    confirmDialog->clearFlags();
    confirmDialog->justActivated = 0;
    // Read afresh for each match, as the user may have moved the dialog since the last one.
    const kit::Rect avoid = confirmDialog->outerRect();
    const int up = s.replaceDirection == searchdir::up ? 1 : 0;
    if (!qTextEditor::find(s.replaceWhat.c_str(), s.replaceWholeWord, s.replaceMatchCase, up, &avoid)) {
        clearSelection();
        endConfirmation();
    }
}

// Runs on each idle call while verifying is set, and does nothing until the dialog has a flag up.
// confirmNext and endConfirmation can destroy the dialog, so d must not be used after either of
// them.
void qEditor::confirmStep() {
    if (!confirmDialog) {
        verifying = 0;
        return;
    }
    qRepMsgDlg& d = *confirmDialog;
    const qSearchState& s = searchState();
    // Comes before the answers: going to the text may have cleared the match, so a new one must be
    // selected before a yes or no can mean anything.
    if (d.justActivated) {
        confirmNext();
    } else if (d.yes || d.no) {
        if (d.yes) {
            replaceSelection(s.replaceWith.c_str());
            // Returns the focus to the dialog, so that the next answer is typed there and not into
            // the text.
            d.setFocus();
        } else {
            clearSelection();
        }
        // One answer ends a single replace; Replace All goes on.
        if (s.replaceAll)
            confirmNext();
        else
            endConfirmation();
    } else if (d.stop) {
        clearSelection();
        endConfirmation();
    }
}

void qEditor::setViewIdleTask(bool on) {
    // The callback answers 0 to stay and 1 when it is finished. Before it finishes it clears
    // viewTask_, so that a later switch does not work with the id of a task that has ended.
    viewTask_ = switchIdleTask(viewTask_, on, [this] {
        if (verifying) {
            confirmStep();
            return 0;
        }
        viewTask_ = 0;
        viewIdleTaskSet = 0;
        return 1;
    });
    viewIdleTaskSet = viewTask_ ? 1 : 0;
}

void qEditor::goToLine() {
    const qGotoLineDlg dialog(host.dialogOwner(), "");
    if (dialog.result() != 1) return;
    // The user counts lines from 1 and the editor from 0, so 12 goes to index 11. The wider type
    // keeps the subtraction from overflowing; 0 and numbers past the last line are ignored.
    const long long line = static_cast<long long>(goToNumber(dialog.text())) - 1;
    if (line >= 0 && line < lineCount()) qTextEditor::goToLine(static_cast<int>(line));
}
