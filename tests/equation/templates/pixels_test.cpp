// Templates drawn with the installed faces on a raster display: the symbol
// face's bracket pieces stack into one unbroken stroke, the arrow's
// extenders reach its head, the contour ring spans both signs, a fraction's
// bar and a root's overbar lie exactly where their measures put them, a
// sum's limits are centred on the sign, and nothing is drawn outside the
// instance.
//
// At 12 points on the 96-dpi screen a design value v (percent of the size)
// is v x 16 / 100 pixels at level 0, rounded: the rule 5 gives a pen of 1,
// the fraction gap and overhang 10 give 2, the radical width 66 gives 11;
// the engine's margin is 0.05 mm, 0 pixels. The faces are checked first, so a machine
// with other faces fails plainly.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/draw/ink.h"
#include "equation/engine.h"
#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/facelist.h"
#include "kit/fonts/font.h"
#include "tests/equation/fixture.h"
#include "tools/listing/eqbuilder.h"

namespace {

class TemplatePixels : public eqtest::InstalledFacesTest {
protected:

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
    static int inkInRow(const kit::Bitmap& b, int y, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += ink(b, x, y);
        return n;
    }
    // The first and last columns of the run of ink in row y through column x.
    static std::pair<int, int> runThrough(const kit::Bitmap& b, int y, int x) {
        int first = x, last = x;
        while (first > 0 && ink(b, first - 1, y)) --first;
        while (last + 1 < b.width() && ink(b, last + 1, y)) ++last;
        return {first, last};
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

// A stacked fraction alone: the bar is one row (pen 1) at the numerator's
// bottom plus the gap (2), drawn from the instance's left + 2 to its right
// - 2 (the inset: half the pen, 0, plus the overhang, 2; the line leaves out
// its end pixel). Numerator and denominator are one line of text each, of
// the same height: the instance's height is twice theirs and three gaps.
TEST_F(TemplatePixels, TheFractionBarsRowAndInset) {
    qEqExtents e;
    const kit::Bitmap b = draw("{\\T4:1 {1}{nnn}}", e);
    ASSERT_EQ((e.screenHeight - 3 * 2) % 2, 0);
    const int barRow = 10 + (e.screenHeight - 3 * 2) / 2 + 2;
    ASSERT_TRUE(ink(b, 10 + e.screenWidth / 2, barRow)) << "row " << barRow;
    const auto [first, last] = runThrough(b, barRow, 10 + e.screenWidth / 2);
    EXPECT_EQ(first, 10 + 2);
    EXPECT_EQ(last, 10 + e.screenWidth - 2 - 1);
    // One row thick, with blank rows about it across the numerator's width.
    for (int y : {barRow - 1, barRow + 1}) EXPECT_LT(inkInRow(b, y, first, last + 1), (last - first) / 2) << y;
    EXPECT_EQ(strayInk(b, e), 0);
}

// A sum with limits: the ink of each limit is centred on the sign's ink
// within a pixel. The limits are digits, whose ink is symmetric.
TEST_F(TemplatePixels, TheSumsLimitsAreCentredOnTheSign) {
    qEqExtents e;
    const kit::Bitmap b = draw("{\\T16:229 {0}{x}{000}}", e);
    // Bands of rows with ink, top to bottom: the upper limit, the sign (and
    // the operand beside it), the lower limit.
    std::vector<std::pair<int, int>> bands;
    for (int y = 0; y < b.height(); ++y) {
        if (!rowHasInk(b, y, 0, b.width())) continue;
        if (bands.empty() || bands.back().second != y - 1) bands.push_back({y, y});
        bands.back().second = y;
    }
    ASSERT_EQ(bands.size(), 3u);
    // The columns of a band's ink from the left; for the sign's band only
    // up to the first blank column after ink (not the operand to its right).
    auto leftInk = [&](std::pair<int, int> band, bool toFirstGap) {
        int first = -1, last = -1;
        for (int x = 0; x < b.width(); ++x) {
            bool any = false;
            for (int y = band.first; y <= band.second && !any; ++y) any = ink(b, x, y);
            if (any) {
                if (first < 0) first = x;
                last = x;
            } else if (first >= 0 && toFirstGap) {
                break;
            }
        }
        return std::pair{first, last};
    };
    const auto sign = leftInk(bands[1], true), upper = leftInk(bands[0], false), lower = leftInk(bands[2], false);
    ASSERT_GT(sign.second - sign.first, 6);
    const double middle = (sign.first + sign.second) / 2.0;
    EXPECT_NEAR((upper.first + upper.second) / 2.0, middle, 1.0);
    EXPECT_NEAR((lower.first + lower.second) / 2.0, middle, 1.0);
    EXPECT_EQ(strayInk(b, e), 0);
}

// A root with a narrow index (half its width within 3/16 of the radical
// width: no shift): the overbar is the instance's top row, from the left +
// the radical width (11) to the right (the pen 1, h 0; the end pixel left
// out), and the rising stroke reaches it there.
TEST_F(TemplatePixels, TheRootsOverbarRunsFromTheStrokeToTheRight) {
    qEqExtents e;
    const kit::Bitmap b = draw("{\\T6:0 {1}{xy}}", e);
    int top = -1;
    for (int y = 0; y < b.height() && top < 0; ++y)
        if (rowHasInk(b, y, 10 + 11, b.width())) top = y;
    ASSERT_EQ(top, 10);
    const auto [first, last] = runThrough(b, top, 10 + e.screenWidth - 1);
    EXPECT_EQ(first, 10 + 11);
    EXPECT_EQ(last, 10 + e.screenWidth - 1);
    // The rising stroke meets the overbar's start from below-left.
    EXPECT_TRUE(ink(b, first, top + 1) || ink(b, first - 1, top + 1));
    EXPECT_EQ(strayInk(b, e), 0);
}

}  // namespace
