// Automatic axis limits and the check of a user's step. Both work in
// millimetres, so the ticks an axis gets do not depend on the device it is
// drawn on beyond the rounding of the axis length to whole device units.
// Intermediate values are long doubles, the reciprocal of a trial step is
// taken once per candidate.
#include <cmath>

#include "core/text/numtext.h"
#include "objects/plot/settings/scale.h"

namespace {

struct Spacing {
    long double target;   // the distance ticks should stand apart
    long double minimum;  // the least distance accepted
};

Spacing spacingOf(int vertical, int narrow) {
    if (vertical) return {10, 6};
    return {20, narrow ? 8.0L : 12.0L};
}

bool finite(long double x) { return std::isfinite(x); }

}  // namespace

void qGraphScale::autoScale(long double low, long double high, long double length, int vertical, int narrow) {
    const Spacing sp = spacingOf(vertical, narrow);
    if (!(length >= sp.target)) length = sp.target;  // NaN too
    if (!finite(low) || !finite(high)) low = high = 0;

    if (flags & scaleLogarithmic) {
        // Whole decades: a tick every s decades, as many as fit.
        autoMinimum = low;
        if (high == low) {
            autoMaximum = low + 1;
            autoStep = 1;
            return;
        }
        autoMaximum = high;
        const long double k = std::floor(length / sp.minimum);
        const long double d = std::ceil(high - low);
        long double s = std::floor(d / k);
        if (std::fmod(d, k) > 0.5L) s += 1;
        autoStep = s < d ? s : d;
        return;
    }

    if (high == low) {
        const long double d = low == 0 ? 1.0L : 0.1L * std::fabs(low);
        low -= d;
        high += d;
    }
    const long double raw = (high - low) * sp.target / length;
    const long double lg = std::log10(raw);
    if (!finite(lg)) {
        // A span beyond the long double's range (or none left after the
        // widening): the whole span as one step.
        autoMinimum = low;
        autoMaximum = high;
        autoStep = finite(high - low) && high > low ? high - low : 1;
        return;
    }
    long double e = std::floor(lg);
    const long double m = std::pow(10.0L, lg - e);
    static constexpr long double candidates[4] = {1, 2, 5, 10};
    int first;
    if (m >= 7.07L) {
        e += 1;
        first = 0;
    } else if (m >= 3.16L) {
        first = 2;
    } else if (m >= 1.41L) {
        first = 1;
    } else {
        first = 0;
    }
    const long double p = std::pow(10.0L, e);
    long double step = 0, a = 0, b = 0;
    for (int c = first; c < 4; ++c) {
        step = candidates[c] * p;
        const long double reciprocal = 1 / step;
        a = std::floor(low * reciprocal);
        b = std::ceil(high * reciprocal);
        if (a == b) b = a + 1;
        if (length / (b - a) >= sp.minimum) break;
    }
    autoStep = step;
    autoMinimum = a * step;
    autoMaximum = b * step;

    // Only the maximum moves, and then half a step off the tick raster.
    const long double dHigh = autoMaximum - high, dLow = low - autoMinimum, half = step / 2;
    if (dHigh > half && dHigh - dLow > step / 4)
        autoMaximum -= half;
    else if (dHigh <= half && dLow > half && dLow - dHigh > step / 4)
        autoMaximum += half;
}

void qGraphScale::checkManualStep(long double length) {
    qString kept;
    step = 0;
    parseClampedNumber(stepText.c_str(), kept, &step);
    if (step == 0) return;
    if (step < 0) step = -step;
    const long double span = maximum - minimum;
    if (span < step) {
        step = span;
        return;
    }
    long double c = std::trunc(length);
    if (!(c >= 1)) c = 1;
    if (span / c > step) step = 0;
}
