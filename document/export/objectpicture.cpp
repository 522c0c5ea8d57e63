// The pictures of a copied object; see objectpicture.h.
#include "document/export/objectpicture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/embed/object.h"
#include "document/info/docinfo.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf_player.h"

namespace {

// The drawing of other objects into the metafile: 100 units per
// millimetre, and a margin of 20 units around the object (2 pixels for an
// image).
constexpr double kUnitsPerMm = 100;
constexpr int kMargin = 20;
constexpr int kImageMargin = 2;
constexpr double kHundredthsPerInch = 2540;
// The bitmap's blank pixels beyond the frame on every side. The frame's
// margin is a fraction of a pixel, which rounding to whole pixels may take
// away: an object's edge (a graph's box, a table's double rule, a line's
// last pixel at the bottom of its box) never lies on the bitmap's edge.
constexpr int kClear = 1;

// Hundredths of a millimetre, rounded half up and held within the 16 bits
// a metafile's frame takes.
int hundredths(double mm) {
    const double v = std::floor(mm * 100 + 0.5);
    return v > 32000 ? 32000 : v < 1 || std::isnan(v) ? 1 : static_cast<int>(v);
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
    const int width = hundredths(o.width);
    const int height = hundredths(o.height);
    kit::Display* screen = doc.screen();
    if (o.metafilePicture && !o.metafilePicture->isEmpty()) {
        // A stored metafile goes as it is, framed at the object's size.
        kit::Metafile copy = *o.metafilePicture;
        copy.xExt = width;
        copy.yExt = height;
        return copy;
    }
    if (!screen) return {};
    kit::Bitmap* bitmap = o.clipboardBitmap();
    if (bitmap && o.getTypeId() == 'P') {
        // The window is the frame in hundredths of a millimetre, so that a
        // reader that places the picture by its window shows it at the
        // object's aspect, whatever the bitmap's own.
        kit::MetafileDisplay meta(*screen);
        meta.setFrame({0, 0, width, height});
        meta.setMapMode(kit::mapmode::anisotropic);
        meta.setWindowExt(width, height);
        kit::RasterDisplay source(*bitmap);
        meta.stretchBlt(0, 0, width, height, source, 0, 0, bitmap->width(), bitmap->height());
        return meta.close();
    }
    const bool image = o.getTypeId() == 'I';
    kit::MetafileDisplay meta(*screen);
    meta.setFrame({0, 0, width + kMargin, height + kMargin});
    meta.setMapMode(kit::mapmode::anisotropic);
    {
        DrawingSwap swap(doc);
        int widthUnits = 0, heightUnits = 0, margin = 0;
        if (image) {
            // An image draws its pixels at the screen's scale.
            widthUnits = o.getWidthPx(screen);
            heightUnits = o.getHeightPx(screen);
            margin = kImageMargin;
        } else {
            doc.pxPerMmX = doc.pxPerMmY = doc.deviceYScale = kUnitsPerMm;
            widthUnits = width;
            heightUnits = height;
            margin = kMargin;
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
    // The frame at the scale, lowered towards the screen's while the
    // bitmap holds too many pixels. The frame, not the object's size: a
    // frame held within 16 bits is smaller than its object, which it holds
    // whole all the same.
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
