// Little-endian fields appended to a byte vector: what the tools write
// program files and document bodies with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

using Bytes = std::vector<std::uint8_t>;

class ByteWriter {
public:
    Bytes bytes;
    void u8(std::uint8_t v) { bytes.push_back(v); }
    void i8(std::int8_t v) { bytes.push_back(static_cast<std::uint8_t>(v)); }
    void i16(std::int16_t v) { raw(&v, 2); }
    void u16(std::uint16_t v) { raw(&v, 2); }
    void i32(std::int32_t v) { raw(&v, 4); }
    void u32(std::uint32_t v) { raw(&v, 4); }
    void f32(float v) { raw(&v, 4); }
    void f64(double v) { raw(&v, 8); }
    void raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        bytes.insert(bytes.end(), b, b + n);
    }
    void append(const Bytes& b) { bytes.insert(bytes.end(), b.begin(), b.end()); }
    void text(const std::string& s) { raw(s.data(), s.size()); }
    // A string: u16 length, the bytes, a 0.
    void string(const std::string& s) {
        u16(static_cast<std::uint16_t>(s.size()));
        raw(s.data(), s.size());
        u8(0);
    }
};

// The bytes as the listings write them: two lower-case hex digits each.
inline std::string hexText(const Bytes& b) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::uint8_t v : b) {
        s += digits[v >> 4];
        s += digits[v & 15];
    }
    return s;
}

}  // namespace tools
