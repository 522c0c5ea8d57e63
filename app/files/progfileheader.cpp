/*
 * Reads, writes and judges the record at the head of a program or document file. Reading accepts
 * several layouts, chosen by the number in the version tag, and brings the old flag byte into
 * today's bit positions, so later code sees one form. Writing produces only the newest layout.
 * Acceptance is a separate step that works on the fields a successful read left behind.
 */
#include "progfileheader.h"

#include "core/streams/stream.h"
#include "core/text/messages.h"
#include "core/text/numformat.h"

namespace {

constexpr std::uint8_t marker = 0xAA;
constexpr std::uint8_t altMarkerByte = 0xBB;

// Versions at which the layout grew.
constexpr std::int32_t firstWithOffsets = 1500;
constexpr std::int32_t firstWithLongFlags = 1620;

constexpr std::uint32_t defaultFlags = 0x47;
constexpr std::uint16_t defaultAuxShort2 = 100;

// The old one-byte flags kept two bits elsewhere: its 0x40 is today's 0x100
// and its 0x80 today's 0x40.
std::uint32_t flagsFromOldByte(std::uint8_t b) {
    // The low six bits, the document-only bit 0x20 among them, kept their places. An old 0xE2
    // becomes 0x22 + 0x100 + 0x40 = 0x162.
    std::uint32_t flags = b & 0x3Fu;
    if (b & 0x40) flags |= 0x100;
    if (b & 0x80) flags |= 0x40;
    return flags;
}

}  // namespace

// Stops the build when the number in the current tag changes, since the layout limits above and
// write() must fit it.
static_assert(qProgFileHeader::newestVersion == 1700);

void qProgFileHeader::setDefaults() {
    flags = defaultFlags;
    auxShort1 = 0;
    auxShort2 = defaultAuxShort2;
    codeMode = 0;
    moduleListOffset = 0;
    codeOffset = 0;
    auxLong1 = auxLong2 = auxLong3 = 0;
}

int qProgFileHeader::read(qFileStream& in) {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    in.readByte(first).readByte(second);
    if (in.error()) return 0;
    if (first != second || (first != marker && first != altMarkerByte)) return 0;

    qString text;
    in.readString(text);
    if (in.error() || text != signature) return 0;

    in.readString(platformTag);
    if (in.error() || platformTag != platform) return 0;

    in.readString(versionTag);
    if (in.error()) return 0;
    // Everything after this point is laid out by version, so it must be set before the next read.
    // A tag without digits gives 0 and takes the oldest layout.
    version = versionFromTag(versionTag);

    if (version >= firstWithLongFlags) {
        in.readString(subVersionTag);
        in.readRaw(flags);
    } else {
        subVersionTag = "[1600]";
        std::uint8_t old = 0;
        in.readByte(old);
        if (!in.error()) flags = flagsFromOldByte(old);
    }
    in.readRaw(auxShort1).readRaw(auxShort2);
    altMarker = first == altMarkerByte ? 1 : 0;
    // Version 1550, for example, has these three fields but neither the long flags nor the three
    // auxLong values.
    if (version >= firstWithOffsets) in.readRaw(codeMode).readRaw(moduleListOffset).readRaw(codeOffset);
    if (version >= firstWithLongFlags) in.readRaw(auxLong1).readRaw(auxLong2).readRaw(auxLong3);
    return in.error() ? 0 : 1;
}

int qProgFileHeader::write(qFileStream& out) const {
    std::uint8_t m = altMarker ? altMarkerByte : marker;
    out.writeByte(m).writeByte(m);
    // The current tags go out whatever tags were read, so all the fields that follow must be
    // written in the order read() uses for the newest version.
    out.writeString(signature).writeString(platform).writeString(currentVersionTag).writeString(currentSubVersionTag);
    out.writeRaw(flags).writeRaw(auxShort1).writeRaw(auxShort2);
    out.writeRaw(codeMode).writeRaw(moduleListOffset).writeRaw(codeOffset);
    out.writeRaw(auxLong1).writeRaw(auxLong2).writeRaw(auxLong3);
    return out.error() ? 0 : 1;
}

qProgFileHeader::Verdict qProgFileHeader::verdict() const {
    if (version > newestVersion) return Verdict::newerVersion;
    // Document files skip the sub-version test but not the newer-version test before it.
    if (!isDocumentOnly() && subVersionTag != currentSubVersionTag) return Verdict::versionMismatch;
    return Verdict::accepted;
}

qString qProgFileHeader::newerVersionText(std::int32_t version) {
    qString text = "A newer version of Corvane is required (>= ";
    // "%g": six significant digits, trailing zeros dropped, "." whatever
    // the locale.
    numformat::appendReal(text, static_cast<double>(version) * 0.001, numformat::StreamFormat{6, 0, 0, ' '});
    text += ").  ";
    return text;
}

bool qProgFileHeader::checkForOpening(qString& openFailureReason) const {
    openFailureReason.clear();
    switch (verdict()) {
        case Verdict::accepted:
            return true;
        case Verdict::newerVersion:
            openFailureReason = newerVersionText(version);
            return false;
        case Verdict::versionMismatch:
            // The user is told here, so the reason stays empty and the caller can tell this
            // refusal from a newer version.
            qEMessage(mismatchText, mismatchCaption);
            return false;
    }
    return false;
}
