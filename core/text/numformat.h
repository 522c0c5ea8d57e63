// Numbers written the way a classic text output stream writes them.
//
// Values print themselves, fill string values and write text data files
// through a stream whose format flags, precision, field width and fill
// character the program chose. These functions produce the same text from
// the same settings, without a stream: the digits are those of the C
// library's printf conversions, always with "." as the decimal point,
// whatever locale the environment selected.
#pragma once

#include <cstddef>
#include <string_view>

#include "qstring.h"

namespace numformat {

// The classic stream format bits (the values programs store in their
// format-flag setting). Bits not listed here are accepted and play no part
// in writing numbers.
enum : unsigned {
    fmtLeft = 0x2,         // padding after the text
    fmtRight = 0x4,        // padding before the text (also when no adjust bit is set)
    fmtInternal = 0x8,     // padding between a leading sign and the rest
    fmtShowPoint = 0x100,  // keep the decimal point and trailing zeros
    fmtUppercase = 0x200,  // "E" in exponents, "INF" and "NAN"
    fmtShowPos = 0x400,    // "+" before a number that does not begin with "-"
    fmtScientific = 0x800,
    fmtFixed = 0x1000,
};

// The settings of a stream at the moment a number is written. The defaults
// are those of a freshly opened stream.
struct StreamFormat {
    // Fixed: digits after the point. Scientific: digits after the point of
    // the mantissa. General (neither or both of fmtFixed and fmtScientific):
    // significant digits, where 0 counts as 1. A negative precision means 6,
    // as an omitted printf precision does. Precisions above maxPrecision are
    // treated as maxPrecision (no longer text could be kept anyway).
    int precision = 6;
    // The minimum length of the text; 0 or less means no padding. The text
    // is never cut to the width. Widths above maxWidth are treated as
    // maxWidth, which keeps a runaway setting from exhausting memory.
    int width = 0;
    unsigned flags = 0;
    char fill = ' ';
};

// The output settings a running program starts with, before it sets its
// own precision, field width or format flags.
inline constexpr StreamFormat programDefaults{4, 0, 0, ' '};

inline constexpr int maxPrecision = 32000;
inline constexpr int maxWidth = 1 << 20;

// Appends a number. Infinities are written "inf" and "-inf" and every NaN
// "nan" (whatever its sign bit), in capitals under fmtUppercase; fmtShowPos
// and the padding apply to them as to numbers.
void appendReal(qString& out, long double value, const StreamFormat& format);

// Appends a text padded to the width: with fmtLeft the fill follows the
// text, otherwise it precedes it (a text has no sign, so fmtInternal pads
// as fmtRight does).
void appendPadded(qString& out, std::string_view text, const StreamFormat& format);

// A text buffer of fixed capacity, as a string stream over a caller's
// character array: writes append as many characters as fit, the text stays
// NUL-terminated (so at most capacity - 1 characters are kept), and once a
// character did not fit the buffer is full and every later write is refused.
// A writer tests full() before each item and stops there.
class BoundedText {
public:
    // capacity counts the terminating NUL; a capacity of 0 gives a buffer
    // that is full from the start and is never written.
    BoundedText(char* buffer, std::size_t capacity);

    // Returns false when some of the text did not fit.
    bool write(std::string_view text);
    // Writes count copies of c.
    bool writeFill(char c, std::size_t count);
    // Formats a number as appendReal() does and writes it; the padding is
    // written only as far as it fits.
    bool writeReal(long double value, const StreamFormat& format);

    bool full() const { return full_; }
    std::size_t length() const { return length_; }
    const char* text() const { return buffer_; }
    std::string_view view() const { return {buffer_, length_}; }
    // Empties the buffer and makes it writable again.
    void clear();

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t length_ = 0;
    bool full_ = false;
};

namespace detail {
// Replaces the first occurrence of the locale's decimal point in printf
// output by ".". Separate so the repair can be tested with any locale's
// point, whichever locales the machine has.
void useDotDecimalPoint(qString& text, std::string_view localePoint);
}  // namespace detail

}  // namespace numformat
