// The legend's measurement: the size of the box the legend's entries need
// and its offsets from the placement, in device units. Until the legend is
// drawn there is nothing to measure: the box is 0 x 0 and the offsets are
// the saved ones converted.
#include <cmath>

#include "core/saturate.h"
#include "objects/graph/graph.h"

void qGraph::measureLegend(qGraphLegend& legend, qDocInfo* owner, qGraphTrace*, const qGraphTraceStyle*, int) {
    const double unitsX = owner ? owner->pxPerMmX : 0, unitsY = owner ? owner->pxPerMmY : 0;
    legend.legendWidth = 0;
    legend.legendHeight = 0;
    legend.legendOffsetX = truncateSaturated<std::int32_t>(static_cast<long double>(legend.offsetX) * unitsX);
    // Negated before the conversion: the saturated lowest value has no
    // positive twin.
    legend.legendOffsetY = truncateSaturated<std::int32_t>(-static_cast<long double>(legend.offsetY) * unitsY);
}
