// Plots on raster pixels: grid columns of even and odd widths, a dashed
// diagonal, diamond and circle markers, hatched bars over their fill
// colour, turned titles where they belong, and a raised exponent whose
// multiplication sign comes from the Symbol face.
#include <gtest/gtest.h>

#include <algorithm>

#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "objects/plot/draw/linestyle.h"
#include "objects/graph/primitives.h"
#include "objects/label/labelfont.h"
#include "objects/label/number.h"
#include "objects/plot/draw/plotbox.h"
#include "objects/plot/draw/plotgrid.h"
#include "objects/plot_fixture.h"

namespace {

constexpr kit::Color kWhite = 0xFFFFFF;

struct Pixels {
    Pixels() : bitmap(600, 400, kWhite), raster(bitmap) {
        f.view.display = &raster;
        f.owner.doc.drawDisplay = &raster;
    }
    kit::Color at(int x, int y) const {
        kit::Color c = 0;
        EXPECT_TRUE(raster.pixel(x, y, &c));
        return c;
    }
    bool ink(int x, int y) const { return at(x, y) != kWhite; }
    // The bounding box of the non-white pixels in a region.
    kit::Rect inkBox(const kit::Rect& r) const {
        kit::Rect box{r.right, r.bottom, r.left - 1, r.top - 1};
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (ink(x, y)) box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        return box;
    }
    PlotFixture f;
    kit::Bitmap bitmap;
    kit::RasterDisplay raster;
};

bool facesMatch() {
    const std::unique_ptr<kit::Font> serif = kit::Font::create({"Times New Roman", -13});
    const std::unique_ptr<kit::Font> symbol = kit::Font::create({"Symbol", -13, 400, false, false, 0, 2});
    return serif && symbol && serif->matchedFace() == "Liberation Serif" &&
           symbol->matchedFace().rfind("Standard Symbols PS", 0) == 0;
}

}  // namespace

