// Numbers packed into the parameter bytes of in-text codes.
//
// Two-byte numbers (object indexes, tab widths, field numbers): low byte =
// value mod 223 + 32, high byte = value div 223 + 32, so both bytes are 32 or
// more and never look like code or closing bytes. Values run from 0 to
// 49729 (223 x 223, bytes 32, 255); writers clamp to that range. Decoding
// is done in int: a pair that decodes outside 0..49729 (a byte below 32, or
// high and low both near 255) names no object and counts as width 0.
//
// Vertical offsets (code 4): byte = (offset + 143) mod 256, decoded as
// (byte + 113) mod 256 read as a signed byte; offsets -111..+111 are usable
// and 255 decodes to 112, the inherit marker.
//
// Attribute parameters of the codes 1, 2 and 5: value + 32, 255 = inherit
// (223 + 32); code 3 carries the style bits themselves.
#pragma once

#include <cstdint>

namespace doctext {

inline constexpr int kMaxNumber = 49729;

struct NumberBytes {
    std::uint8_t low;
    std::uint8_t high;
};

constexpr NumberBytes encodeNumber(long long value) {
    if (value < 0) value = 0;
    if (value > kMaxNumber) value = kMaxNumber;
    const int v = static_cast<int>(value);
    return {static_cast<std::uint8_t>(v % 223 + 32), static_cast<std::uint8_t>(v / 223 + 32)};
}

constexpr int decodeNumber(std::uint8_t low, std::uint8_t high) { return low + 223 * high - 7168; }
constexpr bool isValidNumber(int value) { return value >= 0 && value <= kMaxNumber; }
// The decoded number, or `fallback` when it lies outside 0..49729.
constexpr int decodeNumberOr(std::uint8_t low, std::uint8_t high, int fallback) {
    const int v = decodeNumber(low, high);
    return isValidNumber(v) ? v : fallback;
}

inline constexpr std::int8_t kOffsetInherit = 112;

// Offsets outside -111..+111 are held at the nearer end (112, the inherit
// marker, passes unchanged): the byte of any other value would be below 32.
constexpr std::uint8_t encodeOffset(int offset) {
    if (offset != kOffsetInherit) {
        if (offset < -111) offset = -111;
        if (offset > 111) offset = 111;
    }
    return static_cast<std::uint8_t>((offset + 143) & 0xFF);
}
constexpr std::int8_t decodeOffset(std::uint8_t b) { return static_cast<std::int8_t>((b + 113) & 0xFF); }

// Parameters of the font, size and colour codes: 223 (inherit) and above
// give 255.
constexpr std::uint8_t encodeAttribute(int value) {
    if (value < 0) value = 0;
    if (value > 223) value = 223;
    return static_cast<std::uint8_t>(value + 32);
}
constexpr std::uint8_t decodeAttribute(std::uint8_t b) { return static_cast<std::uint8_t>(b - 32); }

}  // namespace doctext
