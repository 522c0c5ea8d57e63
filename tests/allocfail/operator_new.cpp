// In this test program every allocation goes through the system heap
// (core/runtime/heap.h), the standard containers' and the libraries' as
// well as the system's own: the heap counts them all, and a test can make
// any one of them fail. A failed one throws std::bad_alloc, as the library's
// operator new does (the nothrow forms answer null).
#include <cstddef>
#include <new>

#include "core/runtime/heap.h"

void* operator new(std::size_t bytes) {
    if (void* p = heap::alloc(bytes, false)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t bytes) {
    if (void* p = heap::alloc(bytes, false)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return heap::alloc(bytes, false); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return heap::alloc(bytes, false); }
void operator delete(void* p) noexcept { heap::free(p); }
void operator delete[](void* p) noexcept { heap::free(p); }
void operator delete(void* p, std::size_t) noexcept { heap::free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { heap::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { heap::free(p); }
