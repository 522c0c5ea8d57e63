// Lengths of the layout of a graph or an image (any object with the plot
// fields owner, layout, titles and yAxes) in device units of the display it
// is laid out for; see below.
//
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

#include "core/runtime/saturate.h"
#include "objects/graph/graph.h"
#include "objects/label/markup.h"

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
template <class Plot>
inline int labelHeight(const Plot& g) {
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
template <class Plot>
inline int halfLabelHeight(const Plot& g) {
    for (const qGraphAxis& s : g.yAxes.side)
        if (shown(s) && labelsShown(s)) return labelHeight(g) / 2;
    return 0;
}

// The room of a side's outside ticks and half the axis line, at unitsPerMm.
template <class Plot>
inline int tickRoom(const Plot& g, const qGraphAxis& side, double unitsPerMm) {
    long double d = (side.tickStyle & qGraphAxis::majorOutside) ? g.layout.majorTickLength : 0.0f;
    if ((side.tickStyle & qGraphAxis::minorOutside) && d < g.layout.minorTickLength) d = g.layout.minorTickLength;
    d += 0.5L * g.layout.axisLineWidth;
    return units(unitsPerMm, d);
}

template <class Plot>
inline double unitsX(const Plot& g) { return g.owner ? g.owner->pxPerMmX : 0; }
template <class Plot>
inline double unitsY(const Plot& g) { return g.owner ? g.owner->pxPerMmY : 0; }

// The room a title takes across its side (2 mm and the text), 0 when it is
// not shown; the side titles stand turned unless they are horizontal.
template <class Plot>
int titleRoom(Plot& g, int which, double unitsPerMm) {
    const qGraphTitles& t = g.titles;
    static constexpr std::uint8_t shownBit[] = {qGraphTitles::leftShown, qGraphTitles::bottomShown,
                                                qGraphTitles::rightShown, qGraphTitles::topShown};
    if (!(t.flags & shownBit[which]) || t.text[which].empty() || !g.owner) return 0;
    bool turned = false;
    int escapement = 0;
    if (which == qGraphTitles::left && !(t.flags & qGraphTitles::leftHorizontal)) turned = true, escapement = 900;
    if (which == qGraphTitles::right && !(t.flags & qGraphTitles::rightHorizontal)) turned = true, escapement = 2700;
    const kit::Rect m = label::measureMarkupText(*g.owner, g.layout.titleFont, escapement, t.text[which]);
    const bool across = which == qGraphTitles::bottom || which == qGraphTitles::top || turned;
    const std::int64_t text = across ? std::int64_t{m.bottom} - m.top : std::int64_t{m.right} - m.left;
    return static_cast<int>(std::clamp<std::int64_t>(units(unitsPerMm, 2) + text, 0, kLengthCap));
}

inline std::int64_t widthOf(const qPxRect& r) { return std::int64_t{r.right} - r.left; }
inline std::int64_t heightOf(const qPxRect& r) { return std::int64_t{r.bottom} - r.top; }

}  // namespace graphlayout
