// A graph as its drawing routines see it: the plot view of its display,
// owner, rectangles, scales, redraw level and records, made at the start of
// a draw (or a test) from the graph's fields.
#pragma once

#include "objects/graph/graph.h"
#include "objects/plot/draw/plotview.h"

qPlotView plotViewOf(qGraph& graph);
