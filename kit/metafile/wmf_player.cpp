/*
 * Plays the records of a Windows metafile onto a Display, in the display's present mapping or
 * fitted to a rectangle. Both entry points check the bytes first, then a Player walks the records:
 * state records change the display itself, create records fill a table of objects that later
 * records name by slot number, and drawing records become display calls. Mapping, clip, pen, brush
 * and font thus live in the display, while the player keeps the object table, text alignment, save
 * depth and starting clip. The display's state is saved before the first record and restored after
 * the last.
 */
#include "wmf_player.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include "kit/draw/dib.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "wmf_records.h"

namespace kit {

namespace {

using F = WmfFunction;

// Raster operations met in metafiles besides those displays draw.
constexpr std::uint32_t kBlackness = 0x00000042, kWhiteness = 0x00FF0062;

// Text alignment flags.
constexpr int kUpdateCp = 1, kHorizontal = 6, kRight = 2, kCenter = 6, kVertical = 24, kBottom = 8, kBaseline = 24;
// ExtTextOut options.
constexpr int kOpaque = 2, kClipped = 4;

// A colour reference holds red in its lowest byte, then green, then blue; the top byte is ignored.
// 0x000080FF gives red 255, green 128, blue 0.
Color colourOf(std::uint32_t ref) {
    return rgb(static_cast<int>(ref & 0xFF), static_cast<int>((ref >> 8) & 0xFF), static_cast<int>((ref >> 16) & 0xFF));
}

// Zero counts as positive, so a zero extent never turns axisSigns' result into 0.
int sign(int v) { return v < 0 ? -1 : 1; }

// Whether logical x and y grow rightward and downward on the device (+1)
// or the other way (-1).
Point axisSigns(const Display& d) {
    switch (d.mapMode()) {
    case mapmode::text: return {1, 1};
    case mapmode::isotropic:
    case mapmode::anisotropic:
        // An axis is reversed when exactly one of its two extents is negative: viewport height
        // -100 with window height 1000 gives -1, while two negative extents cancel out.
        return {sign(d.viewportExt().cx) * sign(d.windowExt().cx), sign(d.viewportExt().cy) * sign(d.windowExt().cy)};
    default: return {1, -1};
    }
}

// A rectangle in logical units whose corners lie in the device's order
// (left of right and above bottom on the device), so that it fills.
Rect deviceOrdered(const Display& d, Rect r) {
    // The corners are compared after mapping because the logical numbers alone don't tell which is
    // left or above. With y growing upward, top 0 and bottom 100 come back as top 100 and bottom
    // 0.
    const Point a = d.toDevice({r.left, r.top}), b = d.toDevice({r.right, r.bottom});
    if (a.x > b.x) std::swap(r.left, r.right);
    if (a.y > b.y) std::swap(r.top, r.bottom);
    return r;
}

// What a slot of the object table holds.
struct Object {
    // none marks a free slot. other marks a slot that is taken but can't be selected: an object
    // whose create record isn't played, or a font that could not be made.
    enum class Kind { none, pen, brush, font, region, other };
    explicit Object(Kind k = Kind::none) : kind(k) {}
    Kind kind;
    Pen pen;
    Brush brush;
    // Borrowed: the player's fonts_ owns the font, so emptying or reusing the slot doesn't destroy
    // it.
    const Font* font = nullptr;
    std::vector<Rect> region;  // logical units
};

// Plays one metafile on one display. The display's own state serves as the metafile's device
// context, so records take effect at once and in order, and helpers that change the mapping or
// clip for their own needs must put it back before the next record.
class Player {
public:
    // The table's size is fixed here from the checked header and never grows. The starting clip is
    // copied, since the display's own clip changes while the metafile plays.
    Player(Display& d, const WmfHeader& header) : d_(d), objects_(header.objects) {
        if (const Region* clip = d.clipRegion()) startClip_ = *clip;
    }

    void play(const Metafile& m) {
        // The level returned here is what absolute RestoreDC numbers are counted from, and what
        // the last step goes back to.
        base_ = d_.saveState();
        WmfRecords records(m);
        WmfRecord r;
        while (records.next(&r)) {
            const WmfRecordInfo* info = wmfRecordInfo(r.function);
            if (!info) continue;  // unknown: skipped by its size
            if (!info->played) {
                // Create records carry no slot number: the reader must hand out slots just as the
                // writer did. Skipping this one without taking a slot would shift the numbers of
                // later objects, and SelectObject would pick the wrong ones.
                if (info->creates) take(Object(Object::Kind::other));
                continue;
            }
            record(r);
        }
        // Going back to base_ also drops saves the metafile made and never restored. It happens
        // while fonts_ is still alive, so the display is off the metafile's fonts before they are
        // destroyed.
        d_.restoreState(base_);
    }

private:
    // --- objects ------------------------------------------------------------------
    void take(Object object) {
        // The lowest free slot; a full table drops the object, as Windows does.
        for (Object& slot : objects_)
            if (slot.kind == Object::Kind::none) {
                slot = std::move(object);
                return;
            }
    }

