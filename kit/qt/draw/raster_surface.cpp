/*
 * Draws the kit's shapes, text and bitmap copies straight into the 32-bit pixels of a shared
 * image. Shapes are broken into horizontal spans that pass through paintSpan, which picks colour
 * or hatch, and clipSpan, which cuts them to image and clip; solid rectangles have a shorter way
 * when the clip is one rectangle or none. Text alone goes through a QPainter. The image can be
 * exchanged between calls, so the methods look it up anew each time and first check that there is
 * one. On two-colour bitmaps colours are brought to black or white before they are stored.
 */
#include "kit/qt/draw/raster_surface.h"

#include <QColor>
#include <QGlyphRun>
#include <QPainter>
#include <QPointF>

#include <algorithm>
#include <cstring>
#include <vector>

#include "kit/qt/draw/glyph_run.h"
#include "kit/qt/draw/hatches.h"
#include "kit/qt/draw/region.h"
#include "kit/qt/fonts/font_face.h"

namespace kit::qt {

namespace {

constexpr QRgb opaque(Color c) { return 0xFF000000u | (c & 0xFFFFFFu); }

// Row y from x0 up to but not including x1.
struct RowSpan {
    int y, x0, x1;
};

}  // namespace

// The pixels may be null; screenSize is what size() answers in that case.
RasterSurface::RasterSurface(std::shared_ptr<Bitmap::State> pixels, Extent screenSize)
    : pixels_(std::move(pixels)), screenSize_(screenSize) {}

// A state can exist while its image is still null, so both are tested. The methods that touch
// pixels rely on this check.
bool RasterSurface::hasDevice() const { return pixels_ && !pixels_->image.isNull(); }

Extent RasterSurface::size() const {
    if (!pixels_) return screenSize_;
    return Extent{pixels_->image.width(), pixels_->image.height()};
}

bool RasterSurface::monochrome() const { return pixels_ && pixels_->monochrome; }

Color RasterSurface::deviceColor(Color c) const { return monochrome() ? nearestMono(c) : (c & 0xFFFFFFu); }

void RasterSurface::setClip(const Region* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? qregionOf(*clip) : QRegion();
    // The clip is held twice and must change together: the span code walks clipRects_, while
    // text() and pixel() use clip_.
    clipRects_.assign(clip_.begin(), clip_.end());
}

// Cuts the span [x0, x1) of row y to the image and the clip and calls f(row, a, b) for each piece
// left, which may be none or several. The pieces are never empty and lie inside the image, so f
// writes without checks of its own. The caller must have checked hasDevice().
template <class F>
void RasterSurface::clipSpan(int y, int x0, int x1, F&& f) {
    QImage& image = pixels_->image;
    if (y < 0 || y >= image.height()) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width());
    if (x0 >= x1) return;
    // scanLine() gives the image its own copy if the data is shared, so other QImage holders keep
    // their pixels.
    QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    if (!clipped_) {
        f(row, x0, x1);
        return;
    }
    // The rectangles come in bands of equal top and bottom, bands in
    // increasing y: the first band ending at or below y is the only one
    // that can hold it.
    auto it = std::lower_bound(clipRects_.begin(), clipRects_.end(), y,
                               [](const QRect& r, int row) { return r.bottom() < row; });
    // For y = 12 and bands 0 to 9, 10 to 19 and 20 to 29, the search lands on the first rectangle
    // of the second band, and the loop ends at the third, whose top is past y.
    for (; it != clipRects_.end() && it->top() <= y; ++it) {
        // right() is the last column inside the rectangle, so one is added to get an exclusive
        // end.
        const int a = std::max(x0, it->left()), b = std::min(x1, it->right() + 1);
        if (a < b) f(row, a, b);
    }
}

void RasterSurface::paintSpan(int y, int x0, int x1, const Ink& ink) {
    if (ink.hatch < 0) {
        const QRgb c = opaque(deviceColor(ink.color));
        clipSpan(y, x0, x1, [c](QRgb* row, int a, int b) { std::fill(row + a, row + b, c); });
        return;
    }
    const QRgb fg = opaque(deviceColor(ink.color)), bg = opaque(deviceColor(ink.background));
    // The pattern is anchored to the image's corner and not to the shape, so neighbouring fills
    // join without a seam. Row 10 uses byte 2, and column 9 tests bit 0x40.
    const std::uint8_t bits = kHatches[ink.hatch][y & 7];
    const bool fillGaps = ink.opaque;
    clipSpan(y, x0, x1, [=](QRgb* row, int a, int b) {
        for (int x = a; x < b; ++x) {
            if (bits & (0x80u >> (x & 7))) row[x] = fg;
            else if (fillGaps) row[x] = bg;
        }
    });
}

