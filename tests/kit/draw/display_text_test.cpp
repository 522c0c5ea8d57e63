// Text on displays with the installed fonts: the matched faces, the height
// and leading rules, byte codes and advances checked against the fonts' own
// published metrics, and where text lands on the pixels.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/draw/bitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/fonts/font.h"
#include "kit/test_fonts.h"

namespace {

constexpr kit::Color kWhite = 0xFFFFFF, kBlack = 0x000000, kRed = 0xFF0000;

// The bounding box of the pixels that are not white.
kit::Rect inkBox(const kit::Bitmap& bitmap) {
    // The box starts inside out, left and top at the far edges and right and bottom at 0, so the
    // first inked pixel sets all four sides. Right and bottom are exclusive, hence the x + 1 and y
    // + 1. A bitmap without ink returns the inverted box {width, height, 0, 0}, which callers must
    // tell apart from a real one.
    kit::Rect box{bitmap.width(), bitmap.height(), 0, 0};
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            std::uint32_t c = 0;
            bitmap.pixel(x, y, &c);
            if (c == kWhite) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
}

// Walks the bounds of a only, so both bitmaps must have the same size for the answer to cover
// every pixel of each.
bool samePixels(const kit::Bitmap& a, const kit::Bitmap& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            std::uint32_t p = 0, q = 0;
            a.pixel(x, y, &p);
            b.pixel(x, y, &q);
            if (p != q) return false;
        }
    return true;
}

TEST(DisplayText, HeightsAndLeadingsFollowTheRulesOnTheMatchedFaces) {
    auto screen = kit::RasterDisplay::screenInfo();
    EXPECT_EQ(screen->kind(), kit::displaykind::window);
    EXPECT_EQ(screen->dpiY(), 96);

    // Liberation Serif: ascender 1825, descender 443, line gap 87 of 2048.
    auto em20 = makeFont("Times New Roman", -20);
    ASSERT_NE(em20, nullptr);
    // The numbers below are worked out from this face's own metrics, so with another match the
    // test stops here instead of failing on each of them.
    ASSERT_EQ(em20->matchedFace(), "Liberation Serif");
    screen->pushFont(em20.get());
    kit::TextMetrics m = screen->textMetrics();
    EXPECT_EQ(m.ascent, 18);   // 17.8
    EXPECT_EQ(m.descent, 4);   // 4.3
    // The height is the sum of the two rounded parts, 18 + 4, and the text extent below repeats it
    // without the external leading.
    EXPECT_EQ(m.height, 22);
    EXPECT_EQ(m.internalLeading, 2);  // ascent + descent - 20
    EXPECT_EQ(m.externalLeading, 1);  // 0.85
    EXPECT_EQ(m.overhang, 0);
    EXPECT_GT(m.averageWidth, 0);
    EXPECT_EQ(screen->textExtent("x").cy, 22);

    // A positive height is the cell, exactly; the em is what is left.
    auto cell30 = makeFont("Times New Roman", 30);
    ASSERT_NE(cell30, nullptr);
    screen->replaceFont(cell30.get());
    m = screen->textMetrics();
    EXPECT_EQ(m.height, 30);
    EXPECT_EQ(m.ascent + m.descent, 30);
    EXPECT_EQ(m.internalLeading, 30 - cell30->pixelSize());
    // The em comes from the cell through the face's ascender plus descender: (1825 + 443) / 2048 =
    // 1.107, and 30 / 1.107 = 27.09. At 27 pixels the parts are 24.06 and 5.84, which round to 24
    // and 6 and fill the 30 again, leaving an internal leading of 3.
    EXPECT_EQ(cell30->pixelSize(), 27);  // 30 / 1.107

    // Names of old screen fonts have to resolve to the sans face as well, not only the names of
    // outline fonts.
    for (const char* old : {"Helv", "MS Sans Serif"}) {
        auto f = makeFont(old, -12);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->matchedFace(), "Liberation Sans") << old;
    }
    auto fixed = kit::stockFont(kit::stock::systemFixedFont, 96);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->matchedFace(), "Liberation Mono");
    screen->replaceFont(fixed);
    // The narrowest and the widest letter agree only if the pitch really is fixed, which the face
    // name alone would not show.
    EXPECT_EQ(screen->textExtent("i").cx, screen->textExtent("W").cx);
}

