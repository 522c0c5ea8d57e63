// The character attribute: font, size, colour, vertical offset and style of
// a run of text, each field able to say "as the paragraph's style has it".
//
//   byte 0  font     index into the document font table; 223 inherits
//   byte 1  size     points; 223 inherits
//   byte 2  colour   index into the document colour table; 223 inherits
//   byte 3  offset   signed points, positive lowers (subscript); 112 inherits
//   byte 4  style    2-bit fields: bits 0-1 underline, 2-3 italic, 4-5 bold;
//                    1 on, 2 off, 3 inherit; bits 6-7 mean nothing
//
// File record: tag 7 and the five bytes. Tape (clipboard): the five bytes.
#pragma once

#include <cstdint>
#include <iosfwd>

class qFileStream;
class qTape;

struct qCharAttr {
    static constexpr std::uint8_t kInherit = 223;
    static constexpr std::int8_t kInheritOffset = 112;
    static constexpr std::uint8_t kInheritStyle = 0xFF;
    static constexpr std::uint8_t kTag = 7;

    // Style fields: the ON bit is a field's lower bit, the OFF bit its upper.
    static constexpr std::uint8_t kUnderlineOn = 0x01, kUnderlineOff = 0x02;
    static constexpr std::uint8_t kItalicOn = 0x04, kItalicOff = 0x08;
    static constexpr std::uint8_t kBoldOn = 0x10, kBoldOff = 0x20;

    std::uint8_t font = kInherit;
    std::uint8_t size = kInherit;
    std::uint8_t color = kInherit;
    std::int8_t offset = kInheritOffset;
    std::uint8_t style = kInheritStyle;

    static qCharAttr fromBytes(const std::uint8_t b[5]) {
        return {b[0], b[1], b[2], static_cast<std::int8_t>(b[3]), b[4]};
    }
    void toBytes(std::uint8_t b[5]) const {
        b[0] = font;
        b[1] = size;
        b[2] = color;
        b[3] = static_cast<std::uint8_t>(offset);
        b[4] = style;
    }
    friend bool operator==(const qCharAttr&, const qCharAttr&) = default;

    // Every inheriting field takes the style's value.
    void resolve(const qCharAttr& style);
    // The reverse: every field equal to the style's becomes its inherit marker.
    void makeRelative(const qCharAttr& style);

    // The tag-7 record; 0 on a wrong tag or a stream error.
    int readFromFile(qFileStream& in);
    int writeToFile(qFileStream& out) const;
    void writeToTape(qTape& tape) const;

    // 1 when font, size, colour or offset changed from previous to a value
    // equal to the style's: the RTF writer then restarts the formatting.
    static int needsPlainReset(const qCharAttr& current, const qCharAttr& previous, const qCharAttr& style);
    // The control words that turn previous into current; whether the stream
    // is still good.
    static bool writeRtf(const qCharAttr& current, std::ostream& out, const qCharAttr& previous);
};
