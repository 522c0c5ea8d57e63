/*
 * Draws shapes, text and bitmap transfers given in logical coordinates by mapping them to device
 * pixels and passing them to a surface. Pens, brushes, fonts, colours and the mapping come from
 * the Display base. Drawing methods bring the surface's clip up to date before they use it, and
 * return early when the surface has no device. Text is measured and drawn with a font scaled to
 * device height, and measurements are converted back to logical units.
 */
#include "kit/draw/surface_display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kit/draw/surface.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/fonts/font_face.h"

namespace kit {

namespace {

// A mapping can flip either axis, so mapped corners may arrive in any order; the result has left
// <= right and top <= bottom.
Rect ordered(Point a, Point b) {
    return Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// A brush as it fills on a display: a hatch outside 0-5 fills solid.
qt::Ink brushInk(const Display& display, const Brush& brush) {
    qt::Ink ink;
    ink.color = brush.color;
    ink.hatch = brush.style == brushstyle::hatched && brush.hatch >= 0 && brush.hatch <= 5 ? brush.hatch : -1;
    ink.opaque = display.backgroundMode() == bkmode::opaque;
    ink.background = display.backgroundColor();
    return ink;
}

qt::Ink solidInk(Color color) {
    qt::Ink ink;
    ink.color = color;
    return ink;
}

// a + b held inside the int range (the far corner of a rectangle given by
// its size).
int farEdge(int a, int b) {
    // The sum is made in 64 bits, since a corner near the int limit plus a size would overflow in
    // 32.
    return static_cast<int>(std::clamp<std::int64_t>(static_cast<std::int64_t>(a) + b, INT32_MIN, INT32_MAX));
}

// Escapement in tenths of a degree, brought into [0, 3600).
int normalisedEscapement(int escapement) {
    // The remainder keeps the sign of its left operand: -900 gives -900, which becomes 2700.
    int e = escapement % 3600;
    return e < 0 ? e + 3600 : e;
}

// A rectangle of a text's own frame (along the line from a0 to a1, down
// from the cell's top from c0 to c1) in device pixels, for the quarter turns.
Rect textFrameRect(Point o, int a0, int a1, int c0, int c1, int escapement) {
    switch (escapement) {
    case 900: return Rect{o.x + c0, o.y - a1, o.x + c1, o.y - a0};
    case 1800: return Rect{o.x - a1, o.y - c1, o.x - a0, o.y - c0};
    case 2700: return Rect{o.x - c1, o.y + a0, o.x - c0, o.y + a1};
    default: return Rect{o.x + a0, o.y + c0, o.x + a1, o.y + c1};
    }
}

}  // namespace

// Takes ownership of the surface, which must not be null: the methods use it unchecked.
SurfaceDisplay::SurfaceDisplay(int kind, int dpiX, int dpiY, std::unique_ptr<qt::Surface> surface)
    : Display(kind, dpiX, dpiY), surface_(std::move(surface)) {}

Extent SurfaceDisplay::size() const { return surface_->size(); }

std::shared_ptr<Bitmap::State> SurfaceDisplay::pixelStore() const { return surface_->pixelStore(); }

void SurfaceDisplay::syncClip() const {
    // The clip is handed over only when its serial has moved since the last call, so runs of
    // drawing calls under one clip cost a comparison each.
    if (clipSeen_ == clipSerial()) return;
    surface_->setClip(drawingClip());
    clipSeen_ = clipSerial();
}

// --- shapes -------------------------------------------------------------------------

bool SurfaceDisplay::lineTo(int x, int y) {
    // The start must be read before moveTo replaces the position. The position moves even when a
    // null pen or a missing device means that nothing is drawn.
    const Point from = toDevice(position()), to = toDevice({x, y});
    Display::moveTo(x, y);
    const Pen& pen = currentPen();
    if (pen.isNull() || !surface_->hasDevice()) return true;
    syncClip();
    const int width = widthToDevice(pen.width);
    if (width <= 1) surface_->thinLine(from, to, pen.color);
    else surface_->wideLine(from, to, width, pen.color);
    return true;
}

bool SurfaceDisplay::rectangle(int left, int top, int right, int bottom) {
    const Rect d = ordered(toDevice({left, top}), toDevice({right, bottom}));
    if (d.left == d.right || d.top == d.bottom || !surface_->hasDevice()) return true;
    syncClip();
    // The path runs through the pixels (left, top) and (right - 1, bottom - 1):
    // the brush fills inside it, the pen draws along it.
    const Brush& brush = currentBrush();
    if (!brush.isNull()) {
        const qt::Ink ink = brushInk(*this, brush);
        // For a device rectangle from (10, 10) to (20, 15) the brush covers columns 10 to 18 and
        // rows 10 to 13; column 19 and row 14 belong to the pen and stay unpainted when it is
        // null.
        surface_->fillRect(Rect{d.left, d.top, d.right - 1, d.bottom - 1}, ink);
    }
    const Pen& pen = currentPen();
    if (pen.isNull()) return true;
    const int width = widthToDevice(pen.width);
    if (width <= 1) {
        const qt::Ink ink = solidInk(pen.color);
        surface_->fillRect(Rect{d.left, d.top, d.right, d.top + 1}, ink);
        surface_->fillRect(Rect{d.left, d.bottom - 1, d.right, d.bottom}, ink);
        // The side strips leave out the top and bottom rows, which the two strips above already
        // cover.
        surface_->fillRect(Rect{d.left, d.top + 1, d.left + 1, d.bottom - 1}, ink);
        surface_->fillRect(Rect{d.right - 1, d.top + 1, d.right, d.bottom - 1}, ink);
    } else {
        // A wide pen is centred on the path, so the outline reaches beyond the rectangle by about
        // half its width.
        const Point corners[4] = {{d.left, d.top}, {d.right - 1, d.top}, {d.right - 1, d.bottom - 1}, {d.left, d.bottom - 1}};
        for (int i = 0; i < 4; ++i) surface_->wideLine(corners[i], corners[(i + 1) % 4], width, pen.color);
    }
    return true;
}

bool SurfaceDisplay::ellipse(int left, int top, int right, int bottom) {
    const Rect d = ordered(toDevice({left, top}), toDevice({right, bottom}));
    if (d.left == d.right || d.top == d.bottom || !surface_->hasDevice()) return true;
    syncClip();
    // The path is the ellipse inscribed in the pixels from (left, top) to
    // (right - 1, bottom - 1).
    qt::EllipsePath path{static_cast<std::int64_t>(d.left) + d.right - 1, static_cast<std::int64_t>(d.top) + d.bottom - 1,
                         static_cast<std::int64_t>(d.right) - 1 - d.left, static_cast<std::int64_t>(d.bottom) - 1 - d.top};
    const Brush& brush = currentBrush();
    const qt::Ink ink = brushInk(*this, brush);
    const Pen& pen = currentPen();
    // A pen whose width maps to 0 still draws one pixel wide.
    qt::Stroke stroke{pen.color, std::max(1, widthToDevice(pen.width))};
    // The path holds the doubled centre and radii, so half pixels stay integers. Device columns 10
    // to 20 give 29 and 9, that is a centre at 14.5 and a radius of 4.5, reaching from 10 to 19. A
    // null pointer leaves out the fill or the outline.
    surface_->ellipse(path, brush.isNull() ? nullptr : &ink, pen.isNull() ? nullptr : &stroke);
    return true;
}

bool SurfaceDisplay::polygon(const Point* points, int count) {
    // Two points are accepted: they enclose no area, but the pen still draws the line between
    // them.
    if (!points || count < 2) return false;
    if (!surface_->hasDevice()) return true;
    syncClip();
    // The points are mapped once, so that fill and outline share the same device vertices.
    std::vector<Point> device(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) device[static_cast<std::size_t>(i)] = toDevice(points[i]);
    const Brush& brush = currentBrush();
    if (!brush.isNull()) {
        const qt::Ink ink = brushInk(*this, brush);
        surface_->fillPolygon(device.data(), &count, 1, polyFillMode() == polyfill::winding, ink);
    }
    const Pen& pen = currentPen();
    if (!pen.isNull()) {
        const int width = widthToDevice(pen.width);
        for (int i = 0; i < count; ++i) {
            // The remainder joins the last point to the first and closes the outline.
            const Point a = device[static_cast<std::size_t>(i)], b = device[static_cast<std::size_t>((i + 1) % count)];
            if (width <= 1) surface_->thinLine(a, b, pen.color);
            else surface_->wideLine(a, b, width, pen.color);
        }
    }
    return true;
}

bool SurfaceDisplay::fillRect(const Rect& rect, const Brush& brush) {
    const Point a = toDevice({rect.left, rect.top}), b = toDevice({rect.right, rect.bottom});
    const Rect d = ordered(a, b);
    // A rectangle that runs right to left or bottom to top on the device
    // fills nothing.
    if (b.x <= a.x || b.y <= a.y || brush.isNull() || !surface_->hasDevice()) return true;
    syncClip();
    // A solid brush needs no background: the surface writes its colour
    // straight into the rows inside a rectangular clip.
    const qt::Ink ink = brush.style == brushstyle::solid ? solidInk(brush.color) : brushInk(*this, brush);
    surface_->fillRect(d, ink);
    return true;
}

void SurfaceDisplay::fillSolidRects(const Rect* rects, const Color* colours, int count) {
    if (count <= 0) return;
    // Other map modes may scale, so one offset does not describe them; the base class handles
    // those, and surfaces without a device.
    if (mapMode() != mapmode::text || !surface_->hasDevice()) {
        Display::fillSolidRects(rects, colours, count);
        return;
    }
    // The text mode moves by the origins alone: one offset serves the whole
    // batch. A corner that the offset would take past the device limit goes
    // through fillRect, whose mapping holds it at the limit.
    const std::int64_t dx = static_cast<std::int64_t>(viewportOrg().x) - windowOrg().x;
    const std::int64_t dy = static_cast<std::int64_t>(viewportOrg().y) - windowOrg().y;
    constexpr std::int64_t limit = (std::int64_t{1} << 30) - 1;
    auto inside = [](std::int64_t v) { return v >= -limit && v <= limit; };
    syncClip();
    constexpr int chunk = 256;
    Rect device[chunk];
    Color inks[chunk];
    int n = 0;
    auto hand = [&] {
        surface_->fillSolidRects(device, inks, n);
        n = 0;
    };
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const std::int64_t left = r.left + dx, top = r.top + dy, right = r.right + dx, bottom = r.bottom + dy;
        if (!inside(left) || !inside(top) || !inside(right) || !inside(bottom)) {
            // The waiting rectangles go out first: where rectangles overlap, the later one must
            // end on top.
            hand();
            // The qualified name calls this class's fillRect even if a derived class overrides it.
            SurfaceDisplay::fillRect(r, Brush::solid(colours[i]));
            continue;
        }
        // Reversed and empty rectangles are dropped here, as fillRect drops them.
        if (right <= left || bottom <= top) continue;
        device[n] = Rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right), static_cast<int>(bottom)};
        inks[n] = colours[i];
        // A full buffer is handed over at once, which keeps n below 256 at the next write. With
        // 600 ordinary rectangles the batches are 256, 256 and 88.
        if (++n == chunk) hand();
    }
    hand();
    // The brush ends as the one-by-one fills leave it.
    const Brush last = Brush::solid(colours[count - 1]);
    if (currentBrush() != last) replaceBrush(last);
}

