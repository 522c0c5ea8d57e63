/*
 * Moves paragraph attributes and styles between memory, the file record, the tape and RTF. The
 * fixed part goes through a 17-byte buffer that file and tape share, followed by the tab stops.
 * For RTF an attribute is written as its differences from a base attribute, and
 * needsParagraphReset tells when differences from the previous paragraph are not enough. A style
 * chains its paragraph part and its character part in that order, for records and RTF alike.
 */
#include "document/format/paraattr.h"

#include <cstring>
#include <ostream>

#include "core/streams/stream.h"
#include "document/format/rtfwords.h"
#include "document/format/streamio.h"

void qParaAttrBase::toBytes(std::uint8_t b[kSize]) const {
    b[0] = keep;
    b[1] = alignment;
    b[2] = spaceBefore;
    b[3] = spaceAfter;
    b[4] = lineSpacing;
    // The indents start at offset 5, which is not aligned for a float, and the struct may have
    // padding before them. Copying field by field keeps the stored form at 17 bytes; fromBytes
    // must use the same offsets.
    std::memcpy(b + 5, &leftIndent, 4);
    std::memcpy(b + 9, &rightIndent, 4);
    std::memcpy(b + 13, &firstIndent, 4);
}

qParaAttrBase qParaAttrBase::fromBytes(const std::uint8_t b[kSize]) {
    qParaAttrBase a;
    a.keep = b[0];
    a.alignment = b[1];
    a.spaceBefore = b[2];
    a.spaceAfter = b[3];
    a.lineSpacing = b[4];
    std::memcpy(&a.leftIndent, b + 5, 4);
    std::memcpy(&a.rightIndent, b + 9, 4);
    std::memcpy(&a.firstIndent, b + 13, 4);
    return a;
}

qParaAttr& qParaAttr::operator=(const qParaAttr& other) {
    if (this != &other) {
        base = other.base;
        tabs.assign(other.tabs);
    }
    return *this;
}

void qParaAttr::resolve(const qParaAttr& style) {
    const qParaAttrBase& s = style.base;
    // Each two-bit field is resolved on its own. With keep 0x07 and a style keep of 0x01, the low
    // field is 3 and takes the style's 1, while the high field is 1 and stays, which gives 0x05.
    for (std::uint8_t mask : {std::uint8_t{0x03}, std::uint8_t{0x0C}})
        if ((base.keep & mask) == mask) base.keep = static_cast<std::uint8_t>((base.keep & ~mask) | (s.keep & mask));
    if (base.alignment == qParaAttrBase::kUnset) base.alignment = s.alignment;
    if (base.spaceBefore == qParaAttrBase::kUnset) base.spaceBefore = s.spaceBefore;
    if (base.spaceAfter == qParaAttrBase::kUnset) base.spaceAfter = s.spaceAfter;
    if (base.lineSpacing == qParaAttrBase::kUnset) base.lineSpacing = s.lineSpacing;
    if (qParaAttrBase::isUnset(base.leftIndent)) base.leftIndent = s.leftIndent;
    if (qParaAttrBase::isUnset(base.rightIndent)) base.rightIndent = s.rightIndent;
    if (qParaAttrBase::isUnset(base.firstIndent)) base.firstIndent = s.firstIndent;
    // Tab stops are inherited as a whole array: one entry of its own is enough to keep the style's
    // stops out.
    if (!tabs.hasEntries()) tabs.assign(style.tabs);
}

int qParaAttr::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    std::uint8_t b[qParaAttrBase::kSize];
    in.readBytes(b, sizeof b);
    if (in.error()) return 0;
    // The base is replaced only once all 17 bytes were read. If the tab record then fails, the
    // answer is 0 but the new base is already in place.
    base = qParaAttrBase::fromBytes(b);
    return tabs.readFromFile(in);
}

int qParaAttr::writeToFile(qFileStream& out) const {
    std::uint8_t b[qParaAttrBase::kSize];
    base.toBytes(b);
    out.writeByte(kTag).writeBytes(b, sizeof b);
    if (out.error()) return 0;
    return tabs.writeToFile(out);
}

