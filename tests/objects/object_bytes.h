// Test support of the object tests: an object's file and tape records as
// bytes, and objects read from bytes through either stream, with how much
// of the bytes they consumed.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/streams/stream.h"
#include "document/doc_bytes.h"
#include "document/embed/object.h"

namespace objtest {

using Bytes = std::vector<std::uint8_t>;

// The record as the writer puts it into a file (withData: the writer that
// keeps the data).
inline Bytes fileRecord(qObject& o, bool withData = false) {
    return doctest::written([&](qFileStream& out) {
        EXPECT_EQ(withData ? o.writeToFileWithData(out) : o.writeToFile(out), 1);
    }, "object.bin");
}

inline Bytes tapeRecord(qObject& o) {
    qTape tape(256);
    o.writeToTape(tape);
    EXPECT_EQ(tape.error(), 0);
    return Bytes(tape.buffer(), tape.buffer() + tape.position());
}

struct ReadResult {
    bool ok = false;
    std::uint64_t left = 0;  // bytes not consumed
};

inline ReadResult readFile(qObject& o, const Bytes& bytes) {
    ReadResult r;
    doctest::readBack(bytes, [&](qFileStream& in) { r.ok = o.readFromFile(in) == 1 && in.error() == 0; }, &r.left,
                      "object-in.bin");
    return r;
}

inline ReadResult readTape(qObject& o, const Bytes& bytes) {
    Bytes copy = bytes;
    qTape tape(copy.data(), static_cast<std::uint32_t>(copy.size()));
    o.readFromTape(tape);
    return {tape.error() == 0, tape.error() ? 0 : copy.size() - tape.position()};
}

}  // namespace objtest
