// The text editor's model: undo steps, the selection, the caret and its
// moves, pixel and cell conversions, repainting of rows, and the small
// slots (reporters, availability, status, fold hooks).
#include <algorithm>
#include <cstring>

#include "core/text/messages.h"
#include "kit/window/caret.h"
#include "kit/window/cursor.h"
#include "text/store/opmanager.h"
#include "texteditor.h"

// --- undo steps ------------------------------------------------------------------------

void qTextEditor::newUndoStep(int lineBefore, int colBefore, int lineAfter, int colAfter) {
    // The scroll position is read at the moment of the call, so a scroll made earlier ends up in
    // the step. A true result from the ring is answered by dropping the oldest step.
    if (undoRing.newStep({lineBefore, colBefore}, {lineAfter, colAfter}, scroller->topLine, scroller->leftColumn))
        dropOldestStep();
    undoStateChanged();
}

// Hands the ring the same data as newUndoStep. Here too the oldest step may have to go, so even an
// update can shorten the history.
void qTextEditor::updateUndoStep(int lineBefore, int colBefore, int lineAfter, int colAfter) {
    if (undoRing.updateStep({lineBefore, colBefore}, {lineAfter, colAfter}, scroller->topLine,
                            scroller->leftColumn))
        dropOldestStep();
    undoStateChanged();
}

void qTextEditor::beginUndoStep() {
    // A step that is already closed is left alone, so callers may ask for a new step without
    // checking first.
    if (undoRing.stepClosed) return;
    const bool separated = beginStep() != 0;
    undoRing.closeStep(!separated);
}

void qTextEditor::noteTypedEdit(int line, int col, int key) {
    // Delete and Backspace count as one kind of edit, any other key as the other kind, and a
    // change of kind begins a new step. Typing abc leaves lastWasDelete at 0; a Backspace then
    // gives 1, which differs.
    const std::uint32_t deletion = (key == editchar::deleteForward || key == editchar::backspace) ? 1 : 0;
    if (deletion != lastWasDelete || undoRing.continuesStep(line, col)) beginUndoStep();
    lastWasDelete = deletion;
}

void qTextEditor::dropUndoHistory() {
    undoRing.reset();
    // The ring is emptied in any case, the recorder only when there is one and its status is 0.
    if (qOpManager* recorder = undoRecorder(); recorder && recorder->status() == 0) recorder->clearAll();
}

// Compares two places in the ring instead of keeping a flag, so the text counts as unmodified
// again as soon as the current step is back at the mark.
int qTextEditor::isModified() const { return undoRing.current != undoRing.markA ? 1 : 0; }

void qTextEditor::noteTextSaved() {
    // The saved state ends a step, so typing on after the save starts the
    // next one and Undo can come back to it.
    beginUndoStep();
    // Taken after the step is closed, so the mark and the current step agree and isModified gives
    // 0 after a save.
    undoRing.markA = undoRing.current;
    undoStateChanged();
}

// --- selection ---------------------------------------------------------------------------

void qTextEditor::selectedColumns(int textLine, int& from, int& to) {
    // Both stay 0 for a line outside the selection, which drawLine reads as nothing selected.
    from = to = 0;
    if (!hasSelection() || textLine < selStartLine || textLine > selEndLine || textLine >= lineCount()) return;
    from = textLine == selStartLine ? selStartCol : 0;
    to = textLine == selEndLine ? selEndCol : maxLineLength();
}

// The selection is held in two forms, by display line and by text line. Both are set here from the
// same arguments before selectionChanged runs; calling setTextSelection alone leaves the display
// form as it was.
void qTextEditor::selectDisplayRange(int startCol, int startLine, int endCol, int endLine) {
    dispStartCol = startCol;
    dispStartLine = startLine;
    dispEndCol = endCol;
    dispEndLine = endLine;
    setTextSelection(startCol, displayToText(startLine), endCol, displayToText(endLine));
    selectionChanged();
}

