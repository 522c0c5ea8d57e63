// An equation in RTF: a metafile picture drawn in twips. The owner's display
// and screen scale are swapped for the metafile and 1440 / 25.4 pixels per
// millimetre while the engine measures and draws, and put back on every way
// out. An inline expression is lowered by its depth; a displayed equation
// is framed at the object's size with its number at the right, and drawn
// with its top-left where the number leaves room for it (centred when the
// two do not meet, 100 twips down when they would).
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "core/runtime/saturate.h"
#include "document/format/rtfwords.h"
#include "equation/engine.h"
#include "equation/object/equation.h"
#include "kit/fonts/font.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf_player.h"

namespace {

constexpr double kTwipsPerMm = 1440.0 / 25.4;
// The inline picture's frame: twips to hundredths of a millimetre by the
// factor of 2550 / 1440 the stored pictures were made with.
constexpr double kInlineFrame = 2550.0 / 1440.0;
// The PNG form's resolution: a third of the reference printer's, twice a
// screen's, which keeps the export within a fifth of the metafiles' time
// (the PNG's making and packing grows with its pixels).
constexpr int kPngDpi = 200;
// The largest PNG drawn of an equation, in pixels, as for a kept bitmap:
// past it the metafile goes alone.
constexpr std::int64_t kMaxPngPixels = 16 * 1024 * 1024;

int rounded(double v) { return truncateSaturated<int>(std::floor(v + 0.5)); }
// A place worked out in 64 bits, where sums and differences of the
// engine's measures and the object's size cannot overflow, given to the
// display as the nearest int.
int held(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX)); }

// The owner's drawing display and screen scale, put back when it ends.
class DrawingSwap {
public:
    explicit DrawingSwap(qDocInfo& owner) : owner_(owner), display_(owner.drawDisplay), x_(owner.pxPerMmX), y_(owner.pxPerMmY) {}
    ~DrawingSwap() {
        owner_.drawDisplay = display_;
        owner_.pxPerMmX = x_;
        owner_.pxPerMmY = y_;
    }
    DrawingSwap(const DrawingSwap&) = delete;
    DrawingSwap& operator=(const DrawingSwap&) = delete;

private:
    qDocInfo& owner_;
    kit::Display* display_;
    double x_, y_;
};

// The picture twice: first as the printer prints it, a PNG drawn from the
// metafile, for the readers that take
// the first picture of a pair (they place every glyph of it as this system
// does, whatever faces they have); then the metafile, for the readers of
// metafiles. The metafile alone when the PNG cannot be made.
bool writePicturePair(qObject& object, std::ostream& out, const kit::Metafile& picture, int goalW, int goalH) {
    const int w = rounded(static_cast<double>(goalW) * kPngDpi / 1440.0),
              h = rounded(static_cast<double>(goalH) * kPngDpi / 1440.0);
    std::vector<std::uint8_t> png;
    if (w > 0 && h > 0 && std::int64_t{w} * h <= kMaxPngPixels) {
        kit::Bitmap pixels(w, h, 0xFFFFFF);
        kit::RasterDisplay on(pixels);
        on.setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        if (!kit::drawMetafile(on, picture, kit::Rect{0, 0, w, h}) || !pixels.pngBytes(&png)) png.clear();
    }
    if (png.empty()) return object.writeRtfPicture(out, picture, goalW, goalH, 100, 100) != 0;
    rtf::word(out, "{\\*\\shppict{\\pict\\pngblip");
    rtf::word(out, "\\picw", w);
    rtf::word(out, "\\pich", h);
    rtf::word(out, "\\picwgoal", goalW);
    rtf::word(out, "\\pichgoal", goalH);
    rtf::hexLines(out, png.data(), png.size());
    rtf::word(out, "}}{\\nonshppict");
    const bool written = object.writeRtfPicture(out, picture, goalW, goalH, 100, 100) != 0;
    out.put('}');
    return written;
}

}  // namespace

int qEquation::writeRtfNumbered(std::ostream& out, int number) {
    kit::Display* reference = owner ? owner->printer() : nullptr;
    bool written = false;
    if (reference && theEqEditor) {
        kit::MetafileDisplay meta(*reference);
        std::unique_ptr<kit::Font> numberFont;
        int w = 0, h = 0, a = 0, goalW = 0, goalH = 0;
        bool measured = false;
        {
            DrawingSwap swap(*owner);
            owner->drawDisplay = &meta;
            owner->pxPerMmX = owner->pxPerMmY = kTwipsPerMm;
            measured = theEqEditor->measure(data, owner, w, h, a) != 0;
            if (measured && !displayed()) {
                meta.setFrame(kit::Rect{0, 0, rounded(w * kInlineFrame), rounded(h * kInlineFrame)});
                meta.setMapMode(kit::mapmode::anisotropic);
                meta.setWindowExt(w, h);
                theEqEditor->draw(data, owner, 0, 0);
                goalW = w;
                goalH = h;
            } else if (measured) {
                const int bigW = rounded(width * kTwipsPerMm), bigH = rounded(height * kTwipsPerMm);
                meta.setFrame(kit::Rect{0, 0, rounded(width * 100), rounded(height * 100)});
                meta.setMapMode(kit::mapmode::anisotropic);
                meta.setWindowExt(bigW, bigH);
                char text[24];
                const int n = std::snprintf(text, sizeof text, " (%d)", number);
                // The number's measure in Times New Roman 12 points on the
                // reference display, in twips.
                const int dpiX = reference->dpiX() > 0 ? reference->dpiX() : 1440;
                const int dpiY = reference->dpiY() > 0 ? reference->dpiY() : 1440;
                const int pixels = -rounded(12.0 * dpiY / 72.0);
                std::unique_ptr<kit::Font> measuring = kit::Font::create({"Times New Roman", pixels, 400});
                int tw = 0, th = 0;
                if (measuring) {
                    reference->pushFont(measuring.get());
                    const kit::Extent e = reference->textExtent(text, n);
                    reference->popFont();
                    tw = rounded(e.cx * 1440.0 / dpiX);
                    th = rounded(e.cy * 1440.0 / dpiY);
                }
                const std::int64_t numX = std::int64_t{bigW} - tw;
                const std::int64_t ex = (std::int64_t{bigW} - w) / 2;
                std::int64_t numY, ey;
                if (ex + w < numX) {
                    numY = (std::int64_t{bigH} - th) / 2;
                    ey = (std::int64_t{bigH} - h) / 2;
                } else {
                    numY = std::int64_t{bigH} - th;
                    ey = 100;
                }
                numberFont = kit::Font::create({"Times New Roman", rounded(pixels * 1440.0 / dpiY), 400});
                if (numberFont) meta.pushFont(numberFont.get());
                meta.textOut(held(numX), held(numY), text, n);
                if (numberFont) meta.popFont();
                theEqEditor->drawScaled(data, owner, &meta, held(ex), held(ey));
                goalW = bigW;
                goalH = bigH;
            }
        }
        if (measured) {
            if (!displayed()) {
                rtf::word(out, "{\\dn", (std::int64_t{h} - a + 5) / 10);
                out.put(' ');
            }
            written = writePicturePair(*this, out, meta.close(), goalW, goalH);
            if (!displayed()) out.put('}');
        }
    }
    if (!written) rtf::word(out, "CANNOT DRAW EQUATION");
    return out.good() ? 1 : 0;
}
