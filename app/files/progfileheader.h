// The header record at the start of every file a program window opens:
// compiled programs and stand-alone Report and Draft documents.
//
// File form (integers little-endian; a string is a u16 length, the bytes
// and a 0 byte):
//   u8 marker, u8 marker        0xAA 0xAA, or 0xBB 0xBB (altMarker)
//   string "Corvane"            signature, case as given
//   string "[WIN32]"            platform tag
//   string "[" version "]"      version tag
//   string sub-version tag      versions from 1620 on
//   u32 flags                   versions from 1620 on
//   u8 old flags                instead of the two above, before 1620
//   u16 auxShort1, u16 auxShort2
//   u32 codeMode, moduleListOffset, codeOffset      versions from 1500 on
//   u32 auxLong1, auxLong2, auxLong3                versions from 1620 on
// The writer always writes the newest form, tags "[1700]" and "[1704]":
// 72 bytes. Program files come from the language's development environment
// and are only read, which is why the older forms are still understood.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/text/qstring.h"

class qFileStream;

namespace progfileheader_detail {

inline constexpr const char* versionTag = "[1700]";

// Digits beyond the range that matters only keep the value above it, so a
// long run of digits cannot overflow.
constexpr std::int32_t versionFromTag(std::string_view tag) {
    constexpr std::int64_t ceiling = 160001;
    std::int64_t value = 0;
    for (std::size_t i = 1; i < tag.size() && tag[i] >= '0' && tag[i] <= '9'; ++i) {
        value = value * 10 + (tag[i] - '0');
        if (value > ceiling) value = ceiling;
    }
    if (value > 160000) return 1601;
    if (value > 9999) return 1600;
    return static_cast<std::int32_t>(value);
}

}  // namespace progfileheader_detail

class qProgFileHeader {
public:
    // Flag bits this system acts on; the others are carried unchanged.
    static constexpr std::uint32_t flagReportView = 0x02;    // open on the Report (else the Draft)
    static constexpr std::uint32_t flagDocumentOnly = 0x20;  // one document body, no program
    // Imported modules are looked for beside the program file as it is now,
    // not in the folder stored in the file.
    static constexpr std::uint32_t flagImportsBesideFile = 0x40;

    static constexpr const char* signature = "Corvane";
    static constexpr const char* platform = "[WIN32]";
    static constexpr const char* currentVersionTag = progfileheader_detail::versionTag;
    static constexpr const char* currentSubVersionTag = "[1704]";
    // The newest format this system runs: the number in currentVersionTag.
    static constexpr std::int32_t newestVersion = progfileheader_detail::versionFromTag(currentVersionTag);

    // Texts of the acceptance checks, as the user sees them.
    static constexpr const char* mismatchText = "Program version doesn't match Pelmor version.   ";
    static constexpr const char* mismatchCaption = "Pelmor";

    // Every number 0 and the strings empty; the program window then calls
    // setDefaults before reading.
    qProgFileHeader() = default;

    // flags 0x47, auxShort1 0, auxShort2 100, codeMode, both offsets and the
    // three auxLong 0. The strings, version and altMarker are left alone.
    void setDefaults();

    // Reads a header in any of the forms above. 1 when it was accepted and
    // the stream has no error, else 0. Wrong marker bytes, signature or
    // platform tag give 0 without setting the stream's error; a short file
    // sets it. Fields read before a refusal keep their new values.
    int read(qFileStream& in);

    // Writes the newest form from the fields (the tags are the current
    // ones, not the fields). 1 when the stream has no error afterwards.
    int write(qFileStream& out) const;

    // The version a tag stands for: the decimal digits from its second
    // character up to the first non-digit (0 when there are none); above
    // 160000 it is 1601, else above 9999 it is 1600.
    static std::int32_t versionFromTag(const qString& tag) { return progfileheader_detail::versionFromTag(tag); }

    bool isDocumentOnly() const { return (flags & flagDocumentOnly) != 0; }

    // --- acceptance by the program window, after a successful read --------
    enum class Verdict {
        accepted,
        newerVersion,     // refused: the file needs a newer system
        versionMismatch,  // refused: a program of another sub-version
    };
    Verdict verdict() const;

    // "A newer version of Corvane is required (>= 1.75).  " for 1750: the
    // version times 0.001 as "%g" writes it, two blanks at the end.
    static qString newerVersionText(std::int32_t version);

    // Applies the checks as the program window does when it opens a file.
    // A newer version is refused with its text in `openFailureReason`, for
    // the window's open-failure message; a mismatched program is refused
    // with an exclamation box (mismatchText, caption mismatchCaption) and
    // an empty reason. Returns true when the file may be opened.
    bool checkForOpening(qString& openFailureReason) const;

    // --- the fields, in the order of the in-memory record ----------------
    std::uint32_t flags = 0;
    std::int32_t version = 0;
    std::uint16_t auxShort1 = 0;
    std::uint16_t auxShort2 = 0;
    qString platformTag;
    qString versionTag;
    qString subVersionTag;
    std::uint32_t altMarker = 0;  // 1 when the file began 0xBB 0xBB
    std::uint32_t codeMode = 0;
    std::uint32_t moduleListOffset = 0;
    std::uint32_t codeOffset = 0;
    std::uint32_t auxLong1 = 0;
    std::uint32_t auxLong2 = 0;
    std::uint32_t auxLong3 = 0;
};
