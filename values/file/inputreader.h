// The run-time input reader: a read position in the input text of the
// running program and an end-of-input flag, both owned by the input-file
// view and rewound by it when a run starts. Values read their elements
// through it. Only the flag reports running out. readNumber, readWord and
// readRestOfLine set or clear it by what they found; readChar, skipToNumber
// and skipToDigit only set it when they find nothing; the moves leave it
// alone; a rewind clears it. Tokens have no length limit: a word, number or
// line of any length is read whole.
//
// Lines are the lines of the input text without their line ends. White
// space is the bytes 9 to 13 and 32. A number starts at a digit, or at "+",
// "-" or "." followed by a digit, or at "+" or "-" followed by "." and a
// digit (so "-.5" keeps its sign).
#pragma once

#include "core/text/qstring.h"

class qInputReader {
public:
    virtual ~qInputReader() = default;

    // Moves to the next number, across line ends, skipping any single
    // character and whole any word that begins with a letter (letters and
    // digits) together with the character that ends it on its line, so
    // "x-5" gives 5. 1 when a number follows; else the flag is set and 0
    // returned.
    virtual int skipToNumber() = 0;
    // The same for the next digit character.
    virtual int skipToDigit() = 0;
    // Takes the longest number token at the read position: digits, at most
    // one decimal point before any exponent, at most one exponent letter e or
    // E, a sign only first or right after the exponent letter; converts it
    // into *out (its longest convertible prefix; 0.0 when none, as for a
    // lone sign). The flag tells whether nothing was taken (*out is 0.0).
    virtual void readNumber(double* out) = 0;
    // The character at the read position, advancing by one; at the end of
    // the line the digit "0" instead, and the flag is set.
    virtual void readChar(char* out) = 0;
    // Moves over white space of the current line; at its end stops when
    // crossLines is 0, else goes on from the start of the next line. Stops
    // at another character or past the last line.
    virtual void skipInputBlanks(int crossLines) = 0;
    // Copies up to the next white space or the line end and advances past
    // it; the flag tells whether nothing was copied (*out is then empty).
    virtual void readWord(qString* out) = 0;
    // Copies to the end of the line, then moves to the start of the next
    // line. The flag tells whether nothing was copied from a line that is not
    // empty (or from beyond the last line); an empty line gives "" and clears it.
    virtual void readRestOfLine(qString* out) = 0;
    // Moves to the start of the next line.
    virtual void nextInputLine() = 0;

    virtual bool endOfInput() const = 0;
};