bool SurfaceDisplay::patBlt(int x, int y, int width, int height, std::uint32_t operation) {
    // Inverting the destination and filling with the current brush are the two operations
    // supported; others report failure before anything is drawn.
    if (operation != rop::dstInvert && operation != rop::patCopy) return false;
    // Negative sizes are allowed: where device and logical units agree, x = 10 with width -4
    // covers columns 6 to 10, the right one exclusive.
    const Rect d = ordered(toDevice({x, y}), toDevice({farEdge(x, width), farEdge(y, height)}));
    if (d.isEmpty() || !surface_->hasDevice()) return true;
    syncClip();
    if (operation == rop::dstInvert) {
        surface_->invert(d);
    } else if (const Brush& brush = currentBrush(); !brush.isNull()) {
        const qt::Ink ink = brushInk(*this, brush);
        surface_->fillRect(d, ink);
    }
    return true;
}

// --- text ---------------------------------------------------------------------------------

const Font& SurfaceDisplay::deviceFont() const {
    // Outside the text mode the current font's height is mapped to device pixels and a font of
    // that height is kept in a cache of one entry. The reference returned may point to that entry,
    // so it must not be held across a later call that could rebuild it.
    const Font& font = *currentFont();
    if (mapMode() == mapmode::text) return font;
    const int height = font.request().height;
    // The absolute value of INT32_MIN does not fit an int, so it is replaced by the largest one.
    const int magnitude = height == INT32_MIN ? INT32_MAX : std::abs(height);
    // The magnitude alone is mapped and the sign put back, since positive and negative heights are
    // kept apart in a font request.
    const int device = height < 0 ? -heightToDevice(magnitude) : heightToDevice(magnitude);
    // An unchanged height needs no second font, and a nonzero height that maps to 0 keeps the
    // unscaled one.
    if (device == height || (height != 0 && device == 0)) return font;
    // The entry is rebuilt when the request or the device height changes. A failed creation leaves
    // it null, so the next call tries again.
    if (!scaledFont_ || scaledHeight_ != device || !(scaledFor_ == font.request())) {
        FontRequest request = font.request();
        request.height = device;
        scaledFont_ = Font::create(request);
        scaledFor_ = font.request();
        scaledHeight_ = device;
        if (!scaledFont_) return font;
    }
    return *scaledFont_;
}