TEST(DisplayText, SymbolBytesAreTheFacesOwnCodes) {
    // With an em of 1000 pixels one pixel is one unit of the AFM tables, which count in
    // thousandths of the em, so the published widths can be compared without scaling or rounding.
    auto symbol = makeFont("Symbol", -1000);
    ASSERT_NE(symbol, nullptr);
    // rfind with position 0 is a starts-with test: the matched name may carry a suffix after the
    // family.
    ASSERT_EQ(symbol->matchedFace().rfind("Standard Symbols PS", 0), 0u) << symbol->matchedFace();
    auto screen = kit::RasterDisplay::screenInfo();
    screen->pushFont(symbol.get());
    // StandardSymbolsPS.afm: alpha, minute, multiply, ellipsis, product,
    // circleplus, integral.
    const struct {
        // Bytes above 127 matter most here: 180 has to be the face's multiply sign, 549 wide, and
        // not the acute accent that Windows-1252 has at that code.
        unsigned char byte;
        int width;
    } widths[] = {{97, 631}, {162, 247}, {180, 549}, {190, 1000}, {213, 823}, {229, 713}, {242, 274}};
    for (const auto& w : widths) {
        const char text[2] = {static_cast<char>(w.byte), 0};
        // The byte is printed as an int, since an unsigned char would go to the failure message as
        // a raw character.
        EXPECT_EQ(screen->textExtent(text, 1).cx, w.width) << int(w.byte);
    }
}

TEST(DisplayText, BytesAreWindows1252) {
    auto sans = makeFont("Arial", -1000);
    ASSERT_NE(sans, nullptr);
    ASSERT_EQ(sans->matchedFace(), "Liberation Sans");
    auto screen = kit::RasterDisplay::screenInfo();
    screen->pushFont(sans.get());
    // Arial's widths are Helvetica's: NimbusSans-Regular.afm.
    const struct {
        // 0x80 to 0x9F is the range where Windows-1252 has printable characters and Latin-1 has
        // control codes, so a Latin-1 reading would fail here: 0x99 is the trade mark sign, 1000
        // wide. The 'A' and the blank check the plain ASCII range beside it.
        unsigned char byte;
        int width;
    } widths[] = {{0x80, 556}, {0x8A, 667}, {0x93, 333}, {0x94, 333}, {0x95, 350},
                  {0x96, 556}, {0x99, 1000}, {0x9C, 944}, {'A', 667}, {' ', 278}};
    for (const auto& w : widths) {
        const char text[2] = {static_cast<char>(w.byte), 0};
        EXPECT_EQ(screen->textExtent(text, 1).cx, w.width) << int(w.byte);
    }
}

// Widths can add up at each split only if every byte has one whole-pixel advance, whatever its
// neighbours are. Kerning, a ligature or rounding the total instead of the single advances would
// break the sum at some k.
TEST(DisplayText, ExtentsAddUpAtEverySplit) {
    auto screen = kit::RasterDisplay::screenInfo();
    // The text is chosen to tempt a shaper: kerning pairs such as AV, To and Wa, the fi ligature,
    // and bytes above 127. A \x escape swallows all hex digits after it, so the character
    // following one must not be 0-9 or a-f.
    const std::string text = "AVAWAY To. Wa, \"fi\" \x93quoted\x94 T\xE9l\xE9phone 1.5e-3";
    for (const auto& [face, height] : std::initializer_list<std::pair<const char*, int>>{
             {"Times New Roman", -20}, {"Arial", -13}, {"Courier New", 17}, {"Symbol", -15}}) {
        auto font = makeFont(face, height);
        ASSERT_NE(font, nullptr);
        screen->replaceFont(font.get());
        const int whole = screen->textExtent(text).cx;
        for (std::size_t k = 0; k <= text.size(); ++k) {
            // The k == 0 case must not reach textExtent, because a count of 0 means up to the NUL:
            // it would return the whole width and the sum would come out double.
            const int left = k == 0 ? 0 : screen->textExtent(text.data(), static_cast<int>(k)).cx;
            const int right = k == text.size() ? 0 : screen->textExtent(text.substr(k)).cx;
            ASSERT_EQ(left + right, whole) << face << " at " << k;
        }
    }
    // No kerning: "AV" in Liberation Serif at 20 pixels is 14 + 14, where
    // the kerned string would be 29.
    auto serif = makeFont("Times New Roman", -20);
    screen->replaceFont(serif.get());
    EXPECT_EQ(screen->textExtent("A").cx, 14);
    EXPECT_EQ(screen->textExtent("AV").cx, 28);
    // A count of 0 measures up to the NUL.
    EXPECT_EQ(screen->textExtent("AVA", 0).cx, screen->textExtent("AVA", 3).cx);
}

