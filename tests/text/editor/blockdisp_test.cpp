#include "text/editor/blockdisp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/streams/stream.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"

namespace {

// The glyphs of 8 x 16 cells as the editor shows them ('#' ink): the five
// block glyphs, then the end-of-line arrow.
const char* const kGlyphs[6][16] = {
    // bar
    {"..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....",
     "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#....."},
    // top corner
    {"..#####.", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....",
     "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#....."},
    // bracket with middle bar
    {"..#####.", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....",
     "..#####.", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#####."},
    // bracket
    {"..#####.", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....",
     "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#####."},
    // bottom corner
    {"..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....",
     "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#.....", "..#####."},
    // end-of-line arrow: the stem at x 6, y 5 to 8; the bar along y 9 from
    // x 6 to 2 (86 to 82 in the strip); the head
    {"........", "........", "........", "........", "........", "......#.", "......#.", "...#..#.",
     "..##..#.", ".######.", "..##....", "...#....", "........", "........", "........", "........"},
};

class BlockDisp : public ::testing::Test {
protected:
    void TearDown() override { destroyBlockDisp(); }

    // Every pixel of the strip against the glyph table: cells 0 to 4 in
    // `ink` on `paper`, 5 to 10 in `selectedInk` on `selectedPaper`.
    void expectStrip(kit::Color ink, kit::Color paper, kit::Color selectedInk, kit::Color selectedPaper) {
        ASSERT_NE(theBlockDisp, nullptr);
        const kit::Display& d = theBlockDisp->display();
        ASSERT_EQ(d.size().cx, 88);
        ASSERT_EQ(d.size().cy, 16);
        for (int cell = 0; cell < 11; ++cell) {
            const int glyph = cell == 10 ? 5 : cell % 5;
            const bool selected = cell >= 5;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 8; ++x) {
                    kit::Color c = 0x123456;
                    ASSERT_TRUE(d.pixel(cell * 8 + x, y, &c));
                    const bool isInk = kGlyphs[glyph][y][x] == '#';
                    const kit::Color want =
                        isInk ? (selected ? selectedInk : ink) : (selected ? selectedPaper : paper);
                    ASSERT_EQ(c & 0xFFFFFF, want) << "cell " << cell << " at " << x << "," << y;
                }
        }
    }

    kit::Bitmap paneBitmap{4, 4};
    kit::RasterDisplay pane{paneBitmap};
};

TEST_F(BlockDisp, TheStripHoldsEveryGlyphInBothColourSets) {
    ASSERT_EQ(createBlockDisp(pane, 8, 16, 0x000080, 0xFFFFFF, 0xFFFF00, 0x000080), 1);
    EXPECT_EQ(theBlockDisp->cellWidth(), 8);
    EXPECT_EQ(theBlockDisp->cellHeight(), 16);
    EXPECT_EQ(theBlockDisp->cellX(qBlockDisp::arrow), 80);
    EXPECT_EQ(theBlockDisp->display().kind(), kit::displaykind::bitmap);
    expectStrip(0x000080, 0xFFFFFF, 0xFFFF00, 0x000080);
    // The arrow as the editor's marks are measured.
    kit::Color c = 0;
    for (int y = 5; y <= 8; ++y) {
        theBlockDisp->display().pixel(86, y, &c);
        EXPECT_EQ(c, 0xFFFF00u) << y;
    }
    for (int x = 82; x <= 86; ++x) {
        theBlockDisp->display().pixel(x, 9, &c);
        EXPECT_EQ(c, 0xFFFF00u) << x;
    }
    // Copies out of the strip draw no frame or fill of their own over it.
    EXPECT_TRUE(theBlockDisp->display().currentPen().isNull());
    EXPECT_TRUE(theBlockDisp->display().currentBrush().isNull());
}

TEST_F(BlockDisp, MarksInTheBackgroundsColourTurnGreyOrBlackOnGrey) {
    ASSERT_EQ(createBlockDisp(pane, 8, 16, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xC0C0C0), 1);
    expectStrip(0x808080, 0xFFFFFF, 0x000000, 0xC0C0C0);
    ASSERT_EQ(createBlockDisp(pane, 8, 16, 0x808080, 0x808080, 0xFFFFFF, 0x000080), 1);
    expectStrip(0x000000, 0x808080, 0xFFFFFF, 0x000080);
    // The selected glyphs take their colour as it is.
    ASSERT_EQ(createBlockDisp(pane, 8, 16, 0x000000, 0xFFFFFF, 0x000080, 0x000080), 1);
    expectStrip(0x000000, 0xFFFFFF, 0x000080, 0x000080);
}

TEST_F(BlockDisp, NewColoursRedrawOnlyWhenTheBackgroundChanges) {
    ASSERT_EQ(createBlockDisp(pane, 8, 16, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000080), 1);
    theBlockDisp->setColors(0xFFFFFF, 0xFF0000, 0x00FF00);
    expectStrip(0x000000, 0xFFFFFF, 0xFFFFFF, 0x000080);
    EXPECT_EQ(theBlockDisp->selectedMarkColor(), 0xFFFFFFu);
    theBlockDisp->setColors(0xFFFFC0, 0xFF0000, 0x00FF00);
    expectStrip(0x000000, 0xFFFFC0, 0xFF0000, 0x00FF00);
}

TEST_F(BlockDisp, ASecondEditorReplacesTheStrip) {
    ASSERT_EQ(createBlockDisp(pane, 8, 16, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000080), 1);
    const qBlockDisp* first = theBlockDisp;
    ASSERT_EQ(createBlockDisp(pane, 9, 20, 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000080), 1);
    EXPECT_NE(theBlockDisp, nullptr);
    EXPECT_EQ(theBlockDisp->cellWidth(), 9);
    EXPECT_EQ(theBlockDisp->display().size().cx, 99);
    EXPECT_EQ(theBlockDisp->display().size().cy, 20);
    (void)first;
    // The arrow keeps its place in the cell: stem at w - 2, m - 3 to m.
    kit::Color c = 0;
    for (int y = 7; y <= 10; ++y) {
        theBlockDisp->display().pixel(90 + 7, y, &c);
        EXPECT_EQ(c, 0xFFFFFFu) << y;
    }
    destroyBlockDisp();
    EXPECT_EQ(theBlockDisp, nullptr);
}

TEST_F(BlockDisp, TaggedBytesCarryTheirTag) {
    const std::string path = (std::filesystem::path(std::getenv("HOME")) / "tagged.bin").string();
    {
        qFileStream out(path.c_str(), 'w');
        EXPECT_EQ(writeTaggedByte(0x5A, out), 1);
        EXPECT_EQ(writeTaggedByte(0, out), 1);
        out.writeByte(12).writeByte(1);
        out.writeByte(11);
        ASSERT_TRUE(out.close());
    }
    std::ifstream raw(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, std::string("\x0B\x5A\x0B\x00\x0C\x01\x0B", 7));

    qFileStream in(path.c_str(), 'r');
    std::uint8_t flag = 0xEE;
    EXPECT_EQ(readTaggedByte(flag, in), 1);
    EXPECT_EQ(flag, 0x5A);
    EXPECT_EQ(readTaggedByte(flag, in), 1);
    EXPECT_EQ(flag, 0);
    flag = 0xEE;
    EXPECT_EQ(readTaggedByte(flag, in), 0);  // another tag
    EXPECT_EQ(flag, 0xEE);
    in.readByte(flag);
    EXPECT_EQ(readTaggedByte(flag, in), 0);  // the flag byte is missing
    EXPECT_EQ(flag, 1);

    // A stream that failed writes nothing and says so.
    qFileStream closed(path.c_str(), 'w');
    closed.close();
    EXPECT_EQ(writeTaggedByte(1, closed), 0);
    std::filesystem::remove(path);
}

}  // namespace
