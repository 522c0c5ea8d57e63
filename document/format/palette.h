// The fixed palette of 16 colours that stored colour choices refer to by
// index: 0 is the automatic (system) colour, 1 to 16 the palette, 17 a
// custom colour kept beside the index. Colours are 0xRRGGBB.
#pragma once

#include <cstdint>

struct qPaletteEntry {
    std::uint32_t color;
    const char* name;  // as the colour choosers list it
};

// Entry i - 1 is palette index i.
extern const qPaletteEntry theColorPalette[16];

class qColorPalette {
public:
    static constexpr int paletteSize = 16;
    static constexpr int customIndex = 17;

    // The palette's colour at 1..16 (black for other indexes).
    static std::uint32_t paletteColor(int index);

    // 1 to 16 for the first palette entry of the colour (its fourth byte
    // is not compared); otherwise the colour becomes the custom colour and
    // the answer is 17.
    int indexOf(std::uint32_t color);
    // The automatic colour below 1, the palette's at 1..16, the custom
    // colour above.
    std::uint32_t colorAt(int index) const;

    std::uint32_t custom = 0;
    std::uint32_t automatic = 0;
};
