// Numbers with raised exponents: a number written in exponent form
// (1.50E+03) is shown as its mantissa, a multiplication sign, "10" and the
// exponent raised in a smaller font, on every display and in RTF. Tick
// numbers, table cells and variable texts all show their numbers this way.
//
// The routines take the caller's text as it is and never change it; the
// split works on a copy of its own.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "document/info/docinfo.h"
#include "objects/records/font.h"

namespace kit {
class Display;
}

namespace label {

// The multiplication sign: this byte of the Symbol face, which is the
// document's font-table entry 2.
inline constexpr char kTimesSign = static_cast<char>(180);
inline constexpr int kSymbolFontIndex = 2;

// A number text split at its exponent.
struct SplitNumber {
    std::string mantissa;     // "1" left out, "-1" kept as "-"
    std::string exponent;     // "+" and leading zeros dropped, "-" kept
    bool hasExponent = false;
    // The multiplication sign is left out before a mantissa that is empty
    // or a lone minus.
    bool showsTimes() const { return hasExponent && !mantissa.empty() && mantissa != "-"; }
};

// Splits `text` (NUL-terminated, writable) in place: every 'E' becomes a
// NUL, the mantissa ends at the first of them and the exponent text starts
// after the last; leading '+' and '0's of the exponent are passed (an
// exponent of zeros keeps one '0'), a '-' is moved to just before the first
// kept digit. Before an exponent a mantissa "1" becomes empty and "-1"
// becomes "-". Without an 'E' past the first character there is no
// exponent (null, length 0) and the text is the mantissa as it stands.
void splitExponent(char* text, char** exponent, int* mantissaLength, int* exponentLength);

// The same on a copy of the text.
SplitNumber splitNumber(std::string_view text);

// The width of the number as drawNumber lays it out, on the owner's
// measuring display.
int measureNumber(qDocInfo& owner, const qObjectFontSpec& spec, std::string_view text);

// Draws the number with y as the top of its line: alignment 0 starts at x,
// 1 ends at x, 2 is centred on x. Returns the width.
int drawNumber(qDocInfo& owner, kit::Display& display, const qObjectFontSpec& spec, int x, int y, int alignment,
               std::string_view text);

// The same with an object's 6-byte font (its first four bytes count).
inline int measureNumber(qDocInfo& owner, const qObjectFont& font, std::string_view text) {
    return measureNumber(owner, font.spec(), text);
}
inline int drawNumber(qDocInfo& owner, kit::Display& display, const qObjectFont& font, int x, int y, int alignment,
                      std::string_view text) {
    return drawNumber(owner, display, font.spec(), x, y, alignment, text);
}

// The RTF form: blanks up to the field width (counted against the whole
// text), the mantissa, then for an exponent the sign in font 2, "10" and
// the exponent as a superscript group.
void writeRtfNumber(std::ostream& out, std::string_view text, int fieldWidth);

}  // namespace label
