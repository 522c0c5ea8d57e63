// The ink an equation draws lies inside the box the engine measures for it,
// so that a picture cut at that box (the RTF picture, the clipboard's) shows
// all of it: fences of every kind from one to six rows tall, bra-kets and
// the other tall templates (integrals, sums and products, roots, lines over
// and under, arrows, slashes), at the three size levels. Each is drawn with
// a margin around its box on the 96-dpi screen, and its inline RTF picture
// (drawn in twips) is played back by the kit's metafile player at one
// pixel per twip into a bitmap with a margin. (The printer's bold pieces
// are read back from a printed PDF in tests/tools/documents.)
//
// A pixel is ink when it is more than half covered (nearer to black than to
// white), the rule by which the ink scanner's two-colour bitmaps tell ink
// from paper.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/streams/stream.h"
#include "equation/engine.h"
#include "equation/object/equation.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/metafile/wmf_player.h"
#include "tests/equation/fixture.h"
#include "tests/equation/tall_templates.h"
#include "tests/kit/metafile/wmf2svg_scene.h"
#include "tools/listing/eqbuilder.h"

namespace {

constexpr int kMargin = 40;

// The ink of the bitmap past the box.
eqtest::Spill spillOf(const kit::Bitmap& b, int left, int top, int right, int bottom) {
    eqtest::Spill s;
    // The bitmap's black-or-white rows (bit 0 black), a byte of 8 pixels at
    // a time.
    const kit::MonoRows rows = b.monochromeBits();
    const std::size_t stride = kit::MonoRows::stride(rows.width);
    for (int y = 0; y < rows.height; ++y)
        for (std::size_t k = 0; k < stride; ++k) {
            const std::uint8_t byte = rows.bits[static_cast<std::size_t>(y) * stride + k];
            if (byte == 0xFF) continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (byte & (0x80 >> bit)) continue;
                s.take(static_cast<int>(k) * 8 + bit, y, left, top, right, bottom);
            }
        }
    return s;
}

class InkInsideTheBox : public eqtest::InstalledFacesTest {
protected:
    void SetUp() override {
        InstalledFacesTest::SetUp();
        theEqEditor = engine.get();
    }
    void TearDown() override {
        theEqEditor = nullptr;
        InstalledFacesTest::TearDown();
    }

    // The equation on the screen: its extent from the engine, drawn at the
    // margin.
    eqtest::Spill onScreen(const std::string& notation) {
        const auto bytes = tools::equationBytes(notation);
        qTape tape(0);
        tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        qEqExtents e;
        engine->computeExtent(tape, doc.get(), e);
        EXPECT_GT(e.screenHeight, 0) << notation;
        kit::Bitmap bitmap(e.screenWidth + 2 * kMargin, e.screenHeight + 2 * kMargin, 0xFFFFFF);
        kit::RasterDisplay display(bitmap);
        engine->drawScaled(tape, doc.get(), &display, kMargin, kMargin);
        return spillOf(bitmap, kMargin, kMargin, kMargin + e.screenWidth, kMargin + e.screenHeight);
    }

    // The equation's RTF picture as an inline expression: the metafile
    // played at one pixel per twip, its window on the box at the margin.
    eqtest::Spill inPicture(const std::string& notation) {
        qEquation object(doc.get());
        const auto bytes = tools::equationBytes(notation);
        object.data.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        std::ostringstream rtf;
        EXPECT_EQ(object.writeRtf(rtf), 1);
        std::smatch goal;
        const std::string text = rtf.str();
        if (!std::regex_search(text, goal, std::regex("\\\\picwgoal(\\d+)\\\\pichgoal(\\d+)"))) {
            ADD_FAILURE() << "no picture: " << text.substr(0, 200);
            return {};
        }
        const int w = std::stoi(goal[1]), h = std::stoi(goal[2]);
        const kit::Metafile m = wmf2svg::rtfPicture(text);
        kit::Bitmap bitmap(w + 2 * kMargin, h + 2 * kMargin, 0xFFFFFF);
        kit::RasterDisplay display(bitmap);
        display.setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
        std::string why;
        EXPECT_TRUE(kit::drawMetafile(display, m, kit::Rect{kMargin, kMargin, kMargin + w, kMargin + h}, &why)) << why;
        return spillOf(bitmap, kMargin, kMargin, kMargin + w, kMargin + h);
    }
};

TEST_F(InkInsideTheBox, OnTheScreen) {
    for (const std::string& c : eqtest::tallTemplates())
        for (int level = 0; level <= 2; ++level) {
            const std::string n = eqtest::atLevel(c, level);
            const eqtest::Spill s = onScreen(n);
            EXPECT_FALSE(s.any()) << n << ": " << eqtest::describe(s);
        }
}

TEST_F(InkInsideTheBox, InTheRtfPicture) {
    for (const std::string& c : eqtest::tallTemplates())
        for (int level = 0; level <= 2; level += 2) {
            const std::string n = eqtest::atLevel(c, level);
            const eqtest::Spill s = inPicture(n);
            EXPECT_FALSE(s.any()) << n << ": " << eqtest::describe(s);
        }
}

}  // namespace
