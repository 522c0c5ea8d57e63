// The rules of the run-time input reader over any line store: the input-file
// view (or a test's text) says how many lines it has and what each holds;
// this class keeps the read position and the end-of-input flag and does all
// the scanning, so every reader scans alike. It reads the lines where they
// are, with no copy and no token buffer of its own. The lines hold the input
// file's bytes as the file has them; a program reads a TAB as one blank and
// any other control byte as '~' (core/text/controlbytes.h), what it read
// when the loader changed those bytes, so that its words and columns stay.
// The scans need no mapping for that (no control byte reads as a digit,
// letter or sign, only a TAB as white space); a text handed to the program
// is mapped, in the pass that copies it, only when it holds a control byte,
// which the scan that finds its end tells.
#pragma once

#include <cstdint>
#include <string_view>

#include "inputreader.h"
#include "inputtext.h"

class qLineInputReader : public qInputReader, public qInputText {
public:
    int skipToNumber() override;
    int skipToDigit() override;
    void readNumber(double* out) override;
    void readChar(char* out) override;
    void skipInputBlanks(int crossLines) override;
    void readWord(qString* out) override;
    void readRestOfLine(qString* out) override;
    void nextInputLine() override;
    bool endOfInput() const override { return endOfInput_; }

    // A run starts: the first line's start, the flag clear.
    void rewind();

    qInputReader& inputReader() override { return *this; }
    void rewindInput() override { rewind(); }
    void seekInput(std::int32_t line, std::int32_t column) override;
    bool atLastLineEnd() const override;
    bool atLineEnd() const override { return pastLastLine() || column_ >= currentLine().size(); }

    // The read position: line lineCount() means past the last line.
    std::uint32_t readLine() const { return line_; }
    std::uint32_t readColumn() const { return column_; }

protected:
    virtual std::uint32_t lineCount() const = 0;
    // Line n (below lineCount()) without its line end.
    virtual std::string_view lineText(std::uint32_t n) const = 0;

private:
    std::string_view currentLine() const;
    bool pastLastLine() const { return line_ >= lineCount(); }
    template <class StartsToken>
    int skipTo(StartsToken startsToken);

    std::uint32_t line_ = 0;
    std::uint32_t column_ = 0;
    bool endOfInput_ = false;
};
