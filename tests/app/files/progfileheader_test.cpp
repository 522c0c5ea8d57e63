/*
 * Checks how the header at the start of a program or document file is read, written and accepted.
 * The file tests put hand-built bytes into a scratch file, read them through a qFileStream into a
 * qProgFileHeader and compare its fields; the write tests go the other way and compare whole byte
 * vectors. A failed read has two forms that the tests keep apart: a foreign file leaves the stream
 * without error, a truncated one leaves it in error. The acceptance test needs no file, since it
 * fills a header directly and asks for its verdict.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/files/progfileheader.h"
#include "core/streams/stream.h"
#include "kit/dialogs/message.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// A stored string: u16 length, the text, a 0 byte.
Bytes str(const std::string& s) {
    // The length is stored low byte first and leaves out the closing 0: "[1704]" gives 06 00, six
    // characters and 00, nine bytes in all.
    Bytes b = {static_cast<std::uint8_t>(s.size() & 0xFF), static_cast<std::uint8_t>(s.size() >> 8)};
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
    return b;
}

// The document header as the savers write it, byte by byte.
const Bytes documentHeader = {
    0xAA, 0xAA,                                                   // markers
    0x07, 0x00, 'C', 'o', 'r', 'v', 'a', 'n', 'e', 0x00,          // signature
    0x07, 0x00, '[', 'W', 'I', 'N', '3', '2', ']', 0x00,          // platform tag
    0x06, 0x00, '[', '1', '7', '0', '0', ']', 0x00,               // version tag
    0x06, 0x00, '[', '1', '7', '0', '4', ']', 0x00,               // sub-version tag
    0x67, 0x00, 0x00, 0x00,                                       // flags
    0x00, 0x00, 0x64, 0x00,                                       // auxShort1 0, auxShort2 100
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // six u32
};

// A newest-layout header of the alternative marker with every number set.
const Bytes fullHeader = {
    0xBB, 0xBB,
    0x07, 0x00, 'C', 'o', 'r', 'v', 'a', 'n', 'e', 0x00,
    0x07, 0x00, '[', 'W', 'I', 'N', '3', '2', ']', 0x00,
    0x06, 0x00, '[', '1', '7', '0', '0', ']', 0x00,
    0x06, 0x00, '[', '1', '7', '0', '4', ']', 0x00,
    0x78, 0x56, 0x34, 0x12,  // flags 0x12345678
    0x01, 0x80,              // auxShort1 0x8001
    0xFE, 0xFF,              // auxShort2 0xFFFE
    0x02, 0x00, 0x00, 0x00,  // codeMode 2
    0x48, 0x00, 0x00, 0x00,  // moduleListOffset 72
    0x00, 0x10, 0x00, 0x00,  // codeOffset 4096
    0xEF, 0xBE, 0xAD, 0xDE,  // auxLong1
    0x00, 0x00, 0x00, 0x80,  // auxLong2
    0xFF, 0xFF, 0xFF, 0xFF,  // auxLong3
};

// Gives each test a folder under HOME named after the test, so two tests of this fixture don't
// share a header.bin.
class HeaderFile : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("HOME");
        ASSERT_NE(home, nullptr);
        folder_ = fs::path(home) / (std::string("header-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Goes before the creation because create_directories returns false for a folder that
        // already exists, so leftovers of an interrupted run would fail the assertion below.
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_));
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string file() const { return (folder_ / "header.bin").string(); }

    void create(const Bytes& bytes) const {
        // Truncating matters where one test calls this many times: a shorter header must not keep
        // the tail of a longer one before it.
        std::ofstream out(file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Bytes written(const qProgFileHeader& h) const {
        qFileStream out(file().c_str(), 'w');
        // EXPECT rather than ASSERT, because googletest's fatal assertions return without a value
        // and this method returns the bytes.
        EXPECT_EQ(h.write(out), 1);
        // The stream is closed before the file is opened again below, so the comparison sees the
        // finished file.
        EXPECT_TRUE(out.close());
        std::ifstream in(file(), std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Reads a header (with its defaults set first, as the program window does).
    int read(const Bytes& bytes, qProgFileHeader& h, int* error = nullptr) const {
        create(bytes);
        qFileStream in(file().c_str(), 'r');
        // Older layouts don't store every number, so the fields they lack keep what is set here: a
        // "[1499]" header ends before codeMode, which stays 0.
        h.setDefaults();
        int result = h.read(in);
        // Taken while the stream still exists; with the result it tells a foreign file (0, no
        // error) from a truncated one (0, error 1).
        if (error) *error = in.error();
        return result;
    }

    fs::path folder_;
};

TEST_F(HeaderFile, DocumentHeaderIsTheSeventyTwoBytesOfTheSavers) {
    qProgFileHeader h;
    h.setDefaults();
    // The defaults give flags 0x47; this adds the bit 0x20, which makes the 0x67 found in
    // documentHeader.
    h.flags |= qProgFileHeader::flagDocumentOnly;
    // Whatever was read before, the tags written are the current ones.
    h.versionTag = "[1500]";
    h.subVersionTag = "[1600]";
    // 2 marker bytes, 10 each for signature and platform tag, 9 each for the two version tags, 4
    // for the flags, 4 for the two u16 and 24 for the six u32 make 72.
    ASSERT_EQ(documentHeader.size(), 72u);
    EXPECT_EQ(written(h), documentHeader);

    qProgFileHeader back;
    ASSERT_EQ(read(documentHeader, back), 1);
    EXPECT_EQ(back.flags, 0x67u);
    EXPECT_TRUE(back.isDocumentOnly());
    EXPECT_EQ(back.version, 1700);
    EXPECT_EQ(back.versionTag, "[1700]");
    EXPECT_EQ(back.subVersionTag, "[1704]");
    EXPECT_EQ(back.platformTag, "[WIN32]");
    EXPECT_EQ(back.auxShort2, 100);
    EXPECT_EQ(back.altMarker, 0u);
}

TEST_F(HeaderFile, EveryFieldRoundTripsByteExact) {
    qProgFileHeader h;
    ASSERT_EQ(read(fullHeader, h), 1);
    EXPECT_EQ(h.altMarker, 1u);
    EXPECT_EQ(h.flags, 0x12345678u);
    EXPECT_EQ(h.auxShort1, 0x8001);
    EXPECT_EQ(h.auxShort2, 0xFFFE);
    EXPECT_EQ(h.codeMode, 2u);
    EXPECT_EQ(h.moduleListOffset, 72u);
    EXPECT_EQ(h.codeOffset, 4096u);
    EXPECT_EQ(h.auxLong1, 0xDEADBEEFu);
    EXPECT_EQ(h.auxLong2, 0x80000000u);
    EXPECT_EQ(h.auxLong3, 0xFFFFFFFFu);
    // Equal only because fullHeader carries the current tags "[1700]" and "[1704]", which a write
    // puts in whatever was read. The BB BB markers come back through altMarker 1.
    EXPECT_EQ(written(h), fullHeader);
}

TEST(Header, DefaultsLeaveTheStringsVersionAndMarkerAlone) {
    qProgFileHeader h;
    EXPECT_EQ(h.flags, 0u);
    EXPECT_EQ(h.auxShort2, 0);
    h.version = 1650;
    h.altMarker = 1;
    h.versionTag = "[1650]";
    // Set to 9 here, and auxLong2 below, so that the zeros expected later can only come from
    // setDefaults.
    h.codeOffset = 9;
    h.auxLong2 = 9;
    h.setDefaults();
    EXPECT_EQ(h.flags, 0x47u);
    EXPECT_EQ(h.auxShort1, 0);
    EXPECT_EQ(h.auxShort2, 100);
    EXPECT_EQ(h.codeOffset, 0u);
    EXPECT_EQ(h.auxLong2, 0u);
    EXPECT_EQ(h.version, 1650);
    EXPECT_EQ(h.altMarker, 1u);
    EXPECT_EQ(h.versionTag, "[1650]");
}

// The start of a header up to and including the version tag.
Bytes opening(const std::string& versionTag, std::uint8_t marker = 0xAA) {
    Bytes b = {marker, marker};
    append(b, str("Corvane"));
    append(b, str("[WIN32]"));
    append(b, str(versionTag));
    return b;
}

TEST_F(HeaderFile, OlderLayoutsAreReadAsTheirVersionWroteThem) {
    struct Case {
        const char* tag;
        std::int32_t version;
        Bytes rest;  // what follows the version tag
        std::uint32_t flags;
        std::uint32_t codeMode, moduleListOffset, codeOffset;
        std::uint32_t auxLong1;
        const char* subVersionTag;
    };
    // The values 5 and 100, low byte first, shared by every row; hence the loop checks auxShort1
    // and auxShort2 against constants.
    const Bytes u16s = {0x05, 0x00, 0x64, 0x00};
    // codeMode 1, moduleListOffset 0x48 and codeOffset 0x200.
    const Bytes threeU32 = {1, 0, 0, 0, 0x48, 0, 0, 0, 0x00, 0x02, 0, 0};
    Bytes newer = str("[1704]");
    // The newest layout has four flags bytes, here 0x102, where the older ones have a single byte.
    append(newer, {0x02, 0x01, 0, 0});
    append(newer, u16s);
    append(newer, threeU32);
    append(newer, {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    auto old = [&](std::uint8_t flagsByte, bool withOffsets) {
        Bytes b = {flagsByte};
        append(b, u16s);
        if (withOffsets) append(b, threeU32);
        return b;
    };
    // The rows stand on both sides of the layout changes: 1499 and 1500 for the offsets, 1619 and
    // 1620 for the sub-version tag and wide flags. In the "[1619]" row 0xC2 is 0x80 + 0x40 + 0x02,
    // which becomes 0x40 + 0x100 + 0x02 = 0x142; 0x3F has neither moved bit and stays. A number of
    // five or more digits is not taken at face value but counts as 1600 or 1601, and so selects an
    // old layout.
    const Case cases[] = {
        // No sub-version tag, one flags byte, then the offsets.
        {"[1500]", 1500, old(0x02, true), 0x02, 1, 0x48, 0x200, 0, "[1600]"},
        // The flag byte's 0x80 becomes 0x40 and its 0x40 becomes 0x100.
        {"[1619]", 1619, old(0xC2, true), 0x142, 1, 0x48, 0x200, 0, "[1600]"},
        {"[1600]", 1600, old(0x40, true), 0x100, 1, 0x48, 0x200, 0, "[1600]"},
        // Before 1500 the header ends after the two u16.
        {"[1499]", 1499, old(0x80, false), 0x40, 0, 0, 0, 0, "[1600]"},
        {"[20000]", 1600, old(0x3F, true), 0x3F, 1, 0x48, 0x200, 0, "[1600]"},
        {"[200000]", 1601, old(0x00, true), 0x00, 1, 0x48, 0x200, 0, "[1600]"},
        {"[99999999999999999999]", 1601, old(0x00, true), 0x00, 1, 0x48, 0x200, 0, "[1600]"},
        {"[", 0, old(0x00, false), 0x00, 0, 0, 0, 0, "[1600]"},
        // Digits followed by letters count as the digits; the newest layout.
        {"[1620beta]", 1620, newer, 0x102, 1, 0x48, 0x200, 7, "[1704]"},
        {"[1700]", 1700, newer, 0x102, 1, 0x48, 0x200, 7, "[1704]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Bytes bytes = opening(c.tag);
        append(bytes, c.rest);
        qProgFileHeader h;
        int error = 0;
        ASSERT_EQ(read(bytes, h, &error), 1);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(h.version, c.version);
        // The tag is kept as stored even where the number differs from it: "[20000]" stays while
        // version is 1600.
        EXPECT_EQ(h.versionTag, c.tag);
        EXPECT_EQ(h.subVersionTag, c.subVersionTag);
        EXPECT_EQ(h.flags, c.flags);
        EXPECT_EQ(h.auxShort1, 5);
        EXPECT_EQ(h.auxShort2, 100);
        EXPECT_EQ(h.codeMode, c.codeMode);
        EXPECT_EQ(h.moduleListOffset, c.moduleListOffset);
        EXPECT_EQ(h.codeOffset, c.codeOffset);
        EXPECT_EQ(h.auxLong1, c.auxLong1);
    }
}

TEST_F(HeaderFile, ForeignFilesAreRefusedWithoutAStreamError) {
    // Swaps `length` bytes at `at` for `with`, which may be shorter or longer; the rest moves
    // along. The signature starts at 2 and the platform tag at 12, each 10 bytes long, while an
    // empty string takes only 3.
    auto replaced = [](std::size_t at, const Bytes& with, std::size_t length) {
        Bytes b(documentHeader.begin(), documentHeader.begin() + static_cast<std::ptrdiff_t>(at));
        append(b, with);
        b.insert(b.end(), documentHeader.begin() + static_cast<std::ptrdiff_t>(at + length), documentHeader.end());
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"markers AA BB", replaced(0, {0xAA, 0xBB}, 2)},
        {"markers BB AA", replaced(0, {0xBB, 0xAA}, 2)},
        {"markers CC CC", replaced(0, {0xCC, 0xCC}, 2)},
        {"signature in capitals", replaced(2, str("CORVANE"), 10)},
        {"signature in small letters", replaced(2, str("corvane"), 10)},
        {"another platform", replaced(12, str("[WIN16]"), 10)},
        {"empty platform tag", replaced(12, str(""), 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qProgFileHeader h;
        // Starts at 1 so that the 0 expected below must have come from the stream.
        int error = 1;
        EXPECT_EQ(read(c.bytes, h, &error), 0);
        EXPECT_EQ(error, 0);
    }
}

TEST_F(HeaderFile, TruncatedHeadersAreRefusedWithTheStreamInError) {
    Bytes old = opening("[1500]");
    // One flags byte, two u16 and three u32: 17 bytes after the 31 of the opening, 48 in all.
    append(old, {0x02, 0, 0, 0x64, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0});
    // The cast gives the three pointers one type; without it the braced list could not be deduced,
    // as `old` is not const.
    for (const Bytes* full : {&documentHeader, &fullHeader, static_cast<const Bytes*>(&old)}) {
        // Tries every cut from an empty file to one byte short. The full length is left out
        // because it would read successfully.
        for (std::size_t n = 0; n < full->size(); ++n) {
            qProgFileHeader h;
            int error = 0;
            EXPECT_EQ(read(Bytes(full->begin(), full->begin() + static_cast<std::ptrdiff_t>(n)), h, &error), 0) << n;
            EXPECT_EQ(error, 1) << n;
        }
    }
}

// A header as the program window holds it after a successful read.
qProgFileHeader headerOf(std::int32_t version, const char* subVersionTag, std::uint32_t flags) {
    qProgFileHeader h;
    // Must come before the flags are set, since it would put them back to 0x47.
    h.setDefaults();
    h.version = version;
    h.subVersionTag = subVersionTag;
    h.flags = flags;
    return h;
}

TEST(HeaderAcceptance, VersionRulesRefuseWithTheirExactTexts) {
    using V = qProgFileHeader::Verdict;
    struct Case {
        std::int32_t version;
        const char* subVersionTag;
        std::uint32_t flags;
        V verdict;
        const char* reason;  // the open-failure text of a newer version
        bool box;            // the mismatch box
    };
    const std::uint32_t program = 0x47;
    const std::uint32_t document = 0x67;
    // A version above 1700 is refused first, for documents too: 2000 with "[1600]" is newer, not a
    // mismatch. Up to 1700, a document is accepted with an older tag, while a program whose
    // sub-version tag is not "[1704]" is a mismatch. The text shows the version divided by 1000
    // without trailing zeros: 1750 gives 1.75 and 2000 gives 2.
    const Case cases[] = {
        {1700, "[1704]", program, V::accepted, "", false},
        {1700, "[1703]", program, V::versionMismatch, "", true},
        {1700, "[1703]", document, V::accepted, "", false},
        {1500, "[1600]", program, V::versionMismatch, "", true},
        {1500, "[1600]", document, V::accepted, "", false},
        {1701, "[1704]", program, V::newerVersion, "A newer version of Corvane is required (>= 1.701).  ", false},
        {1750, "[1704]", document, V::newerVersion, "A newer version of Corvane is required (>= 1.75).  ", false},
        {2000, "[1600]", program, V::newerVersion, "A newer version of Corvane is required (>= 2).  ", false},
        {1601, "[1600]", document, V::accepted, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        qProgFileHeader h = headerOf(c.version, c.subVersionTag, c.flags);
        EXPECT_EQ(h.verdict(), c.verdict);
        // Must exist before checkForOpening is called, as it records the box that call shows.
        kit::ScriptedAnswerer answers;
        // Filled beforehand to prove that the call empties the text when it has no reason to give,
        // on acceptance and on a mismatch alike.
        qString reason = "stale";
        EXPECT_EQ(h.checkForOpening(reason), c.verdict == V::accepted);
        EXPECT_EQ(reason, c.reason);
        // The two refusals report differently: a mismatch shows its own box and leaves the reason
        // empty, a newer version shows none and hands its text back to the caller.
        if (c.box) {
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.shown()[0].text, "Program version doesn't match Pelmor version.   ");
            EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
            EXPECT_EQ(answers.shown()[0].style & kit::mb::iconMask, kit::mb::iconExclamation);
            EXPECT_EQ(answers.shown()[0].style & kit::mb::buttonMask, kit::mb::ok);
        } else {
            EXPECT_TRUE(answers.shown().empty());
        }
    }
}

}  // namespace
