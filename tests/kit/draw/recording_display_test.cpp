// The display state every display keeps (stacks, colours, modes, clip,
// mapping, saved states), seen through the recording display, and the
// recording display's own metrics and log.
#include "kit/draw/recording_display.h"

#include <gtest/gtest.h>

#include <memory>

#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "kit/test_fonts.h"

namespace {

using kit::Brush;
using kit::Pen;

// Checks the state that a display keeps and the text log of kit::RecordingDisplay, which writes
// drawing calls down as lines. The first tests change pens, brushes, fonts, colours, modes, clip
// and mapping, and then look at what pops, setters and restores give back. The later ones check
// the fixed font measures, the log of a whole scene, and the recording display's use in place of
// the screen's. Many setters return the value they replaced, so a single call checks both the old
// state and the change.
TEST(DisplayState, StacksGiveBackWhatTheyReplaced) {
    kit::RecordingDisplay d;
    const Pen black = Pen::stock(kit::stock::blackPen);
    EXPECT_EQ(d.currentPen(), black);
    EXPECT_EQ(d.currentBrush(), Brush::stock(kit::stock::whiteBrush));
    EXPECT_EQ(d.currentFont(), kit::stockFont(kit::stock::deviceDefaultFont, 96));

    const Pen a = Pen::solid(0xFF0000, 2), b = Pen::solid(0x00FF00), c = Pen::null();
    d.pushPen(a);
    d.pushPen(b);
    // Replacing swaps the top of the stack and returns what was there, so the depth stays at two:
    // the pops below yield c, then a, and b never comes back.
    EXPECT_EQ(d.replacePen(c), b);
    EXPECT_EQ(d.currentPen(), c);
    EXPECT_EQ(d.popPen(), c);
    EXPECT_EQ(d.popPen(), a);
    EXPECT_EQ(d.popPen(), std::nullopt);  // the default stays
    EXPECT_EQ(d.currentPen(), black);
    // With nothing pushed, replacing changes the bottom entry itself, so black is no longer what
    // remains under later pushes.
    EXPECT_EQ(d.replacePen(a), black);  // the default itself can be replaced
    EXPECT_EQ(d.currentPen(), a);

    const Brush hatched = Brush::hatched(kit::hatch::cross, 0x0000FF), solid = Brush::solid(0x123456);
    d.pushBrush(hatched);
    EXPECT_EQ(d.replaceBrush(solid), hatched);
    EXPECT_EQ(d.popBrush(), solid);
    EXPECT_EQ(d.popBrush(), std::nullopt);

    auto f1 = makeFont("Arial", -20), f2 = makeFont("Times New Roman", 12);
    d.pushFont(f1.get());
    EXPECT_EQ(d.replaceFont(f2.get()), f1.get());
    // The null result means refusal, not a missing earlier font: f2 is still on top, as the next
    // pop shows.
    EXPECT_EQ(d.replaceFont(nullptr), nullptr);  // a null font is not taken
    EXPECT_EQ(d.popFont(), f2.get());
    EXPECT_EQ(d.popFont(), nullptr);
    d.pushFont(nullptr);
    EXPECT_EQ(d.currentFont(), kit::stockFont(kit::stock::deviceDefaultFont, 96));

    EXPECT_EQ(d.setTextColor(0x112233), 0x000000u);
    EXPECT_EQ(d.setTextColor(0x445566), 0x112233u);
    EXPECT_EQ(d.setBackgroundColor(0x000080), 0xFFFFFFu);
    EXPECT_EQ(d.setBackgroundMode(kit::bkmode::transparent), kit::bkmode::opaque);
    // Zero stands for refusal and is no valid mode, so a caller can tell it from a returned old
    // mode. The mode in force stays as it was.
    EXPECT_EQ(d.setBackgroundMode(7), 0);  // refused
    EXPECT_EQ(d.backgroundMode(), kit::bkmode::transparent);
    EXPECT_EQ(d.setRop2(kit::rop2::copyPen), kit::rop2::copyPen);
    EXPECT_EQ(d.setRop2(6), 0);
    EXPECT_EQ(d.setPolyFillMode(kit::polyfill::winding), kit::polyfill::alternate);
    EXPECT_EQ(d.setBackgroundBrush(Brush::solid(0xC0C0C0)), Brush::solid(0xFFFFFF));
}

// Saves twice with changes after each, then restores once by a relative and once by an absolute
// number.
TEST(DisplayState, NestedSavesRestoreClipToolsColoursModesAndMapping) {
    kit::RecordingDisplay d(kit::displaykind::window, 96, 200, 100);
    auto font = makeFont("Arial", -20);
    EXPECT_EQ(d.clipBox(), (kit::Rect{0, 0, 200, 100}));
    EXPECT_EQ(d.clipRegion(), nullptr);

    d.pushPen(Pen::solid(0xFF0000, 3));
    d.setTextColor(0x0000FF);
    d.intersectClipRect(10, 10, 150, 90);
    d.moveTo(5, 6);
    // Saves are numbered from 1, and the number can be handed to restoreState() later.
    EXPECT_EQ(d.saveState(), 1);

    d.pushPen(Pen::null());
    d.pushBrush(Brush::hatched(kit::hatch::rising, 0));
    d.pushFont(font.get());
    d.setTextColor(0x00FF00);
    d.setBackgroundColor(0x808080);
    d.setBackgroundMode(kit::bkmode::transparent);
    d.setPolyFillMode(kit::polyfill::winding);
    // The result describes the new clip: 2 for a single rectangle, against 1 for an empty clip
    // below. The call is made before the mapping is set, so its units are pixels.
    EXPECT_EQ(d.intersectClipRect(20, 0, 40, 200), 2);
    d.setMapMode(kit::mapmode::anisotropic);
    d.setWindowExt(1, 1);
    d.setViewportExt(2, 2);
    d.moveTo(7, 8);
    EXPECT_EQ(d.saveState(), 2);

    kit::Region none;
    EXPECT_EQ(d.selectClipRegion(&none), 1);  // an empty clip
    EXPECT_TRUE(d.clipBox().isEmpty());
    d.popPen();
    d.setTextColor(0xFFFFFF);

    // A negative number counts back from the latest save. The pen popped since then returns as
    // well, so the stacks are saved and not just their top entries.
    EXPECT_TRUE(d.restoreState(-1));  // back to the second save
    EXPECT_EQ(d.currentPen(), Pen::null());
    EXPECT_EQ(d.textColor(), 0x00FF00u);
    EXPECT_EQ(d.clipBox(), (kit::Rect{10, 5, 20, 45}));  // device 20..40 x 10..90 at twice the scale
    EXPECT_EQ(d.mapMode(), kit::mapmode::anisotropic);

    EXPECT_TRUE(d.restoreState(1));  // back to the first, dropping the second
    // Restoring save 1 used up both saves, so neither a relative nor an absolute number finds one
    // now.
    EXPECT_FALSE(d.restoreState(-1));
    EXPECT_FALSE(d.restoreState(2));
    EXPECT_EQ(d.currentPen(), Pen::solid(0xFF0000, 3));
    EXPECT_EQ(d.currentBrush(), Brush::solid(0xFFFFFF));
    EXPECT_EQ(d.currentFont(), kit::stockFont(kit::stock::deviceDefaultFont, 96));
    EXPECT_EQ(d.textColor(), 0x0000FFu);
    EXPECT_EQ(d.backgroundColor(), 0xFFFFFFu);
    EXPECT_EQ(d.backgroundMode(), kit::bkmode::opaque);
    EXPECT_EQ(d.polyFillMode(), kit::polyfill::alternate);
    EXPECT_EQ(d.clipBox(), (kit::Rect{10, 10, 150, 90}));
    EXPECT_EQ(d.mapMode(), kit::mapmode::text);
    // The current position belongs to the saved state too; the later moveTo(7, 8) is undone.
    EXPECT_EQ(d.position(), (kit::Point{5, 6}));
    EXPECT_EQ(d.toDevice({3, 4}), (kit::Point{3, 4}));
}

TEST(DisplayState, MappingModesMapLogicalUnitsToPixels) {
    // In this mode a unit is a tenth of a millimetre and y grows upwards. At 600 dots an inch, 254
    // units, or 25.4 mm, make 600 pixels.
    kit::RecordingDisplay d(kit::displaykind::printer, 600, 4960, 7016);
    EXPECT_EQ(d.setMapMode(kit::mapmode::loMetric), kit::mapmode::text);
    EXPECT_EQ(d.toDevice({254, -254}), (kit::Point{600, 600}));  // an inch right and down
    EXPECT_EQ(d.toLogical({600, 600}), (kit::Point{254, -254}));
    EXPECT_EQ(d.widthToDevice(10), 24);  // 23.6
    d.setMapMode(kit::mapmode::anisotropic);
    d.setWindowOrg(100, 100);
    d.setWindowExt(1000, 500);
    d.setViewportOrg(10, 20);
    d.setViewportExt(300, -300);
    EXPECT_EQ(d.toDevice({100, 100}), (kit::Point{10, 20}));
    // x is (1100 - 100) * 300 / 1000 + 10 = 310, and y is (600 - 100) * -300 / 500 + 20 = -280.
    // The negative extent flips the y axis.
    EXPECT_EQ(d.toDevice({1100, 600}), (kit::Point{310, -280}));
    EXPECT_EQ(d.toDevice({105, 100}), (kit::Point{12, 20}));  // 1.5 rounds away from zero
    d.setMapMode(kit::mapmode::isotropic);  // keeps the extents, one scale for both axes
    // The axes had scales of 0.3 and 0.6, and both now take the smaller. y becomes 500 * -0.3 + 20
    // = -130, its direction kept.
    EXPECT_EQ(d.toDevice({1100, 600}), (kit::Point{310, -130}));
    // A zero extent would mean dividing by zero; the call returns the extents still in force.
    EXPECT_EQ(d.setWindowExt(0, 5), (kit::Extent{1000, 500}));  // refused
    d.setMapMode(kit::mapmode::text);
    EXPECT_EQ(d.setWindowExt(3, 3), (kit::Extent{1, 1}));  // ignored in the text mode
    EXPECT_EQ(d.windowExt(), (kit::Extent{1, 1}));
    EXPECT_EQ(d.toDevice({5, 5}), (kit::Point{5 - 100 + 10, 5 - 100 + 20}));  // the origins still count
}

TEST(RecordingDisplay, MeasuresWithItsFixedMetrics) {
    kit::RecordingDisplay d;
    const kit::TextMetrics base = d.textMetrics();  // the default font: a cell of 16, E = 14
    // The cell of 16 less the internal leading of 2 is the E of 14, and the average width is half
    // of that.
    EXPECT_EQ(base, (kit::TextMetrics{16, 13, 3, 2, 1, 7, 0}));

    auto em20 = makeFont("Arial", -20);
    d.pushFont(em20.get());
    const kit::TextMetrics m = d.textMetrics();
    EXPECT_EQ(m.internalLeading, 4);
    EXPECT_EQ(m.descent, 5);
    EXPECT_EQ(m.ascent, 19);
    EXPECT_EQ(m.height, 24);
    EXPECT_EQ(m.externalLeading, 2);
    EXPECT_EQ(m.averageWidth, 10);
    EXPECT_EQ(m.overhang, 0);
    // The letters a and b take 10 each, as the next check shows; the space and c add 16. An empty
    // string still has the full height.
    EXPECT_EQ(d.textExtent("ab c"), (kit::Extent{36, 24}));
    EXPECT_EQ(d.textExtent("ab c", 2), (kit::Extent{20, 24}));
    EXPECT_EQ(d.textExtent(""), (kit::Extent{0, 24}));

    // A positive height is the whole cell, a negative one the cell without its internal leading.
    // 24 - 4 is 20, so both requests give the same measures.
    auto cell24 = makeFont("Arial", 24);  // E = 20
    d.replaceFont(cell24.get());
    EXPECT_EQ(d.textMetrics(), m);
    auto turned = makeFont("Arial", -20, 900);  // escapement does not change the measures
    d.replaceFont(turned.get());
    EXPECT_EQ(d.textMetrics(), m);
}

// Compares the complete log, so the order and spelling of each line count. Queries such as
// currentBrush() and kind() leave no line in it.
TEST(RecordingDisplay, LogsASceneLineByLine) {
    kit::RecordingDisplay d(kit::displaykind::window, 96, 300, 200);
    auto title = makeFont("Times New Roman", -20, 900);
    d.lock();
    d.pushPen(Pen::solid(0x000000, 0));
    d.pushBrush(Brush::solid(0xFFFFFF));
    d.rectangle(2, 2, 6, 6);
    d.replaceBrush(Brush::hatched(kit::hatch::rising, 0x800000));
    d.setBackgroundColor(0x00FF00);
    d.fillRect({10, 10, 60, 40}, d.currentBrush());
    const int saved = d.saveState();
    d.intersectClipRect(0, 0, 100, 100);
    d.setBackgroundMode(kit::bkmode::transparent);
    d.pushFont(title.get());
    d.textOut(10, 20, "ab");
    // The quote and the backslash are logged with a backslash before them, and the byte above
    // ASCII as \xE9, which keeps the line readable as plain text.
    d.textOut(12, 30, "q\"\\\xE9");
    d.popFont();
    // Writes a single line; the clip and the background mode that come back with it are not logged
    // separately.
    d.restoreState(saved);
    d.moveTo(1, 1);
    d.lineTo(9, 1);
    d.polygon({{0, 0}, {4, 0}, {2, 3}});
    d.ellipse(20, 20, 30, 30);
    d.patBlt(0, 0, 5, 5, kit::rop::dstInvert);

    kit::Bitmap cache(40, 30);
    {
        // This display writes into d's log with the prefix "bmp1: ", starting with its size. When
        // it is later copied from, d names it bmp1.
        auto bitmapDisplay = d.createBitmapDisplay(cache);
        ASSERT_NE(bitmapDisplay, nullptr);
        EXPECT_EQ(bitmapDisplay->kind(), kit::displaykind::bitmap);
        bitmapDisplay->fillRect({0, 0, 40, 30}, Brush::solid(0xFFFFFF));
        const kit::Region area(kit::Rect{1, 2, 3, 4});
        bitmapDisplay->selectClipRegion(&area);
        d.bitBlt(50, 60, 40, 30, *bitmapDisplay, 0, 0);
        d.stretchBlt(0, 0, 80, 60, *bitmapDisplay, 0, 0, 40, 30);
    }
    // A raster display has no name in the log, so as a source it appears by its kind and size,
    // "bitmap 40x30".
    kit::RasterDisplay raster(cache);
    d.bitBlt(0, 0, 4, 4, raster, 1, 1);
    d.popBrush();
    d.popPen();
    d.unlock();

    EXPECT_EQ(d.logText(),
              "lock\n"
              "pen push solid 0 000000\n"
              "brush push solid ffffff\n"
              "rect 2 2 6 6\n"
              "brush replace hatch 3 800000\n"
              "bkcolor 00ff00\n"
              "fillrect 10 10 60 40 hatch 3 800000\n"
              "save\n"
              "cliprect 0 0 100 100\n"
              "bkmode 1\n"
              "font push \"Times New Roman\" -20 400 esc 900\n"
              "text 10 20 \"ab\"\n"
              "text 12 30 \"q\\\"\\\\\\xE9\"\n"
              "font pop\n"
              "restore 1\n"
              "moveto 1 1\n"
              "lineto 9 1\n"
              "polygon 3 0 0 4 0 2 3\n"
              "ellipse 20 20 30 30\n"
              "patblt 0 0 5 5 invert\n"
              "bmp1: open 40 30\n"
              "bmp1: fillrect 0 0 40 30 solid ffffff\n"
              "bmp1: clipregion 1 2 3 4\n"
              "blt 50 60 40 30 bmp1 0 0\n"
              "stretch 0 0 80 60 bmp1 0 0 40 30\n"
              "blt 0 0 4 4 bitmap 40x30 1 1\n"
              "brush pop\n"
              "pen pop\n"
              "unlock\n");
    EXPECT_FALSE(d.isLocked());
    EXPECT_EQ(d.backgroundMode(), kit::bkmode::opaque);  // restored
}

TEST(RecordingDisplay, StandsInForTheScreenInformationDisplay) {
    // The maker is shared by the whole program, so it has to be reset below, or later tests would
    // get a recording display as their screen. 120 differs from the usual 96, which shows whose
    // answer is returned.
    kit::RasterDisplay::setScreenInfoMakerForTesting(
        [] { return std::unique_ptr<kit::Display>(new kit::RecordingDisplay(kit::displaykind::window, 120)); });
    auto screen = kit::RasterDisplay::screenInfo();
    EXPECT_EQ(screen->dpiX(), 120);
    EXPECT_EQ(screen->logName(), "recording");
    kit::RasterDisplay::setScreenInfoMakerForTesting(nullptr);
    EXPECT_EQ(kit::RasterDisplay::screenInfo()->dpiX(), 96);
}

}  // namespace
