// Lengths and colours of plots; see plotunits.h.
#include "objects/plot/plotunits.h"

#include <algorithm>
#include <cmath>

#include "core/saturate.h"
#include "objects/plot/plotview.h"

namespace plotunits {

// Converts stored millimetres to capped device units and compares or fetches colour-table entries
// for plots. snap rests on ceilPx, and largerSide supplies a cap that is at least 1.
int ceilPx(double mm, double unitsPerMm, int cap) {
    if (!(mm > 0)) return 0;
    const int px = truncateSaturated<int>(std::ceil(0.9999 * unitsPerMm * mm));
    // The upper bound is raised to 1 because clamp needs it no lower than the 0 below.
    return std::clamp(px, 0, std::max(1, cap));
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
    const long long w = static_cast<long long>(outerRect.right) - outerRect.left;
    const long long h = static_cast<long long>(outerRect.bottom) - outerRect.top;
    // Holds the side to 1 .. 16777216, which also makes the narrowing to int lossless.
    return static_cast<int>(std::clamp<long long>(std::max(w, h), 1, 1 << 24));
}
