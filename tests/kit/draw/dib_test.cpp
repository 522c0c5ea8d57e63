/*
 * Converts bitmaps to device-independent bitmaps (DIBs) and back, and checks the bytes between,
 * the pixels that return and the reasons given for refusals. Writing yields a DibParts, with
 * header and colour table in one buffer and pixel rows in another; packDib and bmpFile join the
 * two. Reading goes through DibBytes, which only points into such buffers, so they have to outlive
 * it. bmpDib and packedDib find the parts in a joined buffer, then readDib decodes them into a
 * Bitmap or MonoRows. ImageMagick serves as an independent judge, through stored listings and,
 * where installed, its tools.
 */
#include "kit/draw/dib.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/byte_files.h"
#include "kit/draw/le_bytes.h"
#include "kit/pixel_files.h"

namespace {

using namespace testbytes;

std::string fixture(const std::string& name) { return std::string(PELMOR_TEST_DATA) + "/dib/" + name; }

using pixelfiles::parseListing;
using Listing = pixelfiles::Pixels;

std::string fileText(const std::string& path) {
    const Bytes b = readFile(path);
    return std::string(b.begin(), b.end());
}

// The sizes are asserted first because the loops and the index below rely on them. A failed
// assertion leaves only this helper, so the calling test goes on.
void expectPixels(const kit::Bitmap& bitmap, const Listing& listing, const std::string& what) {
    ASSERT_EQ(bitmap.width(), listing.width) << what;
    ASSERT_EQ(bitmap.height(), listing.height) << what;
    int wrong = 0;
    for (int y = 0; y < listing.height; ++y)
        for (int x = 0; x < listing.width; ++x) {
            std::uint32_t p = 0;
            bitmap.pixel(x, y, &p);
            // Listings are stored row by row from the top, so (2, 1) in a picture 5 wide is entry
            // 7.
            const std::uint32_t want = listing.pixels[static_cast<std::size_t>(y * listing.width + x)];
            // The count goes up only for a mismatch and covers them all, but just the first three
            // are reported one by one.
            if (p != want && ++wrong <= 3)
                ADD_FAILURE() << what << " pixel " << x << "," << y << ": " << std::hex << p << " not " << want;
        }
    EXPECT_EQ(wrong, 0) << what;
}

// The && stops at the first refusal, so the reason in `why` is that of the step that failed. The
// DibBytes points into `file`, which is needed only until the pixels are decoded.
bool readBmp(const Bytes& file, kit::Bitmap* out, std::string* why) {
    kit::DibBytes dib;
    return kit::bmpDib(file.data(), file.size(), &dib, why) && kit::readDib(dib, out, why);
}

// A small picture with colours in every channel, an odd width (padding in
// every row) and distinct rows, so a row read upside down shows.
kit::Bitmap testPicture(int colours) {
    kit::Bitmap b(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const int i = (y * 5 + x) % colours;
            // Index 0 is black and index 1 is 0x070E15 + 0x800000 = 0x870E15. Odd indexes have the
            // top red bit and even ones do not, so neighbours in a row differ strongly. The 15
            // pixels give at most 15 colours, even when 16 are asked for.
            b.setPixel(x, y, static_cast<std::uint32_t>(i * 0x10203 * 7 + (i & 1) * 0x800000) & 0xFFFFFF);
        }
    return b;
}

void expectSame(const kit::Bitmap& a, const kit::Bitmap& b, const std::string& what) {
    ASSERT_EQ(a.width(), b.width()) << what;
    ASSERT_EQ(a.height(), b.height()) << what;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint32_t p = 0, q = 0;
            a.pixel(x, y, &p);
            b.pixel(x, y, &q);
            // Stops at the first difference, unlike expectPixels, which counts them all.
            ASSERT_EQ(p, q) << what << " at " << x << "," << y;
        }
}

// Each name stands for a pair in the fixture folder: the picture as .bmp and its pixel listing as
// .txt.
const char* const kFixtures[] = {"bits1",  "bits1core",  "bits4",  "bits4core",  "bits8",
                                 "bits16", "bits16x565", "bits24", "bits24core", "bits32"};

