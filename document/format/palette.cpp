/*
 * Translates between colours and the 1-based indexes of one fixed table, with index 17 standing
 * for whatever colour the object holds in custom.
 */
#include "document/format/palette.h"

const qPaletteEntry theColorPalette[16] = {
    {0x000000, "Black"},       {0x800000, "Dark Red"},     {0x008000, "Dark Green"},   {0x000080, "Dark Blue"},
    {0x808000, "Dark Yellow"}, {0x800080, "Dark Megenta"}, {0x008080, "Dark Cyan"},    {0x808080, "Dark Gray"},
    {0xFF0000, "Light Red"},   {0x00FF00, "Light Green"},  {0x0000FF, "Light Blue"},   {0xFFFF00, "Light Yellow"},
    {0xFF00FF, "Light Magenta"}, {0x00FFFF, "Light Cyan"}, {0xC0C0C0, "Light Gray"},   {0xFFFFFF, "White"},
};

std::uint32_t qColorPalette::paletteColor(int index) {
    return index >= 1 && index <= paletteSize ? theColorPalette[index - 1].color : 0;
}

int qColorPalette::indexOf(std::uint32_t color) {
    // Drops the fourth byte, so 0xFFFF0000 matches entry 8 and gives index 9.
    color &= 0xFFFFFF;
    for (int i = 0; i < paletteSize; ++i)
        if (theColorPalette[i].color == color) return i + 1;
    // The object holds one custom colour, so a second unmatched colour replaces the first, and an
    // index of 17 obtained earlier then gives the new one.
    custom = color;
    return customIndex;
}

std::uint32_t qColorPalette::colorAt(int index) const {
    if (index < 1) return automatic;
    if (index <= paletteSize) return theColorPalette[index - 1].color;
    return custom;
}
