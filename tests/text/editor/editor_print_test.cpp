// Printing the editor's text on a recording printer display of 600 pixels
// per inch, whose default font has fixed metrics: 'X' is 42 pixels wide and
// 100 high, so a printed row is 110 pixels.
#include "editor_fixture.h"
#include "kit/draw/recording_display.h"

namespace {

using namespace edtest;

constexpr int rowHeight = 110;
constexpr int pageWidth = 4800;

// The texts a print job put on each page, the header first.
struct Printed {
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> log;
};

Printed printAll(qTextEditor& e, int rowsPerPage, bool selectionOnly = false) {
    kit::RecordingDisplay printer(kit::displaykind::printer, 600, pageWidth, rowsPerPage * rowHeight);
    e.setPrintRange(selectionOnly ? 1 : 0, "Input");
    EXPECT_EQ(e.printSetup(printer), 1);
    Printed out;
    for (int guard = 0; guard < 100; ++guard) {
        printer.clearLog();
        printer.setUpdateRect({0, 0, pageWidth, rowsPerPage * rowHeight});
        EXPECT_EQ(e.printPage(printer), 1);
        std::vector<std::string> texts;
        for (const std::string& line : printer.log()) {
            out.log.push_back(line);
            if (line.rfind("text ", 0) == 0) texts.push_back(line);
        }
        out.pages.push_back(texts);
        if (!e.nextPage()) break;
    }
    return out;
}

// The recording display's widths at 600 dpi: a blank 25, any other byte 42.
int widthOf(const std::string& text) {
    int w = 0;
    for (char c : text) w += c == ' ' ? 25 : 42;
    return w;
}

std::string textAt(int x, int y, const std::string& text) {
    return "text " + std::to_string(x) + " " + std::to_string(y) + " \"" + text + "\"";
}

TEST_F(EditorTest, APrintedPageHoldsAHeaderARuleAndItsLines) {
    Lines lines;
    for (int i = 0; i < 100; ++i) lines.push_back("line " + std::to_string(i));
    setText(*editor, lines);
    const Printed p = printAll(*editor, 62);
    EXPECT_EQ(editor->printLineHeight, rowHeight);
    EXPECT_EQ(editor->linesPerPage, 60);
    ASSERT_EQ(p.pages.size(), 2u);
    // The header: the title, two blanks and the page number, right-aligned.
    EXPECT_EQ(p.pages[0][0], textAt(pageWidth - widthOf("Input  1"), 0, "Input  1"));
    EXPECT_EQ(p.pages[1][0], textAt(pageWidth - widthOf("Input  2"), 0, "Input  2"));
    ASSERT_EQ(p.pages[0].size(), 61u);
    ASSERT_EQ(p.pages[1].size(), 41u);
    EXPECT_EQ(p.pages[0][1], textAt(0, 2 * rowHeight + 11, "line 0"));
    EXPECT_EQ(p.pages[0][60], textAt(0, 61 * rowHeight + 11, "line 59"));
    EXPECT_EQ(p.pages[1][1], textAt(0, 2 * rowHeight + 11, "line 60"));
    EXPECT_EQ(p.pages[1][40], textAt(0, 41 * rowHeight + 11, "line 99"));
    // The rule under the header, across the page.
    const std::string rule = "lineto " + std::to_string(pageWidth) + " " + std::to_string(rowHeight - 1);
    EXPECT_NE(std::find(p.log.begin(), p.log.end(), "moveto 0 " + std::to_string(rowHeight - 1)), p.log.end());
    EXPECT_NE(std::find(p.log.begin(), p.log.end(), rule), p.log.end());
}

TEST_F(EditorTest, PrintingTheSelectionPrintsItsLines) {
    Lines lines;
    for (int i = 0; i < 10; ++i) lines.push_back("l" + std::to_string(i));
    setText(*editor, lines);
    struct Case {
        int startCol, startLine, endCol, endLine;
        int first, last;
    } cases[] = {{0, 3, 0, 7, 3, 6}, {0, 3, 2, 7, 3, 7}, {1, 0, 3, 0, 0, 0}};
    for (const Case& c : cases) {
        editor->selectDisplayRange(c.startCol, c.startLine, c.endCol, c.endLine);
        const Printed p = printAll(*editor, 62, true);
        ASSERT_EQ(p.pages.size(), 1u);
        std::vector<std::string> expected{p.pages[0][0]};
        for (int l = c.first; l >= 0 && l <= c.last; ++l)
            expected.push_back(textAt(0, (2 + l - c.first) * rowHeight + 11, "l" + std::to_string(l)));
        EXPECT_EQ(p.pages[0], expected) << c.startLine << "-" << c.endLine;
    }
}

TEST_F(EditorTest, PrintedLinesAreCutEmptyOnesSkippedAndLeadingControlsStepped) {
    setText(*editor, {std::string(600, 'w'), "", "\x01\x02" "ab"});
    const Printed p = printAll(*editor, 62);
    ASSERT_EQ(p.pages.size(), 1u);
    ASSERT_EQ(p.pages[0].size(), 3u);
    EXPECT_EQ(p.pages[0][1], textAt(0, 2 * rowHeight + 11, std::string(511, 'w')));
    // The empty line takes its row; the controls move the text 2 columns.
    EXPECT_EQ(p.pages[0][2], textAt(2 * 42, 4 * rowHeight + 11, "ab"));
}

TEST_F(EditorTest, ATinyPageStillAdvances) {
    setText(*editor, {"a", "b", "c"});
    const Printed p = printAll(*editor, 1);
    EXPECT_EQ(editor->linesPerPage, 1);
    EXPECT_EQ(p.pages.size(), 3u);
}

}  // namespace
