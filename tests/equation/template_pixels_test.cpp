// Templates drawn with the installed faces on a raster display: the symbol
// face's bracket pieces stack into one unbroken stroke, the arrow's
// extenders reach its head, the contour ring spans both signs, and nothing
// is drawn outside the instance. The faces are checked first, so a machine
// with other faces fails plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/engine.h"
#include "equation/eqgroup.h"
#include "equation/eqwriter.h"
#include "equation/ink.h"
#include "kit/bitmap.h"
#include "kit/facelist.h"
#include "kit/font.h"
#include "kit/raster_display.h"
#include "tools/eqbuilder.h"

namespace {

class TemplatePixels : public ::testing::Test {
protected:
    void SetUp() override {
        faces = kit::FaceList::installed();
        setAppFaceList(&faces);
        doc = std::make_unique<qDocInfo>();
        for (const char* face : {"Times New Roman", "Arial", "Symbol", "Courier New"})
            doc->fontTable.appendFont(face, findFace(face));
        doc->setScreenDpi(96, 96);
        doc->setPrinterDpi(600, 600);
        doc->currentTextSize = 12;
        engine = std::make_unique<qEqEditor>();
        engine->setFont();
    }
    void TearDown() override {
        engine.reset();
        doc.reset();
        setAppFaceList(nullptr);
    }

    // The equation drawn at (10, 10) on a white bitmap; its screen extent
    // from the engine.
    kit::Bitmap draw(const std::string& notation, qEqExtents& e) {
        auto bytes = tools::equationBytes(notation);
        qTape tape(0);
        tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        engine->computeExtent(tape, doc.get(), e);
        kit::Bitmap bitmap(e.screenWidth + 20, e.screenHeight + 20, 0xFFFFFF);
        kit::RasterDisplay display(bitmap);
        engine->drawScaled(tape, doc.get(), &display, 10, 10);
        return bitmap;
    }
    static bool ink(const kit::Bitmap& b, int x, int y) {
        std::uint32_t c = 0xFFFFFF;
        return b.pixel(x, y, &c) && kit::redOf(c) < 160;
    }
    static bool rowHasInk(const kit::Bitmap& b, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
            if (ink(b, x, y)) return true;
        return false;
    }
    static bool columnHasInk(const kit::Bitmap& b, int x, int y0, int y1) {
        for (int y = y0; y < y1; ++y)
            if (ink(b, x, y)) return true;
        return false;
    }
    // Ink outside the equation's box (with a pixel of antialiasing room).
    static int strayInk(const kit::Bitmap& b, const qEqExtents& e) {
        int n = 0;
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                if (ink(b, x, y) && (x < 9 || y < 9 || x > 10 + e.screenWidth || y > 10 + e.screenHeight)) ++n;
        return n;
    }

    kit::FaceList faces;
    std::unique_ptr<qDocInfo> doc;
    std::unique_ptr<qEqEditor> engine;
};

TEST_F(TemplatePixels, TheFacesAreTheExpectedOnes) {
    kit::Font* symbol = engine->screenFontFor(findFace("Symbol"), 16, 0xFF);
    kit::Font* times = engine->screenFontFor(findFace("Times New Roman"), 16, 0xFF);
    ASSERT_TRUE(symbol && times);
    EXPECT_EQ(symbol->matchedFace().rfind("Standard Symbols PS", 0), 0u) << symbol->matchedFace();
    EXPECT_EQ(times->matchedFace().rfind("Liberation Serif", 0), 0u) << times->matchedFace();
}

// Tall parentheses around three rows: top, extension and bottom pieces
// leave no row without ink between the first and the last, on both sides.
TEST_F(TemplatePixels, TallParenthesesAreUnbroken) {
    qEqExtents e;
    const kit::Bitmap b = draw("{\\T2:17 {\\T1:0 {x}{y}{z}}}", e);
    ASSERT_GT(e.screenHeight, 40);
    // The outer thirds of the box: the delimiters' curves, not the rows.
    const int third = e.screenWidth / 3;
    for (const auto& [x0, x1] : {std::pair{10, 10 + third}, std::pair{10 + e.screenWidth - third, 11 + e.screenWidth}}) {
        int first = -1, last = -1;
        for (int y = 0; y < b.height(); ++y)
            if (rowHasInk(b, y, x0, x1)) {
                if (first < 0) first = y;
                last = y;
            }
        ASSERT_GE(first, 0) << x0;
        EXPECT_GT(last - first, 3 * e.screenHeight / 4) << x0;
        for (int y = first; y <= last; ++y) EXPECT_TRUE(rowHasInk(b, y, x0, x1)) << "x " << x0 << " row " << y;
    }
}

// The over-arrow's extenders run unbroken from the arrow's start to its
// head: every column of the arrow's row band holds ink.
TEST_F(TemplatePixels, ArrowExtendersReachTheHead) {
    for (const char* n : {"{\\T26:174 {abc}}", "{\\T26:172 {abc}}", "{\\T26:0 {abc}}"}) {
        qEqExtents e;
        const kit::Bitmap b = draw(n, e);
        // The arrow lies below the label: its shaft within 5 rows of its
        // lowest ink, above which the label's ink begins.
        int lowest = -1;
        for (int y = 0; y < b.height(); ++y)
            if (rowHasInk(b, y, 0, b.width())) lowest = y;
        ASSERT_GE(lowest, 0) << n;
        const int y0 = lowest - 5, y1 = lowest + 1;
        int first = -1, last = -1;
        for (int x = 0; x < b.width(); ++x)
            if (columnHasInk(b, x, y0, y1)) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << n;
        EXPECT_GT(last - first, e.screenWidth / 2) << n;
        for (int x = first; x <= last; ++x) EXPECT_TRUE(columnHasInk(b, x, y0, y1)) << n << " column " << x;
        EXPECT_EQ(strayInk(b, e), 0) << n;
    }
}

// The ring of a double contour integral crosses both signs: on the row of
// its middle there is ink left of the first sign's middle and right of the
// second's.
TEST_F(TemplatePixels, TheContourRingSpansBothSigns) {
    qEqExtents e;
    const kit::Bitmap b = draw("{\\T23:2 {x}}", e);
    const int axisRow = 10 + e.screenBaseline - 4;
    int first = -1, last = -1;
    for (int x = 0; x < b.width(); ++x)
        if (ink(b, x, axisRow) || ink(b, x, axisRow + 1) || ink(b, x, axisRow - 1)) {
            if (first < 0) first = x;
            last = x;
        }
    // The string of two signs at 150 percent of 16 pixels, measured in the
    // face: the ring reaches left of the first sign's middle and right of
    // the second's.
    kit::Bitmap scratch(4, 4);
    kit::RasterDisplay measuring(scratch);
    measuring.pushFont(engine->screenFontFor(findFace("Symbol"), 24, 0xFF));
    const int e2 = measuring.textExtent("\xF2\xF2", 2).cx;
    measuring.popFont();
    ASSERT_GT(e2, 4);
    EXPECT_LE(first, 10 + e2 / 4);
    EXPECT_GE(last, 10 + 3 * e2 / 4);
    EXPECT_EQ(strayInk(b, e), 0);
}

}  // namespace
