#include "values/arraystore.h"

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

}  // namespace

void* allocElements(std::uint32_t count, std::size_t size, bool zeroFill) {
    std::size_t bytes = 0;
    if (!bytesFor(count, size, &bytes)) return nullptr;
    return heap::alloc(bytes, zeroFill);
}

void resizeElements(void** buffer, std::size_t size, std::uint32_t oldCount, std::uint32_t newCount, int* err) {
    std::size_t oldBytes = 0, newBytes = 0;
    if (!bytesFor(oldCount, size, &oldBytes) || !bytesFor(newCount, size, &newBytes)) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    if (newBytes == oldBytes) return;
    if (*buffer != nullptr) {
        if (void* moved = heap::resize(*buffer, oldBytes, newBytes, true)) {
            *buffer = moved;
            return;
        }
    }
    void* fresh = heap::alloc(newBytes, false);
    if (fresh == nullptr) {
        valueerror::store(err, valueerror::kMemoryAllocationFailed);
        return;
    }
    const std::size_t kept = oldBytes < newBytes ? oldBytes : newBytes;
    if (*buffer != nullptr && kept > 0) std::memcpy(fresh, *buffer, kept);
    if (newBytes > kept) std::memset(static_cast<char*>(fresh) + kept, 0, newBytes - kept);
    heap::free(*buffer);
    *buffer = fresh;
}

void shrinkElements(void** buffer, std::size_t size, std::uint32_t oldCount, std::uint32_t kept) {
    if (kept >= oldCount || *buffer == nullptr) return;
    int ignored = 0;
    resizeElements(buffer, size, oldCount, kept, &ignored);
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
