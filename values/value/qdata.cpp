#include "qdata.h"

#include "core/runtime/heap.h"

void* qData::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes, false); }

void qData::operator delete(void* p) noexcept { heap::free(p); }

qString& qData::sharedEmptyString() {
    // Lives for the whole run. A caller may assign to the reference it gets
    // (string accessors are writable); clearing on each hand-out keeps such
    // a write from leaking into every later "empty" answer.
    static qString empty;
    empty.clear();
    return empty;
}