void qTextEditor::setTextSelection(int startCol, int startLine, int endCol, int endLine) {
    selStartCol = startCol;
    selStartLine = startLine;
    selEndCol = endCol;
    selEndLine = endLine;
}

void qTextEditor::clampCell(kit::Point& cell) {
    const int line = scroller->topLine + cell.y;
    if (line >= lineCount()) {
        cell = {0, lineCount() - scroller->topLine};
        return;
    }
    const int textLine = displayToText(line);
    cell.x = std::min(cell.x, cellOfColumn(textLine, lineLength(textLine)) - scroller->leftColumn + 1);
}

// Moves the end of the selection that the caret holds and keeps the other end, the anchor, in
// place. caretAfterAnchor tells which end the caret holds, so it has to be right before the call.
void qTextEditor::extendSelectionToCaret() {
    const bool had = hasSelection();
    const int top = scroller->topLine;
    const int left = scroller->leftColumn;
    // The ends as (column, display line).
    kit::Point start{dispStartCol, dispStartLine};
    kit::Point end{dispEndCol, dispEndLine};
    // Remembered before the ends change, because the repainted band reaches from the old place to
    // the new one.
    const kit::Point oldMoving = caretAfterAnchor ? end : start;

    kit::Point cell{caretCol, caretRow};
    clampCell(cell);
    if (cell.x != caretCol || cell.y != caretRow) setCaretCell(cell.x, cell.y);
    kit::Point c;
    getCaretPosition(c.y, c.x);

    const auto after = [](kit::Point a, kit::Point b) { return a.y > b.y || (a.y == b.y && a.x > b.x); };
    // Between the two ends the caret keeps the end it holds; beyond either of them it takes that
    // one.
    std::uint32_t holdsEnd = caretAfterAnchor;
    if (after(c, end))
        holdsEnd = 1;
    else if (after(start, c))
        holdsEnd = 0;
    // When the caret crosses the anchor, the anchor becomes the opposite end. With columns 4 to 9
    // selected, the anchor at 4 and the caret moved to 2, holdsEnd turns 0, end takes the 4 and
    // start becomes 2.
    if (holdsEnd && !caretAfterAnchor) start = end;
    if (!holdsEnd && caretAfterAnchor) end = start;
    (holdsEnd ? end : start) = c;
    caretWasAfterAnchor = caretAfterAnchor;
    caretAfterAnchor = holdsEnd;
    selectDisplayRange(start.x, start.y, end.x, end.y);

    // Repaint the band the moving end swept.
    const int row1 = std::min(oldMoving.y, c.y) - top;
    const int row2 = std::max(oldMoving.y, c.y) - top;
    kit::Rect band;
    // Over several rows the band spans the full width, since the lines between change from edge to
    // edge. On a single row the columns go through cellOfColumn first, because a TAB makes columns
    // and cells differ.
    if (row1 != row2) {
        band = {clientArea.left, cellToPixel({0, row1}).y, clientArea.right, cellToPixel({0, row2}).y + lineHeight};
    } else {
        const int textLine = displayToText(c.y);
        const int a = cellOfColumn(textLine, oldMoving.x) - left;
        const int b = cellOfColumn(textLine, c.x) - left;
        band = cellRectToPixels({std::min(a, b), row1, std::max(a, b), row1});
    }
    if (band.left > textLeft) --band.left;
    if (!band.isEmpty()) {
        invalidate(band, false);
        update();
    }

    // The caret is hidden while text is selected, so it changes state just when a selection
    // appears or vanishes.
    if (!had && hasSelection())
        hideCaret();
    else if (had && !hasSelection())
        showCaret();
}

// --- caret ---------------------------------------------------------------------------------

void qTextEditor::createCaret() {
    // The old caret goes first, so none is left when the window does not exist. A new one starts
    // hidden and unplaced; setFonts and setEditable place and show it afterwards.
    caret.reset();
    if (!exists()) return;
    caret = std::make_unique<kit::Caret>(*this, 2, lineHeight, editable == 0);
    caretShown = 0;
}

