// Playing metafiles: ours played back equal the same calls drawn directly,
// at their own size and twice it; the records of metafiles made elsewhere;
// the picture's placing rule by mapping mode; damaged metafiles refused.
#include "kit/metafile/wmf_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/draw/dib.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/draw/region.h"
#include "kit/fonts/font.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_records.h"
#include "kit/metafile/wmf_writer.h"
#include "kit/test_fonts.h"

namespace {

// The scene's size in logical units, which are also its pixels at k = 1.
constexpr int kWidth = 240, kHeight = 160;

// A small picture: colour bands, and a monochrome one.
kit::Bitmap colourPicture() {
    kit::Bitmap b = kit::Bitmap::compatible(6, 4);
    // The sum may run past 24 bits and the checks below expect just the low 24. Pixel (0, 0) is
    // 0x203040 and (0, 3) is 0xB03040, while (5, 3) adds up to 0x1512180 and reads back as
    // 0x512180.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) b.setPixel(x, y, static_cast<std::uint32_t>(0x203040 * (x + 1) + 0x300000 * y));
    return b;
}

kit::Bitmap monoPicture() {
    kit::Bitmap b = kit::Bitmap::monochrome(5, 5);
    kit::RasterDisplay d(b);
    d.fillRect({0, 0, 5, 5}, kit::Brush::solid(0xFFFFFF));
    // Black covers columns 1 and 2 of five, off centre, so a copy flipped left to right would not
    // match.
    d.fillRect({1, 1, 3, 4}, kit::Brush::solid(0x000000));
    return b;
}

// The scene, at k times its size: coordinates, pen widths and font heights
// multiplied by k.
struct Scene {
    // The scene owns the fonts and lends them to the display as raw pointers. draw pops them
    // before it returns, so the scene may go before the display does.
    std::unique_ptr<kit::Font> serif, sans, symbol, turned;
    kit::Bitmap colour = colourPicture(), mono = monoPicture();

    explicit Scene(int k)
        : serif(makeFont("Times New Roman", -14 * k)), sans(makeFont("Arial", 12 * k)),
          symbol(makeFont("Symbol", -16 * k)), turned(makeFont("Arial", -10 * k, 900)) {}

