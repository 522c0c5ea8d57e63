/*
 * Converts an object's size in millimetres to whole units of the owner's reference display and
 * screen, and hands the layout figures out.
 */
#include "document/embed/extent.h"

#include <cmath>

#include "core/runtime/saturate.h"
#include "document/info/docinfo.h"

namespace {

std::int32_t units(double perMm, double mm) {
    // At 4 units per mm, 25 mm gives 99.99, raised to 100; without the factor, a product computed
    // a hair above 100 would become 101.
    return mm > 0 ? truncateSaturated<std::int32_t>(std::ceil(0.9999 * perMm * mm)) : 0;
}

}  // namespace

qObjectExtent qObjectExtent::of(const qDocInfo* owner, double widthMm, double heightMm) {
    qObjectExtent e;
    if (!owner) return e;
    e.layoutWidth = units(owner->printerXScale, widthMm);
    e.layoutHeight = units(owner->printerYScale, heightMm);
    e.screenWidth = units(owner->pxPerMmX, widthMm);
    e.screenHeight = units(owner->pxPerMmY, heightMm);
    return e;
}

void qObjectExtent::answer(int* width, int* ascent, int* descent, int* screenWidthOut, int* screenDescent) const {
    if (width) *width = layoutWidth;
    if (ascent) *ascent = layoutHeight;
    if (descent) *descent = 0;
    if (screenWidthOut) *screenWidthOut = screenWidth;
    if (screenDescent) *screenDescent = 0;
}
