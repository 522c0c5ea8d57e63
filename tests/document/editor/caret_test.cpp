// Keys, caret movement and selection of the document editor, step by step
// on a document whose line breaks are known, and the caret's shapes.
#include <map>
#include <sstream>

#include "document/docedit_fixture.h"
#include "document/encoding/numbers.h"
#include "kit/window/caret.h"

namespace doctest {
namespace {

// Where the caret and the selection stand after a step: paragraph (from the
// main text's start), offset, line, page, area ('b' body, 'h' header, 'f'
// footer), anchor and active end (paragraph, offset).
struct Where {
    int paragraph, offset, line, page;
    char area;
    int anchorP, anchorO, activeP, activeO;
    friend bool operator==(const Where&, const Where&) = default;
};
std::ostream& operator<<(std::ostream& o, const Where& w) {
    return o << "(" << w.paragraph << "," << w.offset << " line " << w.line << " page " << w.page << " " << w.area
             << " anchor " << w.anchorP << "," << w.anchorO << " active " << w.activeP << "," << w.activeO << ")";
}

struct Step {
    const char* keys;  // e.g. "Right", "S-End", "C-Home"
    Where after;
};

class CaretScript : public EditorFixture {
protected:
    Where where() {
        qDocEditor& e = *editor;
        const int m = e.mainTextStart();
        const bool hf = e.caret.inHeader || e.caret.inFooter;
        auto rel = [&](int p) { return hf ? p : p - m; };
        // Without a selection both ends are the caret's position.
        const bool none = e.selectionEmpty();
        return {rel(e.caret.paragraph), e.caret.offset, e.caret.line, e.caret.page,
                e.caret.inHeader ? 'h' : e.caret.inFooter ? 'f' : 'b',
                rel(none ? e.caret.paragraph : e.selAnchor.paragraph), none ? e.caret.offset : e.selAnchor.offset,
                rel(none ? e.caret.paragraph : e.selActive.paragraph), none ? e.caret.offset : e.selActive.offset};
    }
    void press(const std::string& name) {
        static const std::map<std::string, int> keys = {
            {"Left", kit::vk::left},   {"Right", kit::vk::right},   {"Up", kit::vk::up},     {"Down", kit::vk::down},
            {"Home", kit::vk::home},   {"End", kit::vk::end},       {"PgUp", kit::vk::pageUp},
            {"PgDn", kit::vk::pageDown}, {"Ins", kit::vk::insert}};
        int bits = 0;
        std::string k = name;
        while (k.size() > 2 && k[1] == '-') {
            bits |= k[0] == 'S' ? 2 : 4;
            k = k.substr(2);
        }
        ASSERT_TRUE(keys.count(k)) << k;
        EXPECT_EQ(editor->keyDown(keys.at(k), bits), 1);
        EXPECT_FALSE(editor->idleRegistered && editor->layoutRunning);
    }
    void script(const std::vector<Step>& steps) {
        int n = 0;
        for (const Step& s : steps) {
            press(s.keys);
            EXPECT_EQ(where(), s.after) << "step " << n << ": " << s.keys;
            ++n;
        }
    }
    // Puts the caret at (main paragraph, offset), no selection.
    void caretAt(int paragraph, int offset) {
        editor->collapseSelection();
        editor->caret.paragraph = para(paragraph);
        editor->caret.offset = offset;
        editor->caret.line = -1;
        editor->caret.inHeader = editor->caret.inFooter = 0;
        editor->relocateCaret();
        editor->selAnchor = editor->selActive = qDocSelEnd{};
        editor->selAnchor.paragraph = editor->selActive.paragraph = para(paragraph);
        editor->selAnchor.offset = editor->selActive.offset = offset;
        editor->ensureCaretVisible();
    }
};

// P0 three lines (starts 0, 11, 22; length 32), P1 "dddd dddd", P2 empty,
// P3 two lines (starts 0, 7; length 13).
std::vector<std::string> known() { return {lines(3, 10), "dddd dddd", "", "eeeeee\rffffff"}; }

TEST_F(CaretScript, MovesAndSelections) {
    load(known());
    layOutAll();
    ASSERT_EQ(where(), (Where{0, 0, 0, 0, 'b', 0, 0, 0, 0}));
    script({
        {"Right", {0, 1, 0, 0, 'b', 0, 1, 0, 1}},
        // End stops on the line-break code; Right passes it to the next line.
        {"End", {0, 10, 0, 0, 'b', 0, 10, 0, 10}},
        {"Right", {0, 11, 1, 0, 'b', 0, 11, 0, 11}},
        {"Left", {0, 10, 0, 0, 'b', 0, 10, 0, 10}},
        {"Home", {0, 0, 0, 0, 'b', 0, 0, 0, 0}},
        {"End", {0, 10, 0, 0, 'b', 0, 10, 0, 10}},
        // Down keeps the column: the middle of the character, 1.1 px on.
        {"Down", {0, 21, 1, 0, 'b', 0, 21, 0, 21}},
        {"Down", {0, 32, 2, 0, 'b', 0, 32, 0, 32}},
        {"Down", {1, 9, 0, 0, 'b', 1, 9, 1, 9}},
        {"Down", {2, 0, 0, 0, 'b', 2, 0, 2, 0}},
        {"Down", {3, 0, 0, 0, 'b', 3, 0, 3, 0}},
        {"Up", {2, 0, 0, 0, 'b', 2, 0, 2, 0}},
        {"Up", {1, 0, 0, 0, 'b', 1, 0, 1, 0}},
        {"Up", {0, 22, 2, 0, 'b', 0, 22, 0, 22}},
        // Ctrl+Up and Ctrl+Down scroll and keep the caret.
        {"C-Down", {0, 22, 2, 0, 'b', 0, 22, 0, 22}},
        {"C-Up", {0, 22, 2, 0, 'b', 0, 22, 0, 22}},
        // Words.
        {"C-Right", {0, 32, 2, 0, 'b', 0, 32, 0, 32}},
        {"C-Right", {1, 0, 0, 0, 'b', 1, 0, 1, 0}},
        {"C-Right", {1, 5, 0, 0, 'b', 1, 5, 1, 5}},
        {"C-Left", {1, 0, 0, 0, 'b', 1, 0, 1, 0}},
        {"End", {1, 9, 0, 0, 'b', 1, 9, 1, 9}},
        // Shift+Right at the end of a paragraph selects its mark.
        {"S-Right", {2, 0, 0, 0, 'b', 1, 9, 2, 0}},
        // Left without Shift collapses onto the anchor and goes no further.
        {"Left", {1, 9, 0, 0, 'b', 1, 9, 1, 9}},
        {"Home", {1, 0, 0, 0, 'b', 1, 0, 1, 0}},
        // Shift+End twice: to the end of the line, then over the mark.
        {"S-End", {1, 9, 0, 0, 'b', 1, 0, 1, 9}},
        {"S-End", {1, 10, 0, 0, 'b', 1, 0, 1, 10}},
        {"S-Left", {1, 9, 0, 0, 'b', 1, 0, 1, 9}},
        {"Right", {1, 0, 0, 0, 'b', 1, 0, 1, 0}},
        {"C-End", {3, 13, 1, 0, 'b', 3, 13, 3, 13}},
        // Right at the end of the last paragraph stays.
        {"Right", {3, 13, 1, 0, 'b', 3, 13, 3, 13}},
        {"Home", {3, 7, 1, 0, 'b', 3, 7, 3, 7}},
        // Shift+Down on the document's last line selects to its end.
        {"S-Down", {3, 13, 1, 0, 'b', 3, 7, 3, 13}},
        {"C-Home", {0, 0, 0, 0, 'b', 0, 0, 0, 0}},
        {"S-Down", {0, 11, 1, 0, 'b', 0, 0, 0, 11}},
        {"S-Down", {0, 22, 2, 0, 'b', 0, 0, 0, 22}},
        {"S-Up", {0, 11, 1, 0, 'b', 0, 0, 0, 11}},
        {"C-Left", {0, 0, 0, 0, 'b', 0, 0, 0, 0}},
    });
    EXPECT_EQ(beeps(), 0);
}

TEST_F(CaretScript, SelectionShowsNoCaretAndCollapsingShowsItAgain) {
    load(known());
    layOutAll();
    ASSERT_NE(editor->systemCaret, nullptr);
    press("S-Right");
    EXPECT_EQ(editor->systemCaret, nullptr);
    EXPECT_EQ(editor->selRange.startParagraph, para(0));
    EXPECT_EQ(editor->selRange.endOffset, 1);
    press("Left");
    ASSERT_NE(editor->systemCaret, nullptr);
    EXPECT_EQ(editor->caret.offset, 0);
    EXPECT_EQ(editor->selRange.startParagraph, -1);
}

TEST_F(CaretScript, PagesUpAndDown) {
    std::vector<std::string> text;
    for (int i = 0; i < 110; ++i) text.push_back(lines(4));
    load(text);
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 10);
    const kit::Rect view = editor->getViewRect();
    for (int round = 0; round < 3; ++round) {
        const int before = editor->vertScrollInfo.position;
        press("PgDn");
        EXPECT_GT(editor->vertScrollInfo.position, before);
        // The caret stands one caret height below the window's top.
        const qMmPoint at = editor->docInfo.pxToMm({0, view.top + editor->caretFullHeight});
        EXPECT_LE(editor->caret.lineTop, at.y);
        EXPECT_GE(editor->caret.y + 0.01, at.y);
        EXPECT_EQ(editor->caret.page, editor->pageIndexAt(editor->caret.lineTop));
    }
    press("PgUp");
    const qMmPoint at = editor->docInfo.pxToMm({0, view.bottom - editor->caretFullHeight});
    EXPECT_LE(editor->caret.lineTop, at.y);
    EXPECT_GE(editor->caret.y + 0.01, at.y);
    // Ctrl+PgDn scrolls a column and keeps the caret.
    const Where kept = where();
    const int column = editor->horzScrollInfo.position;
    press("C-PgDn");
    EXPECT_EQ(editor->horzScrollInfo.position, column + 1);
    EXPECT_EQ(where(), kept);
    // Ctrl+Down and Ctrl+Up scroll one line (one vertical unit) each way
    // and keep the caret.
    const int row = editor->vertScrollInfo.position;
    press("C-Down");
    EXPECT_EQ(editor->vertScrollInfo.position, row + 1);
    EXPECT_EQ(where(), kept);
    press("C-Up");
    press("C-Up");
    EXPECT_EQ(editor->vertScrollInfo.position, row - 1);
    EXPECT_EQ(where(), kept);
}

TEST_F(CaretScript, PageBoundaries) {
    std::vector<std::string> text;
    for (int i = 0; i < 22; ++i) text.push_back(lines(4));
    load(text);
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 2);
    caretAt(10, 33);  // the last line of page 0
    script({
        {"Down", {11, 0, 0, 1, 'b', 11, 0, 11, 0}},
        {"Up", {10, 33, 3, 0, 'b', 10, 33, 10, 33}},
        {"Right", {10, 34, 3, 0, 'b', 10, 34, 10, 34}},
        {"Right", {10, 35, 3, 0, 'b', 10, 35, 10, 35}},
    });
    caretAt(10, 43);
    press("Right");
    EXPECT_EQ(where(), (Where{11, 0, 0, 1, 'b', 11, 0, 11, 0}));
    press("Left");
    EXPECT_EQ(where(), (Where{10, 43, 3, 0, 'b', 10, 43, 10, 43}));
}