    // Each pen, brush and font pushed here is popped again, but the colours, the background mode,
    // the fill mode and the position stay as the last call left them.
    void draw(kit::Display& d, int k) {
        auto K = [k](int v) { return v * k; };
        d.pushPen(kit::Pen::solid(0x0000C0, K(1)));
        d.pushBrush(kit::Brush::solid(0x80FF80));
        d.rectangle(K(4), K(4), K(60), K(40));
        d.pushBrush(kit::Brush::hatched(kit::hatch::rising, 0xC00000));
        // An opaque hatch fills its gaps with the background colour and a transparent one leaves
        // them open. The two ellipse and star hatches therefore show whether colour and mode both
        // survive the recording.
        d.setBackgroundColor(0xFFFF00);
        d.ellipse(K(70), K(6), K(130), K(44));
        d.setBackgroundMode(kit::bkmode::transparent);
        d.replaceBrush(kit::Brush::hatched(kit::hatch::cross, 0x008000));
        d.replacePen(kit::Pen::solid(0x000000, K(3)));
        // The outline crosses itself, so the middle of the star is enclosed twice: the even-odd
        // rule leaves it open and the winding rule fills it.
        const std::vector<kit::Point> star = {{K(150), K(40)}, {K(170), K(4)}, {K(190), K(40)}, {K(146), K(16)}, {K(194), K(16)}};
        d.polygon(star);
        d.setPolyFillMode(kit::polyfill::winding);
        // The second star is outlined with the pen the display had before the scene began, since
        // the one pushed at the top goes here.
        d.popPen();
        d.replaceBrush(kit::Brush::hatched(kit::hatch::falling, 0x800080));
        std::vector<kit::Point> shifted = star;
        for (kit::Point& p : shifted) p.y += K(40);
        d.polygon(shifted);
        d.popBrush();
        d.popBrush();
        // Width 0 means a line one pixel wide at whatever scale, so this pen must not grow when
        // the metafile is played at twice its size.
        d.pushPen(kit::Pen::solid(0xFF00FF, 0));
        d.moveTo(K(4), K(50));
        d.lineTo(K(100), K(70));
        d.lineTo(K(100), K(50));
        d.popPen();
        d.pushPen(kit::Pen::solid(0x008080, K(2)));
        d.moveTo(K(10), K(60));
        d.lineTo(K(60), K(76));
        d.popPen();
        d.fillRect({K(200), K(4), K(236), K(20)}, kit::Brush::solid(0x4080C0));
        // The inverted square hangs out below the fill just made, so it depends on what is already
        // there: 0x4080C0 turns into 0xBF7F3F, and the white beneath it into black. It must come
        // after the fill, on the same background in both pictures.
        d.patBlt(K(210), K(10), K(20), K(20), kit::rop::dstInvert);

        d.setTextColor(0x000080);
        d.setBackgroundColor(0xE0E0E0);
        d.setBackgroundMode(kit::bkmode::opaque);
        d.pushFont(serif.get());
        d.textOut(K(6), K(84), "Pelmor \x80\x93\x94");
        d.setBackgroundMode(kit::bkmode::transparent);
        d.replaceFont(sans.get());
        d.textOut(K(6), K(104), "scene");
        d.replaceFont(symbol.get());
        d.textOut(K(80), K(104), "abg");
        d.replaceFont(turned.get());
        d.textOut(K(225), K(150), "up");
        d.popFont();

        d.stretchBlt(K(120), K(90), K(30), K(20), *d.createBitmapDisplay(colour), 0, 0, 6, 4);
        // A monochrome picture copied to a colour display takes the text colour for its black
        // pixels and the background colour for its white ones, so both are set before the copy.
        d.setTextColor(0xC00000);
        d.setBackgroundColor(0x00C000);
        // A copy at the picture's own size; at k times it a stretch by k.
        if (k == 1) d.bitBlt(160, 90, 5, 5, *d.createBitmapDisplay(mono), 0, 0);
        else d.stretchBlt(K(160), K(90), K(5), K(5), *d.createBitmapDisplay(mono), 0, 0, 5, 5);

        d.saveState();
        // The ellipse reaches past this rectangle on all four sides, so a lost clip would show.
        // The restore lifts the clip again for what follows.
        d.intersectClipRect(K(4), K(120), K(60), K(150));
        d.pushBrush(kit::Brush::solid(0x00A0A0));
        d.ellipse(K(0), K(110), K(80), K(160));
        d.popBrush();
        d.restoreState();
        d.saveState();
        // An L of two rectangles (a region is a set of pixels: only one made
        // of rectangles scales exactly).
        auto deviceRect = [&](int l, int t, int r, int b) {
            // A clip region is given in device units, unlike the drawing calls, so the corners go
            // through the display's own mapping after being multiplied by k.
            const kit::Point p = d.toDevice({K(l), K(t)}), q = d.toDevice({K(r), K(b)});
            return kit::Region(kit::Rect{p.x, p.y, q.x, q.y});
        };
        const kit::Region region = deviceRect(70, 116, 80, 150).united(deviceRect(70, 140, 110, 150));
        d.selectClipRegion(&region);
        // The filled rectangle is larger than the L, so the shape that appears comes from the
        // region alone.
        d.fillRect({K(60), K(110), K(120), K(160)}, kit::Brush::solid(0xA000A0));
        d.selectClipRegion(nullptr);
        d.restoreState();
        d.pushPen(kit::Pen::null());
        // Without its null pen this rectangle would get an outline; its inside is filled with the
        // brush the display had at the start.
        d.rectangle(K(180), K(130), K(200), K(150));
        d.popPen();
    }
};

// Records the scene at its single size. The screen is declared first because the metafile display
// measures text on it and must not outlive it.
kit::Metafile recordedScene() {
    auto screen = kit::RasterDisplay::screenInfo();
    kit::MetafileDisplay m(*screen);
    // The frame is in hundredths of a millimetre, 2540 to the inch, for a picture at 96 pixels per
    // inch: 240 pixels give 6350, and 160 give 4233 after rounding down.
    m.setFrame({0, 0, kWidth * 2540 / 96, kHeight * 2540 / 96});
    m.setMapMode(kit::mapmode::anisotropic);
    m.setWindowOrg(0, 0);
    m.setWindowExt(kWidth, kHeight);
    Scene scene(1);
    scene.draw(m, 1);
    return m.close();
}

// Counts over the size of a, so b must be at least as large. The text in first is left alone when
// nothing differs.
int differingPixels(const kit::Bitmap& a, const kit::Bitmap& b, std::string* first) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint32_t p = 0, q = 0;
            a.pixel(x, y, &p);
            b.pixel(x, y, &q);
            // count goes up just for a differing pixel, and its old value is 0 once, so only the
            // first difference is described.
            if (p != q && count++ == 0)
                *first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(p) + " against " +
                         std::to_string(q);
        }
    return count;
}

