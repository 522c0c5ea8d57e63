// The raster rules, pixel by pixel, on a bitmap display.
#include "kit/draw/raster_display.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/draw/region.h"
#include "kit/fonts/font.h"
#include "kit/test_fonts.h"

namespace {

// Draws small scenes into in-memory bitmaps and checks the pixels that come out. Each test wraps a
// kit::Bitmap in a kit::RasterDisplay, sets up tools, clip or mapping on the display, draws, and
// reads the result back. The expected pixels come from a picture written as rows of letters, from
// a rule worked out pixel by pixel, or from a second drawing that must come out the same.
// picture() and rows() build strings of one shape, so a failure prints both pictures. Setup order
// matters, because a clip or a mapping affects only what is drawn after it.
constexpr kit::Color kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000FF;

// The pixels as rows of characters: '.' white, '#' black, 'x' red, 'b'
// blue, '?' anything else.
std::string picture(const kit::Bitmap& bitmap) {
    // The string holds one letter per pixel and a newline after each row, the last row included. A
    // colour outside the four known ones becomes '?', so it can't pass for an expected pixel.
    std::string out;
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // Starts at 0 for each pixel, so a read that left it alone would show as black, not as
            // the previous pixel's colour.
            std::uint32_t c = 0;
            bitmap.pixel(x, y, &c);
            out += c == kWhite ? '.' : c == kBlack ? '#' : c == kRed ? 'x' : c == kBlue ? 'b' : '?';
        }
        out += '\n';
    }
    return out;
}

// Ends each line with a newline, as picture() does, so rows({"..", "##"}) gives "..\n##\n" and
// compares equal to a 2 x 2 bitmap, white above black.
std::string rows(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) out += std::string(line) + "\n";
    return out;
}

// One drawing and its picture. The expected string needs `height` lines of `width` letters,
// because the whole bitmap is compared, including the pixels that must stay white.
struct PixelCase {
    const char* name;
    int width, height;
    std::function<void(kit::Display&)> draw;
    std::string expected;
};

