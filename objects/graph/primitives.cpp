// Error bars, markers, bars and their tools; see primitives.h. Sizes that
// come from stored millimetres are held at the object's larger side, and
// every sum of a coordinate and a length stays far inside int.
#include "objects/graph/primitives.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "objects/plot/draw/plotunits.h"

namespace graphdraw {

namespace {

// No length drawn here reaches further than this from its point.
constexpr int kReach = 1 << 28;

// lineTo leaves out its end point, so callers pass an end one unit further to include the last
// pixel.
void line(kit::Display& d, int x0, int y0, int x1, int y1) {
    d.moveTo(x0, y0);
    d.lineTo(x1, y1);
}

}  // namespace

void drawErrorBar(qPlotView& view, const kit::Pen& pen, int x, int y, int c, double e) {
    kit::Display& d = *view.display;
    d.pushPen(pen);
    // The product is taken in long double and then saturated, so a huge error cannot overflow int.
    // An e of 3 at 10 pixels per unit gives h = 15; a negative e merely swaps top and bottom.
    const long double half = std::floor(static_cast<long double>(e) * view.yPixelsPerUnit * 0.5L);
    const int h = std::clamp(truncateSaturated<int>(half), -kReach, kReach);
    const int top = y - h, bottom = y + h;
    line(d, x, top, x, bottom);
    // With x = 50 and c = 2 the cap covers pixels 48 to 52, even on both sides of the bar.
    line(d, x - c, bottom, x + c + 1, bottom);
    line(d, x - c, top, x + c + 1, top);
    // Callers draw their polyline on from this point; without the move the next segment would
    // start at the end of a cap.
    d.moveTo(x, y);
    d.popPen();
}

void drawMarker(qPlotView& view, const kit::Pen& pen, int x, int y, int shape, int r) {
    const kit::Rect& o = view.outerRect;
    // This test comes before pushPen, so an early return leaves the pen stack as it was.
    if (x < o.left || x > o.right || y < o.top || y > o.bottom || shape < 0 || shape > 7) return;
    // A negative radius, which the legend's cap can give for a very low line, becomes 0.
    r = std::clamp(r, 0, kReach);
    kit::Display& d = *view.display;
    d.pushPen(pen);
    switch (shape) {
    case 0: d.ellipse(x - r - 1, y - r - 1, x + r + 1, y + r + 1); break;
    case 1: d.rectangle(x - r, y - r, x + r + 1, y + r + 1); break;
    case 2: d.polygon({{x, y - r - 1}, {x + r + 1, y}, {x, y + r + 1}, {x - r - 1, y}}); break;
    case 3: {
        // For r = 8, a is 6: the apex lies 6 above the point, and the base 6 below it and 12 to
        // either side.
        const int a = 3 * r / 4;
        d.polygon({{x, y - a}, {x + 2 * a, y + a}, {x - 2 * a, y + a}});
        break;
    }
    case 4:
    case 6:
        line(d, x - r, y, x + r + 1, y);
        line(d, x, y - r, x, y + r + 1);
        // The star is the plus with diagonals one unit shorter at each end.
        if (shape == 6) {
            line(d, x + 1 - r, y + 1 - r, x + r, y + r);
            line(d, x + r - 1, y + 1 - r, x - r, y + r);
        }
        break;
    case 5:
        line(d, x - r, y - r, x + r + 1, y + r + 1);
        line(d, x + r, y - r, x - r - 1, y + r + 1);
        break;
    case 7:
        // The dot is one pixel for a radius up to 1 and a 3 x 3 square for any larger one,
        // whatever its size.
        if (r > 1) d.rectangle(x - 1, y - 1, x + 2, y + 2);
        line(d, x, y, x + 1, y);
        break;
    }
    d.popPen();
}

void drawBar(qPlotView& view, int x, int y, int w, bool fill, bool outline, bool bottomShown) {
    const kit::Rect& data = view.dataRect;
    const kit::Rect& clip = view.plotClipRect;
    w = std::clamp(w, 0, kReach);
    // A half-width of 0 still gives a bar one unit wide.
    const int left = x - w, right = w == 0 ? x + 1 : x + w;
    const int base = bottomShown ? view.axisLineRect.bottom : data.bottom;
    kit::Rect r;
    int b;
    if (y <= base) {
        if (!(left < data.right && right > data.left && y < data.bottom && base > data.top)) return;
        r = {left, y, right, base};
        b = base;
    } else {
        // A downward bar starts below the base line: base 200 and y 230 fill rows 201 to 230.
        b = base + 1;
        if (!(left < data.right && right > data.left && b < data.bottom && y > data.top)) return;
        r = {left, b, right, y + 1};
    }
    // A side beyond the clip is pulled in for the fill and gets no outline, so a cut bar stays
    // open where it was cut.
    const bool leftCut = r.left <= clip.left, rightCut = r.right >= clip.right;
    if (leftCut) r.left = clip.left + 1;
    if (rightCut) r.right = clip.right - 1;
    kit::Display& d = *view.display;
    if (fill) d.fillRect(r, d.currentBrush());
    if (!outline) return;
    if (!leftCut) {
        // The outline stops short of the base line. For an upward bar with b = 200 the left side
        // starts at 199, and the right side ends at 200, which lineTo leaves out.
        d.moveTo(left, y < b ? b - 1 : b);
        d.lineTo(left, y);
    } else {
        d.moveTo(r.left, y);
    }
    d.lineTo(r.right, y);
    if (!rightCut) d.lineTo(right, y > b ? b - 1 : b);
}

MarkerTools selectMarkerTools(qPlotView& view, int shape, double sizeMm, int markerColour, int backgroundIndex,
                              int lineColour) {
    MarkerTools tools;
    tools.shape = shape;
    const double v = view.unitsPerMmY();
    const int diameter = plotunits::ceilPx(sizeMm, v, view.largerSide());
    tools.radius = std::max(1, diameter / 2);
    int outline, fill;
    // Index 1 makes a hollow marker in the line's colour. Shapes 4 to 7 are made of strokes, so
    // they carry the marker colour in the pen; the others carry it in the fill and are outlined in
    // colour index 0.
    if (markerColour == 1) outline = lineColour, fill = backgroundIndex;
    else if (shape >= 4 && shape <= 7) outline = markerColour, fill = backgroundIndex;
    else outline = 0, fill = markerColour;
    kit::Display& d = *view.display;
    d.pushBrush(kit::Brush::solid(plotunits::colourOf(view.owner, fill)));
    d.setPolyFillMode(kit::polyfill::winding);
    tools.pen = kit::Pen::solid(plotunits::colourOf(view.owner, outline), plotunits::snap(0.15, v, 1 << 16));
    return tools;
}

void selectBarBrush(qPlotView& view, int pattern, int fillColour, int backgroundIndex, int lineColour) {
    // The Win32 hatch styles of patterns 1-6.
    static constexpr int kHatch[] = {kit::hatch::rising,        kit::hatch::falling,    kit::hatch::cross,
                                     kit::hatch::diagonalCross, kit::hatch::horizontal, kit::hatch::vertical};
    const int fill = fillColour == 1 ? backgroundIndex : fillColour;
    kit::Display& d = *view.display;
    // The hatch lines take the line's colour and the gaps between them the fill colour, which is
    // why the background colour has to be set.
    if (pattern >= 1 && pattern <= 6) {
        d.setBackgroundColor(plotunits::colourOf(view.owner, fill));
        d.pushBrush(kit::Brush::hatched(kHatch[pattern - 1], plotunits::colourOf(view.owner, lineColour)));
    } else {
        d.pushBrush(kit::Brush::solid(plotunits::colourOf(view.owner, fill)));
    }
}

}  // namespace graphdraw
