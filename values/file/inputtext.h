// The program's input text as a run sees it: the text of the program
// window's input-file view with its read position. The executor holds the
// address of the window's pointer to it (null: the window has no input-file
// view, and every input op fails with "File Open error" naming "Input").
//
// Lines and columns count from 0 here; the program's own statements count
// them from 1 and the executor converts.
#pragma once

#include <cstdint>

class qInputReader;

class qInputText {
public:
    virtual ~qInputText() = default;

    // The reader through which values read themselves from the text.
    virtual qInputReader& inputReader() = 0;
    // A run starts: the start of the first line, the end-of-input flag clear.
    virtual void rewindInput() = 0;
    // Moves the read position. Within the text a negative line or column
    // counts as 0, and a column beyond its line's length means the start of
    // the next line; a line at or beyond the line count means the end of the
    // text. The end-of-input flag is left as it is.
    virtual void seekInput(std::int32_t line, std::int32_t column) = 0;
    // Where the input ends: the read position is past the last line, or on
    // the last line at (or beyond) its end, so at the start of an empty
    // last line. A program reading until the end stops there, and so do the
    // rows of a table: an empty last line (a file's closing line end
    // followed by one more) is no data.
    virtual bool atLastLineEnd() const = 0;
    // The read position is at the end of its line (or past the last line).
    virtual bool atLineEnd() const = 0;
};
