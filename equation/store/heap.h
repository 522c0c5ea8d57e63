// Objects of the equation code that live on the system heap (the writer
// block of each engine operation, the templates, the group tree): made here,
// null when the heap refuses, so a test can fail any one of them and see the
// operation do nothing instead of half of it.
#pragma once

#include <new>
#include <utility>

#include "core/runtime/heap.h"

template <class T, class... Args>
T* eqNew(Args&&... args) {
    void* memory = heap::alloc(sizeof(T));
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T>
void eqDelete(T* p) {
    if (!p) return;
    p->~T();
    heap::free(p);
}