    // Null for an index outside the table or a free slot, so callers must test the result. The
    // pointer is into objects_ and shows the new contents once the slot is reused.
    Object* at(std::uint16_t index) {
        if (index >= objects_.size() || objects_[index].kind == Object::Kind::none) return nullptr;
        return &objects_[index];
    }

    void createPen(const WmfRecord& r) {
        Object o{Object::Kind::pen};
        // Words are style, width x, width y (not used) and the colour in words 3 and 4. The low
        // four bits hold the line style; styles other than null are drawn solid, so dashes and
        // dots are not kept.
        const int style = r.u16(0) & 0x0F;
        o.pen = style == penstyle::null ? Pen::null() : Pen::solid(colourOf(r.u32(3)), std::abs(int{r.i16(1)}));
        take(std::move(o));
    }

    void createBrush(const WmfRecord& r) {
        Object o{Object::Kind::brush};
        const int style = r.u16(0);
        const Color colour = colourOf(r.u32(1));
        const int hatch = r.u16(3);
        // Style 1 is the null brush and style 2 a hatched one with hatches 0 to 5. Other styles,
        // and a hatch number above 5, fall back to a solid brush of the record's colour.
        if (style == 1) o.brush = Brush::null();
        else if (style == 2 && hatch <= 5) o.brush = Brush::hatched(hatch, colour);
        else o.brush = Brush::solid(colour);
        take(std::move(o));
    }

    void createFont(const WmfRecord& r) {
        FontRequest request;
        // The words follow LOGFONT's layout, where byte-sized fields share a word: word 5 holds
        // italic in its low byte and underline in its high byte, and the character set is the high
        // byte of word 6. Width, orientation and strikeout are not passed on.
        request.height = r.i16(0);
        request.escapement = r.i16(2);
        // An unset weight, 0 or less, becomes 400, the normal weight.
        request.weight = r.i16(4) <= 0 ? 400 : r.i16(4);
        request.italic = (r.u16(5) & 0xFF) != 0;
        request.underline = (r.u16(5) >> 8) != 0;
        request.charSet = r.u16(6) >> 8;
        request.pitchAndFamily = r.u16(8) >> 8;
        const std::uint8_t* face = r.bytesFrom(9);
        // The face name takes at most 32 bytes and may end at the record's end without a zero, so
        // the scan is bounded by both limits.
        const std::size_t room = std::min<std::size_t>(r.byteCountFrom(9), 32);
        std::size_t length = 0;
        while (length < room && face[length] != 0) ++length;
        request.face.assign(reinterpret_cast<const char*>(face), length);
        std::unique_ptr<Font> font = Font::create(request);
        Object o{Object::Kind::font};
        o.font = font.get();
        // Ownership moves to fonts_, and the object keeps the bare pointer taken just before. A
        // font that could not be made still takes its slot as other, so the numbering holds and
        // selecting it leaves the current font alone.
        if (font) fonts_.push_back(std::move(font));
        else o.kind = Object::Kind::other;
        take(std::move(o));
    }

    void createRegion(const WmfRecord& r) {
        Object o{Object::Kind::region};
        // Scans from word 11: a count of edges, top, bottom, the edges, the
        // count again; no scan is read past the record.
        std::size_t at = 11;
        // The declared count of scans is only an upper limit; the loop also stops once a scan's
        // first three words would not fit.
        const std::size_t scans = r.u16(7);
        for (std::size_t s = 0; s < scans && at + 3 <= r.paramWords; ++s) {
            const std::size_t edges = r.u16(at);
            const int top = r.i16(at + 1), bottom = r.i16(at + 2);
            if (at + 3 + edges > r.paramWords) break;
            for (std::size_t e = 0; e + 1 < edges; e += 2)
                o.region.push_back(Rect{r.i16(at + 3 + e), top, r.i16(at + 4 + e), bottom});
            // Four words besides the edges: the count, top, bottom and the repeated count. A scan
            // with 2 edges at word 11 has its left and right in words 14 and 15, and the next scan
            // starts at word 17.
            at += 4 + edges;
        }
        take(std::move(o));
    }

    void select(std::uint16_t index) {
        Object* o = at(index);
        if (!o) return;
        // The kind of object decides which part of the display's state changes. A free slot, an
        // index out of range or an object of kind other leaves the display as it is.
        switch (o->kind) {
        case Object::Kind::pen: d_.replacePen(o->pen); break;
        case Object::Kind::brush: d_.replaceBrush(o->brush); break;
        case Object::Kind::font: d_.replaceFont(o->font); break;
        case Object::Kind::region: selectClip(o->region); break;
        default: break;
        }
    }

    // --- clipping ---------------------------------------------------------------------
    void selectClip(const std::vector<Rect>& logical) {
        // The region's logical rectangles are mapped now, with the mapping in force at selection,
        // so the same region selected again after a mapping change covers other pixels. The
        // corners are sorted because the mapping may reverse an axis.
        Region clip;
        for (const Rect& r : logical) {
            const Point a = d_.toDevice({r.left, r.top}), b = d_.toDevice({r.right, r.bottom});
            clip = clip.united(Region(Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}));
        }
        // A metafile's clip replaces its previous one but must not reach beyond the clip the
        // caller had set, hence the intersection with the starting clip.
        if (startClip_) clip = clip.intersected(*startClip_);
        d_.selectClipRegion(&clip);
    }

