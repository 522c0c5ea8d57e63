// Test support for the metafile tests: metafiles put together byte by byte,
// and bytes shown so that a failed comparison shows where they differ.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "kit/byte_files.h"
#include "kit/draw/le_bytes.h"

namespace testbytes {

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A header of a metafile of `words` words, `objects` objects and largest
// record `largest`.
inline Bytes header(std::uint32_t words, std::uint16_t objects, std::uint32_t largest) {
    Bytes h(18, 0);
    kit::le::put16(&h[0], 1);
    kit::le::put16(&h[2], 9);
    kit::le::put16(&h[4], 0x0300);
    kit::le::put32(&h[6], words);
    kit::le::put16(&h[10], objects);
    kit::le::put32(&h[12], largest);
    return h;
}

// The end record.
inline const Bytes kEof = {3, 0, 0, 0, 0, 0};

// Bytes as hexadecimal text, sixteen to a line.
inline std::string hex(const Bytes& bytes) {
    std::string out;
    char two[4];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, i % 16 == 15 ? "%02x\n" : "%02x ", bytes[i]);
        out += two;
    }
    return out;
}

}  // namespace testbytes