class MarginsScript : public CaretScript {
protected:
    void SetUp() override {
        CaretScript::SetUp();
        options.marginsView = true;
    }
};

TEST_F(MarginsScript, HeaderAndFooterAreas) {
    std::vector<std::string> text;
    for (int i = 0; i < 22; ++i) text.push_back(lines(4));
    load(text, {{"head line"}, {}, {}, {"foot line"}});
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 2);
    const int header = editor->sectionStart(qSection::headerNormal);
    const int footer = editor->sectionStart(qSection::footerNormal);
    caretAt(11, 2);  // the first line of page 1
    // Up on a page's first line enters its header; Down on the last body
    // line the footer; from the footer Down goes on to the next page.
    press("Up");
    EXPECT_EQ(where(), (Where{header, 2, 0, 1, 'h', header, 2, header, 2}));
    press("Down");
    EXPECT_EQ(where(), (Where{11, 2, 0, 1, 'b', 11, 2, 11, 2}));
    caretAt(10, 35);
    press("Down");
    EXPECT_EQ(where(), (Where{footer, 2, 0, 0, 'f', footer, 2, footer, 2}));
    press("Down");
    EXPECT_EQ(where(), (Where{header, 2, 0, 1, 'h', header, 2, header, 2}));
    // With Shift neither happens: the selection stays in the body.
    caretAt(11, 2);
    press("S-Up");
    EXPECT_EQ(where(), (Where{10, 35, 3, 0, 'b', 11, 2, 10, 35}));
    caretAt(10, 35);
    press("S-Down");
    EXPECT_EQ(where(), (Where{11, 2, 0, 1, 'b', 10, 35, 11, 2}));
}

