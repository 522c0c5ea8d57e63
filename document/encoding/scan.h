// The one scanner of paragraph text: every consumer (line breaking,
// drawing, positions, export, the load clean-up) finds the units of a
// paragraph through it, so all of them agree on where a code ends.
//
// A code fits when all its bytes lie inside the paragraph: a fixed-length
// code needs its closing 0 at its last byte and no 0 among its parameters; a
// marker needs text bytes of 32 or more up to a 0 inside the paragraph. A
// code that does not fit is a one-byte no-op for everyone: its parameter
// bytes are read as what they are (characters, mostly), and no reader or
// writer reaches past the paragraph's end. Reads past the end see 0.
#pragma once

#include <cstdint>

#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"

namespace doctext {

struct Unit {
    std::int32_t start = 0;
    std::int32_t end = 0;  // one past the unit's last byte
    UnitKind kind = UnitKind::noOp;
    std::uint8_t code = 0;  // the first byte
};

// The byte at i; 0 outside 0 .. len - 1.
inline std::uint8_t byteAt(const std::uint8_t* text, std::int32_t len, std::int32_t i) {
    return (i >= 0 && i < len) ? text[i] : 0;
}

// The unit that starts at pos (0 <= pos < len; a position past the end
// gives a no-op of length 1).
Unit codeUnitAt(const std::uint8_t* text, std::int32_t len, std::int32_t pos);
inline Unit unitAt(const std::uint8_t* text, std::int32_t len, std::int32_t pos) {
    if (pos >= 0 && pos < len && text[pos] >= 32) return {pos, pos + 1, UnitKind::character, text[pos]};
    return codeUnitAt(text, len, pos);
}
// Where the unit at pos ends.
inline std::int32_t codeEnd(const std::uint8_t* text, std::int32_t len, std::int32_t pos) {
    return unitAt(text, len, pos).end;
}
// Whether the byte at pos opens a code that fits (one-byte codes fit; a
// character or a no-op byte is no code and answers false).
bool fits(const std::uint8_t* text, std::int32_t len, std::int32_t pos);
// The offset of the closing 0 of the marker at pos; -1 when the byte there
// is no marker or the marker does not fit.
std::int32_t markerEnd(const std::uint8_t* text, std::int32_t len, std::int32_t pos);

// The unit that holds byte i (0 <= i < len). The position after a 0 byte
// always starts a unit, so the parse starts at the last 0 before i.
Unit unitContaining(const std::uint8_t* text, std::int32_t len, std::int32_t i);

// Forward iteration over the units from a unit boundary.
class Scanner {
public:
    Scanner(const std::uint8_t* text, std::int32_t len, std::int32_t from = 0)
        : text_(text), len_(len), pos_(from < 0 ? 0 : from) {}
    bool atEnd() const { return pos_ >= len_; }
    std::int32_t position() const { return pos_; }
    // The next unit; call only while !atEnd().
    Unit next() {
        Unit u = unitAt(text_, len_, pos_);
        pos_ = u.end;
        return u;
    }
    // Passes the characters up to the next byte below 32 and reads the unit
    // there: false at the end of the text.
    bool nextCode(Unit& u) {
        while (pos_ < len_ && text_[pos_] >= 32) ++pos_;
        if (pos_ >= len_) return false;
        u = codeUnitAt(text_, len_, pos_);
        pos_ = u.end;
        return true;
    }

private:
    const std::uint8_t* text_;
    std::int32_t len_;
    std::int32_t pos_;
};

// The two-byte number at offset `at` (decoded in int; see numbers.h).
inline int numberAt(const std::uint8_t* text, std::int32_t len, std::int32_t at) {
    return decodeNumber(byteAt(text, len, at), byteAt(text, len, at + 1));
}

}  // namespace doctext
