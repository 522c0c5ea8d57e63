// Storage shared by the flat arrays of reals and booleans: element buffers
// on the system heap, resizing that keeps the old buffer whole on failure,
// and the raw transfers of a buffer to tapes and file streams.
#pragma once

#include <cstddef>
#include <cstdint>

class qTape;
class qFileStream;

namespace arraystore {

// The element count of a flat array's dims; a missing list counts as 0.
inline std::uint32_t countOf(const std::uint32_t* dims) { return dims ? dims[0] : 0; }

// A block of count elements of `size` bytes (one element when count is 0,
// so that element 0 always exists); null when the heap refuses or the byte
// count does not fit in memory.
void* allocElements(std::uint32_t count, std::size_t size, bool zeroFill);

// Resizes *buffer from oldCount to newCount elements: in place when the heap
// allows, else through a new block; added elements are zero. On failure
// stores 36 and leaves *buffer and its contents as they were.
void resizeElements(void** buffer, std::size_t size, std::uint32_t oldCount, std::uint32_t newCount, int* err);

// Shrinks *buffer to keep elements (kept >= 1); when the heap refuses both
// ways the larger block simply stays.
void shrinkElements(void** buffer, std::size_t size, std::uint32_t oldCount, std::uint32_t kept);

// Raw bytes of a buffer on a tape or a file stream. The file-stream forms
// do nothing when the stream's flag is already set or there are no bytes,
// and return 1 while the flag is clear afterwards.
void writeRaw(qTape& tape, const void* p, std::uint64_t bytes);
void readRaw(qTape& tape, void* p, std::uint64_t bytes);
int writeRaw(qFileStream& stream, const void* p, std::uint64_t bytes);
int readRaw(qFileStream& stream, void* p, std::uint64_t bytes);

}  // namespace arraystore
