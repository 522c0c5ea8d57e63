// The scales of a graph's axes: user limits (ordered, their step checked
// or chosen for them), automatic limits from the traces' data, the
// working range an axis is drawn with, and the room each axis has, which
// depends on the tick numbers of the other axis. Tick numbers are measured
// by the texts the axes draw them with, so a measured and a drawn number
// always agree.
#include <algorithm>
#include <cmath>

#include "core/text/numtext.h"
#include "objects/graph/graph.h"
#include "objects/graph/layoutunits.h"
#include "objects/label/number.h"
#include "objects/plot/draw/ticktext.h"

using namespace graphlayout;

namespace {

constexpr long double kLargest = 1e308L;
// The tick numbers of one axis measured at most; the checked steps keep
// a real axis far below it, and a damaged one cannot hold the layout up.
constexpr int kMostMeasuredTicks = 100000;

bool automatic(const qGraphScale& s) { return s.flags & qGraphScale::scaleAutomatic; }
bool logarithmic(const qGraphScale& s) { return s.flags & qGraphScale::scaleLogarithmic; }

}  // namespace

void qGraph::workingRange(const qGraphAxes& axes, long double* minimum, long double* maximum, long double* step) {
    const qGraphScale& s = axes.scale;
    if (automatic(s)) {
        *minimum = s.autoMinimum, *maximum = s.autoMaximum, *step = s.autoStep;
        return;
    }
    *minimum = s.minimum, *maximum = s.maximum, *step = s.step;
    if (s.maximum != s.minimum) return;
    if (logarithmic(s)) {
        *maximum = s.minimum + 1;
        *step = 1;
        return;
    }
    const long double d = s.minimum == 0 ? 1.0L : std::fabs(s.minimum) * 0.1L;
    *minimum = s.minimum - d, *maximum = s.maximum + d, *step = d;
}

// --- measuring tick numbers --------------------------------------------------------------------------

int qGraph::measureYTickLabels(const qGraphLabel& label) {
    if (!owner) return 0;
    const qGraphScale& s = yAxes.scale;
    long double v = s.minimum;
    const long double top = s.maximum, step = s.step;
    if (!automatic(s) && 0 < step && step < top - v) v = std::ceil(v / step) * step;
    const long double near = 1e-06L * step;
    const bool log = logarithmic(s);
    int widest = 0;
    qString text;
    for (int n = 0; v <= top && n < kMostMeasuredTicks; ++n) {
        const long double value = !log && label.labelKind != 1 && std::fabs(v) < near ? 0.0L : v;
        ticktext::tickText(text, value, label.labelKind, label.labelDigits, label.factor, log);
        widest = std::max(widest, label::measureNumber(*owner, layout.numberFont, text));
        const long double next = v + step;
        if (next > v) v = next;
        else if (v < top) v = top;
        else break;
    }
    return widest;
}

int qGraph::measureXTickLabel(const qGraphLabel& label, long double value) {
    if (!owner) return 0;
    qString text;
    ticktext::tickText(text, value, label.labelKind, label.labelDigits, label.factor, logarithmic(xAxes.scale));
    return label::measureNumber(*owner, layout.numberFont, text);
}

// --- room for the axes -------------------------------------------------------------------------------

double qGraph::usableHeight(long double lo, long double hi) {
    const double vU = unitsY(*this);
    const int lh = labelHeight(*this), hh = halfLabelHeight(*this);
    std::int64_t edge[2] = {0, 0};  // bottom, top
    for (int i = 0; i < 2; ++i) {
        const qGraphAxis& side = xAxes.side[i];
        const bool counts = shown(side) && (!positioned(side) || (i == 0 ? side.position <= lo : side.position >= hi));
        if (counts)
            edge[i] = (labelsShown(side) ? std::max(units(vU, 1), hh) + lh : 0) + tickRoom(*this, side, vU);
        edge[i] = std::max<std::int64_t>(edge[i], hh);
    }
    const std::int64_t room = heightOf(axesAreaRect) - edge[0] - edge[1];
    if (room <= 0 || !(vU > 0)) return 0;
    return owner->snapToDevice(static_cast<double>(room) / vU);
}

