/*
 * Draws the kit's shapes, text and bitmaps through a QPainter lent to it between begin() and
 * end(); outside that span the drawing calls return without effect. Filled shapes become painter
 * paths and meet in fillPath, which chooses between a solid colour and a hatch. Hatches come from
 * a table found once by trial drawing. The clip is kept in members rather than only on the
 * painter, so applyState can set it again for each new painter or page. Bitmap copies are cut to
 * the source pixels they need, and the painter does the stretching.
 */
#include "kit/qt/draw/painter_surface.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cstring>

#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/draw/glyph_run.h"
#include "kit/qt/draw/hatches.h"
#include "kit/qt/draw/region.h"

namespace kit::qt {

namespace {

// The low 24 bits are taken as red, green and blue and the top byte is replaced by full alpha:
// 0x00123456 becomes 0xFF123456.
QColor colorOf(Color c) { return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | (c & 0xFFFFFFu))); }

// A hatch as Qt draws it: the pattern and the brush origin that give the
// kit's cell. Found by drawing each of Qt's patterns at each origin and
// comparing pixels, since Qt's names for the diagonals do not say which way
// they run on a device whose y grows downward.
struct QtHatch {
    Qt::BrushStyle style = Qt::SolidPattern;
    QPoint origin;
};

// Tells whether the style at this origin paints exactly the given 8 by 8 cell. The cell is eight
// bytes, one a row from the top, with the highest bit as the leftmost pixel.
bool drawsCell(Qt::BrushStyle style, QPoint origin, const std::uint8_t* cell) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setBrushOrigin(origin);
    painter.fillRect(QRect(0, 0, 8, 8), QBrush(Qt::black, style));
    painter.end();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The fill is black on white, so the red channel alone tells ink from ground. Column 0
            // is held against bit 0x80 and column 7 against 0x01.
            const bool ink = qRed(image.pixel(x, y)) < 128;
            if (ink != ((cell[y] & (0x80u >> x)) != 0)) return false;
        }
    return true;
}

// The table is built at the first call and kept. Each hatch tries six styles at 64 origins, at
// most 384 trial drawings, and takes the first match.
const std::array<QtHatch, 6>& qtHatches() {
    static const std::array<QtHatch, 6> hatches = [] {
        std::array<QtHatch, 6> out;
        constexpr Qt::BrushStyle styles[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                             Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        for (int h = 0; h < 6; ++h) {
            // NoBrush marks a hatch not yet found. The origin loops test for it, so after a match
            // the remaining styles are passed over without drawing.
            out[h].style = Qt::NoBrush;
            for (Qt::BrushStyle style : styles)
                for (int oy = 0; oy < 8 && out[h].style == Qt::NoBrush; ++oy)
                    for (int ox = 0; ox < 8 && out[h].style == Qt::NoBrush; ++ox)
                        if (drawsCell(style, QPoint(ox, oy), kHatches[h])) out[h] = QtHatch{style, QPoint(ox, oy)};
            // With no exact match the style of the same index stands in at origin (0, 0), so
            // fillPath gets a real pattern in any case. This ties the order of styles to that of
            // kHatches.
            if (out[h].style == Qt::NoBrush) out[h] = QtHatch{styles[h], QPoint()};
        }
        return out;
    }();
    return hatches;
}

QPointF centre(Point p) { return QPointF(p.x + 0.5, p.y + 0.5); }

}  // namespace

// The painter is borrowed, not owned. A clip set before this call is kept in the members and takes
// effect here.
void PainterSurface::begin(QPainter* painter) {
    painter_ = painter;
    applyState();
}

// The clip members are not reset, so a clip set on the previous page stays in force on this one.
void PainterSurface::newPage() { applyState(); }

void PainterSurface::applyState() {
    if (!painter_) return;
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Clipping is switched off explicitly in the other case, since the painter may still hold an
    // earlier clip.
    if (clipped_) painter_->setClipRegion(clip_);
    else painter_->setClipping(false);
}

void PainterSurface::setClip(const Region* clip) {
    // An empty clip_ alone could not tell "no clip" from a region that lets nothing through, so
    // clipped_ records which it is.
    clipped_ = clip != nullptr;
    clip_ = clip ? qregionOf(*clip) : QRegion();
    applyState();
}

