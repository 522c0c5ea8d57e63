// Text rules shared by the string values: the order of strings, white space,
// case, how positions and counts given as values become integers, the
// clamped text operations, padding, and reading words, records and lines
// from data files.
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string_view>

#include "core/text/qstring.h"

class qData;
class qDataFile;

namespace strtext {

// --- order ---------------------------------------------------------------
// Byte-wise by unsigned byte value over all bytes; a proper prefix is
// smaller. Negative, zero or positive.
int compare(std::string_view a, std::string_view b);
// The order of sorting: the same rule over each text's bytes before its
// first NUL.
bool sortsBefore(const qString& a, const qString& b);

// --- bytes ---------------------------------------------------------------
// Tab, line feed, vertical tab, form feed, carriage return and blank.
inline bool isWhite(int c) { return c == ' ' || (c >= 9 && c <= 13); }
// Only the 26 ASCII letters change.
qString upper(std::string_view text);
qString lower(std::string_view text);

// --- positions and counts -----------------------------------------------
// A position or count given as a value, truncated toward zero; a NaN or a
// value outside the signed 32-bit range counts as negative (-1).
std::int32_t toInt(long double value);

// The clamped text operations, for one string.
// From `start` (negative: 0) to the end, or `count` characters (count < 0:
// none, too many: the rest). hasCount false: to the end. A start at or past
// the end gives the empty string.
qString substring(const qString& text, std::int32_t start, bool hasCount, std::int32_t count);
// Inserts at the position, clamped to [0, length].
void insertAt(qString& text, std::int32_t position, const qString& inserted);
// Removes from the position (negative: 0; at or past the end: nothing) to
// the end, or at most `count` characters (count < 0: none).
void deleteAt(qString& text, std::int32_t position, bool hasCount, std::int32_t count);
// Cuts to the length (negative: 0) or pads with blanks to it.
void setLength(qString& text, std::int32_t length);
// Cuts the text at its first NUL; a text never grows.
void cutAtNul(qString& text);

// --- words of a given text -------------------------------------------------
// Moves *at over white space, then takes the word behind it and moves *at
// past it. Empty when only white space remains.
qString nextWord(std::string_view text, std::size_t* at);

// --- padding ---------------------------------------------------------------
// The blanks that follow a text of `length` in a field of `width`: one for
// width 0, the rest of the field otherwise; the text is never cut.
std::size_t paddingAfter(std::size_t length, int width);
void writePadded(std::ostream& out, const qString& text, int width);

// --- data files ------------------------------------------------------------
// White space is skipped; then bytes up to a white-space byte (consumed), the
// end of the file or 32000 bytes.
qString readScalarWord(std::istream& in);
// White space is skipped; then up to 31999 bytes up to, not including, the
// next blank. Tabs and line ends belong to the word.
qString readElementWord(std::istream& in);
// A record of the text's current length: bytes are read into the text up to
// a line feed (which stays in the input) or the end of the file; a NUL
// follows a short record inside the text, whose length does not change.
void readRecord(std::istream& in, qString& text);
// Up to 31999 bytes before a line feed, then one byte skipped; bytes below
// 32 or above 127 become blanks.
qString readLine(std::istream& in);
// The word or record form by the file's binary flag.
void readScalarFromFile(qDataFile* file, qString& text);
void readElementFromFile(qDataFile* file, qString& text);
// The text's bytes, then (text mode only) its padding.
void writeToFile(qDataFile* file, const qString& text, int width);

}  // namespace strtext
