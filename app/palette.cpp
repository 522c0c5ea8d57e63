/*
 * Turns colours into indexes 1 to 16 of a fixed table and back, with one custom slot for a colour
 * the table lacks.
 */
#include "app/palette.h"

namespace {

constexpr std::uint32_t palette[16] = {
    0x000000, 0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0x808080,
    0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0xC0C0C0, 0xFFFFFF,
};

}  // namespace

std::uint32_t qColorPalette::paletteColor(int index) {
    return index >= 1 && index <= 16 ? palette[index - 1] : 0;
}

int qColorPalette::indexOf(std::uint32_t color) {
    color &= 0xFFFFFF;
    for (int i = 0; i < 16; ++i)
        if (palette[i] == color) return i + 1;
    // Looking up another unlisted colour replaces the custom colour held before.
    custom = color;
    return customIndex;
}

std::uint32_t qColorPalette::colorAt(int index) const {
    if (index < 1) return automatic;
    if (index <= 16) return palette[index - 1];
    return custom;
}
