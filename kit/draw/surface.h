// Kit-internal: what a device does with the shapes a display call comes to.
// A surface display turns each call into device shapes with the Windows
// raster rules (kit/qt/draw/surface_display.cpp); a surface puts them on its
// device: into the pixels of an image, or onto a paged device through a
// painter. The surfaces are of the window-system part (kit/qt/draw/); this
// interface is outside it so that the displays' destructors are too.
//
// Coordinates are device pixels with pixel (i, j) at the point (i, j), and
// shapes cover pixels by the rule of kit/qt/draw/scanline.h: a pixel whose
// centre lies inside, or on a left or top edge. A surface that draws vectors
// (pixel (i, j) the square from (i, j) to (i + 1, j + 1)) adds one half to
// every coordinate of a shape.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/draw/bitmap.h"
#include "kit/draw/display_types.h"

namespace kit {
class Region;
}

namespace kit::qt {

struct FontFace;

// How a filled shape paints its pixels: a solid colour, or a hatch (0-5) in
// `color` whose gaps take `background` when `opaque` and stay otherwise.
struct Ink {
    Color color = 0;
    int hatch = -1;  // -1: solid
    bool opaque = false;
    Color background = 0xFFFFFF;
};

// The outline pen of a shape: 1 draws one pixel wide (the thin outline),
// more a band of that width centred on the shape's path.
struct Stroke {
    Color color = 0;
    int width = 1;
};

// An axis-parallel ellipse by its centre and radii, each given doubled so
// that halves stay exact.
struct EllipsePath {
    std::int64_t cx2 = 0, cy2 = 0, rx2 = 0, ry2 = 0;
};

// A run of text: the cell's top-left corner, the direction of writing
// (escapement, tenths of a degree counter-clockwise), the bytes and the
// offset of each byte's glyph along the line from the corner, in device
// pixels. The opaque cell and the underline are drawn as shapes before and
// after the glyphs.
struct TextRun {
    double x = 0, y = 0;
    int escapement = 0;
    const FontFace* face = nullptr;
    const unsigned char* bytes = nullptr;
    int count = 0;
    const int* offsets = nullptr;
    Color color = 0;
};

// How colours convert in a block transfer between a monochrome and a colour
// bitmap: monochrome to colour gives 0 bits the destination's text colour and
// 1 bits its background colour; colour to monochrome gives white to the
// pixels of the source's background colour and black to all others.
struct TransferColors {
    Color sourceBackground = 0xFFFFFF;
    Color destText = 0;
    Color destBackground = 0xFFFFFF;
};

class Surface {
public:
    virtual ~Surface() = default;

    // Whether the surface has a device to draw on (a measuring display has
    // none and draws nothing).
    virtual bool hasDevice() const = 0;
    // The device's size in pixels.
    virtual Extent size() const = 0;
    // Whether the device keeps two colours only (a monochrome bitmap).
    virtual bool monochrome() const = 0;

    // The clip region in device pixels; null: the whole device.
    virtual void setClip(const Region* clip) = 0;

    virtual void fillRect(const Rect& rect, const Ink& ink) = 0;
    // Solid fills of many rectangles in order, each in a colour of its own.
    virtual void fillSolidRects(const Rect* rects, const Color* colours, int count) {
        for (int i = 0; i < count; ++i) fillRect(rects[i], Ink{colours[i]});
    }
    virtual void fillPolygon(const Point* points, const int* counts, int contours, bool winding,
                             const Ink& ink) = 0;
    // The ellipse: with a thin stroke the pixels of the ellipse widened by
    // one half whose neighbours above, below, left or right are not all in
    // it are its outline and the rest its inside; with a wide stroke the
    // inside is the ellipse itself and the outline the band around its path.
    virtual void ellipse(const EllipsePath& path, const Ink* fill, const Stroke* stroke) = 0;
    // A line one pixel wide from a to b, b left out.
    virtual void thinLine(Point a, Point b, Color color) = 0;
    // A line `width` pixels wide from a to b with round ends.
    virtual void wideLine(Point a, Point b, int width, Color color) = 0;
    // Inverts every pixel of the rectangle (inside the clip).
    virtual void invert(const Rect& rect) = 0;
    virtual void text(const TextRun& run) = 0;
    // Copies `source` pixels of a bitmap onto the `dest` pixels, nearest
    // pixel when the sizes differ; what lies outside the source bitmap is
    // not read and leaves its destination pixels alone.
    virtual bool copy(const Rect& dest, const Bitmap::State& source, const Rect& sourceRect,
                      const TransferColors& colors) = 0;
    // The colour of a device pixel; false outside the device or the clip.
    virtual bool pixel(int x, int y, Color* color) const = 0;
    // The pixels, for copies from this surface; null when it has none.
    virtual std::shared_ptr<Bitmap::State> pixelStore() const = 0;
};

}  // namespace kit::qt
