// Test support of the document tests: bytes spelled out field by field,
// records written through a real file stream and files of bytes read back
// through one, in the test program's private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/stream.h"

namespace doctest {

using Bytes = std::vector<std::uint8_t>;

struct ByteWriter {
    Bytes bytes;
    ByteWriter& u8(unsigned v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    template <class T>
    ByteWriter& raw(T v) {
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));
        bytes.insert(bytes.end(), b, b + sizeof(T));
        return *this;
    }
    ByteWriter& i16(int v) { return raw(static_cast<std::int16_t>(v)); }
    ByteWriter& u16(unsigned v) { return raw(static_cast<std::uint16_t>(v)); }
    ByteWriter& i32(int v) { return raw(static_cast<std::int32_t>(v)); }
    ByteWriter& u32(unsigned v) { return raw(static_cast<std::uint32_t>(v)); }
    ByteWriter& f32(float v) { return raw(v); }
    ByteWriter& f64(double v) { return raw(v); }
    // A string: u16 length, the bytes, a NUL.
    ByteWriter& str(const std::string& s) {
        u16(static_cast<unsigned>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return u8(0);
    }
    ByteWriter& text(const std::string& s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& append(const Bytes& b) {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

inline std::string tempPath(const std::string& name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

inline Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a writer puts into a file.
inline Bytes written(const std::function<void(qFileStream&)>& write, const std::string& name = "written.bin") {
    const std::string path = tempPath(name);
    {
        qFileStream out(path.c_str(), 'w');
        write(out);
        EXPECT_TRUE(out.close());
    }
    return readFile(path);
}

// Runs a reader on a file holding the bytes; `rest` tells how many bytes
// it left unread.
inline void readBack(const Bytes& bytes, const std::function<void(qFileStream&)>& read,
                     std::uint64_t* rest = nullptr, const std::string& name = "read.bin") {
    const std::string path = tempPath(name);
    writeFile(path, bytes);
    qFileStream in(path.c_str(), 'r');
    read(in);
    if (rest) *rest = in.error() ? 0 : in.bytesLeft();
}

inline std::string hex(const Bytes& b) {
    std::string s;
    char buf[4];
    for (std::uint8_t v : b) {
        std::snprintf(buf, sizeof buf, "%02X ", v);
        s += buf;
    }
    return s;
}

}  // namespace doctest