const qt::FontFace& SurfaceDisplay::deviceFace() const { return qt::faceOf(deviceFont()); }

bool SurfaceDisplay::textOut(int x, int y, const char* text, int count) {
    if (!text) return false;
    // A count of zero or less draws nothing here, whereas textExtent then measures up to the
    // terminating null.
    if (count <= 0 || !surface_->hasDevice()) return true;
    const qt::FontFace& face = deviceFace();
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    // This comes before the loop, which reads face.advances for these bytes.
    qt::needAdvances(face, bytes, count);
    offsets_.resize(static_cast<std::size_t>(count));
    constexpr std::int64_t kLimit = std::int64_t{1} << 30;  // as far as device coordinates go
    std::int64_t along = 0;
    for (int i = 0; i < count; ++i) {
        // An offset is the sum of the advances before it: advances 7, 5 and 6 give offsets 0, 7
        // and 12 and a width of 18. The cap below keeps the running sum within an int.
        offsets_[static_cast<std::size_t>(i)] = static_cast<int>(along);
        along = std::min(along + face.advances[bytes[i]], kLimit);
    }
    const int width = static_cast<int>(along), height = face.metrics.height;
    const int escapement = normalisedEscapement(currentFont()->request().escapement);
    // Quarter turns keep the frame parallel to the axes, so it can be filled as an exact
    // rectangle; other angles need a polygon with rounded corners.
    const bool quarter = escapement % 900 == 0;
    const Point o = toDevice({x, y});
    syncClip();

    // The frame of the text turned by the escapement about the corner.
    const double angle = escapement * M_PI / 1800.0;
    // Device y grows downwards, hence the minus sign: at 900 the line's direction is (0, -1) and
    // the cell's is (1, 0), which agrees with textFrameRect.
    const double ux = std::cos(angle), uy = -std::sin(angle);  // along the line
    const double vx = std::sin(angle), vy = std::cos(angle);   // down the cell
    auto framePolygon = [&](double a0, double a1, double c0, double c1, Point* out) {
        const double corners[4][2] = {{a0, c0}, {a1, c0}, {a1, c1}, {a0, c1}};
        for (int k = 0; k < 4; ++k)
            out[k] = Point{static_cast<int>(std::lround(o.x + corners[k][0] * ux + corners[k][1] * vx)),
                           static_cast<int>(std::lround(o.y + corners[k][0] * uy + corners[k][1] * vy))};
    };
    auto fillFrame = [&](int a0, int a1, int c0, int c1, Color color) {
        if (quarter) {
            surface_->fillRect(textFrameRect(o, a0, a1, c0, c1, escapement), solidInk(color));
        } else {
            Point corners[4];
            framePolygon(a0, a1, c0, c1, corners);
            const int four = 4;
            surface_->fillPolygon(corners, &four, 1, false, solidInk(color));
        }
    };

    // The background covers the whole cell, so it has to be painted before the glyphs.
    if (backgroundMode() == bkmode::opaque) fillFrame(0, width, 0, height, backgroundColor());
    qt::TextRun run;
    run.x = o.x;
    run.y = o.y;
    run.escapement = escapement;
    run.face = &face;
    run.bytes = bytes;
    run.count = count;
    // The run only points to the offsets, face and bytes. offsets_ is reused by the next textOut,
    // so the pointer is good for this call alone.
    run.offsets = offsets_.data();
    run.color = textColor();
    surface_->text(run);
    if (currentFont()->request().underline) {
        // The underline is placed from the cell's top: ascent 12, offset 1.4 and thickness 0.6
        // fill row 13 alone. It goes through fillFrame, so it turns with the text.
        const int top = face.metrics.ascent + static_cast<int>(std::lround(face.underlineOffset));
        const int thick = std::max(1, static_cast<int>(std::lround(face.lineThickness)));
        fillFrame(0, width, top, top + thick, textColor());
    }
    return true;
}