void qTextEditor::showCaret() {
    if (hasSelection()) return;
    // caretShown records whether the caret is on screen, so a repeated call does not show it twice
    // and hideCaret knows whether there is anything to undo.
    if (caret && caretWanted && !caretShown) {
        caret->show();
        caretShown = 1;
    }
}

void qTextEditor::hideCaret() {
    if (caret && caretShown) caret->hide();
    caretShown = 0;
}

// Sets the caret's text position and its view cell together, so the two agree even when the cell
// asked for is no valid place.
void qTextEditor::setCaretCell(int cellCol, int cellRow) {
    const int afterLast = lineCount() - scroller->topLine;
    // The caret may stand on the row after the last line but no lower. If that row is scrolled out
    // above the view, the top row is used.
    if (cellRow > afterLast) cellRow = std::max(afterLast, visibleCells.top);
    const int left = scroller->leftColumn;
    caretTextLine = displayToText(scroller->topLine + cellRow);
    // A cell inside a TAB's gap is no caret position: the caret goes to the
    // nearer edge of the gap, or to its end when its start is out of view.
    caretTextCol = columnOfCell(caretTextLine, left + cellCol);
    // Take a TAB that fills cells 1 to 3 and a view that begins at cell 2. View cell 0 resolves to
    // the TAB's column at cell 1, which is out of view, so the column goes up by one and the caret
    // lands on cell 4, which is view cell 2.
    int cell = cellOfColumn(caretTextLine, caretTextCol);
    if (cell < left && cellCol >= 0) cell = cellOfColumn(caretTextLine, ++caretTextCol);
    caretCol = cell - left;
    caretRow = cellRow;
    // The pixel position below must come from the corrected cell, not from the one asked for.
    cellCol = caretCol;
    if (hasFocus) caretMoved();
    if (caret) {
        const kit::Point p = cellToPixel({cellCol, cellRow});
        caret->moveTo(p.x, p.y);
    }
}

void qTextEditor::ensureCaretVisible() {
    if (caretCol < visibleCells.left || caretCol > visibleCells.right - 2 || caretRow < visibleCells.top ||
        caretRow >= visibleCells.bottom - 2) {
        int line, col;
        getCaretPosition(line, col);
        placeCaret(line, col);
    }
}

void qTextEditor::setTextCursor(bool apply) {
    (void)apply;  // the pane's pointer is the window's pointer while the mouse is over it
    setPointer(readOnlyPointer);
}

void qTextEditor::setPointer(int id) {
    // Lets choosePointer be called repeatedly without setting the same cursor again.
    if (pointerShape == id) return;
    pointerShape = id;
    setCursor(id);
}

void qTextEditor::choosePointer(int x) {
    // The margin is tested first, so its pointer appears there with or without the focus.
    if (marginPointer && x < textLeft - 2)
        setPointer(marginPointerId);
    else if (!hasFocus)
        setPointer(kit::cursor::arrow);
    else
        setPointer(editable ? kit::cursor::ibeam : readOnlyPointer);
}

void qTextEditor::beginCaretMove() {
    // An extending move needs an anchor. A present selection already has one; otherwise the caret
    // is first brought back to the text, since it may stand far beyond the line end, and the
    // anchor is set there. A plain move drops the selection.
    if (extending) {
        if (!hasSelection()) {
            kit::Point c{caretCol, caretRow};
            clampCell(c);
            setCaretCell(c.x, c.y);
            anchorAtCaret();
        }
    } else {
        clearSelection();
    }
}

void qTextEditor::endCaretMove() {
    if (!extending) return;
    extendSelectionToCaret();
    // The flag holds for a single move, so the next one is plain unless extending is set again.
    extending = 0;
}

void qTextEditor::getCaretPosition(int& line, int& col) {
    // The result is a display line and can equal lineCount(), because the caret may stand on the
    // row below the text.
    line = scroller->topLine + caretRow;
    col = columnOfCell(displayToText(line), scroller->leftColumn + caretCol);
}

void qTextEditor::caretToTextStart() {
    caretMove([this](int, int) { placeCaret(0, 0); });
}