void RasterSurface::fillRect(const Rect& rect, const Ink& ink) {
    if (!hasDevice() || rect.isEmpty()) return;
    // Solid ink under a simple clip takes the short way. fillSolidRects never calls back here, as
    // it uses paintSpan for a clip of several rectangles.
    if (ink.hatch < 0 && clipRects_.size() <= 1) {
        fillSolidRects(&rect, &ink.color, 1);
        return;
    }
    // Rows are cut to the image before the loop, so a rectangle far taller than the image costs no
    // idle turns.
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, pixels_->image.height());
    for (int y = top; y < bottom; ++y) paintSpan(y, rect.left, rect.right, ink);
}

// colours[i] belongs to rects[i]. They are painted in order, so a later rectangle covers an
// earlier one where they overlap.
void RasterSurface::fillSolidRects(const Rect* rects, const Color* colours, int count) {
    if (!hasDevice() || count <= 0) return;
    QImage& image = pixels_->image;
    if (clipRects_.size() > 1) {
        for (int i = 0; i < count; ++i) {
            const int top = std::max(rects[i].top, 0), bottom = std::min(rects[i].bottom, image.height());
            for (int y = top; y < bottom; ++y) paintSpan(y, rects[i].left, rects[i].right, Ink{colours[i]});
        }
        return;
    }
    // Inside one clip rectangle (or none) the image and the clip cut every
    // rectangle alike: the bounds are found once and the rows written
    // straight, so that a raster of many small cells costs a store per
    // pixel.
    int minLeft = 0, minTop = 0, maxRight = image.width(), maxBottom = image.height();
    if (clipped_) {
        // A clip without rectangles lets nothing through, unlike having no clip.
        if (clipRects_.empty()) return;
        const QRect& c = clipRects_.front();
        minLeft = std::max(minLeft, c.left()), minTop = std::max(minTop, c.top());
        maxRight = std::min(maxRight, c.right() + 1), maxBottom = std::min(maxBottom, c.bottom() + 1);
    }
    const qsizetype stride = image.bytesPerLine();
    // bits() may copy shared data, so it is called once, ahead of the loop, and the row addresses
    // are worked out from it.
    uchar* bits = image.bits();
    Color last = colours[0];
    QRgb pixel = opaque(deviceColor(last));
    for (int i = 0; i < count; ++i) {
        const Rect& r = rects[i];
        const int left = std::max(r.left, minLeft), top = std::max(r.top, minTop);
        const int right = std::min(r.right, maxRight), bottom = std::min(r.bottom, maxBottom);
        if (left >= right || top >= bottom) continue;
        // The device colour is worked out again only when the colour changes, so a run of equal
        // cells pays for it once.
        if (colours[i] != last) last = colours[i], pixel = opaque(deviceColor(last));
        for (int y = top; y < bottom; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(bits + y * stride);
            std::fill(row + left, row + right, pixel);
        }
    }
}

void RasterSurface::fillPolygon(const Point* points, const int* counts, int contours, bool winding, const Ink& ink) {
    if (!hasDevice()) return;
    // The scan is limited to the image's rows; columns, clip and hatch are dealt with as each span
    // is painted.
    scanner_.scan(points, counts, contours, winding, 0, pixels_->image.height(),
                  [&](int y, int x0, int x1) { paintSpan(y, x0, x1, ink); });
}

