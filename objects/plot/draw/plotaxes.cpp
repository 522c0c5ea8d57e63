// Axis lines, tick marks and tick numbers; see plotaxes.h. Both axes run
// one routine over positions along the axis (PlotAxisGeometry); a tick is a
// rectangle spanning [a, b) across the axis and a short span along it.
#include "objects/plot/draw/plotaxes.h"

#include <cmath>
#include <cstdlib>

#include "core/runtime/heap.h"
#include "objects/label/labelfont.h"
#include "objects/label/number.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/draw/plotaxisgeometry.h"
#include "objects/plot/draw/plotunits.h"
#include "objects/plot/draw/ticktext.h"

namespace plotdraw {

namespace {

using plotunits::c;
using plotunits::h;

// Draws the sides of a plot's axes as filled rectangles plus number texts. The entry points check
// the view and build a Side, which pairs one side's record with a PlotAxisGeometry; Side::draw()
// then paints the axis line and walks the major values once, placing the number, the major tick
// and the following minor ticks at each. Numbers leave the class through the two public number
// functions and meet again in drawNumberText(), which formats them. Side::draw() sets pen, brush,
// text colour and background mode for this work and puts them back at its end.
void drawNumberText(qPlotView& view, long double value, int x, int y, int alignment, const qGraphLabel& label,
                    bool verticalAxis) {
    const qGraphScale& scale = verticalAxis ? view.yAxes->scale : view.xAxes->scale;
    const bool logarithmic = !view.image && (scale.flags & qGraphScale::scaleLogarithmic);
    qString text;
    ticktext::tickText(text, value, label.labelKind, label.labelDigits, label.factor, logarithmic);
    label::drawNumber(*view.owner, *view.display, view.layout->numberFont.spec(), x, y, alignment, text);
}

// The extent [a, b) of a tick across the axis, from the axis line at a1 of
// width w0, for a side whose outside lies toward lower coordinates (left,
// top) or higher ones (right, bottom).
void tickExtent(int a1, int w0, int length, bool inside, bool outside, bool outsideLow, int& a, int& b) {
    // With a1 = 100, w0 = 2, length 5 and the outside toward lower coordinates, an outside tick
    // spans [95, 100), an inside one [102, 107) and both together [95, 107), crossing the line.
    // With neither flag the result is reversed (a = 102, b = 100), so callers draw a tick only
    // when one of its flags is set.
    if (outsideLow) {
        a = outside ? a1 - length : a1 + w0;
        b = inside ? a1 + w0 + length : a1;
    } else {
        a = inside ? a1 - length : a1 + w0;
        b = outside ? a1 + w0 + length : a1;
    }
}

// Draws one side of one axis. It keeps references into the view, so it must not outlive the call
// that built it.
class Side {
public:
    // recordSide: 0 or 1 of the axis's record; far: the side at the right
    // (vertical axis) or top (horizontal axis).
    Side(qPlotView& view, bool verticalAxis, int recordSide)
        : v_(view), g_(view, verticalAxis), d_(*view.display), record_(g_.axes().side[recordSide]),
          recordSide_(recordSide) {}

