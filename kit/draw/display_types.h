// The small value types of drawing: colours, points, rectangles, text
// metrics, pens and brushes, and the numeric codes of the drawing calls
// (display kinds, modes, raster operations, stock objects), which keep the
// values the system's code and its stored metafiles use.
#pragma once

#include <cstdint>

#include "geometry.h"

namespace kit {

// A colour as 0xRRGGBB, red the high byte.
using Color = std::uint32_t;

constexpr Color rgb(int red, int green, int blue) {
    return (static_cast<Color>(red & 0xFF) << 16) | (static_cast<Color>(green & 0xFF) << 8) |
           static_cast<Color>(blue & 0xFF);
}
constexpr int redOf(Color c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr int greenOf(Color c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int blueOf(Color c) { return static_cast<int>(c & 0xFF); }

// A width and a height (a text extent, a window extent).
struct Extent {
    int cx = 0;
    int cy = 0;
    friend bool operator==(const Extent&, const Extent&) = default;
};

// The metrics of the font selected on a display, in its logical units. The
// height is the cell (ascent + descent); the internal leading is the part
// of the cell above the character height (ascent + descent - em); the
// external leading is the space the font asks for between lines.
struct TextMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int overhang = 0;
    friend bool operator==(const TextMetrics&, const TextMetrics&) = default;
};

namespace displaykind {
constexpr int window = 1;
constexpr int bitmap = 2;
constexpr int printer = 3;
constexpr int metafile = 4;
}  // namespace displaykind

namespace bkmode {
constexpr int transparent = 1;
constexpr int opaque = 2;
}  // namespace bkmode

namespace polyfill {
constexpr int alternate = 1;  // even-odd
constexpr int winding = 2;    // non-zero
}  // namespace polyfill

namespace rop2 {
constexpr int copyPen = 13;
}

// Raster operations of block transfers.
namespace rop {
constexpr std::uint32_t srcCopy = 0x00CC0020;
constexpr std::uint32_t patCopy = 0x00F00021;
constexpr std::uint32_t dstInvert = 0x00550009;
}  // namespace rop

namespace stretchmode {
constexpr int colorOnColor = 3;  // nearest pixel, no blending
}

namespace mapmode {
constexpr int text = 1;       // one logical unit = one device pixel, y down
constexpr int loMetric = 2;   // 0.1 mm, y up
constexpr int hiMetric = 3;   // 0.01 mm, y up
constexpr int loEnglish = 4;  // 0.01 inch, y up
constexpr int hiEnglish = 5;  // 0.001 inch, y up
constexpr int twips = 6;      // 1/1440 inch, y up
constexpr int isotropic = 7;  // window and viewport extents, equal units on both axes
constexpr int anisotropic = 8;
}  // namespace mapmode

// Stock objects by their Windows numbers.
namespace stock {
constexpr int whiteBrush = 0;
constexpr int blackBrush = 4;
constexpr int nullBrush = 5;
constexpr int whitePen = 6;
constexpr int blackPen = 7;
constexpr int nullPen = 8;
constexpr int deviceDefaultFont = 14;
constexpr int systemFixedFont = 16;
}  // namespace stock

namespace penstyle {
constexpr int solid = 0;
constexpr int null = 5;
}  // namespace penstyle

// A pen: its style, its width in logical units (0 and 1 draw one device pixel
// wide) and its colour. A pen of a style other than solid and null draws
// solid.
struct Pen {
    int style = penstyle::solid;
    int width = 0;
    Color color = 0;

    static Pen solid(Color color, int width = 0) { return Pen{penstyle::solid, width, color}; }
    static Pen null() { return Pen{penstyle::null, 0, 0}; }
    // The stock black, white and null pens; any other number gives the
    // black pen.
    static Pen stock(int id);
    bool isNull() const { return style == penstyle::null; }
    friend bool operator==(const Pen&, const Pen&) = default;
};

namespace brushstyle {
constexpr int solid = 0;
constexpr int null = 1;  // hollow: fills nothing
constexpr int hatched = 2;
}  // namespace brushstyle

// Hatch styles of hatched brushes: lines one pixel wide every 8 pixels,
// aligned to the device's origin.
namespace hatch {
constexpr int horizontal = 0;
constexpr int vertical = 1;
constexpr int falling = 2;  // diagonal, falling to the right (\)
constexpr int rising = 3;   // diagonal, rising to the right (/)
constexpr int cross = 4;
constexpr int diagonalCross = 5;
}  // namespace hatch

// A brush: solid, hollow or hatched. A hatched brush draws its lines in its
// colour; the gaps take the display's background colour in opaque mode and
// stay untouched in transparent mode. A hatch outside 0-5 fills solid.
struct Brush {
    int style = brushstyle::solid;
    Color color = 0xFFFFFF;
    int hatch = 0;

    static Brush solid(Color color) { return Brush{brushstyle::solid, color, 0}; }
    static Brush hatched(int hatchStyle, Color color) { return Brush{brushstyle::hatched, color, hatchStyle}; }
    static Brush null() { return Brush{brushstyle::null, 0, 0}; }
    // The stock white, black and null brushes; any other number gives the
    // white brush.
    static Brush stock(int id);
    bool isNull() const { return style == brushstyle::null; }
    friend bool operator==(const Brush&, const Brush&) = default;
};

inline Pen Pen::stock(int id) {
    switch (id) {
    case stock::whitePen: return solid(0xFFFFFF);
    case stock::nullPen: return null();
    default: return solid(0x000000);
    }
}

inline Brush Brush::stock(int id) {
    switch (id) {
    case stock::blackBrush: return solid(0x000000);
    case stock::nullBrush: return null();
    default: return solid(0xFFFFFF);
    }
}

}  // namespace kit
