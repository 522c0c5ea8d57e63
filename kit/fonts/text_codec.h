// Conversion between the system's single-byte text (Windows-1252) and the
// UTF-16 the windowing side speaks. Text crosses this boundary only in the
// kit: drawing, dialogs, the clipboard and file names.
#pragma once

#include <string>
#include <string_view>

namespace kit {

// The code point of one Windows-1252 byte. 0x80-0x9F follow the Windows table;
// its five unassigned bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code
// points of the same value, as Windows converts them, so every byte survives
// a round trip. Every other byte is its Latin-1 code point.
char16_t codePointOf1252(unsigned char byte);

// The Windows-1252 byte of a code point, or '?' when the code page has none.
unsigned char byteOf1252(char32_t codePoint);

std::u16string toUtf16(std::string_view text1252);

// A character outside the code page becomes one `unmapped` ('?' unless
// given); a surrogate pair counts as one character, and a lone surrogate
// becomes `unmapped` as well.
std::string fromUtf16(std::u16string_view text, char unmapped = '?');

}  // namespace kit