    void draw() {
        if (!(record_.flags & qGraphAxis::axisShown)) return;
        qDocInfo& owner = *v_.owner;
        kit::Display* measure = label::measuringDisplay(owner);
        if (measure) measure->lock();
        // Unlocked last, after the number font has left it.
        struct Unlock {
            kit::Display* d;
            ~Unlock() {
                if (d) d->unlock();
            }
        } unlock{measure};
        const qGraphLayout& layout = *v_.layout;
        const kit::Color axisColour = plotunits::colourOf(v_.owner, layout.axisColor);
        d_.pushPen(kit::Pen::solid(axisColour, 0));
        d_.pushBrush(kit::Brush::solid(axisColour));
        const int cap = v_.largerSide();
        const bool vertical = g_.vertical();
        const kit::Rect& D = v_.dataRect;
        const kit::Rect& F = v_.axisLineRect;

        // The axis line.
        const int w0 = plotunits::snap(layout.axisLineWidth, g_.acrossUnitsPerMm(), cap);
        // Record side 0 is the left or the bottom and 1 the right or the top, so the side whose
        // outside has the lower coordinates is 0 on a vertical axis but 1 on a horizontal one.
        const bool outsideLow = vertical ? recordSide_ == 0 : recordSide_ == 1;
        int a1;
        if (vertical) {
            a1 = (recordSide_ == 0 ? F.left : F.right) - c(w0);
            // Rectangle ends are exclusive; the + 1 takes in the row dataRect.bottom itself, where
            // the axis minimum stands.
            d_.rectangle(a1, D.top, a1 + w0, D.bottom + 1);
        } else {
            a1 = (recordSide_ == 1 ? F.top : F.bottom) - h(w0);
            d_.rectangle(D.left, a1, D.right + 1, a1 + w0);
        }

        // An image draws ticks and numbers only for a positive scale.
        const bool ticks = !v_.image || g_.unitsPerAxisUnit() > 0;
        const std::uint8_t style = record_.tickStyle;
        const bool major = ticks && (style & (qGraphAxis::majorInside | qGraphAxis::majorOutside));
        const int tM = plotunits::snap(layout.majorTickWidth, g_.alongUnitsPerMm(), cap);
        const int lM = plotunits::snap(layout.majorTickLength, g_.acrossUnitsPerMm(), cap);
        int ma = 0, mb = 0;
        tickExtent(a1, w0, lM, style & qGraphAxis::majorInside, style & qGraphAxis::majorOutside, outsideLow, ma, mb);

        // minorTickOffsets() hands over a heap block that is freed at the end of this method, so a
        // return added in between would leak it. A count of 0 turns minor ticks off, whether none
        // were wanted or none came back.
        int* offsets = nullptr;
        int count = 0;
        const bool minorWanted = ticks && (style & (qGraphAxis::minorInside | qGraphAxis::minorOutside)) &&
                                 g_.scale().subdivisions >= 2;
        if (minorWanted)
            ticktext::minorTickOffsets(g_.scale().subdivisions, g_.scale().step, g_.logarithmic(),
                                       g_.unitsPerAxisUnit(), &offsets, &count);
        const bool minor = count > 0;
        const int tm = plotunits::snap(layout.minorTickWidth, g_.alongUnitsPerMm(), cap);
        const int lm = plotunits::snap(layout.minorTickLength, g_.acrossUnitsPerMm(), cap);
        int na = 0, nb = 0;
        tickExtent(a1, w0, lm, style & qGraphAxis::minorInside, style & qGraphAxis::minorOutside, outsideLow, na, nb);
        for (int i = 0; i < count; ++i) offsets[i] -= vertical ? h(tm) : c(tm);

        // The numbers.
        const qGraphLabel& label = record_.label;
        const qGraphScale& scale = g_.scale();
        // An automatic scale gets numbers only while its scaleDataValid flag is set; a user's
        // range needs no such flag. From redrawLevel 2 on, anchorInside() must agree as well.
        bool numbers = ticks && (label.flags & qGraphLabel::labelShown) &&
                       !((scale.flags & qGraphScale::scaleAutomatic) && !(scale.flags & qGraphScale::scaleDataValid)) &&
                       (v_.redrawLevel < 2 || anchorInside());
        label::LabelFont font(owner, 0, &d_, measure);
        // When select() answers false the numbers are dropped but line and ticks are still drawn;
        // the same flag guards the restoring of text colour and mode below.
        if (numbers) numbers = font.select(layout.numberFont.spec());
        int textHeight = 0, oldMode = 0;
        kit::Color oldText = 0;
        if (numbers) {
            oldText = d_.setTextColor(layout.numberFont.color >= 1 ? plotunits::colourOf(v_.owner, layout.numberFont.color)
                                                                  : axisColour);
            oldMode = d_.setBackgroundMode(kit::bkmode::transparent);
            textHeight = (measure ? *measure : d_).textMetrics().height;
        }
        // The crossing axis's sides whose numbers ours must not meet.
        const qGraphAxes& other = vertical ? *v_.xAxes : *v_.yAxes;
        const bool avoidLow = (label.flags & qGraphLabel::labelSkipLow) && (other.side[0].flags & qGraphAxis::axisShown);
        const bool avoidHigh =
            (label.flags & qGraphLabel::labelSkipHigh) && (other.side[1].flags & qGraphAxis::axisShown);
        // A vertical axis centres its numbers on the tick, so half the text height is enough
        // distance; a horizontal one asks for the full height. With a height of 12, a vertical
        // axis's number 5 units from the crossing line is left out and one 6 units away stays.
        const int reach = vertical ? textHeight / 2 : textHeight;
        const int lowFrame = vertical ? F.bottom : F.left, highFrame = vertical ? F.top : F.right;

        const int dir = g_.direction();
        const int origin = g_.lowEdge();
        const long double step = scale.step;
        const bool stepUsable = step > 0 && std::isfinite(step);
        long double value = g_.startValue();
        int p = g_.pos(value);
        const long double zeroBand = 0.000001L * step;

        // A user's range can begin below the first major value, so the minor marks of that partial
        // step are laid backward from p. On a horizontal axis from 100 with p = 130, offsets 10,
        // 20, 30 and tm = 1, marks come at 120 and 110; the one at 100 is too close to the edge.
        if (minor && dir * (p - origin) > (vertical ? 1 : 0)) {
            for (int i = 0; i < count; ++i) {
                const int m = p - dir * offsets[i];
                if (dir * (m - origin) > tm) tick(na, nb, vertical ? m : m - tm, tm);
            }
        }
        // Differs from p on purpose, so that the first pass is not mistaken for a step that failed
        // to move.
        int previous = p - dir;
        // One unit past the far edge is still accepted: with highEdge() at 300 on a horizontal
        // axis, 301 is drawn and 302 ends the loop. It also ends when a step leaves p unchanged,
        // as with steps far below a unit or saturated positions, which would otherwise keep it
        // running.
        for (;;) {
            if (dir * p > dir * g_.highEdge() + 1) break;
            // Widened before subtracting, because a saturated p can lie at the limit of int.
            const long long dLow = std::llabs(static_cast<long long>(p) - lowFrame);
            const long long dHigh = std::llabs(static_cast<long long>(p) - highFrame);
            if (numbers && !(avoidLow && dLow < reach) && !(avoidHigh && dHigh < reach)) {
                // Repeated adding of step can leave a tiny remainder where 0 is meant; with step
                // 0.5, anything nearer to 0 than 0.0000005 is shown as 0, except for labelKind 1.
                const long double shown = label.labelKind != 1 && std::fabs(value) < zeroBand ? 0 : value;
                const int at = mirror(p);
                if (vertical) {
                    drawVerticalAxisNumber(v_, shown, at - textHeight / 2, recordSide_, label);
                } else {
                    const int y = recordSide_ == 1 ? v_.tickLabelRect.top - textHeight : v_.tickLabelRect.bottom - 1;
                    drawHorizontalAxisNumber(v_, shown, at, y, label);
                }
            }
            // A major tick within one unit of a crossing frame line is skipped, though its number
            // may still be drawn.
            if (major && dLow > 1 && dHigh > 1) tick(ma, mb, vertical ? p - h(tM) : p - c(tM), tM);
            if (minor) {
                for (int i = 0; i < count; ++i) {
                    if (vertical) {
                        // m is the exclusive end of the mark; with p = 200, an offset of 10 and tm
                        // = 1 it becomes 191, so the mark covers just row 190.
                        const int m = p - offsets[i] + (tm == 1 ? 1 : 0);
                        if (m >= g_.minorLimit()) tick(na, nb, m - tm, tm);
                    } else {
                        const int m = p + offsets[i];
                        if (m <= g_.minorLimit()) tick(na, nb, m, tm);
                    }
                }
            }
            // A step that is not a positive number draws the first major
            // tick only.
            if (p == g_.highEdge() || p == previous || !stepUsable) break;
            previous = p;
            value += step;
            p = g_.pos(value);
        }

        if (numbers) {
            d_.setBackgroundMode(oldMode);
            d_.setTextColor(oldText);
        }
        d_.popPen();
        d_.popBrush();
        heap::free(offsets);
    }

private:
    // Tests the edge of tickLabelRect that this side's numbers are placed against; with that edge
    // at 40 and dataRect.left at 50, a left side answers false.
    bool anchorInside() const {
        const kit::Rect& L = v_.tickLabelRect;
        const kit::Rect& D = v_.dataRect;
        if (g_.vertical()) return recordSide_ == 0 ? L.left >= D.left : L.right <= D.right;
        return recordSide_ == 1 ? D.top <= L.top : L.bottom <= D.bottom;
    }
    int mirror(int p) const { return g_.mirrored() ? g_.mirrorSum() - p : p; }

