// The text editor's editing operations: typing at a position, backspace,
// new line and delete, the selection's deletion and replacement, whole
// lines, undo and redo by steps, clearing, and the caret placement that
// every one of them ends with.
#include <algorithm>
#include <cstring>

#include "kit/dialogs/message.h"
#include "kit/window/cursor.h"
#include "texteditor.h"

void qTextEditor::placeCaret(int line, int col) {
    line = std::clamp(line, 0, lineCount());
    col = std::max(col, 0);
    bool scrolled = false;
    const int lastRow = std::max(visibleCells.bottom - 2, visibleCells.top);
    if (line < scroller->topLine + visibleCells.top)
        scrolled = scroller->scrollVertTo(line - visibleCells.top) != 0;
    else if (line > scroller->topLine + lastRow)
        scrolled = scroller->scrollVertTo(line - lastRow) != 0;
    // Three cells stay visible right of the caret.
    const int cell = cellOfColumn(displayToText(line), col);
    // With visibleCells.right at 80, lastCol is 76 and cells 77 to 79 stay free. The std::max
    // keeps the limit from falling left of the first visible cell in a very narrow pane.
    const int lastCol = std::max(visibleCells.right - 4, visibleCells.left);
    if (cell < scroller->leftColumn + visibleCells.left)
        scrolled = scroller->scrollHorzTo(std::max(cell - 1, 0)) != 0 || scrolled;
    else if (cell > scroller->leftColumn + lastCol)
        scrolled = scroller->scrollHorzTo(cell - lastCol) != 0 || scrolled;
    // The caret cell is relative to the view, so it is worked out from topLine and leftColumn
    // after both scrolls are done.
    if (scrolled) update();
    setCaretCell(cell - scroller->leftColumn, line - scroller->topLine);
}

void qTextEditor::scrollViewTo(int top, int left) {
    bool moved = scroller->scrollVertTo(top) != 0;
    // The scroll call stands left of the || so that it runs even when the vertical scroll has
    // already set moved. The other way round, short-circuiting would skip it.
    moved = scroller->scrollHorzTo(left) != 0 || moved;
    if (moved) update();
}

// Returns 1 if there was a selection to clear and 0 if not. The text is left alone.
int qTextEditor::clearSelection() {
    if (!hasSelection()) return 0;
    // The rows to repaint come from the old selection limits, so they must be worked out before
    // selectDisplayRange resets them. They are cut to the visible rows, and a selection wholly
    // outside the view invalidates nothing.
    const int first = std::max(dispStartLine - scroller->topLine, visibleCells.top);
    const int last = std::min(dispEndLine - scroller->topLine, visibleCells.bottom - 1);
    if (first <= last)
        invalidate({clientArea.left, textTop + first * lineHeight, clientArea.right, textTop + (last + 1) * lineHeight},
                   false);
    selectDisplayRange(0, 0, 0, 0);
    update();
    showCaret();
    return 1;
}

// Brings the scroller's vertical extent in line with the text and returns the signed change in
// lines. The editing operations call it after changing the text.
int qTextEditor::syncLineCount() {
    const int shown = lineCount();
    const int change = shown - scroller->vertExtent;
    if (change != 0) scroller->setVertExtent(shown);
    return change;
}

// --- lines and characters ------------------------------------------------------------

int qTextEditor::insertLine(int line, const char* text, int len) {
    // The base class stores the line first, and folds move only if that worked; a failed insert
    // must leave them where they were.
    const int done = qTextStream::insertLine(line, text, len);
    if (done) shiftFoldsOnInsert(line);
    return done;
}

int qTextEditor::insertLineAfter(int line, const char* text, int len) {
    const int done = qTextStream::insertLineAfter(line, text, len);
    // The new line stands at line + 1, so folds shift from there and one on line itself keeps its
    // place.
    if (done) shiftFoldsOnInsert(line + 1);
    return done;
}

