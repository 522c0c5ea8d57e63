// The text editor's search services: finding and selecting a text, Replace
// All in idle steps, word starts and the colour runs of painting.
#include <algorithm>
#include <cstring>

#include "kit/draw/geometry.h"
#include "texteditor.h"

int qTextEditor::findText(const char* text, int whole, int matchingCase, int up, int& line, int& col) {
    const qSearchOptions options{whole != 0, matchingCase != 0, up != 0};
    const int len = text ? static_cast<int>(std::strlen(text)) : 0;
    // line and col are read as the starting point and receive the place of the hit. A null text is
    // passed on with length 0.
    return findTextIn(*this, classes_, text, len, options, maxLineLengthCopy, line, col);
}

int qTextEditor::nextWordStart(int line, int& col) { return nextWordStartIn(*this, classes_, line, col); }

int qTextEditor::prevWordStart(int line, int& col) { return prevWordStartIn(*this, classes_, line, col); }

int qTextEditor::beginLineRuns(int line, int startCol) {
    int from, to;
    // The selected columns are fixed for the whole line here, so this must run before nextRun or
    // nextPlainRun is asked for that line's runs.
    selectedColumns(line, from, to);
    return runs_.begin(*this, classes_, line, startCol, from, to) ? 1 : 0;
}

const char* qTextEditor::nextRun(int& kind, int& len, bool& selectionAhead) {
    return runs_.next(kind, len, selectionAhead);
}

const char* qTextEditor::nextPlainRun(int& kind, int& len) { return runs_.nextPlain(kind, len); }

int qTextEditor::find(const char* text, int whole, int matchingCase, int up, const kit::Rect* avoid) {
    int line, col;
    getCaretPosition(line, col);
    if (!findText(text, whole, matchingCase, up, line, col)) return 0;
    const int len = static_cast<int>(std::strlen(text));
    clearSelection();
    const int lastRow = visibleCells.bottom - 2;
    const int row = line - scroller->topLine;
    if (row < visibleCells.top || row > lastRow) {
        if (scroller->scrollVertTo(line - (lastRow - visibleCells.top) / 2)) update();
    }
    const int start = col;
    const int end = col + len;
    // The caret goes to the end of the hit that lies in the direction of the search, so a repeated
    // search goes on from there and does not stop at the same hit.
    if (up)
        selectFromAnchor(line, end, line, start);
    else
        selectFromAnchor(line, start, line, end);

    if (avoid) {
        // The avoid rectangle in view rows (half a line more above and
        // below) and columns.
        const kit::Point topLeft = screenToClient({avoid->left, avoid->top});
        const kit::Point bottomRight = screenToClient({avoid->right, avoid->bottom});
        const int rowTop = pixelToNearestCell({0, topLeft.y - lineHeight / 2}).y;
        const int rowBottom = pixelToNearestCell({0, bottomRight.y + lineHeight / 2}).y;
        const int colLeft = pixelToNearestCell({topLeft.x, 0}).x;
        const int colRight = pixelToNearestCell({bottomRight.x, 0}).x;
        // The hit in cells (a TAB in it is wider than one).
        const int startCell = cellOfColumn(displayToText(line), start);
        const int endCell = cellOfColumn(displayToText(line), end);
        const int width = endCell - startCell;
        const int hitRow = line - scroller->topLine;
        const int hitStart = startCell - scroller->leftColumn;
        const int hitEnd = endCell - scroller->leftColumn;
        // Covered means that the hit overlaps the rectangle both in rows and in cells.
        const bool covered = hitRow >= rowTop && hitRow <= rowBottom && hitEnd > colLeft && hitStart <= colRight;
        if (covered) {
            bool moved;
            if (rowTop > visibleCells.top) {
                moved = scroller->scrollVertTo(line) != 0;
            } else if (rowBottom < visibleCells.bottom - 2) {
                moved = scroller->scrollVertTo(line - (rowBottom + 1)) != 0;
            } else if (width <= colLeft - visibleCells.left) {
                moved = scroller->scrollHorzTo(endCell - colLeft) != 0;
            } else if (width <= visibleCells.right - 1 - colRight) {
                moved = scroller->scrollHorzTo(startCell - (colRight + 1)) != 0;
            } else {
                // No side has room, so the hit goes to the top left. The second scroll is called
                // before the test of moved, so it runs whatever the first one returned.
                moved = scroller->scrollVertTo(line) != 0;
                moved = scroller->scrollHorzTo(startCell) != 0 || moved;
            }
            if (moved) update();
            // Scrolling changed the cell that belongs to the caret's end of the hit, so it is
            // worked out again from the new scroll position.
            setCaretCell((up ? startCell : endCell) - scroller->leftColumn, line - scroller->topLine);
        }
    }
    return 1;
}