// Callers have checked painter_ already. A negative hatch means solid; other values index the
// table of six, so they must be 0 to 5.
void PainterSurface::fillPath(const QPainterPath& path, const Ink& ink) {
    if (ink.hatch < 0) {
        painter_->fillPath(path, colorOf(ink.color));
        return;
    }
    // A pattern brush paints only its ink pixels, so the gaps of an opaque hatch are laid down
    // first. Otherwise the gaps show what was there before.
    if (ink.opaque) painter_->fillPath(path, colorOf(ink.background));
    const QtHatch& hatch = qtHatches()[static_cast<std::size_t>(ink.hatch)];
    painter_->setBrushOrigin(hatch.origin);
    painter_->fillPath(path, QBrush(colorOf(ink.color), hatch.style));
}

void PainterSurface::fillRect(const Rect& rect, const Ink& ink) {
    if (!painter_ || rect.isEmpty()) return;
    QPainterPath path;
    path.addRect(QRectF(rect.left, rect.top, rect.width(), rect.height()));
    fillPath(path, ink);
}

void PainterSurface::fillPolygon(const Point* points, const int* counts, int contours, bool winding, const Ink& ink) {
    if (!painter_) return;
    QPainterPath path;
    path.setFillRule(winding ? Qt::WindingFill : Qt::OddEvenFill);
    // The contours lie end to end in points, and at is moved on before c changes. Counts of 4 and
    // 3 read points 0 to 3, then 4 to 6. All go into one path so that the fill rule can make holes
    // where they overlap.
    for (int c = 0, at = 0; c < contours; at += counts[c], ++c) {
        QPolygonF polygon;
        for (int i = 0; i < counts[c]; ++i) polygon << centre(points[at + i]);
        path.addPolygon(polygon);
        path.closeSubpath();
    }
    fillPath(path, ink);
}

void PainterSurface::ellipse(const EllipsePath& path, const Ink* fill, const Stroke* stroke) {
    if (!painter_) return;
    // The path comes in doubled coordinates: cx2 = 7 and rx2 = 7 give centre 4.0 and radius 3.5,
    // an ellipse from 0.5 to 7.5, the centres of pixels 0 and 7.
    const QPointF c(path.cx2 / 2.0 + 0.5, path.cy2 / 2.0 + 0.5);
    const double rx = path.rx2 / 2.0, ry = path.ry2 / 2.0;
    if (fill) {
        QPainterPath area;
        area.addEllipse(c, rx, ry);
        fillPath(area, *fill);
    }
    if (stroke) {
        // wideLine may have left a brush on the painter, which would fill the ellipse over.
        painter_->setBrush(Qt::NoBrush);
        painter_->setPen(QPen(colorOf(stroke->color), std::max(1, stroke->width)));
        painter_->drawEllipse(c, rx, ry);
    }
}

void PainterSurface::thinLine(Point a, Point b, Color color) {
    // Equal ends draw nothing, which also keeps the length below from being a zero divisor.
    if (!painter_ || a == b) return;
    // From the first pixel's near edge to the last pixel's near edge: the
    // end pixel is left out.
    const QPointF from = centre(a), to = centre(b);
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    const QPointF half = d / length * 0.5;
    // Flat caps stop the line exactly at its ends. From x = 2 to x = 5 it runs from 2.0 to 5.0 and
    // covers pixels 2, 3 and 4.
    painter_->setPen(QPen(colorOf(color), 1.0, Qt::SolidLine, Qt::FlatCap));
    painter_->drawLine(from - half, to - half);
}

