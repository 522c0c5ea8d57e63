// Drawing of laid-out lines in pixels, on a window display over a bitmap
// with the installed fonts: selections inverted and repainted, an underline
// running on across a tab, an object kept inside its box and the painted
// area.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/layout/drawline.h"
#include "document/layout/linewalk.h"
#include "document/layout/paralayout.h"
#include "document/layout/positions.h"
#include "document/layout_fixture.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"

using namespace layouttest;

namespace {

// Paints single paragraphs into a 600 by 60 bitmap and compares the colours. The window display
// draws into the pixel store of the bitmap's display, so whatever is painted through the window
// can be read back from the bitmap.
class Pixels : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        bitmapDisplay = std::make_unique<kit::RasterDisplay>(bitmap);
        window = kit::qt::makeWindowDisplay(bitmapDisplay->pixelStore());
        doc->screenDisplay = window.get();
        window->fillRect({0, 0, 600, 60}, kit::Brush::solid(0xFFFFFF));
        window->setTextColor(0x000000);
    }
    void TearDown() override {
        // The document lets go of the window before it is destroyed, and the window goes before
        // the display whose pixel store it uses.
        doc->screenDisplay = nullptr;
        window.reset();
        bitmapDisplay.reset();
        LayoutFixture::TearDown();
    }
    qPaintContext context() {
        qPaintContext c;
        c.owner = doc.get();
        c.update = {0, 0, 600, 60};
        c.bandBottom = 1000;
        c.selStartParagraph = c.selEndParagraph = c.selPrevEndParagraph = 0;
        return c;
    }
    // A paint with the selection [from, to) (and, in a repaint, the end it
    // had before).
    void paint(qEditLine* p, std::int32_t from, std::int32_t to, int repaint = 0, std::int32_t previous = 0) {
        qPaintContext c = context();
        // The context holds pointers to the parameters, which is enough because drawParagraph has
        // finished with them before paint returns.
        c.selStartOffset = &from;
        c.selEndOffset = &to;
        c.selPrevEndOffset = &previous;
        // 0 paints the text with its selection; another value only adjusts the inversion between
        // the previous end and the new one.
        c.selectionRepaint = repaint;
        c.drawFrames = repaint ? 0 : 1;
        doclayout::drawParagraph(p, &c);
    }
    std::vector<std::uint32_t> pixels() const {
        std::vector<std::uint32_t> out;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 600; ++x) {
                std::uint32_t c = 0;
                bitmap.pixel(x, y, &c);
                // The mask leaves the three colour bytes, so a difference in the top byte cannot
                // fail a comparison. Pixels are stored row by row: (x, y) is at y * 600 + x.
                out.push_back(c & 0xFFFFFF);
            }
        return out;
    }
    void clear() { window->fillRect({0, 0, 600, 60}, kit::Brush::solid(0xFFFFFF)); }
    // The first pixel of the character at an offset. The line index passed is 0, so this serves
    // only paragraphs that fit on one line.
    int pixelOf(qEditLine* p, std::int32_t offset) {
        qParaPosInfo info;
        doclayout::positionFromOffset(p, offset, 0, 0, 0, &info, doc.get());
        return static_cast<int>(doclayout::docXToPixel(*doc, info.x)) + 1;
    }

    // Declared before the displays so that it is destroyed after them.
    kit::Bitmap bitmap{600, 60, 0xFFFFFF};
    std::unique_ptr<kit::RasterDisplay> bitmapDisplay;
    std::unique_ptr<kit::RasterDisplay> window;
};

TEST_F(Pixels, TheInstalledSerifFaceDraws) {
    auto font = kit::Font::create(kit::FontRequest{"Times New Roman", -16});
    ASSERT_TRUE(font);
    EXPECT_EQ(font->matchedFace(), "Liberation Serif");
}

