/*
 * Carries numbers and text to a stream through the shared formatter instead of the stream's own
 * insertion. The stream's settings are gathered into a format record, the formatter builds the
 * finished text in a local string, and unformatted output sends it. One table drives the flag
 * mapping in both directions.
 */
#include "streamnumber.h"

#include <ostream>

#include "core/text/qstring.h"

namespace streamnumber {

namespace {

struct FlagPair {
    unsigned classic;
    std::ios_base::fmtflags standard;
};

// The classic bits with a standard twin; the others play no part in text.
constexpr FlagPair kFlags[] = {
    {0x0001, std::ios_base::skipws},     {0x0002, std::ios_base::left},
    {0x0004, std::ios_base::right},      {0x0008, std::ios_base::internal},
    {0x0010, std::ios_base::dec},        {0x0020, std::ios_base::oct},
    {0x0040, std::ios_base::hex},        {0x0080, std::ios_base::showbase},
    {0x0100, std::ios_base::showpoint},  {0x0200, std::ios_base::uppercase},
    {0x0400, std::ios_base::showpos},    {0x0800, std::ios_base::scientific},
    {0x1000, std::ios_base::fixed},      {0x2000, std::ios_base::unitbuf},
};

}  // namespace

unsigned classicFlags(const std::ios_base& stream) {
    unsigned classic = 0;
    const std::ios_base::fmtflags f = stream.flags();
    for (const FlagPair& p : kFlags)
        if (f & p.standard) classic |= p.classic;
    return classic;
}

// Starts from no flags, so a standard flag without a row in the table, such as boolalpha, is
// cleared too. For example, 0x1401 gives skipws, showpos and fixed.
void setClassicFlags(std::ios_base& stream, unsigned classic) {
    std::ios_base::fmtflags f{};
    for (const FlagPair& p : kFlags)
        if (classic & p.classic) f |= p.standard;
    stream.flags(f);
}

numformat::StreamFormat formatOf(const std::ostream& stream) {
    numformat::StreamFormat format;
    format.precision = static_cast<int>(stream.precision());
    format.width = static_cast<int>(stream.width());
    format.flags = classicFlags(stream);
    format.fill = stream.fill();
    return format;
}

void writeNumber(std::ostream& stream, long double value) {
    qString text;
    numformat::appendReal(text, value, formatOf(stream));
    // Cleared only after formatOf has read it; write ignores the width, which would otherwise stay
    // and pad the next insertion.
    stream.width(0);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writePadded(std::ostream& stream, std::string_view text) {
    qString padded;
    numformat::appendPadded(padded, text, formatOf(stream));
    stream.width(0);
    stream.write(padded.data(), static_cast<std::streamsize>(padded.size()));
}

}  // namespace streamnumber