void qParaAttr::writeToTape(qTape& tape) const {
    std::uint8_t b[qParaAttrBase::kSize];
    base.toBytes(b);
    tape.writeBytes(b, sizeof b);
    tabs.writeToTape(tape);
}

int qParaAttr::needsParagraphReset(const qParaAttr& c, const qParaAttr& p, const qParaAttr& s) {
    const qParaAttrBase& cb = c.base;
    const qParaAttrBase& pb = p.base;
    const qParaAttrBase& sb = s.base;
    // writeRtf has words for switching a keep field on but none for switching it off, so going
    // from on to anything else needs a reset.
    if (pb.keepTogether() == 1 && cb.keepTogether() != 1) return 1;
    if (pb.keepWithNext() == 1 && cb.keepWithNext() != 1) return 1;
    // True when a field has left the previous paragraph's value and returned to the style's. With
    // style alignment 0 and previous 1, a current 0 asks for a reset, but a current 2 does not.
    auto back = [](auto cv, auto pv, auto sv) { return cv != pv && cv == sv; };
    if (back(cb.alignment, pb.alignment, sb.alignment) || back(cb.spaceBefore, pb.spaceBefore, sb.spaceBefore) ||
        back(cb.spaceAfter, pb.spaceAfter, sb.spaceAfter) || back(cb.lineSpacing, pb.lineSpacing, sb.lineSpacing) ||
        back(cb.leftIndent, pb.leftIndent, sb.leftIndent) || back(cb.rightIndent, pb.rightIndent, sb.rightIndent) ||
        back(cb.firstIndent, pb.firstIndent, sb.firstIndent))
        return 1;
    return qTabArray::differs(c.tabs, p.tabs);
}

bool qParaAttr::writeRtf(const qParaAttr& c, std::ostream& out, const qParaAttr& b) {
    const qParaAttrBase& cb = c.base;
    const qParaAttrBase& bb = b.base;
    // The keep words are written whenever the field is on, without a comparison with the base,
    // unlike the fields below.
    if (cb.keepTogether() == 1) rtf::word(out, "\\keep");
    if (cb.keepWithNext() == 1) rtf::word(out, "\\keepn");
    // The limit of 4 guards the index into words; it also keeps out the unset value 255.
    if (cb.alignment != bb.alignment && cb.alignment < 4) {
        static constexpr const char* words[4] = {"\\ql", "\\qc", "\\qr", "\\qj"};
        rtf::word(out, words[cb.alignment]);
    }
    // Points become twips by a factor of 20, so 12 points give \sb240. The indents are in
    // millimetres and go through rtf::twips instead.
    if (cb.spaceBefore != bb.spaceBefore) rtf::word(out, "\\sb", cb.spaceBefore * 20);
    if (cb.spaceAfter != bb.spaceAfter) rtf::word(out, "\\sa", cb.spaceAfter * 20);
    if (cb.lineSpacing != bb.lineSpacing) rtf::word(out, "\\sl", cb.lineSpacing * 20);
    if (cb.firstIndent != bb.firstIndent) rtf::word(out, "\\fi", rtf::twips(cb.firstIndent));
    if (cb.leftIndent != bb.leftIndent) rtf::word(out, "\\li", rtf::twips(cb.leftIndent));
    if (cb.rightIndent != bb.rightIndent) rtf::word(out, "\\ri", rtf::twips(cb.rightIndent));
    if (qTabArray::differs(c.tabs, b.tabs)) c.tabs.writeRtf(out);
    return out.good();
}

int qStyleAttr::readFromFile(qFileStream& in) {
    if (docio::u8(in) != kTag || in.error()) return 0;
    // The order of the two calls is the order of the records in the file, and a failed paragraph
    // record stops the reading there.
    return para.readFromFile(in) && chars.readFromFile(in) ? 1 : 0;
}

int qStyleAttr::writeToFile(qFileStream& out) const {
    out.writeByte(kTag);
    return para.writeToFile(out) && chars.writeToFile(out) ? 1 : 0;
}

bool qStyleAttr::writeRtf(const qStyleAttr& style, std::ostream& out, const qStyleAttr& base) {
    qParaAttr::writeRtf(style.para, out, base.para);
    return qCharAttr::writeRtf(style.chars, out, base.chars);
}
