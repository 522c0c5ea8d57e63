// Objects of the text store that live on the system heap: made with
// heapNew (null when the heap refuses) and destroyed with heapDelete.
#pragma once

#include <new>

#include "core/runtime/heap.h"

template <class T>
T* heapNew() {
    void* memory = heap::alloc(sizeof(T));
    return memory ? new (memory) T : nullptr;
}

template <class T>
void heapDelete(T* p) {
    if (!p) return;
    p->~T();
    heap::free(p);
}