    Region currentClip() const {
        // In device pixels. Without a clip the whole surface stands in for it, so that callers can
        // do region arithmetic either way.
        if (const Region* clip = d_.clipRegion()) return *clip;
        const Extent s = d_.size();
        return Region(Rect{0, 0, s.cx, s.cy});
    }

    void excludeClip(const WmfRecord& r) {
        const Point a = d_.toDevice({r.i16(3), r.i16(2)}), b = d_.toDevice({r.i16(1), r.i16(0)});
        const Region hole(Rect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
        const Region clip = currentClip();
        // Exclusive or acts as subtraction only when the second region lies inside the first, so
        // the hole is cut to the clip beforehand. With a clip from 0 to 100 and a hole from 80 to
        // 120, 0 to 80 remains; using the hole directly would add 100 to 120.
        const Region rest = clip.xored(clip.intersected(hole));
        d_.selectClipRegion(&rest);
    }

    // --- shapes -----------------------------------------------------------------------
    // Device pixels filled with the current brush (its hatch kept on the
    // device's grid), inside the clip.
    void fillDeviceRegion(const Region& area) {
        // The text mapping with both origins at 0 makes logical units equal device pixels, so the
        // region's bounds can be passed to fillRect and the clip gives the shape. The saved level
        // brings back the mapping and the clip.
        const int level = d_.saveState();
        const Region clip = area.intersected(currentClip());
        d_.setMapMode(mapmode::text);
        d_.setWindowOrg(0, 0);
        d_.setViewportOrg(0, 0);
        d_.selectClipRegion(&clip);
        d_.fillRect(clip.bounds(), d_.currentBrush());
        d_.restoreState(level);
    }

    void polyline(const std::vector<Point>& points) {
        if (points.size() < 2) return;
        // lineTo draws from the current position and moves it, while a Polyline record must leave
        // it alone for a later LineTo, so the position is put back at the end.
        const Point position = d_.position();
        d_.moveTo(points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) d_.lineTo(points[i].x, points[i].y);
        d_.moveTo(position.x, position.y);
    }

    std::vector<Point> points(const WmfRecord& r, std::size_t first, std::size_t count) const {
        // Each point is two words, x before y. Words past the record's end read as 0, so a count
        // that is too large gives points at the origin, not a read out of bounds.
        std::vector<Point> out(count);
        for (std::size_t i = 0; i < count; ++i) out[i] = Point{r.i16(first + 2 * i), r.i16(first + 2 * i + 1)};
        return out;
    }

    void polyPolygon(const WmfRecord& r) {
        const std::size_t polygons = r.u16(0);
        // The point counts come first, then the points of all the polygons in one run. With counts
        // 4 and 3, the first polygon's points start at word 3 and the second's at word 11, ending
        // before word 17.
        std::size_t at = 1 + polygons;
        std::vector<std::vector<Point>> shapes;
        for (std::size_t i = 0; i < polygons; ++i) {
            const std::size_t n = static_cast<std::size_t>(std::max<int>(0, r.i16(1 + i)));
            // A polygon that would run past the record ends the reading; those read before it are
            // still drawn.
            if (at + 2 * n > r.paramWords) break;
            shapes.push_back(points(r, at, n));
            at += 2 * n;
        }
        if (!d_.currentBrush().isNull()) {
            // Even-odd over all the polygons is the exclusive or of each one's
            // pixels; winding is taken as their union.
            const bool winding = d_.polyFillMode() == polyfill::winding;
            // The fill is one region for all the shapes, since filling them one at a time would
            // paint over the holes. It is built in device pixels, where the hatch grid and the
            // clip also live.
            Region area;
            for (const std::vector<Point>& shape : shapes) {
                std::vector<Point> device(shape.size());
                for (std::size_t i = 0; i < shape.size(); ++i) device[i] = d_.toDevice(shape[i]);
                const Region one = Region::polygon(device.data(), static_cast<int>(device.size()), d_.polyFillMode());
                area = winding ? area.united(one) : area.xored(one);
            }
            fillDeviceRegion(area);
        }
        if (!d_.currentPen().isNull()) {
            // The inside is already filled, so each outline is drawn with a null brush; otherwise
            // polygon would fill the holes again. The metafile's brush is put back afterwards.
            const Brush brush = d_.replaceBrush(Brush::null());
            for (const std::vector<Point>& shape : shapes)
                if (shape.size() >= 2) d_.polygon(shape);
            d_.replaceBrush(brush);
        }
    }

    // Points along the ellipse in the box from the direction of `from` to
    // that of `to`, counter-clockwise as seen on the device (the whole
    // ellipse when the two directions agree).
    std::vector<Point> arc(Rect box, Point from, Point to) const {
        const double cx = (static_cast<double>(box.left) + box.right) / 2, cy = (static_cast<double>(box.top) + box.bottom) / 2;
        const double rx = std::fabs(static_cast<double>(box.right) - box.left) / 2;
        const double ry = std::fabs(static_cast<double>(box.bottom) - box.top) / 2;
        if (rx < 0.5 || ry < 0.5) return {};
        const Point s = axisSigns(d_);
        // Offsets are divided by the radii, so the result is the ellipse's parameter and not the
        // plain angle, and the axis signs make it grow counter-clockwise on the device. In text
        // mode with the box 0, 0, 100, 50, the point (100, 25) gives 0 and (50, 0) gives a quarter
        // turn.
        auto angle = [&](Point p) { return std::atan2(-s.y * (p.y - cy) / ry, s.x * (p.x - cx) / rx); };
        const double start = angle(from);
        double end = angle(to);
        // The end must lie after the start for the curve to run counter-clockwise. Start at a
        // quarter turn and end at 0 becomes three quarters of the ellipse, and equal angles become
        // a full turn.
        if (end <= start) end += 2 * M_PI;
        const double perimeter = M_PI * (std::abs(d_.widthToDevice(static_cast<int>(rx))) +
                                         std::abs(d_.heightToDevice(static_cast<int>(ry))));
        // Aims at a segment for about 3 device pixels of curve. Radii of 100 pixels give a
        // perimeter near 628 and 209 segments for the whole ellipse, so a quarter gets 53. The
        // limits keep tiny ellipses round and huge ones affordable.
        const int whole = std::clamp(static_cast<int>(perimeter / 3), 16, 720);
        const int steps = std::max(2, static_cast<int>(std::ceil((end - start) / (2 * M_PI) * whole)));
        std::vector<Point> out;
        for (int i = 0; i <= steps; ++i) {
            const double t = start + (end - start) * i / steps;
            out.push_back(Point{static_cast<int>(std::lround(cx + s.x * rx * std::cos(t))),
                                static_cast<int>(std::lround(cy - s.y * ry * std::sin(t)))});
        }
        return out;
    }

    void arcRecord(const WmfRecord& r) {
        // The words run backwards: end point in 0 and 1, start point in 2 and 3, then bottom,
        // right, top and left, with y before x in each pair.
        const Rect box{r.i16(7), r.i16(6), r.i16(5), r.i16(4)};
        std::vector<Point> curve = arc(box, Point{r.i16(3), r.i16(2)}, Point{r.i16(1), r.i16(0)});
        if (curve.size() < 2) return;
        switch (static_cast<F>(r.function)) {
        case F::Arc: polyline(curve); break;
        case F::Pie:
            // The centre as a last point makes the closed polygon run along both radii. A chord
            // has no such point, so closing it gives the straight edge between the arc's ends.
            curve.push_back(Point{static_cast<int>((static_cast<std::int64_t>(box.left) + box.right) / 2),
                                  static_cast<int>((static_cast<std::int64_t>(box.top) + box.bottom) / 2)});
            d_.polygon(curve);
            break;
        default: d_.polygon(curve); break;  // a chord
        }
    }

    void roundRect(const WmfRecord& r) {
        const int left = std::min(r.i16(5), r.i16(3)), right = std::max(r.i16(5), r.i16(3));
        const int top = std::min(r.i16(4), r.i16(2)), bottom = std::max(r.i16(4), r.i16(2));
        // The corner ellipse can't be larger than the box, so the corners meet at most in the
        // middle. An ellipse under 2 units either way has no visible curve, and a plain rectangle
        // is drawn.
        const int w = std::min(std::abs(int{r.i16(1)}), right - left), h = std::min(std::abs(int{r.i16(0)}), bottom - top);
        if (w < 2 || h < 2) {
            d_.rectangle(left, top, right, bottom);
            return;
        }
        // The four corners, each a quarter of a w x h ellipse, round the box.
        const double a = w / 2.0, b = h / 2.0;
        // The centres are in the order in which t passes the quarters, so the four arcs join into
        // one outline and polygon supplies the straight sides between them.
        const double cx[4] = {right - a, left + a, left + a, right - a};
        const double cy[4] = {top + b, top + b, bottom - b, bottom - b};
        const double perimeter = M_PI * (std::abs(d_.widthToDevice(w)) + std::abs(d_.heightToDevice(h))) / 2;
        // The whole ellipse's perimeter over 12 is a quarter of it in steps of about 3 pixels: a
        // 40 by 40 pixel ellipse has a perimeter near 125, which gives 10 steps a corner.
        const int steps = std::clamp(static_cast<int>(perimeter / 12), 2, 180);
        std::vector<Point> outline;
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i <= steps; ++i) {
                const double t = (k + static_cast<double>(i) / steps) * M_PI / 2;
                outline.push_back(Point{static_cast<int>(std::lround(cx[k] + a * std::cos(t))),
                                        static_cast<int>(std::lround(cy[k] - b * std::sin(t)))});
            }
        d_.polygon(outline);
    }