TEST(Dib, ImageMagickFixturesReadToThePixelsImageMagickLists) {
    for (const char* name : kFixtures) {
        const Bytes file = readFile(fixture(std::string(name) + ".bmp"));
        ASSERT_FALSE(file.empty()) << name;
        kit::Bitmap bitmap;
        std::string why;
        ASSERT_TRUE(readBmp(file, &bitmap, &why)) << name << ": " << why;
        expectPixels(bitmap, parseListing(fileText(fixture(std::string(name) + ".txt"))), name);
    }
}

TEST(Dib, OneBitFixturesReadAsMonochromeRowsByBrightness) {
    for (const char* name : {"bits1", "bits1core"}) {
        const Bytes file = readFile(fixture(std::string(name) + ".bmp"));
        kit::DibBytes dib;
        kit::MonoRows rows;
        std::string why;
        // The type of the target picks the readDib overload: MonoRows asks for packed one-bit rows
        // instead of colours.
        ASSERT_TRUE(kit::bmpDib(file.data(), file.size(), &dib, &why) && kit::readDib(dib, &rows, &why)) << why;
        const Listing l = parseListing(fileText(fixture(std::string(name) + ".txt")));
        ASSERT_EQ(rows.width, l.width);
        ASSERT_EQ(rows.height, l.height);
        // Four bytes a row hold up to 32 pixels, so this also requires fixtures no wider than
        // that.
        ASSERT_EQ(rows.bits.size(), 4u * static_cast<std::size_t>(l.height));
        for (int y = 0; y < l.height; ++y)
            for (int x = 0; x < l.width; ++x) {
                const std::uint32_t c = l.pixels[static_cast<std::size_t>(y * l.width + x)];
                // The weights add up to 1000, so 128000 means a brightness of 128 out of 255. Pure
                // green, 587 * 255 = 149685, counts as white; pure red, 76245, as black.
                const bool white = 299 * (c >> 16) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF) >= 128000;
                // The leftmost pixel is the highest bit of a byte: x = 10 is bit 5 of the row's
                // second byte.
                const bool bit = (rows.bits[static_cast<std::size_t>(y * 4 + x / 8)] >> (7 - x % 8)) & 1;
                EXPECT_EQ(bit, white) << name << " " << x << "," << y;
            }
    }
}

// The info sizes H the header rule gives, and the full header written for
// each bitmap depth: b 9 to 23 is written as 24 bits.
TEST(Dib, HeaderSizesFollowTheBitCountRule) {
    struct Case {
        int b;
        int written;
        std::uint32_t infoSize;
    };
    // The info size is the 40-byte header plus four bytes for each table entry: 2 entries give 48,
    // 16 give 104 and 256 give 1064. Above 8 bits a single entry remains, hence 44.
    const Case cases[] = {{1, 1, 48},   {4, 4, 104},  {8, 8, 1064}, {9, 24, 44}, {15, 24, 44},
                          {16, 24, 44}, {23, 24, 44}, {24, 24, 44}, {32, 32, 44}};
    for (const Case& c : cases) {
        EXPECT_EQ(kit::dibBitCountFor(c.b), c.written) << c.b;
        EXPECT_EQ(kit::dibInfoSizeFor(c.b), c.infoSize) << c.b;
        kit::DibParts dib;
        std::string why;
        ASSERT_TRUE(kit::writeDib(testPicture(2), c.b, &dib, &why)) << c.b << why;
        ASSERT_EQ(dib.info.size(), c.infoSize) << c.b;
        // Rows are rounded up to whole groups of 32 bits: 5 pixels at 24 bits are 120 bits, so 16
        // bytes, and at 1 bit they still take 4.
        const std::uint32_t stride = (5 * static_cast<std::uint32_t>(c.written) + 31) / 32 * 4;
        // Fields not set below, such as the compression and the number of colours used, have to be
        // zero in the written header.
        std::vector<std::uint8_t> header(40, 0);
        kit::le::put32(&header[0], 40);
        kit::le::put32(&header[4], 5);
        // A positive height means that the rows are stored bottom-up.
        kit::le::put32(&header[8], 3);
        kit::le::put16(&header[12], 1);
        kit::le::put16(&header[14], static_cast<std::uint16_t>(c.written));
        kit::le::put32(&header[20], 3 * stride);
        EXPECT_EQ(std::vector<std::uint8_t>(dib.info.begin(), dib.info.begin() + 40), header) << c.b;
        EXPECT_EQ(dib.bits.size(), 3 * stride) << c.b;
        // The function takes the requested depth, not the written one, so asking for 9 gives the
        // size of 24-bit rows.
        EXPECT_EQ(kit::dibImageSizeFor(5, 3, c.b), 3 * stride) << c.b;
    }
    // Unlike 9 to 23, which go up to 24, the depths between 1, 4 and 8 are not rounded up, nor are
    // those between 24 and 32.
    for (int b : {0, 2, 3, 5, 7, 25, 33}) {
        EXPECT_EQ(kit::dibBitCountFor(b), 0) << b;
        EXPECT_EQ(kit::dibInfoSizeFor(b), 0u) << b;
        kit::DibParts dib;
        std::string why;
        EXPECT_FALSE(kit::writeDib(testPicture(2), b, &dib, &why)) << b;
    }
}

