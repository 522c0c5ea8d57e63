// Reading the document records from either stream: single bytes that fail
// at the end of a tape (the tape's own readByte leaves its flag alone there),
// fixed-width scalars, and the bytes left, against which every count is
// checked before anything is allocated for it.
#pragma once

#include <cstdint>

#include "core/streams/stream.h"

namespace docio {

inline std::uint8_t u8(qFileStream& s) {
    std::uint8_t b = 0;
    s.readByte(b);
    return b;
}
inline std::uint8_t u8(qTape& t) {
    std::uint8_t b = 0;
    t.readBytes(&b, 1);
    return b;
}

template <class T, class Stream>
T get(Stream& s) {
    T v{};
    s.readRaw(v);
    return v;
}

inline std::uint64_t bytesLeft(qFileStream& s) { return s.error() ? 0 : s.bytesLeft(); }
inline std::uint64_t bytesLeft(qTape& t) { return t.error() ? 0 : t.capacity() - t.position(); }

}  // namespace docio