void qTextEditor::caretToTextEnd() {
    caretMove([this](int, int) {
        const int last = std::max(lineCount() - 1, 0);
        // An extending move goes one column past the end, so that the last line's end belongs to
        // the selection.
        placeCaret(last, lineLength(displayToText(last)) + (extending ? 1 : 0));
    });
}

void qTextEditor::pageUp() {
    caretMove([this](int, int) {
        if (scroller->scrollPageUp()) update();
    });
}

void qTextEditor::pageDown() {
    caretMove([this](int, int) {
        if (scroller->scrollPageDown()) update();
    });
}

void qTextEditor::caretToLineStart() {
    caretMove([this](int line, int col) {
        if (scroller->leftColumn > 0) scroller->scrollHorzToStart();
        const int first = lineStartColumn(displayToText(line));
        // Toggles between the line's first column and column 0. lineStartColumn below returns 0,
        // and with that value both targets are the same.
        placeCaret(line, col == first ? 0 : first);
    });
}

void qTextEditor::caretToLineEnd() {
    caretMove([this](int line, int) { placeCaret(line, lineLength(displayToText(line))); });
}

void qTextEditor::caretUp() {
    int line, col;
    getCaretPosition(line, col);
    if (line <= 0) {
        // endCaretMove is not reached on this path, so the flag is cleared here; left set, it
        // would make the next plain move extend the selection.
        extending = 0;
        return;
    }
    // The caret keeps its cell as far as the line above allows.
    caretMove([this](int l, int c) { placeCaret(l - 1, columnOfCell(displayToText(l - 1), cellOfColumn(displayToText(l), c))); });
}

void qTextEditor::caretDown() {
    int line, col;
    getCaretPosition(line, col);
    // The row below the last line can still be entered, so the stop is lineCount() and not one
    // less.
    if (line >= lineCount()) {
        extending = 0;
        return;
    }
    // The column is carried over by way of its cell. With a tab width of 8, column 2 after a
    // letter and a TAB is cell 8, which becomes column 8 on a next line without TABs.
    caretMove([this](int l, int c) { placeCaret(l + 1, columnOfCell(displayToText(l + 1), cellOfColumn(displayToText(l), c))); });
}

void qTextEditor::viewLineUp() {
    caretMove([this](int, int) {
        scroller->scrollLineUp();
        update();
    });
}

void qTextEditor::viewLineDown() {
    caretMove([this](int, int) {
        scroller->scrollLineDown();
        update();
    });
}

void qTextEditor::viewColumnLeft() {
    caretMove([this](int, int) {
        scroller->scrollLeft();
        update();
    });
}

void qTextEditor::viewColumnRight() {
    caretMove([this](int, int) {
        scroller->scrollRight();
        update();
    });
}

void qTextEditor::caretLeft() {
    caretMove([this](int line, int col) {
        if (col > 0) placeCaret(line, col - 1);
    });
}

void qTextEditor::caretRight() {
    caretMove([this](int line, int col) {
        // The caret may move on past the end of the text, up to the longest line allowed; it does
        // not wrap to the next line.
        if (col < maxLineLength()) placeCaret(line, col + 1);
    });
}

void qTextEditor::caretWordLeft() {
    caretMove([this](int line, int col) {
        // A caret on the row below the text starts its search on the last line. If no line yields
        // a word start, the caret is not placed anew.
        for (int l = std::min(line, lineCount() - 1); l >= 0; --l) {
            if (prevWordStart(displayToText(l), col)) {
                placeCaret(l, col);
                return;
            }
            // The line above is entered from beyond its end, so its last word is found as well.
            col = maxLineLength();
        }
    });
}

void qTextEditor::caretWordRight() {
    caretMove([this](int line, int col) {
        for (int l = line; l < lineCount(); ++l) {
            if (nextWordStart(displayToText(l), col)) {
                placeCaret(l, col);
                return;
            }
            // This lies before column 0, so a word that begins the next line is not passed over.
            col = -1;
        }
    });
}

