// The font sample on the raster display: its pixel height rule, the text
// centred for a small font and set on the pane's bottom for a tall one, a
// face that is not installed still drawing, and a font that cannot be made
// leaving the old one.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "app/services/appglobals.h"
#include "app/choosers/fontsample.h"
#include "tests/kit/host_dialog.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "kit/fonts/facelist.h"
#include "kit/draw/raster_display.h"

namespace {

using kittest::HostDialog;
using kittest::settle;

// The ink of a picture: the box of the pixels that are not white.
struct Ink {
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inclusive
    bool any() const { return right >= left; }
};

Ink inkOf(const kit::Display& d, int width, int height) {
    Ink ink;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            kit::Color c = 0xFFFFFF;
            d.pixel(x, y, &c);
            if ((c & 0xFFFFFF) == 0xFFFFFF) continue;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

// The sample text drawn at (0, 0) with `font` on a bitmap of its own: the
// reference the pane's picture is held against, with its extent and metrics.
struct Reference {
    Ink ink;
    kit::Extent extent;
    kit::TextMetrics metrics;
};

Reference referenceOf(const kit::Font& font) {
    kit::Bitmap bitmap(1200, 300, 0xFFFFFF);
    kit::RasterDisplay d(bitmap);
    d.pushFont(&font);
    d.setBackgroundMode(kit::bkmode::transparent);
    Reference r;
    r.extent = d.textExtent(qFontSamplePane::sampleText);
    r.metrics = d.textMetrics();
    d.textOut(0, 0, qFontSamplePane::sampleText);
    r.ink = inkOf(d, 1200, 300);
    d.popFont();
    return r;
}

class FontSample : public kittest::FrameTest {
protected:
    void SetUp() override {
        kittest::FrameTest::SetUp();
        saved_ = theFontNameList;
        theFontNameList = &faces_;
    }
    void TearDown() override {
        theFontNameList = saved_;
        kit::failFontCreationForTesting(false);
        kittest::FrameTest::TearDown();
    }

    kit::FaceList faces_{{"Liberation Sans", "Liberation Serif", "No Such Face Here"}};

private:
    kit::FaceList* saved_ = nullptr;
};

TEST_F(FontSample, ThePixelHeightIsThePointsAtTheDevicesResolutionRounded) {
    struct Case {
        int sizePosition;
        int dpi;
        int pixels;
    };
    const Case cases[] = {
        {8, 96, 16},    // 12 points
        {6, 96, 13},    // 10 points: 13.33
        {5, 96, 12},    // 9 points: exactly 12
        {0, 96, 5},     // 4 points: 5.33
        {1, 96, 7},     // 5 points: 6.67
        {8, 600, 100},  // 12 points on the reference printer
        {123, 72, 127},
        // Outside the list: its first size, 4 points.
        {124, 96, 5},
        {-1, 96, 5},
        {INT_MAX, 96, 5},
        {INT_MIN, 96, 5},
        // A resolution past all reason holds at the largest height.
        {123, INT_MAX, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qFontSamplePane::pixelHeight(c.sizePosition, c.dpi), c.pixels) << c.sizePosition << " " << c.dpi;
}

TEST_F(FontSample, ASmallFontIsCentredInThePane) {
    HostDialog host;
    qFontSamplePane pane(host);
    pane.move(10, 10, 240, 70);
    pane.show();
    host.showNow();
    ASSERT_TRUE(pane.setSampleFont(0, 8, false, false, false));  // 12 points
    ASSERT_EQ(pane.sampleFont()->matchedFace(), "Liberation Sans");
    pane.setSampleColor(0xC00000);
    pane.update();
    const Reference ref = referenceOf(*pane.sampleFont());
    ASSERT_TRUE(ref.ink.any());
    const Ink ink = inkOf(pane.display(), 240, 70);
    ASSERT_TRUE(ink.any());
    const int x = (240 - ref.extent.cx) / 2, y = (70 - ref.extent.cy) / 2;
    EXPECT_EQ(ink.left, ref.ink.left + x);
    EXPECT_EQ(ink.right, ref.ink.right + x);
    EXPECT_EQ(ink.top, ref.ink.top + y);
    EXPECT_EQ(ink.bottom, ref.ink.bottom + y);
    // The text is in the chosen colour.
    kit::Color darkest = 0xFFFFFF;
    for (int px = ink.left; px <= ink.right; ++px) {
        kit::Color c = 0xFFFFFF;
        pane.display().pixel(px, (ink.top + ink.bottom) / 2, &c);
        if (kit::redOf(c) + kit::greenOf(c) < kit::redOf(darkest) + kit::greenOf(darkest)) darkest = c;
    }
    EXPECT_GT(kit::redOf(darkest), 150);
    EXPECT_LT(kit::greenOf(darkest), 60);
}

TEST_F(FontSample, ATextTallerThanThePaneStandsOnItsBottomFromTheLeftEdge) {
    HostDialog host;
    qFontSamplePane pane(host);
    pane.move(10, 10, 200, 30);
    pane.show();
    host.showNow();
    ASSERT_TRUE(pane.setSampleFont(1, 68, true, false, false));  // 72 points bold: 96 pixels
    pane.update();
    const Reference ref = referenceOf(*pane.sampleFont());
    ASSERT_GT(ref.extent.cx, 200);  // wider than the pane: from its left edge
    const int y = 30 - 1 - ref.metrics.ascent;
    ASSERT_LT(y + ref.metrics.internalLeading, 0);
    const Ink ink = inkOf(pane.display(), 200, 30);
    ASSERT_TRUE(ink.any());
    EXPECT_EQ(ink.left, ref.ink.left);
    EXPECT_EQ(ink.bottom, std::min(ref.ink.bottom + y, 29));
    EXPECT_EQ(ink.top, 0);
}

TEST_F(FontSample, AFaceThatIsNotInstalledStillDrawsAndAFailedFontKeepsTheOld) {
    HostDialog host;
    qFontSamplePane pane(host);
    pane.move(10, 10, 240, 70);
    pane.show();
    host.showNow();
    ASSERT_TRUE(pane.setSampleFont(2, 10, false, true, true));
    EXPECT_EQ(pane.sampleFont()->request().face, "No Such Face Here");
    EXPECT_TRUE(pane.sampleFont()->request().italic);
    EXPECT_TRUE(pane.sampleFont()->request().underline);
    pane.update();
    EXPECT_TRUE(inkOf(pane.display(), 240, 70).any());

    // A face position past the list: the default face draws.
    ASSERT_TRUE(pane.setSampleFont(77, 10, false, false, false));
    const kit::Font* kept = pane.sampleFont();
    kit::failFontCreationForTesting(true);
    EXPECT_FALSE(pane.setSampleFont(0, 20, true, false, false));
    EXPECT_EQ(pane.sampleFont(), kept);
    kit::failFontCreationForTesting(false);
    pane.invalidate();
    pane.update();
    EXPECT_TRUE(inkOf(pane.display(), 240, 70).any());
}

}  // namespace