    // A tick spanning [a, b) across the axis and [lo, lo + length) along it.
    void tick(int a, int b, int lo, int length) {
        // Reflection reverses the span, so the ends trade places: with a mirror sum of 400, [120,
        // 122) becomes [278, 280).
        int hi = lo + length;
        if (g_.mirrored()) {
            const int s = g_.mirrorSum();
            const int m = s - hi;
            hi = s - lo;
            lo = m;
        }
        if (g_.vertical()) d_.rectangle(a, lo, b, hi);
        else d_.rectangle(lo, a, hi, b);
    }

    qPlotView& v_;
    // Must stay declared before record_, whose initializer reads g_.axes().
    PlotAxisGeometry g_;
    kit::Display& d_;
    const qGraphAxis& record_;
    int recordSide_;
};

}  // namespace

// Both axes are required even for one side, since Side::draw() also looks at the crossing axis to
// keep numbers apart.
void drawVerticalAxis(qPlotView& view, int side) {
    if (view.owner && view.display && view.layout && view.xAxes && view.yAxes) Side(view, true, side ? 1 : 0).draw();
}

void drawHorizontalAxis(qPlotView& view, int edge) {
    if (view.owner && view.display && view.layout && view.xAxes && view.yAxes)
        Side(view, false, edge == 0 ? 1 : 0).draw();
}

void drawAxes(qPlotView& view) {
    if (view.image) {
        drawVerticalAxis(view, 0);
        drawVerticalAxis(view, 1);
        drawHorizontalAxis(view, 0);
        drawHorizontalAxis(view, 1);
    } else {
        drawVerticalAxis(view, 0);
        drawHorizontalAxis(view, 1);
        drawHorizontalAxis(view, 0);
        drawVerticalAxis(view, 1);
    }
}

void drawVerticalAxisNumber(qPlotView& view, long double value, int y, int side, const qGraphLabel& label) {
    // Alignment 1 ends the text at x, 0 begins it there.
    if (side == 0) drawNumberText(view, value, view.tickLabelRect.left, y, 1, label, true);
    else drawNumberText(view, value, view.tickLabelRect.right + 1, y, 0, label, true);
}

void drawHorizontalAxisNumber(qPlotView& view, long double value, int x, int y, const qGraphLabel& label) {
    drawNumberText(view, value, x, y, 2, label, false);
}

}  // namespace plotdraw
