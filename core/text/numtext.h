// Numbers as text and text as numbers.
//
// Every conversion here works in the "C" locale whatever the environment
// says: the application object sets LC_NUMERIC from the user's settings, and a
// German desktop must still read and write "0.5". The formatting goes through
// std::to_chars, which is defined as printf in the "C" locale and never
// consults the current locale.
#pragma once

#include <cstdint>

#include "qstring.h"

// Integer text in a radix from 2 to 36 (digits above 9 are lower-case
// letters). In radix 10 a negative value gets a "-"; in every other radix the
// value is written as the bit pattern of its 32-bit two's complement, so -1
// in radix 16 is "ffffffff". A radix outside 2..36 gives an empty text.
qString intToString(int value, int radix);
// `long` was 32 bits wide where the system's stored numbers and texts come
// from, so the long form takes a 32-bit value too and writes the same text as
// intToString.
qString longToString(std::int32_t value, int radix);

// "%0.*g" with the precision, and "%g" (six significant digits) when the
// precision is 0 or negative.
qString doubleToString(double value, int precision);
// "%*.*f": at least |width| characters, padded with blanks on the left, or on
// the right when the width is negative; a negative precision means six.
qString doubleToFixedString(double value, int width, int precision);
// The same two forms for extended precision.
qString longDoubleToString(long double value, int precision);
qString longDoubleToFixedString(long double value, int width, int precision);

// The largest width and precision the formatters honour. No double or long
// double has a non-zero decimal digit beyond this many places, so only
// trailing zeros or blanks are given up, never a digit; the cap keeps a wild
// request from building a text of gigabytes.
constexpr int maxNumberTextPrecision = 16500;

// --- the number limits and the clamping parser ---------------------------

// Sets the limits that parseClampedNumber clamps to: 1e309 and -1e309. The
// limits hold these values from program start as well, so a parse before the
// start-up call clamps correctly; calling it again is harmless.
void initNumberLimits();
long double upperNumberLimit();
long double lowerNumberLimit();

// Reads the number at the start of `text` (leading white space, an optional
// sign, digits with an optional decimal point, an optional exponent; no
// hexadecimal, no infinity or NaN words) into *outValue. A value above the
// upper limit becomes the limit and outText its "%Lg" text ("1e+309"); below
// the lower limit likewise ("-1e+309"); otherwise outText is a copy of the
// text. Text that does not begin with a number gives 0 and keeps the text; a
// null text counts as empty and a null outValue is skipped.
void parseClampedNumber(const char* text, qString& outText, long double* outValue);
