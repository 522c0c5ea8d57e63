// Painting an equation. On a window the picture is kept in a bitmap made
// once for a box size and an equation size, and copied at each paint; a
// colour option change or a new layout of another size drops it. Printers
// and other displays get the engine's drawing directly; a metafile gets the
// engine's centred drawing in its own extent.
#include <cmath>
#include <cstdio>
#include <memory>

#include "core/runtime/saturate.h"
#include "equation/engine.h"
#include "equation/object/equation.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"

namespace {

// A missing owner or an index past the end of the colour table gives the fallback, so updateBitmap
// still gets black ink on white paper from a document without those entries.
kit::Color colourOf(qDocInfo* owner, int index, kit::Color fallback) {
    if (!owner || owner->colorTable.count() <= index) return fallback;
    const qColorEntry& e = owner->colorTable.colourOf(index);
    return kit::rgb(e.red, e.green, e.blue);
}

}  // namespace

void qEquation::updateBitmap(kit::Display* target, int w, int h) {
    // A missing bitmap counts as stale whatever the sizes say, so an attempt that failed below is
    // made again at the next paint.
    const bool stale = !cacheBitmap || w != bitmapWidth || h != bitmapHeight || eqScreenWidth != bitmapEqWidth ||
                       eqScreenHeight != bitmapEqHeight;
    if (!stale) return;
    dropBitmap();
    bitmapWidth = w;
    bitmapHeight = h;
    bitmapEqWidth = eqScreenWidth;
    bitmapEqHeight = eqScreenHeight;
    // The product is taken in 64 bits because two large int extents could overflow before the
    // comparison. Returning here leaves cacheBitmap null, and draw then has the engine paint
    // directly.
    if (eqScreenWidth <= 0 || eqScreenHeight <= 0 ||
        std::int64_t{eqScreenWidth} * eqScreenHeight > kMaxCachePixels || !theEqEditor)
        return;
    auto* bitmap = new kit::Bitmap(kit::Bitmap::compatible(eqScreenWidth, eqScreenHeight));
    std::unique_ptr<kit::Display> on = bitmap->isEmpty() ? nullptr : target->createBitmapDisplay(*bitmap);
    if (!on) {
        delete bitmap;
        return;
    }
    const kit::Color ink = colourOf(owner, 0, 0x000000);
    const kit::Color paper = colourOf(owner, 1, 0xFFFFFF);
    on->pushBrush(kit::Brush::solid(paper));
    on->setBackgroundColor(paper);
    on->pushPen(kit::Pen::solid(ink));
    on->setTextColor(ink);
    on->fillRect(kit::Rect{0, 0, eqScreenWidth, eqScreenHeight}, on->currentBrush());
    theEqEditor->drawScaled(data, owner, on.get(), 0, 0);
    on->popPen();
    on->popBrush();
    // The display drawing on the bitmap is released before the bitmap is kept, since draw opens
    // another display on it for the copy.
    on.reset();
    cacheBitmap = bitmap;
}

void qEquation::draw(int x, int y, int w, int h, int depth, qDrawInfo& info, int number) {
    if (w < 1 || h < 1 || !info.owner || !theEqEditor) return;
    kit::Display* d = info.owner->target();
    if (!d) return;
    if (d->kind() == kit::displaykind::metafile) {
        theEqEditor->draw(data, owner, 0, 0);
        return;
    }
    const bool window = d->kind() == kit::displaykind::window;
    if (window) updateBitmap(d, w, h);

    int level = 0;
    // A displayed box stands on y: with y = 200 and h = 60 its top is 140. An inline one hangs
    // from its ascent: with an ascent of 15 and a depth of 3 its top is 182.
    const int boxTop = displayed() ? y - h : y - screenAscent - depth;
    if (window) {
        level = d->saveState();
        const kit::Rect clip = d->clipBox();
        const int top = boxTop < clip.top ? clip.top : boxTop;
        d->intersectClipRect(x, top, x + w, top + h);
        d->fillRect(kit::Rect{x, top, x + w, top + h}, d->currentBrush());
    }
    const int eqWidth = window ? eqScreenWidth : eqPrinterWidth;
    const int eqHeight = window ? eqScreenHeight : eqPrinterHeight;
    const int ascent = window ? screenAscent : printerAscent;
    int ex = x, ey = y - ascent - depth;
    if (displayed()) {
        char text[24];
        // An int takes at most 11 characters, so the text has at most 14 and fits with its
        // terminator.
        const int n = std::snprintf(text, sizeof text, " (%d)", number);
        const kit::Extent t = d->textExtent(text, n);
        const int numX = x + w - t.cx;
        ex = x + (w - eqWidth) / 2;
        int numY;
        // With x = 0, w = 600, an equation 400 wide and a number 40 wide, the equation ends at
        // 500, left of 560, and both are centred in the height. At 540 wide it would end at 570
        // and meet the number.
        if (ex + eqWidth < numX) {
            numY = y - (h + t.cy) / 2;
            ey = y - (eqHeight + h) / 2;
        } else {
            // The number at the bottom, the equation 2 mm below the top.
            const double scale = window ? owner->pxPerMmY : owner->printerYScale;
            numY = y - t.cy;
            // At 4 pixels per millimetre this is ceil(7.9992) = 8. The factor just under 2 keeps
            // rounding noise in the product from adding a pixel.
            ey = y - h + truncateSaturated<int>(std::ceil(1.9998 * scale));
        }
        d->textOut(numX, numY, text, n);
    }
    std::unique_ptr<kit::Display> from = window && cacheBitmap ? d->createBitmapDisplay(*cacheBitmap) : nullptr;
    if (from)
        d->bitBlt(ex, ey, eqScreenWidth, eqScreenHeight, *from, 0, 0);
    else
        theEqEditor->drawScaled(data, owner, d, ex, ey);
    if (window) {
        // The clip is undone before the frame is drawn, so the frame is not cut to the box, and it
        // takes boxTop rather than the clamped top.
        d->restoreState(level);
        drawFrame(d, x, x + w, boxTop, boxTop + h, w, h);
    }
}
