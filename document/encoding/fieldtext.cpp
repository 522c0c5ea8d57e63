/*
 * Formats a field's prefix and number into the returned struct.
 */
#include "document/encoding/fieldtext.h"

#include <cstdio>

#include "document/encoding/codes.h"

namespace doctext {

FieldText numberFieldText(std::uint8_t code, int number) {
    const char* prefix = code == codeFigureNumber ? "Figure " : code == codeTableNumber ? "Table " : "";
    FieldText t;
    // The longest text, "Figure -2147483648", takes 18 characters, so 24 bytes never truncate it.
    const int n = std::snprintf(t.text, sizeof t.text, "%s%d", prefix, number);
    t.length = n < 0 ? 0 : n;
    return t;
}

}  // namespace doctext
