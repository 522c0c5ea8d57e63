// The image object: its records against the body builder's fixtures, the
// colour mapping, the zoom and scales of its layout, and its raster on
// pixels, on the screen (whole pixels per cell, blocks per pixel) and
// resampled for other devices against an area-weighted reference.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/runtime/heap.h"
#include "document/body/docmodel.h"
#include "document/format/facelookup.h"
#include "kit/fonts/facelist.h"
#include "objects/draw_fixture.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "objects/image/colour.h"
#include "objects/image/image.h"
#include "objects/object_bytes.h"
#include "objects/registry.h"
#include "tools/listing/bodybuilder.h"
#include "objects/trace_fixture.h"
#include "values/typecodes.h"
#include "values/var/var_support.h"

namespace {

using objtest::Bytes;

Bytes fixture(bool withData) {
    const Bytes b = tools::record::image(80, 60, withData);
    return Bytes(b.begin() + 1, b.end());
}

kit::Color rgbOf(int r, int g, int b) { return kit::rgb(r, g, b); }

}  // namespace

// --- records -----------------------------------------------------------------------------------

TEST(ImageRecords, ReadAndWriteBackByteExact) {
    for (bool withData : {false, true}) {
        SCOPED_TRACE(withData ? "with data" : "without data");
        const Bytes record = fixture(withData);
        qDocInfo owner;
        owner.setScreenDpi(96, 96);
        qImage image(&owner, false);
        const objtest::ReadResult r = objtest::readFile(image, record);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.left, 0u);
        EXPECT_EQ(image.orientation, 1);
        EXPECT_EQ(image.zoom, 2);
        EXPECT_EQ(image.preferredWidth, 256);
        EXPECT_EQ((image.imageFlags & qImage::keepData) != 0, withData);
        EXPECT_EQ(image.trace.references[qImageTrace::Matrix], "main:z");
        // The common part holds the size the layout gave the image; the rest
        // is written back as it was read.
        const std::size_t common = 18;
        auto tail = [&](const Bytes& b) { return Bytes(b.begin() + common, b.end()); };
        const Bytes back = tail(objtest::fileRecord(image)), want = tail(record);
        std::size_t at = 0;
        while (at < back.size() && at < want.size() && back[at] == want[at]) ++at;
        // With data the automatic scales find a valid range and mark it in
        // their flags byte; without, every byte comes back.
        if (!withData) { EXPECT_EQ(at, want.size()) << "first difference at " << at + common; }
        EXPECT_EQ(back.size(), want.size());
        // The tape holds the same record behind a 17-byte common part.
        const Bytes tape = objtest::tapeRecord(image);
        qImage fromTape(&owner, false);
        const objtest::ReadResult t = objtest::readTape(fromTape, tape);
        ASSERT_TRUE(t.ok);
        EXPECT_EQ(t.left, 0u);
        EXPECT_EQ(tail(objtest::fileRecord(fromTape)).size(), tail(record).size());
        EXPECT_EQ(tail(objtest::fileRecord(fromTape)), tail(objtest::fileRecord(image)));
        EXPECT_EQ(fromTape.changedParts & 7, 7);
    }
    // Saved with data: the snapshot of a live matrix is read back frozen
    // and no later change reaches it.
    qDocInfo owner;
    owner.setScreenDpi(96, 96);
    auto m = realVar({2, 3}, {1, 2, 3, 4, 5, 6});
    qImage live(&owner, true);
    live.setVariables(nullptr, nullptr, m.get(), nullptr);
    const Bytes saved = objtest::fileRecord(live, true);
    qImage back(&owner, false);
    ASSERT_TRUE(objtest::readFile(back, saved).ok);
    EXPECT_TRUE(back.imageFlags & qImage::keepData);
    ASSERT_NE(back.trace.current[qImageTrace::Matrix], nullptr);
    EXPECT_EQ(back.trace.current[qImageTrace::Matrix]->value->getElementAt(1)->getRealBuffer()[2], 6.0);
    back.clearChanged();
    m->flags |= qVar::VAR_CHANGED;
    back.markDataChanged();
    EXPECT_FALSE(back.isChanged());
}

