// Splits a line into the runs that painting draws with one call each: runs
// of one colour kind, broken at the selection's boundaries, around each
// control byte (below 32, and DEL: a run of its own, as a TAB is drawn as a
// gap and the others as '~') and, in plain text, before each word that
// follows other characters.
//
// Kinds: 0 plain text, 1-3 the kinds the colour hooks mark, 4 selected text.
// The editors of this system mark nothing, so only 0 and 4 occur.
#pragma once

#include "text/store/charclass.h"

class qTextStream;

namespace runkind {
constexpr int plain = 0;
constexpr int selected = 4;
}  // namespace runkind

class qLineRuns {
public:
    // Starts at startCol of the line, whose selected columns are selFrom to
    // selTo (from = to: none). false when the line has no character at
    // startCol.
    bool begin(qTextStream& store, const qCharClasses& classes, int line, int startCol, int selFrom, int selTo);

    // The next run: on entry len is the most the caller wants, on exit the
    // run's length; kind is its colour kind; selectionAhead tells whether any
    // of the selection lies on the rest of the line (this run included).
    // Answers the run's characters; null when the line is done.
    const char* next(int& kind, int& len, bool& selectionAhead);
    // The same without looking at the selection (the painter's path once no
    // selection remains on the line).
    const char* nextPlain(int& kind, int& len);

    int column() const { return runCol; }
    int lineLength() const { return runLineLength; }

    int runLine = 0;
    int runCol = 0;
    int runLineLength = 0;
    int runSelStart = 0;
    int runSelEnd = 0;
    int runSelBoundaries = 0;
    bool runInSelection = false;
    const char* runText = nullptr;

private:
    // The end of a run of `kind` from runCol, before `stop`.
    int runEnd(int kind, int stop) const;

    const qCharClasses* classes_ = nullptr;
    const char* lineText_ = nullptr;
};
