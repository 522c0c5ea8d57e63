// The text editor's keyboard and mouse: typed characters, the movement and
// editing keys, clicks, double clicks, Shift-clicks, drag selections with
// automatic scrolling, and the idle task that carries the scrolling and
// Replace All.
#include <algorithm>

#include "kit/dialogs/message.h"
#include "kit/system/application.h"
#include "kit/window/cursor.h"
#include "texteditor.h"

// --- keys and characters ---------------------------------------------------------------

bool qTextEditor::handleChar(const kit::CharEvent& e) {
    // Ctrl alone or Alt alone is left to other handlers. Both together pass, since that is how
    // Windows reports AltGr, which types characters on many keyboards.
    const bool ctrl = kit::isKeyDown(kit::vk::control);
    const bool alt = e.alt();
    if (alt != ctrl) return false;
    if (e.code == 27 || e.code == 127) return false;
    if (!editable || busy || dragging) {
        kit::beep();
        return true;
    }
    int c = e.code;
    // Shift+Enter moves to the next line without splitting this one, even in insert mode.
    if (c == 13) c = kit::isKeyDown(kit::vk::shift) ? editchar::nextLine : editchar::newLine;
    return typeChar(c) != 0;
}

// Returns 1 even when the edit is refused: the beep is the answer, and the key counts as handled.
// The caret is moved only after a successful edit.
int qTextEditor::typeChar(int c) {
    // The position is read from the caret, so a caret outside the visible cells is brought back
    // first. The row limit of bottom - 2 matches the last row placeCaret uses.
    if (caretCol < visibleCells.left || caretCol > visibleCells.right - 1 || caretRow < visibleCells.top ||
        caretRow > visibleCells.bottom - 2)
        ensureCaretVisible();
    int line, col;
    getCaretPosition(line, col);
    if (!typeCharAt(line, col, c)) {
        kit::beep();
        return 1;
    }
    placeCaret(line, col);
    return 1;
}

bool qTextEditor::keyDown(const kit::KeyEvent& e) {
    if (busy) {
        kit::beep();
        return false;
    }
    if (dragging) return true;
    const bool ctrl = kit::isKeyDown(kit::vk::control);
    const bool shift = kit::isKeyDown(kit::vk::shift);
    // extending is set before the second switch runs the movement, and is renewed on each movement
    // key so that an earlier Shift does not linger. In a read-only editor Shift does not extend.
    switch (e.virtualKey) {
        case kit::vk::pageUp:
        case kit::vk::pageDown:
        case kit::vk::end:
        case kit::vk::home:
        case kit::vk::left:
        case kit::vk::right:
        case kit::vk::up:
        case kit::vk::down: extending = (shift && editable) ? 1 : 0; break;
        default: break;
    }
    switch (e.virtualKey) {
        case kit::vk::pageUp: ctrl ? viewColumnLeft() : pageUp(); return true;
        case kit::vk::pageDown: ctrl ? viewColumnRight() : pageDown(); return true;
        case kit::vk::end: ctrl ? caretToTextEnd() : caretToLineEnd(); return true;
        case kit::vk::home: ctrl ? caretToTextStart() : caretToLineStart(); return true;
        case kit::vk::left: ctrl ? caretWordLeft() : caretLeft(); return true;
        case kit::vk::right: ctrl ? caretWordRight() : caretRight(); return true;
        case kit::vk::up: ctrl ? viewLineUp() : caretUp(); return true;
        case kit::vk::down: ctrl ? viewLineDown() : caretDown(); return true;
        case kit::vk::insert: setInsertMode(getInsertMode() ? 0 : 1); return true;
        case kit::vk::del:
            if (editable) {
                if (hasSelection())
                    deleteSelection();
                else
                    typeChar(editchar::deleteForward);
            }
            return true;
        // Function key codes are consecutive, so this is F12. It does at the caret what a right
        // click does at the mouse.
        case kit::vk::f1 + 11: {
            int line, col;
            getCaretPosition(line, col);
            marginClick(line, col, true);
            return true;
        }
        default: return false;
    }
}

// --- the mouse ---------------------------------------------------------------------------

