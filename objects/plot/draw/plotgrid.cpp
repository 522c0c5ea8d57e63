// Grid lines; see plotgrid.h. Both axes run one routine: positions are
// measured along the axis in the direction of growing values (dir), so
// "after a major line" and "before the first" read the same on both; the
// few rules that differ between the axes are named where they apply.
// Images draw their solid lines as filled rectangles and may be mirrored.
#include "objects/plot/draw/plotgrid.h"

#include <cmath>

#include "core/runtime/heap.h"
#include "core/runtime/saturate.h"
#include "objects/plot/draw/linestyle.h"
#include "objects/plot/settings/axes.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/draw/plotaxisgeometry.h"
#include "objects/plot/draw/plotunits.h"
#include "objects/plot/draw/ticktext.h"

namespace plotdraw {

namespace {

using plotunits::c;
using plotunits::h;

// Draws the lines that cross a plot's data area at the ticks of one axis. The two entry functions
// at the end build a Grid for a single call; its draw settles how far the lines reach, prepares
// tools and minor offsets, then walks the axis one step at a time. Each tick goes through line,
// which turns a nominal position into device coordinates, and on to stroke or, for an image's
// solid lines, to a filled rectangle. Pens and brushes stand on the display's stacks, so pushes
// and pops must nest.
struct LineTools {
    kit::Pen pen;
    kit::Brush brush;
    bool brushed = false;  // solid lines also fill
    int type = 0;
    int width = 1;
    int unit = 1;
    int colour = 0;
};

LineTools toolsFor(const qPlotView& view, int colour, int type, float widthMm, double units) {
    LineTools t;
    const int cap = view.largerSide();
    t.width = plotunits::snap(widthMm, units, cap);
    // The unit scales the dash pattern. Lines thinner than 0.25 mm take the unit of a 0.25 mm
    // line: at 10 units per mm a 0.1 mm line is 1 wide but has a unit of 3.
    t.unit = widthMm < 0.25f ? plotunits::snap(0.25, units, cap) : t.width;
    // Entry 2 gives way to entry 1 when it has the background's colour, on which its lines could
    // not be seen.
    if (colour == 2 && plotunits::sameRgb(view.owner, 2, view.layout->background)) colour = 1;
    t.colour = colour;
    t.type = type > 0 ? type : 0;
    const kit::Color k = plotunits::colourOf(view.owner, colour);
    // An image fills its solid lines as rectangles with a thin pen.
    t.pen = kit::Pen::solid(k, view.image && t.type == 0 ? 0 : t.width);
    t.brushed = t.type == 0;
    t.brush = kit::Brush::solid(k);
    return t;
}

// Only solid lines push a brush, so pop must be given the same tools: brushed decides there
// whether a brush comes off.
void push(kit::Display& d, const LineTools& t) {
    d.pushPen(t.pen);
    if (t.brushed) d.pushBrush(t.brush);
}
void pop(kit::Display& d, const LineTools& t) {
    d.popPen();
    if (t.brushed) d.popBrush();
}

class Grid {
public:
    Grid(qPlotView& view, bool verticalAxis) : v_(view), g_(view, verticalAxis), d_(*view.display) {}

    void draw() {
        const qGraphAxes& axes = g_.axes();
        const long double step = g_.scale().step;
        // The negated test stops a NaN as well; a zero step would never move the walk below
        // forward.
        if (!(step > 0) || !std::isfinite(step)) return;
        const bool major = axes.gridFlags & qGraphAxes::majorGrid;
        bool minor = (axes.gridFlags & qGraphAxes::minorGrid) && g_.scale().subdivisions >= 2;
        if (!major && !minor) return;
        const qGraphLayout& layout = *v_.layout;
        const int cap = v_.largerSide();
        const int w0 = plotunits::snap(layout.axisLineWidth, g_.acrossUnitsPerMm(), cap);
        const kit::Rect& D = v_.dataRect;
        const kit::Rect& F = v_.axisLineRect;
        // Where an axis line stands on the data area's edge, the grid lines begin or end beside
        // it. With w0 = 3 and h = 1 they run from top + 2 to bottom - 1, or from left + 2 to right
        // - 1; an edge without an axis line is used as it is.
        if (!g_.vertical()) {
            from_ = F.top == D.top ? D.top + w0 - h(w0) : D.top;
            to_ = F.bottom == D.bottom ? D.bottom - h(w0) : D.bottom;
        } else {
            from_ = F.left == D.left ? D.left + h(w0) + 1 : D.left;
            to_ = F.right == D.right ? D.right + h(w0) - w0 + 1 : D.right;
        }
        const double units = g_.alongUnitsPerMm();
        const LineTools majorTools =
            toolsFor(v_, layout.majorGridColor, layout.majorGridType, layout.majorGridWidth, units);

        // Filled by minorTickOffsets and freed at the end of draw, so a return added in between
        // would have to free it too.
        int* offsets = nullptr;
        int count = 0;
        LineTools minorTools;
        if (minor) {
            ticktext::minorTickOffsets(g_.scale().subdivisions, step, g_.logarithmic(), g_.unitsPerAxisUnit(),
                                       &offsets, &count);
            minor = count > 0;
        }
        bool separateMinor = false;
        if (minor) {
            minorTools = toolsFor(v_, layout.minorGridColor, layout.minorGridType, layout.minorGridWidth, units);
            if (major && layout.minorGridColor == layout.majorGridColor &&
                layout.minorGridType == layout.majorGridType) {
                minorTools = majorTools;
            } else {
                separateMinor = major;
            }
            // The offsets now lead to a line's near side, and line adds the width back. For width
            // 4 on the horizontal axis c is 1: offset 10 is kept as 9, and a pen line lands 9 + h
            // = 11 units from its major position.
            const int reduce = g_.vertical() ? h(minorTools.width) : c(minorTools.width);
            for (int i = 0; i < count; ++i) offsets[i] -= reduce;
        }
        if (major || minor) {
            const bool needsRenderer = (major && majorTools.type) || (minor && minorTools.type);
            if (needsRenderer) dashes_.reset(qGraphLineStyle::create(cap));
        }
        push(d_, major ? majorTools : minorTools);

        long double value = g_.startValue();
        int p = g_.pos(value);
        const int dir = g_.direction();
        const int origin = g_.lowEdge();
        const int minorLimit = g_.minorLimit();
        // The first major tick may lie inside the axis. The same offsets are then counted
        // backwards from it, and a line is kept only when it is further from the low edge than its
        // own width.
        if (minor && dir * (p - origin) > 1) {
            for (int i = 0; i < count; ++i) {
                const int at = p - dir * offsets[i];
                if (dir * (at - origin) > minorTools.width) line(minorTools, Place::beforeFirst, p, offsets[i]);
            }
        }
        // One unit behind p, so that the first pass is not taken for a standstill.
        int previous = p - dir;
        for (;;) {
            // Multiplying by dir lets one comparison serve both directions: with dir -1, p = 40 is
            // past a high edge of 50 because -40 > -50.
            if (dir * p > dir * g_.highEdge()) break;
            if (major && g_.clearOfFrame(p)) line(majorTools, Place::major, p, 0);
            if (minor) {
                if (separateMinor) push(d_, minorTools);
                // One set of offsets serves every interval; the limit drops the ticks that would
                // fall beyond it after the last major position.
                for (int i = 0; i < count; ++i)
                    if (dir * (p + dir * offsets[i]) <= dir * minorLimit) line(minorTools, Place::after, p, offsets[i]);
                if (separateMinor) pop(d_, minorTools);
            }
            // A step that no longer moves p ends the walk; it could otherwise run forever once
            // value + step rounds to value.
            if (p == g_.highEdge() || p == previous) break;
            previous = p;
            value += step;
            p = g_.pos(value);
        }
        dashes_.reset();
        pop(d_, major ? majorTools : minorTools);
        heap::free(offsets);
    }

private:
    enum class Place { major, after, beforeFirst };