// Runs a table of drawings, each on its own white bitmap. A case that sets no pen gets the
// display's default, which draws one pixel wide in black; that is the '#' in the shapes' outlines.
TEST(RasterDisplay, ShapesCoverThePixelsOfTheRasterRules) {
    using kit::Brush;
    using kit::Pen;
    // The brush is pushed and not popped; that is harmless here because each case's display is
    // thrown away after its picture is taken.
    auto redBrush = [](kit::Display& d) { d.pushBrush(Brush::solid(kRed)); };
    const PixelCase cases[] = {
        {"Rectangle(2, 2, 6, 6) covers 2..5, the pen outside, the brush inside", 8, 8,
         [&](kit::Display& d) {
             redBrush(d);
             d.rectangle(2, 2, 6, 6);
         },
         rows({"........", "........", "..####..", "..#xx#..", "..#xx#..", "..####..", "........", "........"})},
        {"a rectangle given right to left covers the same pixels", 8, 8,
         [&](kit::Display& d) {
             redBrush(d);
             // Both corners are swapped, and the pixels must still be 2..5 each way: the edges are
             // put in order before the right and bottom ones are left out.
             d.rectangle(6, 6, 2, 2);
         },
         rows({"........", "........", "..####..", "..#xx#..", "..#xx#..", "..####..", "........", "........"})},
        {"the null pen fills one pixel less each way", 8, 8,
         [&](kit::Display& d) {
             redBrush(d);
             // With a pen the box covers 2..5. Without one the fill takes only 2..4: column 5 and
             // row 5 stay white, while column 2 and row 2, where the pen would also have gone, are
             // filled.
             d.pushPen(Pen::null());
             d.rectangle(2, 2, 6, 6);
         },
         rows({"........", "........", "..xxx...", "..xxx...", "..xxx...", "........", "........", "........"})},
        {"FillRect leaves out the right and bottom edges", 8, 8,
         [&](kit::Display& d) { d.fillRect({2, 2, 6, 6}, Brush::solid(kRed)); },
         rows({"........", "........", "..xxxx..", "..xxxx..", "..xxxx..", "..xxxx..", "........", "........"})},
        {"FillRect right to left fills nothing", 8, 4, [&](kit::Display& d) { d.fillRect({6, 1, 2, 3}, Brush::solid(kRed)); },
         rows({"........", "........", "........", "........"})},
        {"LineTo horizontal, vertical and at 45 degrees leaves out the end", 9, 9,
         [&](kit::Display& d) {
             // From x = 1 to x = 6 on row 0 paints 1..5; pixel 6 is the end and stays white. The
             // diagonal further down likewise stops at (6, 6).
             d.moveTo(1, 0);
             d.lineTo(6, 0);
             d.moveTo(0, 2);
             d.lineTo(0, 7);
             d.moveTo(2, 2);
             d.lineTo(7, 7);
             d.moveTo(8, 8);  // backwards: its end pixel is left out too
             d.lineTo(8, 5);
         },
         rows({".#####...", ".........", "#.#......", "#..#.....", "#...#....", "#....#...", "#.....#.#",
               "........#", "........#"})},
        {"a polyline draws every pixel once and closes", 6, 6,
         [&](kit::Display& d) {
             // Each segment leaves out its end pixel and the next one starts there, so corners are
             // painted once. The last segment ends at (1, 1), which the first has already painted,
             // so the outline has no gap.
             d.moveTo(1, 1);
             d.lineTo(4, 1);
             d.lineTo(4, 4);
             d.lineTo(1, 4);
             d.lineTo(1, 1);
         },
         rows({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"})},
        {"a pen 2 wide covers one pixel before its path and none after, round ends", 9, 6,
         [&](kit::Display& d) {
             // The path lies on row 3, and the pen adds row 2 above it. The round ends reach x = 1
             // and x = 6 on row 3, so here, unlike with a thin pen, the end point is covered.
             d.pushPen(Pen::solid(kBlack, 2));
             d.moveTo(2, 3);
             d.lineTo(6, 3);
         },
         rows({".........", ".........", "..####...", ".######..", ".........", "........."})},
        {"a pen 3 wide covers one pixel on each side, round ends", 9, 9,
         [&](kit::Display& d) {
             // The path on column 4 widens to columns 3..5. The ends add a row each, so y = 2 to 6
             // covers rows 1..7.
             d.pushPen(Pen::solid(kBlack, 3));
             d.moveTo(4, 2);
             d.lineTo(4, 6);
         },
         rows({".........", "...###...", "...###...", "...###...", "...###...", "...###...", "...###...",
               "...###...", "........."})},
        {"the diamond marker: outline and fill meet without gaps", 11, 11,
         [&](kit::Display& d) {
             redBrush(d);
             d.setPolyFillMode(kit::polyfill::winding);
             // With r = 2 the corners are (5, 2), (8, 5), (5, 8) and (2, 5). A polygon's outline
             // includes its corner pixels, so the shape spans 2..8 both ways, seven pixels.
             const int x = 5, y = 5, r = 2;
             d.polygon({{x, y - r - 1}, {x + r + 1, y}, {x, y + r + 1}, {x - r - 1, y}});
         },
         rows({"...........", "...........", ".....#.....", "....#x#....", "...#xxx#...", "..#xxxxx#..",
               "...#xxx#...", "....#x#....", ".....#.....", "...........", "..........."})},
        {"the circle marker stays inside its box", 10, 10,
         [&](kit::Display& d) {
             redBrush(d);
             // The box is 2..8, and its right and bottom edges are left out, so the circle spans
             // 2..7: six pixels, one fewer than the diamond with the same r.
             const int x = 5, y = 5, r = 2;
             d.ellipse(x - r - 1, y - r - 1, x + r + 1, y + r + 1);
         },
         rows({"..........", "..........", "...####...", "..#xxxx#..", "..#xxxx#..", "..#xxxx#..", "..#xxxx#..",
               "...####...", "..........", ".........."})},
        {"an ellipse outline only", 10, 10,
         [&](kit::Display& d) {
             // The null brush keeps the white inside; the outline must match the filled circle's
             // above, since both use the same box.
             d.pushBrush(Brush::null());
             d.ellipse(2, 2, 8, 8);
         },
         rows({"..........", "..........", "...####...", "..#....#..", "..#....#..", "..#....#..", "..#....#..",
               "...####...", "..........", ".........."})},
        {"a self-crossing polygon, winding: the doubled part is filled", 11, 11,
         [&](kit::Display& d) {
             redBrush(d);
             d.pushPen(Pen::null());
             d.setPolyFillMode(kit::polyfill::winding);
             // The path runs round the square x 3..6, y 3..6 twice in the same direction. Its
             // winding number there is 2, which is not zero, so the square is filled like the
             // rest.
             d.polygon({{1, 1}, {9, 1}, {9, 7}, {3, 7}, {3, 3}, {7, 3}, {7, 9}, {1, 9}});
         },
         rows({"...........", ".xxxxxxxx..", ".xxxxxxxx..", ".xxxxxxxx..", ".xxxxxxxx..", ".xxxxxxxx..",
               ".xxxxxxxx..", ".xxxxxx....", ".xxxxxx....", "...........", "..........."})},
        {"the same polygon, alternate: the doubled part is a hole", 11, 11,
         [&](kit::Display& d) {
             redBrush(d);
             d.pushPen(Pen::null());
             // No fill mode is set, so the default, alternate, applies. A point in the square x
             // 3..6, y 3..6 is enclosed twice, an even count, and stays white.
             d.polygon({{1, 1}, {9, 1}, {9, 7}, {3, 7}, {3, 3}, {7, 3}, {7, 9}, {1, 9}});
         },
         rows({"...........", ".xxxxxxxx..", ".xxxxxxxx..", ".xx....xx..", ".xx....xx..", ".xx....xx..",
               ".xx....xx..", ".xxxxxx....", ".xxxxxx....", "...........", "..........."})},
        {"a rising hatch, opaque: the gaps take the background colour", 8, 8,
         [&](kit::Display& d) {
             // The background mode is left at its default, opaque, so the gaps are painted red.
             // The lines fall where x + y is a multiple of 8: (0, 0), then (7, 1), (6, 2) and so
             // on.
             d.setBackgroundColor(kRed);
             d.fillRect({0, 0, 8, 8}, Brush::hatched(kit::hatch::rising, kBlack));
         },
         rows({"#xxxxxxx", "xxxxxxx#", "xxxxxx#x", "xxxxx#xx", "xxxx#xxx", "xxx#xxxx", "xx#xxxxx", "x#xxxxxx"})},
        {"a falling hatch, transparent: the gaps stay", 8, 8,
         [&](kit::Display& d) {
             d.setBackgroundColor(kRed);
             // The red background colour set just before must not show: in this mode only the
             // hatch lines are painted.
             d.setBackgroundMode(kit::bkmode::transparent);
             d.fillRect({0, 0, 8, 8}, Brush::hatched(kit::hatch::falling, kBlue));
         },
         rows({"b.......", ".b......", "..b.....", "...b....", "....b...", ".....b..", "......b.", ".......b"})},
        {"clip rectangles leave out their right and bottom edges", 8, 6,
         [&](kit::Display& d) {
             // Keeps columns 2..4 and rows 1..3 of a fill that covers the whole bitmap.
             d.intersectClipRect(2, 1, 5, 4);
             d.fillRect({0, 0, 8, 6}, Brush::solid(kRed));
         },
         rows({"........", "..xxx...", "..xxx...", "..xxx...", "........", "........"})},
        {"a solid fill past the bitmap's edges inside a clip that passes them too", 6, 4,
         [&](kit::Display& d) {
             // The clip starts above the bitmap and ends right of it, so the fill has to be cut by
             // the clip and by the bitmap's edges: columns 3..5 and rows 0..2 remain.
             d.intersectClipRect(3, -5, 20, 3);
             d.fillRect({-10, -10, 30, 30}, Brush::solid(kBlue));
         },
         rows({"...bbb", "...bbb", "...bbb", "......"})},
        {"a solid fill through a clip of two rectangles fills both and nothing between", 8, 4,
         [&](kit::Display& d) {
             // The two rectangles don't overlap, so xor gives their union, a region that no single
             // rectangle describes. The fill of columns 1..6 then reaches column 1 in the first
             // and columns 5..6 in the second.
             const kit::Region two = kit::Region(kit::Rect{0, 0, 2, 2}).xored(kit::Region(kit::Rect{5, 1, 8, 4}));
             d.selectClipRegion(&two);
             d.fillRect({1, 0, 7, 4}, Brush::solid(kRed));
         },
         rows({".x......", ".x...xx.", ".....xx.", ".....xx."})},
        {"a solid fill inside an empty clip fills nothing", 4, 2,
         [&](kit::Display& d) {
             // Left and right are both 1, so the clip holds no pixel. An empty clip must block all
             // drawing and not be taken for having no clip.
             d.intersectClipRect(1, 1, 1, 2);
             d.fillRect({0, 0, 4, 2}, Brush::solid(kRed));
         },
         rows({"....", "...."})},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bitmap and display for each case keeps pens, clips and fill modes from leaking
        // into the next one.
        kit::Bitmap bitmap(c.width, c.height, kWhite);
        kit::RasterDisplay display(bitmap);
        c.draw(display);
        EXPECT_EQ(picture(bitmap), c.expected);
    }
}

// Checks each hatch against a formula in device coordinates, once with painted gaps and once with
// untouched ones.
TEST(RasterDisplay, HatchesRepeatEveryEightPixelsFromTheDeviceOrigin) {
    struct HatchCase {
        int hatch;
        // Tells whether the pixel at x, y of the bitmap lies on a hatch line, wherever the filled
        // area begins.
        std::function<bool(int, int)> line;
    };
    // In C++ the remainder takes the sign of the dividend, so -3 % 8 is -3; adding 8 and reducing
    // again gives 5. The falling hatch needs this, since x - y goes below zero.
    auto m8 = [](int v) { return ((v % 8) + 8) % 8; };
    const HatchCase cases[] = {
        {kit::hatch::horizontal, [&](int, int y) { return m8(y) == 0; }},
        {kit::hatch::vertical, [&](int x, int) { return m8(x) == 0; }},
        {kit::hatch::falling, [&](int x, int y) { return m8(x - y) == 0; }},
        {kit::hatch::rising, [&](int x, int y) { return m8(x + y) == 0; }},
        {kit::hatch::cross, [&](int x, int y) { return m8(x) == 0 || m8(y) == 0; }},
        {kit::hatch::diagonalCross, [&](int x, int y) { return m8(x - y) == 0 || m8(x + y) == 0; }},
    };
    for (const HatchCase& c : cases) {
        for (const bool opaque : {true, false}) {
            SCOPED_TRACE(testing::Message() << "hatch " << c.hatch << (opaque ? " opaque" : " transparent"));
            kit::Bitmap bitmap(24, 20, kWhite);
            kit::RasterDisplay display(bitmap);
            display.setBackgroundColor(kRed);
            display.setBackgroundMode(opaque ? kit::bkmode::opaque : kit::bkmode::transparent);
            const kit::Rect area{3, 5, 21, 17};  // not at the origin: the pattern still is
            // The vertical hatch must have its lines in columns 8 and 16. A pattern starting at
            // the area's left edge would have them in 3, 11 and 19.
            display.fillRect(area, kit::Brush::hatched(c.hatch, kBlue));
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 24; ++x) {
                    std::uint32_t p = 0;
                    bitmap.pixel(x, y, &p);
                    const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                    // Tested in this order: a pixel outside the area stays white whatever the
                    // pattern, then the line colour, then the gap, which is red only in opaque
                    // mode.
                    const std::uint32_t want = !inside ? kWhite : c.line(x, y) ? kBlue : opaque ? kRed : kWhite;
                    // Stops at the first wrong pixel; a shifted pattern would otherwise report a
                    // large part of the 480 pixels.
                    ASSERT_EQ(p, want) << x << "," << y;
                }
        }
    }
}

// Inverts the bounding box of an irregular region, so that the clip alone decides which pixels
// change.
TEST(RasterDisplay, InvertingThroughARegionStaysInsideItAndTwiceRestores) {
    kit::Bitmap bitmap(16, 12, kWhite);
    kit::RasterDisplay display(bitmap);
    // Gives the bitmap two colours, so the inversion is checked on white, which turns black, and
    // on red, which turns 0x00FFFF.
    display.fillRect({0, 0, 8, 12}, kit::Brush::solid(kRed));
    // The comparisons below need this copy to keep its own pixels while the display goes on
    // drawing into the first bitmap.
    const kit::Bitmap before = bitmap;
    const kit::Point triangle[] = {{2, 1}, {14, 1}, {8, 11}};
    // The rectangle lies wholly inside the triangle, so xor cuts a hole there. The region then has
    // both slanted edges and an inside that must stay untouched.
    const kit::Region area =
        kit::Region::polygon(triangle, 3).xored(kit::Region(kit::Rect{6, 3, 10, 6}));
    display.selectClipRegion(&area);
    const kit::Rect box = area.bounds();
    display.patBlt(box.left, box.top, box.width(), box.height(), kit::rop::dstInvert);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x) {
            std::uint32_t was = 0, now = 0;
            before.pixel(x, y, &was);
            bitmap.pixel(x, y, &now);
            // XOR with 0xFFFFFF flips the 24 colour bits. Doing it twice gives the old value back,
            // which the second patBlt relies on.
            EXPECT_EQ(now, area.contains(x, y) ? (was ^ 0xFFFFFFu) : was) << x << "," << y;
        }
    display.patBlt(box.left, box.top, box.width(), box.height(), kit::rop::dstInvert);
    EXPECT_EQ(picture(bitmap), picture(before));
}

TEST(RasterDisplay, PatternCopyFillsWithTheCurrentBrushAndOtherOperationsAreRefused) {
    kit::Bitmap bitmap(6, 4, kWhite);
    kit::RasterDisplay display(bitmap);
    display.pushBrush(kit::Brush::solid(kBlue));
    // From (4, 3) with sizes -3 and -2 the fill covers columns 1..3 and rows 1..2, so the starting
    // column and row are themselves left out.
    EXPECT_TRUE(display.patBlt(4, 3, -3, -2, kit::rop::patCopy));  // negative sizes reach left and up
    // A refused operation returns false and must leave the pixels alone; the picture below would
    // lose its blue if the call painted white.
    EXPECT_FALSE(display.patBlt(0, 0, 6, 4, 0x00FF0062));           // WHITENESS is not offered
    EXPECT_EQ(picture(bitmap), rows({"......", ".bbb..", ".bbb..", "......"}));
}

// Uses a 3 x 2 source with three marked pixels, so that a shifted, swapped or missing pixel shows
// up in the picture.
TEST(RasterDisplay, CopiesAreClippedOnBothSidesAndStretchesTakeTheNearestPixel) {
    kit::Bitmap source(3, 2, kWhite);
    source.setPixel(0, 0, kRed);
    source.setPixel(1, 0, kBlack);
    source.setPixel(2, 1, kBlue);
    kit::RasterDisplay from(source);

    kit::Bitmap target(8, 6, kWhite);
    kit::RasterDisplay to(target);
    // Half of the source rectangle lies outside the source: those pixels are
    // not read, and their destination stays.
    EXPECT_TRUE(to.bitBlt(-1, 1, 6, 2, from, -2, 0));
    // Source column -2 goes to column -1 and source row 0 to row 1, so everything moves one right
    // and one down: red (0, 0) lands on (1, 1) and blue (2, 1) on (3, 2).
    EXPECT_EQ(picture(target), rows({"........", ".x#.....", "...b....", "........", "........", "........"}));
    // A bitmap made to be drawn into (a kept drawing) copies its rows whole,
    // within the same limits and the destination's clip.
    kit::Bitmap kept = kit::Bitmap::compatible(3, 2);
    kit::RasterDisplay keptFrom(kept);
    EXPECT_TRUE(keptFrom.bitBlt(0, 0, 3, 2, from, 0, 0));
    kit::Bitmap again(8, 6, kWhite);
    kit::RasterDisplay toAgain(again);
    EXPECT_TRUE(toAgain.bitBlt(-1, 1, 6, 2, keptFrom, -2, 0));
    EXPECT_EQ(picture(again), picture(target));
    kit::Bitmap part(8, 6, kWhite);
    kit::RasterDisplay toPart(part);
    // The same copy with the clip starting at column 2: the red pixel at column 1 is cut, black
    // and blue remain.
    toPart.intersectClipRect(2, 0, 8, 6);
    EXPECT_TRUE(toPart.bitBlt(-1, 1, 6, 2, keptFrom, -2, 0));
    EXPECT_EQ(picture(part), rows({"........", "..#.....", "...b....", "........", "........", "........"}));

    kit::Bitmap wide(9, 4, kWhite);
    kit::RasterDisplay big(wide);
    EXPECT_TRUE(big.stretchBlt(0, 0, 9, 4, from, 0, 0, 3, 2));  // whole factors: each pixel 3 x 2
    EXPECT_EQ(picture(wide), rows({"xxx###...", "xxx###...", "......bbb", "......bbb"}));

    kit::Bitmap small(2, 1, kWhite);
    kit::RasterDisplay shrunk(small);
    EXPECT_TRUE(shrunk.stretchBlt(0, 0, 2, 1, big, 0, 0, 9, 4));  // under the centres: x 2 and 6, y 2
    // Each target pixel stands for 4.5 source columns, so the centres are at 2.25 and 6.75, and
    // the row's centre is at 2. Columns 2 and 6 of row 2 are white and blue.
    EXPECT_EQ(picture(small), rows({".b"}));

    // A negative width is refused here and does not mirror the picture, though patBlt accepts
    // negative sizes.
    EXPECT_FALSE(big.stretchBlt(0, 0, -9, 4, from, 0, 0, 3, 2));
    kit::Bitmap clipped(4, 4, kWhite);
    kit::RasterDisplay c(clipped);
    c.intersectClipRect(0, 0, 2, 2);
    // Each source pixel becomes 2 x 2, and the clip keeps the first such block only, the red one.
    // The scale must come from the full 4 x 4 target, not from its clipped part.
    c.stretchBlt(0, 0, 4, 4, from, 0, 0, 2, 2);
    EXPECT_EQ(picture(clipped), rows({"xx..", "xx..", "....", "...."}));
}

TEST(RasterDisplay, MonochromeBitmapsKeepBlackAndWhiteAndExportTheirBits) {
    kit::Bitmap mono = kit::Bitmap::monochrome(40, 2);
    ASSERT_EQ(mono.bitsPerPixel(), 1);
    const kit::BitmapInfo info = mono.info();
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 2);
    // 40 pixels at one bit each need 5 bytes, and info() rounds a row up to an even number, 6. The
    // exported rows further down are padded to 8 instead.
    EXPECT_EQ(info.widthBytes, 6);
    EXPECT_EQ(info.planes, 1);
    EXPECT_EQ(info.bitsPerPixel, 1);
    kit::RasterDisplay display(mono);
    // Covers the whole bitmap first, so the expected bits don't depend on what a new monochrome
    // bitmap holds.
    display.fillRect({0, 0, 40, 2}, kit::Brush::solid(0xE0E0E0));  // light grey: white
    display.fillRect({1, 0, 3, 1}, kit::Brush::solid(0x202040));   // dark: black
    display.fillRect({33, 1, 35, 2}, kit::Brush::solid(kBlack));
    std::uint32_t p = 0;
    mono.pixel(0, 0, &p);
    // The grey was stored as plain white: reading back gives 0xFFFFFF, not 0xE0E0E0.
    EXPECT_EQ(p, kWhite);
    // This local hides the helper rows() for the rest of the test.
    const kit::MonoRows rows = mono.monochromeBits();
    EXPECT_EQ(rows.width, mono.width());
    EXPECT_EQ(rows.height, mono.height());
    const std::vector<std::uint8_t>& bits = rows.bits;
    // row 0: pixels 1 and 2 black; row 1: pixels 33 and 34 black; each row 8 bytes
    std::vector<std::uint8_t> expected(16, 0xFF);
    // 0x9F is 1001 1111: the leftmost pixel is the top bit and black is 0, so pixels 1 and 2 are
    // the two zeros. Padding bits stay 1.
    expected[0] = 0x9F;
    // Row 1 starts at byte 8, and pixel 33 is 4 * 8 + 1, so it is the second bit of that row's
    // byte 4.
    expected[8 + 4] = 0x9F;
    EXPECT_EQ(bits, expected);

    const kit::BitmapInfo colour = kit::Bitmap(5, 3).info();
    EXPECT_EQ(colour.bitsPerPixel, 32);
    // Five pixels of 4 bytes each.
    EXPECT_EQ(colour.widthBytes, 20);
}

