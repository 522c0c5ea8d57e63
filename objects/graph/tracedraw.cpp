// Trace plotting; see tracedraw.h. A variable is read once into a Series (a
// scalar, or rows of real values), so the drawing loops work on the value
// buffers directly. Every value -> device conversion saturates: a point far
// outside, infinite or NaN reaches the drawing only through clipSegment or
// the clamps to one unit beyond the data area.
#include "objects/graph/tracedraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "kit/fonts/font.h"
#include "objects/graph/clipsegment.h"
#include "objects/plot/draw/linestyle.h"
#include "objects/graph/primitives.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/data/boundvars.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/draw/plotunits.h"
#include "objects/plot/settings/tracestyle.h"
#include "values/value/qdata.h"
#include "values/var/var.h"

namespace graphdraw {

// Markers count only below plotKind 2 and a fill only from 2 up, so a style with just styleFilled
// and plotKind 0 draws nothing. drawTrace and the legend both rely on this answer.
bool styleDrawsSomething(const qGraphTraceStyle& s) {
    return (s.flags & qGraphTraceStyle::styleLine) || ((s.flags & qGraphTraceStyle::styleMarkers) && s.plotKind < 2) ||
           ((s.flags & qGraphTraceStyle::styleFilled) && s.plotKind >= 2);
}

namespace {

// One variable's data as a trace reads it.
struct Series {
    enum Kind { none, scalar, rows } kind = none;
    long double value = 0;  // a scalar's
    // Borrowed from the variable, which must stay unchanged while the Series is in use.
    const qData* data = nullptr;
    // rowCount is the number of curves and count the number of values in each.
    std::uint32_t rowCount = 0, count = 0;
    bool matrix = false;
    std::uint32_t firstRow = 0;

    // Row r (from the first) of a row series; null when the value has none.
    const double* row(std::uint32_t r) const {
        // A vector has a single buffer, whatever r is; a matrix keeps each row in an element of
        // its own.
        if (!matrix) return data->getRealBuffer();
        const qData* element = data->getElementAt(firstRow + r);
        return element ? element->getRealBuffer() : nullptr;
    }
};

// Turns a variable into one of the three kinds; what cannot be read stays none. The selector
// counts from 1, and 0 takes all rows of a matrix. With error set, a variable of more than two
// dimensions is read as a scalar instead of being refused.
Series read(const qVar* v, std::uint32_t selector, bool error) {
    Series s;
    if (!boundvars::usable(v)) return s;
    const qData* data = v->value;
    if (v->dimCount == 0) {
        s.kind = Series::scalar;
        s.value = data->getReal();
        return s;
    }
    if (!v->dims) return s;
    s.data = data;
    if (v->dimCount == 1) {
        s.kind = Series::rows, s.rowCount = 1, s.count = v->dims[0];
    } else if (v->dimCount == 2) {
        s.matrix = true;
        s.count = v->dims[1];
        // Selector 3 in a matrix of 5 rows gives one row with firstRow 2; selector 6 leaves the
        // kind at none.
        if (selector == 0) s.kind = Series::rows, s.rowCount = v->dims[0];
        else if (selector <= v->dims[0]) s.kind = Series::rows, s.rowCount = 1, s.firstRow = selector - 1;
    } else if (error) {
        s.kind = Series::scalar;
        s.value = data->getReal();
    }
    // Only the first row's buffer is tested here, so drawCurve tests each row again before it uses
    // one.
    if (s.kind == Series::rows && (s.rowCount == 0 || !s.row(0))) s.kind = Series::none;
    return s;
}

// The solid thin lines of a long polyline, with runs of segments that stay
// in one pixel column drawn as the one vertical line their pixels make up
// (a thousand points in a column become one line). The pixels are exactly
// those of the segments drawn one by one (each leaves out its end), and
// all are of one pen, so the order does not matter.
class ColumnRuns {
public:
    ColumnRuns(kit::Display& d, bool merging) : d_(d), merging_(merging) {}
    // The last run is drawn when the object goes out of scope, which has to happen while the
    // line's pen is still selected.
    ~ColumnRuns() { flush(); }

