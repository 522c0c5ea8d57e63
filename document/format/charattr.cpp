/*
 * Merges a run's character attribute with a style's and moves it to and from files, the tape and
 * RTF. The RTF pair compares two attributes field by field and expects both resolved, as an
 * inherit marker would be taken for a real value. needsPlainReset decides on a restart, then
 * writeRtf writes what still differs.
 */
#include "document/format/charattr.h"

#include <ostream>

#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"

namespace {

constexpr std::uint8_t kFieldMasks[3] = {0x03, 0x0C, 0x30};

}  // namespace

void qCharAttr::resolve(const qCharAttr& s) {
    if (font == kInherit) font = s.font;
    if (size == kInherit) size = s.size;
    if (color == kInherit) color = s.color;
    if (offset == kInheritOffset) offset = s.offset;
    // A field inherits only when both its bits are set: 0x1F resolved against 0x26 keeps bold on,
    // takes italic on and underline off, and gives 0x16.
    for (std::uint8_t mask : kFieldMasks)
        if ((style & mask) == mask) style = static_cast<std::uint8_t>((style & ~mask) | (s.style & mask));
}

void qCharAttr::makeRelative(const qCharAttr& s) {
    if (font == s.font) font = kInherit;
    if (size == s.size) size = kInherit;
    if (color == s.color) color = kInherit;
    if (offset == s.offset) offset = kInheritOffset;
    for (std::uint8_t mask : kFieldMasks)
        if ((style & mask) == (s.style & mask)) style |= mask;
}

int qCharAttr::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    // Reading into a local buffer first leaves the attribute as it was when the record is cut
    // short.
    std::uint8_t b[5];
    in.readBytes(b, 5);
    if (in.error()) return 0;
    *this = fromBytes(b);
    return 1;
}

int qCharAttr::writeToFile(qFileStream& out) const {
    std::uint8_t b[5];
    toBytes(b);
    out.writeByte(kTag).writeBytes(b, 5);
    return out.error() ? 0 : 1;
}

void qCharAttr::writeToTape(qTape& tape) const {
    std::uint8_t b[5];
    toBytes(b);
    tape.writeBytes(b, 5);
}

// Bold, italic and underline are not compared, since writeRtf has a word to turn each of them off.
int qCharAttr::needsPlainReset(const qCharAttr& c, const qCharAttr& p, const qCharAttr& s) {
    return (c.font != p.font && c.font == s.font) || (c.size != p.size && c.size == s.size) ||
                   (c.color != p.color && c.color == s.color) || (c.offset != p.offset && c.offset == s.offset)
               ? 1
               : 0;
}

bool qCharAttr::writeRtf(const qCharAttr& c, std::ostream& out, const qCharAttr& p) {
    if (c.font != p.font) rtf::word(out, "\\f", c.font);
    // RTF counts font sizes in half points: 12 points become \fs24.
    if (c.size != p.size) rtf::word(out, "\\fs", 2 * c.size);
    // The RTF colour table opens with an empty entry, so index 0 is written as \cf1.
    if (c.color != p.color) rtf::word(out, "\\cf", c.color + 1);
    if (c.offset != p.offset) {
        if (c.offset > 0) rtf::word(out, "\\sub");
        else if (c.offset < 0) rtf::word(out, "\\super");
    }
    struct Field {
        std::uint8_t on, off;
        const char* onWord;
        const char* offWord;
    };
    static constexpr Field fields[3] = {{kBoldOn, kBoldOff, "\\b", "\\b0"},
                                        {kItalicOn, kItalicOff, "\\i", "\\i0"},
                                        {kUnderlineOn, kUnderlineOff, "\\ul", "\\ul0"}};
    for (const Field& f : fields) {
        // A field that is 3 on either side writes nothing; 2 before and 1 now writes the on word.
        if (!(p.style & f.on) && !(c.style & f.off)) rtf::word(out, f.onWord);
        else if (!(p.style & f.off) && !(c.style & f.on)) rtf::word(out, f.offWord);
    }
    return out.good();
}