    void setPixel(const WmfRecord& r) {
        // The point is mapped before the mapping is changed, then one device pixel is filled.
        // Filling one logical unit instead would cover more or less than a pixel, depending on the
        // scale.
        const Point p = d_.toDevice({r.i16(3), r.i16(2)});
        const int level = d_.saveState();
        d_.setMapMode(mapmode::text);
        d_.setWindowOrg(0, 0);
        d_.setViewportOrg(0, 0);
        d_.fillRect(Rect{p.x, p.y, p.x + 1, p.y + 1}, Brush::solid(colourOf(r.u32(0))));
        d_.restoreState(level);
    }

    // A block operation without a bitmap.
    void pattern(std::uint32_t operation, int x, int y, int width, int height) {
        // Black and white need no brush from the metafile, so they become solid fills, with the
        // rectangle put in device order because width or height may be negative. Operations not
        // named here draw nothing.
        if (operation == rop::patCopy || operation == rop::dstInvert) {
            d_.patBlt(x, y, width, height, operation);
        } else if (operation == kBlackness || operation == kWhiteness) {
            const Rect r = deviceOrdered(d_, Rect{x, y, x + width, y + height});
            d_.fillRect(r, Brush::solid(operation == kBlackness ? 0x000000 : 0xFFFFFF));
        }
    }

