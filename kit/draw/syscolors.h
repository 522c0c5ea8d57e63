// The user's system colours, by the colour indexes the system's code names
// them with. Tests fix them to known values.
#pragma once

#include <cstdint>

namespace kit {

namespace syscolor {
constexpr int window = 5;
constexpr int windowText = 8;
constexpr int buttonFace = 15;
constexpr int buttonShadow = 16;
constexpr int buttonText = 18;
constexpr int buttonHighlight = 20;
}  // namespace syscolor

// The colour as 0xRRGGBB, taken from the application's palette: window is
// the palette's base colour and window text its text colour; button face is
// its button colour, button text its button-text colour, shadow its dark and
// highlight its light shade. An index the kit does not know answers black.
std::uint32_t sysColor(int index);

// Fixes the colour an index answers; clearSysColorsForTesting returns every
// index to the palette.
void setSysColorForTesting(int index, std::uint32_t rgb);
void clearSysColorsForTesting();

}  // namespace kit