    void moveTo(int x, int y) {
        // The pending run belongs to the old position and must be drawn before the position
        // changes.
        flush();
        d_.moveTo(x, y);
        x_ = x, y_ = y;
    }
    void lineTo(int x, int y) {
        if (!merging_) {
            d_.lineTo(x, y);
        } else if (x == x_) {
            if (!open_) open_ = true, column_ = x;
            // A segment of no length has no pixel, so a run made only of such segments stays
            // uncovered and draws nothing.
            if (y != y_) {
                // Pixels from y_ toward y, y left out.
                const int a = y > y_ ? y_ : y + 1, b = y > y_ ? y - 1 : y_;
                // Going from 10 to 15 covers 10 to 14, and going from 15 to 10 covers 11 to 15;
                // the run keeps the lowest and highest pixel of all its segments. These ranges
                // join, as each segment starts where the last one ended.
                if (!covered_) low_ = a, high_ = b, covered_ = true;
                else low_ = std::min(low_, a), high_ = std::max(high_, b);
            }
        } else {
            // The flush also puts the display's position back at the last point, from which this
            // segment has to start.
            flush();
            d_.lineTo(x, y);
        }
        x_ = x, y_ = y;
    }
    void flush() {
        if (open_ && covered_) {
            d_.moveTo(column_, low_);
            // The end is one past high_ because lineTo leaves it out.
            d_.lineTo(column_, high_ + 1);
            d_.moveTo(x_, y_);
        }
        open_ = covered_ = false;
    }

private:
    kit::Display& d_;
    bool merging_;
    bool open_ = false, covered_ = false;
    int x_ = 0, y_ = 0, column_ = 0, low_ = 0, high_ = 0;
};

// Draws all traces of one call. For each, drawTrace sets up the tools, reads the variables into
// Series and hands them to drawCurve or drawScalarY, which choose lines, steps or bars; then it
// takes the tools off the display again. The axis flags, the dash state and the bar divisor are
// shared by the traces.
class TracePlot {
public:
    // The display and both axes are used without a test, so they must be present; drawTraces
    // checks this first.
    explicit TracePlot(qPlotView& view) : v_(view), d_(*view.display) {
        const kit::Rect& D = view.dataRect;
        W_ = D.width();
        H_ = D.height();
        xLog_ = view.xAxes->scale.flags & qGraphScale::scaleLogarithmic;
        yLog_ = view.yAxes->scale.flags & qGraphScale::scaleLogarithmic;
        bottomShown_ = view.xAxes->side[0].flags & qGraphAxis::axisShown;
    }

    void draw(const qGraphTrace* traces, const qGraphTraceStyle* styles, int count) {
        dashes_.reset(qGraphLineStyle::create(v_.largerSide()));
        // Hatched bars change the background colour, so it is kept here and restored once all
        // traces are done.
        const kit::Color background = d_.backgroundColor();
        int bars = 0;
        for (int i = 0; i < count; ++i) bars += styles[i].plotKind == 2;
        // One bar trace gives 3, so a bar fills up to two thirds of its slot; two give 6, which is
        // a third, and three give 8, a quarter. With none counted it is 2, so halfWidth never
        // divides by zero.
        divisor_ = bars == 1 ? 3 : 2 * (bars + 1);
        bool nothing = true;
        for (int i = 0; i < count; ++i)
            if (drawTrace(traces[i], styles[i])) nothing = false;
        if (nothing) notice(traces, count);
        dashes_.reset();
        d_.setBackgroundColor(background);
    }

private:
    // --- mapping ---------------------------------------------------------------------------
    long double hx(long double value) const { return along(value, xLog_, v_.xPixelsPerUnit, v_.xAxes->scale.minimum); }
    long double vy(long double value) const { return along(value, yLog_, v_.yPixelsPerUnit, v_.yAxes->scale.minimum); }
    // On a logarithmic axis the minimum is itself an exponent: a value of 1000 with a minimum of 1
    // and 50 pixels per unit gives 50 * (3 - 1) = 100. Zero, negative and NaN values count as
    // exponent -308 there, far below a usual axis.
    static long double along(long double value, bool log, long double scale, long double minimum) {
        const long double t = log ? (value > 0 ? std::log10(value) : -308.0L) : value;
        return floorOf(scale * (t - minimum));
    }
    // floor(x) of a long double without switching the x87 rounding mode
    // (which costs more than the rest of a point's mapping): the double's
    // floor, corrected by one where rounding to double crossed a whole
    // number. Infinities and NaN come back as they are.
    static long double floorOf(long double x) {
        long double f = std::floor(static_cast<double>(x));
        // A value just under 3 can round to the double 3.0; its floor then exceeds x and is taken
        // back to 2.
        if (f > x) f -= 1;
        else if (f + 1 <= x) f += 1;
        return f;
    }
    // Both edges count as inside. Infinities and NaN fail the comparisons, so no such value
    // reaches deviceX through this test.
    bool inX(long double h) const { return h >= 0 && h <= W_; }
    bool inY(long double v) const { return v >= 0 && v <= H_; }
    // h and v are whole numbers within [0, W] and [0, H] here, which a
    // double holds exactly.
    int deviceX(long double h) const { return v_.dataRect.left + static_cast<int>(static_cast<double>(h)); }
    // v counts upward from the data area's bottom while device y grows downward, hence the
    // subtraction.
    int deviceY(long double v) const { return v_.dataRect.bottom - static_cast<int>(static_cast<double>(v)); }
    // A coordinate held one unit beyond the data area, a NaN beyond its
    // high edge.
    int heldX(long double h) const {
        if (h >= 0 && h <= W_) return deviceX(h);
        return h < 0 ? v_.dataRect.left - 1 : v_.dataRect.right + 1;
    }
    int heldY(long double v) const {
        if (v >= 0 && v <= H_) return deviceY(v);
        return v < 0 ? v_.dataRect.bottom + 1 : v_.dataRect.top - 1;
    }
    // Held inside the area; a NaN at the high edge.
    static long double clampInto(long double v, int high) { return v != v ? high : std::clamp<long double>(v, 0, high); }