TEST(PlotPixels, Table) {
    ASSERT_TRUE(facesMatch()) << "the metric twins and the URW symbol face must be installed";

    // Grid columns: widths 1 and 3 at their position (180), 2 and 4 one
    // unit right of it.
    const struct {
        float mm;
        int first, last;
    } widths[] = {{0.1f, 180, 180}, {0.5f, 180, 181}, {0.75f, 179, 181}, {1.0f, 179, 182}};
    for (const auto& w : widths) {
        Pixels p;
        p.f.xAxes.gridFlags = qGraphAxes::majorGrid;
        p.f.layout.majorGridWidth = w.mm;
        plotdraw::drawHorizontalAxisGrid(p.f.view);
        for (int x = 176; x <= 185; ++x)
            EXPECT_EQ(p.ink(x, 200), x >= w.first && x <= w.last) << "width " << w.mm << " column " << x;
    }

    {
        // A dashed diagonal of length 50 (3, 4 a step of 5): ink in the
        // first dash, none in the first gap (distances 5 to 10).
        Pixels p;
        qGraphLineStyle dashes;
        dashes.start(1, 1, 10, 10);
        p.raster.moveTo(10, 10);
        dashes.lineTo(40, 50, p.raster);
        EXPECT_TRUE(p.ink(10, 10));
        const kit::Rect dash = p.inkBox({8, 11, 14, 14}), gap = p.inkBox({8, 15, 20, 18});
        EXPECT_GE(dash.right, dash.left);  // ink
        EXPECT_LT(gap.right, gap.left);    // none
    }

    {
        // A diamond and a circle: a red fill inside a black outline whose
        // top vertex stands r + 1 above the point.
        Pixels p;
        p.f.owner.doc.colorTable.setEntry(3, 255, 0, 0);
        for (auto [shape, x] : {std::pair{2, 50}, {0, 100}}) {
            const graphdraw::MarkerTools t = graphdraw::selectMarkerTools(p.f.view, shape, 2.0, 3, 1, 0);
            graphdraw::drawMarker(p.f.view, t.pen, x, 50, shape, t.radius);
            p.raster.popBrush();
            EXPECT_EQ(p.at(x, 50), kit::rgb(255, 0, 0)) << shape;
            EXPECT_EQ(p.at(x, 50 - t.radius - 1), 0u) << shape;
            EXPECT_EQ(p.at(x, 50 - t.radius - 2), kWhite) << shape;
        }
    }

    {
        // Hatched bars: blue lines over red, pattern 1 rising, 2 falling.
        Pixels p;
        p.f.owner.doc.colorTable.setEntry(3, 255, 0, 0);
        p.f.owner.doc.colorTable.setEntry(4, 0, 0, 255);
        for (auto [pattern, x, step] : {std::tuple{1, 200, -1}, {2, 300, 1}}) {
            graphdraw::selectBarBrush(p.f.view, pattern, 3, 1, 4);
            graphdraw::drawBar(p.f.view, x, 150, 10, true, false, true);
            p.raster.popBrush();
            int blue = 0;
            for (int y = 200; y < 216; ++y)
                for (int bx = x - 8; bx < x + 8; ++bx) {
                    const kit::Color c = p.at(bx, y);
                    ASSERT_TRUE(c == kit::rgb(0, 0, 255) || c == kit::rgb(255, 0, 0)) << pattern;
                    if (c != kit::rgb(0, 0, 255)) continue;
                    ++blue;
                    EXPECT_EQ(p.at(bx + 1, y + step), kit::rgb(0, 0, 255)) << pattern << " at " << bx << "," << y;
                }
            EXPECT_EQ(blue, 32) << pattern;  // one pixel in 8 of each row
        }
    }

    {
        // Titles turned upward on the left and downward on the right: their
        // ink lies just inside the title lines, centred on the data area's
        // height (50 to 350, middle 200).
        Pixels p;
        p.f.titles.flags = qGraphTitles::leftShown | qGraphTitles::rightShown;
        p.f.titles.text[qGraphTitles::left] = "Voltage";
        p.f.titles.text[qGraphTitles::right] = "Voltage";
        plotdraw::drawTitles(p.f.view);
        const kit::Rect left = p.inkBox({0, 0, 60, 400});
        const kit::Rect right = p.inkBox({540, 0, 600, 400});
        EXPECT_GE(left.left, 10);
        EXPECT_LE(left.right, 10 + 15);
        EXPECT_NEAR((left.top + left.bottom) / 2, 200, 3);
        EXPECT_LE(right.right, 590);
        EXPECT_GE(right.left, 590 - 15);
        EXPECT_NEAR((right.top + right.bottom) / 2, 200, 3);
        EXPECT_GT(left.bottom - left.top, 30);  // the text runs along y
    }

    {
        // 1.5E+03 at 12 pt: ink in the multiplication sign's cell, and the
        // exponent's ink above the top of "10"'s.
        Pixels p;
        const qObjectFontSpec spec{0, 0, 12};
        const int width = label::drawNumber(p.f.owner.doc, p.raster, spec, 300, 300, 0, "1.5E+03");
        const int wm = label::measureTextExtent(p.f.owner.doc, spec, "1.5").cx;
        const int wx = label::measureTextExtent(p.f.owner.doc, {0, label::kSymbolFontIndex, 12}, "\xB4").cx;
        const int w10 = label::measureTextExtent(p.f.owner.doc, spec, "10").cx;
        EXPECT_EQ(width, wm + wx + w10 + label::measureTextExtent(p.f.owner.doc, {0, 0, 7}, "3").cx);
        const kit::Rect times = p.inkBox({300 + wm, 290, 300 + wm + wx, 330});
        EXPECT_GE(times.right, times.left);
        const kit::Rect ten = p.inkBox({300 + wm + wx, 290, 300 + wm + wx + w10, 330});
        const kit::Rect power = p.inkBox({300 + wm + wx + w10, 280, 300 + width + 2, 330});
        EXPECT_LT(power.top, ten.top);
    }
}
