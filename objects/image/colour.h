// The colours of an image's cells. A cell's number is either mapped through
// the colour scale onto a palette that the image's palette variable
// describes (a grey ramp, a table of greys or a table of red, green and
// blue rows; 256 greys otherwise), or, in direct colour, is itself a packed
// colour red x 65536 + green x 256 + blue. The palette refers into the
// variable's own buffers and is never copied.
//
// The colour range is worked in long double: ends at +-1e308 give a finite
// range, and a quotient that is not a number takes palette entry 0. Packed
// colours are unsigned 32-bit words; sums of components are 64-bit.
#pragma once

#include <cstdint>

#include "kit/draw/display_types.h"

class qVar;

struct qImagePalette {
    enum Kind { defaultGrey, greyRamp, greyTable, colourTable };
    Kind kind = defaultGrey;
    std::uint32_t count = 256;  // L
    const double* greys = nullptr;
    const double** rows = nullptr;  // heap block of count pointers (colour table)

    qImagePalette() = default;
    // The palette of a variable (none, or with direct colour, the greys).
    qImagePalette(const qVar* palette, bool direct);
    ~qImagePalette();
    qImagePalette(const qImagePalette&) = delete;
    qImagePalette& operator=(const qImagePalette&) = delete;

    // The colour of palette index i (below count).
    kit::Color entry(std::uint32_t i) const;
};

namespace imagecolour {

// A number read as a packed colour: cut toward zero, its low 32 bits; NaN,
// infinities and numbers beyond the 64-bit range read as 0.
std::uint32_t packedOf(double value);
inline kit::Color rgbOf(std::uint32_t c) {
    return kit::rgb(static_cast<int>((c >> 16) & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c & 255));
}
// The palette index of a value on the colour scale minimum..minimum+range.
std::uint32_t indexOf(double value, long double minimum, long double maximum, long double range, std::uint32_t count);

// A packed colour with each component x made floor(x w + 0.5); the red
// part keeps every bit above 15.
long double scaleColor(double weight, double colour);
// Adds a colour into a packed sum, each component held at 255.
void addColor(double* sum, double colour);
// Adds a colour's components to three sums.
void accumulateColor(std::int64_t sums[3], double colour);

}  // namespace imagecolour