TEST(WmfPlayer, OurMetafilesPlayAsTheCallsDrawnDirectly) {
    // If the font request is matched by another face, the test stops here with a clear reason
    // instead of failing later on a count of pixels.
    ASSERT_EQ(makeFont("Times New Roman", -14)->matchedFace(), "Liberation Serif");
    const kit::Metafile metafile = recordedScene();
    std::string why;
    ASSERT_TRUE(kit::checkMetafile(metafile.bytes.data(), metafile.bytes.size(), nullptr, &why)) << why;
    // The same recording, made at single size, is played at both sizes; the direct picture is
    // drawn anew with coordinates, pens and fonts multiplied by k.
    for (int k : {1, 2}) {
        kit::Bitmap played = kit::Bitmap::compatible(kWidth * k, kHeight * k);
        kit::RasterDisplay target(played);
        // drawMetafile paints its place with the background brush first, so the direct picture
        // gets the same white by an explicit fill.
        target.setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        ASSERT_TRUE(kit::drawMetafile(target, metafile, {0, 0, kWidth * k, kHeight * k}, &why)) << why;

        kit::Bitmap direct = kit::Bitmap::compatible(kWidth * k, kHeight * k);
        kit::RasterDisplay d(direct);
        d.fillRect({0, 0, kWidth * k, kHeight * k}, kit::Brush::solid(0xFFFFFF));
        Scene scene(k);
        scene.draw(d, k);
        std::string first;
        // The comparison runs before the message is put together, so first is already filled when
        // it is shown.
        EXPECT_EQ(differingPixels(played, direct, &first), 0) << "at " << k << "x, first " << first;
        // The scene is really there: the rectangle's fill and the ellipse's hatch.
        std::uint32_t c = 0;
        played.pixel(30 * k, 20 * k, &c);
        EXPECT_EQ(c, 0x80FF80u);
    }
}

TEST(WmfPlayer, TheCallersStateComesBack) {
    const kit::Metafile metafile = recordedScene();
    kit::Bitmap bitmap = kit::Bitmap::compatible(50, 50);
    kit::RasterDisplay d(bitmap);
    auto font = makeFont("Arial", -12);
    d.pushFont(font.get());
    // The state set here differs from what the scene selects, so a value the player failed to put
    // back would be noticed.
    d.pushPen(kit::Pen::solid(0x123456, 2));
    d.setTextColor(0x654321);
    d.intersectClipRect(0, 0, 40, 40);
    d.moveTo(7, 8);
    ASSERT_TRUE(kit::playMetafile(d, metafile));
    EXPECT_EQ(d.currentFont(), font.get());
    EXPECT_EQ(d.currentPen(), kit::Pen::solid(0x123456, 2));
    EXPECT_EQ(d.textColor(), 0x654321u);
    EXPECT_EQ(d.clipBox(), (kit::Rect{0, 0, 40, 40}));
    EXPECT_EQ(d.position(), (kit::Point{7, 8}));
    EXPECT_EQ(d.mapMode(), kit::mapmode::text);
    // The played records stayed inside the clip.
    std::uint32_t c = 0;
    bitmap.pixel(45, 45, &c);
    EXPECT_EQ(c, 0u);
}

