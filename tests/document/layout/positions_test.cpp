// Positions in laid-out lines on the recording displays: clicks and their
// halves, clicks past the end, justified lines, object hits, the attribute
// mask of a range, caret moves across lines, and the round trip of every
// caret stop of random encoded paragraphs through its x.
#include <gtest/gtest.h>

#include <random>

#include "document/info/docinfo.h"
#include "document/layout/linewalk.h"
#include "document/layout/paralayout.h"
#include "document/layout/positions.h"
#include "document/layout_fixture.h"
#include "document/para/linequeries.h"
#include "document/para/textmoves.h"

using namespace layouttest;
using doclayout::positionFromOffset;
using doclayout::positionFromPoint;

namespace {

// The text column starts 31.75 mm from the paper's edge: pixel 120 on the
// screen; characters are 8 pixels wide, blanks 4.
constexpr int kStart = 120;

class Positions : public LayoutFixture {
protected:
    // The document x (mm) of the middle of a screen pixel.
    double pixelX(int px) const { return (px + 0.5) / doc->pxPerMmX; }
    qParaPosInfo click(qEditLine* p, int px, double y = 1) {
        qParaPosInfo info;
        const qMmPoint point{pixelX(px), y};
        positionFromPoint(p, &point, 0, 0, &info, doc.get());
        return info;
    }
    qParaPosInfo at(qEditLine* p, int offset, int line = -1) {
        qParaPosInfo info;
        if (line < 0) line = doctext::lineOfOffset(*p, offset, false);
        positionFromOffset(p, offset, line, 0, 0, &info, doc.get());
        return info;
    }
    int pixelOf(const qParaPosInfo& info) const { return static_cast<int>(doclayout::docXToPixel(*doc, info.x)) + 1; }
};

TEST_F(Positions, AClickBelongsToTheNearerSideOfACharacter) {
    qEditLine* p = paragraph("abcd");
    layOut(p);
    struct Row {
        int px;
        int offset;
    };
    // 'b' covers pixels 128-135; its middle is 132.
    const Row rows[] = {{kStart, 0}, {kStart + 3, 0}, {kStart + 5, 1}, {kStart + 11, 1}, {kStart + 13, 2},
                        {kStart - 40, 0}};
    for (const Row& r : rows) {
        const qParaPosInfo info = click(p, r.px);
        EXPECT_EQ(info.offset, r.offset) << "pixel " << r.px;
        EXPECT_EQ(info.hitKind, 0);
        EXPECT_EQ(info.hitIndex, -1);
    }
    const qParaPosInfo two = at(p, 2);
    EXPECT_EQ(pixelOf(two), kStart + 16);
    EXPECT_EQ(two.descent, 4);
    EXPECT_EQ(two.atEnd, 0);
    EXPECT_EQ(two.attr.size, 12);  // resolved
}

TEST_F(Positions, ClicksPastTheEndOfALine) {
    // Two lines: 15 words of "aaaa" fill the first.
    std::string text;
    for (int i = 0; i < 18; ++i) text += i ? " aaaa" : "aaaa";
    qEditLine* p = paragraph(text);
    layOut(p);
    ASSERT_EQ(starts(p), (std::vector<int>{0, 75}));
    const qParaPosInfo first = click(p, 900, 1);
    EXPECT_EQ(first.lineIndex, 0);
    EXPECT_EQ(first.offset, 75);  // the next line's start
    EXPECT_EQ(first.atEnd, 1);
    EXPECT_EQ(first.lastLine, 0);
    const qParaPosInfo last = click(p, 900, kLineMm + 1);
    EXPECT_EQ(last.lineIndex, 1);
    EXPECT_EQ(last.offset, static_cast<int>(text.size()));
    EXPECT_EQ(last.atEnd, 1);
    EXPECT_EQ(last.lastLine, 1);
    EXPECT_NEAR(last.lineTop, kLineMm, 1e-4);
    EXPECT_NEAR(last.lineBottom, 2 * kLineMm, 1e-4);
    // Below the paragraph: its last line.
    EXPECT_EQ(click(p, kStart + 9, 50).offset, 76);
}

TEST_F(Positions, JustifiedLinesStretchTheirBlanksButNotTheLastLine) {
    std::string text;
    for (int i = 0; i < 18; ++i) text += i ? " aaaa" : "aaaa";
    qEditLine* p = paragraph(text);
    spec(p).attr.base.alignment = 3;
    layOut(p);
    ASSERT_EQ(starts(p), (std::vector<int>{0, 75}));
    // Line 0: 15 words, 536 pixels, in a column of 553: 17 pixels over 14
    // gaps, the first three one pixel wider.
    const int expected[] = {0, 32 + 4 + 2, 2 * 36 + 4, 3 * 36 + 6, 4 * 36 + 7};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(pixelOf(at(p, 5 * k)) - kStart, expected[k]) << "word " << k;
    EXPECT_EQ(pixelOf(at(p, 74)) - kStart, 15 * 36 - 4 + 17);
    // Line 1 is the last: not stretched.
    EXPECT_EQ(pixelOf(at(p, 80)) - kStart, 36);
    // A click in the widened gap after word 0 (pixels 152-157).
    EXPECT_EQ(click(p, kStart + 33).offset, 4);
    EXPECT_EQ(click(p, kStart + 36).offset, 5);
}

TEST_F(Positions, ObjectsAreHitWithTheirHalf) {
    int index = 0;
    addObject(300, 40, 80, 20, &index);
    qEditLine* p = paragraph("ab" + objectCode(index) + "cd");
    layOut(p);
    const qParaPosInfo left = click(p, kStart + 16 + 10);
    EXPECT_EQ(left.hitKind, 1);
    EXPECT_EQ(left.hitIndex, index);
    EXPECT_EQ(left.rightHalf, 0);
    EXPECT_EQ(left.offset, 2);
    const qParaPosInfo right = click(p, kStart + 16 + 30);
    EXPECT_EQ(right.hitKind, 1);
    EXPECT_EQ(right.rightHalf, 1);
    EXPECT_EQ(right.offset, 6);
    EXPECT_EQ(click(p, kStart + 58).hitKind, 0);
    EXPECT_EQ(pixelOf(at(p, 6)), kStart + 56);
}

TEST_F(Positions, MarkersReportTheirCodeAndNumber) {
    qEditLine* p = paragraph("a" + markerCode(16, "42x") + "b" + markerCode(15, "-") + "c");
    layOut(p);
    const qParaPosInfo inText = click(p, kStart + 8 + 10);
    EXPECT_EQ(inText.hitKind, 3);
    EXPECT_EQ(inText.markerCode, 16);
    EXPECT_EQ(inText.hitIndex, 42);
    EXPECT_EQ(inText.offset, 3);  // after the marker's '4'
    // The "-" marker shows "?": one unit, its stop on the closing 0.
    const int dash = 1 + 5 + 1;
    const qParaPosInfo after = click(p, kStart + 8 + 24 + 8 + 6);
    EXPECT_EQ(after.markerCode, 15);
    EXPECT_EQ(after.offset, dash + 2);
    EXPECT_EQ(pixelOf(at(p, dash + 2)), kStart + 48);
}

TEST_F(Positions, TheAttributeOfARangeAndTheFieldsThatVary) {
    const std::string bold = styleCode(qCharAttr::kBoldOn | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff);
    const std::string under = styleCode(qCharAttr::kBoldOff | qCharAttr::kItalicOff | qCharAttr::kUnderlineOn);
    const std::string italic = styleCode(qCharAttr::kBoldOff | qCharAttr::kItalicOn | qCharAttr::kUnderlineOff);
    struct Row {
        std::string text;
        int from, to;
        int mask;
    };
    const Row rows[] = {
        {"abcdef", 0, 6, 0},
        {"ab" + bold + "cd", 0, 7, 4},
        {"ab" + bold + "cd", 5, 7, 0},  // from inside the bold text
        {"ab" + under + "cd", 0, 7, 1},
        {"ab" + italic + "cd", 0, 7, 2},
        {"ab" + attrCode(1, 33) + "cd", 0, 7, 8},
        {"ab" + attrCode(2, 32 + 14) + "cd", 0, 7, 16},
        {"ab" + attrCode(2, 32 + 12) + "cd", 0, 7, 0},  // the size it had
        {"ab" + attrCode(5, 34) + "cd", 0, 7, 32},
        {"ab" + offsetCode(3) + "cd", 0, 7, 64},
        {"ab" + bold + attrCode(1, 33) + attrCode(5, 34) + "cd", 0, 13, 4 | 8 | 32},
    };
    for (const Row& r : rows) {
        qEditLine* p = paragraph(r.text);
        layOut(p);
        qCharAttr a;
        std::uint16_t mask = 0;
        doclayout::rangeCharAttr(p, 0, r.from, 0, r.to, &a, &mask, doc.get());
        EXPECT_EQ(mask, r.mask) << r.from << " " << r.to;
        EXPECT_EQ(a.size, 12);
    }
    // Over two lines: the second line's start attribute counts.
    std::string text;
    for (int i = 0; i < 15; ++i) text += "aaaa ";
    qEditLine* p = paragraph(text + bold + "bbbb");
    layOut(p);
    ASSERT_EQ(starts(p).size(), 2u);
    qCharAttr a;
    std::uint16_t mask = 0;
    doclayout::rangeCharAttr(p, 0, 0, 1, 75 + 3 + 4, &a, &mask, doc.get());
    EXPECT_EQ(mask, 4);
    EXPECT_EQ(a.style & qCharAttr::kBoldOff, qCharAttr::kBoldOff);
    doclayout::rangeCharAttr(p, 1, 78, 1, 82, &a, &mask, doc.get());
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(a.style & qCharAttr::kBoldOff, 0);  // bold at the range's start
}

TEST_F(Positions, CaretMovesKeepTheLineInStep) {
    std::string text;
    for (int i = 0; i < 18; ++i) text += i ? " aaaa" : "aaaa";
    qEditLine* p = paragraph(text);
    layOut(p);
    qParaPosInfo caret = at(p, 74, 0);
    EXPECT_EQ(caret.lineIndex, 0);
    doclayout::caretCharRight(p, &caret, doc.get());
    EXPECT_EQ(caret.offset, 75);
    EXPECT_EQ(caret.lineIndex, 1);
    EXPECT_EQ(caret.lastLine, 1);
    EXPECT_NEAR(caret.lineTop, kLineMm, 1e-4);
    EXPECT_EQ(pixelOf(caret), kStart);
    doclayout::caretCharLeft(p, &caret, doc.get());
    EXPECT_EQ(caret.offset, 74);
    EXPECT_EQ(caret.lineIndex, 0);
    EXPECT_NEAR(caret.lineTop, 0, 1e-9);
    EXPECT_NEAR(caret.lineBottom, kLineMm, 1e-4);
    EXPECT_EQ(pixelOf(caret), kStart + 15 * 36 - 4);
    doclayout::caretWordRight(p, &caret, doc.get());
    EXPECT_EQ(caret.offset, 75);
    EXPECT_EQ(caret.lineIndex, 1);
    doclayout::caretWordRight(p, &caret, doc.get());
    EXPECT_EQ(caret.offset, 80);
    doclayout::caretWordLeft(p, &caret, doc.get());
    doclayout::caretWordLeft(p, &caret, doc.get());
    EXPECT_EQ(caret.offset, 70);
    EXPECT_EQ(caret.lineIndex, 0);
    EXPECT_EQ(pixelOf(caret), kStart + 14 * 36);
}

// A random paragraph of well-formed units: words, blanks, hard spaces,
// tabs, attribute changes, fields, markers and objects.
std::string randomParagraph(std::mt19937& rng, const std::vector<int>& objectIndexes) {
    std::string s;
    const int units = 5 + static_cast<int>(rng() % 60);
    for (int u = 0; u < units; ++u) {
        switch (rng() % 14) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const int n = 1 + static_cast<int>(rng() % 7);
                for (int k = 0; k < n; ++k) s += static_cast<char>('a' + rng() % 26);
                break;
            }
            case 4:
            case 5: s += rng() % 3 ? " " : "  "; break;
            case 6: s += "\x0B"; break;
            case 7: s += tabCode(0, 0); break;
            case 8: {
                static const std::uint8_t styles[] = {0x2A, 0x1A, 0x26, 0x29};
                s += styleCode(styles[rng() % 4]);
                break;
            }
            case 9: s += rng() % 2 ? attrCode(2, 32 + 8 + static_cast<int>(rng() % 10)) : offsetCode(rng() % 2 ? -4 : 3); break;
            case 10: s += numberCode(23 + static_cast<int>(rng() % 3), static_cast<int>(rng() % 500)); break;
            case 11: s += rng() % 2 ? std::string("\x1A\0", 2) : std::string("\x1B\x21\0", 3); break;
            case 12: {
                static const char* texts[] = {"-", "_", "17", "note"};
                s += markerCode(15 + static_cast<int>(rng() % 4), texts[rng() % 4]);
                break;
            }
            default: s += objectCode(objectIndexes[rng() % objectIndexes.size()]); break;
        }
    }
    return s;
}

