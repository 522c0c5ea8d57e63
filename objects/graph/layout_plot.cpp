// The plot of a graph inside its axes area: where each side's axis line
// stands (at the data area's edge, or crossing the other axis at a value),
// the room of its ticks and tick numbers, the data area the ranges map
// onto with its two scales, the anchor lines of the tick numbers and a
// legend placed inside the plot. An axis placed inside the data keeps its
// numbers inside the axes area by pushing the data area's edge inward.
#include <algorithm>
#include <cmath>

#include "core/text/numtext.h"
#include "objects/graph/graph.h"
#include "objects/graph/layoutunits.h"

using namespace graphlayout;

namespace {

// One side as the plot places it.
struct SidePlace {
    bool shown = false, inside = false;
    long double position = 0;
    std::int64_t tick = 0, label = 0;  // outside ticks; numbers with their gap
    std::int64_t room() const { return tick + label; }
};

long double positionOf(const qGraphAxis& side, long double fallback, long double lo, long double hi, bool usable) {
    if (!shown(side) || !positioned(side)) return fallback;
    if (!usable) return 0;
    return std::clamp(side.position, lo, hi);
}

// The common log of a position text, for a side placed on a logarithmic axis.
void positionAsExponent(qGraphAxis& side) {
    if (!positioned(side)) return;
    qString kept;
    long double v = 0;
    parseClampedNumber(side.positionText.c_str(), kept, &v);
    side.position = std::log10(v);
}

// A trunc() of a product held to what device coordinates can add.
std::int64_t truncated(long double v) { return std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(v), -kLengthCap * 8, kLengthCap * 8); }

// The scale one way when an axis stands inside the data: the room between
// the margins over the span, and no more than lets the two axes' rooms fit
// between their positions.
long double insideScale(std::int64_t avail, bool allowNegative, long double span, long double between,
                        std::int64_t inner) {
    long double scale = (avail > 0 || (allowNegative && avail != 0)) ? avail / span : 0;
    if (inner > 0 && between > 0) scale = std::min<long double>(scale, inner / between);
    else if (inner < 0) scale = between < 0 ? std::min<long double>(scale, inner / between) : 0;
    else if (inner == 0 && between > 0) scale = 0;
    return scale;
}

// A place along one direction for an inside legend.
std::int64_t placeInside(std::int64_t lo, std::int64_t hi, std::int64_t length, std::int64_t lineLo,
                         std::int64_t lineHi, int gap, int alignment, std::int64_t offset) {
    const std::int64_t minP = lo + (lineLo - lo < gap ? gap : 0);
    const std::int64_t maxP = hi - length - (hi - lineHi < gap ? gap : 0);
    std::int64_t p = offset + (alignment == 0 ? minP : alignment == 2 ? maxP : lo + (hi - lo - length) / 2);
    if (p > maxP) p = maxP;
    else if (p < minP) p = minP;
    return p;
}

}  // namespace

