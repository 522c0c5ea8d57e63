/*
 * Places line attachments on the system heap through class-level new and delete.
 */
#include "lineinfo.h"

#include "core/runtime/heap.h"

void* qLineInfo::operator new(std::size_t bytes) noexcept { return heap::alloc(bytes); }

void qLineInfo::operator delete(void* p) noexcept { heap::free(p); }
