// Grid lines across a plot's data area at the major ticks of an axis, at
// its minor ticks, or both, each kind in its own colour, width and line
// type (solid or a dash pattern). The horizontal axis's lines are vertical,
// the vertical axis's horizontal. A line of even width stands one unit
// after its nominal position when it lies at or after its major line, one
// unit before when it lies before the first major line.
#pragma once

#include "objects/plot/draw/plotview.h"

namespace plotdraw {

void drawHorizontalAxisGrid(qPlotView& view);
void drawVerticalAxisGrid(qPlotView& view);

}  // namespace plotdraw
