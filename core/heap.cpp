#include "core/heap.h"

#include <cstdlib>
#include <cstring>

namespace heap {

namespace {
// Single-threaded by design: the system does all its work on one thread.
std::uint64_t attemptCount = 0;
std::uint64_t failFrom = UINT64_MAX;  // attempts numbered at or above this fail
bool injecting = false;
std::int64_t live = 0;

bool refuse() {
    std::uint64_t n = attemptCount++;
    return injecting && n >= failFrom;
}
}  // namespace

void* alloc(std::size_t bytes, bool zeroFill) {
    if (refuse()) return nullptr;
    // A zero-byte request still yields a distinct block, as the heap did.
    std::size_t n = bytes ? bytes : 1;
    void* p = zeroFill ? std::calloc(1, n) : std::malloc(n);
    if (p) ++live;
    return p;
}

void* resize(void* p, std::size_t oldBytes, std::size_t newBytes, bool zeroFillAdded) {
    if (!p) return alloc(newBytes, zeroFillAdded);
    if (refuse()) return nullptr;
    void* q = std::realloc(p, newBytes ? newBytes : 1);
    if (!q) return nullptr;
    if (zeroFillAdded && newBytes > oldBytes)
        std::memset(static_cast<char*>(q) + oldBytes, 0, newBytes - oldBytes);
    return q;
}

void free(void* p) {
    if (p) --live;
    std::free(p);
}

void failAfter(std::uint64_t n) {
    injecting = true;
    failFrom = attemptCount + n;
}

void clearFailure() {
    injecting = false;
    failFrom = UINT64_MAX;
}

std::uint64_t attempts() { return attemptCount; }
void resetCounters() { attemptCount = 0; }
std::int64_t liveBlocks() { return live; }

}  // namespace heap
