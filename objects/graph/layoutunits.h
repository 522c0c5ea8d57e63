// Lengths of the graph's layout in device units of the display it is laid
// out for: millimetres made whole units with a margin that keeps an exact
// product from rising to the next unit, the height of the tick numbers and
// the room of a side's ticks. Stored lengths come from files and may be
// damaged (1e30 mm, NaN): each conversion saturates and is held far below
// the int range, so the sums of the layout cannot overflow and a room
// larger than the box only leaves an empty data area.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/saturate.h"
#include "objects/graph/graph.h"

namespace graphlayout {

// The most any single length of the layout may take.
inline constexpr std::int64_t kLengthCap = std::int64_t{1} << 28;

// trunc(ceil(0.9999 x unitsPerMm x mm)), 0 for mm <= 0 (and NaN).
inline int units(double unitsPerMm, long double mm) {
    if (!(mm > 0)) return 0;
    const std::int64_t v = truncateSaturated<std::int64_t>(std::ceil(0.9999L * unitsPerMm * mm));
    return static_cast<int>(std::clamp<std::int64_t>(v, 0, kLengthCap));
}

// A device coordinate from a wider sum.
inline std::int32_t coord(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The height of a tick number: its font's points as device units, 0 below
// one point.
inline int labelHeight(const qGraph& g) {
    const int p = g.layout.numberFont.size;
    if (p < 1) return 0;
    const double vU = g.owner ? g.owner->pxPerMmY : 0;
    return truncateSaturated<int>(std::floor(p * qDocInfo::kMmPerPoint * vU + 0.5));
}

inline bool shown(const qGraphAxis& side) { return side.flags & qGraphAxis::axisShown; }
inline bool positioned(const qGraphAxis& side) { return side.flags & qGraphAxis::axisAtPosition; }
inline bool labelsShown(const qGraphAxis& side) { return side.label.flags & qGraphLabel::labelShown; }

// Half the number height when a shown vertical side shows numbers (the
// numbers reach that far above and below the ends of the axis), else 0.
inline int halfLabelHeight(const qGraph& g) {
    for (const qGraphAxis& s : g.yAxes.side)
        if (shown(s) && labelsShown(s)) return labelHeight(g) / 2;
    return 0;
}

// The room of a side's outside ticks and half the axis line, at unitsPerMm.
inline int tickRoom(const qGraph& g, const qGraphAxis& side, double unitsPerMm) {
    long double d = (side.tickStyle & qGraphAxis::majorOutside) ? g.layout.majorTickLength : 0.0f;
    if ((side.tickStyle & qGraphAxis::minorOutside) && d < g.layout.minorTickLength) d = g.layout.minorTickLength;
    d += 0.5L * g.layout.axisLineWidth;
    return units(unitsPerMm, d);
}

inline double unitsX(const qGraph& g) { return g.owner ? g.owner->pxPerMmX : 0; }
inline double unitsY(const qGraph& g) { return g.owner ? g.owner->pxPerMmY : 0; }

inline std::int64_t widthOf(const qPxRect& r) { return std::int64_t{r.right} - r.left; }
inline std::int64_t heightOf(const qPxRect& r) { return std::int64_t{r.bottom} - r.top; }

}  // namespace graphlayout