TEST_F(Positions, EveryCaretStopRoundTripsThroughItsX) {
    std::vector<int> indexes;
    for (int w : {12, 30, 57}) {
        int index = 0;
        addObject(w * 6, w, 60, 16, &index);
        indexes.push_back(index);
    }
    std::mt19937 rng(20240611);
    int checked = 0;
    for (int round = 0; round < 60; ++round) {
        const std::string text = randomParagraph(rng, indexes);
        qEditLine* p = paragraph(text);
        spec(p).attr.base.alignment = static_cast<std::uint8_t>(round % 4);
        layOut(p);
        const doctext::Para para = doctext::Para::of(*p);
        const qDocLine* line = spec(p).lines;
        for (int index = 0; line; line = line->next, ++index) {
            const std::int32_t limit = line->next ? line->next->start : p->length;
            // The caret stops of the line, with their pixels.
            std::vector<std::pair<std::int32_t, int>> stops;
            std::int32_t o = line->start;
            while (o <= p->length && (o < limit || (!line->next && o == limit))) {
                stops.push_back({o, pixelOf(at(p, o, index))});
                doctext::stepForward(para, o);
            }
            for (std::size_t k = 0; k < stops.size(); ++k) {
                const auto [offset, px] = stops[k];
                SCOPED_TRACE(testing::Message() << "round " << round << " line " << index << " offset " << offset);
                const double y = at(p, offset, index).lineTop + 0.5;
                const qParaPosInfo back = click(p, px - 1, y);
                ASSERT_EQ(back.lineIndex, index);
                const bool isolated = (k == 0 || px - stops[k - 1].second >= 3) &&
                                      (k + 1 == stops.size() || stops[k + 1].second - px >= 3);
                if (isolated) {
                    EXPECT_EQ(back.offset, offset);
                    ++checked;
                } else {
                    EXPECT_LE(std::abs(pixelOf(back) - px), 2);
                }
            }
        }
    }
    EXPECT_GT(checked, 1000);
}

}  // namespace

