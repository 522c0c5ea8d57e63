// The ink an equation draws lies inside the box the engine measures for it,
// so that a picture cut at that box (the RTF picture, the clipboard's) shows
// all of it: fences of every kind from one to six rows tall, bra-kets and
// the other tall templates (integrals, sums and products, roots, lines over
// and under, arrows, slashes), at the three size levels. Each is drawn with
// a margin around its box on the 96-dpi screen, and its inline RTF picture
// (drawn in twips) is played back by the kit's metafile player at one
// pixel per twip into a bitmap with a margin.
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
#include "tests/kit/metafile/wmf2svg_scene.h"
#include "tools/listing/eqbuilder.h"

namespace {

constexpr int kMargin = 40;

// Ink found outside the box [left, right) x [top, bottom) of a bitmap: how
// far it reaches past each side (0 when it does not), for the message.
struct Spill {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool any() const { return left || top || right || bottom; }
};

std::string describe(const Spill& s) {
    std::ostringstream o;
    o << "ink past the box: left " << s.left << ", top " << s.top << ", right " << s.right << ", bottom "
      << s.bottom;
    return o.str();
}

Spill spillOf(const kit::Bitmap& b, int left, int top, int right, int bottom) {
    Spill s;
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
                const int x = static_cast<int>(k) * 8 + bit;
                s.left = std::max(s.left, left - x);
                s.top = std::max(s.top, top - y);
                s.right = std::max(s.right, x + 1 - right);
                s.bottom = std::max(s.bottom, y + 1 - bottom);
            }
        }
    return s;
}

// A stack of n rows of text with ascenders and descenders.
std::string rows(int n) {
    std::string s = "{\\T1:0 ";
    for (int i = 0; i < n; ++i) s += "{Hx}";
    return s + "}";
}

// The constructions, each at level 0; the levels 1 and 2 put it in a
// superscript, and in a superscript of a superscript.
std::vector<std::string> constructions() {
    std::vector<std::string> out;
    // Fences: the six delimiter kinds on both sides, and two mixed pairs.
    for (int kind = 1; kind <= 6; ++kind)
        for (int n = 1; n <= 6; ++n)
            out.push_back("{\\T2:" + std::to_string(kind * 16 + kind) + " {" + rows(n) + "}}");
    for (int n : {1, 3, 6}) {
        out.push_back("{\\T2:35 {" + rows(n) + "}}");  // bracket, brace
        out.push_back("{\\T2:97 {" + rows(n) + "}}");  // bar, parenthesis
    }
    // Bra-kets, round and angled.
    for (int variant : {0, 1})
        for (int n : {1, 2, 4, 6})
            out.push_back("{\\T3:" + std::to_string(variant) + " {" + rows(n) + "}{x}}");
    // Integrals, with one to three signs, limits and rings.
    for (const char* t : {"{\\T18:1 {x}}", "{\\T18:3 {x}}", "{\\T19:1 {x}{0}}", "{\\T20:2 {x}{0}}",
                          "{\\T21:1 {1}{x}{0}}", "{\\T22:2 {1}{x}{0}}", "{\\T23:1 {x}}", "{\\T23:2 {x}}",
                          "{\\T24:1 {x}{S}}", "{\\T25:3 {x}{S}}"})
        out.push_back(t);
    out.push_back("{\\T18:1 {" + rows(4) + "}}");
    // Sums, products and the integral as a big operator.
    for (const char* t : {"{\\T13:229 {x}}", "{\\T14:229 {x}{i}}", "{\\T15:229 {x}{i}}", "{\\T16:229 {n}{x}{i}}",
                          "{\\T17:229 {n}{x}{i}}", "{\\T13:213 {x}}", "{\\T16:213 {n}{x}{i}}", "{\\T13:242 {x}}",
                          "{\\T16:242 {n}{x}{i}}"})
        out.push_back(t);
    out.push_back("{\\T13:229 {" + rows(4) + "}}");
    // Roots with an index, narrow and wide, and without one.
    for (const std::string& radicand : {std::string("{x}"), "{" + rows(3) + "}"})
        for (const char* index : {"{3}", "{123}"}) out.push_back("{\\T6:0 " + std::string(index) + radicand + "}");
    out.push_back("{\\T7:0 {x}}");
    out.push_back("{\\T7:0 {" + rows(5) + "}}");
    // Lines over and under: single, double, and one of each.
    for (int v : {0x10, 0x01, 0x11, 0x22, 0x21, 0x12}) out.push_back("{\\T28:" + std::to_string(v) + " {Hx}}");
    // Arrows over and under a label, heads left, right and both.
    for (int code : {26, 27})
        for (int heads : {172, 174, 0}) out.push_back("{\\T" + std::to_string(code) + ":" + std::to_string(heads) + " {abc}}");
    // Fractions: stacked, slanted and in line.
    for (int v : {1, 2, 3}) out.push_back("{\\T4:" + std::to_string(v) + " {" + rows(2) + "}{x}}");
    return out;
}

// The text upright: the ink of letters is not what is measured here (an
// italic letter's foot may reach left of its cell).
std::string atLevel(const std::string& c, int level) {
    if (level == 0) return "{<st=0>" + c.substr(1);
    if (level == 1) return "{<st=0>x{\\T8:1 " + c + "}}";
    return "{<st=0>x{\\T8:1 {x{\\T8:1 " + c + "}}}}";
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
    Spill onScreen(const std::string& notation) {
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
    Spill inPicture(const std::string& notation) {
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
    for (const std::string& c : constructions())
        for (int level = 0; level <= 2; ++level) {
            const std::string n = atLevel(c, level);
            const Spill s = onScreen(n);
            EXPECT_FALSE(s.any()) << n << ": " << describe(s);
        }
}

TEST_F(InkInsideTheBox, InTheRtfPicture) {
    for (const std::string& c : constructions())
        for (int level = 0; level <= 2; level += 2) {
            const std::string n = atLevel(c, level);
            const Spill s = inPicture(n);
            EXPECT_FALSE(s.any()) << n << ": " << describe(s);
        }
}

}  // namespace
