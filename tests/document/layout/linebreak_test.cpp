// Line breaking on the two recording displays: where lines end, the widths
// and heights recorded, the tab widths written into the text, and the
// more-than-half rule of fitChars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "document/layout/linebreak.h"
#include "document/para/linequeries.h"
#include "document/layout_fixture.h"

using namespace layouttest;

namespace {

struct Stop {
    std::uint8_t kind;
    float position;
};

struct BreakCase {
    const char* name;
    std::string text;
    int maxWidth;
    std::vector<Stop> stops;
    int next;          // where the next line starts
    int refWidth;      // reference dots
    int dispWidth;     // screen pixels
    double height;     // mm
    std::string after; // the paragraph's bytes afterwards ("" = unchanged)
};

class BreakLine : public LayoutFixture {
protected:
    struct Result {
        int next;
        qDocLine line;
        std::string bytes;
    };
    Result breakOne(const std::string& text, int maxWidth, const std::vector<Stop>& stops = {}, int start = 0,
                    double indent = 0) {
        qEditLine* p = paragraph(text);
        qTabArray tabs;
        for (const Stop& s : stops) tabs.addTab(s.kind, s.position, 0.1f);
        state.lineStart = start;
        state.attr = doc->styleTable.style(0).chars;
        Result r;
        r.next = doclayout::breakLine(&r.line, p->text, p->length, &state, indent, maxWidth, &doc->styleTable.style(0),
                                      &tabs);
        r.bytes = bytesOf(p);
        return r;
    }
};

TEST_F(BreakLine, EdgeCases) {
    const std::string tab0 = tabCode(0, 0);
    const BreakCase cases[] = {
        {"third word to the next line", "aaa bbb ccc", 400, {}, 8, 330, 52, kLineMm, ""},
        {"two blanks: one begins the next line", "aaa  bbb", 200, {}, 4, 150, 24, kLineMm, ""},
        {"split: more than half fits", "abcdefghij", 230, {}, 5, 250, 40, kLineMm, ""},
        {"split: half does not", "abcdefghij", 220, {}, 4, 200, 32, kLineMm, ""},
        {"one character at least", "abcdefghij", 10, {}, 1, 50, 8, kLineMm, ""},
        {"leading blank measured with its word", " abc", 400, {}, 4, 180, 28, kLineMm, ""},
        {"codes only: the font's height", attrCode(1, 33), 1000, {}, 3, 0, 0, kLineMm, ""},
        {"empty paragraph", "", 1000, {}, 0, 0, 0, kLineMm, ""},
        {"left tab beyond the room", "ab" + tab0 + "cd", 1000, {{0, 50.0f}}, 2, 100, 16, kLineMm, ""},
        {"default tab at 12.7 mm", "a" + tab0 + "b", 1000, {}, 8, 350, 56, kLineMm, "a" + tabCode(40, 250) + "b"},
        {"tab on a step goes to the next", "aaaaaa" + tab0 + "b", 1000, {}, 13, 650, 104, kLineMm,
         "aaaaaa" + tabCode(48, 300) + "b"},
        {"right tab, text too wide", tab0 + "abcdefgh", 1000, {{2, 10.0f}}, 14, 400, 64, kLineMm, ""},
        {"right tab", tab0 + "ab", 1000, {{2, 10.0f}}, 8, 236, 38, kLineMm, tabCode(22, 136) + "ab"},
        {"centre tab", tab0 + "ab", 1000, {{1, 10.0f}}, 8, 286, 46, kLineMm, tabCode(30, 186) + "ab"},
        {"superscript at 60%", "a" + offsetCode(-6) + "b", 1000, {}, 5, 79, 12, kLineMm, ""},
        {"superscript keeps the full height", offsetCode(-6) + "bb", 1000, {}, 5, 58, 8, kLineMm, ""},
        {"page break ends the line", "ab\x0C" "cd", 1000, {}, 3, 100, 16, kLineMm, ""},
        {"line break ends the line", "ab \x0D" "cd", 1000, {}, 4, 100, 16, kLineMm, ""},
        {"truncated tab: nothing written", "ab\x09\x41", 1000, {}, 4, 100, 16, kLineMm, ""},
        {"truncated tab swallows the rest", "ab\x09\x41\x42\x43", 1000, {}, 6, 100, 16, kLineMm, ""},
        {"stray bytes zeroed", "a\x0A" "b\x07", 1000, {}, 4, 100, 16, kLineMm, std::string("a\0b\0", 4)},
        {"marker '-' measured as '?'", "a" + markerCode(15, "-") + "b", 1000, {}, 5, 150, 24, kLineMm, ""},
        {"marker text measured as itself", "a" + markerCode(16, "12") + "b", 1000, {}, 6, 200, 32, kLineMm, ""},
        {"hard spaces as blanks", "a\x0B\x0B" "b", 1000, {}, 4, 160, 24, kLineMm, ""},
        {"figure number", numberCode(23, 12), 1000, {}, 4, 430, 68, kLineMm, ""},
        {"page number as ' 9'", std::string("\x1A\0", 2), 1000, {}, 2, 80, 12, kLineMm, ""},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = breakOne(c.text, c.maxWidth, c.stops);
        EXPECT_EQ(r.next, c.next);
        EXPECT_EQ(r.line.referenceWidth, c.refWidth);
        EXPECT_EQ(r.line.displayWidth, c.dispWidth);
        EXPECT_NEAR(r.line.height, c.height, 1e-4);
        EXPECT_EQ(r.line.referenceDescent, 25);
        EXPECT_EQ(r.line.displayDescent, 4);
        EXPECT_EQ(r.bytes, c.after.empty() ? c.text : c.after);
    }
}

TEST_F(BreakLine, NextLinesContinueWhereTheLastStopped) {
    // The page break's text after it starts the next line; the blank run's
    // second blank begins the line after a break between two blanks.
    EXPECT_EQ(breakOne("ab\x0C" "cd", 1000, {}, 3).next, 5);
    const Result second = breakOne("aaa  bbb", 200, {}, 4);
    EXPECT_EQ(second.next, 8);
    EXPECT_EQ(second.line.referenceWidth, 180);  // the blank measured with its word
}

TEST_F(BreakLine, ObjectsGiveTheirExtent) {
    int index = 0;
    TestObject* wide = addObject(500, 80, 200, 40, &index);
    wide->fullWidth = true;
    const Result r = breakOne("a" + objectCode(index), 1000);
    EXPECT_NEAR(wide->widthSet, 1000 / (600 / 25.4), 1e-9);
    EXPECT_EQ(r.next, 5);
    EXPECT_EQ(r.line.referenceWidth, 550);
    EXPECT_EQ(r.line.displayWidth, 88);
    EXPECT_NEAR(r.line.height, 36 * 25.4 / 96, 1e-4);  // ascent 200 + descent 25 dots

    // An object wider than the room goes to the next line; one that starts
    // the line stays on it and overflows.
    int big = 0;
    addObject(2000, 300, 50, 40, &big);
    EXPECT_EQ(breakOne("aaaa " + objectCode(big), 1000).next, 5);
    const Result alone = breakOne(objectCode(big) + "b", 1000);
    EXPECT_EQ(alone.next, 4);
    EXPECT_EQ(alone.line.referenceWidth, 2000);
    EXPECT_EQ(alone.line.displayWidth, 300);
    // An anchor that names no object has no width.
    EXPECT_EQ(breakOne("a" + objectCode(77) + "b", 1000).line.referenceWidth, 100);
    // An object as tall as an int holds (a damaged size held at the
    // integer's end) gives its line that height and the text's descent.
    int tall = 0;
    addObject(100, 10, INT32_MAX, 40, &tall);
    const double tallMm = (INT32_MAX + 25.0) * 25.4 / 600;
    EXPECT_NEAR(breakOne("a" + objectCode(tall), 1000).line.height, tallMm, tallMm / 1000);
}

TEST_F(BreakLine, FitCharsTakesACharacterWhenMoreThanHalfFits) {
    printer.pushFont(kit::stockFont(kit::stock::deviceDefaultFont, 600));
    const int w = printer.textExtent("a", 1).cx;  // the stock font's width
    ASSERT_GT(w, 4);
    const char* text = "aaaaaaaa";
    struct Row {
        int room;
        int position;
    };
    const Row rows[] = {
        {3 * w + w / 2 + 1, 4}, {3 * w + w / 2, 3}, {0, 0}, {w / 2 + 1, 1}, {100 * w, 8},
    };
    for (const Row& r : rows) {
        std::int32_t pos = 0;
        doclayout::fitChars(r.room, &pos, 8, &printer, text, 0);
        EXPECT_EQ(pos, r.position) << "room " << r.room;
    }
    std::int32_t from = 2;
    doclayout::fitChars(w + w / 2 + 1, &from, 8, &printer, text, 0);
    EXPECT_EQ(from, 4);
    printer.popFont();
}

}  // namespace

