// An image drawn on a window keeps its drawing in a bitmap and redraws only
// its raster when the matrix changes; a new size remakes the drawing;
// printers get it whole, resampled at their place, and hand the window its
// own measures back; its RTF picture plays back with the cells' colours,
// and wmf2svg reads it.
// Counted on a recording window at 96 dpi, whose bitmap
// displays log their drawing as "bmpN:" lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "objects/draw_fixture.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf.h"
#include "kit/metafile/wmf_player.h"
#include "objects/image/image.h"
#include "kit/metafile/wmf2svg_scene.h"
#include "objects/rtf_picture.h"
#include "objects/trace_fixture.h"

namespace {

// A frozen image of a 10 x 20 matrix with a title.
struct ImageOnWindow {
    ImageOnWindow() {
        std::vector<double> v;
        for (int i = 0; i < 200; ++i) v.push_back(i % 7);
        m = realVar({10, 20}, v);
        image = std::make_unique<qImage>(&owner.doc, nullptr, nullptr, m.get(), nullptr);
        image->titles.flags = qGraphTitles::topShown;
        image->titles.text[qGraphTitles::top] = "Field";
        info.owner = &owner.doc;
        info.update = {0, 0, 2000, 2000};
        image->updateLayout(true);  // the title takes its room
    }
    // At the object's own size on the window unless told.
    void paint(bool changedOnly = false, int w = 0, int h = 0) {
        if (w == 0) {
            image->computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
            w = image->getWidthPx(&owner.display), h = image->getHeightPx(&owner.display);
        }
        info.changedOnly = changedOnly ? 1 : 0;
        image->draw(10, 10 + h, w, h, 0, info, 0);
    }
    std::vector<std::string> takeLog() { return owner.takeLog(); }
    DrawOwner owner;
    std::unique_ptr<qVar> m;
    std::unique_ptr<qImage> image;
    qDrawInfo info;
};

int countContaining(const std::vector<std::string>& log, const std::string& part) {
    return static_cast<int>(
        std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; }));
}

}  // namespace

TEST(ImageDraw, AnUnchangedImageIsDrawnOnceThenCopied) {
    ImageOnWindow w;
    ASSERT_FALSE(w.image->snapshotFailed());
    w.image->computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
    const int W = w.image->getWidthPx(&w.owner.display), H = w.image->getHeightPx(&w.owner.display);
    const std::string size = std::to_string(W) + " " + std::to_string(H);
    w.paint();
    const std::vector<std::string> first = w.takeLog();
    EXPECT_EQ(countPrefix(first, "bmp1: open " + size), 1);
    EXPECT_TRUE(hasText(first, "Field"));
    EXPECT_GT(countPrefix(first, "bmp1: fillrect"), 7);  // the cells, a brush per colour run
    EXPECT_EQ(countPrefix(first, "blt 10 10 " + size + " bmp1 0 0"), 1);
    EXPECT_EQ(w.image->redrawLevel, 0);
    EXPECT_FALSE(w.image->isChanged());
    ASSERT_NE(w.image->cacheBitmap, nullptr);

    // Painted again: one copy of the kept drawing, nothing drawn.
    w.paint();
    const std::vector<std::string> second = w.takeLog();
    EXPECT_EQ(countPrefix(second, "blt 10 10 " + size + " bmp2 0 0"), 1);
    for (const std::string& l : second) EXPECT_TRUE(l.rfind("bmp2: open", 0) == 0 || l.rfind("blt", 0) == 0) << l;
    // A changed-objects paint of the unchanged image: nothing at all.
    w.paint(true);
    EXPECT_TRUE(w.takeLog().empty());

    // A new size remakes the bitmap and draws everything anew in it.
    w.paint(false, W + 60, H + 40);
    const std::vector<std::string> resized = w.takeLog();
    EXPECT_EQ(countPrefix(resized, "bmp3: open " + std::to_string(W + 60) + " " + std::to_string(H + 40)), 1);
    EXPECT_TRUE(hasText(resized, "Field"));
    EXPECT_EQ(w.image->redrawLevel, 0);
    EXPECT_EQ(w.image->cacheBitmap->width(), W + 60);
}

// A changed matrix redraws the raster inside the kept box: the data area
// cleared and the cells filled, no title drawn again, one copy.
TEST(ImageDraw, AMatrixChangeRedrawsTheRasterOnly) {
    ImageOnWindow w;
    w.paint();
    w.takeLog();
    const qPxRect clip = w.image->plotClipRect;
    w.image->qObject::markDataChanged();
    w.image->changedParts |= qImage::matrixPart;
    w.paint(true);
    const std::vector<std::string> log = w.takeLog();
    EXPECT_EQ(w.image->redrawLevel, 2);
    EXPECT_FALSE(hasText(log, "Field"));
    EXPECT_EQ(countContaining(log, "bmp2: fillrect " + std::to_string(clip.left) + " " + std::to_string(clip.top) +
                                       " " + std::to_string(clip.right) + " " + std::to_string(clip.bottom)),
              1);
    EXPECT_GT(countPrefix(log, "bmp2: fillrect"), 7);
    EXPECT_EQ(countPrefix(log, "blt 10 10 "), 1);
    EXPECT_EQ(w.image->changedParts & qImage::matrixPart, 0);
    EXPECT_FALSE(w.image->isChanged());
}