TEST(DisplayText, OpaqueTextFillsExactlyItsCellAtTheTopLeftCorner) {
    auto sans = makeFont("Arial", -16);
    kit::Bitmap bitmap(140, 40, kWhite);
    kit::RasterDisplay display(bitmap);
    display.pushFont(sans.get());
    // Red and black, and any blend of the two, differ from white, so each pixel the text touches
    // can be told from the untouched bitmap. The background mode is left alone: the test relies on
    // opaque being the default.
    display.setBackgroundColor(kRed);
    display.setTextColor(kBlack);
    const std::string text = "Hxg ij";
    display.textOut(10, 8, text);
    const kit::Extent e = display.textExtent(text);
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x) {
            std::uint32_t c = 0;
            bitmap.pixel(x, y, &c);
            // The cell is half open: it starts at the point given to textOut and ends one pixel
            // before 10 + cx and 8 + cy.
            const bool inCell = x >= 10 && x < 10 + e.cx && y >= 8 && y < 8 + e.cy;
            if (inCell) { ASSERT_NE(c, kWhite) << x << "," << y; }
            else ASSERT_EQ(c, kWhite) << x << "," << y;
        }
    // Transparent text paints its glyphs only.
    kit::Bitmap clear(140, 40, kWhite);
    kit::RasterDisplay second(clear);
    second.pushFont(sans.get());
    second.setBackgroundMode(kit::bkmode::transparent);
    second.textOut(10, 8, "H");
    const kit::Rect ink = inkBox(clear);
    // The comparisons are strict because an H has side bearings and stays below the top of the
    // ascent. A background painted by mistake would put ink on the cell's edge and fail them.
    EXPECT_GT(ink.left, 10);
    EXPECT_GT(ink.top, 8);
    EXPECT_LT(ink.right, 10 + second.textExtent("H").cx);

    // An underline runs under the whole extent, blanks included, inside the cell.
    kit::FontRequest request = sans->request();
    request.underline = true;
    auto underlined = kit::Font::create(request);
    kit::Bitmap lined(140, 40, kWhite);
    kit::RasterDisplay third(lined);
    third.pushFont(underlined.get());
    third.setBackgroundMode(kit::bkmode::transparent);
    third.textOut(10, 8, "a  b");
    const kit::Extent u = third.textExtent("a  b");
    const kit::TextMetrics m = third.textMetrics();
    bool found = false;
    // Looks for one row, from the baseline at 8 + ascent to the bottom of the cell, that is inked
    // from end to end. The two blanks in the text make sure that glyphs or word-by-word lines
    // cannot fill such a row.
    for (int y = 8 + m.ascent; y < 8 + m.height && !found; ++y) {
        bool full = true;
        for (int x = 10; x < 10 + u.cx && full; ++x) {
            std::uint32_t c = 0;
            lined.pixel(x, y, &c);
            full = c != kWhite;
        }
        found = full;
    }
    EXPECT_TRUE(found);
    // The line has to end exactly with the extent: the loop above shows it gets that far, and this
    // shows it goes no further.
    EXPECT_EQ(inkBox(lined).right, 10 + u.cx);
}

