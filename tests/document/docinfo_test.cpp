// The rendering information at screen and printer resolutions, and the
// date texts with a clock of the test's own.
#include <gtest/gtest.h>

#include "document/info/date.h"
#include "document/info/docinfo.h"
#include "kit/font.h"

// Checks unit conversion, font creation and date texts through plain values, with no editor or
// window. The qDocInfo tests set a resolution first, since the scale of 96 / 25.4 pixels a
// millimetre comes from it, then convert or create fonts. The qDate tests replace a clock shared
// by the whole class, so they put it back at their end.
TEST(DocInfo, MillimetresAndPixelsAt96Dpi) {
    qDocInfo info;
    info.setScreenDpi(96, 96);
    EXPECT_EQ(info.mmToPx({25.4, 0}).x, 96);
    info.viewLeft = 3;
    info.viewTop = 24;
    EXPECT_EQ(info.mmToPx({25.4, 25.4}), (qPxPoint{99, 120}));
    qMmPoint back = info.pxToMm({99, 120});
    // The way back gives the pixel's middle, hence half a pixel more than the 25.4 mm that went
    // in.
    EXPECT_DOUBLE_EQ(back.x, 25.4 + 0.5 / (96 / 25.4));
    info.scrollOffsetY = 10;
    // The scroll offset comes off before scaling: 35.4 - 10 = 25.4 mm, 96 pixels, plus viewTop 24
    // gives 120.
    EXPECT_EQ(info.rectToPx({0, 10, 25.4, 35.4}), (qPxRect{3, 24, 99, 120}));
    const double tenPixels = 10 / (96 / 25.4);
    EXPECT_DOUBLE_EQ(info.snapToDevice(tenPixels), tenPixels);
    // Snapping goes up, not to the nearest: 10.04 pixels become 11.
    EXPECT_DOUBLE_EQ(info.snapToDevice(tenPixels + 0.01), 11 / (96 / 25.4));
    EXPECT_EQ(info.flag, 1u);
    EXPECT_EQ(info.currentFont, -1);
    EXPECT_EQ(info.fontTable.maximum(), 1024);
}

TEST(DocInfo, FontsAt600DpiAndOnTheScreen) {
    qDocInfo info;
    info.setScreenDpi(96, 96);
    info.setPrinterDpi(qDocInfo::kReferenceDpi, qDocInfo::kReferenceDpi);
    info.fontTable.addFont("Liberation Serif", 0);
    auto printer = info.createFont({1, 0, 12}, 0, true);
    ASSERT_TRUE(printer);
    // 12 points at 600 dpi are 12 * 600 / 72 = 100 pixels, held as a negative height.
    EXPECT_EQ(printer->request().height, -100);
    EXPECT_EQ(printer->request().weight, 700);
    EXPECT_EQ(printer->request().face, "Liberation Serif");
    auto screen = info.createFont({6, -3, 12}, 900, false);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->request().height, -16);
    EXPECT_TRUE(screen->request().italic);
    EXPECT_TRUE(screen->request().underline);
    EXPECT_EQ(screen->request().weight, 400);
    EXPECT_EQ(screen->request().escapement, 900);
    auto none = info.createFont({0, 0, 0}, 0, false);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->request().height, 0);
}

TEST(Date, SixFormatsWithEnglishNames) {
    // Day, month counted from 0, and years since 1900: 13 December 2026.
    qCalendarDay day{13, 11, 126};
    qDate::setClock([&] { return day; });
    qDate date;
    EXPECT_STREQ(date.getFormatted(1), "12/13/26");
    EXPECT_STREQ(date.getFormatted(2), "13/12/26");
    EXPECT_STREQ(date.getFormatted(3), "13-Dec-26");
    EXPECT_STREQ(date.getFormatted(4), "13 December, 2026");
    EXPECT_STREQ(date.getFormatted(5), "December 13, 2026");
    EXPECT_STREQ(date.getFormatted(6), "December 2026");
    EXPECT_STREQ(date.getFormatted(0), "12/13/26");
    EXPECT_EQ(date.getFormatted(7), nullptr);
    EXPECT_EQ(date.getFormatted(-1), nullptr);
    day = {5, 0, 126};
    EXPECT_STREQ(date.getFormatted(1), "1/5/26");
    EXPECT_STREQ(date.getFormatted(3), "5-Jan-26");
    day = {1, 8, 100};
    EXPECT_STREQ(date.getFormatted(4), "1 September, 2000");  // the longest name
    // The year is taken modulo 100 and not padded, so 2000 gives a single 0.
    EXPECT_STREQ(date.getFormatted(1), "9/1/0");
    // The clock refers to the local day, so it must go before the test returns.
    qDate::setClock(nullptr);
}

TEST(Date, RebuiltOnlyWhenTheDayChanges) {
    qCalendarDay day{28, 1, 124};
    qDate::setClock([&] { return day; });
    qDate date;
    // This first call builds the day's texts, so the count read next already includes them.
    date.getFormatted(1);
    const int before = qDate::builds();
    const char* first = date.getFormatted(2);
    EXPECT_EQ(date.getFormatted(2), first);
    EXPECT_EQ(qDate::builds(), before);
    day = {29, 1, 124};  // after midnight
    EXPECT_STREQ(date.getFormatted(2), "29/2/24");
    EXPECT_EQ(qDate::builds(), before + 1);
    qDate::setClock(nullptr);
}
