// One axis of a plot as its grid lines and its sides see it: where a value
// stands in device units, which way values grow, the edges the ticks run
// between, the units of widths along and across the axis, and whether an
// image shows it mirrored. Positions saturate, so values far outside the
// range (or not numbers) stop the tick loops instead of overflowing.
#pragma once

#include <cmath>
#include <cstdlib>

#include "core/runtime/saturate.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/draw/plotview.h"

class PlotAxisGeometry {
public:
    PlotAxisGeometry(const qPlotView& view, bool verticalAxis) : v_(view), vertical_(verticalAxis) {}

    bool vertical() const { return vertical_; }
    const qGraphAxes& axes() const { return vertical_ ? *v_.yAxes : *v_.xAxes; }
    const qGraphScale& scale() const { return axes().scale; }
    // Image axes are never logarithmic.
    bool logarithmic() const { return !v_.image && (scale().flags & qGraphScale::scaleLogarithmic); }
    long double unitsPerAxisUnit() const { return vertical_ ? v_.yPixelsPerUnit : v_.xPixelsPerUnit; }
    // Units per mm of lengths that run along the axis's ticks and grid
    // lines' widths, and across (the axis line's width).
    double alongUnitsPerMm() const { return vertical_ ? v_.unitsPerMmY() : v_.unitsPerMmX(); }
    double acrossUnitsPerMm() const { return vertical_ ? v_.unitsPerMmX() : v_.unitsPerMmY(); }

    // +1 when positions grow with values (the horizontal axis), -1 when
    // they shrink (the vertical axis, y growing downward).
    int direction() const { return vertical_ ? -1 : 1; }
    // Where the axis range starts and ends on the device.
    int lowEdge() const { return vertical_ ? v_.dataRect.bottom : v_.dataRect.left; }
    int highEdge() const { return vertical_ ? v_.dataRect.top : v_.dataRect.right; }
    // Minor marks after a major one reach no further than this; two units
    // short of an axis line standing at the far edge.
    int minorLimit() const {
        const kit::Rect& D = v_.dataRect;
        const kit::Rect& F = v_.axisLineRect;
        if (vertical_) return F.top == D.top ? D.top + 2 : D.top;
        return F.right == D.right ? D.right - 2 : D.right;
    }
    // Not within one unit of the axis lines crossing this axis.
    bool clearOfFrame(int p) const {
        const kit::Rect& F = v_.axisLineRect;
        if (vertical_) return std::abs(static_cast<long long>(p) - F.top) > 1 && std::abs(static_cast<long long>(p) - F.bottom) > 1;
        return std::abs(static_cast<long long>(p) - F.left) > 1 && std::abs(static_cast<long long>(p) - F.right) > 1;
    }

    // The first major value: the minimum, or the first whole step above it
    // when the range is the user's (always for images).
    long double startValue() const {
        const qGraphScale& s = scale();
        long double v = s.minimum;
        const bool userRange = v_.image || !(s.flags & qGraphScale::scaleAutomatic);
        if (userRange && s.step > 0 && s.step < s.maximum - s.minimum) v = std::ceil(s.minimum / s.step) * s.step;
        return v;
    }
    // The device position of a value (unmirrored).
    int pos(long double value) const {
        const long double k = unitsPerAxisUnit();
        const long double e = k > 0 ? 0.000001L / k : 0;
        const long double along = std::floor(k * (value - scale().minimum + e));
        return vertical_ ? truncateSaturated<int>(v_.dataRect.bottom - along)
                         : truncateSaturated<int>(v_.dataRect.left + along);
    }

    // Whether an image shows this axis mirrored, and the sum S that a
    // mirrored position p becomes S - p by.
    bool mirrored() const {
        if (!v_.image) return false;
        const int o = v_.orientation;
        if (!vertical_) {
            const bool flag = v_.imageFlags & 1;
            return flag ? (o == 0 || o == 1) : (o == 2 || o == 3);
        }
        const bool flag = v_.imageFlags & 2;
        return flag ? (o == 0 || o == 3) : (o == 1 || o == 2);
    }
    int mirrorSum() const {
        return vertical_ ? v_.dataRect.top + v_.dataRect.bottom : v_.dataRect.left + v_.dataRect.right;
    }

private:
    const qPlotView& v_;
    bool vertical_;
};