// A colour bitmap's bits: the nearer of black and white, or every pixel
// that is not white however light it is.
TEST(RasterDisplay, ColourBitmapsGiveTheirDarkOrTheirPaintedPixelsAsBits) {
    kit::Bitmap colour(10, 1, kWhite);
    kit::RasterDisplay display(colour);
    display.fillRect({1, 0, 2, 1}, kit::Brush::solid(0xFEFEFE));  // barely grey
    display.fillRect({3, 0, 4, 1}, kit::Brush::solid(0x808080));  // just nearer to white
    display.fillRect({5, 0, 6, 1}, kit::Brush::solid(0x7F7F7F));  // just nearer to black
    display.fillRect({8, 0, 9, 1}, kit::Brush::solid(kBlack));
    // The fourth argument makes this a faint blend: the pixel is no longer white, yet remains
    // nearer to white than to black, so the two bit exports must disagree about it.
    ASSERT_TRUE(colour.setPixel(9, 0, kBlack, 8));  // a trace of black over white
    const kit::MonoRows dark = colour.monochromeBits(), painted = colour.paintedBits();
    EXPECT_EQ(dark.width, 10);
    EXPECT_EQ(painted.height, 1);
    // Bit 1 is white; pixels from the most significant bit of the first byte.
    EXPECT_EQ(dark.bits, (std::vector<std::uint8_t>{0xFB, 0x7F, 0xFF, 0xFF}));
    // 0xAB is 1010 1011, with zeros at pixels 1, 3 and 5, and 0x3F has zeros at pixels 8 and 9. In
    // the dark bits only 5 and 8 are zero. Ten pixels fill two bytes, and the row is padded to
    // four.
    EXPECT_EQ(painted.bits, (std::vector<std::uint8_t>{0xAB, 0x3F, 0xFF, 0xFF}));
}

