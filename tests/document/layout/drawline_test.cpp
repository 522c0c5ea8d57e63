// Drawing of laid-out lines, read from the recording display's log: the
// text runs of a justified line, the underline stopped at the visible end,
// an underlined tab, every mark of the special-characters view, printing,
// and an object refresh.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/format/docoptions.h"
#include "document/layout/drawline.h"
#include "document/layout/paralayout.h"
#include "document/layout_fixture.h"

using namespace layouttest;

namespace {

const std::string kUnderline = styleCode(qCharAttr::kBoldOff | qCharAttr::kItalicOff | qCharAttr::kUnderlineOn);

class Drawing : public LayoutFixture {
protected:
    void SetUp() override {
        LayoutFixture::SetUp();
        qDocOptions options;
        options.colors.field = {128, 128, 128};
        options.colors.marker = {255, 0, 0};
        setDocumentOptions(options);
    }
    void TearDown() override {
        setDocumentOptions(qDocOptions{});
        LayoutFixture::TearDown();
    }
    qPaintContext context(kit::Display& display) {
        qPaintContext c;
        c.owner = doc.get();
        c.update = {0, 0, display.size().cx, display.size().cy};
        c.bandTop = 0;
        c.bandBottom = 1000;
        return c;
    }
    // A paint of paragraph 0 with the selection [*from, *to).
    qPaintContext selecting(kit::Display& display, const std::int32_t* from, const std::int32_t* to) {
        qPaintContext c = context(display);
        c.selStartParagraph = c.selEndParagraph = 0;
        c.selStartOffset = from;
        c.selEndOffset = to;
        return c;
    }
    // The drawing calls of a paint (font and state changes left out).
    std::vector<std::string> draw(qEditLine* p, qPaintContext c, kit::RecordingDisplay& display) {
        display.clearLog();
        doclayout::drawParagraph(p, &c);
        std::vector<std::string> out;
        for (const std::string& line : display.log()) {
            static const char* kinds[] = {"text ", "moveto", "lineto", "rect ", "fillrect", "patblt",
                                          "cliprect", "clipregion", "textcolor"};
            for (const char* k : kinds)
                if (line.rfind(k, 0) == 0) out.push_back(line);
        }
        return out;
    }
    std::vector<std::string> draw(qEditLine* p) { return draw(p, context(screen), screen); }
    static std::vector<std::string> only(const std::vector<std::string>& log, const char* kind) {
        std::vector<std::string> out;
        for (const std::string& l : log)
            if (l.rfind(kind, 0) == 0) out.push_back(l);
        return out;
    }
};

// Lines of 12 points on the screen: the band is 21 pixels, the baseline 4
// above its bottom, the text's top at 2 (ascent 15); the text column starts
// at pixel 120.
TEST_F(Drawing, AJustifiedLineIsDrawnWordByWordAtTheStretchedPlaces) {
    std::string text;
    for (int i = 0; i < 18; ++i) text += (i ? " " : "") + std::string(4, static_cast<char>('a' + i));
    qEditLine* p = paragraph(text);
    spec(p).attr.base.alignment = 3;
    layOut(p);
    const std::vector<std::string> texts = only(draw(p), "text ");
    ASSERT_EQ(texts.size(), 16u);
    EXPECT_EQ(texts[0], "text 120 2 \"aaaa\"");
    EXPECT_EQ(texts[1], "text 158 2 \"bbbb\"");   // 32 + 4 + 2 stretch
    EXPECT_EQ(texts[3], "text 234 2 \"dddd\"");   // the last widened gap
    EXPECT_EQ(texts[4], "text 271 2 \"eeee\"");   // one pixel each from here
    EXPECT_EQ(texts[14], "text 641 2 \"oooo\"");  // ends at 673, the column's end
    // The last line is drawn as it stands, blanks and all, one band lower.
    EXPECT_EQ(texts[15], "text 120 23 \"pppp qqqq rrrr\"");
}

TEST_F(Drawing, UnderlineStopsAtTheVisibleEnd) {
    qEditLine* p = paragraph(kUnderline + "ab  ");
    layOut(p);
    EXPECT_EQ(only(draw(p), "text "), (std::vector<std::string>{"text 120 2 \"ab\""}));
    // Not underlined: the run is drawn whole.
    qEditLine* plain = paragraph("ab  ");
    layOut(plain);
    EXPECT_EQ(only(draw(plain), "text "), (std::vector<std::string>{"text 120 2 \"ab  \""}));
}

TEST_F(Drawing, AnUnderlinedTabIsFilledWithBlanks) {
    qEditLine* p = paragraph(kUnderline + "a" + tabCode(0, 0) + "b");
    layOut(p);
    // The tab reaches the 12.7 mm stop: 48 pixels from the column's start.
    const std::vector<std::string> log = draw(p);
    const std::vector<std::string> expected = {
        "clipregion 0 0 1000 21", "textcolor 000000",    "text 120 2 \"a\"",
        "cliprect 128 0 168 21",  "text 128 2 \"" + std::string(10, ' ') + "\"", "text 168 2 \"b\"",
        "clipregion none"};
    EXPECT_EQ(log, expected);
}

TEST_F(Drawing, EveryMarkOfTheSpecialCharactersView) {
    doc->showSpecialChars = 1;
    // The middle of a 12 point run is 2 + (15 + 3) / 2 = 11.
    qEditLine* blank = paragraph("a b");
    layOut(blank);
    const std::vector<std::string> dots = only(draw(blank), "fillrect");
    EXPECT_EQ(dots, (std::vector<std::string>{"fillrect 129 11 131 13 solid 000000"}));

    qEditLine* hard = paragraph("a\x0B" "b");
    layOut(hard);
    EXPECT_EQ(only(draw(hard), "rect "), (std::vector<std::string>{"rect 129 9 131 15"}));

    qEditLine* tab = paragraph("a" + tabCode(0, 0) + "b");
    layOut(tab);
    const std::vector<std::string> arrow = draw(tab);
    const std::vector<std::string> lines = only(arrow, "lineto");
    EXPECT_EQ(lines, (std::vector<std::string>{"lineto 167 11", "lineto 165 13", "lineto 164 14"}));
    EXPECT_EQ(only(arrow, "moveto").front(), "moveto 158 11");

    qEditLine* page = paragraph("a\x0C");
    layOut(page);
    const std::vector<std::string> pageTexts = only(draw(page), "text ");
    ASSERT_EQ(pageTexts.size(), 3u);
    EXPECT_EQ(pageTexts[1], "text 128 2 \"\\xA4\"");
    EXPECT_EQ(pageTexts[2], "text 120 23 \"\\xB6\"");  // the mark on the empty line after the break

    qEditLine* line = paragraph("a\x0D" "b");
    layOut(line);
    const std::vector<std::string> bent = draw(line);
    EXPECT_EQ(only(bent, "lineto"), (std::vector<std::string>{"lineto 136 12", "lineto 137 11", "lineto 131 14"}));
    EXPECT_EQ(only(bent, "text ").back(), "text 128 23 \"\\xB6\"");

    qEditLine* end = paragraph("ab");
    layOut(end);
    EXPECT_EQ(only(draw(end), "text "),
              (std::vector<std::string>{"text 120 2 \"ab\"", "text 136 2 \"\\xB6\""}));
}

TEST_F(Drawing, FieldsAndMarkersInTheirColours) {
    qEditLine* p = paragraph("a" + markerCode(15, "-") + numberCode(24, 3) + markerCode(16, "x") + "b");
    layOut(p);
    const std::vector<std::string> log = draw(p);
    const std::vector<std::string> expected = {
        "clipregion 0 0 1000 21", "textcolor 000000",        "text 120 2 \"a\"",
        "textcolor ff0000",       "text 128 2 \"?\"",         "textcolor 808080",
        "text 136 2 \"Table 3\"", "text 188 2 \"x\"",         "textcolor 000000",
        "text 196 2 \"b\"",       "clipregion none"};
    EXPECT_EQ(log, expected);
}

TEST_F(Drawing, TheSelectionIsInvertedOnAWindow) {
    qEditLine* p = paragraph("abcdef");
    layOut(p);
    const std::int32_t from = 1, to = 4;
    qPaintContext c = selecting(screen, &from, &to);
    const std::vector<std::string> log = draw(p, c, screen);
    const std::vector<std::string> inverted = only(log, "patblt");
    // From 'b' to 'e', over the whole band of the line.
    EXPECT_EQ(inverted, (std::vector<std::string>{"patblt 128 0 24 21 invert"}));
    // A selection past the paragraph's end covers the paragraph mark.
    const std::int32_t beyond = 7;
    c.selEndOffset = &beyond;
    const std::vector<std::string> past = draw(p, c, screen);
    EXPECT_EQ(only(past, "patblt"), (std::vector<std::string>{"patblt 128 0 " + std::to_string(40 + 8) + " 21 invert"}));
    EXPECT_EQ(only(past, "text ").back(), "text 168 2 \"\\xB6\"");
}

TEST_F(Drawing, PrintingDrawsNoMarksNoSelectionAndNoPageBreakCharacter) {
    doc->showSpecialChars = 1;
    qEditLine* p = paragraph("a" + tabCode(0, 0) + "b c\x0C");
    layOut(p);
    // Printed: the printer takes the screen's place, at its own scale.
    kit::RecordingDisplay paper(kit::displaykind::printer, 600, 4961, 7016);
    doc->screenDisplay = &paper;
    doc->setScreenDpi(600, 600);
    const std::int32_t from = 0, to = 3;
    const std::vector<std::string> log = draw(p, selecting(paper, &from, &to), paper);
    // The column starts at dot 750; the tab advances by its reference width
    // (250 dots); the baseline is 25 dots above the band's bottom (131).
    const std::vector<std::string> expected = {"textcolor 000000", "text 750 11 \"a\"", "text 1050 11 \"b c\""};
    EXPECT_EQ(log, expected);
    doc->screenDisplay = &screen;
    doc->setScreenDpi(96, 96);
}

TEST_F(Drawing, AnObjectRefreshDrawsObjectsOfCode21Only) {
    int graph = 0, equation = 0;
    TestObject* g = addObject(300, 40, 80, 20, &graph);
    TestObject* e = addObject(300, 40, 80, 20, &equation);
    const doctext::NumberBytes n = doctext::encodeNumber(7);
    const doctext::NumberBytes i = doctext::encodeNumber(equation);
    const std::string equationCode{'\x16', static_cast<char>(n.low), static_cast<char>(n.high),
                                   static_cast<char>(i.low), static_cast<char>(i.high), '\0'};
    qEditLine* p = paragraph("ab" + objectCode(graph) + equationCode + "cd");
    layOut(p);
    qPaintContext c = context(screen);
    c.drawFrames = 0;
    c.changedOnly = 1;
    const std::vector<std::string> log = draw(p, c, screen);
    EXPECT_EQ(g->draws, 1);
    EXPECT_EQ(e->draws, 0);
    EXPECT_TRUE(only(log, "text ").empty());
    // Its box: from x 136, 40 wide; 20 high above the line's bottom (21);
    // the line's clip is selected again after it.
    EXPECT_EQ(only(log, "rect "), (std::vector<std::string>{"rect 136 1 177 22"}));
    EXPECT_EQ(only(log, "clipregion").size(), 3u);

    // A normal paint draws both; the equation gets its number.
    const std::vector<std::string> full = draw(p);
    EXPECT_EQ(g->draws, 2);
    EXPECT_EQ(e->draws, 1);
    EXPECT_EQ(e->lastNumber, 7);
    EXPECT_EQ(only(full, "text ").size(), 2u);
}

}  // namespace
