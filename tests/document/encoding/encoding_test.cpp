// The byte format of paragraph text: the number codecs, the code table and
// the scanner that every consumer finds code boundaries with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/encoding/codes.h"
#include "document/encoding/fieldtext.h"
#include "document/encoding/numbers.h"
#include "document/encoding/scan.h"

using namespace doctext;

namespace {

std::vector<std::uint8_t> bytes(std::initializer_list<int> list) {
    std::vector<std::uint8_t> v;
    for (int b : list) v.push_back(static_cast<std::uint8_t>(b));
    return v;
}

// The units of a paragraph as "kind@start-end" words.
std::string units(const std::vector<std::uint8_t>& t) {
    static const char* names[] = {"char", "noop", "one", "attr", "tab", "marker",
                                  "object", "equation", "number", "page", "date"};
    std::string s;
    Scanner scan(t.data(), static_cast<std::int32_t>(t.size()));
    while (!scan.atEnd()) {
        Unit u = scan.next();
        if (!s.empty()) s += ' ';
        s += std::string(names[static_cast<int>(u.kind)]) + "@" + std::to_string(u.start) + "-" + std::to_string(u.end);
    }
    return s;
}

}  // namespace

TEST(TwoByteNumbers, EncodeAndDecodeTheDesignedPairs) {
    struct Case {
        long long value;
        int low, high, decoded;
    } cases[] = {
        {0, 32, 32, 0},          {222, 254, 32, 222},    {223, 32, 33, 223},      {49728, 254, 254, 49728},
        {49729, 32, 255, 49729}, {49730, 32, 255, 49729}, {-5, 32, 32, 0},        {1000000, 32, 255, 49729},
    };
    for (const Case& c : cases) {
        NumberBytes b = encodeNumber(c.value);
        EXPECT_EQ(b.low, c.low) << c.value;
        EXPECT_EQ(b.high, c.high) << c.value;
        EXPECT_EQ(decodeNumber(b.low, b.high), c.decoded) << c.value;
    }
}

TEST(TwoByteNumbers, PairsOutsideTheRangeDecodeInIntAndAreRefused) {
    // Computed in int, not 16 bits: the high pair of 255s is above the
    // limit instead of wrapping to a small index.
    EXPECT_EQ(decodeNumber(255, 255), 49952);
    EXPECT_FALSE(isValidNumber(decodeNumber(255, 255)));
    EXPECT_EQ(decodeNumberOr(255, 255, -1), -1);
    EXPECT_EQ(decodeNumberOr(1, 32, -1), -1);   // a low byte below 32
    EXPECT_EQ(decodeNumberOr(32, 31, -1), -1);  // a high byte below 32
    EXPECT_EQ(decodeNumberOr(33, 33, -1), 224);
}

TEST(OffsetCodec, DesignedBytesAndTheInheritMarker) {
    EXPECT_EQ(decodeOffset(143), 0);
    EXPECT_EQ(decodeOffset(32), -111);
    EXPECT_EQ(decodeOffset(254), 111);
    EXPECT_EQ(decodeOffset(255), 112);
    for (int offset = -111; offset <= 112; ++offset) {
        const std::uint8_t b = encodeOffset(offset);
        EXPECT_GE(b, 32) << offset;
        EXPECT_EQ(decodeOffset(b), offset);
    }
    EXPECT_EQ(encodeOffset(-200), 32);  // held at the nearer end: never a byte below 32
    EXPECT_EQ(encodeOffset(150), 254);
    EXPECT_EQ(encodeAttribute(223), 255);
    EXPECT_EQ(decodeAttribute(255), 223);
}

TEST(CodeTable, LengthsAndKindsOfEveryByteBelow32) {
    const int lengths[32] = {1, 3, 3, 3, 3, 3, -1, -1, -1, 6, -1, 1, 1, 1, -1, 0,
                             0, 0, 0, -1, -1, 4, 6, 4, 4, 4, 2, 3, -1, -1, -1, -1};
    for (int b = 0; b < 32; ++b) EXPECT_EQ(codeInfo(static_cast<std::uint8_t>(b)).length, lengths[b]) << b;
    EXPECT_TRUE(isNoCode(10));
    EXPECT_FALSE(isNoCode(11));
    EXPECT_TRUE(isObjectOrNumberCode(27));
    EXPECT_FALSE(isFieldCode(28));
}

