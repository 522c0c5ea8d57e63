// Scanning a line store for the text editor: the search of Find, Replace
// and Replace All, and the word starts of Ctrl+Left and Ctrl+Right.
#pragma once

#include "text/store/charclass.h"

class qTextStream;

struct qSearchOptions {
    bool wholeWord = false;
    bool matchCase = false;
    bool up = false;
};

// Searches for `len` bytes of `text` from (line, col): downward a hit may
// start at col; upward it must end at or before col. Without matchCase the
// letters a-z match A-Z. With wholeWord a hit is neither preceded nor
// followed by a word character. A start line at or past the line count
// starts at the end of the last line (`lineLimit`, the editor's line
// length limit, stands for "end of line"). Answers 1 with (line, col) the
// start of the first hit, 0 (and no change) when none; an empty text is
// never found.
int findTextIn(qTextStream& store, const qCharClasses& classes, const char* text, int len,
               const qSearchOptions& options, int lineLimit, int& line, int& col);

// The start of the next word or operator run after the one at col on the
// line: 1 and col set, 0 when the line holds none. A negative col searches
// from before column 0 (coming from the previous line), so a word at
// column 0 counts.
int nextWordStartIn(qTextStream& store, const qCharClasses& classes, int line, int& col);

// The start of the word or operator run before col: 1 and col set, 0 when
// there is none.
int prevWordStartIn(qTextStream& store, const qCharClasses& classes, int line, int& col);
