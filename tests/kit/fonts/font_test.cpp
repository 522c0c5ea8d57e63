/*
 * Checks the path from a face name to a usable font: searching and listing faces, describing a
 * face, and making a font of a requested height. Names such as Times New Roman are expected to be
 * listed and matched to an installed Liberation face, so the results depend on the Liberation and
 * DejaVu fonts being present. The last test also draws with the made fonts, since extreme heights
 * have to survive measuring and drawing as well as creation.
 */
#include "kit/fonts/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/facelist.h"
#include "kit/test_fonts.h"

namespace {

// An index of -1 means that no item matches.
struct SelectCase {
    const char* prefix;
    int index;
};

TEST(FaceList, SelectStringFindsTheFirstItemBeginningWithTheTextIgnoringCase) {
    // The item must begin with the text, not the other way round: "Arial Black" does not find
    // "Arial". Where several items match, the first wins, so "courier" gives 1 and not 2, and the
    // empty text gives 0.
    kit::FaceList list{{"Arial", "Courier New", "courier", "DejaVu Sans", "DejaVu Sans Mono", "\xC9lan"}};
    const SelectCase cases[] = {
        {"Courier", 1}, {"COURIER", 1}, {"courier n", 1}, {"dejavu sans", 3}, {"DejaVu Sans M", 4},
        {"\xE9LAN", 5},  // Windows-1252 letters fold too
        {"", 0},        {"Arial Black", -1}, {"Times", -1},
    };
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.prefix);
        // The cases share one list, so the selection carries over from case to case. A failed
        // search must leave it alone: "Arial Black" fails after the empty text chose 0, and 0
        // stays chosen.
        const int before = list.selection();
        EXPECT_EQ(list.selectString(c.prefix), c.index);
        EXPECT_EQ(list.selection(), c.index >= 0 ? c.index : before);
    }
    EXPECT_EQ(list.text(4), "DejaVu Sans Mono");
    // One past the last index gives an empty string.
    EXPECT_EQ(list.text(6), "");
    EXPECT_EQ(kit::FaceList().selectString("Arial"), -1);
}

TEST(FaceList, InstalledListHoldsTheFacesAndTheUsualSubstitutedNames) {
    const kit::FaceList list = kit::FaceList::installed();
    std::vector<std::string> faces;
    for (int i = 0; i < list.count(); ++i) faces.push_back(list.text(i));
    for (const char* face : {"DejaVu Sans", "Liberation Serif", "Times New Roman", "Courier New", "Symbol"})
        EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << face;
    auto lower = [](std::string s) {
        // std::tolower is undefined for negative values other than EOF, and a plain char above
        // 0x7F may be negative, hence the cast to unsigned char first.
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // The order ignores case; comparing raw bytes would put every name starting with a small
    // letter after those starting with a capital.
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end(),
                               [&](const std::string& a, const std::string& b) { return lower(a) < lower(b); }));
}