    // --- one trace -------------------------------------------------------------------------
    struct Tools {
        bool line = false, markers = false, fill = false, errors = false;
        int lineType = 0, unit = 1, plotKind = 0, penWidth = 1;
        MarkerTools marker;
        kit::Pen errorPen;
        int caps = 2;
    };

    // False comes only from the first test, before anything is pushed. A trace whose values cannot
    // be read or lie outside the area still returns true, so it keeps the notice away.
    bool drawTrace(const qGraphTrace& trace, const qGraphTraceStyle& style) {
        const qVar* yVar = trace.current[qGraphTrace::Y];
        if (!boundvars::usable(yVar) || !styleDrawsSomething(style)) return false;
        Tools t;
        t.plotKind = style.plotKind;
        t.line = style.flags & qGraphTraceStyle::styleLine;
        // Markers need a plotKind below 2 and a fill one of 2 or more, so a trace never has both.
        // At most one brush is pushed, and the single popBrush below relies on that.
        t.markers = (style.flags & qGraphTraceStyle::styleMarkers) && style.plotKind < 2;
        t.fill = (style.flags & qGraphTraceStyle::styleFilled) && style.plotKind >= 2;
        t.errors = boundvars::usable(trace.current[qGraphTrace::E]);
        const double v = v_.unitsPerMmY(), h = v_.unitsPerMmX();
        const int cap = v_.largerSide();
        const int background = v_.layout->background;
        const int pw = plotunits::snap(style.lineWidth, v, cap);
        t.penWidth = pw;
        if (t.line) {
            // lineType stays 0 when the dash object could not be made, so the line is drawn solid
            // and dashes_ is used only when present.
            t.lineType = dashes_ && style.lineType > 0 ? style.lineType : 0;
            t.unit = style.lineWidth < 0.25f ? plotunits::snap(0.25, v, cap) : pw;
            d_.pushPen(kit::Pen::solid(plotunits::colourOf(v_.owner, style.lineColor), pw));
        }
        if (t.markers)
            t.marker = selectMarkerTools(v_, style.markerShape, style.markerSize, style.markerColor, background,
                                         style.lineColor);
        if (t.fill) selectBarBrush(v_, style.fillPattern, style.fillColor, background, style.lineColor);
        if (t.errors) {
            // The error pen follows the marker's radius, or the line's width without markers.
            // Above 1 mm it is a quarter of that, above 0.25 mm it is held at 0.25 mm, and below
            // that it is kept. A 3 mm marker with a radius of 12 units gives a pen of 3 and caps
            // of 6.
            const double s = t.markers ? style.markerSize * 0.5 : style.lineWidth;
            int w = t.markers ? t.marker.radius : pw;
            if (s > 1.0) w /= 4;
            else if (s > 0.25) w = plotunits::ceilPx(0.25, h, cap);
            w = std::max(1, w);
            t.errorPen = kit::Pen::solid(plotunits::colourOf(v_.owner, style.lineColor), w);
            t.caps = 2 * w;
        }

        const Series y = read(yVar, trace.indexes[qGraphTrace::Y], false);
        const qVar* xVar = trace.current[qGraphTrace::X];
        const Series x = read(xVar, trace.indexes[qGraphTrace::X], false);
        const Series e = t.errors ? read(trace.current[qGraphTrace::E], trace.indexes[qGraphTrace::E], true) : Series{};
        // A bound error variable can still turn out unreadable, so the flag is set again from what
        // was read.
        t.errors = e.kind != Series::none;
        // An unbound X is allowed and means indexes or a full-width line; a bound X that cannot be
        // read stops the drawing of this trace.
        const bool xMissing = boundvars::usable(xVar) && x.kind == Series::none;
        if (y.kind != Series::none && !xMissing) {
            if (y.kind == Series::scalar) {
                drawScalarY(t, y.value, x, e);
            } else {
                std::uint32_t xr = 0, er = 0;
                for (std::uint32_t r = 0; r < y.rowCount; ++r) {
                    drawCurve(t, y, r, x, xr, e, er);
                    // X and error rows advance with the Y rows and then stay at their last one:
                    // four Y rows with two X rows use X rows 0, 1, 1, 1.
                    if (x.kind == Series::rows && xr + 1 < x.rowCount) ++xr;
                    if (e.kind == Series::rows && er + 1 < e.rowCount) ++er;
                }
            }
        }
        // The pops mirror the pushes above, under the same flags; a path that returned between
        // them would leave tools on the display.
        if (t.line) d_.popPen();
        if (t.markers || t.fill) d_.popBrush();
        return true;
    }