    // --- text -----------------------------------------------------------------------------
    void text(int x, int y, const std::uint8_t* bytes, int count, int options, const Rect* box,
              const std::vector<int>* advances) {
        // The background box comes before the test of the count, because ExtTextOut with an empty
        // string is a common way to fill a rectangle.
        if (box && (options & kOpaque)) d_.fillRect(deviceOrdered(d_, *box), Brush::solid(d_.backgroundColor()));
        if (count <= 0) return;
        const char* chars = reinterpret_cast<const char*>(bytes);
        // With this flag the record's own x and y are ignored and the text starts at the current
        // position, which is moved on at the end.
        if (align_ & kUpdateCp) {
            x = d_.position().x;
            y = d_.position().y;
        }
        // The width, in logical units, serves both the alignment and the move of the current
        // position, so given advances must count here as they do in the drawing.
        int width = 0;
        if (advances)
            for (int a : *advances) width += a;
        else
            width = d_.textExtent(chars, count).cx;
        Point corner{x, y};
        if ((align_ & (kHorizontal | kVertical)) != 0) {
            // The reference point moved to the cell's top-left corner, on the
            // device and turned with the text.
            const TextMetrics m = d_.textMetrics();
            const int escapement = d_.currentFont() ? d_.currentFont()->request().escapement : 0;
            const double angle = escapement * M_PI / 1800.0;
            // The flags are compared under their mask, not tested bit by bit, because centre (6)
            // contains the bit of right (2) and baseline (24) that of bottom (8).
            const double along = (align_ & kHorizontal) == kCenter  ? -d_.widthToDevice(width) / 2.0
                                 : (align_ & kHorizontal) == kRight ? -d_.widthToDevice(width)
                                                                    : 0.0;
            const double down = (align_ & kVertical) == kBaseline ? -d_.heightToDevice(m.ascent)
                                : (align_ & kVertical) == kBottom ? -d_.heightToDevice(m.height)
                                                                  : 0.0;
            const Point o = d_.toDevice({x, y});
            // Moves by along in the direction of the text and by down at a right angle to it.
            // Escapement is in tenths of a degree, counter-clockwise: at 900, right-aligned text
            // 50 pixels long starts 50 pixels below the reference point and runs up to it.
            const Point moved{static_cast<int>(std::lround(o.x + along * std::cos(angle) + down * std::sin(angle))),
                              static_cast<int>(std::lround(o.y - along * std::sin(angle) + down * std::cos(angle)))};
            corner = d_.toLogical(moved);
        }
        const bool clipped = box && (options & kClipped);
        const int level = clipped ? d_.saveState() : 0;
        if (clipped) {
            const Rect c = deviceOrdered(d_, *box);
            // Narrows the clip for this text alone; the state saved just before is restored once
            // the text is drawn.
            d_.intersectClipRect(c.left, c.top, c.right, c.bottom);
        }
        if (advances && !ownAdvances(chars, *advances)) {
            // Each byte where the advances put it, along the text's baseline.
            const int escapement = d_.currentFont() ? d_.currentFont()->request().escapement : 0;
            const double angle = escapement * M_PI / 1800.0;
            const double c = std::cos(angle), s = std::sin(angle);
            std::int64_t at = 0;
            for (int i = 0; i < count; ++i) {
                // Positions come from the running total, each rounded afresh, so rounding errors
                // don't add up along the line. The advances must hold at least count entries,
                // which extTextOut ensures.
                d_.textOut(corner.x + static_cast<int>(std::lround(static_cast<double>(at) * c)),
                           corner.y - static_cast<int>(std::lround(static_cast<double>(at) * s)), chars + i, 1);
                at += (*advances)[static_cast<std::size_t>(i)];
            }
        } else {
            d_.textOut(corner.x, corner.y, chars, count);
        }
        if (clipped) d_.restoreState(level);
        // Done after the restore, so that going back to the saved state can't undo the move.
        if (align_ & kUpdateCp) d_.moveTo(x + width, y);
    }

