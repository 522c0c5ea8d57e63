// The rendering information at screen and printer resolutions, and the
// date texts with a clock of the test's own.
#include <gtest/gtest.h>

#include "document/info/date.h"
#include "document/info/docinfo.h"
#include "kit/fonts/font.h"

TEST(DocInfo, MillimetresAndPixelsAt96Dpi) {
    qDocInfo info;
    info.setScreenDpi(96, 96);
    // The view origin is still 0 here, so one inch gives the 96 pixels of the scale alone.
    EXPECT_EQ(info.mmToPx({25.4, 0}).x, 96);
    info.viewLeft = 3;
    info.viewTop = 24;
    EXPECT_EQ(info.mmToPx({25.4, 25.4}), (qPxPoint{99, 120}));
    // The way back takes off the view origin and aims at the middle of the pixel: 99 - 3 = 96
    // pixels are 25.4 mm, plus half a pixel.
    qMmPoint back = info.pxToMm({99, 120});
    EXPECT_DOUBLE_EQ(back.x, 25.4 + 0.5 / (96 / 25.4));
    // The scroll offset is in millimetres and comes off before scaling: the top, 10 - 10 = 0 mm,
    // lands on viewTop 24, the bottom, 25.4 mm, on 96 + 24 = 120.
    info.scrollOffsetY = 10;
    EXPECT_EQ(info.rectToPx({0, 10, 25.4, 35.4}), (qPxRect{3, 24, 99, 120}));
    // Snapping rounds up to whole pixels, yet a length already on a pixel must stay: 10 pixels
    // remain 10, and 0.01 mm more gives 11.
    const double tenPixels = 10 / (96 / 25.4);
    EXPECT_DOUBLE_EQ(info.snapToDevice(tenPixels), tenPixels);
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
    // Style bits, an index into the font table, and a size in points. Style 1 is bold; the height
    // is negative, 12 * 600 / 72 = 100 dots.
    auto printer = info.createFont({1, 0, 12}, 0, true);
    ASSERT_TRUE(printer);
    EXPECT_EQ(printer->request().height, -100);
    EXPECT_EQ(printer->request().weight, 700);
    EXPECT_EQ(printer->request().face, "Liberation Serif");
    // Style 6 joins the bits for italic and underline. The index -3 names no entry of the table,
    // yet a font must still come back.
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

TEST(DocInfo, ObjectFontsAreRealisedOncePerDescription) {
    qDocInfo info;
    info.setScreenDpi(96, 96);
    info.setPrinterDpi(qDocInfo::kReferenceDpi, qDocInfo::kReferenceDpi);
    info.fontTable.addFont("Liberation Serif", 0);
    info.fontTable.addFont("Liberation Sans", 0);
    const qObjectFontSpec times{0, 0, 10};
    const auto first = info.createFont(times, 0, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(info.objectFonts.realised(), 1);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(info.createFont(times, 0, false), first);
    EXPECT_EQ(info.objectFonts.realised(), 1);

    // Each change of the description makes a font of its own: style, size,
    // face, escapement, the printer's scale, and the screen's.
    const auto bold = info.createFont({1, 0, 10}, 0, false);
    const auto larger = info.createFont({0, 0, 12}, 0, false);
    const auto sans = info.createFont({0, 1, 10}, 0, false);
    const auto turned = info.createFont(times, 900, false);
    const auto printer = info.createFont(times, 0, true);
    EXPECT_EQ(info.objectFonts.realised(), 6);
    EXPECT_EQ(bold->request().weight, 700);
    EXPECT_EQ(larger->request().height, -16);
    EXPECT_EQ(sans->request().face, "Liberation Sans");
    EXPECT_EQ(turned->request().escapement, 900);
    EXPECT_EQ(printer->request().height, -83);
    info.setScreenDpi(120, 120);
    const auto finer = info.createFont(times, 0, false);
    // Heights go to the nearest pixel: 10 * 120 / 72 = 16.67 gives 17, where 96 dpi turned 13.33
    // into 13.
    EXPECT_EQ(finer->request().height, -17);
    EXPECT_EQ(info.objectFonts.realised(), 7);
    // A change of resolution discards nothing: back at the old scale, the old description finds
    // its first font again.
    info.setScreenDpi(96, 96);
    EXPECT_EQ(info.createFont(times, 0, false), first);

    // A font that the cache drops lives on with whoever still holds it.
    for (int size = 20; size < 20 + qObjectFontCache::kCapacity; ++size)
        info.createFont({0, 0, static_cast<std::int8_t>(size)}, 0, false);
    EXPECT_EQ(info.objectFonts.count(), qObjectFontCache::kCapacity);
    EXPECT_EQ(first->request().height, -13);
    // Because first keeps the dropped font alive, a new font cannot take its address, so unequal
    // pointers prove that another was made.
    EXPECT_NE(info.createFont(times, 0, false), first);
}

TEST(Date, SixFormatsWithEnglishNames) {
    // Months count from 0 and years from 1900, so this is 13 December 2026. The clock captures the
    // variable by reference: assigning to it moves the date.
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
    // The year is taken modulo 100 and not padded, so 2000 shows as a single 0.
    EXPECT_STREQ(date.getFormatted(1), "9/1/0");
    // The clock is static and would outlive the test, while its lambda refers to a local variable.
    qDate::setClock(nullptr);
}

TEST(Date, RebuiltOnlyWhenTheDayChanges) {
    qCalendarDay day{28, 1, 124};
    qDate::setClock([&] { return day; });
    qDate date;
    date.getFormatted(1);
    // The counter is shared by the whole test program, so only its growth is compared. Format 1
    // has already built the texts; asking for format 2 must not build them again.
    const int before = qDate::builds();
    const char* first = date.getFormatted(2);
    EXPECT_EQ(date.getFormatted(2), first);
    EXPECT_EQ(qDate::builds(), before);
    day = {29, 1, 124};  // after midnight
    EXPECT_STREQ(date.getFormatted(2), "29/2/24");
    EXPECT_EQ(qDate::builds(), before + 1);
    qDate::setClock(nullptr);
}