double qGraph::usableWidth(long double lo, long double hi) {
    const double hU = unitsX(*this);
    std::int64_t half[2] = {0, 0};  // at lo, at hi
    if ((shown(xAxes.side[0]) && labelsShown(xAxes.side[0])) || (shown(xAxes.side[1]) && labelsShown(xAxes.side[1]))) {
        half[0] = measureXTickLabel(xAxes.side[0].label, lo) / 2;
        half[1] = measureXTickLabel(xAxes.side[0].label, hi) / 2;
    }
    std::int64_t edge[2] = {0, 0};  // left, right
    for (int i = 0; i < 2; ++i) {
        const qGraphAxis& side = yAxes.side[i];
        const bool counts = shown(side) && (!positioned(side) || (i == 0 ? side.position <= lo : side.position >= hi));
        if (counts)
            edge[i] = (labelsShown(side) ? std::int64_t{measureYTickLabels(side.label)} + units(hU, 1) : 0) +
                      tickRoom(*this, side, hU);
        edge[i] = std::max(edge[i], half[i]);
    }
    const std::int64_t room = widthOf(axesAreaRect) - edge[0] - edge[1];
    if (room <= 0 || !(hU > 0)) return 0;
    return static_cast<double>(room) / hU;
}

// --- scaling -----------------------------------------------------------------------------------------

namespace {

// The step autoScale would choose for lo..hi on a scale, its results kept.
long double trialStep(qGraphScale& s, long double lo, long double hi, double length, int vertical) {
    if (automatic(s)) return s.autoStep;
    const long double keptMin = s.autoMinimum, keptMax = s.autoMaximum, keptStep = s.autoStep;
    s.autoScale(std::min(lo, hi), std::max(lo, hi), length, vertical, 0);
    const long double step = s.autoStep;
    s.autoMinimum = keptMin, s.autoMaximum = keptMax, s.autoStep = keptStep;
    return step;
}

// The data range of every trace on one axis, as exponents on a logarithmic
// scale, with the scale's valid mark.
void dataRange(qGraph& g, qGraphScale& s, bool vertical, long double& lo, long double& hi) {
    lo = 1, hi = -1;
    for (int i = 0; i < g.traceCount; ++i) {
        if (vertical) g.traces[i].mergeYRange(&lo, &hi);
        else g.traces[i].mergeXRange(&lo, &hi);
    }
    lo = std::clamp(lo, -kLargest, kLargest);
    hi = std::clamp(hi, -kLargest, kLargest);
    if (hi >= lo) {
        s.flags |= qGraphScale::scaleDataValid;
    } else {
        s.flags &= ~qGraphScale::scaleDataValid;
        lo = hi = 0;
    }
    if (logarithmic(s)) {
        if (lo <= 0) lo = 1;
        if (hi <= 0) hi = 1;
        lo = std::floor(std::log10(lo));
        hi = std::ceil(std::log10(hi));
    }
}

}  // namespace

long double qGraph::autoStepY(long double lo, long double hi) {
    if (automatic(yAxes.scale)) return yAxes.scale.autoStep;
    return trialStep(yAxes.scale, lo, hi, usableHeight(std::min(lo, hi), std::max(lo, hi)), 1);
}

long double qGraph::autoStepX(long double lo, long double hi) {
    if (automatic(xAxes.scale)) return xAxes.scale.autoStep;
    return trialStep(xAxes.scale, lo, hi, usableWidth(std::min(lo, hi), std::max(lo, hi)), 0);
}

namespace {

// User limits in order with their step checked (chosen first when the
// scale asks for it), or automatic limits from the traces' data.
void scaleAxis(qGraph& g, bool vertical) {
    qGraphScale& s = vertical ? g.yAxes.scale : g.xAxes.scale;
    auto length = [&](long double lo, long double hi) { return vertical ? g.usableHeight(lo, hi) : g.usableWidth(lo, hi); };
    if (!automatic(s)) {
        if (s.maximum < s.minimum) std::swap(s.minimum, s.maximum);
        if (s.flags & qGraphScale::scaleAutomaticStep) {
            const long double step = vertical ? g.autoStepY(s.minimum, s.maximum) : g.autoStepX(s.minimum, s.maximum);
            s.stepText = longDoubleToString(step, 0);
        }
        s.checkManualStep(length(s.minimum, s.maximum));
        return;
    }
    long double lo, hi;
    dataRange(g, s, vertical, lo, hi);
    s.autoScale(lo, hi, length(lo, hi), vertical ? 1 : 0, 0);
}

}  // namespace

void qGraph::scaleY() { scaleAxis(*this, true); }
void qGraph::scaleX() { scaleAxis(*this, false); }