// A new image with the initial settings, written to a file and to a tape:
// after the common part (its tag, the size the layout gave it, and the
// size-locked flags) every byte is the default of its field, built here
// from the fields' stored forms.
TEST(ImageRecords, ADefaultImageWritesTheDefaultBytes) {
    qDocInfo owner;
    owner.setScreenDpi(96, 96);
    qImage image(&owner, true);
    auto append = [](Bytes& b, std::initializer_list<int> v) {
        for (int x : v) b.push_back(static_cast<std::uint8_t>(x));
    };
    const Bytes emptyString = {0, 0, 0};
    Bytes scale = {0x01};  // automatic only
    for (int i = 0; i < 3; ++i) scale.insert(scale.end(), emptyString.begin(), emptyString.end());
    scale.push_back(2);  // subdivisions
    auto side = [](bool labelShown) {
        Bytes b = {0x01, 0x03, 0x00, '0', '.', '0', 0x00, 0x05};  // shown, "0.0", ticks 5
        b.insert(b.end(), {static_cast<std::uint8_t>(labelShown ? 1 : 0), 0x00, 0x02, 0x01, 0x00, '1', 0x00});
        return b;
    };
    Bytes axes = {0x00};  // no grid
    axes.insert(axes.end(), scale.begin(), scale.end());
    for (bool shown : {true, false}) {
        const Bytes s = side(shown);
        axes.insert(axes.end(), s.begin(), s.end());
    }
    ASSERT_EQ(axes.size(), 42u);

    Bytes want;
    for (int i = 0; i < 4; ++i) want.insert(want.end(), emptyString.begin(), emptyString.end());  // references
    append(want, {0x00, 0x00, 0x01, 0x00});                                   // flags, orientation, zoom 1
    append(want, {0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00});           // raster 256 x 256
    append(want, {0, 0, 0, 0, 0, 0, 0x70, 0x40, 0, 0, 0, 0, 0, 0, 0x70, 0x40});  // 256.0, 256.0
    append(want, {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x00, 0x00,
                  0x08, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3E, 0xCD, 0xCC, 0xCC, 0x3D, 0xCD, 0xCC,
                  0xCC, 0x3D, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x80,
                  0x3F, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x00});  // layout
    want.push_back(0x00);  // titles: none shown, four empty texts
    for (int i = 0; i < 4; ++i) want.insert(want.end(), emptyString.begin(), emptyString.end());
    want.insert(want.end(), axes.begin(), axes.end());    // y axis
    want.insert(want.end(), axes.begin(), axes.end());    // x axis
    want.insert(want.end(), scale.begin(), scale.end());  // colour scale

    const Bytes file = objtest::fileRecord(image);
    ASSERT_EQ(file.size(), 18 + want.size());
    EXPECT_EQ(file[0], 12);
    double width = 0, height = 0;
    std::memcpy(&width, file.data() + 1, 8);
    std::memcpy(&height, file.data() + 9, 8);
    EXPECT_EQ(width, image.width);
    EXPECT_EQ(height, image.height);
    EXPECT_GT(width, 256 / owner.pxPerMmX);
    EXPECT_EQ(file[17] & 0xC0, 0xC0);  // size-locked
    EXPECT_EQ(Bytes(file.begin() + 18, file.end()), want);
    const Bytes tape = objtest::tapeRecord(image);
    ASSERT_EQ(tape.size(), 17 + want.size());  // the common part without its tag
    EXPECT_EQ(Bytes(tape.end() - static_cast<std::ptrdiff_t>(want.size()), tape.end()), want);
}

