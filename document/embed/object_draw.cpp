// The selection frame of objects and the copy of their kept drawing.
#include "document/embed/object.h"

#include <cstdint>
#include <new>
#include <utility>

#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/draw/syscolors.h"

namespace {

constexpr int kButtonFace = 15;
// The limit is 16,777,216 pixels, so 4096 by 4096 just passes and 4096 by 4097 gets no cache
// bitmap.
constexpr std::int64_t kMostCachePixels = std::int64_t{16} << 20;

}  // namespace

kit::Bitmap* qObject::newCacheBitmap(int widthPx, int heightPx) {
    // Widening one factor first keeps the product from overflowing int for large sizes.
    if (widthPx <= 0 || heightPx <= 0 || std::int64_t{widthPx} * heightPx > kMostCachePixels) return nullptr;
    kit::Bitmap made = kit::Bitmap::compatible(widthPx, heightPx);
    if (made.isEmpty()) return nullptr;
    return new (std::nothrow) kit::Bitmap(std::move(made));
}

// The frame is a band four pixels deep, drawn inward from the given edges: black at offsets 0 and
// 3, the button face colour at 1 and 2. The null brush leaves the object's drawing inside visible.
// Note the argument order: left, right, top, bottom.
void qObject::drawFrame(kit::Display* d, int left, int right, int top, int bottom, int widthPx, int heightPx) {
    if (!d || !isSelected()) return;
    d->pushPen(kit::Pen::solid(kit::sysColor(kButtonFace)));
    d->pushBrush(kit::Brush::null());
    d->rectangle(left + 1, top + 1, right - 1, bottom - 1);
    d->rectangle(left + 2, top + 2, right - 2, bottom - 2);
    // Swaps the pushed pen instead of stacking a second one, so the single popPen below still
    // balances.
    d->replacePen(kit::Pen::stock(kit::stock::blackPen));
    d->rectangle(left, top, right, bottom);
    d->rectangle(left + 3, top + 3, right - 3, bottom - 3);
    if (isResizable() && isUnconstrained()) {
        const int gh = getGripHeight();
        const int gw = getGripWidth();
        if (heightPx > gh) {
            for (int y : {top + gh / 2, bottom - gh / 2}) {
                d->moveTo(right - 3, y);
                d->lineTo(right - 1, y);
            }
        }
        if (widthPx > gw / 2) {
            const int x = right - gw / 2;
            d->moveTo(x, top + 1);
            d->lineTo(x, top + 3);
            d->moveTo(x, bottom - 3);
            d->lineTo(x, bottom - 1);
        }
    }
    d->popPen();
    d->popBrush();
}

void qObject::drawSelection(kit::Display* bitmapDisplay, qDrawInfo& info, int x, int y, int widthPx, int heightPx) {
    if (!info.owner) return;
    const qPxRect& u = info.update;
    const int top = y - heightPx;
    // y is the bottom edge of the object, hence top = y - heightPx. Edges that merely touch count
    // as overlap here, which is why the copy below tests w and h again.
    if (!(x <= u.right && u.left <= x + widthPx && top <= u.bottom && u.top <= y)) return;
    kit::Display* target = info.owner->target();
    if (cacheBitmap) {
        std::unique_ptr<kit::Display> made;
        kit::Display* source = bitmapDisplay;
        if (!source) {
            made = target->createBitmapDisplay(*cacheBitmap);
            source = made.get();
        }
        if (source) {
            const int dx = x > u.left ? x : u.left;
            const int dy = top > u.top ? top : u.top;
            const int sx = dx - x;
            const int sy = dy - top;
            // With x 10, widthPx 100 and an update from 30 to 80, dx is 30, sx is 20 and w is 50;
            // with the update reaching to 200, w is 100 - 20 = 80.
            const int w = u.right < x + widthPx ? u.right - dx : widthPx - sx;
            const int h = u.bottom < y ? u.bottom - dy : heightPx - sy;
            if (w > 0 && h > 0) target->bitBlt(dx, dy, w, h, *source, sx, sy);
        }
    }
    // Drawn on the target after the copy, so the frame lies over the drawing and does not enter
    // the cache bitmap.
    if (isSelected()) drawFrame(target, x, x + widthPx, top, y, widthPx, heightPx);
}