    // Whether the display's own advances of the bytes are those given: then
    // the text is drawn whole, as the display places it.
    bool ownAdvances(const char* chars, const std::vector<int>& advances) const {
        for (std::size_t i = 0; i < advances.size(); ++i)
            if (d_.textExtent(chars + i, 1).cx != advances[i]) return false;
        return true;
    }

    void textOut(const WmfRecord& r) {
        const int count = std::max<int>(0, r.i16(0));
        // The string is padded to whole words, and y and x follow it. With 5 bytes it fills words
        // 1 to 3, so y is word 4 and x is word 5.
        const std::size_t after = 1 + (static_cast<std::size_t>(count) + 1) / 2;
        text(r.i16(after + 1), r.i16(after), r.bytesFrom(1), count, 0, nullptr, nullptr);
    }

    void extTextOut(const WmfRecord& r) {
        const int count = std::max<int>(0, r.i16(2));
        const int options = r.u16(3);
        std::size_t at = 4;
        std::optional<Rect> box;
        // The rectangle is present only when one of these options is set, so the string starts at
        // word 8 with it and at word 4 without.
        if (options & (kOpaque | kClipped)) {
            box = Rect{r.i16(4), r.i16(5), r.i16(6), r.i16(7)};
            at = 8;
        }
        const std::uint8_t* bytes = r.bytesFrom(at);
        at += (static_cast<std::size_t>(count) + 1) / 2;
        std::vector<int> advances;
        // Advances are optional and are taken only when there is one for each byte. With a
        // rectangle and 5 bytes, the string fills words 8 to 10 and the advances words 11 to 15,
        // so 16 words are needed; otherwise the display's own advances apply.
        if (count > 0 && r.paramWords >= at + static_cast<std::size_t>(count)) {
            advances.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i) advances[static_cast<std::size_t>(i)] = r.i16(at + static_cast<std::size_t>(i));
        }
        text(r.i16(1), r.i16(0), bytes, count, options, box ? &*box : nullptr, advances.empty() ? nullptr : &advances);
    }

    // --- bitmaps ------------------------------------------------------------------------------
    // Copies the DIB at parameter word `at`: `from` in the DIB's pixels
    // (top-down), to the rectangle `to` in logical units.
    void dib(const WmfRecord& r, std::size_t at, Rect to, Rect from, bool fromBottom) {
        const DibBytes bytes = packedDib(r.bytesFrom(at), r.byteCountFrom(at));
        Bitmap bitmap;
        // A bitmap that can't be read skips this one record, and playing goes on.
        if (!readDib(bytes, &bitmap, nullptr)) return;
        if (fromBottom) {
            // Source rows counted from the bottom of a bottom-up DIB.
            DibLayout layout;
            if (readDibLayout(bytes.info, bytes.infoSize, &layout, nullptr) && !layout.topDown) {
                const int height = from.height();
                // Turns a distance from the bottom into one from the top: 20 rows starting 10 from
                // the bottom of a bitmap 100 high become rows 70 to 90. Top-down DIBs already
                // count from the top and are left alone.
                from.top = bitmap.height() - from.top - height;
                from.bottom = from.top + height;
            }
        }
        if (to.right < to.left) std::swap(to.left, to.right);
        if (to.bottom < to.top) std::swap(to.top, to.bottom);
        if (from.right < from.left) std::swap(from.left, from.right);
        if (from.bottom < from.top) std::swap(from.top, from.bottom);
        // stretchBlt copies from another display, so the bitmap is wrapped in one that lasts for
        // this call.
        RasterDisplay source(bitmap);
        d_.stretchBlt(to.left, to.top, to.width(), to.height(), source, from.left, from.top, from.width(), from.height());
    }

