// Numbers with raised exponents and marked-up labels: the split of number
// texts, their layout on a recording display (whose fixed metrics are
// documented in kit/draw/recording_display.h: at 96 dpi an 8-point font is 11
// pixels high, 13 with leading, 5 wide per byte; a 10-point font 13, 15
// and 6), the markup's extents, drawing at the three escapements, and the
// RTF of both.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "objects/draw_fixture.h"
#include "objects/label/labelfont.h"
#include "objects/label/markup.h"
#include "objects/label/number.h"

namespace {

const qObjectFontSpec kTimes8{0, 0, 8};
const qObjectFontSpec kTimes10{0, 0, 10};

std::string rtfNumber(const char* text, int width) {
    std::ostringstream out;
    label::writeRtfNumber(out, text, width);
    return out.str();
}

std::string rtfMarkup(const char* text, int font) {
    std::ostringstream out;
    label::writeRtfMarkupText(out, text, font);
    return out.str();
}

}  // namespace

TEST(SplitExponent, SplitsInPlaceAndByCopy) {
    struct Case {
        const char* text;
        const char* mantissa;
        const char* exponent;  // null: none
    } cases[] = {
        {"1.50E+03", "1.50", "3"}, {"1E-05", "", "-5"},   {"-1E+10", "-", "10"}, {"1.00E+00", "1.00", "0"},
        {"1E+06", "", "6"},        {"-1E+06", "-", "6"},  {"2.5E-07", "2.5", "-7"}, {"12.5", "12.5", nullptr},
        {"1", "1", nullptr},       {"E5", "E5", nullptr}, {"1E+", "", ""},       {"3E-000", "3", "-0"},
        {"1E2E3", "", "3"},       {"", "", nullptr},     {"-1", "-1", nullptr},  {"10", "10", nullptr},
    };
    for (const Case& c : cases) {
        char buffer[32];
        std::strcpy(buffer, c.text);
        char* exponent = nullptr;
        int mantissaLength = -1, exponentLength = -1;
        label::splitExponent(buffer, &exponent, &mantissaLength, &exponentLength);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(mantissaLength)), c.mantissa) << c.text;
        if (c.exponent) {
            ASSERT_NE(exponent, nullptr) << c.text;
            EXPECT_EQ(std::string(exponent, static_cast<std::size_t>(exponentLength)), c.exponent) << c.text;
            EXPECT_EQ(exponent[exponentLength], '\0') << c.text;
        } else {
            EXPECT_EQ(exponent, nullptr) << c.text;
            EXPECT_EQ(exponentLength, 0) << c.text;
        }
        const label::SplitNumber split = label::splitNumber(c.text);
        EXPECT_EQ(split.mantissa, c.mantissa) << c.text;
        EXPECT_EQ(split.hasExponent, c.exponent != nullptr) << c.text;
        if (c.exponent) {
            EXPECT_EQ(split.exponent, c.exponent) << c.text;
        }
    }
}

TEST(DrawNumber, MantissaTimesTenAndRaisedExponent) {
    // Times 8 pt: bytes 5 wide, cell 13; the exponent at 7 pt (window
    // minimum): 9 high, 4 wide; the raise floor(13 x 0.13 + 0.5) = 2.
    const std::string times = "\"Times New Roman\" -11 400";
    const std::string symbol = "\"Symbol\" -11 400";
    const std::string small = "\"Times New Roman\" -9 400";
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> texts;
    } cases[] = {
        {"1.00E+00", 39,
         {"text 100 50 \"1.00\" @ " + times, "text 120 50 \"\\xB4\" @ " + symbol, "text 125 50 \"10\" @ " + times,
          "text 135 48 \"0\" @ " + small}},
        {"1E+06", 14, {"text 100 50 \"10\" @ " + times, "text 110 48 \"6\" @ " + small}},
        {"-1E+06", 19,
         {"text 100 50 \"-\" @ " + times, "text 105 50 \"10\" @ " + times, "text 115 48 \"6\" @ " + small}},
        {"12.5", 20, {"text 100 50 \"12.5\" @ " + times}},
        {"1.5E-123", 46,
         {"text 100 50 \"1.5\" @ " + times, "text 115 50 \"\\xB4\" @ " + symbol, "text 120 50 \"10\" @ " + times,
          "text 130 48 \"-123\" @ " + small}},
    };
    for (const Case& c : cases) {
        DrawOwner o;
        EXPECT_EQ(label::measureNumber(o.doc, kTimes8, c.text), c.width) << c.text;
        o.display.clearLog();
        EXPECT_EQ(label::drawNumber(o.doc, o.display, kTimes8, 100, 50, 0, c.text), c.width) << c.text;
        EXPECT_EQ(textsWithFonts(o.display), c.texts) << c.text;
        // Every font made was taken off again.
        EXPECT_EQ(linesOf(o.display, {"font push"}).size(), linesOf(o.display, {"font pop"}).size());
    }
    // Alignment 1 ends at x, 2 is centred (half the width toward zero).
    DrawOwner o;
    label::drawNumber(o.doc, o.display, kTimes8, 100, 50, 1, "1E+06");
    label::drawNumber(o.doc, o.display, kTimes8, 100, 50, 2, "1E+06");
    EXPECT_EQ(linesOf(o.display, {"text"}), (std::vector<std::string>{"text 86 50 \"10\"", "text 96 48 \"6\"",
                                                                       "text 93 50 \"10\"", "text 103 48 \"6\""}));
}