TEST(Dib, BitsAreWrittenByteForByte) {
    kit::Bitmap b(3, 2);
    b.setPixel(0, 0, 0x112233);
    b.setPixel(1, 0, 0x445566);
    b.setPixel(2, 0, 0x778899);
    // The other two pixels of this row are never set and come out as zero bytes below.
    b.setPixel(0, 1, 0xFFFFFF);
    kit::DibParts dib;
    std::string why;
    ASSERT_TRUE(kit::writeDib(b, 24, &dib, &why));
    // Bottom-up: the last row first; blue, green, red; rows padded to 12.
    const Bytes bits24 = {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0,  //
                          0x33, 0x22, 0x11, 0x66, 0x55, 0x44, 0x99, 0x88, 0x77, 0, 0, 0};
    EXPECT_EQ(dib.bits, bits24);
    // The one table entry behind the header is present but zero, since 24-bit pixels carry their
    // own colours.
    EXPECT_EQ(Bytes(dib.info.begin() + 40, dib.info.end()), Bytes(4, 0));

    ASSERT_TRUE(kit::writeDib(b, 32, &dib, &why, /*topDown=*/true));
    // A negative height marks top-down rows, so the bits below begin with row 0. At four bytes a
    // pixel no row needs padding.
    EXPECT_EQ(kit::le::i32(&dib.info[8]), -2);
    const Bytes bits32 = {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0x99, 0x88, 0x77, 0,  //
                          0xFF, 0xFF, 0xFF, 0, 0,    0,    0,    0, 0,    0,    0,    0};
    EXPECT_EQ(dib.bits, bits32);

    // Four colours at 4 bits: the table ascending (black first), two pixels a byte.
    ASSERT_TRUE(kit::writeDib(b, 4, &dib, &why));
    ASSERT_EQ(dib.info.size(), 104u);
    const Bytes table = {0, 0, 0, 0, 0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0, 0x99, 0x88, 0x77, 0, 0xFF, 0xFF, 0xFF, 0};
    EXPECT_EQ(Bytes(dib.info.begin() + 40, dib.info.begin() + 60), table);
    EXPECT_EQ(Bytes(dib.info.begin() + 60, dib.info.end()), Bytes(44, 0));
    // Each half byte is a table index, the left pixel in the high half. The bottom row comes
    // first: white is index 4, then black twice, giving 0x40 0x00. The top row has indexes 1, 2,
    // 3, giving 0x12 0x30.
    EXPECT_EQ(dib.bits, (Bytes{0x40, 0x00, 0, 0, 0x12, 0x30, 0, 0}));

    kit::MonoRows rows;
    rows.width = 9;
    rows.height = 2;
    // Nine pixels need two bytes, padded to four. In the first row 0x80 0x80 sets pixels 0 and 8.
    rows.bits = {0x80, 0x80, 0, 0, 0x7F, 0x00, 0, 0};
    ASSERT_TRUE(kit::writeDib(rows, &dib, &why));
    ASSERT_EQ(dib.info.size(), 48u);
    EXPECT_EQ(Bytes(dib.info.begin() + 40, dib.info.end()), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    // With black as entry 0 and white as entry 1 the bits pass unchanged; only the order of the
    // rows is reversed.
    EXPECT_EQ(dib.bits, (Bytes{0x7F, 0x00, 0, 0, 0x80, 0x80, 0, 0}));
}

TEST(Dib, WrittenDibsReadBackAtEveryDepthAndDirection) {
    for (int b : {1, 4, 8, 16, 24, 32})
        for (bool topDown : {false, true}) {
            const std::string what = std::to_string(b) + (topDown ? " top-down" : " bottom-up");
            // The colours must fit the table of the depth, since writing refuses a picture with
            // too many. Depth 16 returns exact colours because it is written at 24 bits.
            const kit::Bitmap picture = testPicture(b == 1 ? 2 : b == 4 ? 16 : 15);
            kit::DibParts dib;
            std::string why;
            ASSERT_TRUE(kit::writeDib(picture, b, &dib, &why, topDown)) << what << why;
            kit::Bitmap read;
            ASSERT_TRUE(kit::readDib(dib.bytes(), &read, &why)) << what << why;
            expectSame(read, picture, what + " (parts)");
            // In one buffer the start of the bits has to be worked out from the header and its
            // table, which the separate parts do not test.
            const Bytes packed = kit::packDib(dib);
            ASSERT_TRUE(kit::readDib(kit::packedDib(packed.data(), packed.size()), &read, &why)) << what << why;
            expectSame(read, picture, what + " (packed)");
            ASSERT_TRUE(readBmp(kit::bmpFile(dib), &read, &why)) << what << why;
            expectSame(read, picture, what + " (file)");
        }

    kit::MonoRows rows;
    rows.width = 33;
    rows.height = 3;
    // Pixel 32 is the top bit of the fifth byte, so a row of 33 pixels takes eight bytes.
    rows.bits = {0x80, 0, 0, 0x01, 0x80, 0, 0, 0,  //
                 0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0,  //
                 0x12, 0x34, 0x56, 0x78, 0x00, 0, 0, 0};
    for (bool topDown : {false, true}) {
        kit::DibParts dib;
        kit::MonoRows read;
        std::string why;
        ASSERT_TRUE(kit::writeDib(rows, &dib, &why, topDown));
        ASSERT_TRUE(kit::readDib(dib.bytes(), &read, &why)) << why;
        EXPECT_EQ(read.width, 33);
        // The same bits, the padding past the width read as white.
        Bytes padded = rows.bits;
        for (std::size_t row = 0; row < 3; ++row) {
            // Bit 7 of this byte is the last real pixel and keeps its value; the seven bits below
            // it are padding.
            padded[row * 8 + 4] |= 0x7F;
            for (std::size_t i = 5; i < 8; ++i) padded[row * 8 + i] = 0xFF;
        }
        EXPECT_EQ(read.bits, padded);
        kit::Bitmap colour;
        ASSERT_TRUE(kit::readDib(dib.bytes(), &colour, &why));
        std::uint32_t p = 0;
        colour.pixel(0, 0, &p);
        EXPECT_EQ(p, 0xFFFFFFu);  // bit 1 white
        colour.pixel(1, 0, &p);
        EXPECT_EQ(p, 0u);
    }
}

TEST(Dib, MonochromeReadingFollowsTheColourTable) {
    kit::MonoRows rows;
    rows.width = 3;
    rows.height = 1;
    rows.bits = {0xA0, 0, 0, 0};  // white, black, white
    kit::DibParts dib;
    std::string why;
    ASSERT_TRUE(kit::writeDib(rows, &dib, &why));
    // Swap the table to white, black: the same bits now mean the opposite.
    for (int i = 0; i < 3; ++i) std::swap(dib.info[40 + i], dib.info[44 + i]);
    kit::MonoRows read;
    ASSERT_TRUE(kit::readDib(dib.bytes(), &read, &why));
    // 0xA0 starts with the bits 101. With the table swapped they read 010, and the five padding
    // bits behind them are ones, which makes 0x5F.
    EXPECT_EQ(read.bits, (Bytes{0x5F, 0xFF, 0xFF, 0xFF}));  // padding bits white

    kit::DibParts colour;
    ASSERT_TRUE(kit::writeDib(testPicture(15), 24, &colour, &why));
    // A 24-bit DIB is not reduced to black and white on reading; the one-bit overload takes
    // one-bit sources only.
    EXPECT_FALSE(kit::readDib(colour.bytes(), &read, &why));
    EXPECT_NE(why.find("not monochrome"), std::string::npos) << why;

    // More colours than the table of the requested depth: refused, not changed.
    EXPECT_FALSE(kit::writeDib(testPicture(3), 1, &colour, &why));
    EXPECT_NE(why.find("more than 2 colours"), std::string::npos) << why;
}

// Damaged headers: each change of a good 8-bit DIB is refused with its reason.
TEST(Dib, DamagedHeadersAreRefusedWithTheirReason) {
    kit::DibParts good;
    std::string why;
    ASSERT_TRUE(kit::writeDib(testPicture(15), 8, &good, &why));
    struct Case {
        const char* what;
        std::size_t offset;
        int width;  // 2 or 4 bytes
        std::uint32_t value;
        const char* reason;
    };
    // The offsets are those of the standard info header: size 0, width 4, height 8, planes 12, bit
    // count 14, compression 16, image size 20, colours used 32. The rows of the good DIB take 3 *
    // 8 = 24 bytes, so an image size of 11 is too small.
    const Case cases[] = {
        {"header size 0", 0, 4, 0, "unknown size"},
        {"header size 64", 0, 4, 64, "unknown size"},
        {"header size past the info", 0, 4, 124, "cut short"},
        {"width 0", 4, 4, 0, "width"},
        {"negative width", 4, 4, 0xFFFFFFFFu, "width"},
        {"width past the limit", 4, 4, 32768, "width"},
        {"height 0", 8, 4, 0, "height"},
        {"height past the limit", 8, 4, 40000, "height"},
        {"most negative height", 8, 4, 0x80000000u, "height"},
        {"too many pixels", 4, 4, 30000, "pixels"},  // 30000 x 3 is fine ...
        {"planes 2", 12, 2, 2, "planes"},
        {"planes 0", 12, 2, 0, "planes"},
        {"bit count 0", 14, 2, 0, "bits per pixel"},
        {"bit count 2", 14, 2, 2, "bits per pixel"},
        {"bit count 64", 14, 2, 64, "bits per pixel"},
        {"run-length compression", 16, 4, 1, "compressed"},
        {"bit fields at 8 bits", 16, 4, 3, "bit fields"},
        {"JPEG compression", 16, 4, 4, "compressed"},
        {"image size below the rows", 20, 4, 11, "image size"},
        {"257 colours", 32, 4, 257, "257 entries"},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh copy, so just its own change can be the cause of the
        // refusal.
        kit::DibParts bad = good;
        if (c.width == 2)
            kit::le::put16(&bad.info[c.offset], static_cast<std::uint16_t>(c.value));
        else
            kit::le::put32(&bad.info[c.offset], c.value);
        // Both sides are within the limit for one side, but 30000 * 30000 is 900 million pixels,
        // so the product needs its own check.
        if (std::string(c.what) == "too many pixels") kit::le::put32(&bad.info[8], 30000);  // ... with 30000 rows not
        kit::Bitmap out(2, 2, 0x123456);
        // Without this, a reason left by the previous case could pass for this one's.
        why.clear();
        EXPECT_FALSE(kit::readDib(bad.bytes(), &out, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_EQ(out.width(), 2) << c.what;  // the target stays as it was
    }

    // A header that claims more rows than its bits hold: refused, nothing read past them.
    kit::DibParts tall = good;
    kit::le::put32(&tall.info[8], 100);
    // An image size of zero leaves the need to be worked out from the rows: 100 rows of 8 bytes
    // are 800. Once the header states 800 itself, the other message is due.
    kit::le::put32(&tall.info[20], 0);
    kit::Bitmap out(2, 2);
    EXPECT_FALSE(kit::readDib(tall.bytes(), &out, &why));
    EXPECT_EQ(why, "the bitmap's bits are cut short: its rows need 800 bytes, 24 are there");
    kit::le::put32(&tall.info[20], 800);
    EXPECT_FALSE(kit::readDib(tall.bytes(), &out, &why));
    EXPECT_EQ(why, "the bitmap's bits are cut short: its header gives 800 bytes, 24 are there");

    // Bit fields: missing, empty, broken and overlapping masks.
    kit::DibParts fields;
    ASSERT_TRUE(kit::writeDib(testPicture(15), 32, &fields, &why));
    // 52 bytes are the header and three masks of four bytes, where the colour table would
    // otherwise start.
    fields.info.resize(52);
    kit::le::put32(&fields.info[16], 3);
    // The first set has an empty blue mask, the second a green one with a gap in its bits, and in
    // the third green shares bit 16 with red.
    const std::uint32_t maskSets[][3] = {{0xFF0000, 0xFF00, 0}, {0xFF0000, 0xF0F0, 0xFF}, {0xFF0000, 0x1FF00, 0xFF}};
    for (const auto& masks : maskSets) {
        for (int i = 0; i < 3; ++i) kit::le::put32(&fields.info[40 + 4 * i], masks[i]);
        EXPECT_FALSE(kit::readDib(fields.bytes(), &out, &why));
        EXPECT_NE(why.find("bit fields"), std::string::npos) << why;
    }
    // The shifts 16, 8 and 0 give 0xFF0000, 0xFF00 and 0xFF, the usual order, which must be
    // accepted.
    for (int i = 0; i < 3; ++i) kit::le::put32(&fields.info[40 + 4 * i], 0xFFu << (16 - 8 * i));
    EXPECT_TRUE(kit::readDib(fields.bytes(), &out, &why)) << why;
    // 48 bytes have room for only two of the three masks.
    fields.info.resize(48);
    EXPECT_FALSE(kit::readDib(fields.bytes(), &out, &why));
    EXPECT_NE(why.find("bit fields are cut short"), std::string::npos) << why;

    // A 16-bit header with a 565 field set reads; one whose field passes 16 bits not.
    kit::DibParts sixteen;
    ASSERT_TRUE(kit::writeDib(testPicture(15), 24, &sixteen, &why));
    sixteen.info.resize(52);
    kit::le::put16(&sixteen.info[14], 16);
    kit::le::put32(&sixteen.info[16], 3);
    // As 16-bit pixels a row needs 12 bytes instead of 16. With the image size cleared the rows
    // decide, and the 48 bytes present cover the 36 needed.
    kit::le::put32(&sixteen.info[20], 0);
    // This mask reaches bit 16, one past the top of a 16-bit pixel; 0xF800 below is the same field
    // within it.
    kit::le::put32(&sixteen.info[40], 0x1F800);
    kit::le::put32(&sixteen.info[44], 0x7E0);
    kit::le::put32(&sixteen.info[48], 0x1F);
    EXPECT_FALSE(kit::readDib(sixteen.bytes(), &out, &why));
    kit::le::put32(&sixteen.info[40], 0xF800);
    EXPECT_TRUE(kit::readDib(sixteen.bytes(), &out, &why)) << why;
}

// Every shorter prefix of a good DIB or BMP file is refused: packed DIBs and
// files of our writer and of ImageMagick.
TEST(Dib, EveryTruncationIsRefused) {
    std::vector<Bytes> files;
    for (const char* name : kFixtures) files.push_back(readFile(fixture(std::string(name) + ".bmp")));
    for (int b : {1, 8, 24, 32}) {
        kit::DibParts dib;
        std::string why;
        ASSERT_TRUE(kit::writeDib(testPicture(2), b, &dib, &why));
        files.push_back(kit::bmpFile(dib));
        const Bytes packed = kit::packDib(dib);
        kit::Bitmap whole;
        // The whole buffer has to read first, or the refusals below would prove nothing about the
        // cuts.
        ASSERT_TRUE(kit::readDib(kit::packedDib(packed.data(), packed.size()), &whole, &why)) << why;
        for (std::size_t n = 0; n < packed.size(); ++n) {
            // The cut copy lives in its own buffer, so a read past it is caught.
            const Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n));
            kit::Bitmap out;
            ASSERT_FALSE(kit::readDib(kit::packedDib(cut.data(), cut.size()), &out, &why)) << b << " cut at " << n;
            EXPECT_FALSE(why.empty());
        }
        // A record's separate parts: header cut, bits cut.
        for (std::size_t n = 0; n < dib.info.size(); ++n) {
            const Bytes cut(dib.info.begin(), dib.info.begin() + static_cast<std::ptrdiff_t>(n));
            kit::Bitmap out;
            // A cut header that still holds the header and table is fine: a
            // 24- or 32-bit table entry is not used.
            const bool enough = n >= (b <= 8 ? dib.info.size() : 40u);
            // The four values are the pointer and size of the header part, then those of the bits.
            EXPECT_EQ(kit::readDib({cut.data(), cut.size(), dib.bits.data(), dib.bits.size()}, &out, &why), enough)
                << b << " header cut at " << n;
        }
        for (std::size_t n = 0; n < dib.bits.size(); ++n) {
            const Bytes cut(dib.bits.begin(), dib.bits.begin() + static_cast<std::ptrdiff_t>(n));
            kit::Bitmap out;
            // Even the loss of the last byte is refused, although at 24 bits it is just padding:
            // 15 bytes of pixels in a row of 16.
            EXPECT_FALSE(kit::readDib({dib.info.data(), dib.info.size(), cut.data(), cut.size()}, &out, &why))
                << b << " bits cut at " << n;
        }
    }
    for (const Bytes& file : files) {
        kit::Bitmap whole;
        std::string why;
        ASSERT_TRUE(readBmp(file, &whole, &why)) << why;
        for (std::size_t n = 0; n < file.size(); ++n) {
            const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
            kit::Bitmap out;
            ASSERT_FALSE(readBmp(cut, &out, &why)) << file.size() << "-byte file cut at " << n;
            EXPECT_FALSE(why.empty());
        }
    }
    // Bits offsets outside the file, and no BMP at all.
    Bytes file = files.front();
    std::string why;
    kit::Bitmap out;
    // Offset 10 of a BMP file holds the position of the pixel bits. One past the end of the file
    // is refused, and so is 20 below, which lies inside the headers.
    kit::le::put32(&file[10], static_cast<std::uint32_t>(file.size() + 1));
    EXPECT_FALSE(readBmp(file, &out, &why));
    kit::le::put32(&file[10], 20);
    EXPECT_FALSE(readBmp(file, &out, &why));
    file[0] = 'P';
    EXPECT_FALSE(readBmp(file, &out, &why));
    // The bad offset from above is still in place, so the signature has to be checked before it
    // for this reason to come out.
    EXPECT_EQ(why, "the file is no BMP file");
}

TEST(Dib, OurBmpFilesAreReadByImageMagick) {
    const char* identify = "/usr/bin/identify";
    const char* convert = "/usr/bin/convert";
    if (!haveTool(identify) || !haveTool(convert))
        GTEST_SKIP() << "ImageMagick's identify and convert are missing (Debian package imagemagick)";
    struct Case {
        int b;
        int colours;
    };
    for (const Case& c : {Case{1, 2}, Case{24, 15}, Case{32, 15}})
        for (bool topDown : {false, true}) {
            const kit::Bitmap picture = testPicture(c.colours);
            kit::DibParts dib;
            std::string why;
            ASSERT_TRUE(kit::writeDib(picture, c.b, &dib, &why, topDown));
            // Depth and direction are both in the name, as in written24t.bmp, so no two cases
            // share a file.
            const std::string path = tempPath("written" + std::to_string(c.b) + (topDown ? "t" : "b") + ".bmp");
            writeFile(path, kit::bmpFile(dib));
            // Error output is merged in, so a complaint by the tool fails the comparison and shows
            // in its message.
            const std::string info = run(std::string(identify) + " -format '%m %w %h' " + path + " 2>&1");
            // The height is 3 for top-down files too: the sign in the header gives only the
            // direction.
            EXPECT_EQ(info, "BMP3 5 3") << c.b;
            const Listing l = parseListing(run(std::string(convert) + " " + path + " txt:- 2>&1"));
            expectPixels(picture, l, "identify of " + std::to_string(c.b) + (topDown ? " top-down" : ""));
            std::remove(path.c_str());
        }
}

// GetDIBits gives a bitmap's DIB at its own depth, with the picture record's
// header sizes; SetDIBits puts the lines of a DIB back into a bitmap.
TEST(Dib, GetAndSetDIBitsCarryABitmapsPixels) {
    const kit::Bitmap picture = testPicture(15);
    kit::DibParts dib;
    std::string why;
    ASSERT_TRUE(kit::getDIBits(picture, &dib, &why)) << why;
    EXPECT_EQ(dib.info.size(), 44u);  // 32 bits per pixel: one table entry
    EXPECT_EQ(kit::le::u16(&dib.info[14]), 32);
    EXPECT_EQ(kit::le::u32(&dib.info[20]), 5u * 4 * 3);
    EXPECT_EQ(dib.bits.size(), 60u);

    kit::Bitmap back = kit::Bitmap::compatible(5, 3);
    ASSERT_TRUE(kit::setDIBits(back, 0, 3, dib.bytes(), &why)) << why;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            std::uint32_t a = 0, b = 0;
            picture.pixel(x, y, &a);
            back.pixel(x, y, &b);
            EXPECT_EQ(a, b) << x << "," << y;
        }

    // Scan lines 1 and 2 of the bottom-up DIB are rows 1 and 0; the bits
    // hold only those lines.
    kit::Bitmap part = kit::Bitmap::compatible(5, 3);
    const std::size_t stride = 20;
    kit::DibBytes lines = dib.bytes();
    lines.bits += stride;
    lines.bitsSize = 2 * stride;
    ASSERT_TRUE(kit::setDIBits(part, 1, 2, lines, &why)) << why;
    // Starts as 1 so that the 0 expected next must come from the bitmap.
    std::uint32_t c = 1;
    part.pixel(2, 2, &c);
    EXPECT_EQ(c, 0u) << "row 2 (scan line 0) was not given";
    std::uint32_t expected = 0;
    picture.pixel(2, 0, &expected);
    part.pixel(2, 0, &c);
    EXPECT_EQ(c, expected);

    // Bits shorter than the lines need, and a damaged header: refused,
    // the bitmap unchanged.
    lines.bitsSize = 2 * stride - 1;
    // One byte less than two full rows is already too little, even though the header itself is
    // good.
    EXPECT_FALSE(kit::setDIBits(part, 1, 2, lines, &why));
    EXPECT_NE(why.find("cut short"), std::string::npos) << why;
    Bytes info = dib.info;
    kit::le::put16(&info[14], 7);
    EXPECT_FALSE(kit::setDIBits(part, 0, 3, {info.data(), info.size(), dib.bits.data(), dib.bits.size()}, &why));
    // Row 2 is what the refused call for all three lines would have filled, so its black shows
    // that nothing was drawn.
    part.pixel(2, 2, &c);
    EXPECT_EQ(c, 0u);

    // A monochrome bitmap goes at 1 bit, colour table black and white, and
    // comes back into a monochrome bitmap as black and white.
    kit::Bitmap mono = kit::Bitmap::monochrome(9, 2);
    mono.setPixel(3, 1, 0xFFFFFF);
    ASSERT_TRUE(kit::getDIBits(mono, &dib, &why)) << why;
    EXPECT_EQ(dib.info.size(), 48u);
    EXPECT_EQ(Bytes(dib.info.begin() + 40, dib.info.end()), (Bytes{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
    kit::Bitmap monoBack = kit::Bitmap::monochrome(9, 2);
    ASSERT_TRUE(kit::setDIBits(monoBack, 0, 2, dib.bytes(), &why)) << why;
    // Compares the packed bits rather than colours, so the padding has to agree as well.
    EXPECT_EQ(monoBack.monochromeBits().bits, mono.monochromeBits().bits);
    // An empty bitmap has no size to put in a header, so it is refused.
    EXPECT_FALSE(kit::getDIBits(kit::Bitmap(), &dib, &why));
}

}  // namespace