// --- the caret's shape ------------------------------------------------------------------------------

std::string styleCode(std::uint8_t bits) { return std::string{'\x03', static_cast<char>(bits), '\0'}; }
std::string offsetCode(int points) {
    return std::string{'\x04', static_cast<char>(doctext::encodeOffset(points)), '\0'};
}
std::string figure(const std::string& number) { return std::string(1, '\x0f') + number + std::string(1, '\0'); }
constexpr std::uint8_t kItalic = qCharAttr::kItalicOn | qCharAttr::kBoldOff | qCharAttr::kUnderlineOff;

class CaretShape : public EditorFixture {};

TEST_F(CaretShape, Table) {
    // Paragraphs: plain, italic, a figure field in plain text, a field in
    // italic text, raised and lowered text.
    // (The first paragraph keeps the others off the page's top row, where
    // the caret's band would clip it.)
    load({"first", "plain text", styleCode(kItalic) + "slanted text", "see " + figure("12") + " here",
          styleCode(kItalic) + "see " + figure("12") + " here", "x" + offsetCode(-3) + "raised",
          "x" + offsetCode(3) + "lowered"});
    layOutAll();
    struct Case {
        const char* name;
        int paragraph, offset;
        bool slanted, field;
        int height;  // of the caret
        int riseFromLine;  // pixels the caret's bottom stands above the line box's bottom
    };
    const Case cases[] = {
        {"plain", 0, 2, false, false, 22, 0},
        {"italic", 1, 5, true, false, 22, 0},
        {"in a field", 2, 6, false, true, 22, 0},
        {"italic, in a field", 3, 9, true, true, 22, 0},
        {"raised", 4, 7, false, false, 14, 2 + 7},
        {"lowered", 5, 7, false, false, 14, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editor->caret.paragraph = para(c.paragraph + 1);
        editor->caret.offset = c.offset;
        editor->caret.line = -1;
        editor->locateCaret();
        editor->refreshAfterStep();
        ASSERT_NE(editor->systemCaret, nullptr);
        EXPECT_EQ(editor->caretSlanted != 0, c.slanted);
        EXPECT_EQ(editor->caret.codeKind == 3, c.field);
        EXPECT_EQ(c.slanted ? editor->slantDotted : editor->caretGrey, c.field ? 1 : 0);
        const kit::Size size = editor->systemCaret->size();
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.width, c.slanted ? c.height / 2 : 2);
        const qPxPoint bottom = editor->docInfo.mmToPx({editor->caret.x, editor->caret.y});
        EXPECT_EQ(editor->systemCaret->position().y + size.height, bottom.y - c.riseFromLine);
        EXPECT_TRUE(editor->systemCaret->isShown());
    }
}

