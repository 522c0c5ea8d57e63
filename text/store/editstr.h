// One line's characters (qEditStr) and the line record of the text store
// (qEditLine: the characters and one owned attachment).
//
// The characters are single bytes, not NUL-terminated, at most 32667 of
// them. A buffer grows in steps of blockSize (8 bytes for lines under 256
// characters, 8 more per further 256) and never in place: growth takes a new
// buffer of capacityFor(new length) and frees the old one. It shrinks only
// when the slack exceeds one step.
//
// Result codes of the primitives: 0 done, 1 refused, 2 the result would pass
// 32667 characters, 4 no memory, -1 stream failure. A refused or failed
// primitive leaves the line as it was (read leaves it empty).
//
// Records are moved, never copied: the line index and the undo texts shift
// them with moveFrom, which hands over buffer, attachment and line-end mark
// and leaves the source empty.
#pragma once

#include <cstdint>

class qFileStream;
class qLineInfo;

class qEditStr {
public:
    static constexpr std::int32_t maxLength = 32667;

    qEditStr() = default;
    ~qEditStr();
    qEditStr(const qEditStr&) = delete;
    qEditStr& operator=(const qEditStr&) = delete;

    static std::int32_t blockSize(std::int32_t len) { return (len / 256) * 8 + 8; }
    // Capped at maxLength: the capacity is an i16, and no line needs more.
    static std::int32_t capacityFor(std::int32_t len);

    // checkNewline: an LF in the text is a line end, not a character.
    int insertChar(std::int32_t pos, char c, bool checkNewline);
    int insertChars(std::int32_t pos, const char* chars, std::int32_t len, bool checkNewline);
    int setChar(std::int32_t i, char c, bool checkNewline);
    int appendChar(char c);
    int prependChar(char c);
    void deleteChars(std::int32_t pos, std::int32_t len);
    // Returns the number of blanks removed.
    int trimTrailingBlanks();
    void compact();
    int read(qFileStream& in, std::int32_t len);
    int write(qFileStream& out) const;

    // Frees the buffer: length and capacity 0.
    void freeText();

    char* text = nullptr;
    std::int16_t length = 0;
    std::int16_t capacity = 0;

protected:
    void takeChars(qEditStr& from);

private:
    // Puts len characters at pos, blanks filling a gap past the end; the
    // characters from pos follow them (keepTail) or are dropped.
    int put(std::int32_t pos, const char* chars, std::int32_t len, bool keepTail);
};

class qEditLine : public qEditStr {
public:
    qEditLine() = default;
    // Destroys the attachment first, then frees the characters.
    ~qEditLine();

    // Destroys the attachment and frees the characters: an empty record.
    void release();
    // Takes over the whole record (characters, attachment and line-end
    // mark) of `from`, which is left empty. This record must be empty.
    void moveFrom(qEditLine& from);
    // Replaces the attachment, destroying the one held.
    void attach(qLineInfo* info);
    bool isEmptyRecord() const { return !text && length == 0 && !attachment && !noLineEnd; }

    qLineInfo* attachment = nullptr;
    // A plain-text file had no line end after this line: the line was cut
    // from a longer one at the length limit and goes on in the next record,
    // or it is the file's last line and the file ended without one. Saving
    // writes no line end after it.
    bool noLineEnd = false;
};