TEST(DrawNumber, SevenPointExponentOnlyOnWindows) {
    // 8 pt gives an exponent of floor(4.8 + 0.5) = 5 pt (7 pixels high),
    // raised to 7 pt (9 pixels) on a window only.
    for (int kind : {kit::displaykind::window, kit::displaykind::printer, kit::displaykind::bitmap}) {
        DrawOwner o(kind);
        label::drawNumber(o.doc, o.display, kTimes8, 0, 0, 0, "1E+06");
        const std::string expected = kind == kit::displaykind::window ? "-9" : "-7";
        EXPECT_EQ(textsWithFonts(o.display).back(), "text 10 -2 \"6\" @ \"Times New Roman\" " + expected + " 400");
    }
}

TEST(DrawNumber, FontThatCannotBeMadeLeavesTheSelectedOne) {
    DrawOwner o;
    kit::failFontCreationForTesting(true);
    // Default font of the display: a cell of 16 at 96 dpi, 7 wide a byte.
    const int width = label::drawNumber(o.doc, o.display, kTimes8, 0, 0, 0, "1E+06");
    kit::failFontCreationForTesting(false);
    EXPECT_EQ(width, 21);  // "10" and "6" at 7 a byte
    EXPECT_TRUE(linesOf(o.display, {"font"}).empty());
}

TEST(WriteRtfNumber, Goldens) {
    EXPECT_EQ(rtfNumber("2.5E-07", 10), "   2.5{\\f2 \xb4}10{\\super -7}");
    EXPECT_EQ(rtfNumber("1E+06", 0), "10{\\super 6}");
    EXPECT_EQ(rtfNumber("-1E+06", 3), "-10{\\super 6}");
    EXPECT_EQ(rtfNumber("12.5", 6), "  12.5");
}

TEST(MarkupText, Extents) {
    // Times 10 pt: H 15, ascent 12, descent 3, leading 1, 6 a byte; the
    // small size 6 pt: 9 high, 4 a byte. Raise r = 2, drop d = 15 - 5 - 3 =
    // 7, small height s = 9, line advance 16; \up6 is 8 pixels, 4 up.
    struct Case {
        const char* text;
        kit::Rect rect;
    } cases[] = {
        {"", {0, 0, 0, 15}},
        {"ab", {0, 0, 12, 15}},
        {"x\\sp2\\s0y", {0, -2, 16, 15}},
        {"x\\sb2\\s0y", {0, 0, 16, 16}},
        {"x\\sp0y", {0, 0, 10, 15}},  // the '0' returns to the base line, the size stays small
        {"\\up6 x", {0, -4, 6, 15}},
        {"\\dn6 x", {0, 0, 6, 19}},
        {"\\up1234x", {0, -82, 6, 15}},  // 123 half-points; the fourth digit is passed over
        {"a\\\\b", {0, 0, 18, 15}},
        {"ab\\", {0, 0, 18, 15}},        // a lone backslash at the end counts as one
        {"ab\\ncd e", {0, 0, 21, 31}},   // "cd e" = 6 + 6 + 3 + 6 on the second line
        {"\\b\\i0\\q x", {0, 0, 6, 15}},  // commands take no room
    };
    for (const Case& c : cases) {
        DrawOwner o;
        const kit::Rect r = label::measureMarkupText(o.doc, kTimes10, 0, c.text);
        EXPECT_EQ(r.left, c.rect.left) << c.text;
        EXPECT_EQ(r.top, c.rect.top) << c.text;
        EXPECT_EQ(r.right, c.rect.right) << c.text;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.text;
    }
    DrawOwner o;
    kit::failFontCreationForTesting(true);
    const kit::Rect none = label::measureMarkupText(o.doc, kTimes10, 0, "ab");
    kit::failFontCreationForTesting(false);
    EXPECT_EQ(none.right - none.left + none.bottom - none.top, 0);
    EXPECT_EQ(none.top, 0);
}

