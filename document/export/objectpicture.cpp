// The pictures of a copied object; see objectpicture.h.
#include "document/export/objectpicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "document/embed/object.h"
#include "document/info/docinfo.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf_player.h"

namespace {

// A metafile's coordinates are 16 bits. An object is drawn at 100 units
// per millimetre (2540 per inch) with a margin of 20 units around it (a
// tenth of a millimetre on each side) while that fits them; a larger one
// in the finest whole number of units per inch with which it fits, which
// the placeable header states, so that it goes whole and at its
// proportions. An image draws its pixels, with 2 pixels of margin.
constexpr int kUnitsPerInch = 2540;
constexpr std::int64_t kMostUnits = 32767;
constexpr int kMarginHundredths = 20;
constexpr int kImageMargin = 2;
constexpr double kHundredthsPerInch = 2540;
// A frame is held to what one unit an inch spans in 16 bits (some 830 m):
// an object larger than that (a damaged size) is drawn into that frame.
constexpr double kMostHundredths = static_cast<double>(kMostUnits) * kHundredthsPerInch;
// The bitmap's blank pixels beyond the frame on every side. The frame's
// margin is a fraction of a pixel, which rounding to whole pixels may take
// away: an object's edge (a graph's box, a table's double rule, a line's
// last pixel at the bottom of its box) never lies on the bitmap's edge.
constexpr int kClear = 1;

// Hundredths of a millimetre, rounded half up, at least 1.
int hundredths(double mm) {
    const double v = std::floor(mm * 100 + 0.5);
    return v > kMostHundredths ? static_cast<int>(kMostHundredths) : v < 1 || std::isnan(v) ? 1 : static_cast<int>(v);
}

// The units an object of w x h mm is drawn in: its box and the margin
// around it (none for a bitmap's stretch) in units, and that window's
// extent in hundredths of a millimetre, the picture's frame.
struct Units {
    int perInch = kUnitsPerInch;
    int margin = 0;
    int width = 0, height = 0;
    int frameX = 0, frameY = 0;

    double perMm() const { return perInch / 25.4; }
};

Units unitsFor(double w, double h, bool withMargin) {
    const int wh = hundredths(w), hh = hundredths(h);
    Units u;
    // A side in units: its hundredths as they are at 2540 units an inch,
    // so an object that fits is drawn as it always was.
    auto side = [&](int hundredthsOfMm) {
        return static_cast<std::int64_t>(std::floor(hundredthsOfMm * (u.perInch / kHundredthsPerInch) + 0.5));
    };
    auto marginAt = [&] {
        // Its hundredths, half on each side, and at least 1 unit a side.
        const long half = std::lround(u.perInch * (kMarginHundredths / 2) / kHundredthsPerInch);
        return withMargin ? 2 * static_cast<int>(std::max(1L, half)) : 0;
    };
    auto fits = [&] { return std::max(side(wh), side(hh)) + marginAt() <= kMostUnits; };
    if (!fits()) {
        // The finest scale that fits: from the one that fits the larger side
        // alone, down past the margin's units.
        u.perInch = static_cast<int>(std::min<double>(kUnitsPerInch, std::floor(kMostUnits * kHundredthsPerInch /
                                                                                  std::max(wh, hh))));
        while (u.perInch > 1 && !fits()) --u.perInch;
        u.perInch = std::max(u.perInch, 1);
    }
    u.margin = marginAt();
    u.width = static_cast<int>(std::clamp<std::int64_t>(side(wh), 1, kMostUnits - u.margin));
    u.height = static_cast<int>(std::clamp<std::int64_t>(side(hh), 1, kMostUnits - u.margin));
    auto frame = [&](int units) {
        return static_cast<int>(std::lround((units + u.margin) * kHundredthsPerInch / u.perInch));
    };
    u.frameX = frame(u.width);
    u.frameY = frame(u.height);
    return u;
}

// The owner's drawing display and scales, put back when it ends.
class DrawingSwap {
public:
    explicit DrawingSwap(qDocInfo& info)
        : info_(info), display_(info.drawDisplay), x_(info.pxPerMmX), y_(info.pxPerMmY), snap_(info.deviceYScale) {}
    ~DrawingSwap() {
        info_.drawDisplay = display_;
        info_.pxPerMmX = x_;
        info_.pxPerMmY = y_;
        info_.deviceYScale = snap_;
    }
    DrawingSwap(const DrawingSwap&) = delete;
    DrawingSwap& operator=(const DrawingSwap&) = delete;

private:
    qDocInfo& info_;
    kit::Display* display_;
    double x_, y_, snap_;
};

// How far below the top of the object's box, h units high, its baseline
// lies: where its extents on the screen put it. An object that stands in a
// line of text (a value, an equation in a line) reaches below its baseline
// by its descent; the others stand on it, their baseline the box's bottom.
int baselineIn(qObject& o, kit::Display& screen, int h) {
    const int heightPx = o.getHeightPx(&screen), ascentPx = o.getBaselinePx(&screen);
    if (heightPx <= 0 || ascentPx < 0 || ascentPx >= heightPx) return h;
    return static_cast<int>(std::lround(static_cast<double>(h) * ascentPx / heightPx));
}

// Draws the object whole into the box (left, top) .. + (w, h) of the
// display the owner now draws on, its baseline `ascent` below the top.
void drawWhole(qDocInfo& doc, qObject& o, int left, int top, int w, int h, int ascent, const qPxRect& area) {
    qDrawInfo info;
    info.owner = &doc;
    info.update = area;
    o.draw(left, top + ascent, w, h, 0, info, 0);
}

}  // namespace

