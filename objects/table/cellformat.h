// The number texts of table cells and variable fields: one formatter for
// the three formats (automatic, decimal, scientific), so that a cell and a
// field show the same digits for the same value and settings.
//
// Texts are made by numformat::appendReal (the C library's %f, %E and %G
// in the "C" locale) into growing strings: a decimal 1e300 has more than
// 300 digits and is then judged by its length like any other text. The two
// users keep their differences: a cell fits its text by characters here
// (formatCell), a field asks for the whole-number form at 0 digits and
// fits by measured width itself (formatValue gives the unfitted parts).
#pragma once

#include <cstdint>

#include "core/text/qstring.h"

namespace cellformat {

enum : std::uint8_t { Auto = 0, Decimal = 1, Scientific = 2 };  // any other value acts as Scientific

inline constexpr int kMaxDigits = 16;

// The texts of one number: the real part (or the whole star text), the
// imaginary part without its "i", and the sign written between them (0 for
// none).
struct NumberText {
    qString real;
    qString imag;
    char sign = 0;
};

// One part by its format. wholeWidth >= 0 asks for the field's rule: at 0
// digits, an automatic value of at least 1 whose ceil(log10 |v|) is below
// wholeWidth - 1 is written as a whole number; pass -1 for cells.
void appendPart(qString& out, long double v, int format, int digits, int wholeWidth);

// The text of a table cell of `width` characters with `margin` kept free:
// the parts, then stars when they need more characters than the cell has
// (an exponent counts two more, the imaginary part its "i" and sign).
void formatCell(long double re, long double im, int width, int margin, int format, int digits, NumberText& out);

// The parts of a variable field of `width` characters before its fit test:
// "0" for an automatic zero; a purely imaginary value has no real text and
// no sign; with both parts the imaginary one is written by its magnitude.
void formatValue(long double re, long double im, int width, int format, int digits, NumberText& out);

}  // namespace cellformat