    // The error of point i, if it has one.
    static bool errorOf(const Series& e, std::uint32_t row, std::uint32_t i, double& out) {
        if (e.kind == Series::scalar) return out = static_cast<double>(e.value), true;
        // Points past the end of a shorter error row have no bar.
        if (e.kind != Series::rows || i >= e.count) return false;
        const double* values = e.row(row);
        if (!values) return false;
        out = values[i];
        return true;
    }

    void errorBar(const Tools& t, const Series& e, std::uint32_t row, std::uint32_t i, int x, int y) {
        double value;
        // drawErrorBar leaves the display's position at (x, y), so a line can go on from there
        // afterwards.
        if (t.errors && errorOf(e, row, i, value)) drawErrorBar(v_, t.errorPen, x, y, t.caps, value);
    }
    void marker(const Tools& t, int x, int y) { drawMarker(v_, t.marker.pen, x, y, t.marker.shape, t.marker.radius); }
    void startDashes(const Tools& t, int x, int y) {
        if (t.line && t.lineType) dashes_->start(t.lineType, t.unit, x, y);
    }
    void lineTo(const Tools& t, int x, int y) {
        // Without styleLine no line pen was pushed, so nothing may be drawn here.
        if (!t.line) return;
        if (t.lineType) dashes_->lineTo(x, y, d_);
        else d_.lineTo(x, y);
    }

    // Vertical values of one row against the horizontal values (a row, a
    // scalar, or the indexes 1, 2, ...).
    void drawCurve(const Tools& t, const Series& y, std::uint32_t yr, const Series& x, std::uint32_t xr,
                   const Series& e, std::uint32_t er) {
        const double* yv = y.row(yr);
        if (!yv) return;
        if (x.kind == Series::scalar) return drawAgainstScalarX(t, yv, y.count, x.value);
        const double* xv = x.kind == Series::rows ? x.row(xr) : nullptr;
        if (x.kind == Series::rows && !xv) return;
        // Extra values of the longer row are ignored: 10 vertical and 7 horizontal values make 7
        // points.
        const std::uint32_t n = xv ? std::min(y.count, x.count) : y.count;
        auto xAt = [&](std::uint32_t i) { return xv ? static_cast<long double>(xv[i]) : static_cast<long double>(i) + 1; };
        // Error bars are passed on to drawLines alone; bars and steps of a row are drawn without
        // them.
        if (t.plotKind >= 2) return drawBars(t, n, xAt, [&](std::uint32_t i) { return static_cast<long double>(yv[i]); });
        if (t.plotKind == 1) return drawSteps(t, n, xAt, yv);
        drawLines(t, n, xAt, yv, e, er);
    }