// There are three ways through: fill alone, a one-pixel outline found from neighbouring rows, and
// a wide band between two ellipses. The path's centre and radii are doubled values, so half pixels
// stay whole numbers.
void RasterSurface::ellipse(const EllipsePath& path, const Ink* fill, const Stroke* stroke) {
    if (!hasDevice()) return;
    const int height = pixels_->image.height();
    auto collect = [height](std::int64_t rx2, std::int64_t ry2, const EllipsePath& p) {
        // Rows are gathered from one above the image to one below it. Without those two, row 0 of
        // an ellipse that is cut by the image's top would seem to have no row above it and be
        // drawn as solid outline.
        std::vector<RowSpan> rows;
        scan::ellipse(p.cx2, p.cy2, rx2, ry2, -1, height + 1,
                      [&](int y, int x0, int x1) { rows.push_back(RowSpan{y, x0, x1}); });
        return rows;
    };
    const Ink strokeInk = stroke ? Ink{stroke->color} : Ink{};
    if (!stroke) {
        if (fill)
            scan::ellipse(path.cx2, path.cy2, path.rx2, path.ry2, 0, height,
                          [&](int y, int x0, int x1) { paintSpan(y, x0, x1, *fill); });
        return;
    }
    if (stroke->width <= 1) {
        // The ellipse widened by one half; its pixels with a neighbour
        // outside it (above, below, left or right) are the outline.
        const std::vector<RowSpan> rows = collect(path.rx2 + 1, path.ry2 + 1, path);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const RowSpan& r = rows[k];
            const bool hasAbove = k > 0 && rows[k - 1].y == r.y - 1;
            const bool hasBelow = k + 1 < rows.size() && rows[k + 1].y == r.y + 1;
            int innerLo = r.x0 + 1, innerHi = r.x1 - 1;
            if (hasAbove && hasBelow) {
                // A pixel is inside when the rows above and below cover it and it is not at its
                // own row's end. With this row 2 to 12, 4 to 10 above and 1 to 13 below (ends
                // excluded), the inside is 4 to 10, leaving 2, 3, 10 and 11 as outline.
                innerLo = std::max({innerLo, rows[k - 1].x0, rows[k + 1].x0});
                innerHi = std::min({innerHi, rows[k - 1].x1, rows[k + 1].x1});
            } else {
                innerHi = innerLo;  // a top or bottom row is all outline
            }
            if (innerLo < innerHi) {
                paintSpan(r.y, r.x0, innerLo, strokeInk);
                // The fill covers only the inside, so the gaps of a see-through hatch leave the
                // outline alone and no pixel is painted twice.
                if (fill) paintSpan(r.y, innerLo, innerHi, *fill);
                paintSpan(r.y, innerHi, r.x1, strokeInk);
            } else {
                paintSpan(r.y, r.x0, r.x1, strokeInk);
            }
        }
        return;
    }
    // The fill goes first because the inner half of the band lies over its rim.
    if (fill)
        scan::ellipse(path.cx2, path.cy2, path.rx2, path.ry2, 0, height,
                      [&](int y, int x0, int x1) { paintSpan(y, x0, x1, *fill); });
    // The band `width` across, centred on the path.
    const std::int64_t w = stroke->width;
    // Adding w to a doubled radius moves the edge out by w / 2. With rx2 = 20 and w = 4 the radii
    // are 12 and 8, a band 4 across.
    const std::vector<RowSpan> outer = collect(path.rx2 + w, path.ry2 + w, path);
    std::vector<RowSpan> inner;
    // rx2 and ry2 are the full width and height. Once the stroke is as wide as either, no hole is
    // left, and every row is painted from end to end.
    if (path.rx2 > w && path.ry2 > w) inner = collect(path.rx2 - w, path.ry2 - w, path);
    // One index serves the whole walk, which needs both lists in increasing y.
    std::size_t i = 0;
    for (const RowSpan& r : outer) {
        while (i < inner.size() && inner[i].y < r.y) ++i;
        if (i < inner.size() && inner[i].y == r.y) {
            paintSpan(r.y, r.x0, inner[i].x0, strokeInk);
            paintSpan(r.y, inner[i].x1, r.x1, strokeInk);
        } else {
            paintSpan(r.y, r.x0, r.x1, strokeInk);
        }
    }
}

void RasterSurface::thinLine(Point a, Point b, Color color) {
    if (!hasDevice()) return;
    const Ink ink{color};
    scan::thinLine(a, b, pixels_->image.width(), pixels_->image.height(),
                   [&](int y, int x0, int x1) { paintSpan(y, x0, x1, ink); });
}