// A face reads the advances of the bytes its texts need, the rest after it
// has measured often: every byte measures as a face that read all 256 in
// one go, whether it came first drawn, alone, in a text or in the rest.
TEST(DisplayText, AdvancesReadAsNeededEqualTheWholeTable) {
    auto screen = kit::RasterDisplay::screenInfo();
    // Byte 0 is part of the string, so the string overload has to go by the length and not stop at
    // a NUL.
    std::string all(256, '\0');
    for (int b = 0; b < 256; ++b) all[static_cast<std::size_t>(b)] = static_cast<char>(b);
    for (const auto& [face, height] : std::initializer_list<std::pair<const char*, int>>{
             {"Times New Roman", -20}, {"Arial", -13}, {"Courier New", 17}, {"Symbol", -15}}) {
        // Two fonts from the same request: one meets all 256 bytes in its first call, the other
        // gets them bit by bit and must give the same widths.
        auto whole = makeFont(face, height), piecemeal = makeFont(face, height);
        ASSERT_NE(whole, nullptr);
        ASSERT_NE(piecemeal, nullptr);
        screen->replaceFont(whole.get());
        // This has to be the first use of whole. Measuring single bytes before it would make this
        // font piecemeal too, and there would be no reference to compare with.
        const int sum = screen->textExtent(all).cx;
        const auto byte = [&](int b) { return &all[static_cast<std::size_t>(b)]; };
        std::vector<int> expected(256);
        for (int b = 0; b < 256; ++b) expected[static_cast<std::size_t>(b)] = screen->textExtent(byte(b), 1).cx;

        kit::Bitmap bitmap(200, 40, kWhite);
        kit::RasterDisplay drawn(bitmap);
        drawn.pushFont(piecemeal.get());
        // Drawing comes before any measuring with this font, so its first advances are asked for
        // by textOut.
        drawn.textOut(2, 2, "AVA W\xE9");
        screen->replaceFont(piecemeal.get());
        // A, V, W and the blank were drawn just above, while E and 0x93 are new, so one call mixes
        // advances already needed with fresh ones.
        EXPECT_EQ(screen->textExtent("WAVE \x93").cx,
                  expected['W'] + expected['A'] + expected['V'] + expected['E'] + expected[' '] + expected[0x93])
            << face;
        for (int k = 0; k < 256; ++k) {
            // 97 is odd and so shares no factor with 256, which makes this a permutation: k = 0,
            // 1, 2, 3 gives 11, 108, 205, 46.
            const int b = (k * 97 + 11) % 256;  // every byte once, scattered
            ASSERT_EQ(screen->textExtent(byte(b), 1).cx, expected[static_cast<std::size_t>(b)])
                << face << " byte " << b;
        }
        EXPECT_EQ(screen->textExtent(all).cx, sum) << face;
    }
    // Known: "A" and "V" in Liberation Serif at 20 pixels are 14 each.
    auto serif = makeFont("Times New Roman", -20);
    screen->replaceFont(serif.get());
    EXPECT_EQ(screen->textExtent("VA").cx, 28);
}

TEST(DisplayText, TextDrawnInPiecesEqualsTheTextDrawnWhole) {
    // Transparent: an opaque piece would paint its cell over the edge of the
    // glyph before it.
    const std::string text = "AVAWAY To. W\xE9 \x93quoted\x94";
    for (const char* face : {"Times New Roman", "Arial"}) {
        auto font = makeFont(face, -17);
        kit::Bitmap whole(260, 30, kWhite), pieces(260, 30, kWhite);
        kit::RasterDisplay a(whole), b(pieces);
        a.pushFont(font.get());
        b.pushFont(font.get());
        a.setBackgroundMode(kit::bkmode::transparent);
        b.setBackgroundMode(kit::bkmode::transparent);
        a.textOut(3, 4, text);
        int x = 3;
        // The text has 22 bytes, so this makes seven pieces of three and a last one of a single
        // byte, which substr cuts short by itself.
        for (std::size_t k = 0; k < text.size(); k += 3) {
            const std::string piece = text.substr(k, 3);
            b.textOut(x, 4, piece);
            // The pen moves by the measured extent, so drawing and measuring must use the same
            // whole-pixel advances. A difference of one pixel would shift all later pieces and
            // show in samePixels.
            x += b.textExtent(piece).cx;
        }
        EXPECT_TRUE(samePixels(whole, pieces)) << face;
        EXPECT_EQ(x - 3, a.textExtent(text).cx);
    }
}

