/*
 * Checks how qFixBitmap swaps the standard button greys and white of a bitmap for the system
 * button colours, and how loadSysColorBitmap does so for a resource. Each test sets the button
 * colours first, since the swap happens in the constructor or during the load, then compares
 * pixels read back row by row. The face colour to look for comes from a marker resource and is
 * remembered between calls, so the fixture clears that memory around each test.
 */
#include "core/draw/fixbitmap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "kit/draw/syscolors.h"
#include "kit/window/resources.h"

namespace {

constexpr std::uint32_t kLightGrey = 0xC0C0C0, kGrey = 0x808080, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr std::uint32_t kRed = 0xFF0000;

// A one-row 24-bit BMP file, written field by field after the BMP layout.
std::vector<unsigned char> bmpRow(const std::vector<std::uint32_t>& pixels) {
    // Rows are padded to a multiple of four bytes: one pixel takes 3 bytes and becomes 4, two take
    // 6 and become 8, four take 12 and stay 12.
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(pixels.size()) * 3 + 3) & ~3u;
    std::vector<unsigned char> b;
    // Writes the low byte first, as BMP fields are little-endian; u32 builds on it, low half
    // first.
    auto u16 = [&](std::uint32_t v) { b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)}); };
    auto u32 = [&](std::uint32_t v) { u16(v & 0xFFFF); u16(v >> 16); };
    b.push_back('B');
    b.push_back('M');
    // Pixel data starts at 54, after the 14-byte file header and the 40-byte info header.
    u32(54 + rowBytes); u32(0); u32(54);
    u32(40); u32(static_cast<std::uint32_t>(pixels.size())); u32(1); u16(1); u16(24);
    u32(0); u32(rowBytes); u32(2835); u32(2835); u32(0); u32(0);
    // Low byte first gives the blue, green, red order of 24-bit BMP pixels from a 0xRRGGBB value.
    for (std::uint32_t p : pixels) b.insert(b.end(), {static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 8), static_cast<unsigned char>(p >> 16)});
    // Fills the row padding with zeros, so a one-pixel file ends at 58 bytes, matching the size in
    // its header.
    b.resize(54 + rowBytes, 0);
    return b;
}

std::vector<std::uint32_t> pixelsOf(const kit::Bitmap& bitmap) {
    std::vector<std::uint32_t> result;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            // A pixel that the read leaves unwritten shows up as 0xDEAD, which none of the
            // expected lists contain.
            std::uint32_t p = 0xDEAD;
            bitmap.pixel(x, y, &p);
            result.push_back(p);
        }
    return result;
}

class FixBitmap : public ::testing::Test {
protected:
    // Without a registered marker and a remembered reference, kLightGrey is the face colour that
    // gets replaced.
    void SetUp() override {
        kit::unregisterBitmapResource(kRulerMarkerBitmap);
        forgetFixBitmapReference();
    }
    // System colours, resources and the reference outlive the fixture object, so whatever a test
    // changed is undone here.
    void TearDown() override {
        kit::clearSysColorsForTesting();
        kit::unregisterBitmapResource(kRulerMarkerBitmap);
        kit::unregisterBitmapResource(700);
        forgetFixBitmapReference();
    }
    static void setButtonColors(std::uint32_t face, std::uint32_t shadow, std::uint32_t highlight) {
        kit::setSysColorForTesting(kit::syscolor::buttonFace, face);
        kit::setSysColorForTesting(kit::syscolor::buttonShadow, shadow);
        kit::setSysColorForTesting(kit::syscolor::buttonHighlight, highlight);
    }
    // Two rows of the button greys, black, a glyph colour and a near grey;
    // the second row is shifted by one.
    static kit::Bitmap button() {
        kit::Bitmap bitmap(6, 2, kBlack);
        const std::uint32_t row[] = {kLightGrey, kGrey, kWhite, kBlack, kRed, 0xC0C0C1};
        // Row 1 starts at kGrey and wraps round to kLightGrey at x = 5.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 6; ++x) bitmap.setPixel(x, y, row[(x + y) % 6]);
        return bitmap;
    }
};