namespace objectpicture {

kit::Metafile metafile(qDocInfo& doc, qObject& o) {
    kit::Display* screen = doc.screen();
    if (o.metafilePicture && !o.metafilePicture->isEmpty()) {
        // A stored metafile goes as it is, framed at the object's size; its
        // own window gives the units per inch of its placeable header.
        kit::Metafile copy = *o.metafilePicture;
        copy.xExt = hundredths(o.width);
        copy.yExt = hundredths(o.height);
        return copy;
    }
    if (!screen) return {};
    kit::Bitmap* bitmap = o.clipboardBitmap();
    if (bitmap && o.getTypeId() == 'P') {
        // The window is the object's box in its units, so that a reader
        // that places the picture by its window shows it at the object's
        // aspect, whatever the bitmap's own.
        const Units u = unitsFor(o.width, o.height, false);
        kit::MetafileDisplay meta(*screen);
        meta.setFrame({0, 0, u.frameX, u.frameY});
        meta.setMapMode(kit::mapmode::anisotropic);
        meta.setWindowExt(u.width, u.height);
        kit::RasterDisplay source(*bitmap);
        meta.stretchBlt(0, 0, u.width, u.height, source, 0, 0, bitmap->width(), bitmap->height());
        return meta.close();
    }
    const bool image = o.getTypeId() == 'I';
    kit::MetafileDisplay meta(*screen);
    meta.setMapMode(kit::mapmode::anisotropic);
    {
        DrawingSwap swap(doc);
        int widthUnits = 0, heightUnits = 0, margin = 0;
        if (image) {
            // An image draws its pixels at the screen's scale, framed at its
            // size and the margin's hundredths.
            widthUnits = o.getWidthPx(screen);
            heightUnits = o.getHeightPx(screen);
            margin = kImageMargin;
            meta.setFrame({0, 0, hundredths(o.width) + kMarginHundredths, hundredths(o.height) + kMarginHundredths});
        } else {
            const Units u = unitsFor(o.width, o.height, true);
            doc.pxPerMmX = doc.pxPerMmY = doc.deviceYScale = u.perMm();
            widthUnits = u.width;
            heightUnits = u.height;
            margin = u.margin;
            meta.setFrame({0, 0, u.frameX, u.frameY});
        }
        meta.setWindowExt(widthUnits + margin, heightUnits + margin);
        doc.drawDisplay = &meta;
        // The object's origin half the margin in.
        drawWhole(doc, o, margin / 2, margin / 2, widthUnits, heightUnits, baselineIn(o, *screen, heightUnits),
                  {0, 0, widthUnits + margin, heightUnits + margin});
    }
    kit::Metafile out = meta.close();
    if (image) o.afterMetafileCopy();
    return out;
}

kit::Bitmap bitmap(qDocInfo& doc, qObject& o, const kit::Metafile& drawing) {
    kit::Display* screen = doc.screen();
    if (!screen || !(o.width > 0) || !(o.height > 0)) return {};
    // The object's own drawing for the copy, played at the bitmap's
    // resolution: every kind draws into the metafile whole, at its place
    // inside the frame (some at their baseline, which a display of pixels
    // would need in its own units).
    if (drawing.isEmpty() || drawing.xExt <= 0 || drawing.yExt <= 0) return {};
    const double dpiX = screen->dpiX() > 0 ? screen->dpiX() : 96;
    const double dpiY = screen->dpiY() > 0 ? screen->dpiY() : 96;
    // The frame (the object's box and its margin) at the scale, lowered
    // towards the screen's while the bitmap holds too many pixels.
    double scale = kBitmapScale;
    auto across = [&](int hundredths, double dpi) { return std::ceil(hundredths * dpi * scale / kHundredthsPerInch); };
    auto pixels = [&] { return (across(drawing.xExt, dpiX) + 2 * kClear) * (across(drawing.yExt, dpiY) + 2 * kClear); };
    if (!(pixels() <= static_cast<double>(kMostPixels)))
        scale = std::max(1.0, scale * std::sqrt(kMostPixels / pixels()));
    if (!(pixels() <= static_cast<double>(kMostPixels))) return {};
    const int frameW = static_cast<int>(across(drawing.xExt, dpiX)), frameH = static_cast<int>(across(drawing.yExt, dpiY));
    const qColorEntry& back = doc.colorTable.colourOf(1);
    const kit::Color background = (std::uint32_t{back.red} << 16) | (std::uint32_t{back.green} << 8) | back.blue;
    kit::Bitmap out(frameW + 2 * kClear, frameH + 2 * kClear, background);
    if (out.isEmpty()) return out;
    {
        kit::RasterDisplay display(out);
        display.pushBrush(kit::Brush::solid(background));
        display.setBackgroundColor(background);
        std::string why;
        const bool drawn =
            kit::drawMetafile(display, drawing, {kClear, kClear, kClear + frameW, kClear + frameH}, &why);
        display.popBrush();
        if (!drawn) return {};
    }
    out.setDotsPerInch(static_cast<int>(std::lround(dpiX * scale)));
    return out;
}

}  // namespace objectpicture