TEST(Font, FacesAreDescribedFromTheInstalledFonts) {
    struct Case {
        const char* face;
        bool found;
        int pitch, family, charSet;
    };
    // The last two rows show that an unknown or empty face still gets a filled-in description,
    // with default values. Only the found flag tells it from a real one.
    const Case cases[] = {
        {"Liberation Mono", true, kit::pitch::fixed, kit::family::modern, kit::charset::ansi},
        {"DejaVu Serif", true, kit::pitch::variable, kit::family::dontCare, kit::charset::ansi},
        {"Courier New", true, kit::pitch::fixed, kit::family::modern, kit::charset::ansi},
        {"Symbol", true, kit::pitch::variable, kit::family::dontCare, kit::charset::symbol},
        {"No Such Face", false, kit::pitch::defaultPitch, kit::family::dontCare, kit::charset::ansi},
        {"", false, kit::pitch::defaultPitch, kit::family::dontCare, kit::charset::ansi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        const kit::FaceDescription d = kit::describeFace(c.face);
        EXPECT_EQ(d.found, c.found);
        EXPECT_EQ(d.pitch, c.pitch);
        EXPECT_EQ(d.family, c.family);
        EXPECT_EQ(d.charSet, c.charSet);
    }
}

TEST(Font, HeightsFollowTheCharacterAndCellRules) {
    kit::FontRequest request;
    request.face = "Times New Roman";
    // A negative height asks for the character height, the em, so -20 must give a pixel size of
    // exactly 20.
    request.height = -20;
    request.weight = 700;
    request.italic = true;
    const auto character = kit::Font::create(request);
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->matchedFace(), "Liberation Serif");  // the metric twin
    EXPECT_EQ(character->pixelSize(), 20);
    EXPECT_EQ(character->request().weight, 700);
    EXPECT_FALSE(character->fixedPitch());

    // A positive height is the cell: Liberation Serif's ascent plus descent
    // is 0.891 + 0.216 = 1.107 em (its hhea metrics), so a cell of 100 is
    // an em of 90.
    request.height = 100;
    const auto cell = kit::Font::create(request);
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->pixelSize(), 90, 1);

    request.face = "Courier New";
    // Height 0 leaves the size to the library, so the test asks only that it be positive.
    request.height = 0;
    const auto mono = kit::Font::create(request);
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->matchedFace(), "Liberation Mono");
    EXPECT_TRUE(mono->fixedPitch());
    EXPECT_GT(mono->pixelSize(), 0);

    // The switch stays on until turned off again; left on, it would make font creation fail in the
    // tests that follow.
    kit::failFontCreationForTesting(true);
    EXPECT_EQ(kit::Font::create(request), nullptr);
    kit::failFontCreationForTesting(false);
}

// Heights past what the font engines measure (a metafile from elsewhere can
// ask for any) are made at the tallest height: metrics stay whole and the
// text still draws.
TEST(Font, HeightsPastTheLimitAreMadeAtTheLimit) {
    kit::Bitmap bitmap = kit::Bitmap::compatible(20, 20);
    kit::RasterDisplay display(bitmap);
    // Both signs are tried just past the limit and at the ends of the range. INT32_MIN is the
    // awkward one: its positive counterpart does not fit in 32 bits, so simply negating it would
    // overflow.
    for (int height : {-kit::kMaxFontPixels - 1, -2817000, INT32_MIN, kit::kMaxFontPixels + 1, INT32_MAX}) {
        kit::FontRequest request;
        request.face = "Times New Roman";
        request.height = height;
        const auto font = kit::Font::create(request);
        ASSERT_NE(font, nullptr) << height;
        EXPECT_LE(font->pixelSize(), kit::kMaxFontPixels) << height;
        // The display is given a bare pointer while the local variable owns the font, so the font
        // is popped before the pass ends.
        display.pushFont(font.get());
        const kit::TextMetrics m = display.textMetrics();
        EXPECT_GT(m.ascent, 0) << height;
        EXPECT_GT(m.descent, 0) << height;
        // A cell is taller than its em, so the bound allows a fifth more; Liberation Serif needs
        // about 1.107 em.
        EXPECT_LE(m.height, kit::kMaxFontPixels * 12 / 10) << height;
        EXPECT_GT(display.textExtent("ab").cx, 0) << height;
        EXPECT_TRUE(display.textOut(0, 0, "ab"));
        display.popFont();
    }
    // Mapped, a font grows on the device up to the same limit.
    display.setMapMode(kit::mapmode::anisotropic);
    display.setWindowExt(1, 1);
    // One logical unit now spans 30000 device pixels, so the 20-unit font below would ask for an
    // em of 600000 pixels if nothing held it back.
    display.setViewportExt(30000, 30000);
    const auto tall = makeFont("Times New Roman", -20);
    display.pushFont(tall.get());
    EXPECT_TRUE(display.textOut(0, 0, "ab"));
    EXPECT_GT(display.textMetrics().height, 0);
}

}  // namespace