namespace {

// Lengths read from files (tab stops, indents, the default tab interval)
// may be anything: each reaches an integer held at the integer's ends, NaN
// as 0, and the sanitizer build stops on any conversion that is not.
TEST_F(BreakLine, LengthsFromFilesSaturate) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A stop far beyond the paper is held at the text column's end; a NaN
    // stop is never reached: the default interval serves.
    EXPECT_EQ(breakOne("a" + tabCode() + "b", 5000, {{0, 1e30f}}).bytes, "a" + tabCode(546, 3411) + "b");
    EXPECT_EQ(breakOne("a" + tabCode() + "b", 5000, {{0, nan}}).bytes, "a" + tabCode(40, 250) + "b");
    // A NaN indent: the stop's target is NaN, taken as 0 on both devices.
    EXPECT_EQ(breakOne("a" + tabCode() + "b", 5000, {}, 0, std::nan("")).bytes, "a" + tabCode(0, 0) + "b");
    // An interval of 1e300 mm: the tab's stop lies beyond any room.
    doc->defaultTabInterval = 1e300;
    EXPECT_EQ(breakOne("a" + tabCode() + "b", 5000).next, 1);
    doc->defaultTabInterval = std::nan("");
    EXPECT_EQ(breakOne("a" + tabCode() + "b", 5000).bytes, "a" + tabCode(0, 0) + "b");
    doc->defaultTabInterval = 12.7;

    // The screen width of a line is an i16: held at 32767.
    const Result wide = breakOne(std::string(5000, 'a'), 1 << 30);
    EXPECT_EQ(wide.next, 5000);
    EXPECT_EQ(wide.line.referenceWidth, 250000);
    EXPECT_EQ(wide.line.displayWidth, 32767);

    // Indents: NaN gives a room of 0 (a character a line), 1e30 one far
    // below 0; both still lay the paragraph out and place its lines.
    for (float indent : {nan, 1e30f, -1e30f}) {
        qEditLine* p = paragraph("abc");
        spec(p).attr.base.leftIndent = indent;
        spec(p).attr.base.rightIndent = indent;
        layOut(p);
        EXPECT_GE(starts(p).size(), 1u);
        const std::int32_t x = doctext::lineStartPx(spec(p).attr.base, *doc, spec(p).lines->displayWidth, 0);
        EXPECT_TRUE(x == 0 || x == INT32_MAX || x == INT32_MIN || (x > 0 && x < 1000)) << x;
    }
}

}  // namespace
