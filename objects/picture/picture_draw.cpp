// Drawing a picture. On a window the picture is drawn once into its kept
// bitmap and afterwards only copied; at the bitmap's own pixel size the
// bitmap itself is the kept drawing, so no second bitmap is made. Bitmaps
// stretch to the nearest pixel; on a printer they go straight into the page
// at its resolution. A picture without an image draws a centred message.
#include <memory>

#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_player.h"
#include "objects/picture/picture.h"

namespace {

// A kept drawing larger than this counts as one that could not be made.
constexpr long long kMaxKeptPixels = 16LL * 1024 * 1024;

bool sizeIs(const kit::Bitmap* b, int w, int h) { return b && b->width() == w && b->height() == h; }

void drawMessage(kit::Display& d, int ox, int oy, int w, int h, const char* text) {
    const kit::Extent e = d.textExtent(text);
    int tx = ox + (w - e.cx) / 2;
    int ty = oy + (h - e.cy) / 2;
    if (tx < 0) tx = 0;
    if (ty < 0) ty = 0;
    d.fillRect(kit::Rect{ox, oy, ox + w, oy + h}, d.backgroundBrush());
    d.textOut(tx, ty, text);
}

}  // namespace

void qPicture::draw(int x, int y, int w, int h, int, qDrawInfo& info, int) {
    if (info.changedOnly || w < 1 || h < 1 || !info.owner) return;
    kit::Display* current = info.owner->target();
    if (!current) return;
    if (testStateBit2()) {
        drawSequenceFrame(current, x, y, w, h);
        return;
    }
    const bool window = current->kind() == kit::displaykind::window;
    std::unique_ptr<kit::Display> keptDisplay;
    if (window && !sizeIs(cacheBitmap, w, h)) {
        if (sizeIs(bitmap, w, h)) {
            dropCache();
            cacheBitmap = bitmap;
        } else {
            dropCache();
            if (static_cast<long long>(w) * h <= kMaxKeptPixels) {
                kit::Bitmap made = kit::Bitmap::compatible(w, h);
                if (!made.isEmpty()) cacheBitmap = new kit::Bitmap(std::move(made));
            }
            if (cacheBitmap) keptDisplay = current->createBitmapDisplay(*cacheBitmap);
            if (!keptDisplay) dropCache();
            if (keptDisplay) {
                keptDisplay->setBackgroundBrush(current->backgroundBrush());
                keptDisplay->setTextColor(current->textColor());
                keptDisplay->setBackgroundColor(current->backgroundColor());
            }
            drawContent(keptDisplay ? *keptDisplay : *current, keptDisplay ? 0 : x, keptDisplay ? 0 : y - h, w, h);
        }
    } else if (!window) {
        drawContent(*current, x, y - h, w, h);
        clearChanged();
        return;
    }
    if (window && !cacheBitmap && !keptDisplay) {
        // No kept drawing could be made: the picture draws straight on.
        drawContent(*current, x, y - h, w, h);
        if (isSelected()) drawFrame(current, x, x + w, y - h, y, w, h);
        clearChanged();
        return;
    }
    drawSelection(keptDisplay.get(), info, x, y, w, h);
    clearChanged();
}

void qPicture::drawContent(kit::Display& d, int ox, int oy, int w, int h) {
    if (kind == kBitmap || kind == kSequence) {
        const char* message = nullptr;
        if (!bitmap)
            message = path.empty() ? "Error in Bitmap!" : "Bitmap file not found!";
        else {
            kit::RasterDisplay source(*bitmap);
            const int old = d.setStretchMode(kit::stretchmode::colorOnColor);
            const bool drawn =
                sizeIs(bitmap, w, h) ? d.bitBlt(ox, oy, w, h, source, 0, 0)
                                     : d.stretchBlt(ox, oy, w, h, source, 0, 0, bitmap->width(), bitmap->height());
            d.setStretchMode(old);
            if (!drawn) message = "Error in Bitmap!";
        }
        if (message) drawMessage(d, ox, oy, w, h, message);
    } else if (kind == kMetafile) {
        if (!metafilePicture || metafilePicture->isEmpty() ||
            !kit::drawMetafile(d, *metafilePicture, kit::Rect{ox, oy, ox + w, oy + h}))
            drawMessage(d, ox, oy, w, h, "Error in Picture!");
    }
}