    // A rectangle given as x, y, width, height.
    static Rect sized(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

    void bitmapRecord(const WmfRecord& r) {
        // In the WMF format the function's high byte is the count of parameter words: 0x0940 for
        // DibBitBlt gives 9. The form without a bitmap has an unused word before the rectangle, so
        // its fields sit one word later than in the form with one.
        const std::size_t plain = r.function >> 8;  // parameters of the form without a bitmap
        switch (static_cast<F>(r.function)) {
        case F::DibBitBlt:
            if (r.paramWords <= plain) {
                pattern(r.u32(0), r.i16(8), r.i16(7), r.i16(6), r.i16(5));
            } else if (r.u32(0) == rop::srcCopy) {
                const int w = r.i16(5), h = r.i16(4);
                dib(r, 8, sized(r.i16(7), r.i16(6), w, h), sized(r.i16(3), r.i16(2), w, h), false);
            }
            break;
        case F::DibStretchBlt:
            if (r.paramWords <= plain) {
                pattern(r.u32(0), r.i16(10), r.i16(9), r.i16(8), r.i16(7));
            } else if (r.u32(0) == rop::srcCopy) {
                dib(r, 10, sized(r.i16(9), r.i16(8), r.i16(7), r.i16(6)), sized(r.i16(5), r.i16(4), r.i16(3), r.i16(2)),
                    false);
            }
            break;
        case F::StretchDib:
            if (r.u32(0) == rop::srcCopy)
                dib(r, 11, sized(r.i16(10), r.i16(9), r.i16(8), r.i16(7)), sized(r.i16(6), r.i16(5), r.i16(4), r.i16(3)),
                    true);
            break;
        case F::SetDibToDev: {
            // This record has no raster operation, so there is nothing to test. One width and
            // height serve both rectangles, as the source is not meant to be scaled.
            const int w = r.i16(6), h = r.i16(5);
            dib(r, 9, sized(r.i16(8), r.i16(7), w, h), sized(r.i16(4), r.i16(3), w, h), true);
            break;
        }
        default: break;
        }
    }

    // --- one record ----------------------------------------------------------------------------
    void record(const WmfRecord& r) {
        switch (static_cast<F>(r.function)) {
        case F::SaveDC:
            d_.saveState();
            ++depth_;
            break;
        case F::RestoreDC: {
            // Negative numbers count back from the latest save, positive ones name a save from the
            // metafile's first. At depth 3, both -2 and 2 leave depth 1. Zero and numbers beyond
            // depth_ are ignored, so a metafile can't unwind the state saved by play or its
            // caller.
            const int n = r.i16(0);
            if (n < 0 && -n <= depth_) {
                d_.restoreState(n);
                depth_ += n;
            } else if (n > 0 && n <= depth_) {
                d_.restoreState(base_ + n);
                depth_ = n - 1;
            }
            break;
        }
        case F::SetBkMode: d_.setBackgroundMode(r.u16(0)); break;
        case F::SetMapMode: d_.setMapMode(r.u16(0)); break;
        case F::SetROP2: d_.setRop2(r.u16(0)); break;
        case F::SetPolyFillMode: d_.setPolyFillMode(r.u16(0)); break;
        case F::SetStretchBltMode: d_.setStretchMode(r.u16(0)); break;
        case F::SetTextAlign: align_ = r.u16(0); break;
        case F::SetBkColor: d_.setBackgroundColor(colourOf(r.u32(0))); break;
        case F::SetTextColor: d_.setTextColor(colourOf(r.u32(0))); break;
        case F::SetWindowOrg: d_.setWindowOrg(r.i16(1), r.i16(0)); break;
        case F::SetWindowExt: d_.setWindowExt(r.i16(1), r.i16(0)); break;
        case F::SetViewportOrg: d_.setViewportOrg(r.i16(1), r.i16(0)); break;
        case F::SetViewportExt: d_.setViewportExt(r.i16(1), r.i16(0)); break;
        case F::OffsetWindowOrg: {
            const Point o = d_.windowOrg();
            d_.setWindowOrg(o.x + r.i16(1), o.y + r.i16(0));
            break;
        }
        case F::OffsetViewportOrg: {
            const Point o = d_.viewportOrg();
            d_.setViewportOrg(o.x + r.i16(1), o.y + r.i16(0));
            break;
        }
        case F::ScaleWindowExt:
        case F::ScaleViewportExt: {
            const bool window = static_cast<F>(r.function) == F::ScaleWindowExt;
            const Extent e = window ? d_.windowExt() : d_.viewportExt();
            // Words 3 and 2 are the x factor's numerator and denominator, 1 and 0 those of y. A
            // zero denominator leaves the extents unchanged, and so does a result outside 32 bits.
            // Multiplying first keeps precision: 5 scaled by 3/2 gives 7, where dividing first
            // would give 5.
            if (r.i16(2) == 0 || r.i16(0) == 0) break;
            const std::int64_t cx = static_cast<std::int64_t>(e.cx) * r.i16(3) / r.i16(2);
            const std::int64_t cy = static_cast<std::int64_t>(e.cy) * r.i16(1) / r.i16(0);
            if (cx < INT32_MIN || cx > INT32_MAX || cy < INT32_MIN || cy > INT32_MAX) break;
            if (window) d_.setWindowExt(static_cast<int>(cx), static_cast<int>(cy));
            else d_.setViewportExt(static_cast<int>(cx), static_cast<int>(cy));
            break;
        }
        case F::CreatePenIndirect: createPen(r); break;
        case F::CreateBrushIndirect: createBrush(r); break;
        case F::CreateFontIndirect: createFont(r); break;
        case F::CreateRegion: createRegion(r); break;
        case F::SelectObject: select(r.u16(0)); break;
        case F::SelectClipRegion:
            if (Object* o = at(r.u16(0)); o && o->kind == Object::Kind::region) selectClip(o->region);
            break;
        case F::DeleteObject:
            // The slot becomes free for the next create record. A deleted font stays alive in
            // fonts_, because the display may still have it selected.
            if (r.u16(0) < objects_.size()) objects_[r.u16(0)] = Object();
            break;
        case F::ExcludeClipRect: excludeClip(r); break;
        case F::IntersectClipRect: d_.intersectClipRect(r.i16(3), r.i16(2), r.i16(1), r.i16(0)); break;
        case F::MoveTo: d_.moveTo(r.i16(1), r.i16(0)); break;
        case F::LineTo: d_.lineTo(r.i16(1), r.i16(0)); break;
        case F::Rectangle: d_.rectangle(r.i16(3), r.i16(2), r.i16(1), r.i16(0)); break;
        case F::Ellipse: d_.ellipse(r.i16(3), r.i16(2), r.i16(1), r.i16(0)); break;
        case F::RoundRect: roundRect(r); break;
        case F::Arc:
        case F::Pie:
        case F::Chord: arcRecord(r); break;
        case F::Polygon: {
            const std::vector<Point> p = points(r, 1, static_cast<std::size_t>(std::max<int>(0, r.i16(0))));
            // A negative count has become 0 by now, and fewer than two points draw nothing.
            if (p.size() >= 2) d_.polygon(p);
            break;
        }
        case F::Polyline: polyline(points(r, 1, static_cast<std::size_t>(std::max<int>(0, r.i16(0))))); break;
        case F::PolyPolygon: polyPolygon(r); break;
        case F::SetPixel: setPixel(r); break;
        case F::PatBlt: pattern(r.u32(0), r.i16(5), r.i16(4), r.i16(3), r.i16(2)); break;
        case F::TextOut: textOut(r); break;
        case F::ExtTextOut: extTextOut(r); break;
        case F::DibBitBlt:
        case F::DibStretchBlt:
        case F::StretchDib:
        case F::SetDibToDev: bitmapRecord(r); break;
        default: break;
        }
    }

    Display& d_;
    std::vector<Object> objects_;
    std::vector<std::unique_ptr<Font>> fonts_;  // live until the display's state is restored
    // In device pixels, so it stays valid while the metafile changes the mapping. It is unset if
    // the display had no clip when the player was made.
    std::optional<Region> startClip_;
    int base_ = 0;
    // How many of the metafile's own saves are open. Helpers that save and restore within one
    // record leave it alone, as their pairs are balanced.
    int depth_ = 0;
    // Alignment flags from SetTextAlign, applied by text(). The starting 0 means top-left, with
    // the current position left alone.
    int align_ = 0;
};

// Hundredths of a millimetre in the units of a fixed mapping mode.
int inModeUnits(std::int32_t hundredths, int mode) {
    std::int64_t perInch = 0;
    switch (mode) {
    case mapmode::loMetric: perInch = 254; break;
    case mapmode::hiMetric: perInch = 2540; break;
    case mapmode::loEnglish: perInch = 100; break;
    case mapmode::hiEnglish: perInch = 1000; break;
    default: perInch = 1440; break;
    }
    // Adding half the divisor rounds to the nearest unit: 2540 hundredths, one inch, is 100 in
    // loEnglish and 254 in loMetric.
    const std::int64_t v = (static_cast<std::int64_t>(hundredths) * perInch + 1270) / 2540;
    // At least 1, since the result becomes a window extent, which the mapping divides by.
    return static_cast<int>(std::clamp<std::int64_t>(v, 1, INT32_MAX));
}

}  // namespace