TEST(RasterDisplay, PixelsAreReadInsideTheDeviceAndTheClipOnly) {
    kit::Bitmap bitmap(4, 4, kRed);
    kit::RasterDisplay display(bitmap);
    kit::Color c = 0;
    EXPECT_TRUE(display.pixel(3, 3, &c));
    EXPECT_EQ(c, kRed);
    // Column 4 is one past the last; the read reports failure through its result.
    EXPECT_FALSE(display.pixel(4, 0, &c));
    display.intersectClipRect(0, 0, 2, 2);
    EXPECT_TRUE(display.pixel(1, 1, &c));
    EXPECT_FALSE(display.pixel(2, 2, &c));
    // A null region removes the clip altogether, so (2, 2), refused a moment ago, can be read
    // again.
    display.selectClipRegion(nullptr);
    EXPECT_TRUE(display.pixel(2, 2, &c));
}

}  // namespace

namespace {

// A scene in logical units, at a scale: every coordinate, pen width and
// font height times `k`.
void scene(kit::Display& d, int k, const kit::Font& font) {
    // Hatch lines keep their spacing of 8 pixels whatever the mapping, so only the pen and the
    // coordinates take the factor k.
    d.pushPen(kit::Pen::solid(kBlack, 2 * k));
    d.pushBrush(kit::Brush::hatched(kit::hatch::cross, kBlue));
    d.rectangle(2 * k, 2 * k, 20 * k, 12 * k);
    // Width 0 needs no factor: the pen is one pixel wide at either scale. Replacing keeps the
    // stack's depth, so the single popPen below is enough.
    d.replacePen(kit::Pen::solid(kRed, 0));
    d.moveTo(1 * k, 30 * k);
    d.lineTo(25 * k, 18 * k);
    d.ellipse(22 * k, 2 * k, 34 * k, 14 * k);
    d.polygon({{5 * k, 16 * k}, {15 * k, 28 * k}, {2 * k, 26 * k}});
    // The font is not scaled here. The caller has to pass one whose height already fits k.
    d.pushFont(&font);
    d.textOut(3 * k, 4 * k, "Mapped");
    d.popFont();
    d.popBrush();
    d.popPen();
}

}  // namespace