TEST(ImageRecords, DamagedRecordsFailCleanly) {
    const Bytes record = fixture(true);
    qDocInfo owner;
    // Every prefix fails, on both streams, and nothing crashes or leaks.
    const std::int64_t before = heap::liveBlocks();
    for (std::size_t n = 0; n < record.size(); n += 3) {
        qImage image(&owner, false);
        EXPECT_FALSE(objtest::readFile(image, Bytes(record.begin(), record.begin() + n)).ok) << n;
        qImage fromTape(&owner, false);
        Bytes tape(record.begin() + 1, record.begin() + std::max<std::size_t>(n, 1));
        fromTape.readFromTape(*std::make_unique<qTape>(tape.data(), static_cast<std::uint32_t>(tape.size())));
    }
    // Single-byte changes read or fail, never hang or crash.
    std::mt19937 random(7);
    for (int k = 0; k < 300; ++k) {
        Bytes b = record;
        b[random() % b.size()] = static_cast<std::uint8_t>(random());
        qImage image(&owner, false);
        objtest::readFile(image, b);
    }
    EXPECT_EQ(heap::liveBlocks(), before);
}

// An image measures its tick numbers while its document is read. A font
// table without a face in slot 0 (where the image's fonts are) is given the
// slot's default face on reading, and the image must be measured with that
// face, not the missing one: the document then keeps its image's size from
// one save to the next.
TEST(ImageRecords, ADocumentWithoutADefaultFaceKeepsTheImagesSize) {
    registerObjectClasses();
    kit::FaceList faces{{"Times New Roman", "Arial", "Symbol", "Courier New"}};
    setAppFaceList(&faces);
    tools::BodyImage body = tools::plainBody({""});
    body.fonts = {"", "Arial", "Symbol", "Courier New"};
    body.objects = {tools::record::image(60, 40, true)};
    body.lists[6][0].text = tools::code::object(0);
    Bytes bytes = tools::bodyBytes(body);
    Bytes saves[2];
    for (Bytes& saved : saves) {
        qDocModel doc("/nonexistent/");
        doctest::readBack(bytes, [&](qFileStream& in) { ASSERT_TRUE(doc.readBody(in)); });
        saved = doctest::written([&](qFileStream& out) { EXPECT_TRUE(doc.writeBody(out)); });
        bytes = saved;
    }
    EXPECT_EQ(doctest::hex(saves[1]), doctest::hex(saves[0]));
    setAppFaceList(nullptr);
}

// --- colours -----------------------------------------------------------------------------------

