// A graph in an RTF export: its metafile picture (objects/plot/draw/rtfpicture.h).
#include "objects/graph/graph.h"
#include "objects/plot/draw/rtfpicture.h"

int qGraph::writeRtf(std::ostream& out) { return plotrtf::writeObjectPicture(*this, owner, out, "CANNOT DRAW GRAPH", false); }