kit::Point qTextEditor::mouseCell(const kit::MouseEvent& e) const {
    const kit::Point c = pixelToNearestCell({e.x, e.y});
    return {std::max(c.x, 0), std::max(c.y, 0)};
}

// Shared by the mouse and the F12 key. line and col are a display position, and col matters only
// for the right button, which treats a place past the line's end differently.
void qTextEditor::marginClick(int line, int col, bool rightButton) {
    if (!rightButton) {
        clickInMargin();
        return;
    }
    if (col >= lineLength(displayToText(line))) {
        clickPastLineEnd();
        return;
    }
    clearSelection();
    // A fold is asked for the block at the line; no line starts one.
    int length = 0;
    blockLength(displayToText(line), length);
}

bool qTextEditor::handleMouseDown(const kit::MouseEvent& e) { return handleMouseDown(e, false); }

bool qTextEditor::handleMouseDown(const kit::MouseEvent& e, bool doubleClick) {
    // With textLeft at 40, x = 37 counts as margin and x = 38 already as text.
    const bool inMargin = e.x < textLeft - 2;
    if (qPane::handleMouseDown(e)) {
        // The click only gave the pane the focus.
        if (editable) setPointer(kit::cursor::ibeam);
        // One click goes on after giving the focus: a left click in the margin while marginPointer
        // is set. It takes effect at once instead of needing a second click.
        if (!(e.button == 1 && inMargin && marginPointer)) return true;
    } else if (busy) {
        kit::beep();
        return true;
    } else if (e.button == 1 && !inMargin) {
        clickInText(e, doubleClick);
        return true;
    }
    // A left click in the margin, or a right click.
    if (!hasFocus) return false;
    const kit::Point cell = pixelToCell({e.x, e.y});
    if (e.button == 1) clearSelection();
    // Setting the caret cell and reading the position back turns the pixel position into a line
    // and column.
    setCaretCell(cell.x, cell.y);
    int line, col;
    getCaretPosition(line, col);
    if (e.button == 1)
        marginClick(line, col, false);
    else if (e.button == 2)
        marginClick(line, col, true);
    return true;
}

// The order matters: the anchor is taken from the caret, so the caret must visit the anchor
// position before moving to the far end.
void qTextEditor::selectFromAnchor(int anchorLine, int anchorCol, int caretLine, int caretColumn) {
    placeCaret(anchorLine, anchorCol);
    anchorAtCaret();
    placeCaret(caretLine, caretColumn);
    extendSelectionToCaret();
}

void qTextEditor::clickInText(const kit::MouseEvent& e, bool doubleClick) {
    // With the mouse captured, moves and the button-up still arrive when the pointer leaves the
    // pane, which automatic scrolling depends on.
    captureMouse();
    dragging = 1;
    const kit::Point cell = mouseCell(e);
    const int line = scroller->topLine + cell.y;
    const int col = columnOfCell(displayToText(line), scroller->leftColumn + cell.x);
    if (e.shift()) {
        // Without a selection, the caret's old position becomes the anchor, so this must come
        // before the caret moves. An existing selection keeps its anchor.
        if (!hasSelection()) anchorAtCaret();
        if (cell.x != caretCol || cell.y != caretRow) {
            setCaretCell(cell.x, cell.y);
            extendSelectionToCaret();
        }
        return;
    }
    clearSelection();
    const int textLine = displayToText(line);
    const int length = line < lineCount() ? lineLength(textLine) : 0;
    if (doubleClick && length > col) {
        // The cast keeps characters above 127 from turning negative where char is signed.
        const auto word = [&](int at) { return isWordChar(static_cast<unsigned char>(charAt(textLine, at))) != 0; };
        // A double click just behind a word still selects it. In "foo bar", column 3 is the blank,
        // so the search steps back to 2 and selects columns 0 to 3.
        int at = col;
        if (!word(at) && at > 0) --at;
        if (word(at)) {
            int start = at;
            while (start > 0 && word(start - 1)) --start;
            int end = at;
            while (end < length && word(end)) ++end;
            selectFromAnchor(line, start, line, end);
            return;
        }
    }
    // A click below the text goes to the line after the last. On a line, the caret stops one
    // column past the end at most: with length 10, a click at column 30 gives 11.
    if (line >= lineCount())
        placeCaret(lineCount(), 0);
    else
        placeCaret(line, std::min(col, length + 1));
    anchorAtCaret();
}

