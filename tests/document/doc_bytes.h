// Test support of the document tests: bytes spelled out field by field,
// records written through a real file stream and files of bytes read back
// through one, in the test program's private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/streams/stream.h"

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

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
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

namespace doctest {

// The records of a body, field by field, for tests that spell bodies out.
struct Records {
    static Bytes pageSetup(unsigned flags, double header = 12.7, double footer = 12.7) {
        ByteWriter w;
        w.u8(11).u16(flags).i16(2).i16(2);
        for (double v : {12.7, 210.0, 297.0, 31.75, 25.4, 31.75, 25.4}) w.f64(v);
        return w.f64(header).f64(footer).bytes;
    }
    // A paragraph attribute record of the 17 bytes given and no tabs.
    static Bytes paraAttr(std::initializer_list<unsigned> keepToSpacing, float li, float ri, float fi) {
        ByteWriter w;
        w.u8(6);
        for (unsigned b : keepToSpacing) w.u8(b);
        return w.f32(li).f32(ri).f32(fi).u8(8).i16(0).bytes;
    }
    static Bytes charAttr(unsigned font, unsigned size, unsigned color, int offset, unsigned style) {
        return ByteWriter().u8(7).u8(font).u8(size).u8(color).u8(static_cast<unsigned>(offset) & 0xFF).u8(style).bytes;
    }
    static Bytes normalStyle() {
        return ByteWriter().u8(4).append(paraAttr({0, 0, 0, 0, 0}, 0, 0, 0)).append(charAttr(0, 12, 0, 0, 0x2A)).bytes;
    }
    static Bytes inheritParaAttr() { return paraAttr({255, 255, 255, 255, 255}, -1e38f, -1e38f, -1e38f); }
    static Bytes inheritCharAttr() { return charAttr(0xDF, 0xDF, 0xDF, 0x70, 0xFF); }
    // A paragraph record of a new spec (or of the given style) and its text.
    static Bytes paragraph(const Bytes& text, unsigned style = 0) {
        return ByteWriter()
            .u8(5)
            .i16(static_cast<int>(text.size()))
            .u8(style)
            .append(inheritParaAttr())
            .append(inheritCharAttr())
            .append(text)
            .bytes;
    }
    static Bytes paragraph(const std::string& text, unsigned style = 0) {
        return paragraph(Bytes(text.begin(), text.end()), style);
    }
    static Bytes endOfList() { return ByteWriter().u8(5).i16(-1).bytes; }
    static Bytes fonts(std::initializer_list<const char*> faces) {
        ByteWriter w;
        w.u8(2).i16(static_cast<int>(faces.size()));
        for (const char* f : faces) w.str(f);
        return w.bytes;
    }
    static Bytes colors(std::initializer_list<std::array<unsigned, 3>> list) {
        ByteWriter w;
        w.u8(3).i16(static_cast<int>(list.size()));
        for (auto c : list) w.u8(c[0]).u8(c[1]).u8(c[2]);
        return w.bytes;
    }
    // A body with eight Normal styles, the four faces, the three colours, an
    // object list record and seven lists; `lists[i]` holds the paragraph
    // records of list i (each list gets its end record).
    static Bytes body(unsigned flags, const std::vector<Bytes>& lists, const Bytes& objectList = {10, 0, 0},
                      const Bytes& colorTable = colors({{0, 0, 0}, {255, 255, 255}, {192, 192, 192}})) {
        ByteWriter w;
        w.append(pageSetup(flags)).u8(1).i16(8);
        for (int i = 0; i < 8; ++i) w.append(normalStyle());
        w.append(fonts({"Times New Roman", "Arial", "Symbol", "Courier New"})).append(colorTable).append(objectList);
        for (int i = 0; i < 7; ++i) {
            if (i < static_cast<int>(lists.size())) w.append(lists[i]);
            w.append(endOfList());
        }
        return w.bytes;
    }
};

}  // namespace doctest