void qTextEditor::autoScrollStep() {
    // The caret keeps its cell while the text moves under it, so the
    // selection grows over the text scrolled in.
    const int col = caretCol;
    const int row = caretRow;
    // The value 1 means left here and up in the vertical part below. When the scroller can go no
    // further, the caret jumps to the edge cell of the view and that direction ends.
    if (autoScrollH) {
        const bool moved = autoScrollH == 1 ? scroller->scrollLeft() : scroller->scrollRight();
        if (moved) {
            setCaretCell(col, row);
        } else {
            setCaretCell(autoScrollH == 1 ? visibleCells.left : visibleCells.right - 1, row);
            autoScrollH = 0;
        }
        extendSelectionToCaret();
    }
    if (autoScrollV) {
        const bool moved = autoScrollV == 1 ? scroller->scrollLineUp() : scroller->scrollLineDown();
        if (moved) {
            setCaretCell(caretCol, row);
        } else {
            setCaretCell(caretCol, autoScrollV == 1 ? visibleCells.top : visibleCells.bottom - 1);
            autoScrollV = 0;
        }
        extendSelectionToCaret();
    }
    autoScroll = (autoScrollH || autoScrollV) ? 1 : 0;
}

// --- coordinates ---------------------------------------------------------------------------

int qTextEditor::cellOfColumn(int line, int col) {
    const int length = lineLength(line);
    // n counts the real characters before col. Columns beyond the text are one cell wide and are
    // added at the end.
    const int n = std::clamp(col, 0, length);
    const char* text = n > 0 ? textAt(line, 0) : nullptr;
    if (!text || !std::memchr(text, '\t', static_cast<std::size_t>(n))) return col;
    int cell = 0;
    // With a tab width of 4 and the line a, TAB, b, column 2 is cell 4. Column 5, two past the
    // end, is cell 5 + 2 = 7.
    for (int i = 0; i < n; ++i) cell = text[i] == '\t' ? nextTabStop(cell) : cell + 1;
    return cell + (col - n);
}

// The reverse of cellOfColumn: gives the column whose character covers the cell and, in firstCell,
// where that character begins. In the line a, TAB, b with a tab width of 4, cell 2 gives column 1
// and firstCell 1.
int qTextEditor::columnHoldingCell(int line, int cell, int& firstCell) {
    firstCell = cell;
    const int length = lineLength(line);
    const char* text = length > 0 ? textAt(line, 0) : nullptr;
    if (cell <= 0 || !text || !std::memchr(text, '\t', static_cast<std::size_t>(length))) return cell;
    int at = 0;
    for (int i = 0; i < length; ++i) {
        const int next = text[i] == '\t' ? nextTabStop(at) : at + 1;
        if (cell < next) {
            firstCell = at;
            return i;
        }
        at = next;
    }
    return length + (cell - at);
}

int qTextEditor::columnOfCell(int line, int cell) {
    int first = 0;
    const int col = columnHoldingCell(line, cell, first);
    if (cell == first) return col;
    const int width = nextTabStop(first) - first;
    // The nearer edge of the gap wins, and a tie goes to the left. For a gap from cell 1 up to 4,
    // cell 2 gives the TAB's column and cell 3 the one after it.
    return (cell - first) * 2 <= width ? col : col + 1;
}

int qTextEditor::pixelToColumn(int x) const { return std::max(0, (x - textLeft) / charWidth); }

int qTextEditor::pixelToRow(int y) const { return std::max(0, (y - textTop) / lineHeight); }

kit::Point qTextEditor::pixelToNearestCell(kit::Point p) const {
    const int dx = p.x - textLeft;
    // Division truncates towards zero, so the half has to carry the sign of dx. With charWidth 8,
    // 11 pixels give column 1, 13 give 2 and -5 give -1.
    const int half = dx < 0 ? -charWidth / 2 : charWidth / 2;
    const int dy = p.y - textTop;
    return {(dx + half) / charWidth, dy / lineHeight - (dy < 0 ? 1 : 0)};
}