TEST(ImageColours, PaletteAndPackedColours) {
    using namespace imagecolour;
    qImagePalette grey;
    struct {
        double value;
        int grey;
    } mapped[] = {{0.5, 128}, {0, 0}, {-3, 0}, {1, 255}, {7, 255}, {NAN, 255}};
    for (const auto& c : mapped)
        EXPECT_EQ(grey.entry(indexOf(c.value, 0, 1, 1, grey.count)), rgbOf(c.grey, c.grey, c.grey)) << c.value;
    EXPECT_EQ(indexOf(0.7, 2, 2, 0, 256), 0u);  // range 0: entry 0
    // Ends at +-1e308: a finite range, the middle value in the middle.
    EXPECT_EQ(indexOf(0, -1e308, 1e308, 2e308L, 256), 128u);

    auto five = realVar({}, {5});
    qImagePalette ramp(five.get(), false);
    std::vector<int> greys;
    for (std::uint32_t i = 0; i < ramp.count; ++i) greys.push_back(static_cast<int>(ramp.entry(i) & 255));
    EXPECT_EQ(greys, (std::vector<int>{0, 63, 127, 191, 255}));
    for (double v : {1.0, 0.0, double(NAN)}) {
        auto s = realVar({}, {v});
        qImagePalette p(s.get(), false);
        EXPECT_EQ(p.entry(indexOf(0.9, 0, 1, 1, p.count)), rgbOf(0, 0, 0)) << v;
    }
    auto table = realVar({2, 3}, {300, -5, 128, 1, 2, 3});
    qImagePalette colours(table.get(), false);
    ASSERT_EQ(colours.kind, qImagePalette::colourTable);
    EXPECT_EQ(colours.entry(0), rgbOf(255, 0, 128));
    auto four = realVar({2, 4}, {1, 2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(qImagePalette(four.get(), false).kind, qImagePalette::defaultGrey);
    EXPECT_EQ(qImagePalette(table.get(), true).kind, qImagePalette::defaultGrey);

    EXPECT_EQ(rgbOf(packedOf(16711680)), rgbOf(255, 0, 0));
    EXPECT_EQ(rgbOf(packedOf(-1)), rgbOf(255, 255, 255));
    EXPECT_EQ(rgbOf(packedOf(NAN)), rgbOf(0, 0, 0));
    double sum = static_cast<double>(scaleColor(0.5, 0xFFFFFF));
    addColor(&sum, static_cast<double>(scaleColor(0.5, 0xFFFFFF)));
    EXPECT_EQ(packedOf(sum), 0xFFFFFFu);
}

// --- layout ------------------------------------------------------------------------------------

namespace {

struct LaidOut {
    LaidOut() {
        owner.setScreenDpi(96, 96);
        owner.setPrinterDpi(600, 600);
        owner.paperWidth = 210;
        owner.margins[0] = owner.margins[2] = 20;
        image = std::make_unique<qImage>(&owner, true);
    }
    void bind(std::vector<std::uint32_t> dims) {
        std::vector<double> values(dims[0] * dims[1]);
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i);
        m = realVar(dims, values);
        image->setVariables(nullptr, nullptr, m.get(), nullptr);
    }
    qDocInfo owner;
    std::unique_ptr<qVar> m;
    std::unique_ptr<qImage> image;
};

}  // namespace

TEST(ImageLayout, ZoomFittedToTheShape) {
    {
        LaidOut l;
        EXPECT_EQ(l.image->rasterWidth, 256);
        EXPECT_TRUE(l.image->isSizeLocked());
        l.bind({10, 20});
        EXPECT_EQ(l.image->isDataShapeChanged(), 1);
        l.image->updateFromData();
        EXPECT_EQ(l.image->zoom, 26);
        EXPECT_EQ(l.image->rasterWidth, 520);
        EXPECT_EQ(l.image->rasterHeight, 260);
        EXPECT_EQ(l.image->preferredWidth, 520);
        EXPECT_EQ(l.image->isDataShapeChanged(), 0);
    }
    {
        LaidOut l;
        l.bind({1000, 3});
        l.image->updateFromData();
        EXPECT_EQ(l.image->zoom, -4);
        EXPECT_DOUBLE_EQ(l.image->zoomFactor, 0.25);
    }
    {
        // A long thin matrix at a large preferred height: zoom and raster
        // held in range.
        LaidOut l;
        l.image->preferredHeight = 1 << 30;
        l.bind({1, 2});
        l.image->updateFromData();
        EXPECT_EQ(l.image->zoom, qImage::kMostZoom);
        EXPECT_LE(l.image->rasterWidth, qImage::kMostRaster);
    }
    {
        // Fixed zoom: only the raster follows the shape.
        LaidOut l;
        l.image->imageFlags |= qImage::fixedZoom;
        l.image->zoom = 3;
        l.image->updateZoomFactor();
        l.bind({4, 5});
        l.image->updateFromData();
        EXPECT_EQ(l.image->zoom, 3);
        EXPECT_EQ(l.image->rasterWidth, 15);
        EXPECT_EQ(l.image->rasterHeight, 12);
    }
}

TEST(ImageLayout, UserRangesAndSteps) {
    struct {
        const char *lo, *hi;
        long double min, max, step;
    } cases[] = {{"5", "5", 4.5L, 5.5L, 0.5L}, {"0", "0", -1, 1, 1}, {"3", "1", 1, 3, 0}};
    for (const auto& c : cases) {
        LaidOut l;
        qGraphScale& s = l.image->yAxes.scale;
        s.flags = 0;
        s.minimumText = c.lo, s.maximumText = c.hi, s.stepText = "";
        s.parseTexts();
        l.image->scaleY();
        EXPECT_EQ(l.image->yMin, c.min) << c.lo << " " << c.hi;
        EXPECT_EQ(l.image->yMax, c.max);
        EXPECT_EQ(l.image->yStep, c.step);
    }
    // Labels 0 .. 1 step 0.3 end on 1; a step of 1e-9 over 0 .. 1000 is
    // no step (ends only) and returns at once.
    for (const char* step : {"0.3", "1e-9"}) {
        LaidOut l;
        qGraphScale& s = l.image->yAxes.scale;
        s.flags = 0;
        s.minimumText = "0", s.maximumText = step[1] == '.' ? "1" : "1000", s.stepText = step;
        s.parseTexts();
        const auto start = std::chrono::steady_clock::now();
        l.image->scaleY();
        EXPECT_GE(l.image->measureYTickLabels(l.image->yAxes.side[0].label), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        if (step[1] != '.') { EXPECT_EQ(l.image->yStep, 0); }
    }
    // A new image's size follows its raster and frame.
    LaidOut l;
    EXPECT_GT(l.image->width, 256 / l.owner.pxPerMmX);
    EXPECT_EQ(l.image->dataRect.right - l.image->dataRect.left, 256);
}

// --- raster on pixels --------------------------------------------------------------------------

namespace {

// An image whose raster alone is drawn on a white window (kind 1) or
// bitmap (kind 2) display of raster pixels, into plotClipRect at (0, 0).
struct RasterOnPixels {
    explicit RasterOnPixels(bool window = true) : bitmap(200, 200, 0xFFFFFF) {
        owner.setScreenDpi(96, 96);
        if (window) {
            bitmapDisplay = std::make_unique<kit::RasterDisplay>(bitmap);
            display = kit::qt::makeWindowDisplay(bitmapDisplay->pixelStore());
        } else {
            display = std::make_unique<kit::RasterDisplay>(bitmap);
        }
        owner.drawDisplay = display.get();
        image = std::make_unique<qImage>(&owner, true);
    }
    void draw(qVar* m, int zoom, int w, int h) {
        image->setVariables(nullptr, nullptr, m, nullptr);
        image->zoom = static_cast<std::int16_t>(zoom);
        image->updateZoomFactor();
        image->rasterWidth = w, image->rasterHeight = h;
        long double lo = 1, hi = -1;
        image->trace.getXRange(&lo, &hi, image->orientationIndex());
        lo = 1, hi = -1;
        image->trace.getYRange(&lo, &hi, image->orientationIndex());
        image->updateColourScale();
        image->plotClipRect = image->innerRect = {0, 0, w, h};
        image->display = display.get();
        image->drawRaster();
    }
    kit::Color at(int x, int y) const {
        kit::Color c = 0;
        display->pixel(x, y, &c);
        return c;
    }
    qDocInfo owner;
    kit::Bitmap bitmap;
    std::unique_ptr<kit::RasterDisplay> bitmapDisplay;
    std::unique_ptr<kit::Display> display;
    std::unique_ptr<qImage> image;
};

// Element (r, c) of a 3 x 4 matrix as a packed colour.
double cellColour(int r, int c) { return (r * 60 + 30) * 65536.0 + (c * 50 + 20) * 256.0; }

}  // namespace

TEST(ImageRaster, OrientationsAndMirrorsPutTheCornersWhereTheyBelong) {
    std::vector<double> v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) v.push_back(cellColour(r, c));
    auto m = realVar({3, 4}, v);
    // Corners (row, column) at top-left, top-right, bottom-left,
    // bottom-right, unmirrored.
    struct Corner {
        int r, c;
    };
    const Corner corners[4][4] = {{{2, 0}, {2, 3}, {0, 0}, {0, 3}},
                                  {{0, 0}, {2, 0}, {0, 3}, {2, 3}},
                                  {{0, 3}, {0, 0}, {2, 3}, {2, 0}},
                                  {{2, 3}, {0, 3}, {2, 0}, {0, 0}}};
    for (int o = 0; o < 4; ++o)
        for (int mirror = 0; mirror < 4; ++mirror) {
            SCOPED_TRACE("orientation " + std::to_string(o) + " mirror " + std::to_string(mirror));
            RasterOnPixels p;
            p.image->orientation = static_cast<std::uint8_t>(o);
            p.image->imageFlags = static_cast<std::uint8_t>(qImage::directColor | mirror);
            const bool across = o == 0 || o == 2;
            const int w = across ? 40 : 30, h = across ? 30 : 40;
            p.draw(m.get(), 10, w, h);
            int at[4] = {0, 1, 2, 3};
            if (mirror & 1) std::swap(at[0], at[1]), std::swap(at[2], at[3]);
            if (mirror & 2) std::swap(at[0], at[2]), std::swap(at[1], at[3]);
            const int xs[4] = {5, w - 5, 5, w - 5}, ys[4] = {5, 5, h - 5, h - 5};
            for (int k = 0; k < 4; ++k) {
                const Corner& e = corners[o][at[k]];
                EXPECT_EQ(p.at(xs[k], ys[k]), imagecolour::rgbOf(imagecolour::packedOf(cellColour(e.r, e.c)))) << k;
            }
            EXPECT_EQ(p.at(w, 5), 0xFFFFFFu);  // nothing beyond the raster
        }
}

TEST(ImageRaster, FixedAxesReducingZoomAndNotices) {
    std::vector<double> v;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) v.push_back(cellColour(r, c));
    auto m = realVar({3, 4}, v);
    const kit::Color column0 = imagecolour::rgbOf(imagecolour::packedOf(cellColour(0, 0)));
    const kit::Color column1 = imagecolour::rgbOf(imagecolour::packedOf(cellColour(0, 1)));
    {
        // [-1, 4] over 0 .. 4: one empty cell, then the four columns.
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        qGraphScale& s = p.image->xAxes.scale;
        s.flags = 0, s.minimum = -1, s.maximum = 4;
        p.draw(m.get(), 10, 50, 30);
        EXPECT_EQ(p.at(5, 25), 0xFFFFFFu);
        EXPECT_EQ(p.at(15, 25), column0);
    }
    {
        // [1, 3]: columns 1 and 2 from the left edge.
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        qGraphScale& s = p.image->xAxes.scale;
        s.flags = 0, s.minimum = 1, s.maximum = 3;
        p.draw(m.get(), 10, 20, 30);
        EXPECT_EQ(p.at(5, 25), column1);
    }
    {
        // An axis fixed far away leaves the raster empty, promptly.
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        qGraphScale& s = p.image->xAxes.scale;
        s.flags = 0, s.minimum = -1e300, s.maximum = 1e300;
        p.draw(m.get(), 10, 40, 30);
        EXPECT_EQ(p.at(5, 25), 0xFFFFFFu);
    }
    {
        // Zoom -2 on 4 x 4 greys: 2 x 2 pixels, each a block's mean; zoom 0
        // draws nothing.
        std::vector<double> g;
        for (int i = 0; i < 16; ++i) g.push_back(0x010101 * (i * 10));
        auto greys = realVar({4, 4}, g);
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        p.draw(greys.get(), -2, 2, 2);
        // Bottom-left pixel: rows 0-1, columns 0-1: (0 + 10 + 40 + 50) / 4.
        EXPECT_EQ(p.at(0, 1), rgbOf(25, 25, 25));
        EXPECT_EQ(p.at(1, 0), rgbOf(125, 125, 125));
        // Two rows of four standing in orientation 1 (rows across, columns
        // from the top down): one pixel across, two down.
        auto wide = realVar({2, 4}, std::vector<double>(g.begin(), g.begin() + 8));
        RasterOnPixels turned;
        turned.image->orientation = 1;
        turned.image->imageFlags = qImage::directColor;
        turned.draw(wide.get(), -2, 1, 2);
        EXPECT_EQ(turned.at(0, 0), rgbOf(25, 25, 25));  // (0 + 10 + 40 + 50) / 4
        EXPECT_EQ(turned.at(0, 1), rgbOf(45, 45, 45));  // (20 + 30 + 60 + 70) / 4
        RasterOnPixels none;
        none.draw(greys.get(), 0, 4, 4);
        EXPECT_EQ(none.at(1, 1), 0xFFFFFFu);
    }
    // Unusable matrices draw the notice, not cells.
    auto text = std::make_unique<qVar>();
    auto vector = realVar({3}, {1, 2, 3});
    auto cube = vartest::make(kTypeReal, {2, 2, 2});
    auto truths = vartest::make(kTypeBool, {2, 2});
    for (qVar* bad : {static_cast<qVar*>(nullptr), text.get(), vector.get(), cube.get(), truths.get()}) {
        DrawOwner o;
        qImage image(&o.doc, true);
        image.setVariables(nullptr, nullptr, bad, nullptr);
        image.trace.references[qImageTrace::Matrix] = "m";
        image.display = &o.display;
        image.innerRect = {0, 0, 100, 100};
        image.drawRaster();
        bool found = false;
        for (const std::string& l : o.display.log()) found |= l.find("undefined image (m)") != std::string::npos;
        EXPECT_TRUE(found);
    }
}