void qGraph::layoutPlot() {
    long double xMin, xMax, xStep, yMin, yMax, yStep;
    workingRange(xAxes, &xMin, &xMax, &xStep);
    workingRange(yAxes, &yMin, &yMax, &yStep);
    xAxes.scale.minimum = xMin, xAxes.scale.maximum = xMax, xAxes.scale.step = xStep;
    yAxes.scale.minimum = yMin, yAxes.scale.maximum = yMax, yAxes.scale.step = yStep;
    if (xAxes.scale.flags & qGraphScale::scaleLogarithmic)
        for (qGraphAxis& s : yAxes.side) positionAsExponent(s);
    if (yAxes.scale.flags & qGraphScale::scaleLogarithmic)
        for (qGraphAxis& s : xAxes.side) positionAsExponent(s);

    const double hU = unitsX(*this), vU = unitsY(*this);
    const int gapH = units(hU, 1), gapV = units(vU, 1);
    const int lh = labelHeight(*this), hh = halfLabelHeight(*this);
    auto usable = [](const qGraphScale& s) {
        return !(s.flags & qGraphScale::scaleAutomatic) || (s.flags & qGraphScale::scaleDataValid);
    };
    const bool yUsable = usable(yAxes.scale), xUsable = usable(xAxes.scale);

    // The vertical axis's sides, left and right.
    SidePlace L, R;
    const qGraphAxis& yl = yAxes.side[0];
    const qGraphAxis& yr = yAxes.side[1];
    L.shown = shown(yl), R.shown = shown(yr);
    L.position = positionOf(yl, xMin, xMin, xMax, yUsable);
    R.position = positionOf(yr, xMax, xMin, xMax, yUsable);
    L.inside = L.shown && L.position > xMin;
    R.inside = R.shown && R.position < xMax;
    if (L.shown) {
        L.label = labelsShown(yl) ? std::int64_t{measureYTickLabels(yl.label)} + gapH : 0;
        L.tick = tickRoom(*this, yl, hU);
    }
    if (R.shown) {
        R.label = labelsShown(yr) ? gapH + std::int64_t{measureYTickLabels(yr.label)} : 0;
        R.tick = tickRoom(*this, yr, hU);
    }

    // The horizontal axis's sides, bottom and top.
    SidePlace B, T;
    std::int64_t gapB = gapV, gapT = gapV, halfMaxX = 0, halfMinX = 0;
    auto placeX = [&](const qGraphAxis& side, SidePlace& p, long double fallback, bool insideTest,
                      std::int64_t& gap) {
        p.shown = shown(side);
        p.position = positionOf(side, fallback, yMin, yMax, xUsable);
        p.inside = p.shown && insideTest;
        if (!p.shown) return;
        if (labelsShown(side)) {
            gap = !p.inside && gapV < hh ? hh : gapV;
            p.label = gap + lh;
            halfMaxX = std::max<std::int64_t>(halfMaxX, measureXTickLabel(side.label, xMax) / 2);
            halfMinX = std::max<std::int64_t>(halfMinX, measureXTickLabel(side.label, xMin) / 2);
        }
        p.tick = tickRoom(*this, side, vU);
    };
    placeX(xAxes.side[0], B, yMin, positionOf(xAxes.side[0], yMin, yMin, yMax, xUsable) > yMin, gapB);
    placeX(xAxes.side[1], T, yMax, positionOf(xAxes.side[1], yMax, yMin, yMax, xUsable) < yMax, gapT);

    const std::int64_t roomL = std::max(L.room(), halfMinX), roomR = std::max(R.room(), halfMaxX);
    const std::int64_t roomB = std::max<std::int64_t>(B.room(), hh), roomT = std::max<std::int64_t>(T.room(), hh);
    const long double spanX = xMax - xMin, spanY = yMax - yMin;
    const qPxRect& A = axesAreaRect;

    // Across.
    std::int64_t left, right;
    if (!L.inside && !R.inside) {
        left = A.left + roomL;
        right = std::max(left, std::int64_t{A.right} - roomR);
    } else {
        const std::int64_t marginL = L.inside ? halfMinX : roomL, marginR = R.inside ? halfMaxX : roomR;
        const long double scale = insideScale(widthOf(A) - marginL - marginR, false, spanX,
                                              R.position - L.position, widthOf(A) - roomL - roomR);
        const long double nudge = scale > 0 ? 1e-06L / scale : 0;
        if (!L.inside) {
            left = A.left + roomL;
        } else {
            left = A.left + halfMinX;
            const std::int64_t axis = halfMinX + truncated((L.position - xMin + nudge) * scale);
            if (axis < L.room()) left += L.room() - axis;
        }
        right = left + truncated(scale * (spanX + nudge));
    }
    dataRect.left = coord(left), dataRect.right = coord(right);
    xPixelsPerUnit = (static_cast<long double>(dataRect.right) - dataRect.left) / spanX;

    // Down (device y grows downward).
    std::int64_t bottom, top;
    if (!B.inside && !T.inside) {
        bottom = A.bottom - roomB;
        top = std::min(std::int64_t{A.top} + roomT, bottom);
    } else {
        const std::int64_t marginB = B.inside ? hh : roomB, marginT = T.inside ? hh : roomT;
        const long double scale = insideScale(heightOf(A) - marginT - marginB, true, spanY,
                                              T.position - B.position, heightOf(A) - roomT - roomB);
        const long double nudge = scale > 0 ? 1e-06L / scale : 0;
        if (!B.inside) {
            bottom = A.bottom - roomB;
        } else {
            bottom = A.bottom - hh;
            const std::int64_t axis = hh + truncated((B.position - yMin + nudge) * scale);
            if (axis < B.room()) bottom -= B.room() - axis;
        }
        top = bottom - truncated(scale * (spanY + nudge));
    }
    dataRect.top = coord(top), dataRect.bottom = coord(bottom);
    yPixelsPerUnit = (static_cast<long double>(dataRect.bottom) - dataRect.top) / spanY;

    // The axis lines.
    const long double nx = xPixelsPerUnit > 0 ? 1e-06L / xPixelsPerUnit : 0;
    const long double ny = yPixelsPerUnit > 0 ? 1e-06L / yPixelsPerUnit : 0;
    const qPxRect& D = dataRect;
    auto across = [&](long double p) { return coord(std::int64_t{D.left} + truncated(xPixelsPerUnit * (nx + p - xMin))); };
    auto down = [&](long double p) { return coord(std::int64_t{D.bottom} - truncated(yPixelsPerUnit * (ny + p - yMin))); };
    axisLineRect.left = !L.shown ? coord(std::int64_t{D.right} - 1) : L.inside ? across(L.position) : D.left;
    axisLineRect.right = !R.shown ? coord(std::int64_t{D.left} + 1) : R.inside ? across(R.position) : D.right;
    axisLineRect.bottom = !B.shown ? coord(std::int64_t{D.top} + 1) : B.inside ? down(B.position) : D.bottom;
    axisLineRect.top = !T.shown ? coord(std::int64_t{D.bottom} - 1) : T.inside ? down(T.position) : D.top;

    tickLabelRect = {coord(std::int64_t{axisLineRect.left} - L.tick - gapH + 1),
                     coord(std::int64_t{axisLineRect.top} - T.tick - gapT + 1),
                     coord(std::int64_t{axisLineRect.right} + R.tick + gapH - 1),
                     coord(std::int64_t{axisLineRect.bottom} + B.tick + gapB - 1)};

    if ((legend.flags & qGraphLegend::legendShown) && legend.legendWidth > 0 &&
        (legend.flags & qGraphLegend::legendInside)) {
        const std::int64_t w = std::min<std::int64_t>(legend.legendWidth, widthOf(D) - 2 * gapH);
        const std::int64_t h = std::min<std::int64_t>(legend.legendHeight, heightOf(D) - 2 * gapV);
        const std::int64_t x = placeInside(D.left, D.right, w, axisLineRect.left, axisLineRect.right, gapH,
                                           legend.horizontal, legend.legendOffsetX);
        const std::int64_t y = placeInside(D.top, D.bottom, h, axisLineRect.top, axisLineRect.bottom, gapV,
                                           legend.vertical, legend.legendOffsetY);
        legendRect = {coord(x), coord(y), coord(x + w), coord(y + h)};
    }
    plotClipRect = {D.left, D.top, coord(std::int64_t{D.right} + 1), coord(std::int64_t{D.bottom} + 1)};
}