void qTextEditor::deleteLine(int line) {
    // Folds are shifted while the line still exists, the reverse of the order used for inserting.
    shiftFoldsOnDelete(line);
    qTextStream::deleteLine(line);
}

// Takes a display position and moves it to where the caret belongs afterwards. Returns 0 when
// nothing could be deleted, as at the very start of the text.
int qTextEditor::backspaceAt(int& line, int& col) {
    const int textLine = displayToText(line);
    // Past the end of the line there is no character to remove, so the caret just steps left.
    if (col > lineLength(textLine)) {
        --col;
        return 1;
    }
    if (col <= lineStartColumn(textLine)) {
        if (line <= 0) return 0;
        --line;
        // The column is the previous line's length before the join, which is the seam. Joining
        // onto "abc" leaves the caret at column 3; reading the length afterwards would give the
        // end of the joined line.
        col = lineLength(displayToText(line));
        return joinLines(displayToText(line), 0, 0);
    }
    --col;
    return deleteChars(textLine, col, 1);
}

// The line break goes in as an ordinary '\n' character, and the position moves to the start column
// of the new line.
int qTextEditor::splitLineAt(int& line, int& col) {
    if (!insertChar(displayToText(line), col, '\n')) return 0;
    ++line;
    col = lineStartColumn(displayToText(line));
    return 1;
}

// Applies one character or editchar code at a display position and updates line and col, but does
// not place the caret; the caller does that when the result is 1. A result of 0 means the input
// was refused.
int qTextEditor::typeCharAt(int& line, int& col, int c) {
    // Typing replaces the selection, so its start is copied before deleteSelection resets it.
    // Backspace and Delete are finished once the selection is gone. The nextLine code deletes
    // nothing and drops the selection further down.
    if (hasSelection() && c != editchar::nextLine) {
        line = dispStartLine;
        col = dispStartCol;
        deleteSelection();
        if (c == editchar::backspace || c == editchar::deleteForward) return 1;
    }
    const int textLine = displayToText(line);
    const int first = lineStartColumn(textLine);
    noteTypedEdit(line, col, c);
    const int lineBefore = line;
    const int colBefore = col;
    const int count = lineCount();
    const int row = line - scroller->topLine;
    if (c == editchar::deleteForward && textLine >= count - 1 && lineLength(textLine) == 0) c = editchar::backspace;

    switch (c) {
        case editchar::backspace: {
            if (textLine >= count) {
                // The line after the last holds nothing to delete.
                if (col > 0) return --col, 1;
                if (line <= 0) return 0;
                --line;
                col = lineLength(displayToText(line));
                return 1;
            }
            // Tested before backspaceAt changes col. A step back through virtual space alters no
            // text, so it needs neither repaint nor undo step.
            const bool virtualSpace = col > lineLength(textLine);
            if (!backspaceAt(line, col)) return 0;
            if (virtualSpace) return 1;
            // A changed line count means two lines were joined. The joined line is at row - 1, and
            // the repaint starts one row above it.
            if (lineCount() != count)
                invalidateFromRow(row - 2);
            else
                invalidateRow(row);
            break;
        }
        case editchar::tab: {
            // Blanks up to the next tab stop of the cells; in overwrite mode
            // the caret only moves there.
            col = std::max(col, first);
            const int cell = cellOfColumn(textLine, col);
            const int stop = nextTabStop(cell);
            if (!getInsertMode()) {
                col = columnOfCell(textLine, stop);
                return 1;
            }
            // With the caret in cell 5 and the next stop at 8, three blanks go in. The count is
            // capped by the size of blankLine, the buffer they are copied from.
            const int n = std::min(stop - cell, static_cast<int>(blankLine.size()));
            if (!insertChars(textLine, col, blankLine.data(), n)) return 0;
            invalidateRow(row);
            col += n;
            break;
        }
        case editchar::newLine:
            // In insert mode Enter splits the line. In overwrite mode it falls through and just
            // moves to the start of the next line.
            if (getInsertMode()) {
                if (!splitLineAt(line, col)) return 0;
                invalidateFromRow(row - 1);
                break;
            }
            [[fallthrough]];
        case editchar::nextLine:
            if (textLine >= count) return 0;
            ++line;
            col = lineStartColumn(displayToText(line));
            clearSelection();
            return 1;
        case editchar::deleteForward:
            if (!deleteChars(textLine, col, 1)) return 0;
            if (lineCount() != count)
                invalidateFromRow(row - 1);
            else
                invalidateRow(row);
            break;
        default: {
            if (c == ' ' && col >= lineLength(textLine)) {
                // A blank in virtual space only moves the caret.
                ++col;
                return 1;
            }
            // Control codes, 127 and values above 255 are refused, so the cast to char below gets
            // a single-byte character.
            if (c < 32 || c == 127 || c > 255) return 0;
            col = std::max(col, first);
            const char ch = static_cast<char>(c);
            const int done = getInsertMode() ? insertChar(textLine, col, ch) : replaceChar(textLine, col, ch);
            if (!done) return 0;
            ++col;
            invalidateRow(row);
            break;
        }
    }
    // Cases that merely moved the caret have returned by now. What arrives here has changed the
    // text, so the extent and the undo step must follow.
    syncLineCount();
    updateUndoStep(lineBefore, colBefore, line, col);
    return 1;
}

