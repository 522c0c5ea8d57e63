// The one place that knows which object classes are built: each sets its
// maker for its type letter and, where a running program inserts it into
// the Draft, its program hook. A letter not named here keeps its kept
// record.
#include "objects/registry.h"

#include "document/embed/factories.h"
#include "objects/graph/graph.h"
#include "objects/picture/picture.h"

namespace {

qObject* makeGraph(qDocInfo* owner) { return new qGraph(owner, false); }
qObject* makePicture(qDocInfo* owner) { return new qPicture(owner); }

// A graph whose traces or snapshots could not all be made is no graph.
qObject* makeProgramGraph(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count) {
    if (count < 1 || count > qOutputTarget::maxTraces) return nullptr;
    auto* graph = new qGraph(owner, tables[0], tables[1], tables[2], tables[3], count);
    if (graph && graph->traceCount != count) {
        delete graph;
        return nullptr;
    }
    return graph;
}

}  // namespace

void registerObjectClasses() {
    setObjectMaker('G', makeGraph);
    setProgramGraphHook(makeProgramGraph);
    setObjectMaker('P', makePicture);
}
