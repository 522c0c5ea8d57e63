// The traces of a graph, drawn into its data area in trace order as lines,
// steps or bars, with markers and error bars, on linear or logarithmic
// axes. Lines are cut to the data area in floating point; steps and bars
// hold values outside it one unit beyond its edges (a NaN beyond the high
// edge), so nothing is ever drawn far outside the clip. When no trace can
// be drawn, a short notice names the first traces.
#pragma once

#include "objects/plot/draw/plotview.h"

struct qGraphTrace;
struct qGraphTraceStyle;

namespace graphdraw {

// Trace i is drawn in style i; `count` traces of each.
void drawTraces(qPlotView& view, const qGraphTrace* traces, const qGraphTraceStyle* styles, int count);

// Whether a trace is drawn at all by its style: its line, or markers on
// lines and steps, or the fill of bars.
bool styleDrawsSomething(const qGraphTraceStyle& style);

}  // namespace graphdraw
