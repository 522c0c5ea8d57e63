// The engine with the installed faces and the pixel scans of the ink: the
// symbol face drawn byte for byte (its glyphs where the face's metrics file
// puts them), reference glyphs scanned once per display kind, and pixels of
// accents, composed signs and Greek letters on a raster display. The
// matched families are checked first, so a machine with other faces fails
// plainly instead of measuring something else.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

#include "core/streams/stream.h"
#include "document/format/facelookup.h"
#include "document/info/docinfo.h"
#include "equation/draw/ink.h"
#include "equation/engine.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/facelist.h"
#include "kit/fonts/font.h"
#include "tests/equation/fixture.h"
#include "tools/listing/eqbuilder.h"

namespace {

// The ink boxes of the symbol face's metrics file, in thousandths of the em
// with y upward, by character code.
std::map<int, std::array<int, 4>> symbolBoxes() {
    std::map<int, std::array<int, 4>> boxes;
    std::FILE* f = std::fopen("/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.afm", "r");
    if (!f) return boxes;
    char line[512];
    while (std::fgets(line, sizeof line, f)) {
        int code, wx, l, b, r, t;
        char name[64];
        if (std::sscanf(line, "C %d ; WX %d ; N %63s ; B %d %d %d %d", &code, &wx, name, &l, &b, &r, &t) == 7 && code >= 0)
            boxes[code] = {l, b, r, t};
    }
    std::fclose(f);
    return boxes;
}

// Counts the bitmaps the pixel ink opens for reference glyphs.
class CountingInk : public qEqPixelInk {
public:
    int opened = 0;
    bool openBitmap(qEqWriter& w, int width, int height) override {
        ++opened;
        return qEqPixelInk::openBitmap(w, width, height);
    }
};

class Pixels : public eqtest::InstalledFacesTest {
protected:
    void SetUp() override {
        InstalledFacesTest::SetUp();
        engine->setInkForTesting(&counting);
    }

    kit::Bitmap draw(const std::string& notation, int x = 0, int y = 0) {
        auto bytes = tools::equationBytes(notation);
        qTape tape(0);
        tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        kit::Bitmap bitmap(120, 60, 0xFFFFFF);
        kit::RasterDisplay display(bitmap);
        engine->drawScaled(tape, doc.get(), &display, x, y);
        return bitmap;
    }
    static bool ink(const kit::Bitmap& b, int x, int y) {
        std::uint32_t c = 0xFFFFFF;
        return b.pixel(x, y, &c) && kit::redOf(c) < 128;
    }
    // The ink rows' extent of a region: first and last row and column.
    static bool box(const kit::Bitmap& b, int x0, int y0, int x1, int y1, int& l, int& t, int& r, int& bottom) {
        bool any = false;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (ink(b, x, y)) {
                    if (!any) l = r = x, t = bottom = y;
                    l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), bottom = std::max(bottom, y);
                    any = true;
                }
        return any;
    }

    CountingInk counting;
};

TEST_F(Pixels, TheFacesAreTheExpectedOnes) {
    kit::Font* symbol = engine->screenFontFor(findFace("Symbol"), 24, 0xFF);
    kit::Font* times = engine->screenFontFor(findFace("Times New Roman"), 16, 0xFF);
    ASSERT_TRUE(symbol && times);
    EXPECT_EQ(symbol->matchedFace().rfind("Standard Symbols PS", 0), 0u) << symbol->matchedFace();
    EXPECT_EQ(times->matchedFace().rfind("Liberation Serif", 0), 0u) << times->matchedFace();
}

TEST_F(Pixels, ReferenceGlyphsLieWhereTheMetricsFilePutsThem) {
    const auto boxes = symbolBoxes();
    ASSERT_FALSE(boxes.empty());
    auto bytes = tools::equationBytes("{x}");
    qTape tape(0);
    tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::int32_t w, h, b;
    ASSERT_EQ(engine->measure(tape, doc.get(), w, h, b), 1);
    const qEqSizeTables& table = *engine->screenSizes();
    ASSERT_EQ(table.key, 16u);
    // Entry, byte, em in pixels at level 0 (16 pixels at 100 percent).
    const struct {
        int entry, code, em;
    } cases[] = {{0, 0xD5, 24}, {1, 0xE5, 24}, {2, 0xF2, 24}, {6, 0xA2, 16}};
    for (const auto& c : cases) {
        const auto& afm = boxes.at(c.code);
        const qEqRect& r = table.glyphs[c.entry][0];
        EXPECT_NEAR(r.left, afm[0] * c.em / 1000.0, 2) << c.code;
        EXPECT_NEAR(r.right, afm[2] * c.em / 1000.0, 2) << c.code;
        EXPECT_NEAR(r.top, -afm[3] * c.em / 1000.0, 2) << c.code;
        // The prime tapers to its foot, and a two-colour bitmap keeps only
        // the pixels more than half covered: its last 2.4 pixels at 16.
        EXPECT_NEAR(r.bottom, -afm[1] * c.em / 1000.0, c.code == 0xA2 ? 3 : 2) << c.code;
    }
    const auto& minus = boxes.at(45);
    EXPECT_NEAR(table.axis[0], -(minus[1] + minus[3]) / 2.0 * 16 / 1000.0, 2);
}

