// Storage shared by the flat arrays of reals, booleans, complex numbers and
// texts: element buffers on the system heap, resizing that keeps spare room
// for an array that grows and the old buffer whole on failure, and the raw
// transfers of a buffer to tapes and file streams.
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

// The room a block of `held` elements takes when it must hold `needed`,
// more than it holds. `room` is the room the array keeps, 0 for a block made
// whole: its first growth is exact, so that a vector grown once (rows made
// the same length, a result fitted to a call) keeps no spare; one that grows
// again is growing in a loop and gets half as many again, or `needed` when
// that is more.
std::uint32_t roomToGrow(std::uint32_t room, std::uint32_t held, std::uint32_t needed);

// A block for *count elements of `size` bytes, as allocElements makes it,
// or for just `needed` (at most *count) when the heap has no memory for the
// spare; *count says which. Null when neither can be had.
void* allocRoom(std::uint32_t* count, std::uint32_t needed, std::size_t size);

// Resizes *buffer from oldCount to newCount elements; added elements are
// zero. *room is the number of elements the block has room for, or 0 when
// it holds just its count (every block made whole). A growth that fits in
// the room touches no heap; one past it moves the block to the room that
// roomToGrow gives (or just newCount when the heap has no memory for the
// spare), so that an array grown one element at a time moves a logarithmic
// number of times. A shrink gives the spare back and sets *room to 0;
// should the heap refuse, the larger block stays and the shrink still
// stands. A failed growth stores 36 and leaves *buffer, its contents and
// *room as they were.
void resizeElements(void** buffer, std::uint32_t* room, std::size_t size, std::uint32_t oldCount,
                    std::uint32_t newCount, int* err);

// Raw bytes of a buffer on a tape or a file stream. The file-stream forms
// do nothing when the stream's flag is already set or there are no bytes,
// and return 1 while the flag is clear afterwards.
void writeRaw(qTape& tape, const void* p, std::uint64_t bytes);
void readRaw(qTape& tape, void* p, std::uint64_t bytes);
int writeRaw(qFileStream& stream, const void* p, std::uint64_t bytes);
int readRaw(qFileStream& stream, void* p, std::uint64_t bytes);

}  // namespace arraystore