void RasterSurface::wideLine(Point a, Point b, int width, Color color) {
    if (!hasDevice()) return;
    const Ink ink{color};
    scan::capsule(a, b, width, 0, pixels_->image.height(), [&](int y, int x0, int x1) { paintSpan(y, x0, x1, ink); });
}

void RasterSurface::invert(const Rect& rect) {
    if (!hasDevice() || rect.isEmpty()) return;
    const int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, pixels_->image.height());
    for (int y = top; y < bottom; ++y)
        clipSpan(y, rect.left, rect.right, [](QRgb* row, int a, int b) {
            // Only the colour bits are flipped and alpha stays full. Inverting twice gives the old
            // pixels back, and black and white turn into each other, so a two-colour bitmap stays
            // one.
            for (int x = a; x < b; ++x) row[x] ^= 0x00FFFFFFu;
        });
}

void RasterSurface::text(const TextRun& run) {
    if (!hasDevice() || !run.face || run.count <= 0 || !run.face->raw.isValid()) return;
    const FontFace& face = *run.face;
    const QGlyphRun glyphRun = glyphRunOf(run);

    QPainter painter(&pixels_->image);
    // The painter does not know the surface's clip, since spans are clipped elsewhere, so it is
    // set here for each run.
    if (clipped_) painter.setClipRegion(clip_);
    painter.setPen(QColor::fromRgb(opaque(deviceColor(run.color))));
    painter.translate(run.x, run.y);
    if (run.escapement != 0) painter.rotate(-run.escapement / 10.0);
    painter.drawGlyphRun(QPointF(0, 0), glyphRun);
    if (monochrome()) {
        // Two-colour bitmaps take whole pixels only (text is measured from
        // their bits): the glyphs' edges go to the nearer of black and white.
        const int last = run.count - 1;
        // The last glyph's offset plus its advance gives the run's length along the line.
        const int width = run.offsets[last] + face.advances[run.bytes[last]];
        // Glyphs can reach beyond their advance cells, so the area is widened by the em and two
        // pixels on each side.
        const int margin = face.em + 2;
        // Mapping through the painter's transform gives the upright box around a turned run, so
        // slanted text is covered too. It must be read before the painter ends.
        const QRect area = painter.transform()
                               .mapRect(QRect(-margin, -margin, width + 2 * margin, face.metrics.height + 2 * margin))
                               .intersected(pixels_->image.rect());
        // The painter has to let go of the image before its rows are written directly.
        painter.end();
        // Pixels already black or white, most of the area, stay as they are.
        const int left = area.left(), right = area.right();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(pixels_->image.scanLine(y));
            for (int x = left; x <= right; ++x)
                if (row[x] != 0xFFFFFFFFu && row[x] != 0xFF000000u) row[x] = opaque(nearestMono(row[x] & 0xFFFFFFu));
        }
    }
}

