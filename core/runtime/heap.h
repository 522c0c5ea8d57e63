// The heap behind values, element buffers, library work tables and tape
// buffers. Every allocation of the system's own data goes through these
// functions, so a test can make any one of them fail and check that the
// caller reports "Memory allocation failed" and leaves nothing half-built.
//
// All functions return null on failure and never throw. Blocks are freed with
// heapFree only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace heap {

// A block of `bytes` bytes; zero-filled when `zeroFill` is set.
void* alloc(std::size_t bytes, bool zeroFill = true);
// What a block takes beside the bytes asked for (the C library's header of
// a chunk), for the estimates of what values and frames hold.
constexpr std::size_t blockOverhead = 16;

// Resizes a block of `oldBytes` to `newBytes`; bytes added are zero-filled
// when `zeroFillAdded` is set. On failure returns null and the old block is
// untouched and still owned by the caller. A null `p` allocates.
void* resize(void* p, std::size_t oldBytes, std::size_t newBytes, bool zeroFillAdded = true);

// Frees a block; null is ignored.
void free(void* p);

// Gives the free memory the heap keeps back to the system: after a run that
// took much of it (a deep recursion), the process is as small again as the
// blocks still in use allow.
void giveBack();

// Typed helpers for element buffers: count elements of T.
template <class T>
T* allocArray(std::size_t count, bool zeroFill = true) {
    if (count > SIZE_MAX / sizeof(T)) return nullptr;
    return static_cast<T*>(alloc(count * sizeof(T), zeroFill));
}

// count default-built objects of T in one block (null for a count of 0 or
// below); false, with out null, when the block cannot be had. The objects
// go with destroyObjects.
template <class T>
bool makeObjects(int count, T*& out) {
    out = nullptr;
    if (count <= 0) return true;
    void* block = allocArray<T>(static_cast<std::size_t>(count), false);
    if (!block) return false;
    out = static_cast<T*>(block);
    for (int i = 0; i < count; ++i) new (out + i) T();
    return true;
}
template <class T>
void destroyObjects(T* objects, int count) {
    for (int i = 0; i < count; ++i) objects[i].~T();
    heap::free(static_cast<void*>(objects));
}

// --- failure injection, for tests ---------------------------------------

// Lets the next `n` allocations (alloc and resize) succeed, then makes every
// following one fail until clearFailure() is called.
void failAfter(std::uint64_t n);
void clearFailure();
// Number of allocations and resizes attempted since the last resetCounters().
std::uint64_t attempts();
void resetCounters();
// Blocks handed out and not yet freed: a test compares it before and after a
// piece of work to see that nothing leaked.
std::int64_t liveBlocks();

// Scoped failure injection: the allocation number `n` (0-based, counted from
// construction) and all later ones fail while the guard lives.
class FailureGuard {
public:
    explicit FailureGuard(std::uint64_t n) { failAfter(n); }
    ~FailureGuard() { clearFailure(); }
    FailureGuard(const FailureGuard&) = delete;
    FailureGuard& operator=(const FailureGuard&) = delete;
};

// --- watching the blocks, for tests ------------------------------------

// While a watch is set, it is told of every block just placed and of every
// block about to be freed (a resized block is freed and placed again). None
// is set otherwise, and the heap then tells nothing.
class BlockWatch {
public:
    virtual void placed(void* block) = 0;
    virtual void freeing(void* block) = 0;

protected:
    ~BlockWatch() = default;
};
// Sets the watch; null ends it.
void watchBlocks(BlockWatch* watch);
// Whether the heap keeps its book of blocks now: from a give-back until
// every page it withdrew is offered anew, and while a watch is set.
// Freeing a block then tells the book; otherwise it costs what the C
// library's free does.
bool keepsBook();

}  // namespace heap
