/*
 * Checks pixel access, picture decoding and saving of bitmaps, then the bitmap resources and the
 * system colours that tests may fix. One hand-written BMP serves both the decoding and the
 * resource tests, so its four colours recur as expected values. Registered resources and fixed
 * colours are shared by the whole process, so the tests that set them take them back before they
 * end.
 */
#include "kit/draw/bitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/draw/syscolors.h"
#include "kit/window/resources.h"

namespace {

// A 2 x 2 24-bit BMP file: rows bottom-up, blue-green-red, each row padded
// to four bytes.
const unsigned char kBmp2x2[] = {
    'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,                            // file header
    40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,  // info header
    0x13, 0x0B, 0, 0, 0x13, 0x0B, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0xFF, 0, 0,                      // bottom row: blue,
    0xC0, 0xC0, 0xC0, 0, 0,          // light grey, padding
    0, 0, 0xFF,                      // top row: red,
    0x80, 0x80, 0x80, 0, 0,          // grey, padding
};

TEST(Bitmap, PixelsAreReadAndWrittenInsideTheBitmapOnly) {
    kit::Bitmap bitmap(3, 2, 0xC0C0C0);
    ASSERT_FALSE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.width(), 3);
    EXPECT_EQ(bitmap.height(), 2);
    std::uint32_t p = 0;
    // Column 2, row 1 is the last corner of a 3 x 2 bitmap, so the refusals below lie just outside
    // it.
    ASSERT_TRUE(bitmap.pixel(2, 1, &p));
    EXPECT_EQ(p, 0xC0C0C0u);

    EXPECT_TRUE(bitmap.setPixel(2, 1, 0x123456));
    EXPECT_FALSE(bitmap.setPixel(3, 0, 0));
    EXPECT_FALSE(bitmap.setPixel(0, -1, 0));
    // The 7 is a marker: a refused read must leave the output value alone.
    p = 7;
    EXPECT_FALSE(bitmap.pixel(0, 2, &p));
    EXPECT_EQ(p, 7u);

    const kit::Bitmap copy = bitmap;
    bitmap.setPixel(2, 1, 0);
    copy.pixel(2, 1, &p);
    EXPECT_EQ(p, 0x123456u);  // copies are independent

    EXPECT_TRUE(kit::Bitmap().isEmpty());
    EXPECT_TRUE(kit::Bitmap(0, 5).isEmpty());
}

TEST(Bitmap, ReadsPictureBytesAndRefusesOthers) {
    kit::Bitmap bitmap;
    ASSERT_TRUE(bitmap.loadFromBytes(kBmp2x2, sizeof kBmp2x2));
    // Indexed [y][x] from the top row, as 0xRRGGBB: the file's second stored row starts with the
    // bytes 0, 0, 0xFF, which become 0xFF0000 at (0, 0).
    const std::uint32_t expected[2][2] = {{0xFF0000, 0x808080}, {0x0000FF, 0xC0C0C0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            std::uint32_t p = 0;
            ASSERT_TRUE(bitmap.pixel(x, y, &p));
            EXPECT_EQ(p, expected[y][x]) << x << "," << y;
        }

    const unsigned char garbage[] = {'B', 'M', 1, 2, 3};
    EXPECT_FALSE(bitmap.loadFromBytes(garbage, sizeof garbage));
    // The bitmap still held the 2 x 2 picture, so a failed load empties it rather than keeping the
    // old pixels.
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_FALSE(bitmap.loadFromBytes(nullptr, 0));

    // Pixel rows cut off anywhere: refused, not half read.
    for (std::size_t cut : {std::size_t{54}, std::size_t{62}, sizeof kBmp2x2 - 1}) {
        // Of the 70 bytes, 54 are only the headers, 62 end after the bottom row, and 69 lack just
        // the last padding byte.
        EXPECT_FALSE(bitmap.loadFromBytes(kBmp2x2, cut)) << cut;
        EXPECT_TRUE(bitmap.isEmpty()) << cut;
    }
}

TEST(Bitmap, SavedPicturesReadBackWithTheirTranslucency) {
    const std::string folder = ::testing::TempDir();
    kit::Bitmap bitmap(2, 2, 0x102030);
    bitmap.setPixel(1, 0, 0xFF0000, 0);
    // The fourth argument is the opacity, from 0 for transparent to 255 for opaque.
    bitmap.setPixel(0, 1, 0x0000FF, 128);
    for (const char* name : {"saved.png", "saved.bmp"}) {
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(bitmap.save(path)) << name;
        kit::Bitmap read;
        ASSERT_TRUE(read.load(path)) << name;
        std::uint32_t p = 0;
        read.pixel(0, 0, &p);
        EXPECT_EQ(p, 0x102030u) << name;
        if (std::string(name) == "saved.png") {
            // Shown over white: transparent is white, half blue is light blue.
            read.pixel(1, 0, &p);
            EXPECT_EQ(p, 0xFFFFFFu);
            read.pixel(0, 1, &p);
            // Blue at 128 of 255 over white leaves 127, or 0x7F, in red and green, while blue
            // stays 0xFF.
            EXPECT_EQ(p, 0x7F7FFFu);
        }
    }
    EXPECT_FALSE(kit::Bitmap().save(folder + "/empty.png"));
    EXPECT_FALSE(bitmap.save(folder + "/no such folder/x.png"));
}

TEST(BitmapResources, LoadingMakesANewBitmapFromTheRegisteredBytes) {
    EXPECT_EQ(kit::loadBitmapResource(4711), nullptr);
    kit::registerBitmapResource(4711, kBmp2x2, sizeof kBmp2x2);
    EXPECT_TRUE(kit::hasBitmapResource(4711));
    auto first = kit::loadBitmapResource(4711);
    ASSERT_NE(first, nullptr);
    // Only the first bitmap is painted black; the second must still show the red of the registered
    // bytes.
    first->setPixel(0, 0, 0);
    auto second = kit::loadBitmapResource(4711);
    std::uint32_t p = 0;
    second->pixel(0, 0, &p);
    EXPECT_EQ(p, 0xFF0000u);

    const unsigned char garbage[] = {1, 2, 3};
    kit::registerBitmapResource(4712, garbage, sizeof garbage);
    // Bytes that are no picture show up only here, as a null bitmap.
    EXPECT_EQ(kit::loadBitmapResource(4712), nullptr);
    kit::unregisterBitmapResource(4711);
    kit::unregisterBitmapResource(4712);
    EXPECT_FALSE(kit::hasBitmapResource(4711));
}

TEST(SysColors, TestsFixTheButtonColoursAndReturnToThePalette) {
    const std::uint32_t palette = kit::sysColor(kit::syscolor::buttonFace);
    kit::setSysColorForTesting(kit::syscolor::buttonFace, 0x102030);
    EXPECT_EQ(kit::sysColor(kit::syscolor::buttonFace), 0x102030u);
    kit::clearSysColorsForTesting();
    EXPECT_EQ(kit::sysColor(kit::syscolor::buttonFace), palette);
    // The shadow is darker than the face and the highlight lighter.
    auto sum = [](std::uint32_t c) { return (c >> 16) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    EXPECT_LT(sum(kit::sysColor(kit::syscolor::buttonShadow)), sum(palette));
    // Equality is allowed because a white face leaves no room for a lighter highlight.
    EXPECT_GE(sum(kit::sysColor(kit::syscolor::buttonHighlight)), sum(palette));
    EXPECT_EQ(kit::sysColor(999), 0u);
}

}  // namespace
