// Numbers on standard text streams (data files, the streams values print
// to): the stream's own settings decide the form, the shared number
// formatter writes the text, so a number looks the same wherever it goes
// and never depends on the environment's locale.
//
// Programs set the classic stream format bits (numformat::fmt...); these
// are mapped onto the stream's flags and back, bit for bit where a standard
// flag exists.
#pragma once

#include <iosfwd>
#include <string_view>

#include "core/text/numformat.h"

namespace streamnumber {

// The classic bits that the stream's flags stand for.
unsigned classicFlags(const std::ios_base& stream);
// Replaces the stream's flags by the classic bits (unknown bits are dropped).
void setClassicFlags(std::ios_base& stream, unsigned classic);

// The stream's settings (flags, precision, width, fill) as a number format.
numformat::StreamFormat formatOf(const std::ostream& stream);

// Writes the number as the stream's insertion operator would, in the
// stream's field width, and resets the width to 0 as insertion does.
void writeNumber(std::ostream& stream, long double value);
// Writes a text padded to the stream's field width and resets the width.
void writePadded(std::ostream& stream, std::string_view text);

}  // namespace streamnumber