// Draws the scene at k = 2 with no mapping and at k = 1 under a mapping of two pixels to a unit,
// and expects the same picture.
TEST(RasterDisplay, AMappingOfTwiceTheSizeDrawsWhatDoubledCoordinatesDraw) {
    auto small = makeFont("Arial", -8), large = makeFont("Arial", -16);
    kit::Bitmap direct(80, 70, kWhite), mapped(80, 70, kWhite);
    kit::RasterDisplay a(direct), b(mapped);
    scene(a, 2, *large);
    // The mode has to come first, because the text mode ignores window and viewport extents.
    b.setMapMode(kit::mapmode::anisotropic);
    b.setWindowExt(1, 1);
    b.setViewportExt(2, 2);
    scene(b, 1, *small);
    EXPECT_EQ(picture(mapped), picture(direct));
    a.pushFont(large.get());
    b.pushFont(small.get());
    // The measured width is given in logical units, so the mapped display reports half the number
    // for text that is equally wide on the bitmap.
    EXPECT_EQ(b.textExtent("Mapped").cx * 2, a.textExtent("Mapped").cx);  // logical units
    EXPECT_EQ(b.clipBox(), (kit::Rect{0, 0, 40, 35}));
}

// Uses the ends of the int range, where differences such as kMax - kMin no longer fit in an int.
// The first line is checked by its pixels; the later calls only have to return.
TEST(RasterDisplay, FarOutCoordinatesDrawWhatFallsOnTheDevice) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    kit::Bitmap bitmap(16, 16, kWhite);
    kit::RasterDisplay d(bitmap);
    d.moveTo(kMin, 5);
    d.lineTo(kMax, 5);
    d.moveTo(kMax, kMin);
    d.lineTo(kMin, kMax);
    std::uint32_t c = 0;
    bitmap.pixel(0, 5, &c);
    EXPECT_EQ(c, kBlack);
    bitmap.pixel(15, 5, &c);
    EXPECT_EQ(c, kBlack);

    d.pushBrush(kit::Brush::solid(kRed));
    // Collects the extreme calls so that they run in turn on one display. The clip comes last
    // because it would stay in force for the others.
    for (auto draw : std::initializer_list<std::function<void()>>{
             [&] { d.rectangle(kMin, kMin, kMax, kMax); },
             [&] { d.ellipse(kMin, kMin, kMax, kMax); },
             [&] { d.polygon({{kMin, kMin}, {kMax, kMin}, {kMax, kMax}, {kMin, kMax}}); },
             [&] { d.fillRect({kMin, kMin, kMax, kMax}, kit::Brush::hatched(kit::hatch::cross, kBlue)); },
             [&] { d.patBlt(kMin, kMin, kMax, kMax, kit::rop::dstInvert); },
             [&] {
                 d.pushPen(kit::Pen::solid(kBlue, kMax));
                 d.moveTo(kMin, kMin);
                 d.lineTo(kMax, kMax);
                 d.popPen();
             },
             [&] { d.textOut(kMax, kMax, "far"); },
             [&] { d.stretchBlt(kMin, kMin, kMax, kMax, d, 0, 0, 16, 16); },
             [&] { d.intersectClipRect(kMin, kMin, kMax, kMax); },
         }) {
        draw();
    }
    d.setMapMode(kit::mapmode::anisotropic);
    d.setWindowExt(1, 1);
    d.setViewportExt(kMax, kMax);
    d.rectangle(-3, -3, 3, 3);
    // Device coordinates are held within 2^30 - 1 either way, that is 1073741823, which leaves
    // room to subtract two of them within an int.
    EXPECT_EQ(d.toDevice({kMax, kMin}), (kit::Point{(1 << 30) - 1, -(1 << 30) + 1}));
    EXPECT_FALSE(bitmap.isEmpty());
}

