// The graphs and tables that a running program inserts into its Draft, as
// kept records (keptobject.h) until their classes are built: each holds the
// smallest valid record of its class, with the traces or columns the
// program named (references and value snapshots) and every other field at
// its default. Both are 3 x 2 document units: 75 x 50 mm, or 76.2 x 50.8 mm
// when the document counts in inches. They show as a framed box with the
// type name and save and load like any stored graph or table.
//
// Graph record (tape form): the common part; i16 traces; per trace the Y,
// X and third references and the legend text; 32 trace styles at the
// defaults of a new graph; the keep byte 4; the default layout, titles, Y
// and X axes (labels only on the left and bottom) and legend; per trace a
// mask (1 Y, 2 X, 4 third) and the snapshot of each usable variable.
//
// Table record: the common part (width and size locked); i16 columns; per
// column the reference, the header (the reference when empty), width 16,
// margin 2, format 0, digits 2; flags 3 (kept data, vertical lines); first
// element 0; rows: the longest column, at most 999; font 10 points; second
// colour 1; no frame; per column the has-value byte and the snapshot.
#pragma once

#include "interp/io/output.h"

class qDocInfo;
class qObject;

namespace outputobjects {

// Null when the count is below 1 or above 16, or memory ran out.
qObject* makeGraph(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count);
qObject* makeTable(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count);

}  // namespace outputobjects
