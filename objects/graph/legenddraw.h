// The legend of a graph: a framed box, with an optional drop shadow, that
// lists the traces with a label, each with a short sample of its line, its
// marker or a small bar, and its label in the label markup, in one column
// or in one row. Measuring gives the layout the legend's size and offsets;
// drawing fills the rectangle the layout placed.
#pragma once

#include "objects/plot/draw/plotview.h"

struct qGraphLegend;
struct qGraphTrace;
struct qGraphTraceStyle;

namespace graphdraw {

// The legend's run-time width and height (0 x 0 when no trace is listed)
// and its offsets in device units of the owner's output display: the
// user's offsets, and for a legend beside the data area the room it asks
// for.
void measureLegend(qGraphLegend& legend, qDocInfo* owner, const qGraphTrace* traces, const qGraphTraceStyle* styles,
                   int count);

// Draws the legend into the view's legend rectangle. A legend outside the
// data area is drawn by a partial redraw only when it meets the area that
// redraw cleared.
void drawLegend(qPlotView& view, const qGraphLegend& legend, const qGraphTrace* traces,
                const qGraphTraceStyle* styles, int count);

}  // namespace graphdraw
