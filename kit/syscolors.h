// The user's system colours, by the colour indexes the system's code names
// them with. Tests fix them to known values.
#pragma once

#include <cstdint>

namespace kit {

namespace syscolor {
constexpr int buttonFace = 15;
constexpr int buttonShadow = 16;
constexpr int buttonHighlight = 20;
}  // namespace syscolor

// The colour as 0xRRGGBB, taken from the application's palette: button face
// is the palette's button colour, shadow its dark and highlight its light
// shade. An index the kit does not know answers black.
std::uint32_t sysColor(int index);

// Fixes the colour an index answers; clearSysColorsForTesting returns every
// index to the palette.
void setSysColorForTesting(int index, std::uint32_t rgb);
void clearSysColorsForTesting();

}  // namespace kit
