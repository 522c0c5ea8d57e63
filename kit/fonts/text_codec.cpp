/*
 * Converts text between Windows-1252 bytes and UTF-16, through one table for bytes 80-9F and by
 * equal value for the rest. Each byte becomes exactly one unit; on the way back, characters
 * without a byte become the caller's `unmapped`.
 */
#include "text_codec.h"

#include <array>

namespace kit {

namespace {

// The only bytes whose code point differs from their value.
constexpr std::array<char16_t, 32> upperControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

bool isHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

char16_t codePointOf1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return upperControlRange[byte - 0x80];
    return byte;
}

unsigned char byteOf1252(char32_t codePoint) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        return static_cast<unsigned char>(codePoint);
    }
    // The index gives the byte: 0x2122 is at index 25, so 0x99. Entries equal to their own byte,
    // like 0x81, are found here too, so every byte survives a round trip.
    for (std::size_t i = 0; i < upperControlRange.size(); ++i) {
        if (upperControlRange[i] == codePoint) return static_cast<unsigned char>(0x80 + i);
    }
    return '?';
}

std::u16string toUtf16(std::string_view text1252) {
    std::u16string out;
    out.reserve(text1252.size());
    for (char c : text1252) out.push_back(codePointOf1252(static_cast<unsigned char>(c)));
    return out;
}

std::string fromUtf16(std::u16string_view text, char unmapped) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t u = text[i];
        // A pair yields one replacement, not two; a high half at the end of the text counts as a
        // lone one below.
        if (isHighSurrogate(u) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            ++i;  // a character beyond the BMP: no byte for it
            out.push_back(unmapped);
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            out.push_back(unmapped);
        } else {
            const unsigned char b = byteOf1252(u);
            // '?' can mean a real question mark or no match; `u` tells which.
            out.push_back(b == '?' && u != u'?' ? unmapped : static_cast<char>(b));
        }
    }
    return out;
}

}  // namespace kit