TEST_F(CaretShape, SlantedPictures) {
    // On the raster display: one column per two rows from the bottom left,
    // four rows a column; dotted leaves out every other pair of rows.
    for (bool dotted : {false, true}) {
        const kit::Bitmap b = qDocEditor::slantedCaret(12, dotted);
        ASSERT_EQ(b.width(), 6);
        ASSERT_EQ(b.height(), 12);
        std::string rows;
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 6; ++x) {
                std::uint32_t rgb = 0;
                ASSERT_TRUE(b.pixel(x, y, &rgb));
                rows += rgb == 0xFFFFFF ? '#' : rgb == 0 ? '.' : '?';
            }
            rows += '\n';
        }
        const char* solid =
            "....##\n"
            "....##\n"
            "...##.\n"
            "...##.\n"
            "..##..\n"
            "..##..\n"
            ".##...\n"
            ".##...\n"
            "##....\n"
            "##....\n"
            "#.....\n"
            "#.....\n";
        const char* dots =
            "....##\n"
            "....##\n"
            "......\n"
            "......\n"
            "..##..\n"
            "..##..\n"
            "......\n"
            "......\n"
            "##....\n"
            "##....\n"
            "......\n"
            "......\n";
        EXPECT_EQ(rows, dotted ? dots : solid);
    }
}