// --- the selection -----------------------------------------------------------------------------

void qTextEditor::removeSelectedText() {
    // Deletes by the text positions, not the display ones. No repaint or caret work happens here,
    // and callers must reset the display selection themselves.
    if (!hasSelection()) return;
    deleteRange(selStartLine, selStartCol, selEndLine, selEndCol);
    setTextSelection(0, 0, 0, 0);
}

void qTextEditor::deleteSelection() {
    if (!hasSelection()) return;
    const kit::WaitCursor wait;
    // The limits are copied because the selection is reset before the undo step is written.
    const int endLine = dispEndLine;
    const int endCol = dispEndCol;
    const int startLine = dispStartLine;
    // This call and the one at the end set the deletion apart from typing before and after it,
    // making it an undo step of its own.
    beginUndoStep();
    placeCaret(dispStartLine, dispStartCol);
    removeSelectedText();
    selectDisplayRange(0, 0, 0, 0);
    showCaret();
    syncLineCount();
    invalidateFromRow(startLine - scroller->topLine - 1);
    int line, col;
    getCaretPosition(line, col);
    newUndoStep(endLine, endCol, line, col);
    beginUndoStep();
}

// Leaves the new text selected with the caret at its end; null or empty text makes this a plain
// deletion. The end is taken as col + len on the same line, so the text is expected to have no
// line breaks.
void qTextEditor::replaceSelection(const char* text) {
    if (!hasSelection()) return;
    beginUndoStep();
    const int endLine = dispEndLine;
    const int endCol = dispEndCol;
    const int line = dispStartLine;
    const int col = dispStartCol;
    const int count = lineCount();
    removeSelectedText();
    const int len = text ? static_cast<int>(std::strlen(text)) : 0;
    if (len > 0) insertChars(displayToText(line), col, text, len);
    caretAfterAnchor = caretWasAfterAnchor = 1;
    // The arguments go column first, then line, unlike deleteRange. Replacing "cat" at column 4
    // with "horse" selects columns 4 to 9.
    selectDisplayRange(col, line, col + len, line);
    if (len == 0) showCaret();
    placeCaret(line, col + len);
    if (hasSelection()) hideCaret();
    syncLineCount();
    // A selection spanning lines shortens the text, so everything below moves and is repainted;
    // otherwise one row is enough.
    if (lineCount() != count)
        invalidateFromRow(line - scroller->topLine);
    else
        invalidateRow(line - scroller->topLine);
    newUndoStep(endLine, endCol, line, col + len);
    beginUndoStep();
}