// The picture's rule: a metafile of a fixed mode with y up is placed with its
// origin at the bottom left, any other with it at the top left.
TEST(WmfPlayer, FixedModesWithYUpArePlacedFromTheBottom) {
    // The lower left quarter of a 20 x 10 mm picture in hundredths of a
    // millimetre (y up), and the upper left quarter of an anisotropic one.
    kit::WmfWriter up;
    const int brush = up.createBrush(0, 0xFF0000, 0);
    up.selectObject(brush);
    // Style 5 is the null pen: with no outline, the rectangle shows its brush colour alone.
    const int pen = up.createPen(5, 0, 0);
    up.selectObject(pen);
    up.rectangle({0, 0, 1000, 500});
    const std::vector<std::uint8_t> upBytes = up.bytes();
    kit::Metafile hiMetric;
    std::string why;
    // The records hold no mapping mode of their own; the mode and the size of 2000 by 1000 are
    // handed over beside the bytes.
    ASSERT_TRUE(kit::metafileFromBits(upBytes.data(), upBytes.size(), kit::mapmode::hiMetric, 2000, 1000, &hiMetric, &why));
    kit::WmfWriter down;
    down.setMapMode(8);
    down.setWindowExt(20, 10);
    down.selectObject(down.createBrush(0, 0x0000FF, 0));
    down.selectObject(down.createPen(5, 0, 0));
    down.rectangle({0, 0, 10, 5});
    const std::vector<std::uint8_t> downBytes = down.bytes();
    kit::Metafile anisotropic;
    ASSERT_TRUE(kit::metafileFromBits(downBytes.data(), downBytes.size(), 8, 2000, 1000, &anisotropic, &why));

    // The place is 40 x 20 pixels at (10, 10), and both rectangles cover half of it each way, x 10
    // to 30. With y up the red one lands on y 20 to 30, so (20, 26) is red and (20, 14) white; the
    // blue one lands on y 10 to 20, the other way round.
    for (const auto& [metafile, colour, topHalf] : {std::tuple{&hiMetric, 0xFF0000u, false},
                                                     std::tuple{&anisotropic, 0x0000FFu, true}}) {
        kit::Bitmap bitmap = kit::Bitmap::compatible(60, 40);
        kit::RasterDisplay d(bitmap);
        d.setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        ASSERT_TRUE(kit::drawMetafile(d, *metafile, {10, 10, 50, 30}, &why)) << why;
        std::uint32_t c = 0;
        bitmap.pixel(20, topHalf ? 14 : 26, &c);
        EXPECT_EQ(c, colour);
        bitmap.pixel(20, topHalf ? 26 : 14, &c);
        EXPECT_EQ(c, 0xFFFFFFu) << "the other half is background";
        bitmap.pixel(40, 20, &c);
        EXPECT_EQ(c, 0xFFFFFFu);
        bitmap.pixel(5, 5, &c);
        EXPECT_EQ(c, 0u) << "outside the place nothing is drawn";
    }
}

// Records that metafiles of other programs carry, each drawn onto a bitmap
// and checked where it must have drawn.
struct RecordCase {
    const char* name;
    // write puts records into a fresh writer; check then looks at a white 40 x 40 bitmap on which
    // they were played, one unit to a pixel.
    std::function<void(kit::WmfWriter&)> write;
    std::function<void(const kit::Bitmap&)> check;
};

