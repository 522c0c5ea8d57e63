// Lengths and colours of plots; see plotunits.h.
#include "objects/plot/draw/plotunits.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/runtime/saturate.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/fonts/font.h"
#include "objects/plot/draw/plotview.h"

namespace plotunits {

// Turns lengths in millimetres into device units and looks up colours for the plot drawing code,
// along with a few display helpers. Line widths go through snap, which builds on ceilPx; callers
// usually pass qPlotView::largerSide as the cap. The factor 0.9999 absorbs rounding noise: at 10
// units per mm, 0.5 mm gives 4.9995 and so 5, while 0.51 mm gives 6.
int ceilPx(double mm, double unitsPerMm, int cap) {
    if (!(mm > 0)) return 0;
    const int px = truncateSaturated<int>(std::ceil(0.9999 * unitsPerMm * mm));
    return std::clamp(px, 0, std::max(1, cap));
}

std::int32_t devicePixels(double unitsPerMm, double mm) {
    // No cap applies here; only the saturating conversion bounds a huge length.
    return mm > 0 ? truncateSaturated<std::int32_t>(std::ceil(0.9999L * unitsPerMm * mm)) : 0;
}

bool isScreen(const kit::Display* d) { return d && d->kind() == kit::displaykind::window; }

kit::Bitmap* newCacheBitmap(int width, int height) {
    // Widened to 64 bits first, so the product cannot overflow; 4096 x 4096 is just accepted.
    if (std::int64_t{width} * height > (std::int64_t{16} << 20)) return nullptr;
    kit::Bitmap made = kit::Bitmap::compatible(width, height);
    if (made.isEmpty()) return nullptr;
    // The caller owns the bitmap and must delete it.
    return new (std::nothrow) kit::Bitmap(std::move(made));
}

std::unique_ptr<kit::Font> noticeFont(const kit::Display& display) {
    kit::FontRequest request;
    request.face = "Helv";
    // Rounds to the nearest unit: 96 dpi gives 10.67 and so -11.
    request.height = -static_cast<int>(std::floor(8.0 * display.dpiY() / 72 + 0.5));
    request.weight = 400;
    request.pitchAndFamily = kit::pitch::variable;
    return kit::Font::create(request);
}

int snap(double mm, double unitsPerMm, int cap) { return std::max(1, ceilPx(mm, unitsPerMm, cap)); }

kit::Color colourOf(const qDocInfo* owner, int index) {
    static const qColorEntry none;
    const qColorEntry& e = owner ? owner->colorTable.colourOf(index < 0 ? 0 : index) : none;
    return kit::rgb(e.red, e.green, e.blue);
}

bool sameRgb(const qDocInfo* owner, int a, int b) { return colourOf(owner, a) == colourOf(owner, b); }

}  // namespace plotunits

int qPlotView::largerSide() const {
    // The subtraction is done in long long because the edges of a damaged rectangle may be further
    // apart than an int holds. An empty one yields 1, so the result is always usable as a cap.
    const long long w = static_cast<long long>(outerRect.right) - outerRect.left;
    const long long h = static_cast<long long>(outerRect.bottom) - outerRect.top;
    return static_cast<int>(std::clamp<long long>(std::max(w, h), 1, 1 << 24));
}