// Zoom -2 on 5 x 5 greys: whole 2 x 2 blocks across (the fifth column is
// left out), and the lines from the top: rows 3-4, rows 1-2, then row 0
// alone, whose sum is still divided by 4 and which stands below the
// raster's two lines (the drawing clips it away). A complex matrix shows
// its real parts. A reducing pass whose sums cannot be had draws nothing.
TEST(ImageRaster, ReducedBlocksComplexMatricesAndMissingMemory) {
    std::vector<double> g;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) g.push_back(0x010101 * (10 * r + 2 * c));
    auto greys = realVar({5, 5}, g);
    {
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        p.draw(greys.get(), -2, 2, 2);
        EXPECT_EQ(p.at(0, 0), rgbOf(36, 36, 36));  // (30 + 32 + 40 + 42) / 4
        EXPECT_EQ(p.at(1, 0), rgbOf(40, 40, 40));  // (34 + 36 + 44 + 46) / 4
        EXPECT_EQ(p.at(0, 1), rgbOf(16, 16, 16));  // (10 + 12 + 20 + 22) / 4
        EXPECT_EQ(p.at(1, 1), rgbOf(20, 20, 20));
        EXPECT_EQ(p.at(0, 2), rgbOf(1, 1, 1));  // (0 + 2) / 4, rounded
        EXPECT_EQ(p.at(1, 2), rgbOf(3, 3, 3));  // (4 + 6) / 4, rounded
        EXPECT_EQ(p.at(2, 0), 0xFFFFFFu);
    }
    {
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        {
            heap::FailureGuard fail(0);
            p.draw(greys.get(), -2, 2, 2);
        }
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(p.at(x, y), 0xFFFFFFu) << x << ", " << y;
    }
    {
        auto z = vartest::make(kTypeComplex, {2, 2});
        const double re[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00};
        for (int i = 0; i < 4; ++i) {
            vartest::setRe(*z, {static_cast<std::uint32_t>(i / 2), static_cast<std::uint32_t>(i % 2)}, re[i]);
            vartest::setIm(*z, {static_cast<std::uint32_t>(i / 2), static_cast<std::uint32_t>(i % 2)}, 0x808080);
        }
        RasterOnPixels p;
        p.image->imageFlags = qImage::directColor;
        p.draw(z.get(), 10, 20, 20);
        EXPECT_EQ(p.at(5, 15), 0xFF0000u);  // row 0 at the bottom
        EXPECT_EQ(p.at(15, 15), 0x00FF00u);
        EXPECT_EQ(p.at(5, 5), 0x0000FFu);
        EXPECT_EQ(p.at(15, 5), 0xFFFF00u);
    }
}

