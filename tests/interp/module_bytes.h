// Module bodies written byte by byte for the reader and linker tests, so
// that the reader is checked against the format itself rather than
// against a writer of ours.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "interp/module/module.h"

namespace modbytes {

using Bytes = std::vector<std::uint8_t>;

struct B {
    Bytes b;
    B& u8(int v) {
        b.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    B& i16(int v) { return raw(static_cast<std::int16_t>(v)); }
    B& i32(std::int32_t v) { return raw(v); }
    B& u32(std::uint32_t v) { return raw(v); }
    template <class T>
    B& raw(T v) {
        std::uint8_t bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        b.insert(b.end(), bytes, bytes + sizeof v);
        return *this;
    }
    B& add(const Bytes& more) {
        b.insert(b.end(), more.begin(), more.end());
        return *this;
    }
    // A counted name (the length counts the 0); null: no name.
    B& name(const char* s) {
        if (!s) return i16(0);
        i16(static_cast<int>(std::strlen(s) + 1));
        for (const char* p = s; *p; ++p) u8(*p);
        return u8(0);
    }
};

// A variable record without data: name, flags, kind, type, no dimensions.
inline Bytes var(const char* name, int type = 5, int flags = 0x03) {
    return B().name(name).u8(flags).u8(2).u8(type).u8(0).b;
}

struct Op {
    int code;
    int operand;
};

// An op list: one block of the ops, the expressions, the labels (block 0).
inline Bytes opList(std::initializer_list<Op> ops, std::vector<std::vector<Op>> expressions = {},
                    std::vector<int> labels = {}) {
    B out;
    out.u8(13).u8(0xFF).i16(static_cast<int>(ops.size()));
    for (const Op& op : ops) out.i16(op.code).i16(op.operand);
    out.u8(0).i32(static_cast<std::int32_t>(expressions.size()));
    for (const auto& e : expressions) {
        out.u8(0xFF).i16(static_cast<int>(e.size()));
        for (const Op& op : e) out.i16(op.code).i16(op.operand);
        out.u8(0);
    }
    out.i32(static_cast<std::int32_t>(labels.size()));
    for (int at : labels) out.i16(0).i16(at);
    return out.b;
}

constexpr int END_BODY = 0x00, PUSH_VAR = 0x0d, RETURN = 0x3e, RETURN_VALUE = 0x3d, END_RUN = 0x10c, FIND_ROOT = 0xdf;

// A main body with these variables and ops.
inline Bytes mainBody(std::vector<const char*> vars, std::initializer_list<Op> ops = {{END_BODY, 0}}) {
    B out;
    out.u8(13).name("MAIN").i16(-1).i16(static_cast<int>(vars.size()));
    for (const char* v : vars) out.add(var(v));
    out.i16(4).i16(1).add(opList(ops));
    return out.b;
}

// A procedure with `args` real parameters named p1.., a real result and
// the given locals.
inline Bytes procedure(const char* name, int args, std::vector<const char*> locals = {},
                       std::initializer_list<Op> ops = {{RETURN, 0}}) {
    B out;
    out.u8(13).name(name).i16(args);
    for (int i = 0; i <= args; ++i) out.u8(5);
    out.i16(args + 1 + static_cast<int>(locals.size())).add(var(name));
    for (int i = 1; i <= args; ++i) out.name(("p" + std::to_string(i)).c_str());
    for (const char* l : locals) out.add(var(l));
    out.i16(4).i16(1).add(opList(ops));
    return out.b;
}

// A reference record; args -1 declares no parameters.
inline Bytes reference(const char* name, int args, int varCount = 0, int type = 5) {
    B out;
    out.u8(14).name(name).i16(args);
    for (int i = 0; i <= args; ++i) out.u8(type);
    out.i16(varCount);
    return out.b;
}

struct Body {
    std::vector<Bytes> procs{};
    std::vector<Bytes> globals{};
    std::vector<int> shared{};
    std::vector<std::array<int, 3>> routes{};
    std::vector<const char*> dlls{};
};

inline Bytes moduleBody(const Body& m) {
    B out;
    out.u8(11).i16(static_cast<int>(m.procs.size()));
    for (const Bytes& p : m.procs) out.add(p);
    out.u8(12).i16(static_cast<int>(m.globals.size()));
    for (const Bytes& g : m.globals) out.add(g);
    out.u8(13).i32(static_cast<std::int32_t>(m.shared.size()));
    for (int s : m.shared) out.i16(s);
    out.u8(14).i32(static_cast<std::int32_t>(m.routes.size()));
    for (const auto& r : m.routes) out.i16(r[0]).i16(r[1]).i32(r[2]);
    out.i16(static_cast<int>(m.dlls.size()));
    for (const char* d : m.dlls) out.name(d);
    return out.b;
}

inline std::string tempFile(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "pelmor_module_tests";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Reads a body as the program reader hands it over; null when refused.
inline qExModule* readModule(const Bytes& body, bool allowStubs = true) {
    std::string path = tempFile("body.bin");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
    }
    qFileStream in(path.c_str(), 'r');
    qExModule* m = new qExModule;
    if (!m) return nullptr;
    if (!m->read(in, allowStubs)) {
        delete m;
        return nullptr;
    }
    return m;
}

}  // namespace modbytes