// Draws with the mapping the display already has. When the check fails nothing is drawn and *why
// holds the reason.
bool playMetafile(Display& display, const Metafile& metafile, std::string* why) {
    WmfHeader header;
    if (!checkMetafile(metafile.bytes.data(), metafile.bytes.size(), &header, why)) return false;
    Player(display, header).play(metafile);
    return true;
}

// The rectangle is in the caller's logical units, and its background is filled before the metafile
// is played. A failed check returns before the display is touched; a rectangle that maps to no
// pixels still counts as success.
bool drawMetafile(Display& display, const Metafile& metafile, const Rect& place, std::string* why) {
    WmfHeader header;
    if (!checkMetafile(metafile.bytes.data(), metafile.bytes.size(), &header, why)) return false;
    const int level = display.saveState();
    // Filled in the caller's units, before the mapping changes.
    display.fillRect(deviceOrdered(display, place), display.backgroundBrush());
    // The corners must be mapped while the caller's mapping is in force, because the mode is
    // changed just below. Sorting them gives a proper device rectangle whichever way the caller's
    // axes run.
    const Point a = display.toDevice({place.left, place.top}), b = display.toDevice({place.right, place.bottom});
    const Rect d{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!d.isEmpty()) {
        display.setMapMode(mapmode::anisotropic);
        const int mode = metafile.mappingMode;
        if (mode >= mapmode::loMetric && mode <= mapmode::twips) {
            // In the fixed modes y grows upward, so the origin goes to the bottom-left corner and
            // the viewport height is negative. The window extent is the picture's size in the
            // mode's units: 10000 hundredths in loMetric is 1000 units, which over 200 pixels
            // makes 5 units a pixel.
            display.setViewportOrg(d.left, d.bottom);
            display.setViewportExt(d.width(), -d.height());
            display.setWindowOrg(0, 0);
            display.setWindowExt(inModeUnits(metafile.xExt, mode), inModeUnits(metafile.yExt, mode));
        } else {
            // Here only the viewport is set to the rectangle; a window origin and extent set by
            // the metafile's own records then scale the picture into it.
            display.setViewportOrg(d.left, d.top);
            display.setViewportExt(d.width(), d.height());
        }
        Player(display, header).play(metafile);
    }
    display.restoreState(level);
    return true;
}

}  // namespace kit
