// An image on real output: a page of the 600-dpi reference printer written
// as a PDF and rendered back by pdftoppm shows each cell's colour at the
// cell's centre, the cells 6.25 times their screen size, and the window's
// measures are as before; a whole-page view draws the image resampled, the
// pixel on a boundary between two cells the blend of both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "document/format/styletable.h"
#include "document/info/docinfo.h"
#include "objects/draw_fixture.h"
#include "kit/byte_files.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/pixel_files.h"
#include "kit/print/print_job.h"
#include "kit/print/printer.h"
#include "objects/object_page.h"
#include "objects/image/image.h"
#include "objects/trace_fixture.h"

namespace {

using namespace testbytes;

constexpr kit::Color kColours[6] = {kit::rgb(200, 30, 30), kit::rgb(30, 200, 30),  kit::rgb(30, 30, 200),
                                    kit::rgb(200, 200, 30), kit::rgb(30, 200, 200), kit::rgb(200, 30, 200)};

// Cell (r, c) of the 4 x 6 matrix: six colours, shifted by one each row.
kit::Color cellColour(int r, int c) { return kColours[(r + c) % 6]; }

// A frozen direct-colour image of the matrix at zoom 16 (cells 16 screen
// pixels), in a document whose screen is a bitmap at 96 dpi.
struct OutputImage {
    OutputImage() : screenPixels(kit::Bitmap::compatible(800, 600)), screen(screenPixels) {
        setUpDocument(doc);
        doc.screenDisplay = &screen;
        std::vector<double> v;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) v.push_back(cellColour(r, c));
        m = realVar({4, 6}, v);
        image = std::make_unique<qImage>(&doc, nullptr, nullptr, m.get(), nullptr);
        image->imageFlags |= qImage::directColor | qImage::fixedZoom;
        image->zoom = 16;
        image->updateZoomFactor();
        image->updateFromData();
        image->computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    qDocInfo doc;
    kit::Bitmap screenPixels;
    kit::RasterDisplay screen;
    std::unique_ptr<qVar> m;
    std::unique_ptr<qImage> image;
};

// The window's measures of an image, to see that printing leaves them.
struct Measures {
    int zoom;
    std::int32_t rasterWidth, rasterHeight;
    double zoomFactor, width, height;
    explicit Measures(const qImage& i)
        : zoom(i.zoom), rasterWidth(i.rasterWidth), rasterHeight(i.rasterHeight), zoomFactor(i.zoomFactor),
          width(i.width), height(i.height) {}
    bool operator==(const Measures&) const = default;
};

void expectNear(kit::Color got, kit::Color want, int tolerance) {
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), tolerance)
            << std::hex << got << " for " << want;
}

}  // namespace

TEST(ImageOutput, APrintedPageShowsEachCellsColourAtItsCentre) {
    OutputImage o;
    const Measures before(*o.image);
    kit::PrinterDisplay printer{kit::PrinterSetup{}};
    ASSERT_TRUE(printer.isReferencePrinter());
    const std::string pdf = tempPath("image.pdf");
    std::remove(pdf.c_str());
    // One inch from the left and the top of the page.
    ObjectPage page(*o.image, o.doc, 600, 600 + o.image->printHeightPx, o.image->printWidthPx,
                    o.image->printHeightPx);
    int left = 0, bottom = 0;  // where the raster went on the page
    page.afterDraw = [&] { left = o.image->plotClipRect.left, bottom = o.image->plotClipRect.bottom; };
    kit::PrintJob job(printer, page);
    job.setTitle("Image");
    job.setOutputFile(pdf);
    ASSERT_TRUE(job.run()) << job.error();
    EXPECT_TRUE(Measures(*o.image) == before);
    EXPECT_EQ(o.image->cacheBitmap, nullptr);
    if (!haveTool("/usr/bin/pdftoppm")) GTEST_SKIP() << "poppler-utils is missing";
    // At 60 dpi a dot of the page is a tenth of a pixel; a cell of 16
    // screen pixels is 100 dots (16 x 6.25), 10 pixels.
    const std::string prefix = tempPath("image-page");
    run("/usr/bin/pdftoppm -r 60 -f 1 -l 1 -singlefile " + pdf + " " + prefix);
    const pixelfiles::Pixels p = pixelfiles::readPpm(prefix + ".ppm");
    ASSERT_GT(p.width, 200);
    const double cell = 16 * 6.25 / 10, x0 = left / 10.0, y0 = bottom / 10.0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + ", " + std::to_string(c));
            const int x = static_cast<int>(x0 + (c + 0.5) * cell), y = static_cast<int>(y0 - (r + 0.5) * cell);
            expectNear(p.at(x, y), cellColour(r, c), 24);
        }
    // Nothing past the last column.
    expectNear(p.at(static_cast<int>(x0 + 6 * cell + 3), static_cast<int>(y0 - 2 * cell)), 0xFFFFFF, 24);
    std::remove(pdf.c_str());
    std::remove((prefix + ".ppm").c_str());
}

// The whole-page view shows the page at 0.3 of the screen scale: the image
// is drawn into its kept bitmap with cells of 16 x 0.3 = 4.8 pixels, and
// the bitmap copied to the window.
// Inside a cell a pixel is its colour; the pixel across the boundary of
// columns 0 and 1 (x from 4 to 5, the boundary at 4.8) is 0.8 of the one
// and 0.2 of the other. Afterwards the window's measures are as before.
TEST(ImageOutput, TheWholePageViewDrawsTheImageResampled) {
    OutputImage o;
    const Measures before(*o.image);
    kit::Bitmap pixels = kit::Bitmap::compatible(400, 300);
    kit::RasterDisplay bitmap(pixels);
    std::unique_ptr<kit::RasterDisplay> window = kit::qt::makeWindowDisplay(bitmap.pixelStore());
    o.doc.drawDisplay = window.get();
    o.doc.pxPerMmX = o.doc.deviceYScale * 0.3;
    o.doc.pxPerMmY = o.doc.deviceYScale * 0.3;
    o.image->computeExtent(nullptr, nullptr, nullptr, nullptr, nullptr);
    const int w = o.image->screenWidthPx, h = o.image->screenHeightPx;
    ASSERT_GT(w, 20);
    qDrawInfo info;
    info.owner = &o.doc;
    info.update = {0, 0, 400, 300};
    o.image->draw(10, 10 + h, w, h, 0, info, 0);
    ASSERT_NE(o.image->cacheBitmap, nullptr);
    EXPECT_TRUE(Measures(*o.image) == before);
    // The bitmap's rectangles, on the window from (10, 10).
    const int left = 10 + o.image->plotClipRect.left, bottom = 10 + o.image->plotClipRect.bottom;
    auto at = [&](int x, int y) {
        std::uint32_t c = 0;
        pixels.pixel(x, y, &c);
        return c & 0xFFFFFFu;
    };
    const double cell = 16 * 0.3;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 6; ++c) {
            SCOPED_TRACE("cell " + std::to_string(r) + ", " + std::to_string(c));
            const int x = left + static_cast<int>(std::floor((c + 0.5) * cell));
            const int y = bottom - 1 - static_cast<int>(std::floor((r + 0.5) * cell));
            expectNear(at(x, y), cellColour(r, c), 0);
        }
    const kit::Color a = cellColour(0, 0), b = cellColour(0, 1);
    auto blend = [&](int shift) {
        return static_cast<int>(std::floor(0.8 * ((a >> shift) & 0xFF) + 0.2 * ((b >> shift) & 0xFF) + 0.5));
    };
    expectNear(at(left + 4, bottom - 2), kit::rgb(blend(16), blend(8), blend(0)), 1);
}