    // One line of a kind at major position t with (reduced) offset o.
    void line(const LineTools& t, Place place, int p, int o) {
        const int dir = g_.direction();
        const int w = t.width;
        if (!v_.image) {
            int at;
            // On the horizontal axis an even width puts the pen one unit further, as h is then c +
            // 1: width 4 gives p - 1 + 2, width 3 gives p.
            if (place == Place::major) at = g_.vertical() ? p : p - c(w) + h(w);
            else if (place == Place::after) at = p + dir * (o + h(w));
            else at = p - dir * (o + h(w));
            stroke(t, at, from_ + h(w), to_ - h(w));
            return;
        }
        // Images: the span [lo, hi) across the line.
        int lo, hi;
        // Set for one-unit minor lines after a major line of the vertical axis; their span is
        // moved by one unit, and only after any mirroring.
        bool extra = false;
        if (!g_.vertical()) {
            if (place == Place::major) lo = p - c(w);
            else if (place == Place::after) lo = p + o;
            else lo = p - o - w;
        } else {
            if (place == Place::major) lo = p - h(w);
            else if (place == Place::after) lo = p - o - w, extra = w == 1;
            else lo = p + o;
        }
        hi = lo + w;
        if (g_.mirrored()) {
            // Mirroring swaps the ends as well as moving them, so the span keeps its width: with a
            // sum of 100, [10, 14) becomes [86, 90).
            const int s = g_.mirrorSum();
            const int m = s - hi;
            hi = s - lo;
            lo = m;
        }
        if (extra) ++lo, ++hi;
        if (t.type == 0) {
            if (g_.vertical()) d_.rectangle(from_, lo, to_, hi);
            else d_.rectangle(lo, from_, hi, to_);
        } else {
            // Dashed lines need the pen's position rather than the span: [9, 13) of width 4 is
            // stroked at 11.
            stroke(t, lo + h(w), from_ + h(w), to_ - h(w));
        }
    }

    // A line across the axis at `at`, from `a` to `b` along it.
    void stroke(const LineTools& t, int at, int a, int b) {
        const bool vertical = g_.vertical();
        const int x0 = vertical ? a : at, y0 = vertical ? at : a;
        const int x1 = vertical ? b : at, y1 = vertical ? at : b;
        d_.moveTo(x0, y0);
        // Without a renderer a patterned line is still drawn, as a plain one. With one, the
        // pattern starts afresh at each line's first point.
        if (t.type && dashes_) {
            dashes_->start(t.type, t.unit, x0, y0);
            dashes_->lineTo(x1, y1, d_);
        } else {
            d_.lineTo(x1, y1);
        }
    }

    qPlotView& v_;
    PlotAxisGeometry g_;
    kit::Display& d_;
    qGraphLineStyle::Owner dashes_;
    int from_ = 0, to_ = 0;
};

}  // namespace

void drawHorizontalAxisGrid(qPlotView& view) {
    // The Grid constructor dereferences the display and draw the layout, so both are tested before
    // one is built.
    if (view.xAxes && view.layout && view.display) Grid(view, false).draw();
}

void drawVerticalAxisGrid(qPlotView& view) {
    if (view.yAxes && view.layout && view.display) Grid(view, true).draw();
}

}  // namespace plotdraw
