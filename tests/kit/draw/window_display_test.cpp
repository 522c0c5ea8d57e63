// The display of a window pane over its backing image, and the screen's
// information display.
#include <gtest/gtest.h>

#include "kit/draw/raster_display.h"
#include "kit/draw/syscolors.h"
#include "kit/qt/draw/raster_display.h"

namespace {

TEST(WindowDisplay, DrawsIntoThePanesImageInTheSystemColours) {
    // The overrides outlive this test unless cleared, hence the call at its end. Two different
    // values let the checks tell the text colour from the background.
    kit::setSysColorForTesting(kit::syscolor::window, 0xFFFFF0);
    kit::setSysColorForTesting(kit::syscolor::windowText, 0x101010);
    // The test and the display share this state, so the test can read what was drawn and later
    // swap the image under the display.
    auto pixels = std::make_shared<kit::Bitmap::State>();
    pixels->image = QImage(30, 20, QImage::Format_RGB32);
    pixels->image.fill(0xFF000000u);
    auto display = kit::qt::makeWindowDisplay(pixels);
    EXPECT_EQ(display->kind(), kit::displaykind::window);
    EXPECT_EQ(display->dpiX(), 96);
    EXPECT_EQ(display->textColor(), 0x101010u);
    EXPECT_EQ(display->backgroundColor(), 0xFFFFF0u);
    EXPECT_EQ(display->backgroundBrush(), kit::Brush::solid(0xFFFFF0));
    EXPECT_EQ(display->size(), (kit::Extent{30, 20}));
    // Until an update rectangle is set, it is the whole image.
    EXPECT_EQ(display->updateRect(), (kit::Rect{0, 0, 30, 20}));

    display->fillRect({0, 0, 30, 20}, display->backgroundBrush());
    // The mask drops the alpha byte that QImage reports with each pixel; (29,19) is the last pixel
    // of the 30 x 20 image.
    EXPECT_EQ(pixels->image.pixel(29, 19) & 0xFFFFFFu, 0xFFFFF0u);

    // The window gives the pane a larger image: the display follows.
    pixels->image = QImage(50, 40, QImage::Format_RGB32);
    pixels->image.fill(0xFF000000u);
    EXPECT_EQ(display->size(), (kit::Extent{50, 40}));
    display->setUpdateRect({10, 10, 20, 20});
    EXPECT_EQ(display->updateRect(), (kit::Rect{10, 10, 20, 20}));
    display->pushBrush(kit::Brush::solid(0x00FF00));
    display->pushPen(kit::Pen::null());
    display->rectangle(40, 30, 51, 41);
    // This pixel lies beyond the old 30 x 20 image, so the new one is being drawn into. It also
    // lies outside the update rectangle 10,10 to 20,20, which therefore does not clip drawing.
    EXPECT_EQ(pixels->image.pixel(49, 39) & 0xFFFFFFu, 0x00FF00u);

    // A bitmap display made from the window's display draws into its bitmap.
    kit::Bitmap cache = kit::Bitmap::compatible(8, 8);
    auto onCache = display->createBitmapDisplay(cache);
    ASSERT_NE(onCache, nullptr);
    EXPECT_EQ(onCache->kind(), kit::displaykind::bitmap);
    onCache->fillRect({0, 0, 8, 8}, kit::Brush::solid(0x0000FF));
    EXPECT_TRUE(display->bitBlt(0, 0, 8, 8, *onCache, 0, 0));
    // The new image was black here before, so the blue can only have come through the copy.
    EXPECT_EQ(pixels->image.pixel(7, 7) & 0xFFFFFFu, 0x0000FFu);
    kit::clearSysColorsForTesting();
}

TEST(WindowDisplay, TheScreensInformationDisplayMeasuresAndDrawsNothing) {
    auto screen = kit::RasterDisplay::screenInfo();
    EXPECT_EQ(screen->kind(), kit::displaykind::window);
    EXPECT_GT(screen->size().cx, 0);
    // Drawing reports success though there are no pixels behind it, so callers can run the same
    // drawing code; reading a pixel or copying from this display reports failure instead.
    EXPECT_TRUE(screen->rectangle(0, 0, 10, 10));
    EXPECT_TRUE(screen->textOut(0, 0, "abc"));
    kit::Color c = 0;
    EXPECT_FALSE(screen->pixel(1, 1, &c));
    EXPECT_EQ(screen->pixelStore(), nullptr);
    // Text can still be measured, which needs a font but no pixels.
    EXPECT_GT(screen->textExtent("abc").cx, 0);
    kit::Bitmap target(4, 4);
    kit::RasterDisplay onTarget(target);
    EXPECT_FALSE(onTarget.bitBlt(0, 0, 4, 4, *screen, 0, 0));  // nothing to copy from
}

}  // namespace