// Printing at 600 dpi draws the whole image at its place, the raster
// resampled with cells 6.25 times as large; the window's zoom, raster and
// cell size come back, and no bitmap is made.
TEST(ImageDraw, ScreenPrinterScreen) {
    ImageOnWindow w;
    w.paint();
    w.takeLog();
    const int zoom = w.image->zoom;
    const std::int32_t rw = w.image->rasterWidth, rh = w.image->rasterHeight;
    const double factor = w.image->zoomFactor;
    const double width = w.image->width, height = w.image->height;

    kit::RecordingDisplay printer(kit::displaykind::printer, 600, 5000, 7000);
    w.owner.doc.drawDisplay = &printer;
    w.owner.doc.pxPerMmX = w.owner.doc.pxPerMmY = 600 / 25.4;
    w.image->draw(600, 1850, 1875, 1250, 0, w.info, 0);
    const std::vector<std::string> printed = printer.log();
    EXPECT_EQ(countPrefix(printed, "bmp"), 0);
    EXPECT_EQ(countPrefix(printed, "blt"), 0);
    EXPECT_TRUE(hasText(printed, "Field"));
    EXPECT_EQ(countPrefix(printed, "cliprect 600 600 2475 1850"), 1);
    EXPECT_GT(countPrefix(printed, "fillrect"), 7);
    EXPECT_EQ(w.image->zoom, zoom);
    EXPECT_EQ(w.image->rasterWidth, rw);
    EXPECT_EQ(w.image->rasterHeight, rh);
    EXPECT_EQ(w.image->zoomFactor, factor);
    EXPECT_EQ(w.image->width, width);
    EXPECT_EQ(w.image->height, height);

    // Back on the window: laid out anew and drawn whole.
    w.owner.doc.drawDisplay = &w.owner.display;
    w.owner.doc.setScreenDpi(96, 96);
    w.paint();
    const std::vector<std::string> again = w.takeLog();
    EXPECT_TRUE(hasText(again, "Field"));
    EXPECT_EQ(w.image->zoom, zoom);
    EXPECT_EQ(w.image->rasterWidth, rw);
}

// The RTF picture of an image, read by our metafile reader and played back
// on a bitmap: it holds the cells' colours, each over a sizable area.
TEST(ImageDraw, AnRtfPicturePlaysBackWithTheCellsColours) {
    DrawOwner owner;
    kit::Bitmap screenPixels = kit::Bitmap::compatible(800, 600);
    kit::RasterDisplay screen(screenPixels);
    owner.doc.screenDisplay = &screen;
    owner.doc.drawDisplay = nullptr;
    const kit::Color colours[6] = {kit::rgb(200, 30, 30), kit::rgb(30, 200, 30), kit::rgb(30, 30, 200),
                                   kit::rgb(200, 200, 30), kit::rgb(30, 200, 200), kit::rgb(200, 30, 200)};
    std::vector<double> v;
    for (int i = 0; i < 24; ++i) v.push_back(colours[i % 6]);
    auto m = realVar({4, 6}, v);
    qImage image(&owner.doc, nullptr, nullptr, m.get(), nullptr);
    image.imageFlags |= qImage::directColor;
    image.updateFromData();  // the zoom fitted to the shape, as a document does
    ASSERT_GT(image.zoom, 10);
    const double before = owner.doc.pxPerMmY;
    std::ostringstream rtf;
    ASSERT_EQ(image.writeRtf(rtf), 1);
    EXPECT_EQ(rtf.str().find("CANNOT"), std::string::npos);
    EXPECT_EQ(owner.doc.pxPerMmY, before);
    EXPECT_EQ(owner.doc.drawDisplay, nullptr);
    const kit::Metafile picture = wmf2svg::rtfPicture(rtf.str());
    ASSERT_FALSE(picture.bytes.empty());
    std::string why;
    kit::WmfHeader header;
    ASSERT_TRUE(kit::checkMetafile(picture.bytes.data(), picture.bytes.size(), &header, &why)) << why;

    kit::Bitmap played = kit::Bitmap::compatible(400, 400);
    kit::RasterDisplay d(played);
    ASSERT_TRUE(kit::drawMetafile(d, picture, {0, 0, 400, 400}, &why)) << why;
    std::map<kit::Color, int> seen;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 400; ++x) {
            std::uint32_t c = 0;
            played.pixel(x, y, &c);
            ++seen[c & 0xFFFFFFu];
        }
    for (kit::Color c : colours) EXPECT_GT(seen[c], 400) << std::hex << c;

    // libwmf's wmf2svg reads the picture: the white box, the tick numbers
    // and every cell, a filled shape in the cell's colour.
    if (!testbytes::haveTool(rtfpicture::kWmf2svg)) GTEST_SKIP() << "wmf2svg is missing";
    const std::string svg = rtfpicture::svgOf(picture, "image.wmf");
    EXPECT_NE(svg.find("fill:white"), std::string::npos) << svg.substr(0, 1500);
    EXPECT_NE(rtfpicture::shownText(svg).find("0.5"), std::string::npos) << svg.substr(0, 1500);
    const std::regex cell("<polygon [^>]*fill:([a-z]+); stroke:none");
    int cells = 0;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), cell); it != std::sregex_iterator(); ++it)
        if ((*it)[1] != "white") ++cells;
    EXPECT_EQ(cells, 24) << svg.substr(0, 3000);
}