TEST(Scanner, UnitsOfWellFormedText) {
    // a, font code, tab, marker "x_", object 0, page number, b
    auto t = bytes({'a', 1, 33, 0, 9, 40, 32, 41, 32, 0, 15, 'x', '_', 0, 21, 32, 32, 0, 26, 0, 'b', 11});
    EXPECT_EQ(units(t), "char@0-1 attr@1-4 tab@4-10 marker@10-14 object@14-18 page@18-20 char@20-21 one@21-22");
}

TEST(Scanner, CodesThatDoNotEndInsideAreOneByteNoOps) {
    struct Case {
        std::vector<std::uint8_t> text;
        const char* expected;
    } cases[] = {
        // A tab whose six bytes pass the end: the code byte is a no-op and
        // the bytes after it are what they are.
        {bytes({'a', 9, 'b', 'c'}), "char@0-1 noop@1-2 char@2-3 char@3-4"},
        // The closing byte is not 0.
        {bytes({21, 33, 33, 33}), "noop@0-1 char@1-2 char@2-3 char@3-4"},
        // A 0 among the parameters.
        {bytes({9, 0, 33, 33, 33, 0}), "noop@0-1 noop@1-2 char@2-3 char@3-4 char@4-5 noop@5-6"},
        // A marker without its 0, and one with a code byte in its text.
        {bytes({16, 'a', 'b'}), "noop@0-1 char@1-2 char@2-3"},
        {bytes({17, 'a', 5, 0}), "noop@0-1 char@1-2 noop@2-3 noop@3-4"},
        // An empty marker fits; bytes that are no codes are no-ops.
        {bytes({18, 0, 10, 7, 31}), "marker@0-2 noop@2-3 noop@3-4 noop@4-5"},
        // A font code cut by the end of the paragraph.
        {bytes({'x', 1, 40}), "char@0-1 noop@1-2 char@2-3"},
    };
    for (const Case& c : cases) EXPECT_EQ(units(c.text), c.expected);
}

TEST(Scanner, UnitContainingIsNotFooledByStyleBytesBelow32) {
    // A style code whose bold field is on carries a byte between 16 and 31:
    // 0x1A is the page-number code's byte and 0x15 the object code's.
    for (int style : {0x1A, 0x15, 0x10, 0x1F}) {
        auto t = bytes({'a', 'b', 3, style, 0, 'c'});
        Unit u = unitContaining(t.data(), 6, 4);
        EXPECT_EQ(u.start, 2) << style;
        EXPECT_EQ(u.kind, UnitKind::attribute);
        u = unitContaining(t.data(), 6, 3);
        EXPECT_EQ(u.start, 2);
        EXPECT_EQ(unitContaining(t.data(), 6, 5).kind, UnitKind::character);
    }
    auto t = bytes({15, 'a', 'b', 0});
    EXPECT_EQ(markerEnd(t.data(), 4, 0), 3);
    EXPECT_EQ(markerEnd(t.data(), 3, 0), -1);
    EXPECT_TRUE(fits(t.data(), 4, 0));
    EXPECT_FALSE(fits(t.data(), 3, 0));
    EXPECT_EQ(byteAt(t.data(), 4, 4), 0);
    EXPECT_EQ(byteAt(t.data(), 4, -1), 0);
}

TEST(FieldText, NumbersAreMadeInTheCallersBuffer) {
    FieldText a = numberFieldText(codeFigureNumber, 5);
    FieldText b = numberFieldText(codeFigureNumber, 12345);
    EXPECT_STREQ(a.text, "Figure 5");  // a longer number later does not change it
    EXPECT_STREQ(b.text, "Figure 12345");
    EXPECT_EQ(b.length, 12);
    EXPECT_STREQ(numberFieldText(codeTableNumber, 3).text, "Table 3");
    EXPECT_STREQ(numberFieldText(codeEquationNumber, 49729).text, "49729");
}
