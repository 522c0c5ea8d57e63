/*
 * Walks along one line and hands out pieces that can be drawn in a single colour. begin fixes the
 * line, the start column and the number of selection boundaries still to cross; next and nextPlain
 * then advance the shared position, with runEnd choosing where each piece stops.
 */
#include "lineruns.h"

#include <algorithm>

#include "core/text/controlbytes.h"
#include "textstream.h"

bool qLineRuns::begin(qTextStream& store, const qCharClasses& classes, int line, int startCol, int selFrom,
                      int selTo) {
    classes_ = &classes;
    runLine = line;
    runLineLength = store.lineLength(line);
    lineText_ = runLineLength > 0 ? store.textAt(line, 0) : nullptr;
    if (!lineText_ || startCol < 0 || startCol >= runLineLength) {
        runText = nullptr;
        return false;
    }
    runCol = startCol;
    runText = lineText_ + startCol;
    runSelStart = selFrom;
    runSelEnd = selTo;
    runSelBoundaries = 0;
    runInSelection = false;
    // A selection reaching the line's end has no closing boundary to cross. With 10 characters,
    // selection 3 to 7 and start 0 there are two boundaries; with start 5 there is one, already
    // inside.
    if (selFrom < selTo) {
        if (startCol < selFrom) ++runSelBoundaries;
        if (startCol < selTo && selTo < runLineLength) ++runSelBoundaries;
        runInSelection = startCol >= selFrom && startCol < selTo;
    }
    return true;
}

int qLineRuns::runEnd(int kind, int stop) const {
    const auto* t = reinterpret_cast<const unsigned char*>(lineText_);
    int c = runCol;
    if (isControlByte(t[c])) return c + 1;
    ++c;
    while (c < stop && !isControlByte(t[c])) {
        // A word start ends the piece before it, so "ab cd" splits into "ab " and "cd".
        if (kind == runkind::plain && classes_->isWordChar(t[c]) && !classes_->isWordChar(t[c - 1])) break;
        ++c;
    }
    return c;
}

const char* qLineRuns::next(int& kind, int& len, bool& selectionAhead) {
    // The state flips before the kind is chosen, so a piece starting on a boundary gets the new
    // colour.
    if (runText && runCol < runLineLength && runSelBoundaries > 0 &&
        runCol == (runInSelection ? runSelEnd : runSelStart)) {
        runInSelection = !runInSelection;
        --runSelBoundaries;
    }
    selectionAhead = runInSelection || runSelBoundaries > 0;
    if (!runText || runCol >= runLineLength || len <= 0) {
        len = 0;
        return nullptr;
    }
    int stop = std::min(runLineLength, runCol + len);
    if (runSelBoundaries > 0) stop = std::min(stop, runInSelection ? runSelEnd : runSelStart);
    kind = runInSelection ? runkind::selected : runkind::plain;
    const int end = runEnd(kind, stop);
    const char* run = runText;
    len = end - runCol;
    runCol = end;
    runText = lineText_ + end;
    return run;
}

// Boundaries are not tracked here, so use it only after next has reported no selection ahead.
const char* qLineRuns::nextPlain(int& kind, int& len) {
    if (!runText || runCol >= runLineLength || len <= 0) {
        len = 0;
        return nullptr;
    }
    kind = runkind::plain;
    const int end = runEnd(kind, std::min(runLineLength, runCol + len));
    const char* run = runText;
    len = end - runCol;
    runCol = end;
    runText = lineText_ + end;
    return run;
}