TEST_F(FixBitmap, StandardButtonColoursLeaveTheBitmapAlone) {
    setButtonColors(kLightGrey, kGrey, kWhite);
    kit::Bitmap bitmap = button();
    const auto before = pixelsOf(bitmap);
    qFixBitmap fix(&bitmap);
    EXPECT_EQ(pixelsOf(bitmap), before);
}

TEST_F(FixBitmap, ButtonGreysTakeTheSystemColoursAndOtherPixelsStay) {
    const std::uint32_t face = 0x203040, shadow = 0x101010, highlight = 0xE0E0FF;
    setButtonColors(face, shadow, highlight);
    kit::Bitmap bitmap = button();
    qFixBitmap fix(&bitmap);
    EXPECT_EQ(pixelsOf(bitmap), (std::vector<std::uint32_t>{face, shadow, highlight, kBlack, kRed, 0xC0C0C1,
                                                             shadow, highlight, kBlack, kRed, 0xC0C0C1, face}));

    // Only the face differs: white and grey pixels are rewritten to the same colours.
    setButtonColors(0x404040, kGrey, kWhite);
    kit::Bitmap again = button();
    qFixBitmap fixAgain(&again);
    EXPECT_EQ(pixelsOf(again)[0], 0x404040u);
    EXPECT_EQ(pixelsOf(again)[1], kGrey);

    kit::Bitmap empty;
    qFixBitmap nothing(&empty);
    // An empty bitmap and a null pointer must both be accepted; the test passes here by getting
    // through the constructors.
    qFixBitmap none(nullptr);
}

TEST_F(FixBitmap, TheReferenceFaceIsTheMarkerResourcesFirstPixelReadOnce) {
    const auto marker = bmpRow({0xC8C8C8, kGrey});
    kit::registerBitmapResource(kRulerMarkerBitmap, marker.data(), marker.size());
    setButtonColors(0x102030, kGrey, kWhite);
    kit::Bitmap bitmap(3, 1, kBlack);
    bitmap.setPixel(0, 0, 0xC8C8C8);
    // With the marker's 0xC8C8C8 as reference, the usual light grey is an ordinary colour and
    // stays.
    bitmap.setPixel(1, 0, kLightGrey);
    qFixBitmap fix(&bitmap);
    EXPECT_EQ(pixelsOf(bitmap), (std::vector<std::uint32_t>{0x102030, kLightGrey, kBlack}));

    // Kept for the run: a changed resource is not read again.
    const auto other = bmpRow({0x0000FF});
    kit::registerBitmapResource(kRulerMarkerBitmap, other.data(), other.size());
    // 0xC8C8C8 still turning into the face colour shows that the first marker's value is in use,
    // not 0x0000FF.
    kit::Bitmap second(1, 1, 0xC8C8C8);
    qFixBitmap fixSecond(&second);
    EXPECT_EQ(pixelsOf(second)[0], 0x102030u);

    // A marker that reads black cannot serve; the light grey itself does.
    const auto black = bmpRow({kBlack});
    kit::registerBitmapResource(kRulerMarkerBitmap, black.data(), black.size());
    // Needed for the black marker to be read at all; otherwise 0xC8C8C8 would remain the reference
    // and the light grey pixel would stay unchanged.
    forgetFixBitmapReference();
    kit::Bitmap third(1, 1, kLightGrey);
    qFixBitmap fixThird(&third);
    EXPECT_EQ(pixelsOf(third)[0], 0x102030u);
}

TEST_F(FixBitmap, LoadSysColorBitmapRecoloursANewBitmapFromTheResources) {
    // Must come before the registration below: an id with no resource gives null.
    EXPECT_EQ(loadSysColorBitmap(700), nullptr);
    const auto bytes = bmpRow({kLightGrey, kGrey, kWhite, kRed});
    kit::registerBitmapResource(700, bytes.data(), bytes.size());
    setButtonColors(0x303030, 0x000080, 0xFFFF00);
    const auto bitmap = loadSysColorBitmap(700);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(pixelsOf(*bitmap), (std::vector<std::uint32_t>{0x303030, 0x000080, 0xFFFF00, kRed}));
}

}  // namespace