std::uint32_t at(const kit::Bitmap& b, int x, int y) {
    // The start value is no 24-bit colour, so a read that stores nothing cannot pass for an
    // expected one.
    std::uint32_t c = 0xDEADBEEF;
    b.pixel(x, y, &c);
    return c;
}

TEST(WmfPlayer, RecordsOfOtherProgramsAreDrawn) {
    using F = kit::WmfFunction;
    auto code = [](F f) { return static_cast<std::uint16_t>(f); };
    auto selectArial = [](kit::WmfWriter& w, int height) {
        kit::WmfFont f;
        f.height = height;
        f.face = "Arial";
        w.selectObject(w.createFont(f));
    };
    // Selects a red brush and a null pen, so that pixels near an edge are either red or
    // background, never outline.
    auto redBrush = [](kit::WmfWriter& w) {
        w.selectObject(w.createBrush(0, 0xFF0000, 0));
        w.selectObject(w.createPen(5, 0, 0));
    };
    kit::DibParts dib;
    std::string why;
    // At 24 bits a pixel the colours are kept exactly, so the checks can compare them with the
    // values colourPicture computed.
    ASSERT_TRUE(kit::writeDib(colourPicture(), 24, &dib, &why));
    const std::vector<std::uint8_t> packed = kit::packDib(dib);
    // Parameters given to record stand in the order of the file, the reverse of the drawing
    // call's: the last argument comes first, y before x, and a box runs bottom, right, top, left.
    const RecordCase cases[] = {
        {"PolyPolygon with a hole (even-odd)",
         [&](kit::WmfWriter& w) {
             redBrush(w);
             // Both squares run the same way round, so the winding rule would fill the inner one
             // as well; only even-odd leaves the hole.
             const kit::WmfPoint p[] = {{2, 2}, {38, 2}, {38, 38}, {2, 38}, {12, 12}, {28, 12}, {28, 28}, {12, 28}};
             const std::size_t counts[] = {4, 4};
             w.polyPolygon(p, counts, 2);
         },
         [](const kit::Bitmap& b) {
             EXPECT_EQ(at(b, 5, 5), 0xFF0000u);
             EXPECT_EQ(at(b, 20, 20), 0xFFFFFFu);
         }},
        {"RoundRect, Pie and Chord",
         [&](kit::WmfWriter& w) {
             redBrush(w);
             // Read backwards, this is the box (2, 2)-(38, 18) with corners rounded by an 8 x 8
             // ellipse.
             w.record(code(F::RoundRect), {8, 8, 18, 38, 2, 2});
             // The box is (22, 22)-(38, 38) with its centre at (30, 30). The pie runs
             // counter-clockwise from the direction of (40, 30), to the right, to that of (30,
             // 20), straight up, which is the upper right quarter.
             w.record(code(F::Pie), {20, 30, 30, 40, 38, 38, 22, 22});
         },
         [](const kit::Bitmap& b) {
             EXPECT_EQ(at(b, 20, 10), 0xFF0000u);
             EXPECT_EQ(at(b, 2, 2), 0xFFFFFFu) << "the rounded corner";
             EXPECT_EQ(at(b, 34, 26), 0xFF0000u) << "the pie's first quarter";
             EXPECT_EQ(at(b, 26, 34), 0xFFFFFFu) << "not the rest";
         }},
        {"Arc", [&](kit::WmfWriter& w) { w.record(code(F::Arc), {0, 20, 20, 40, 38, 38, 2, 2}); },
         [](const kit::Bitmap& b) {
             // The upper right quarter of the circle, counter-clockwise from
             // its right end to its top.
             int upperRight = 0, elsewhere = 0;
             // No pen was selected, so the arc is drawn in the default black and counted as pixels
             // of value 0. Its box (2, 2)-(38, 38) puts the centre at (20, 20), where the two
             // counts divide.
             for (int y = 0; y < 40; ++y)
                 for (int x = 0; x < 40; ++x)
                     if (at(b, x, y) == 0) ++(x >= 20 && y <= 20 ? upperRight : elsewhere);
             // A quarter of a circle of radius 18 is about 28 units long; the bound leaves room
             // for how the curve falls on pixels.
             EXPECT_GT(upperRight, 20);
             EXPECT_EQ(elsewhere, 0);
         }},
        {"SetPixel", [&](kit::WmfWriter& w) { w.record(code(F::SetPixel), {0x00FF, 0, 7, 9}); },
         [](const kit::Bitmap& b) {
             // The colour is stored low word first with red in the lowest byte, so 0x00FF, 0 is
             // the kit's 0xFF0000. The next two values are y 7 and x 9.
             EXPECT_EQ(at(b, 9, 7), 0xFF0000u);
             EXPECT_EQ(at(b, 10, 7), 0xFFFFFFu);
         }},
        {"ExcludeClipRect", [&](kit::WmfWriter& w) {
             redBrush(w);
             // The clip must be cut before the fill: the square from 10 to 20 then stays white
             // while the rest turns red.
             w.record(code(F::ExcludeClipRect), {20, 20, 10, 10});
             w.patBlt({0, 0, 40, 40}, kit::rop::patCopy);
         },
         [](const kit::Bitmap& b) {
             EXPECT_EQ(at(b, 5, 5), 0xFF0000u);
             EXPECT_EQ(at(b, 15, 15), 0xFFFFFFu);
         }},
        {"ExtTextOut opaque, with advances", [&](kit::WmfWriter& w) {
             selectArial(w, -12);
             w.setBkColor(0x00FF00);
             const kit::WmfRect box{0, 0, 30, 20};
             const std::int32_t advances[] = {12, 12};
             w.extTextOut(2, 2, 2, &box, "ii", advances);
         },
         [](const kit::Bitmap& b) {
             // The two advances end the text at 2 + 12 + 12 = 26, so green at x 28 can only come
             // from the opaque rectangle, which itself ends at 30.
             EXPECT_EQ(at(b, 28, 18), 0x00FF00u) << "the rectangle is filled";
             EXPECT_EQ(at(b, 31, 5), 0xFFFFFFu);
         }},
        {"SetTextAlign baseline and right", [&](kit::WmfWriter& w) {
             selectArial(w, -20);
             // Mode 2 is opaque: the whole text cell is painted green, so its edges can be checked
             // without relying on the shape of the letter.
             w.setBkMode(2);
             w.setBkColor(0x00FF00);
             w.setTextAlign(24 | 2);
             w.textOut(38, 30, "H");
         },
         [](const kit::Bitmap& b) {
             // The cell ends at x 38 and its baseline is at y 30.
             EXPECT_EQ(at(b, 37, 31), 0x00FF00u);
             EXPECT_EQ(at(b, 38, 31), 0xFFFFFFu);
             EXPECT_EQ(at(b, 37, 10), 0xFFFFFFu) << "the cell starts an ascent above the baseline";
         }},
        {"StretchDIB counts its source from the bottom",
         [&](kit::WmfWriter& w) {
             // Source row 0 of a bottom-up DIB is its bottom row, stretched.
             w.record(code(F::StretchDib), {0x0020, 0x00CC, 0, 1, 6, 0, 0, 10, 30, 5, 5}, packed);
         },
         [](const kit::Bitmap& b) {
             // One source row of 6 pixels is stretched over (5, 5)-(35, 15), 5 x 10 pixels for
             // each. Row 0 from the bottom is y 3 of the picture, hence 0xB03040 at the left end
             // and 0x512180 at the right.
             EXPECT_EQ(at(b, 5, 5), 0xB03040u);
             EXPECT_EQ(at(b, 34, 14), 0x512180u);
             EXPECT_EQ(at(b, 35, 14), 0xFFFFFFu);
         }},
        {"DIBSTRETCHBLT, DIBBITBLT and SetDIBitsToDevice",
         [&](kit::WmfWriter& w) {
             // Doubled in size, picture pixel (5, 3) covers (12, 8) to (13, 9). The whole picture
             // is copied here and in the next two records, each to a place of its own, and stands
             // upright in all three.
             w.dibStretchBlt({2, 2, 14, 10}, {0, 0, 6, 4}, kit::rop::srcCopy, packed);
             w.record(code(F::DibBitBlt), {0x0020, 0x00CC, 0, 0, 4, 6, 30, 30}, packed);
             w.record(code(F::SetDibToDev), {0, 4, 0, 0, 0, 4, 6, 20, 20}, packed);
         },
         [](const kit::Bitmap& b) {
             EXPECT_EQ(at(b, 2, 2), 0x203040u);
             EXPECT_EQ(at(b, 13, 9), 0x512180u);
             EXPECT_EQ(at(b, 30, 30), 0x203040u);
             EXPECT_EQ(at(b, 35, 33), 0x512180u);
             EXPECT_EQ(at(b, 20, 20), 0x203040u);
             EXPECT_EQ(at(b, 25, 23), 0x512180u);
         }},
        {"unknown records are skipped, a palette takes its slot", [&](kit::WmfWriter& w) {
             w.record(0x0999, {1, 2, 3});
             // record returns the slot a new object takes. A player that skipped the palette
             // without keeping slot 0 for it would put the brush there, and selecting slot 1 would
             // miss it.
             EXPECT_EQ(w.record(code(F::CreatePalette), {0x0300, 0}), 0);
             const int brush = w.createBrush(0, 0xFF0000, 0);
             EXPECT_EQ(brush, 1);
             w.selectObject(brush);
             w.patBlt({0, 0, 10, 10}, kit::rop::patCopy);
         },
         [](const kit::Bitmap& b) { EXPECT_EQ(at(b, 5, 5), 0xFF0000u); }},
    };
    for (const RecordCase& c : cases) {
        SCOPED_TRACE(c.name);
        kit::WmfWriter w;
        c.write(w);
        const std::vector<std::uint8_t> bytes = w.bytes();
        kit::Metafile m;
        // Mapping mode 1 makes one unit one pixel, so the checks can use the coordinates of the
        // records directly.
        ASSERT_TRUE(kit::metafileFromBits(bytes.data(), bytes.size(), 1, 1000, 1000, &m, &why)) << why;
        kit::Bitmap bitmap = kit::Bitmap::compatible(40, 40);
        kit::RasterDisplay d(bitmap);
        d.fillRect({0, 0, 40, 40}, kit::Brush::solid(0xFFFFFF));
        ASSERT_TRUE(kit::playMetafile(d, m, &why)) << why;
        c.check(bitmap);
    }
}