// Solid fills handed over as one batch: the pixels and the brush left on
// the display are those of fillRect made one by one, the brush replaced
// whenever the colour changes.
namespace {

// The reference for the batch call. Needs a colour for each rectangle, and changes the brush even
// when the rectangle itself paints nothing, so the brush left at the end follows the last colour.
void fillOneByOne(kit::Display& d, const std::vector<kit::Rect>& rects, const std::vector<kit::Color>& colours) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        if (d.currentBrush() != kit::Brush::solid(colours[i])) d.replaceBrush(kit::Brush::solid(colours[i]));
        d.fillRect(rects[i], d.currentBrush());
    }
}

// Returns the full colour values, since picture() would turn most of the batch test's colours into
// the same '?' and hide a difference.
std::vector<std::uint32_t> allPixels(const kit::Bitmap& bitmap) {
    std::vector<std::uint32_t> out;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) bitmap.pixel(x, y, &out.emplace_back());
    return out;
}

}  // namespace

// Checks one small batch against a picture, then many rectangles against fillOneByOne() under
// several clips and mappings, on colour and monochrome bitmaps.
TEST(RasterDisplay, SolidFillsInABatchDrawWhatFillsOneByOneDraw) {
    // A shifted origin and a clip, drawn by hand: x moves one pixel right,
    // the clip keeps device columns 1-4 and rows 0-2.
    {
        kit::Bitmap bitmap(6, 4, kWhite);
        kit::RasterDisplay d(bitmap);
        d.setWindowOrg(-1, 0);
        d.intersectClipRect(0, 0, 4, 3);
        const std::vector<kit::Rect> rects = {{0, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 5, 1},   {0, 1, 5, 2},
                                              {4, 2, 3, 3}, {1, 3, 1, 2}, {-10, 2, 30, 3}};
        const std::vector<kit::Color> colours = {kRed, kBlue, kRed, kBlack, kRed, kRed, kBlue};
        d.fillSolidRects(rects.data(), colours.data(), static_cast<int>(rects.size()));
        // Red {0, 0, 2, 1} lands on columns 1..2, blue on 3, and the next red on 4..5, cut to 4 by
        // the clip. The reversed and the empty rectangle leave nothing, so row 2 is all from the
        // last, blue one.
        EXPECT_EQ(picture(bitmap), rows({".xxbx.", ".####.", ".bbbb.", "......"}));
        EXPECT_EQ(d.currentBrush(), kit::Brush::solid(kBlue));
    }
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // Cells of a raster with runs, reversed and empty rectangles, ones past
    // the bitmap and ones the mapping takes past the device limit.
    std::vector<kit::Rect> rects;
    std::vector<kit::Color> colours;
    for (int y = -1; y < 10; ++y)
        for (int x = -2; x < 12; x += 1 + ((x + y) % 3 + 3) % 3) {
            // The width is 1 plus the remainder of x * y by 2. At x = -1, y = -1 that makes 2
            // columns, but at x = 1, y = -1 the remainder is -1 and the rectangle is empty.
            rects.push_back({x, y, x + 1 + (x * y) % 2, y + 1});
            // The double remainder keeps the factor in 1..5 for negative x and y too. Five shades
            // repeat, and even 5 * 0x30 = 0xF0 stays within its byte.
            colours.push_back(static_cast<kit::Color>(0x102030u * static_cast<unsigned>(((x * 7 + y * 3) % 5 + 5) % 5 + 1)));
        }
    // One reversed, one empty, two that span the whole int range in one direction and one at its
    // very end. The next line must add exactly one colour for each.
    rects.insert(rects.end(), {{5, 5, 2, 8}, {3, 3, 3, 9}, {kMin, 4, kMax, 5}, {2, kMin, 3, kMax}, {kMax - 1, 0, kMax, 1}});
    colours.insert(colours.end(), {kRed, kBlue, 0x00FF00, 0x808080, kRed});
    const kit::Region two = kit::Region(kit::Rect{0, 0, 4, 4}).xored(kit::Region(kit::Rect{6, 5, 10, 9}));
    // Each entry prepares a display before drawing. The last moves x to x + 2^30 - 4, so cells
    // from x = 4 on pass the device limit of 2^30 - 1.
    const std::pair<const char*, std::function<void(kit::Display&)>> setUps[] = {
        {"no clip", [](kit::Display&) {}},
        {"one clip rectangle and a shifted origin",
         [](kit::Display& d) {
             d.setViewportOrg(2, -1);
             d.intersectClipRect(-1, 0, 7, 9);
         }},
        {"a clip of two rectangles", [&](kit::Display& d) { d.selectClipRegion(&two); }},
        {"an empty clip", [](kit::Display& d) { d.intersectClipRect(3, 3, 3, 5); }},
        {"a mapping of twice the size",
         [](kit::Display& d) {
             d.setMapMode(kit::mapmode::anisotropic);
             d.setWindowExt(1, 1);
             d.setViewportExt(2, 2);
         }},
        {"an origin near the device limit", [](kit::Display& d) { d.setWindowOrg(-(1 << 30) + 4, 0); }},
    };
    for (const bool mono : {false, true}) {
        for (const auto& [name, setUp] : setUps) {
            SCOPED_TRACE(std::string(name) + (mono ? ", monochrome" : ""));
            kit::Bitmap batch = mono ? kit::Bitmap::monochrome(12, 10) : kit::Bitmap(12, 10, kWhite);
            kit::Bitmap single = mono ? kit::Bitmap::monochrome(12, 10) : kit::Bitmap(12, 10, kWhite);
            kit::RasterDisplay a(batch), b(single);
            // Both displays get the same preparation, so that only the way of filling differs.
            setUp(a), setUp(b);
            a.fillSolidRects(rects.data(), colours.data(), static_cast<int>(rects.size()));
            fillOneByOne(b, rects, colours);
            EXPECT_EQ(allPixels(batch), allPixels(single));
            // The brush must match even under the empty clip, where neither way paints a pixel.
            EXPECT_EQ(a.currentBrush(), b.currentBrush());
        }
    }
}
