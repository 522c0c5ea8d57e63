// The plot view of a graph; see graphview.h.
#include "objects/graph/graphview.h"

namespace {
kit::Rect rectOf(const qPxRect& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

qPlotView plotViewOf(qGraph& graph) {
    qPlotView view;
    view.owner = graph.owner;
    view.display = graph.display;
    view.outerRect = rectOf(graph.outerRect);
    view.innerRect = rectOf(graph.innerRect);
    view.axesAreaRect = rectOf(graph.axesAreaRect);
    view.tickLabelRect = rectOf(graph.tickLabelRect);
    view.axisLineRect = rectOf(graph.axisLineRect);
    view.dataRect = rectOf(graph.dataRect);
    view.plotClipRect = rectOf(graph.plotClipRect);
    view.legendRect = rectOf(graph.legendRect);
    view.xPixelsPerUnit = graph.xPixelsPerUnit;
    view.yPixelsPerUnit = graph.yPixelsPerUnit;
    view.borderWidth = graph.borderWidth;
    view.shadowWidth = graph.shadowWidth;
    view.redrawLevel = graph.redrawLevel;
    view.layout = &graph.layout;
    view.titles = &graph.titles;
    view.yAxes = &graph.yAxes;
    view.xAxes = &graph.xAxes;
    return view;
}
