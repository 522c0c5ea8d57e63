// The legend's measurement on the graph: the size of the box the legend's
// entries need and its offsets from the placement, in device units of the
// owner's output display (objects/graph/legenddraw.h).
#include "objects/graph/graph.h"
#include "objects/graph/legenddraw.h"

void qGraph::measureLegend(qGraphLegend& legend, qDocInfo* owner, qGraphTrace* traces,
                           const qGraphTraceStyle* styles, int count) {
    graphdraw::measureLegend(legend, owner, traces, styles, count);
}