    template <class XAt>
    void drawLines(const Tools& t, std::uint32_t n, const XAt& xAt, const double* yv, const Series& e, std::uint32_t er) {
        // The first point is read before the loop, so an empty row must leave here.
        if (n == 0) return;
        // Solid thin lines without markers or error bars merge their runs
        // within a pixel column.
        ColumnRuns runs(d_, t.line && !t.lineType && !t.markers && !t.errors && t.penWidth <= 1);
        // Tells whether the dash pattern has begun, so that a curve re-entering the area does not
        // begin it anew.
        bool started = false;
        long double ph = hx(xAt(0)), pv = vy(yv[0]);
        bool prevVisible = inX(ph) && inY(pv);
        int px = 0, py = 0;
        if (prevVisible) {
            px = deviceX(ph), py = deviceY(pv);
            startDashes(t, px, py);
            started = true;
            errorBar(t, e, er, 0, px, py);
            // This comes after the error bar and tells runs where the first segment starts, so its
            // own record matches the display.
            runs.moveTo(px, py);
        }
        for (std::uint32_t i = 1; i < n; ++i) {
            const long double ch = hx(xAt(i)), cv = vy(yv[i]);
            const bool visible = inX(ch) && inY(cv);
            int tx, ty;
            if (visible && prevVisible) {
                tx = deviceX(ch), ty = deviceY(cv);
            } else {
                kit::Point s, end;
                // The last two arguments say which ends lie outside and need cutting. A false
                // result means no part of the segment is to be drawn; just the mapped point and
                // its visibility are carried on.
                if (!clipSegment(W_, H_, ph, pv, ch, cv, s, end, !prevVisible, !visible)) {
                    ph = ch, pv = cv, prevVisible = visible;
                    continue;
                }
                if (!prevVisible) {
                    // clipSegment works from the data area's lower left corner, so its points are
                    // shifted and turned over like any other.
                    const int sx = v_.dataRect.left + s.x, sy = v_.dataRect.bottom - s.y;
                    runs.moveTo(sx, sy);
                    if (t.line && t.lineType) {
                        if (!started) dashes_->start(t.lineType, t.unit, sx, sy);
                        else dashes_->startX = sx, dashes_->startY = sy;
                    }
                    started = true;
                }
                tx = v_.dataRect.left + end.x, ty = v_.dataRect.bottom - end.y;
            }
            // Solid segments go through runs, which may hold them back; dashed ones go straight to
            // the display.
            if (t.line && !t.lineType) runs.lineTo(tx, ty);
            else lineTo(t, tx, ty);
            // A cut end is no data point and gets no error bar.
            if (visible) errorBar(t, e, er, i, tx, ty);
            // The marker of the previous point waits until the segment leaving it is drawn, so it
            // lies on top of both lines that meet there. Drawing it moves the display's position,
            // which is then set back to the new point.
            if (t.markers && prevVisible) {
                marker(t, px, py);
                d_.moveTo(tx, ty);
            }
            ph = ch, pv = cv, prevVisible = visible, px = tx, py = ty;
        }
        // The loop marks a point one step late, so the last visible one is left for here.
        if (t.markers && prevVisible) marker(t, px, py);
    }

    template <class XAt>
    void drawSteps(const Tools& t, std::uint32_t n, const XAt& xAt, const double* yv) {
        if (n == 0) return;
        // Points outside are held one unit beyond the edge instead of being clipped, so a step
        // keeps its right angles.
        int px = heldX(hx(xAt(0))), py = heldY(vy(yv[0]));
        startDashes(t, px, py);
        d_.moveTo(px, py);
        for (std::uint32_t i = 1; i < n; ++i) {
            const int cx = heldX(hx(xAt(i))), cy = heldY(vy(yv[i]));
            // The step runs across at the old height and then changes height at the new x: from
            // (1, 5) to (2, 8) it passes through (2, 5).
            lineTo(t, cx, py);
            lineTo(t, cx, cy);
            if (t.markers) {
                marker(t, px, py);
                d_.moveTo(cx, cy);
            }
            px = cx, py = cy;
        }
        const long double lh = hx(xAt(n - 1)), lv = vy(yv[n - 1]);
        if (t.markers && inX(lh) && inY(lv)) marker(t, px, py);
    }

