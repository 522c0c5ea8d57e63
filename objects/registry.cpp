// The one place that knows which object classes are built: each sets its
// maker for its type letter and, where a running program inserts it into
// the Draft, its program hook. A letter not named here keeps its kept
// record.
#include "objects/registry.h"

#include "document/embed/factories.h"
#include "objects/graph/graph.h"
#include "objects/image/image.h"
#include "objects/table/table.h"
#include "objects/value/valuetext.h"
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

qObject* makeImage(qDocInfo* owner) { return new qImage(owner, false); }

// An image whose snapshot could not be taken would follow the program's
// temporaries: it is no image.
qObject* makeProgramImage(qDocInfo* owner, qVar* x, qVar* y, qVar* matrix, qVar* palette) {
    auto* image = new qImage(owner, x, y, matrix, palette);
    if (image && image->snapshotFailed()) {
        delete image;
        return nullptr;
    }
    return image;
}

qObject* makeTable(qDocInfo* owner) { return new qTable(owner, false); }
qObject* makeValueText(qDocInfo* owner) { return new qText(owner, false); }

// A table whose columns or snapshots could not all be made is no table.
qObject* makeProgramTable(qDocInfo* owner, qVar* const (*tables)[qOutputTarget::maxTraces], int count) {
    if (count < 1 || count > qOutputTarget::maxTraces) return nullptr;
    auto* table = new qTable(owner, tables[0], tables[1], count);
    if (!table) return nullptr;
    for (int i = 0; i < table->columnCount; ++i)
        if (!table->columns[i].frozen()) {
            delete table;
            return nullptr;
        }
    if (table->columnCount != count) {
        delete table;
        return nullptr;
    }
    return table;
}

}  // namespace

void registerObjectClasses() {
    setObjectMaker('G', makeGraph);
    setProgramGraphHook(makeProgramGraph);
    setObjectMaker('I', makeImage);
    setProgramImageHook(makeProgramImage);
    setObjectMaker('T', makeTable);
    setObjectMaker('X', makeValueText);
    setProgramTableHook(makeProgramTable);
    setObjectMaker('P', makePicture);
}