Extent SurfaceDisplay::textExtent(const char* text, int count) const {
    // The text is measured with the device font, then converted, so that the extent matches what
    // textOut draws. Null text gives width 0 with the usual height.
    const qt::FontFace& face = deviceFace();
    int width = 0;
    if (text) {
        // Without a positive count the text must end in a null character.
        if (count <= 0) count = static_cast<int>(std::strlen(text));
        width = qt::extentOf(face, reinterpret_cast<const unsigned char*>(text), count);
    }
    return Extent{widthToLogical(width), heightToLogical(face.metrics.height)};
}

TextMetrics SurfaceDisplay::textMetrics() const {
    const TextMetrics& m = qt::faceOf(deviceFont()).metrics;
    // In the text mode device and logical lengths agree, so the face's metrics are returned as
    // they are.
    if (mapMode() == mapmode::text) return m;
    TextMetrics l;
    l.height = heightToLogical(m.height);
    l.ascent = heightToLogical(m.ascent);
    l.descent = heightToLogical(m.descent);
    l.internalLeading = heightToLogical(m.internalLeading);
    l.externalLeading = heightToLogical(m.externalLeading);
    l.averageWidth = widthToLogical(m.averageWidth);
    l.overhang = widthToLogical(m.overhang);
    return l;
}