    // Bars of the points whose horizontal value lies inside the area, each
    // as wide as the count of values within the axis range allows.
    template <class XAt, class YAt>
    void drawBars(const Tools& t, std::uint32_t n, const XAt& xAt, const YAt& yAt) {
        const qGraphScale& xs = v_.xAxes->scale;
        std::uint32_t within = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            const long double value = xAt(i);
            const long double tx = xLog_ ? (value > 0 ? std::log10(value) : -308.0L) : value;
            // Compared in the axis's own terms, exponents on a logarithmic axis. A NaN fails both
            // comparisons and adds nothing.
            within += tx >= xs.minimum && tx <= xs.maximum;
        }
        // At least one slot is assumed. With an area 600 wide, 10 values within and a divisor of
        // 3, the half-width is 600 / 10 / 3 = 20.
        const int half = halfWidth(static_cast<int>(std::min<std::uint32_t>(std::max<std::uint32_t>(within, 1), 0x7FFFFFFF)));
        for (std::uint32_t i = 0; i < n; ++i) {
            const long double h = hx(xAt(i));
            // A bar whose centre is outside is dropped whole, while a height outside is held one
            // unit beyond the edge.
            if (!inX(h)) continue;
            drawBar(v_, deviceX(h), heldY(vy(yAt(i))), half, t.fill, t.line, bottomShown_);
        }
    }
    // (W / slots) / divisor, signed and at least 0.
    int halfWidth(int slots) const { return std::max(0, (W_ / std::max(1, slots)) / divisor_); }

    // One horizontal value, a vector of vertical ones.
    void drawAgainstScalarX(const Tools& t, const double* yv, std::uint32_t n, long double xValue) {
        const long double h = hx(xValue);
        if (!inX(h) || n == 0) return;
        const int x = deviceX(h);
        if (t.plotKind >= 2) {
            // All bars stand at the same x, so each is as wide as if it were alone.
            for (std::uint32_t i = 0; i < n; ++i)
                drawBar(v_, x, deviceY(clampInto(vy(yv[i]), H_)), halfWidth(1), t.fill, t.line, bottomShown_);
            return;
        }
        // The line is vertical, with values outside held on the area's edges; error bars are not
        // drawn here.
        polyline(t, n, [&](std::uint32_t i) { return kit::Point{x, deviceY(clampInto(vy(yv[i]), H_))}; }, nullptr, 0);
    }

    // A line through device points in order: dashes from the first, error
    // bars at each (when given), markers at each point after its segment.
    template <class At>
    void polyline(const Tools& t, std::uint32_t n, const At& at, const Series* e, std::uint32_t er) {
        // The first point is read without a test, so n must be at least 1; both callers return
        // early for an empty row.
        kit::Point p = at(0);
        startDashes(t, p.x, p.y);
        if (e) errorBar(t, *e, er, 0, p.x, p.y);
        d_.moveTo(p.x, p.y);
        for (std::uint32_t i = 1; i < n; ++i) {
            const kit::Point q = at(i);
            lineTo(t, q.x, q.y);
            if (e) errorBar(t, *e, er, i, q.x, q.y);
            if (t.markers) {
                // As in drawLines, the marker follows the segment that leaves its point, and the
                // position is then restored.
                marker(t, p.x, p.y);
                d_.moveTo(q.x, q.y);
            }
            p = q;
        }
        if (t.markers) marker(t, p.x, p.y);
    }