// Starts an empty selection at the caret. Drags and Shift movements then extend from this point.
void qTextEditor::anchorAtCaret() {
    int line, col;
    getCaretPosition(line, col);
    caretAfterAnchor = caretWasAfterAnchor = 1;
    selectDisplayRange(col, line, col, line);
}

bool qTextEditor::handleMouseMove(const kit::MouseEvent& e) {
    if (!dragging) {
        choosePointer(e.x);
        return true;
    }
    kit::Point cell = pixelToNearestCell({e.x, e.y});
    // For the horizontal direction 1 is left and 2 is right; for the vertical, 1 is up and 2 is
    // down; 0 means no scrolling that way.
    autoScrollH = cell.x < visibleCells.left ? 1 : cell.x > visibleCells.right - 1 ? 2 : 0;
    autoScrollV = cell.y < visibleCells.top ? 1 : cell.y > visibleCells.bottom - 1 ? 2 : 0;
    autoScroll = (autoScrollH || autoScrollV) ? 1 : 0;
    if (autoScroll) setIdleTask(true);
    // The std::max keeps the upper bound from falling below the lower one, which std::clamp
    // requires.
    cell.x = std::clamp(cell.x, visibleCells.left, std::max(visibleCells.right - 1, visibleCells.left));
    cell.y = std::clamp(cell.y, visibleCells.top, std::max(visibleCells.bottom - 1, visibleCells.top));
    // While one direction scrolls by itself, only a change along the other one moves the caret
    // here. With the pointer below the pane, a new column counts and a new row does not. When both
    // scroll, the idle task has the drag to itself.
    bool move;
    if (!autoScroll)
        move = cell.x != caretCol || cell.y != caretRow;
    else if (autoScrollH && !autoScrollV)
        move = cell.y != caretRow;
    else if (autoScrollV && !autoScrollH)
        move = cell.x != caretCol;
    else
        move = false;
    if (move) {
        setCaretCell(cell.x, cell.y);
        extendSelectionToCaret();
    }
    return true;
}

bool qTextEditor::handleMouseUp(const kit::MouseEvent& e) {
    if (e.button != 1) return false;
    const int lastRow = visibleCells.bottom - 2;
    // A drag may leave the caret in row bottom - 1, one below the last row placeCaret uses. With
    // bottom at 25, row 24 scrolls up by a line and the caret is set to row 23, on the same text
    // line.
    if (caretRow > lastRow && lastRow >= visibleCells.top) {
        const int col = caretCol;
        if (scroller->scrollLineDown()) setCaretCell(col, lastRow);
    }
    if (dragging) {
        // The idle task is not removed here; it sees the cleared flag at its next step and ends
        // itself.
        autoScroll = autoScrollH = autoScrollV = 0;
        dragging = 0;
        releaseMouse();
    }
    return true;
}

void qTextEditor::captureLost() {
    // The button-up will not come: the drag ends here.
    autoScroll = autoScrollH = autoScrollV = 0;
    // The capture is already gone, so there is nothing to release.
    dragging = 0;
}

// --- the idle task -------------------------------------------------------------------------

void qTextEditor::setIdleTask(bool on) {
    // The lambda holds a plain this pointer, so the task must not outlive the editor.
    idleTask_ = switchIdleTask(idleTask_, on, [this] { return idleStep(); });
    idleTaskSet = idleTask_ ? 1 : 0;
}

// Returns 0 to be called again and 1 when the work is finished.
int qTextEditor::idleStep() {
    if (editable) {
        if (autoScroll) autoScrollStep();
        if (replaceAllActive) replaceAllStep();
    }
    // Worked out after the steps, since either may have ended its own work. While set, it blocks
    // typing, keys and new clicks, but handleMouseMove does not test it, so a scrolling drag goes
    // on.
    busy = (autoScroll || replaceAllActive) ? 1 : 0;
    if (!autoScroll && !replaceAllActive) {
        // The handle is cleared by hand because the task ends through its return value, not
        // through setIdleTask. A later setIdleTask(true) then starts from no task.
        idleTaskSet = 0;
        idleTask_ = 0;
        return 1;
    }
    return 0;
}
