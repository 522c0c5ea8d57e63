// The one place that knows which object classes are built: each sets its
// maker for its type letter and, where a running program inserts it into
// the Draft, its program hook. A letter not named here keeps its kept
// record.
#include "objects/registry.h"

#include "document/embed/factories.h"

void registerObjectClasses() {}
