// The metafile display: what it records, byte for byte and as calls played
// back, how it measures, and what other readers make of its metafiles.
#include "kit/metafile/metafile_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kit/byte_files.h"
#include "wmf_bytes.h"
#include "kit/draw/bitmap.h"
#include "kit/fonts/font.h"
#include "kit/draw/le_bytes.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/recording_display.h"
#include "kit/draw/region.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_player.h"
#include "kit/test_fonts.h"
#include "wmf2svg_scene.h"

namespace {

using namespace testbytes;

// A CreateFontIndirect record: height, weight, charset, pitch and family, face.
Bytes fontRecord(std::int16_t height, std::uint16_t weight, std::uint8_t charSet, std::uint8_t pitchAndFamily,
                 const std::string& face) {
    Bytes r = {28, 0, 0, 0, 0xFB, 0x02};
    auto word = [&](std::uint16_t w) { r.push_back(static_cast<std::uint8_t>(w)), r.push_back(static_cast<std::uint8_t>(w >> 8)); };
    word(static_cast<std::uint16_t>(height));
    word(0), word(0), word(0);  // width, escapement, orientation
    word(weight);
    word(0);                 // italic, underline
    word(static_cast<std::uint16_t>(charSet << 8));  // strike-out, character set
    word(0);                 // precisions
    word(static_cast<std::uint16_t>(pitchAndFamily << 8));  // quality, pitch and family
    Bytes name(32, 0);
    std::copy(face.begin(), face.end(), name.begin());
    r.insert(r.end(), name.begin(), name.end());
    return r;
}

Bytes select(std::uint8_t slot) { return {4, 0, 0, 0, 0x2D, 0x01, slot, 0}; }
Bytes remove(std::uint8_t slot) { return {4, 0, 0, 0, 0xF0, 0x01, slot, 0}; }

// Pens and brushes become objects as they are pushed, popped and replaced;
// FillRect is a polygon in a brush of its own drawn with the null pen; a
// font is made when text is written in it, and text carries the advances
// of the reference display (the recording display's: half the height).
TEST(MetafileDisplay, RecordsAreWrittenByteForByte) {
    kit::RecordingDisplay reference(kit::displaykind::printer, 96);
    kit::MetafileDisplay m(reference);
    EXPECT_EQ(m.kind(), kit::displaykind::metafile);
    m.setFrame({0, 0, 2000, 1000});
    m.setMapMode(kit::mapmode::anisotropic);
    m.setWindowOrg(0, 0);
    m.setWindowExt(200, 100);
    m.pushPen(kit::Pen::solid(0x112233, 2));
    m.pushBrush(kit::Brush::hatched(kit::hatch::rising, 0x00FF00));
    m.rectangle(10, 20, 30, 40);
    m.popBrush();
    m.fillRect({1, 2, 3, 4}, kit::Brush::solid(0xFF0000));
    auto symbol = makeFont("Symbol", -20);
    m.pushFont(symbol.get());
    m.textOut(5, 6, "abc");
    m.popFont();
    m.popPen();

    const Bytes records = concat({
        {4, 0, 0, 0, 0x03, 0x01, 8, 0},                               // SetMapMode 8
        {5, 0, 0, 0, 0x0B, 0x02, 0, 0, 0, 0},                         // SetWindowOrg
        {5, 0, 0, 0, 0x0C, 0x02, 100, 0, 200, 0},                     // SetWindowExt
        {8, 0, 0, 0, 0xFA, 0x02, 0, 0, 2, 0, 0, 0, 0x11, 0x22, 0x33, 0},  // pen, slot 0
        select(0),
        {7, 0, 0, 0, 0xFC, 0x02, 2, 0, 0, 0xFF, 0, 0, 3, 0},          // hatched brush, slot 1
        select(1),
        {7, 0, 0, 0, 0x1B, 0x04, 40, 0, 30, 0, 20, 0, 10, 0},         // Rectangle
        {7, 0, 0, 0, 0xFC, 0x02, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0},    // the white brush again, slot 2
        select(2), remove(1),
        {7, 0, 0, 0, 0xFC, 0x02, 0, 0, 0xFF, 0, 0, 0, 0, 0},          // FillRect's brush, slot 1
        select(1),
        {8, 0, 0, 0, 0xFA, 0x02, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // the fills' null pen, slot 3
        select(3),
        {12, 0, 0, 0, 0x24, 0x03, 4, 0, 1, 0, 2, 0, 3, 0, 2, 0, 3, 0, 4, 0, 1, 0, 4, 0},  // Polygon
        select(2), remove(1),
        fontRecord(-20, 400, 2, 0, "Symbol"), select(1),               // Symbol: character set 2
        {12, 0, 0, 0, 0x32, 0x0A, 6, 0, 5, 0, 3, 0, 0, 0, 'a', 'b', 'c', 0, 10, 0, 10, 0, 10, 0},  // ExtTextOut
        {8, 0, 0, 0, 0xFA, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       // the black pen, slot 4
        select(4), remove(0),
    });
    const kit::Metafile metafile = m.close();
    EXPECT_EQ(hex(metafile.bytes),
              hex(concat({header(static_cast<std::uint32_t>(9 + records.size() / 2 + 3), 5, 28), records,
                          {3, 0, 0, 0, 0, 0}})));
    EXPECT_EQ(metafile.mappingMode, 8);
    EXPECT_EQ(metafile.xExt, 2000);
    EXPECT_EQ(metafile.yExt, 1000);
    EXPECT_EQ(m.clampedValues(), 0u);
    std::string why;
    EXPECT_TRUE(kit::checkMetafile(metafile.bytes.data(), metafile.bytes.size(), nullptr, &why)) << why;
    // The reference display measured the text and was not drawn on.
    EXPECT_EQ(reference.logText(), "font push \"Symbol\" -20 400\nfont pop\n");
}

// Played onto a recording display, a metafile gives back the calls made on
// the metafile display; the objects a saved state holds outlive their pop,
// and a restored state selects them again.
TEST(MetafileDisplay, PlayedBackItGivesTheCallsMade) {
    kit::RecordingDisplay reference;
    kit::MetafileDisplay m(reference);
    m.pushPen(kit::Pen::solid(0xFF0000, 3));
    m.saveState();
    m.popPen();
    m.lineTo(10, 0);
    m.pushBrush(kit::Brush::null());
    m.setTextColor(0x0000FF);
    m.setBackgroundMode(kit::bkmode::transparent);
    m.intersectClipRect(0, 0, 50, 60);
    m.restoreState();
    m.lineTo(10, 10);
    m.polygon(std::vector<kit::Point>{{0, 0}, {5, 0}, {5, 5}});
    m.ellipse(1, 2, 3, 4);
    m.patBlt(1, 1, 4, 4, kit::rop::dstInvert);
    m.textOut(3, 4, "hi");
    const kit::Metafile metafile = m.close();

    kit::RecordingDisplay target;
    ASSERT_TRUE(kit::playMetafile(target, metafile));
    EXPECT_EQ(target.logText(),
              "save\n"
              "pen replace solid 3 ff0000\n"
              "save\n"
              "pen replace solid 0 000000\n"
              "lineto 10 0\n"
              "brush replace null\n"
              "textcolor 0000ff\n"
              "bkmode 1\n"
              "cliprect 0 0 50 60\n"
              "restore -1\n"
              "lineto 10 10\n"
              "polygon 3 0 0 5 0 5 5\n"
              "ellipse 1 2 3 4\n"
              "patblt 1 1 4 4 invert\n"
              "font replace \"MS Sans Serif\" 16 400\n"
              "text 3 4 \"hi\"\n"
              "restore 1\n");
    // The red pen that the saved state holds stays alive through its pop and
    // is selected again by the restore; the pen and brush made meanwhile are
    // deleted after the restore.
    kit::WmfRecords records(metafile);
    kit::WmfRecord r;
    std::vector<std::uint16_t> functions;
    while (records.next(&r)) functions.push_back(r.function);
    const std::vector<std::uint16_t> expected = {0x02FA, 0x012D, 0x001E, 0x02FA, 0x012D, 0x0213, 0x02FC, 0x012D,
                                                 0x0209, 0x0102, 0x0416, 0x0127, 0x01F0, 0x01F0, 0x0213, 0x0324,
                                                 0x0418, 0x061D, 0x02FB, 0x012D, 0x0A32};
    EXPECT_EQ(functions, expected);
}

TEST(MetafileDisplay, MeasuresOnItsReferenceDisplay) {
    kit::RecordingDisplay printer(kit::displaykind::printer, 600, 4961, 7016);
    kit::MetafileDisplay m(printer);
    EXPECT_EQ(m.dpiX(), 600);
    EXPECT_EQ(m.dpiY(), 600);
    auto font = makeFont("Times New Roman", -100);
    m.pushFont(font.get());
    // The recording display's fixed metrics: every byte E / 2 wide, the blank 3E / 10.
    EXPECT_EQ(m.textExtent("ab c"), (kit::Extent{50 + 50 + 30 + 50, 120}));
    EXPECT_EQ(m.textMetrics(), kit::RecordingDisplay::metricsFor(font->request()));
    // The reference display keeps its own font.
    EXPECT_NE(printer.currentFont(), font.get());

    // On a real display the metrics are those of the font there.
    auto screen = kit::RasterDisplay::screenInfo();
    kit::MetafileDisplay onScreen(*screen);
    onScreen.pushFont(font.get());
    screen->pushFont(font.get());
    EXPECT_EQ(onScreen.textExtent("Pelmor"), screen->textExtent("Pelmor"));
    EXPECT_EQ(onScreen.textMetrics(), screen->textMetrics());
}

TEST(MetafileDisplay, CoordinatesPast16BitsAreClampedAndCounted) {
    kit::RecordingDisplay reference;
    kit::MetafileDisplay m(reference);
    m.rectangle(0, 0, 40000, -40000);
    m.lineTo(5, 6);
    EXPECT_EQ(m.clampedValues(), 2u);
    const kit::Metafile metafile = m.close();
    kit::WmfRecords records(metafile);
    kit::WmfRecord r;
    ASSERT_TRUE(records.next(&r));
    EXPECT_EQ(r.i16(0), -32768);
    EXPECT_EQ(r.i16(1), 32767);
}

// The scene of the writer's tests, drawn through the metafile display, read
// by another program.
TEST(MetafileDisplay, Wmf2svgReadsItsMetafiles) {
    auto screen = kit::RasterDisplay::screenInfo();
    kit::MetafileDisplay m(*screen);
    m.setFrame({0, 0, 4000, 3000});
    m.setMapMode(kit::mapmode::anisotropic);
    m.setWindowOrg(0, 0);
    m.setWindowExt(400, 300);
    m.setBackgroundMode(kit::bkmode::transparent);
    m.setTextColor(0x0000FF);
    m.pushPen(kit::Pen::solid(0x000000, 3));
    m.pushBrush(kit::Brush::hatched(kit::hatch::rising, 0x008000));
    m.rectangle(20, 20, 120, 80);
    m.replaceBrush(kit::Brush::solid(0xFF0000));
    m.ellipse(200, 20, 300, 80);
    m.polygon(std::vector<kit::Point>{{20, 200}, {120, 200}, {70, 120}});
    m.moveTo(150, 150);
    m.lineTo(380, 150);
    auto font = makeFont("Liberation Sans", -24);
    m.pushFont(font.get());
    m.textOut(200, 200, "Pelmor");
    m.textOut(200, 240, "scene");
    m.popFont();
    m.patBlt(300, 100, 40, 40, kit::rop::patCopy);
    kit::Bitmap green(4, 2, 0x00FF00);
    m.stretchBlt(150, 250, 40, 40, *m.createBitmapDisplay(green), 0, 0, 4, 2);
    m.popBrush();
    m.popPen();
    expectSceneThroughWmf2svg(m.close());
}

}  // namespace

// Solid fills handed over as one batch are recorded as the brush changes
// and fills made one by one: the same log, the same metafile bytes.
TEST(MetafileDisplay, SolidFillsInABatchRecordWhatFillsOneByOneRecord) {
    const std::vector<kit::Rect> rects = {{0, 0, 2, 1}, {2, 0, 3, 1}, {3, 0, 5, 1}, {0, 1, 5, 2}, {4, 2, 3, 3}, {0, 2, 9, 3}};
    const std::vector<kit::Color> colours = {0xFF0000, 0x0000FF, 0x0000FF, 0xFF0000, 0x00FF00, 0x000000};
    auto oneByOne = [&](kit::Display& d) {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            if (d.currentBrush() != kit::Brush::solid(colours[i])) d.replaceBrush(kit::Brush::solid(colours[i]));
            d.fillRect(rects[i], d.currentBrush());
        }
    };
    auto batch = [&](kit::Display& d) { d.fillSolidRects(rects.data(), colours.data(), static_cast<int>(rects.size())); };
    kit::RecordingDisplay logA, logB;
    for (auto* d : {&logA, &logB}) d->pushBrush(kit::Brush::solid(0x000000));
    batch(logA), oneByOne(logB);
    EXPECT_FALSE(logA.log().empty());
    EXPECT_EQ(logA.log(), logB.log());
    EXPECT_EQ(logA.currentBrush(), kit::Brush::solid(0x000000));

    kit::RecordingDisplay reference(kit::displaykind::printer, 96);
    kit::MetafileDisplay a(reference), b(reference);
    for (auto* m : {&a, &b}) {
        m->setFrame({0, 0, 1000, 1000});
        m->pushBrush(kit::Brush::solid(0x000000));
    }
    batch(a), oneByOne(b);
    for (auto* m : {&a, &b}) m->popBrush();
    EXPECT_EQ(hex(a.close().bytes), hex(b.close().bytes));
}