TEST(DisplayText, TurnedTextHasItsCellWhereTheEscapementPutsIt) {
    struct TurnCase {
        // In tenths of a degree, counterclockwise: 900 is a quarter turn to the left.
        int escapement;
        // The cell from the corner (x, y) and the text's width w and height h.
        kit::Rect (*cell)(int x, int y, int w, int h);
    };
    // With a width of 30 and a height of 16 at (60, 60), the upward text covers {60, 30, 76, 60}
    // and the downward one {44, 60, 60, 90}: the width runs along the reading direction, and the
    // height lies to the right or to the left of the corner.
    const TurnCase cases[] = {
        {0, [](int x, int y, int w, int h) { return kit::Rect{x, y, x + w, y + h}; }},
        {900, [](int x, int y, int w, int h) { return kit::Rect{x, y - w, x + h, y}; }},    // reads upward
        {2700, [](int x, int y, int w, int h) { return kit::Rect{x - h, y, x, y + w}; }},   // reads downward
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.escapement);
        auto font = makeFont("Arial", -14, c.escapement);
        kit::Bitmap bitmap(120, 120, kWhite);
        kit::RasterDisplay display(bitmap);
        display.pushFont(font.get());
        display.setBackgroundColor(kRed);
        // The corner is the middle of the bitmap, which leaves 60 pixels of room on each side for
        // the text to turn into.
        display.textOut(60, 60, "Title");
        // The extent is that of the unturned text, cx along the reading direction. The cell
        // functions do the turning.
        const kit::Extent e = display.textExtent("Title");
        EXPECT_EQ(inkBox(bitmap), c.cell(60, 60, e.cx, e.cy));
        // The glyphs lie inside their cell too.
        kit::Bitmap glyphs(120, 120, kWhite);
        kit::RasterDisplay transparent(glyphs);
        transparent.pushFont(font.get());
        transparent.setBackgroundMode(kit::bkmode::transparent);
        transparent.textOut(60, 60, "Title");
        const kit::Rect ink = inkBox(glyphs), cell = c.cell(60, 60, e.cx, e.cy);
        EXPECT_GE(ink.left, cell.left);
        EXPECT_GE(ink.top, cell.top);
        EXPECT_LE(ink.right, cell.right);
        EXPECT_LE(ink.bottom, cell.bottom);
        // Without this a bitmap with no glyphs would pass, since its inverted box {120, 120, 0, 0}
        // meets all four comparisons above.
        EXPECT_FALSE(ink.isEmpty());
    }
}

TEST(DisplayText, MonochromeBitmapsTakeTextInWholePixels) {
    auto font = makeFont("Arial", -20);
    kit::Bitmap mono = kit::Bitmap::monochrome(60, 30);
    kit::RasterDisplay display(mono);
    // The pixel checks below need white paper, so it is painted here instead of relying on what a
    // new monochrome bitmap holds.
    display.fillRect({0, 0, 60, 30}, kit::Brush::solid(kWhite));
    display.pushFont(font.get());
    // A dark grey that the bitmap cannot hold, so the glyphs have to come out in plain black.
    display.setTextColor(0x303030);
    display.textOut(2, 2, "Ag");
    int black = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) {
            std::uint32_t c = 0;
            mono.pixel(x, y, &c);
            ASSERT_TRUE(c == kWhite || c == kBlack) << x << "," << y;
            black += c == kBlack;
        }
    // A loose lower bound, there to show that text was drawn at all. The exact count depends on
    // how the glyphs are rasterized.
    EXPECT_GT(black, 20);
}

TEST(DisplayText, MappedTextIsMeasuredInLogicalUnits) {
    auto font = makeFont("Arial", -20);
    auto screen = kit::RasterDisplay::screenInfo();
    screen->pushFont(font.get());
    const kit::Extent plain = screen->textExtent("Hello");
    screen->setMapMode(kit::mapmode::anisotropic);
    screen->setWindowExt(1, 1);
    screen->setViewportExt(2, 2);  // the font is drawn 40 pixels high
    const kit::Extent doubled = screen->textExtent("Hello");
    // Advances are rounded at the drawn size and then scaled back, so small differences are right:
    // an H of 0.722 em is 14 pixels at 20, but 29 at 40, which is 14.5 logical units. Over five
    // letters this may add up to more than one unit.
    EXPECT_NEAR(doubled.cx, plain.cx, 2);
    EXPECT_NEAR(doubled.cy, plain.cy, 1);
    EXPECT_NE(screen->textMetrics().height, 0);
}

}  // namespace

TEST(DisplayText, TheReferencePrinterMeasuresAt600Dpi) {
    auto printer = kit::RasterDisplay::referencePrinter();
    EXPECT_EQ(printer->kind(), kit::displaykind::printer);
    EXPECT_EQ(printer->dpiX(), 600);
    // An A4 sheet at 600 dpi: 210 mm / 25.4 * 600 = 4960.6 and 297 mm / 25.4 * 600 = 7015.7, both
    // rounded.
    EXPECT_EQ(printer->size(), (kit::Extent{4961, 7016}));
    // The height is given in pixels of the em and not in points, so the higher resolution must not
    // scale it.
    auto sans = makeFont("Arial", -1000);
    ASSERT_NE(sans, nullptr);
    printer->pushFont(sans.get());
    EXPECT_EQ(printer->textExtent("A", 1).cx, 667);  // the face's own width, as on the screen
    std::uint32_t colour = 0;
    printer->textOut(0, 0, "A");
    EXPECT_FALSE(printer->pixel(1, 1, &colour));  // no pixels: it draws nothing
}
