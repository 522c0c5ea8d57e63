#include "values/arraystore.h"

#include <algorithm>
#include <cstring>

#include "core/runtime/heap.h"
#include "core/streams/stream.h"
#include "values/errorword.h"

namespace arraystore {

namespace {

// The streams move at most this many bytes per call (their counts are u32).
constexpr std::uint64_t kChunk = 0x40000000u;

// Every buffer holds at least one element, so that an empty array still
// answers its first element (the operations that start from element 0).
bool bytesFor(std::uint32_t count, std::size_t size, std::size_t* bytes) {
    if (count == 0) count = 1;
    if (count > SIZE_MAX / size) return false;
    *bytes = static_cast<std::size_t>(count) * size;
    return true;
}

// Moves *buffer, a block of `held` elements, to one of `count` that keeps
// its first `kept`: in place when the heap allows, else through a new
// block. False, the buffer untouched, when the heap refuses both ways.
bool moveBlock(void** buffer, std::size_t size, std::uint32_t held, std::uint32_t kept, std::uint32_t count) {
    std::size_t bytes = 0, heldBytes = 0;
    if (!bytesFor(count, size, &bytes) || !bytesFor(held, size, &heldBytes)) return false;
    if (*buffer != nullptr) {
        if (void* moved = heap::resize(*buffer, heldBytes, bytes, false)) {
            *buffer = moved;
            return true;
        }
    }
    void* fresh = heap::alloc(bytes, false);
    if (fresh == nullptr) return false;
    if (*buffer != nullptr && kept > 0) std::memcpy(fresh, *buffer, std::size_t{std::min(kept, count)} * size);
    heap::free(*buffer);
    *buffer = fresh;
    return true;
}

}  // namespace

void* allocElements(std::uint32_t count, std::size_t size, bool zeroFill) {
    std::size_t bytes = 0;
    if (!bytesFor(count, size, &bytes)) return nullptr;
    return heap::alloc(bytes, zeroFill);
}

std::uint32_t roomToGrow(std::uint32_t room, std::uint32_t held, std::uint32_t needed) {
    if (room == 0) return needed;
    const std::uint64_t grown = std::uint64_t{held} + held / 2;
    return grown > needed ? static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, UINT32_MAX)) : needed;
}

void* allocRoom(std::uint32_t* count, std::uint32_t needed, std::size_t size) {
    if (void* p = allocElements(*count, size, false)) return p;
    if (*count == needed) return nullptr;
    *count = needed;
    return allocElements(needed, size, false);
}

void resizeElements(void** buffer, std::uint32_t* room, std::size_t size, std::uint32_t oldCount,
                    std::uint32_t newCount, int* err) {
    if (newCount == oldCount) return;
    const std::uint32_t held = std::max({*room, oldCount, std::uint32_t{1}});
    if (newCount < oldCount) {
        // Should the heap refuse to cut the block, the larger one serves.
        if (*buffer != nullptr && held > 1) moveBlock(buffer, size, held, newCount, newCount);
        *room = 0;
        return;
    }
    if (*buffer == nullptr || newCount > held) {
        // A missing buffer is made just large enough, every element zero.
        const std::uint32_t wanted = *buffer != nullptr ? roomToGrow(*room, held, newCount) : newCount;
        if (*buffer == nullptr) oldCount = 0;
        if (moveBlock(buffer, size, held, oldCount, wanted)) {
            *room = wanted;
        } else if (wanted > newCount && moveBlock(buffer, size, held, oldCount, newCount)) {
            *room = newCount;  // no memory for the spare: just what is needed
        } else {
            valueerror::store(err, valueerror::kMemoryAllocationFailed);
            return;
        }
    }
    std::memset(static_cast<char*>(*buffer) + std::size_t{oldCount} * size, 0,
                std::size_t{newCount - oldCount} * size);
}

void writeRaw(qTape& tape, const void* p, std::uint64_t bytes) {
    const char* at = static_cast<const char*>(p);
    for (std::uint64_t done = 0; done < bytes && tape.error() == 0;) {
        const std::uint64_t n = bytes - done < kChunk ? bytes - done : kChunk;
        tape.writeBytes(at + done, static_cast<std::uint32_t>(n));
        done += n;
    }
}

void readRaw(qTape& tape, void* p, std::uint64_t bytes) {
    char* at = static_cast<char*>(p);
    for (std::uint64_t done = 0; done < bytes && tape.error() == 0;) {
        const std::uint64_t n = bytes - done < kChunk ? bytes - done : kChunk;
        tape.readBytes(at + done, static_cast<std::uint32_t>(n));
        done += n;
    }
}

int writeRaw(qFileStream& stream, const void* p, std::uint64_t bytes) {
    const char* at = static_cast<const char*>(p);
    for (std::uint64_t done = 0; done < bytes && stream.error() == 0;) {
        const std::uint64_t n = bytes - done < kChunk ? bytes - done : kChunk;
        stream.writeBytes(at + done, static_cast<std::uint32_t>(n));
        done += n;
    }
    return stream.error() == 0;
}

int readRaw(qFileStream& stream, void* p, std::uint64_t bytes) {
    char* at = static_cast<char*>(p);
    for (std::uint64_t done = 0; done < bytes && stream.error() == 0;) {
        const std::uint64_t n = bytes - done < kChunk ? bytes - done : kChunk;
        stream.readBytes(at + done, static_cast<std::uint32_t>(n));
        done += n;
    }
    return stream.error() == 0;
}

}  // namespace arraystore