void PainterSurface::wideLine(Point a, Point b, int width, Color color) {
    if (!painter_) return;
    // A band of w pixels has w / 2 of them before its path and the rest after:
    // its middle is a pixel's centre for odd widths and its edge for even ones.
    const double shift = width % 2 ? 0.5 : 0.0;
    // At x = 10 a width of 3 is centred on 10.5 and covers pixels 9 to 11; a width of 4 is centred
    // on 10 and covers 8 to 11.
    const QPointF from(a.x + shift, a.y + shift), to(b.x + shift, b.y + shift);
    if (a == b) {
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(colorOf(color));
        painter_->drawEllipse(from, width / 2.0, width / 2.0);
        return;
    }
    painter_->setPen(QPen(colorOf(color), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_->drawLine(from, to);
}

void PainterSurface::invert(const Rect&) {}

void PainterSurface::text(const TextRun& run) {
    if (!painter_ || !run.face || run.count <= 0 || !run.face->raw.isValid()) return;
    const QGlyphRun glyphs = glyphRunOf(run);
    // The shift and turn below must not reach later drawing, so the painter's state is put back
    // afterwards.
    painter_->save();
    painter_->setPen(colorOf(run.color));
    painter_->translate(run.x, run.y);
    // Escapement counts tenths of a degree counterclockwise, while the painter turns clockwise:
    // 900 becomes -90 and the text runs upward. Shifting first makes the run turn about its own
    // corner.
    if (run.escapement != 0) painter_->rotate(-run.escapement / 10.0);
    painter_->drawGlyphRun(QPointF(0, 0), glyphs);
    painter_->restore();
}

namespace {

// The first i in [0, n) with f(i) true, for f false then true; n when none.
template <class F>
std::int64_t firstTrue(std::int64_t n, F&& f) {
    // f is false below lo and true from hi on. With n zero or less f is never called, so copy does
    // not divide by an empty destination's size.
    std::int64_t lo = 0, hi = n;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo) / 2;
        if (f(mid)) hi = mid;
        else lo = mid + 1;
    }
    return lo;
}

}  // namespace

bool PainterSurface::copy(const Rect& dest, const Bitmap::State& source, const Rect& sourceRect,
                          const TransferColors& colors) {
    if (!painter_) return false;
    const QImage& from = source.image;
    const std::int64_t dw = dest.width(), dh = dest.height(), sw = sourceRect.width(), sh = sourceRect.height();
    // The nearest source pixel of destination pixel i: the one under its
    // centre. Only the destination pixels whose source lies in the bitmap
    // are drawn.
    auto sx = [&](std::int64_t i) { return sourceRect.left + ((2 * i + 1) * sw) / (2 * dw); };
    auto sy = [&](std::int64_t j) { return sourceRect.top + ((2 * j + 1) * sh) / (2 * dh); };
    // The searches need sx and sy not to fall as the index grows. With a source left of -2, both
    // widths 10 and a bitmap 5 wide, sx(i) is i - 2, so i0 is 2 and i1 is 7.
    const std::int64_t i0 = firstTrue(dw, [&](std::int64_t i) { return sx(i) >= 0; });
    const std::int64_t i1 = firstTrue(dw, [&](std::int64_t i) { return sx(i) >= from.width(); });
    const std::int64_t j0 = firstTrue(dh, [&](std::int64_t j) { return sy(j) >= 0; });
    const std::int64_t j1 = firstTrue(dh, [&](std::int64_t j) { return sy(j) >= from.height(); });
    // A copy that misses the bitmap has nothing to draw and still counts as done.
    if (i0 >= i1 || j0 >= j1) return true;
    // Only the source columns and rows in use are taken. The check above makes i1 - 1 and j1 - 1
    // valid indices.
    const int x0 = static_cast<int>(sx(i0)), x1 = static_cast<int>(sx(i1 - 1)) + 1;
    const int y0 = static_cast<int>(sy(j0)), y1 = static_cast<int>(sy(j1 - 1)) + 1;
    QImage part(x1 - x0, y1 - y0, QImage::Format_RGB32);
    if (part.isNull()) return false;
    const QRgb text = 0xFF000000u | colors.destText, back = 0xFF000000u | colors.destBackground;
    for (int y = y0; y < y1; ++y) {
        // Rows are read as 32-bit pixels, so the source image must be in such a format.
        const QRgb* in = reinterpret_cast<const QRgb*>(from.constScanLine(y)) + x0;
        QRgb* out = reinterpret_cast<QRgb*>(part.scanLine(y - y0));
        for (int x = 0; x < x1 - x0; ++x)
            out[x] = source.monochrome ? ((in[x] & 0xFFFFFFu) != 0 ? back : text) : 0xFF000000u | overWhite(in[x]);
    }
    // The part keeps the source's resolution and the painter stretches it, so an enlarged picture
    // costs no more memory than its source pixels.
    painter_->drawImage(QRectF(static_cast<double>(dest.left + i0), static_cast<double>(dest.top + j0),
                               static_cast<double>(i1 - i0), static_cast<double>(j1 - j0)),
                        part);
    return true;
}

bool PainterSurface::pixel(int, int, Color*) const { return false; }

}  // namespace kit::qt