int qTextEditor::startReplaceAll(const char* findWhat, const char* replaceWith, int whole, int matchingCase,
                                 int up) {
    // Kept for the undo step that replaceAllStep records at the end, when the caret has long
    // moved.
    getCaretPosition(replaceStartLine, replaceStartCol);
    int line = replaceStartLine;
    int col = replaceStartCol;
    if (!findText(findWhat, whole, matchingCase, up, line, col)) return 0;
    // Closes the step before the first replacement, so earlier typing does not share a step with
    // the replacements.
    beginUndoStep();
    searchText = findWhat;
    replaceText = replaceWith ? replaceWith : "";
    wholeWord = whole ? 1 : 0;
    matchCase = matchingCase ? 1 : 0;
    searchUp = up ? 1 : 0;
    searchLine = line;
    // The steps search from here; upward a hit must end at the start, so
    // they start at the end of this first hit, or it would be passed over.
    searchCol = up ? col + static_cast<int>(std::strlen(findWhat)) : col;
    nextProgressLine = line;
    // The caret follows the work about twenty times over the text. With 1000 lines the step is 50,
    // or -50 upward; the minimum of 1 keeps short texts advancing.
    progressStep = std::max(lineCount() / 20, 1) * (up ? -1 : 1);
    replaceAllActive = 1;
    busy = 1;
    setIdleTask(true);
    return 1;
}

// Handles one hit per call and keeps its place in searchLine and searchCol for the next. When
// nothing more is found, it repaints, places the caret and records one undo step from the first
// caret position to the last.
void qTextEditor::replaceAllStep() {
    int line = searchLine;
    int col = searchCol;
    if (!findText(searchText.c_str(), wholeWord, matchCase, searchUp, line, col)) {
        invalidate(true);
        update();
        placeCaret(textToDisplay(searchLine), searchCol);
        replaceAllActive = 0;
        int caretLine, caretColumn;
        getCaretPosition(caretLine, caretColumn);
        newUndoStep(replaceStartLine, replaceStartCol, caretLine, caretColumn);
        beginUndoStep();
        return;
    }
    const int findLen = static_cast<int>(searchText.size());
    const int replaceLen = static_cast<int>(replaceText.size());
    // A line that would grow past the limit keeps its text, and the search goes on. With a limit
    // of 255, a line of 250 characters cannot take 10 for 3, as that makes 257.
    if (lineLength(line) + replaceLen - findLen <= maxLineLengthCopy) {
        deleteChars(line, col, findLen);
        if (replaceLen > 0) insertChars(line, col, replaceText.data(), replaceLen);
    }
    searchLine = line;
    // Downward the search resumes behind the inserted text, so replacing a with aa does not find
    // its own result again.
    searchCol = searchUp ? col : col + replaceLen;
    if (searchUp ? line <= nextProgressLine : line >= nextProgressLine) {
        placeCaret(textToDisplay(line), 0);
        nextProgressLine = textToDisplay(line) + progressStep;
    }
}