TEST_F(Pixels, ASelectionInvertedTwiceRestoresThePicture) {
    qEditLine* p = paragraph("abcdefgh");
    layOut(p);
    paint(p, 0, 0);
    const std::vector<std::uint32_t> plain = pixels();
    clear();
    paint(p, 1, 5);
    const std::vector<std::uint32_t> selected = pixels();
    // Without this check the test would also pass if no selection were ever drawn.
    EXPECT_NE(selected, plain);
    // The selection shrinks to nothing: what was inverted is inverted back.
    paint(p, 1, 1, 1, 5);
    EXPECT_EQ(pixels(), plain);
}

TEST_F(Pixels, RepaintsChangeExactlyTheDifferenceOfTheSelections) {
    qEditLine* p = paragraph("abcdefghijkl");
    layOut(p);
    paint(p, 2, 5);
    const std::vector<std::uint32_t> before = pixels();
    const int x5 = pixelOf(p, 5), x9 = pixelOf(p, 9);
    ASSERT_LT(x5, x9);
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(mode);
        // The end moves from 5 to 9, so exactly the characters 5 to 8 must flip. Inverting changes
        // every colour, hence each pixel of that box has to differ and none outside it, over the
        // 21 pixel band of the line.
        paint(p, 2, 9, mode, 5);
        const std::vector<std::uint32_t> after = pixels();
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 600; ++x) {
                const bool changed = before[y * 600 + x] != after[y * 600 + x];
                const bool inside = x >= x5 && x < x9 && y >= 0 && y < 21;
                ASSERT_EQ(changed, inside) << x << "," << y;
            }
        // Moving the end back flips the same box again, which also gives the next mode the same
        // starting picture.
        paint(p, 2, 5, mode, 9);
        ASSERT_EQ(pixels(), before);
    }
}

TEST_F(Pixels, AnUnderlinedTabIsOneLine) {
    qEditLine* p = paragraph(styleCode(qCharAttr::kBoldOff | qCharAttr::kItalicOff | qCharAttr::kUnderlineOn) + "ab" +
                             tabCode(0, 0) + "cd");
    layOut(p);
    paint(p, 0, 0);
    // The offsets count code bytes: the style code takes 3, "ab" 2, the tab 6 and "cd" 2, so the
    // text runs from 3 to 13.
    const int from = pixelOf(p, 3), to = pixelOf(p, 13);
    ASSERT_GT(to - from, 40);
    const std::vector<std::uint32_t> px = pixels();
    int rows = 0;
    for (int y = 0; y < 21; ++y) {
        // A row counts only if no pixel from the first letter to the last is white; a gap in the
        // underline at either edge of the tab would break it.
        bool dark = true;
        for (int x = from; x < to && dark; ++x) dark = px[y * 600 + x] != 0xFFFFFF;
        if (dark) ++rows;
    }
    EXPECT_GE(rows, 1);
}

TEST_F(Pixels, AnObjectStaysInItsBoxAndThePaintedArea) {
    int index = 0;
    addObject(300, 40, 80, 15, &index);
    qEditLine* p = paragraph("ab" + objectCode(index) + "cd");
    layOut(p);
    paint(p, 0, 0);
    // Offset 2 is the object's code, right after "ab".
    const int left = pixelOf(p, 2);
    const std::vector<std::uint32_t> px = pixels();
    int blue = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 600; ++x)
            if (px[y * 600 + x] == 0x0000FF) {
                ++blue;
                // The object stands on the bottom of the 21 pixel band, so its 15 rows are 6 to
                // 20.
                EXPECT_TRUE(x >= left && x < left + 40 && y >= 21 - 15 && y < 21) << x << "," << y;
            }
    // The position check alone would accept a partly drawn object; the count of 600 demands the
    // full box.
    EXPECT_EQ(blue, 40 * 15);

    // A paint whose area ends left of the object leaves it alone.
    clear();
    qPaintContext c = context();
    // The right edge is exclusive: the area stops just before the object's first column.
    c.update = {0, 0, left, 60};
    doclayout::drawParagraph(p, &c);
    for (std::uint32_t v : pixels()) ASSERT_NE(v, 0x0000FFu);
}

}  // namespace