void qTextEditor::deleteCurrentLine() {
    if (!editable || busy || dragging) {
        kit::beep();
        return;
    }
    clearSelection();
    int line, col;
    getCaretPosition(line, col);
    // The caret may stand on the line after the last, where there is no line to delete.
    if (line >= lineCount()) return;
    beginUndoStep();
    deleteLine(displayToText(line));
    syncLineCount();
    invalidateFromRow(line - scroller->topLine - 1);
    // The caret stays in its cell, and the step ends there (at that cell's
    // column of the line that now stands there): Undo right after takes the
    // line back, wherever on it the caret stood.
    int afterLine, afterCol;
    getCaretPosition(afterLine, afterCol);
    newUndoStep(line, col, afterLine, afterCol);
    beginUndoStep();
}

void qTextEditor::selectAll() {
    clearSelection();
    if (lineCount() == 0) return;
    caretAfterAnchor = caretWasAfterAnchor = 1;
    // The range ends at column 0 of the line after the last, which takes in the last line whole.
    // The caret and view stay where they are.
    selectDisplayRange(0, 0, 0, lineCount());
    invalidate(false);
    update();
    hideCaret();
}

void qTextEditor::goToTop() { caretToTextStart(); }

void qTextEditor::goToEnd() { caretToTextEnd(); }

void qTextEditor::goToLine(int line) {
    if (line < 0 || line >= lineCount()) return;
    clearSelection();
    placeCaret(line, 0);
}

// --- undo and redo ---------------------------------------------------------------------------

int qTextEditor::undo() {
    if (!canUndo()) return 0;
    clearSelection();
    int line, col;
    getCaretPosition(line, col);
    if (!undoRing.stepClosed) {
        // A typing step still open is closed before it is undone; a step in
        // which nothing was stored goes away, and the undo looks at the one
        // before it.
        const qUndoStep& open = undoRing.step(undoRing.current);
        // The open step is closed only if the caret is still where it ended.
        if (line == open.lineAfter && col == open.colAfter) {
            beginUndoStep();
            // Closing may have dropped an empty step, so there may be nothing left to undo.
            if (!canUndo()) return 0;
        }
    }
    return stepThroughRing(false, line, col);
}

int qTextEditor::redo() {
    if (!canRedo()) return 0;
    clearSelection();
    int line, col;
    getCaretPosition(line, col);
    return stepThroughRing(true, line, col);
}

// pos goes in as the caret position and comes back as the one to go to. The ring decides whether
// this call changes the text or just brings the view to the step, so undoing may take two calls.
int qTextEditor::stepThroughRing(bool forward, int line, int col) {
    qUndoPos pos{line, col};
    std::int32_t top = 0, left = 0;
    const int replay = forward ? undoRing.redoStep(pos, top, left) : undoRing.undoStep(pos, top, left);
    if (replay) {
        const kit::WaitCursor wait;
        // The base class calls are qualified because the editor's own undo and redo lead back into
        // this method.
        beginUndoStep();
        if (forward)
            qTextStream::redo();
        else
            qTextStream::undo();
        syncLineCount();
        undoStateChanged();
    } else {
        // The caret was away from the step: it is only brought there.
        scrollViewTo(top, left);
    }
    // A target below the end of the text shows that the ring no longer matches it, so the history
    // is dropped; placeCaret then clamps the line.
    if (pos.line > lineCount()) dropUndoHistory();
    invalidate(true);
    update();
    placeCaret(pos.line, pos.col);
    return 1;
}

void qTextEditor::clearAll() {
    const kit::WaitCursor wait;
    clearSelection();
    undoRing.reset();
    // Both marks take the ring's position after the reset, so neither points into the discarded
    // history.
    undoRing.markA = undoRing.markB = undoRing.current;
    qTextStream::clearAll();
    syncLineCount();
    placeCaret(0, 0);
    invalidate(true);
    update();
}
