// The paragraph attribute: the 17-byte base and the tab stops, and the style
// (a paragraph attribute and a character attribute). Unset fields take the
// style's value when resolved: a keep field of 3, a byte of 255, an indent
// at or below -1e37 (-1e38 is written), an array without tab entries.
//
//   byte 0      keep: bits 0-1 keep lines together, 2-3 keep with next
//               (1 on, 3 inherit, 0 or 2 off)
//   byte 1      alignment: 0 left, 1 centred, 2 right, 3 justified
//   bytes 2-4   space before, space after, line spacing (points)
//   bytes 5-16  f32 left, right and first-line indent (mm; the first line's
//               relative to the left indent)
//
// File records: paragraph attribute = tag 6, the 17 bytes, the tab record;
// style = tag 4, the paragraph record, the character record (tag 7).
// Tape: the 17 bytes, i16 tab count and the stops.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "document/format/charattr.h"
#include "document/format/tabarray.h"

class qFileStream;
class qTape;

struct qParaAttrBase {
    static constexpr std::uint8_t kUnset = 255;
    static constexpr float kUnsetIndent = -1e38f;
    static constexpr float kUnsetBelow = -1e37f;
    static constexpr int kSize = 17;

    std::uint8_t keep = 0xFF;
    std::uint8_t alignment = kUnset;
    std::uint8_t spaceBefore = kUnset;
    std::uint8_t spaceAfter = kUnset;
    std::uint8_t lineSpacing = kUnset;
    float leftIndent = kUnsetIndent;
    float rightIndent = kUnsetIndent;
    float firstIndent = kUnsetIndent;

    static bool isUnset(float indent) { return indent <= kUnsetBelow; }
    int keepTogether() const { return keep & 3; }
    int keepWithNext() const { return (keep >> 2) & 3; }

    // The 17 bytes as stored, field by field.
    void toBytes(std::uint8_t b[kSize]) const;
    static qParaAttrBase fromBytes(const std::uint8_t b[kSize]);
    friend bool operator==(const qParaAttrBase&, const qParaAttrBase&) = default;
};

class qParaAttr {
public:
    static constexpr std::uint8_t kTag = 6;

    qParaAttr() = default;
    qParaAttr(const qParaAttr& other) { *this = other; }
    // The 17 bytes are copied and the tab array assigned, never shared.
    qParaAttr& operator=(const qParaAttr& other);

    // Unset fields and missing tab entries from the style.
    void resolve(const qParaAttr& style);

    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    void writeToTape(qTape& tape) const;

    static int needsParagraphReset(const qParaAttr& current, const qParaAttr& previous, const qParaAttr& style);
    // The words of current against base; whether the stream is good.
    static bool writeRtf(const qParaAttr& current, std::ostream& out, const qParaAttr& base);

    qParaAttrBase base;
    qTabArray tabs;
};

class qStyleAttr {
public:
    static constexpr std::uint8_t kTag = 4;

    qStyleAttr() = default;
    qStyleAttr(const qStyleAttr& other) = default;
    qStyleAttr& operator=(const qStyleAttr& other) = default;

    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    // The paragraph words of style against base, then its character words.
    static bool writeRtf(const qStyleAttr& style, std::ostream& out, const qStyleAttr& base);

    qParaAttr para;
    qCharAttr chars;
};
