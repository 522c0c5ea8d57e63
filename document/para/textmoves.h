// The primitive moves of a text position over encoded paragraph text: one
// visible step, one word, over attribute codes and fields; and reading the
// attribute codes at a position. A position is an offset into the
// paragraph's bytes, updated in place; -1 and length + 1 tell the caller to
// go on in the previous or next paragraph.
//
// Every move finds code boundaries through the paragraph scanner, so a code
// that does not fit is a one-byte no-op here as everywhere, a style byte
// between 16 and 31 is never taken for a code, and nothing is read outside
// the paragraph. Moves that must look backward parse forward from the last
// 0 byte before the position (the position after a 0 always starts a unit).
#pragma once

#include <cstdint>

#include "document/format/charattr.h"

class qEditLine;

namespace doctext {

// The paragraph as the moves see it: its bytes and whether it carries a
// specification (the separator lines of the store do not).
struct Para {
    const std::uint8_t* text = nullptr;
    std::int32_t length = 0;
    bool hasSpec = true;

    static Para of(const qEditLine& line);
};

void skipCode(const Para& p, std::int32_t& pos);
void pastCodeEnd(const Para& p, std::int32_t& pos);
void skipAttributeCodes(const Para& p, std::int32_t& pos);
void backOverAttributeCodes(const Para& p, std::int32_t& pos);
// Reads the attribute codes from pos into `attr` and moves past them; the
// first byte after them (0 at the end of the text).
std::uint8_t readAttributeCodes(const Para& p, std::int32_t& pos, qCharAttr& attr);
void stepBack(const Para& p, std::int32_t& pos);
void stepForward(const Para& p, std::int32_t& pos);
void skipBlanks(const Para& p, std::int32_t& pos);
void skipWord(const Para& p, std::int32_t& pos);
void skipBlanksAndWord(const Para& p, std::int32_t& pos);
void wordBack(const Para& p, std::int32_t& pos);
void wordForward(const Para& p, std::int32_t& pos);
void toFieldStart(const Para& p, std::int32_t& pos);

}  // namespace doctext
