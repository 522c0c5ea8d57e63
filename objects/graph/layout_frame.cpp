// The frame of a graph: the border and shadow inside the box, the margins,
// the room the four titles take and a legend placed beside the plot, which
// may push the titles' lines inward by its own width.
#include <algorithm>

#include "objects/graph/graph.h"
#include "objects/graph/layoutunits.h"
#include "objects/label/markup.h"

using namespace graphlayout;

void qGraph::setFrame(int left, int top, int right, int bottom) {
    static constexpr float kBorderMm[] = {0.25f, 1.0f, 2.0f};
    const double hU = unitsX(*this);
    const int border = layout.borderKind < 3 ? units(hU, kBorderMm[layout.borderKind]) : 0;
    const int shadow = (layout.flags & qGraphLayout::layoutShadow) ? units(hU, 1) : 0;
    borderWidth = static_cast<std::int16_t>(std::min(border, 32767));
    shadowWidth = static_cast<std::int16_t>(std::min(shadow, 32767));
    outerRect = {coord(std::int64_t{left} + border), coord(std::int64_t{top} + border),
                 coord(std::int64_t{right} - border - shadow), coord(std::int64_t{bottom} - border - shadow)};
}

namespace {

// One direction of an outside legend: its place between lo and hi, and how
// far it pushes the inner rectangle's near or far edge.
struct LegendAxis {
    std::int64_t outerLo, outerSize, length, offset;
    int gap, margin;  // 1 mm and 2 mm in this direction
    int alignment;    // 0 near, 2 far, any other centre
};

std::int64_t placeOutside(const LegendAxis& a, std::int32_t& innerLo, std::int32_t& innerHi) {
    const std::int64_t minP = a.outerLo + a.gap;
    const std::int64_t maxP = a.outerLo + a.outerSize - a.gap - a.length;
    std::int64_t p;
    if (a.alignment == 0) {
        p = minP;
        if (a.offset <= 0)
            innerLo = coord(std::min<std::int64_t>(std::int64_t{innerLo} - a.offset, std::int64_t{innerHi} - a.margin));
        else
            p += a.offset;
    } else if (a.alignment == 2) {
        p = maxP;
        if (a.offset < 0)
            p += a.offset;
        else
            innerHi = coord(std::max<std::int64_t>(std::int64_t{innerHi} - a.offset, std::int64_t{innerLo} + a.margin));
    } else {
        p = a.outerLo + (a.outerSize - a.length) / 2 + a.offset;
    }
    if (p > maxP) p = maxP;
    else if (p < minP) p = minP;
    return p;
}

}  // namespace

void qGraph::layoutFrame() {
    const double hU = unitsX(*this), vU = unitsY(*this);
    const int mmH = units(hU, 1), mmV = units(vU, 1), mm2H = units(hU, 2), mm2V = units(vU, 2);
    int room[4];
    for (int which = 0; which < 4; ++which)
        room[which] = titleRoom(*this, which, which == qGraphTitles::left || which == qGraphTitles::right ? hU : vU);

    innerRect = {coord(std::int64_t{outerRect.left} + mm2H), coord(std::int64_t{outerRect.top} + mm2V),
                 coord(std::int64_t{outerRect.right} - mm2H), coord(std::int64_t{outerRect.bottom} - mm2V)};
    legendRect = {};
    if ((legend.flags & qGraphLegend::legendShown) && legend.legendWidth >= 1 &&
        !(legend.flags & qGraphLegend::legendInside)) {
        const std::int64_t w = std::min<std::int64_t>(legend.legendWidth, widthOf(outerRect) - 2 * mmH);
        const std::int64_t h = std::min<std::int64_t>(legend.legendHeight, heightOf(outerRect) - 2 * mmV);
        const std::int64_t x = placeOutside({outerRect.left, widthOf(outerRect), w, legend.legendOffsetX, mmH, mm2H,
                                             legend.horizontal},
                                            innerRect.left, innerRect.right);
        const std::int64_t y = placeOutside({outerRect.top, heightOf(outerRect), h, legend.legendOffsetY, mmV, mm2V,
                                             legend.vertical},
                                            innerRect.top, innerRect.bottom);
        legendRect = {coord(x), coord(y), coord(x + w), coord(y + h)};
    }
    axesAreaRect = {coord(std::int64_t{innerRect.left} + room[qGraphTitles::left]),
                    coord(std::int64_t{innerRect.top} + room[qGraphTitles::top]),
                    coord(std::int64_t{innerRect.right} - room[qGraphTitles::right]),
                    coord(std::int64_t{innerRect.bottom} - room[qGraphTitles::bottom])};
}
