#include <gtest/gtest.h>

#include <iconv.h>

#include <string>

#include "kit/fonts/text_codec.h"

namespace {

struct Mapping {
    unsigned char byte;
    char16_t codePoint;
};

// Reference values from the published Windows-1252 table.
constexpr Mapping interesting[] = {
    {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F},
    {0x80, 0x20AC},  // euro sign
    {0x81, 0x0081}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x9D, 0x009D},  // unassigned
    {0x85, 0x2026}, {0x8A, 0x0160}, {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122},
    {0x9F, 0x0178},  // Y with diaeresis, the last of the Windows range
    {0xA0, 0x00A0}, {0xB5, 0x00B5}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
};

TEST(Windows1252, InterestingBytesMapBothWays) {
    for (const Mapping& m : interesting) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(m.byte));
        EXPECT_EQ(kit::codePointOf1252(m.byte), m.codePoint);
        EXPECT_EQ(kit::byteOf1252(m.codePoint), m.byte);
    }
    EXPECT_EQ(kit::toUtf16("\x80=5\x9f"), u"\u20AC=5\u0178");
    EXPECT_EQ(kit::fromUtf16(u"\u20AC=5\u0178"), "\x80=5\x9f");
}

TEST(Windows1252, AgreesWithTheCLibraryTableOnEveryAssignedByte) {
    iconv_t cd = iconv_open("UTF-16LE", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP1252 converter installed";
    for (int b = 0; b < 256; ++b) {
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;  // unassigned there
        char in = static_cast<char>(b);
        unsigned char out[4] = {};
        char* inp = &in;
        char* outp = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        ASSERT_NE(iconv(cd, &inp, &inLeft, &outp, &outLeft), static_cast<size_t>(-1)) << b;
        char16_t expected = static_cast<char16_t>(out[0] | (out[1] << 8));
        EXPECT_EQ(kit::codePointOf1252(static_cast<unsigned char>(b)), expected) << "byte " << b;
    }
    iconv_close(cd);
}

TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    EXPECT_EQ(kit::fromUtf16(kit::toUtf16(all)), all);
}

TEST(Windows1252, CharactersWithoutAByteBecomeOneQuestionMark) {
    // U+0080 has no byte of its own: 0x80 is the euro sign.
    EXPECT_EQ(kit::fromUtf16(u"a\u0080b\u0100c\u4E2Dd"), "a?b?c?d");
    // A character beyond the BMP is one character, whatever its two halves.
    EXPECT_EQ(kit::fromUtf16(u"x\U0001F600y"), "x?y");
    // Lone halves of a pair.
    EXPECT_EQ(kit::fromUtf16(std::u16string{u'x', char16_t(0xD800)}), "x?");
    EXPECT_EQ(kit::fromUtf16(std::u16string{char16_t(0xDC00), u'y'}), "?y");
}

}  // namespace
