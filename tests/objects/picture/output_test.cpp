// A picture on real output: a page of the reference printer written as a
// PDF and rendered back by pdftoppm shows the bitmap's colours where the
// picture was placed; a bitmap's RTF picture is a metafile that wmf2svg
// reads with an image in it; metafiles play the right way up by their
// mapping mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>

#include "kit/byte_files.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/metafile_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf2svg_scene.h"
#include "kit/pixel_files.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "objects/picture/picture.h"
#include "objects/picture/fixture.h"
#include "objects/rtf_picture.h"

namespace {

using namespace testbytes;

// Four quarters: red top left, green top right, blue bottom left, yellow
// bottom right.
kit::Bitmap* quarters(int w, int h) {
    auto* b = new kit::Bitmap(w, h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b->setPixel(x, y, y < h / 2 ? (x < w / 2 ? 0xFF0000 : 0x00FF00) : (x < w / 2 ? 0x0000FF : 0xFFFF00));
    return b;
}

class PicturePage : public kit::Printable {
public:
    PicturePage(qPicture& p, qDocInfo& doc) : p_(p), doc_(doc) {}
    bool printSetup(kit::Display&) override { return true; }
    bool printPage(kit::Display& printer) override {
        doc_.drawDisplay = &printer;
        qDrawInfo info;
        info.owner = &doc_;
        info.update = {0, 0, 5000, 7000};
        // One inch from the left and top, 2 x 1 inches.
        p_.draw(600, 1200, 1200, 600, 0, info, 0);
        doc_.drawDisplay = nullptr;
        return true;
    }
    bool nextPage() override { return false; }

private:
    qPicture& p_;
    qDocInfo& doc_;
};

using pixelfiles::readPpm;

TEST(PictureOutput, APrintedPageShowsTheBitmapsColoursInsideItsBox) {
    qDocInfo doc;
    doc.setScreenDpi(96, 96);
    doc.setPrinterDpi(600, 600);
    qPicture p(&doc, quarters(40, 20));
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    const std::string pdf = tempPath("picture.pdf");
    std::remove(pdf.c_str());
    PicturePage page(p, doc);
    kit::PrintJob job(printer, page);
    job.setTitle("Picture");
    job.setOutputFile(pdf);
    ASSERT_TRUE(job.run()) << job.error();
    if (!haveTool("/usr/bin/pdftoppm")) GTEST_SKIP() << "poppler-utils is missing";
    // At 60 dpi the box is (60, 60) to (180, 120).
    const std::string prefix = tempPath("picture-page");
    run("/usr/bin/pdftoppm -r 60 -f 1 -l 1 -singlefile " + pdf + " " + prefix);
    const pixelfiles::Pixels page60 = readPpm(prefix + ".ppm");
    ASSERT_GT(page60.width, 180);
    struct Probe {
        int x, y;
        std::uint32_t colour;
    };
    for (const Probe& probe : {Probe{75, 70, 0xFF0000}, Probe{165, 70, 0x00FF00}, Probe{75, 110, 0x0000FF},
                               Probe{165, 110, 0xFFFF00}, Probe{40, 40, 0xFFFFFF}, Probe{200, 140, 0xFFFFFF}}) {
        const std::uint32_t got = page60.at(probe.x, probe.y);
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((probe.colour >> shift) & 0xFF), 24)
                << probe.x << "," << probe.y << " " << std::hex << got;
    }
    std::remove(pdf.c_str());
    std::remove((prefix + ".ppm").c_str());
}

TEST(PictureOutput, ABitmapsRtfPictureReadsBackAsAnImage) {
    qDocInfo doc;
    doc.setScreenDpi(96, 96);
    doc.setPrinterDpi(600, 600);
    qPicture p(&doc, quarters(48, 24));
    std::ostringstream rtf;
    ASSERT_EQ(p.writeRtf(rtf), 1);
    const kit::Metafile m = wmf2svg::rtfPicture(rtf.str());
    ASSERT_FALSE(m.bytes.empty());
    EXPECT_EQ(m.xExt, 1270);  // half an inch
    EXPECT_EQ(m.yExt, 635);
    if (!haveTool(rtfpicture::kWmf2svg)) GTEST_SKIP() << "wmf2svg is missing";
    const std::string svg = rtfpicture::svgOf(m, "picture.wmf");
    EXPECT_NE(svg.find("<image"), std::string::npos) << svg.substr(0, 1500);
}

// A metafile of one filled rectangle in the top half of its window: played
// into a 20 x 20 place, the top half is the rectangle's colour under mode 8
// (window coordinates down), the bottom half under mode 3 (up).
TEST(PictureOutput, MetafilesPlayTheRightWayUpByTheirMappingMode) {
    for (int mode : {8, 3}) {
        auto* record = new kit::Metafile(
            picturetest::rectangleMetafile(100, 100, 1000, 1000, kit::Rect{0, 0, 100, 50}, 0x0000FF));
        record->mappingMode = mode;
        qDocInfo doc;
        doc.setScreenDpi(96, 96);
        qPicture p(&doc);
        p.kind = qPicture::kMetafile;
        p.metafilePicture = record;
        kit::Bitmap canvas(20, 20, 0xFFFFFF);
        kit::RasterDisplay d(canvas);
        d.setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        doc.drawDisplay = &d;
        qDrawInfo info;
        info.owner = &doc;
        p.draw(0, 20, 20, 20, 0, info, 0);
        std::uint32_t top = 0, bottom = 0;
        canvas.pixel(10, 4, &top);
        canvas.pixel(10, 15, &bottom);
        EXPECT_EQ(top, mode == 8 ? 0x0000FFu : 0xFFFFFFu) << mode;
        EXPECT_EQ(bottom, mode == 8 ? 0xFFFFFFu : 0x0000FFu) << mode;
    }
}

}  // namespace
