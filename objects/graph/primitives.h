// The small drawing operations of traces and legend samples: an error bar
// with caps, the eight marker shapes, a bar standing on the horizontal
// axis, and the tools a trace's markers and bars are drawn with. They draw
// on the plot view's display in device units.
#pragma once

#include "kit/draw/display_types.h"
#include "objects/plot/draw/plotview.h"

namespace graphdraw {

// The pen and the measures a trace's markers are drawn with (the brush is
// on the display's stack).
struct MarkerTools {
    int shape = 0;
    int radius = 1;
    kit::Pen pen;
};

// The error bar of full length e axis units centred on (x, y), caps of
// half-width c, in `pen`; the display's position ends at (x, y).
void drawErrorBar(qPlotView& view, const kit::Pen& pen, int x, int y, int c, double e);

// One marker of `shape` (0 circle, 1 square, 2 diamond, 3 triangle, 4 plus,
// 5 cross, 6 star, 7 dot) and radius r in `pen` and the current brush;
// nothing outside the outer rectangle (its edges count as inside) or for
// another shape.
void drawMarker(qPlotView& view, const kit::Pen& pen, int x, int y, int shape, int r);

// A bar of half-width w from the base line to y, centred on x: filled with
// the current brush, outlined (its sides and end, never the base line) in
// the current pen. The base line is the bottom axis line when the bottom
// side is shown, else the data area's bottom; a bar reaching below it is
// drawn downward from one unit below it. Bars are cut one unit inside the
// plot's clip rectangle.
void drawBar(qPlotView& view, int x, int y, int w, bool fill, bool outline, bool bottomShown);

// Pushes the marker brush, sets winding polygon fill and makes the marker
// pen, from a trace's marker shape, size (mm) and colour index (1: none of
// its own), the background index and the line's colour index.
MarkerTools selectMarkerTools(qPlotView& view, int shape, double sizeMm, int markerColour, int backgroundIndex,
                              int lineColour);

// Pushes the bar brush for a fill pattern (0 or below solid, 1-6 hatches)
// and fill colour index (1: the background index); a hatch sets the
// display's background colour to the fill colour, which the caller gives
// back. A pattern above 6 fills solid.
void selectBarBrush(qPlotView& view, int pattern, int fillColour, int backgroundIndex, int lineColour);

}  // namespace graphdraw
