// The in-text codes of paragraph text, listed once.
//
// A paragraph is a byte string without terminator. Bytes 32 to 255 are
// characters (32, the blank, is also the break opportunity); a byte below 32
// opens a code. Every code but the one-byte codes 11, 12 and 13 ends with a
// closing 0 byte, and its parameter bytes are never 0, so a 0 byte is always
// the end of a code or a no-op of its own and the position after it always
// starts a new unit.
//
//   code  length  bytes
//   0     1       0                                  no-op
//   1-5   3       code, parameter, 0                 attribute changes
//   9     6       9, display width, reference width, 0  (two-byte numbers)
//   11    1       11                                 hard space
//   12    1       12                                 page break
//   13    1       13                                 line break
//   15-18 2+n     code, marker text (bytes >= 32), 0
//   21    4       21, object index, 0
//   22    6       22, equation number, object index, 0
//   23-25 4       code, number, 0                    figure, table, equation numbers
//   26    2       26, 0                              page number
//   27    3       27, date format + 32, 0
//
// The other bytes below 32 (6, 7, 8, 10, 14, 19, 20, 28-31) are not codes:
// each reads as a one-byte no-op, as the line breaker leaves them (it
// overwrites them with 0).
#pragma once

#include <cstdint>

namespace doctext {

// Kinds of the units a paragraph is made of.
enum class UnitKind : std::uint8_t {
    character,   // a byte of 32 or more
    noOp,        // a 0 byte, a byte that is no code, or a code that does not fit
    oneByte,     // 11, 12, 13
    attribute,   // 1-5
    tab,         // 9
    marker,      // 15-18
    object,      // 21
    equation,    // 22
    number,      // 23-25
    pageNumber,  // 26
    date,        // 27
};

// X(name, code, length, kind): length is the whole code with its closing 0;
// 0 for the markers, whose text runs to their 0.
#define PELMOR_DOC_CODES(X)                      \
    X(codeNoOp, 0, 1, noOp)                      \
    X(codeFont, 1, 3, attribute)                 \
    X(codeSize, 2, 3, attribute)                 \
    X(codeStyle, 3, 3, attribute)                \
    X(codeOffset, 4, 3, attribute)               \
    X(codeColor, 5, 3, attribute)                \
    X(codeTab, 9, 6, tab)                        \
    X(codeHardSpace, 11, 1, oneByte)             \
    X(codePageBreak, 12, 1, oneByte)             \
    X(codeLineBreak, 13, 1, oneByte)             \
    X(codeMarker, 15, 0, marker)                 \
    X(codeMarker2, 16, 0, marker)                \
    X(codeMarker3, 17, 0, marker)                \
    X(codeMarker4, 18, 0, marker)                \
    X(codeObject, 21, 4, object)                 \
    X(codeEquation, 22, 6, equation)             \
    X(codeFigureNumber, 23, 4, number)           \
    X(codeTableNumber, 24, 4, number)            \
    X(codeEquationNumber, 25, 4, number)         \
    X(codePageNumber, 26, 2, pageNumber)         \
    X(codeDate, 27, 3, date)

#define PELMOR_DOC_CODE_CONSTANT(name, code, length, kind) inline constexpr std::uint8_t name = code;
PELMOR_DOC_CODES(PELMOR_DOC_CODE_CONSTANT)
#undef PELMOR_DOC_CODE_CONSTANT

struct CodeInfo {
    std::int8_t length;  // -1: not a code (a one-byte no-op); 0: a marker
    UnitKind kind;
};

namespace detail {
struct CodeTable {
    CodeInfo entries[32];
    constexpr CodeTable() : entries{} {
        for (auto& e : entries) e = {-1, UnitKind::noOp};
#define PELMOR_DOC_CODE_ENTRY(name, code, length, kind) entries[code] = {length, UnitKind::kind};
        PELMOR_DOC_CODES(PELMOR_DOC_CODE_ENTRY)
#undef PELMOR_DOC_CODE_ENTRY
    }
};
inline constexpr CodeTable codeTable{};
}  // namespace detail

// What the table says of a byte below 32.
constexpr CodeInfo codeInfo(std::uint8_t code) { return detail::codeTable.entries[code & 31]; }

constexpr bool isAttributeCode(std::uint8_t b) { return b >= 1 && b <= 5; }
constexpr bool isMarkerCode(std::uint8_t b) { return b >= 15 && b <= 18; }
// Fields: markers, objects, equations, numbers, page number and date.
constexpr bool isFieldCode(std::uint8_t b) { return b >= 15 && b <= 27; }
// Objects, equations, numbers, page number and date (19 and 20 are no codes).
constexpr bool isObjectOrNumberCode(std::uint8_t b) { return b >= 19 && b <= 27; }
constexpr bool isOneByteCode(std::uint8_t b) { return b == codeHardSpace || b == codePageBreak || b == codeLineBreak; }
// A byte the line breaker turns into 0.
constexpr bool isNoCode(std::uint8_t b) { return b < 32 && codeInfo(b).length < 0; }

}  // namespace doctext