// A damaged metafile is refused before anything is drawn.
TEST(WmfPlayer, DamagedMetafilesAreRefused) {
    const kit::Metafile good = recordedScene();
    kit::RecordingDisplay d;
    std::string why;
    // The cuts leave nothing at all, one byte less than the 18-byte header, half the records, and
    // a file whose end record lacks its last word.
    for (std::size_t cut : {std::size_t{0}, std::size_t{17}, good.bytes.size() / 2, good.bytes.size() - 2}) {
        kit::Metafile bad = good;
        bad.bytes.resize(cut);
        EXPECT_FALSE(kit::playMetafile(d, bad, &why)) << cut;
        EXPECT_FALSE(why.empty());
        EXPECT_FALSE(kit::drawMetafile(d, bad, {0, 0, 10, 10}, &why)) << cut;
    }
    kit::Metafile bad = good;
    // Byte 18 comes right after the header and is the low byte of the first record's size. That
    // size counts its own two words and the function number, so it can't be below 3.
    bad.bytes[18] = 2;  // the first record shorter than 3 words
    EXPECT_FALSE(kit::playMetafile(d, bad, &why));
    // The one display served all the attempts above, and it logs state saves as well as drawing,
    // so an empty log shows that each refusal came before the first call.
    EXPECT_TRUE(d.log().empty()) << d.logText();
}

}  // namespace