namespace {

// A marker that had no end until a stray byte after it was cleared: the
// paragraph layout clears the strays before its first line, so the marker is
// whole from the start; a line broken before the clearing keeps its
// positions on itself.
TEST_F(Positions, ACodeThatComesToFitAfterALineWasBrokenStaysOffIt) {
    const std::string text = "\x11" "ab cd\x0E" "ef" + attrCode(1, 33);
    qEditLine* laidOut = paragraph(text);
    layOut(laidOut);
    EXPECT_EQ(bytesOf(laidOut), std::string("\x11" "ab cd\0ef", 9) + attrCode(1, 33));
    EXPECT_EQ(starts(laidOut), (std::vector<int>{0}));
    EXPECT_EQ(spec(laidOut).lines->referenceWidth, 330);  // the marker "ab cd", then "ef"

    qEditLine* p = paragraph(text);
    spec(p).lines = qDocLine::create();
    spec(p).lines->next = qDocLine::create();
    spec(p).lines->next->start = 4;
    spec(p).lines->height = spec(p).lines->next->height = static_cast<float>(kLineMm);
    p->text[6] = 0;  // the stray cleared after line 0 was broken
    qParaPosInfo info;
    const qMmPoint far{200, 1};
    positionFromPoint(p, &far, 0, 0, &info, doc.get());
    EXPECT_EQ(info.lineIndex, 0);
    EXPECT_LE(info.offset, 4);
}

}  // namespace