// A brush is made when a cell's colour differs from the one before, and
// cells of one colour side by side in a line are one fill: two rows of
// five cells at zoom 4, the top row (row 1) blue blue blue red red, the
// bottom row red red green green red.
TEST(ImageRaster, ABrushPerColourChangeAndAFillPerRun) {
    const double R = 0xFF0000, G = 0x00FF00, B = 0x0000FF;
    auto m = realVar({2, 5}, {R, R, G, G, R, B, B, B, R, R});
    DrawOwner o;
    qImage image(&o.doc, true);
    image.setVariables(nullptr, nullptr, m.get(), nullptr);
    image.imageFlags = qImage::directColor;
    image.zoom = 4;
    image.updateZoomFactor();
    image.rasterWidth = 20, image.rasterHeight = 8;
    image.plotClipRect = image.innerRect = {0, 0, 20, 8};
    image.display = &o.display;
    image.drawRaster();
    const std::vector<std::string> expected = {
        "brush push solid 000000",   "brush replace solid 0000ff", "fillrect 0 0 12 4 solid 0000ff",
        "brush replace solid ff0000", "fillrect 12 0 20 4 solid ff0000", "fillrect 0 4 8 8 solid ff0000",
        "brush replace solid 00ff00", "fillrect 8 4 16 8 solid 00ff00", "brush replace solid ff0000",
        "fillrect 16 4 20 8 solid ff0000", "brush pop"};
    EXPECT_EQ(linesOf(o.display, {"brush", "fillrect"}), expected);
}

