// Windows-1252 letters folded to lower case: ASCII, the Latin-1 capitals
// (not the multiplication sign) and the four pairs of the 0x80 row. The
// search of a document's text and the look-up of face names compare by it.
#pragma once

#include <cstdint>

namespace doctext {

constexpr std::uint8_t lowerCase(std::uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<std::uint8_t>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

}  // namespace doctext
