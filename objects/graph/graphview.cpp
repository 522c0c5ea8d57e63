// The plot view of a graph; see graphview.h.
#include "objects/graph/graphview.h"

qPlotView plotViewOf(qGraph& graph) {
    qPlotView view = commonPlotView(graph);
    view.legendRect = kit::Rect{graph.legendRect.left, graph.legendRect.top, graph.legendRect.right,
                                graph.legendRect.bottom};
    return view;
}