TEST(MarkupText, DrawsRunsWhereTheyWereMeasured) {
    const std::string t10 = "\"Times New Roman\" -13 400";
    const std::string t10b = "\"Times New Roman\" -13 700";
    const std::string t6 = "\"Times New Roman\" -8 400";
    struct Case {
        const char* text;
        int escapement;
        std::vector<std::string> texts;
    } cases[] = {
        {"a\\bb\\b0\\nc", 0,
         {"text 100 200 \"a\" @ " + t10, "text 106 200 \"b\" @ " + t10b, "text 100 216 \"c\" @ " + t10}},
        {"a\\bb\\b0\\nc", 900,
         {"text 100 200 \"a\" @ " + t10 + " esc 900", "text 100 194 \"b\" @ " + t10b + " esc 900",
          "text 116 200 \"c\" @ " + t10 + " esc 900"}},
        {"a\\bb\\b0\\nc", 2700,
         {"text 100 200 \"a\" @ " + t10 + " esc 2700", "text 100 206 \"b\" @ " + t10b + " esc 2700",
          "text 84 200 \"c\" @ " + t10 + " esc 2700"}},
        // Drawing takes "\sp" whole and shows the '0' after it.
        {"x\\sp0y", 0, {"text 100 200 \"x\" @ " + t10, "text 106 198 \"0y\" @ " + t6}},
        {"\\up6 x", 0, {"text 100 196 \"x\" @ " + t10}},
        {"a\\\\b", 0, {"text 100 200 \"a\" @ " + t10, "text 106 200 \"\\\\\" @ " + t10, "text 112 200 \"b\" @ " + t10}},
        {"a\\gb\\g0c", 0,
         {"text 100 200 \"a\" @ " + t10, "text 106 200 \"b\" @ \"Symbol\" -13 400", "text 112 200 \"c\" @ " + t10}},
    };
    for (const Case& c : cases) {
        DrawOwner o;
        label::drawMarkupText(o.doc, o.display, kTimes10, c.escapement, c.text, 100, 200);
        EXPECT_EQ(textsWithFonts(o.display), c.texts) << c.text << " at " << c.escapement;
        EXPECT_EQ(linesOf(o.display, {"font push"}).size(), linesOf(o.display, {"font pop"}).size());
    }
    // A label in the Symbol font itself ignores \g and \g0.
    DrawOwner o;
    label::drawMarkupText(o.doc, o.display, {0, 2, 10}, 0, "a\\gb\\g0c", 0, 0);
    EXPECT_EQ(linesOf(o.display, {"text", "font replace"}),
              (std::vector<std::string>{"text 0 0 \"a\"", "text 6 0 \"b\"", "text 12 0 \"c\""}));
}

TEST(MarkupText, RtfGoldens) {
    struct Case {
        const char* text;
        const char* rtf;
    } cases[] = {
        {"", "\\up0 \\dn0 "},
        {"\\up6 x", "\\f1 \\up6  x\\up0 \\dn0 "},
        {"\\up1234x", "\\f1 \\up1234 x\\up0 \\dn0 "},
        {"\\dn12", "\\f1 \\dn12\\up0 \\dn0 "},
        {"a\\\\b", "\\f1 a\\\\b\\up0 \\dn0 "},
        {"ab\\", "\\f1 ab\\\\\\up0 \\dn0 "},
        {"{a}", "\\f1 \\{a\\}\\up0 \\dn0 "},
        {"\\b x\\u y\\i z", "\\f1 \\b x\\ul y\\i z\\b0 \\i0 \\ul0 \\up0 \\dn0 "},
        {"\\b x\\b0 y", "\\f1 \\b x\\b0 y\\up0 \\dn0 "},
        {"\\g a\\g0 b\\g c", "\\f1 \\f2 a\\f1 b\\f2 c\\f1 \\up0 \\dn0 "},
        {"x\\sp 2\\s0 y\\sb 3", "\\f1 x\\super 2\\nosupersub y\\sub 3\\nosupersub \\up0 \\dn0 "},
        {"x\\sp0", "\\f1 x\\super 0\\nosupersub \\up0 \\dn0 "},
        {"a\\nb\\q c", "\\f1 a\\line b c\\up0 \\dn0 "},
    };
    for (const Case& c : cases) EXPECT_EQ(rtfMarkup(c.text, 1), c.rtf) << c.text;
}

TEST(MarkupText, AnyBytesAreReadWithinTheText) {
    // Texts of the grammar's own letters in exact-size buffers: the
    // sanitizer build stops on any read past their end.
    static const char kAlphabet[] = "\\\\\\spbdungi0123456789 x{}E+-.";
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(0, 24), letter(0, sizeof kAlphabet - 2);
    DrawOwner o;
    for (int i = 0; i < 600; ++i) {
        const int n = length(random);
        std::unique_ptr<char[]> text(new char[static_cast<std::size_t>(n) + 1]);
        for (int k = 0; k < n; ++k) text[k] = kAlphabet[letter(random)];
        text[n] = '\0';
        const std::string_view view(text.get(), static_cast<std::size_t>(n));
        const kit::Rect r = label::measureMarkupText(o.doc, kTimes10, 900 * (i % 3), view);
        EXPECT_GE(r.right, 0);
        label::drawMarkupText(o.doc, o.display, kTimes10, 2700, view, 5, 5);
        rtfMarkup(text.get(), 3);
        char* exponent = nullptr;
        int mantissaLength = 0, exponentLength = 0;
        label::splitExponent(text.get(), &exponent, &mantissaLength, &exponentLength);
        EXPECT_LE(mantissaLength, n);
        if (exponent) {
            EXPECT_LE(exponent + exponentLength, text.get() + n);
        }
        o.display.clearLog();
    }
}