TEST_F(CaretShape, NoCaretWhileBusyOrNotInteractive) {
    load({"plain text"});
    layOutAll();
    ASSERT_NE(editor->systemCaret, nullptr);
    editor->beginBusyCursor();
    EXPECT_EQ(editor->systemCaret, nullptr);
    editor->endBusyCursor();
    ASSERT_NE(editor->systemCaret, nullptr);
    editor->setCaretEnabled(false);
    EXPECT_EQ(editor->systemCaret, nullptr);
    editor->setCaretEnabled(true);
    EXPECT_NE(editor->systemCaret, nullptr);
}

// The format indicators: the caret's own values without a selection; over
// a selection, what differs is mixed (-1) and the rest stays defined.
TEST_F(CaretScript, IndicatorsOfASelection) {
    constexpr std::uint8_t kBold = qCharAttr::kBoldOn | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff;
    load({"left text", "centred " + styleCode(kBold) + "bold", "left again"});
    editor->paraSpec(para(1))->attr.base.alignment = 1;
    layOutAll();
    caretAt(1, 10);
    editor->updateAllIndicators();
    EXPECT_EQ(editor->indAlignment, 1);
    EXPECT_EQ(editor->indBold, 1);
    caretAt(0, 2);
    editor->updateAllIndicators();
    EXPECT_EQ(editor->indAlignment, 0);
    EXPECT_EQ(editor->indBold, 0);
    press("S-C-End");
    ASSERT_EQ(where(), (Where{2, 10, 0, 0, 'b', 0, 2, 2, 10}));
    EXPECT_EQ(editor->indAlignment, -1);
    EXPECT_EQ(editor->indBold, -1);
    EXPECT_EQ(editor->indStyle, 0);
    EXPECT_EQ(editor->indSize, 12);
    EXPECT_EQ(editor->indItalic, 0);
    EXPECT_EQ(editor->indUnderline, 0);
    EXPECT_EQ(editor->indFont, 0);
    // Within the first paragraph alone nothing is mixed.
    caretAt(0, 2);
    press("S-End");
    ASSERT_EQ(where(), (Where{0, 9, 0, 0, 'b', 0, 2, 0, 9}));
    EXPECT_EQ(editor->indAlignment, 0);
    EXPECT_EQ(editor->indBold, 0);
    // Collapsed again: the caret's values.
    press("Left");
    EXPECT_EQ(editor->indAlignment, 0);
    EXPECT_EQ(editor->indBold, 0);
}

}  // namespace
}  // namespace doctest
