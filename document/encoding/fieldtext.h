// The texts that number fields show and measure: "Figure 12", "Table 3" and
// "12" for the figure, table and equation number codes. Each text is made
// in a buffer of the caller's own (the value returned), so two fields can be
// measured at once and nothing global is written.
#pragma once

#include <cstdint>

namespace doctext {

struct FieldText {
    char text[24] = {};
    int length = 0;
};

// For codes 23, 24 and 25; any other code gives the number alone.
FieldText numberFieldText(std::uint8_t code, int number);

}  // namespace doctext