bool RasterSurface::copy(const Rect& dest, const Bitmap::State& source, const Rect& sourceRect,
                         const TransferColors& colors) {
    if (!hasDevice()) return false;
    const QImage* from = &source.image;
    QImage before;
    // The same state means the same bitmap. Without the copy, an overlapping move would read rows
    // it had already overwritten.
    if (&source == pixels_.get()) {
        // Copying within one bitmap reads the pixels as they were before.
        before = source.image.copy();
        from = &before;
    }
    const int sx0 = sourceRect.left, sy0 = sourceRect.top;
    const int sw = sourceRect.width(), sh = sourceRect.height();
    const int dw = dest.width(), dh = dest.height();
    const bool fromMono = source.monochrome, toMono = monochrome();
    const QRgb text = opaque(colors.destText), back = opaque(colors.destBackground);
    const Color sourceBack = colors.sourceBackground & 0xFFFFFFu;
    // Between bitmaps of one kind the colour is kept. From two colours to many, black becomes the
    // text colour and the rest the background colour. From many to two, pixels equal to the
    // source's background become white and all others black.
    auto convert = [&](QRgb p) -> QRgb {
        if (fromMono == toMono) return opaque(overWhite(p));
        if (fromMono) return (p & 0xFFFFFFu) != 0 ? back : text;
        return overWhite(p) == sourceBack ? 0xFFFFFFFFu : 0xFF000000u;
    };
    using Wide = __int128;
    const int fromW = from->width(), fromH = from->height();
    const bool unscaled = sw == dw && sh == dh && sw > 0 && sh > 0;
    // A colour bitmap made to be drawn into holds opaque pixels only, which
    // the conversion leaves as they are: its rows are copied whole.
    const bool verbatim = !fromMono && !toMono && from->format() == QImage::Format_RGB32;
    // A stretched copy takes the nearest source pixel: the one under the
    // destination pixel's centre. The source column of each destination
    // column on the device is worked out once (-1 outside the source), so
    // rows only look it up.
    const int deviceLeft = std::max(0, dest.left), deviceRight = std::min(dest.right, pixels_->image.width());
    // An empty or reversed destination also ends here, before its width is used as a divisor.
    if (deviceLeft >= deviceRight) return true;
    std::vector<int> columns;
    if (!unscaled) {
        columns.resize(static_cast<std::size_t>(deviceRight - deviceLeft));
        for (int x = deviceLeft; x < deviceRight; ++x) {
            const std::int64_t i = static_cast<std::int64_t>(x) - dest.left;
            // Three source columns over six destination columns give 0, 0, 1, 1, 2, 2: for i = 4,
            // 9 * 3 / 12 is 2.
            const Wide sx = sx0 + (static_cast<Wide>(2 * i + 1) * sw) / (2 * static_cast<Wide>(dw));
            columns[static_cast<std::size_t>(x - deviceLeft)] = sx < 0 || sx >= fromW ? -1 : static_cast<int>(sx);
        }
    }
    // Only the destination rows on the device are visited.
    const int firstRow = std::max(0, -dest.top), lastRow = std::min(dh, pixels_->image.height() - dest.top);
    // With dest.top = -3 the loop starts at j = 3, which is row 0 of the image. A height of zero
    // or less gives no turns, so the division below is never by zero.
    for (int j = firstRow; j < lastRow; ++j) {
        const Wide srow = sy0 + (static_cast<Wide>(2 * static_cast<std::int64_t>(j) + 1) * sh) / (2 * static_cast<Wide>(dh));
        // Destination rows with no source row beneath them keep their pixels.
        if (srow < 0 || srow >= fromH) continue;
        const QRgb* in = reinterpret_cast<const QRgb*>(from->constScanLine(static_cast<int>(srow)));
        clipSpan(dest.top + j, dest.left, dest.right, [&](QRgb* row, int a, int b) {
            if (unscaled) {
                // One source pixel under each destination pixel, at a fixed
                // shift: the kept drawings' copies to their panes take this
                // way at every repaint, so it spares the division.
                const std::int64_t shift = static_cast<std::int64_t>(sx0) - dest.left;
                // The limits keep x + shift inside the source row. With sx0 = 5 and dest.left = 20
                // the shift is -15: column 20 reads source column 5, and nothing left of column 15
                // is read.
                const int lo = static_cast<int>(std::max<std::int64_t>(a, -shift));
                const int hi = static_cast<int>(std::min<std::int64_t>(b, fromW - shift));
                // The test on lo and hi matters for memcpy, as a negative count would turn into a
                // huge size; the loop simply would not run.
                if (verbatim && lo < hi)
                    std::memcpy(row + lo, in + lo + shift, static_cast<std::size_t>(hi - lo) * sizeof(QRgb));
                else
                    for (int x = lo; x < hi; ++x) row[x] = convert(in[x + shift]);
                return;
            }
            // Moved back by deviceLeft so that it can be indexed by image column. clipSpan keeps x
            // between deviceLeft and deviceRight, within the table.
            const int* column = columns.data() - deviceLeft;
            for (int x = a; x < b; ++x)
                if (column[x] >= 0) row[x] = convert(in[column[x]]);
        });
    }
    return true;
}

bool RasterSurface::pixel(int x, int y, Color* color) const {
    // When the pixel lies outside the image or the clip, *color is not written, so the caller must
    // look at the result first.
    if (!hasDevice() || !pixels_->image.valid(x, y)) return false;
    if (clipped_ && !clip_.contains(QPoint(x, y))) return false;
    *color = overWhite(pixels_->image.pixel(x, y));
    return true;
}

}  // namespace kit::qt
