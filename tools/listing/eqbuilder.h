// Stored equations from a small notation, and back: the test side writes
// its equations here, byte by byte, without the equation writer, so the
// writer's reading and writing can be checked against bytes made
// independently.
//
// Notation (whitespace between tokens is ignored):
//   !name=N        a stored field, before the equation: size, gap, zoom,
//                  flags, limit, fontA, fontB (defaults 12 20 2 3 5 0 2)
//   { ... }        a group (bytes 30 ... 31)
//   c              a printable character other than { } < > \ ! and blank
//   \xHH           any byte as a character (hexadecimal)
//   \Tcode:variant a template character (class 32 + code; the variant is
//                  its byte, -128 to 255); arrays add /RxC, the two
//                  dimension bytes: \T29:1/2x3
//   <key=v ...>    the attributes of the characters that follow, kept until
//                  changed: c class (x y z { | } ~ as the letters 120-126,
//                  or a number), s size percent, f font, st style bits,
//                  sc style class, nx ny nudges, e embellishments (codes
//                  joined by '.', "e=" for none)
// The bytes 30 and 31 of a group, and the dimension bytes, take class 0,
// no embellishments and the other attributes in force.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// The stored bytes of an equation; false with a message for notation that
// does not read.
bool buildEquation(std::string_view notation, std::vector<std::uint8_t>& out, std::string* error = nullptr);
// The same, for notation known to be good (a failure aborts the test).
std::vector<std::uint8_t> equationBytes(std::string_view notation);
// The notation of stored bytes (a builder of it gives the same bytes);
// empty when the bytes are no equation of this form.
std::string dumpEquation(const std::vector<std::uint8_t>& bytes);

// The benchmark's flat equation: 25 runs of words in the function class
// (with the automatic italics and function names), operators in the symbol
// face and a number.
std::string flatBenchmarkEquation();
// The benchmarks' set of templates: a fraction, a root with an index, a sum
// and an integral with limits, a 3 x 3 array in parentheses, an over-arrow
// and scripts, their texts over the eight faces of benchmarkFaces (font
// indices 0-7).
std::vector<std::string> templateBenchmarkSet();
// The document's font table those equations name, in order.
std::vector<std::string> benchmarkFaces();

}  // namespace tools