kit::Point qTextEditor::pixelToCell(kit::Point p) const { return {pixelToColumn(p.x), pixelToRow(p.y)}; }

kit::Rect qTextEditor::pixelRectToCells(kit::Rect r) const {
    const kit::Point a = pixelToCell({r.left, r.top});
    // Right and bottom are exclusive and rounded up, so a partly covered cell counts. With
    // charWidth 8, an edge 20 pixels into the text gives 3.
    const kit::Point b = pixelToCell({r.right + charWidth - 1, r.bottom + lineHeight - 1});
    return {a.x, a.y, b.x, b.y};
}

kit::Point qTextEditor::cellToPixel(kit::Point cell) const {
    kit::Point p;
    // Cells outside the view map to the edges of the client area, so a band built from them covers
    // the margins too.
    if (cell.x < 0)
        p.x = clientArea.left;
    else if (cell.x <= visibleCells.right - 1)
        p.x = textLeft + cell.x * charWidth;
    else
        p.x = clientArea.right;
    if (cell.y < 0)
        p.y = clientArea.top;
    else if (cell.y <= visibleCells.bottom - 1)
        p.y = textTop + cell.y * lineHeight;
    else
        p.y = clientArea.bottom;
    return p;
}

kit::Rect qTextEditor::cellRectToPixels(kit::Rect r) const {
    const kit::Point a = cellToPixel({r.left, r.top});
    const kit::Point b = cellToPixel({r.right, r.bottom});
    // Takes the last column and row as inclusive, unlike the result of pixelRectToCells, hence one
    // more cell each way.
    return {a.x, a.y, b.x + charWidth, b.y + lineHeight};
}

// --- repainting --------------------------------------------------------------------------------

void qTextEditor::invalidateRows(int row, int count) {
    const int first = std::max(row, visibleCells.top);
    const int end = std::min(row + count, visibleCells.bottom);
    // Rows wholly outside the view leave nothing to paint, and neither does a count of 0.
    if (first >= end) return;
    const kit::Rect band{clientArea.left, textTop + first * lineHeight, clientArea.right,
                         std::min(textTop + end * lineHeight, clientArea.bottom)};
    invalidate(band, false);
    update();
}

void qTextEditor::invalidateRow(int row) { invalidateRows(row, 1); }

void qTextEditor::invalidateFromRow(int row) {
    row = std::max(row, visibleCells.top);
    const kit::Rect band{clientArea.left, textTop + row * lineHeight, clientArea.right, clientArea.bottom};
    if (band.isEmpty()) return;
    invalidate(band, false);
    update();
}

// --- small slots ------------------------------------------------------------------------------

int qTextEditor::getInsertMode() { return insertMode; }

void qTextEditor::setInsertMode(int on) { insertMode = on; }

int qTextEditor::lineStartColumn(int) { return 0; }

void qTextEditor::blockLength(int, int& length) { length = 0; }

std::uint32_t qTextEditor::status() { return editorStatus; }

void qTextEditor::noteLineInserted(int line) { shiftFoldsOnRestore(line); }

void qTextEditor::noteLineDeleting(int line) { shiftFoldsOnDelete(line); }

// Both the ring and the stream must have something to undo.
int qTextEditor::canUndo() { return undoRing.canUndo() ? qTextStream::canUndo() : 0; }

int qTextEditor::canRedo() { return undoRing.canRedo() ? qTextStream::canRedo() : 0; }

int qTextEditor::reportLineTooLong() {
    qEMessage("Editor's line limit exceeded", messageCaption);
    return 0;
}

int qTextEditor::reportTooManyLines() {
    qEMessage("Editor's size limit exceeded", messageCaption);
    return 0;
}

int qTextEditor::reportOutOfMemory() {
    qEMessage("Insufficient memory", messageCaption);
    return 0;
}

int qTextEditor::isWordChar(unsigned char c) { return isStandardWordChar(c) ? 1 : 0; }

int qTextEditor::isOperatorChar(unsigned char c) { return isStandardOperatorChar(c) ? 1 : 0; }