// --- pixels -------------------------------------------------------------------------------

bool SurfaceDisplay::transfer(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                              int sourceWidth, int sourceHeight) {
    // The shared pointer keeps the source's pixels alive during the copy. A source without pixels
    // fails even if this surface has no device.
    const std::shared_ptr<Bitmap::State> store = source.pixelStore();
    if (!store || store->image.isNull()) return false;
    if (!surface_->hasDevice()) return true;
    const Rect dest = ordered(toDevice({x, y}), toDevice({farEdge(x, width), farEdge(y, height)}));
    // The source rectangle goes through the source's own mapping, which may differ from this
    // display's.
    const Rect from = ordered(source.toDevice({sourceX, sourceY}),
                              source.toDevice({farEdge(sourceX, sourceWidth), farEdge(sourceY, sourceHeight)}));
    if (dest.isEmpty() || from.isEmpty()) return true;
    syncClip();
    const qt::TransferColors colors{source.backgroundColor(), textColor(), backgroundColor()};
    return surface_->copy(dest, *store, from, colors);
}

bool SurfaceDisplay::bitBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                            std::uint32_t operation) {
    // Unlike patBlt, negative sizes are refused here.
    if (operation != rop::srcCopy || width < 0 || height < 0) return false;
    // Both rectangles get the same logical size, yet the copy can still scale if the two displays
    // map lengths differently.
    return transfer(x, y, width, height, source, sourceX, sourceY, width, height);
}

bool SurfaceDisplay::stretchBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                                int sourceWidth, int sourceHeight, std::uint32_t operation) {
    if (operation != rop::srcCopy || width < 0 || height < 0 || sourceWidth < 0 || sourceHeight < 0) return false;
    return transfer(x, y, width, height, source, sourceX, sourceY, sourceWidth, sourceHeight);
}

bool SurfaceDisplay::pixel(int x, int y, Color* color) const {
    if (!color) return false;
    // Reading a pixel also brings the clip up to date, so the surface answers with the current
    // clip in place.
    syncClip();
    const Point d = toDevice({x, y});
    return surface_->pixel(d.x, d.y, color);
}

}  // namespace kit