    // One vertical value.
    void drawScalarY(const Tools& t, long double yValue, const Series& x, const Series& e) {
        const long double v = vy(yValue);
        // One value outside the vertical range leaves nothing to draw, not even a line along the
        // edge.
        if (!inY(v)) return;
        const int y = deviceY(v);
        const kit::Rect& D = v_.dataRect;
        // Without X the value becomes a bar in the middle or a line across the whole area, with
        // the error bar in the middle and a marker at each end.
        if (x.kind == Series::none) {
            const int middle = static_cast<int>((static_cast<long long>(D.left) + D.right) / 2);
            if (t.plotKind >= 2) return drawBar(v_, middle, y, halfWidth(1), t.fill, t.line, bottomShown_);
            if (t.line) {
                startDashes(t, D.left, y);
                d_.moveTo(D.left, y);
                lineTo(t, D.right, y);
            }
            errorBar(t, e, 0, 0, middle, y);
            if (t.markers) {
                marker(t, D.left, y);
                marker(t, D.right, y);
            }
            return;
        }
        if (x.kind == Series::rows) {
            // A single vertical value is drawn against the first X row only.
            const double* xv = x.row(0);
            if (!xv || x.count == 0) return;
            auto xAt = [&](std::uint32_t i) { return static_cast<long double>(xv[i]); };
            if (t.plotKind >= 2) return drawBars(t, x.count, xAt, [&](std::uint32_t) { return yValue; });
            // Horizontal values outside are held on the area's edges, so the line ends there; the
            // error is taken from row 0.
            polyline(t, x.count, [&](std::uint32_t i) { return kit::Point{deviceX(clampInto(hx(xv[i]), W_)), y}; }, &e, 0);
            return;
        }
        const long double h = hx(x.value);
        if (!inX(h)) return;
        const int px = deviceX(h);
        if (t.plotKind >= 2) return drawBar(v_, px, y, halfWidth(1), t.fill, t.line, bottomShown_);
        errorBar(t, e, 0, 0, px, y);
        if (t.markers) {
            marker(t, px, y);
            return;
        }
        // A lone point without a marker is drawn as a small plus. A style that gets here has
        // neither bars nor markers, so it must have styleLine, and the line's pen is selected.
        for (auto [dx, dy] : {std::pair{0, 2}, {0, -2}, {2, 0}, {-2, 0}}) {
            d_.moveTo(px, y);
            d_.lineTo(px + dx, y + dy);
        }
    }

    // --- the notice ----------------------------------------------------------------------------
    void notice(const qGraphTrace* traces, int count) {
        static constexpr char kHead[] = "no valid traces";
        // The length is added up first so that one allocation holds the text. Two traces named y
        // and sin need 15 + 3 + 5 + 1 = 24 characters for "no valid traces (y, sin)".
        std::size_t length = sizeof kHead - 1;
        const int named = std::min(count, 3);
        for (int i = 0; i < named; ++i) length += 2 + traces[i].references[qGraphTrace::Y].size();
        length += count > 3 ? 5 : 0;
        length += count > 0 ? 1 : 0;
        char* text = static_cast<char*>(heap::alloc(length + 1, false));
        // Without memory the notice is left out.
        if (!text) return;
        char* at = text;
        // Copies n bytes and moves on; nothing checks the space, so each put needs its share in
        // the length above.
        auto put = [&](const char* s, std::size_t n) { std::memcpy(at, s, n), at += n; };
        put(kHead, sizeof kHead - 1);
        for (int i = 0; i < named; ++i) {
            put(i == 0 ? " (" : ", ", 2);
            const qString& name = traces[i].references[qGraphTrace::Y];
            put(name.data(), name.size());
        }
        if (count > 3) put(" ...", 4);
        if (count > 0) put(")", 1);
        const std::unique_ptr<kit::Font> font = plotunits::noticeFont(d_);
        d_.pushFont(font.get());
        const kit::Rect& clip = v_.plotClipRect;
        // The length is passed along, since no terminating zero is written.
        d_.textOut(clip.left + 8, static_cast<int>((static_cast<long long>(clip.top) + clip.bottom) / 2 - 10), text,
                   static_cast<int>(at - text));
        if (font) d_.popFont();
        heap::free(text);
    }

    qPlotView& v_;
    kit::Display& d_;
    qGraphLineStyle::Owner dashes_;
    int W_ = 0, H_ = 0;
    bool xLog_ = false, yLog_ = false, bottomShown_ = false;
    int divisor_ = 3;
};

}  // namespace

void drawTraces(qPlotView& view, const qGraphTrace* traces, const qGraphTraceStyle* styles, int count) {
    if (!view.display || !view.owner || !view.layout || !view.xAxes || !view.yAxes) return;
    count = std::clamp(count, 0, 32);
    // With no arrays the traces count as none, and the notice appears without names.
    if (count > 0 && (!traces || !styles)) count = 0;
    TracePlot(view).draw(traces, styles, count);
}

}  // namespace graphdraw
