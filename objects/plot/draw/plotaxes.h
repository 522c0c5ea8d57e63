// The sides of a plot's axes: each shown side gets its axis line along the
// frame, major and minor tick marks pointing inward, outward or both, and
// its tick numbers. Numbers too close to a crossing axis's numbers are left
// out when the label asks for it, and a redraw of the data area only draws
// the numbers that stand inside it.
#pragma once

#include "objects/plot/draw/plotview.h"

struct qGraphLabel;

namespace plotdraw {

// All sides: a graph's in the order left, bottom, top, right, an image's
// left, right, top, bottom.
void drawAxes(qPlotView& view);
// Side 0 (left) or 1 (right) of the vertical axis.
void drawVerticalAxis(qPlotView& view, int side);
// Edge 0 (top, the horizontal axis's side 1) or 1 (bottom, its side 0).
void drawHorizontalAxis(qPlotView& view, int edge);

// One tick number of the vertical axis with its top at y: a left side's
// ends at the tick-number rectangle's left edge, a right side's begins one
// unit right of its right edge.
void drawVerticalAxisNumber(qPlotView& view, long double value, int y, int side, const qGraphLabel& label);
// One tick number of the horizontal axis centred on x, its top at y.
void drawHorizontalAxisNumber(qPlotView& view, long double value, int x, int y, const qGraphLabel& label);

}  // namespace plotdraw