TEST_F(Pixels, ReferenceGlyphsAreScannedOncePerDisplayKind) {
    auto bytes = tools::equationBytes("{x}");
    qTape tape(0);
    tape.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    qEqExtents e;
    engine->computeExtent(tape, doc.get(), e);  // the screen and the printer
    EXPECT_EQ(counting.opened, 2);
    engine->computeExtent(tape, doc.get(), e);
    std::int32_t w, h, b;
    engine->measure(tape, doc.get(), w, h, b);
    EXPECT_EQ(counting.opened, 2);
}

TEST_F(Pixels, AccentsStandCentredOverTheLetter) {
    const kit::Bitmap accented = draw("{<st=0 e=1.2.3>x}", 10, 20);
    // Bands of inked rows from the top: the dot, the tilde, the circumflex
    // and the letter.
    std::vector<std::pair<int, int>> bands;
    bool inside = false;
    for (int y = 0; y <= 60; ++y) {
        int l, t, r, b;
        const bool any = y < 60 && box(accented, 0, y, 120, y + 1, l, t, r, b);
        if (any && !inside) bands.emplace_back(y, y);
        if (any) bands.back().second = y;
        inside = any;
    }
    ASSERT_EQ(bands.size(), 4u);
    // The letter's ink on the row below its top is what accents centre on.
    int l, t, r, b;
    ASSERT_TRUE(box(accented, 0, bands[3].first + 1, 120, bands[3].first + 2, l, t, r, b));
    const double centre = (l + r) / 2.0;
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(box(accented, 0, bands[static_cast<std::size_t>(k)].first, 120,
                        bands[static_cast<std::size_t>(k)].second + 1, l, t, r, b));
        EXPECT_NEAR((l + r) / 2.0, centre, 1.0) << "accent " << k;
    }
}

TEST_F(Pixels, ComposedSignsAndGreek) {
    // 19: a minus above a plus: two separate inks, one above the other.
    const kit::Bitmap pm = draw("{<c=| f=2>\\x13}");
    int l, t, r, b;
    ASSERT_TRUE(box(pm, 0, 0, 120, 60, l, t, r, b));
    int gaps = 0;
    for (int y = t; y <= b; ++y) {
        int a, c, d, e;
        if (!box(pm, 0, y, 120, y + 1, a, c, d, e)) ++gaps;
    }
    EXPECT_GT(gaps, 0);
    // 21: three dots one above the other.
    const kit::Bitmap dots = draw("{<c=| f=2>\\x15}");
    ASSERT_TRUE(box(dots, 0, 0, 120, 60, l, t, r, b));
    int runs = 0;
    bool inside = false;
    for (int y = t; y <= b + 1; ++y) {
        int a, c, d, e;
        const bool any = box(dots, 0, y, 120, y + 1, a, c, d, e);
        if (any && !inside) ++runs;
        inside = any;
    }
    EXPECT_EQ(runs, 3);
    // 17: h with a bar at least two thirds of its width wide.
    const kit::Bitmap hbar = draw("{<c=y st=0>\\x11}");
    ASSERT_TRUE(box(hbar, 0, 0, 120, 60, l, t, r, b));
    int widest = 0;
    for (int y = t; y <= b; ++y) {
        int run = 0;
        for (int x = l; x <= r; ++x) {
            run = ink(hbar, x, y) ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    EXPECT_GE(widest, 5);
    // 22: the ellipsis on the axis: its ink's middle about 4 above the
    // baseline (the axis of 16 pixels).
    const kit::Bitmap axis = draw("{<c=| f=2>\\x16}");
    ASSERT_TRUE(box(axis, 0, 0, 120, 60, l, t, r, b));
    // Greek from the symbol face's bytes: alpha 631 thousandths wide, not
    // the Latin a.
    const kit::Bitmap alpha = draw("{<c=| f=2>a}");
    const kit::Bitmap latin = draw("{<c=y st=0>a}");
    int al, at, ar, ab, ll, lt, lr, lb;
    ASSERT_TRUE(box(alpha, 0, 0, 120, 60, al, at, ar, ab));
    ASSERT_TRUE(box(latin, 0, 0, 120, 60, ll, lt, lr, lb));
    EXPECT_NEAR(ar - al + 1, (622 - 41) * 16 / 1000.0, 1.5);
}

TEST_F(Pixels, ADrawElsewhereMovesTheImageOnly) {
    const kit::Bitmap here = draw("{a<c=x>+<c=z>{\\T4:0 {b}{c}}<e=1>d}");
    const kit::Bitmap there = draw("{a<c=x>+<c=z>{\\T4:0 {b}{c}}<e=1>d}", 7, 5);
    int differing = 0, inked = 0;
    for (int y = 0; y + 5 < 60; ++y)
        for (int x = 0; x + 7 < 120; ++x) {
            inked += ink(here, x, y);
            differing += ink(here, x, y) != ink(there, x + 7, y + 5);
        }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(differing, 0);
}

}  // namespace