TEST(ImageRaster, ResamplingMatchesAnAreaWeightedReference) {
    std::mt19937 random(11);
    for (double c : {0.3, 0.4, 0.5, 2.0 / 3, 1.0, 1.5, 2.5, 6.25})
        for (int o = 0; o < 8; ++o) {
            // Orientations 0-3 mapped through the grey scale, then again with
            // grey cells in direct colour.
            const bool direct = o >= 4;
            SCOPED_TRACE("c " + std::to_string(c) + " orientation " + std::to_string(o % 4) +
                         (direct ? " direct" : ""));
            const int R = 7, C = 9;
            std::vector<double> v(R * C);
            for (double& x : v) x = static_cast<double>(random() % 256);
            std::vector<double> cells = v;
            if (direct)
                for (double& x : cells) x *= 0x010101;
            auto m = realVar({R, C}, cells);
            RasterOnPixels p(false);
            p.image->orientation = static_cast<std::uint8_t>(o % 4);
            p.image->imageFlags = static_cast<std::uint8_t>(random() % 4 | (direct ? qImage::directColor : 0));
            qGraphScale& s = p.image->colourScale;
            s.flags = 0, s.minimum = 0, s.maximum = 256;
            const bool across = o % 4 == 0 || o % 4 == 2;
            const int nH = across ? C : R, nV = across ? R : C;
            const int W = static_cast<int>(std::ceil(nH * c)), H = static_cast<int>(std::ceil(nV * c));
            p.image->zoomFactor = c;
            p.image->rasterWidth = W, p.image->rasterHeight = H;
            p.image->plotClipRect = p.image->innerRect = {0, 0, W, H};
            p.image->setVariables(nullptr, nullptr, m.get(), nullptr);
            p.image->display = p.display.get();
            p.image->drawRaster();
            // The reference: cell (slot s from the left, walk row i from the
            // top) covers [X0 + s c, X0 + (s+1) c) x [Y0 + i c, ...).
            const bool hAsc = (o % 4 <= 1) != static_cast<bool>(p.image->imageFlags & 1);
            const bool vUp = (o % 4 == 0 || o % 4 == 3) != static_cast<bool>(p.image->imageFlags & 2);
            const double Y0 = std::floor(H + 0.5 - nV * c);
            auto value = [&](int sH, int sVTop) {
                const int a = hAsc ? sH : nH - 1 - sH;
                const int t = nV - 1 - sVTop;
                const int b = vUp ? t : nV - 1 - t;
                return across ? v[b * C + a] : v[a * C + b];
            };
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    double sum = 0, covered = 0;
                    for (int i = 0; i < nV; ++i)
                        for (int sH = 0; sH < nH; ++sH) {
                            const double ox = std::max(0.0, std::min(x + 1.0, (sH + 1) * c) - std::max(double(x), sH * c));
                            const double oy = std::max(0.0, std::min(y + 1.0, Y0 + (i + 1) * c) - std::max(double(y), Y0 + i * c));
                            sum += ox * oy * value(sH, i);
                            covered += ox * oy;
                        }
                    if (covered == 0) continue;  // no cell reaches this pixel
                    // The palette takes the value's whole part; direct
                    // colour rounds each component.
                    const int expected =
                        static_cast<int>(std::floor(std::min(sum + (direct ? 0.5 : 0.0), 255.0)));
                    const int got = static_cast<int>(p.at(x, y) & 255);
                    ASSERT_NEAR(got, expected, 1) << "pixel " << x << ", " << y;
                }
        }
}
