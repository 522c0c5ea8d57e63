// Finding ink: the bit search in scan-line words, the rectangle of hand-made
// monochrome rows whose widths end inside, at and past a word, the sampled
// scan of an ordinary character, and the layout without any bitmap.
#include <gtest/gtest.h>

#include "equation/draw/ink.h"
#include "tests/equation/fixture.h"

namespace {

using eqtest::tapeOf;

TEST(Ink, BitSearchInAWord) {
    const struct {
        std::uint8_t word[4];
        int first, last;
    } cases[] = {
        {{0x80, 0, 0, 0}, 0, 0},
        {{0, 0, 0, 1}, 31, 31},
        {{0, 0, 0, 0}, 32, 32},
        {{0x00, 0x10, 0x00, 0x02}, 11, 30},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0, 31},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(firstSetBit(c.word), c.first);
        EXPECT_EQ(lastSetBit(c.word), c.last);
    }
}

// Rows of the given width, all white (padding included), with black
// pixels at the points given.
kit::MonoRows rows(int width, int height, std::initializer_list<std::pair<int, int>> black) {
    kit::MonoRows r;
    r.width = width;
    r.height = height;
    r.bits.assign(kit::MonoRows::stride(width) * static_cast<std::size_t>(height), 0xFF);
    for (auto [x, y] : black)
        r.bits[static_cast<std::size_t>(y) * kit::MonoRows::stride(width) + static_cast<std::size_t>(x / 8)] &=
            static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    return r;
}

TEST(Ink, RectangleOfRowsAcrossWordEnds) {
    const struct {
        int width;
        kit::MonoRows bits;
        bool any;
        qEqRect rect;
    } cases[] = {
        {31, rows(31, 4, {{0, 1}, {30, 2}}), true, {0, 1, 30, 2}},
        {32, rows(32, 4, {{31, 0}, {5, 3}}), true, {5, 0, 31, 3}},
        {33, rows(33, 3, {{32, 1}, {3, 1}}), true, {3, 1, 32, 1}},
        {33, rows(33, 3, {}), false, {}},
    };
    for (const auto& c : cases) {
        qEqRect r;
        EXPECT_EQ(qEqPixelInk::scanRows(c.bits, r), c.any) << c.width;
        if (c.any) { EXPECT_EQ(r, c.rect) << c.width; }
    }
    // Padding bits that read as ink are masked: bit 31 of a 31-wide row.
    kit::MonoRows padded = rows(31, 1, {{10, 0}});
    padded.bits[3] &= 0xFE;
    qEqRect r;
    ASSERT_TRUE(qEqPixelInk::scanRows(padded, r));
    EXPECT_EQ(r, (qEqRect{10, 0, 10, 0}));
}

TEST(Ink, SampledScanOfACharacter) {
    // A cell 20 high with leading 4, an advance of 22 (33 wide to scan):
    // ink rows 9 to 15, columns 6 to 16 (10 apart, less than 11: the
    // centre leans to the advance: (22 + 6 + 16) / 4).
    const kit::MonoRows r = [] {
        kit::MonoRows m = rows(33, 20, {});
        for (int y = 9; y <= 15; ++y)
            for (int x = 6; x <= 16; ++x) m.bits[static_cast<std::size_t>(y) * 8 + static_cast<std::size_t>(x / 8)] &=
                                              static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
        return m;
    }();
    auto ink = [&r](int x, int y) {
        if (x < 0 || y < 0 || x >= r.width || y >= r.height) return false;
        return !(r.bits[static_cast<std::size_t>(y) * kit::MonoRows::stride(r.width) + static_cast<std::size_t>(x / 8)] &
                 (0x80 >> (x % 8)));
    };
    int top = -1, centre = -1;
    qEqPixelInk::sampleChar(ink, 22, 33, 20, 4, top, centre);
    // Rows are sampled from 4 every 1 (20 / 20), columns every 1 (33 / 20).
    EXPECT_EQ(top, 9 - 4);
    EXPECT_EQ(centre, (22 + 6 + 16) / 4);
    // A wide ink centres on itself.
    qEqPixelInk::sampleChar(ink, 8, 33, 20, 4, top, centre);
    EXPECT_EQ(centre, (6 + 16) / 2);
    // No ink: top 0, centre half the advance.
    qEqPixelInk::sampleChar([](int, int) { return false; }, 22, 33, 20, 4, top, centre);
    EXPECT_EQ(top, 0);
    EXPECT_EQ(centre, 11);
}

TEST(Ink, BitmapsHaveALimit) {
    EXPECT_TRUE(qEqInk::bitmapAllowed(2048, 2048));
    EXPECT_FALSE(qEqInk::bitmapAllowed(0, 10));
    EXPECT_FALSE(qEqInk::bitmapAllowed(9000, 1));
    EXPECT_FALSE(qEqInk::bitmapAllowed(4096, 4096));
}

class InkLayout : public eqtest::EquationTest {};

TEST_F(InkLayout, WithoutBitmapsNothingIsMeasured) {
    ink.failBitmaps = true;
    auto tape = tapeOf(tools::equationBytes("{<e=1>a}"));
    std::int32_t w = 0, h = 0, b = 0;
    ASSERT_EQ(engine->measure(*tape, doc.get(), w, h, b), 1);
    // The ink top stays 0 and the reference glyphs empty: the stack is the
    // gap (2) alone, above the character's top.
    EXPECT_EQ(h, 16 + 2);
    EXPECT_EQ(engine->screenSizes()->key, 0u);  // a table with holes is not kept
    ink.failBitmaps = false;
    ASSERT_EQ(engine->measure(*tape, doc.get(), w, h, b), 1);
    EXPECT_EQ(h, 17);
    EXPECT_EQ(engine->screenSizes()->key, 16u);
    // Drawing the same equation twice on the screen scans the reference
    // glyphs once.
    const int opened = ink.bitmapsOpened;
    engine->drawScaled(*tape, doc.get(), &screen, 0, 0);
    engine->drawScaled(*tape, doc.get(), &screen, 0, 0);
    EXPECT_EQ(ink.bitmapsOpened, opened);
}

}  // namespace
