// Printing the editor's text on a recording printer display of 600 pixels
// per inch, with fixed metrics. The editor's font (Courier New of 13 pixels
// on the 96-dpi screen) prints at 81 pixels: 'X' is 40 pixels wide (a blank
// 24) and 97 high, so a printed row is 106 pixels.
#include <algorithm>

#include "editor_fixture.h"
#include "kit/draw/display.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/font.h"

namespace {

using namespace edtest;

constexpr int rowHeight = 106;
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

// The printed font's widths: a blank 24, any other byte 40.
int widthOf(const std::string& text) {
    int w = 0;
    for (char c : text) w += c == ' ' ? 24 : 40;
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
    EXPECT_EQ(p.pages[0][1], textAt(0, 2 * rowHeight + rowHeight / 10, "line 0"));
    EXPECT_EQ(p.pages[0][60], textAt(0, 61 * rowHeight + rowHeight / 10, "line 59"));
    EXPECT_EQ(p.pages[1][1], textAt(0, 2 * rowHeight + rowHeight / 10, "line 60"));
    EXPECT_EQ(p.pages[1][40], textAt(0, 41 * rowHeight + rowHeight / 10, "line 99"));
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
            expected.push_back(textAt(0, (2 + l - c.first) * rowHeight + rowHeight / 10, "l" + std::to_string(l)));
        EXPECT_EQ(p.pages[0], expected) << c.startLine << "-" << c.endLine;
    }
}

// A line wider than the page goes on over the following rows, the next
// page's too, each row as full as the bytes' widths allow; the header and
// the lines after follow. Empty lines keep their row; control bytes print
// as the screen shows them; a TAB past the row's end starts the next row at
// its tab stop.
TEST_F(EditorTest, WideLinesGoOnOverTheFollowingRowsAndPages) {
    std::string letters;
    for (int i = 0; i < 601; ++i) letters += static_cast<char>('a' + i % 26);
    // 196 blanks fill a row after "ab": 80 + 196 x 24 = 4784, a 197th would
    // pass 4800.
    const std::string blanks = "ab" + std::string(300, ' ') + "cd";
    const auto at = [](int x, int row, const std::string& text) {
        return textAt(x, row * rowHeight + rowHeight / 10, text);
    };
    const struct {
        const char* what;
        Lines lines;
        int rowsPerPage;
        std::vector<std::vector<std::string>> pages;  // the texts after each header
    } cases[] = {
        {"601 letters over a page break", {"first", letters, "last"}, 6,
         {{at(0, 2, "first"), at(0, 3, letters.substr(0, 120)), at(0, 4, letters.substr(120, 120)),
           at(0, 5, letters.substr(240, 120))},
          {at(0, 2, letters.substr(360, 120)), at(0, 3, letters.substr(480, 120)), at(0, 4, letters.substr(600)),
           at(0, 5, "last")}}},
        {"blanks narrower than letters", {blanks, "z"}, 62,
         {{at(0, 2, blanks.substr(0, 198)), at(0, 3, blanks.substr(198)), at(0, 4, "z")}}},
        {"an empty line and control bytes", {"\x01\x02" "ab\x7f", "", "z"}, 62,
         {{at(0, 2, "~~ab~"), at(0, 4, "z")}}},
        {"a TAB that does not fit", {std::string(120, 'x') + "\tz"}, 62,
         {{at(0, 2, std::string(120, 'x')), at(4 * 40, 3, "z")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setText(*editor, c.lines);
        const Printed p = printAll(*editor, c.rowsPerPage);
        ASSERT_EQ(p.pages.size(), c.pages.size());
        for (std::size_t page = 0; page < c.pages.size(); ++page) {
            const std::string header = "Input  " + std::to_string(page + 1);
            std::vector<std::string> expected{textAt(pageWidth - widthOf(header), 0, header)};
            expected.insert(expected.end(), c.pages[page].begin(), c.pages[page].end());
            EXPECT_EQ(p.pages[page], expected) << page;
        }
    }
}

// The columns of a tab-separated text print at the cells the screen shows
// them at: a TAB takes the cells up to its tab stop on paper too, however
// wide the text before it prints (a blank prints narrower than a cell).
TEST_F(EditorTest, ThePrintPutsTheColumnsAtTheScreensTabStops) {
    setText(*editor, {"col1\tcol2\tcol3", "1.5\t\t333.125", "a b\tc"});
    const struct {
        int line;
        const char* field;
        int cell;
    } fields[] = {{0, "col1", 0}, {0, "col2", 8}, {0, "col3", 16}, {1, "1.5", 0}, {1, "333.125", 8}, {2, "c", 4}};
    const Printed p = printAll(*editor, 62);
    ASSERT_EQ(p.pages.size(), 1u);
    for (const auto& f : fields) {
        SCOPED_TRACE(f.field);
        // The screen's run that starts the field (its runs break at words).
        const std::vector<std::string> screen = paintRowLog(*editor, f.line);
        const std::string at = "text " + std::to_string(editor->textLeft + f.cell * editor->charWidth) + " " +
                               std::to_string(editor->textTop + f.line * editor->lineHeight) + " \"" + f.field[0];
        EXPECT_TRUE(std::any_of(screen.begin(), screen.end(), [&](const std::string& l) { return l.rfind(at, 0) == 0; }));
        const std::string printed = textAt(f.cell * 40, (2 + f.line) * rowHeight + rowHeight / 10, f.field);
        EXPECT_NE(std::find(p.pages[0].begin(), p.pages[0].end(), printed), p.pages[0].end());
    }
}

// The text prints in the editor's face made for the printer, whatever font
// an earlier job left selected there; the printer keeps that font after.
TEST_F(EditorTest, TheTextPrintsInTheEditorsFaceWhateverThePrinterHeld) {
    setText(*editor, {"x = 1"});
    kit::FontRequest serif;
    serif.face = "Times New Roman";
    serif.height = -150;
    const std::unique_ptr<kit::Font> held = kit::Font::create(serif);
    ASSERT_NE(held, nullptr);
    for (const kit::Font* before : std::vector<const kit::Font*>{held.get(), kit::stockFont(kit::stock::deviceDefaultFont, 600)}) {
        kit::RecordingDisplay printer(kit::displaykind::printer, 600, pageWidth, 62 * rowHeight);
        printer.replaceFont(before);
        printer.clearLog();
        editor->setPrintRange(0, "Input");
        ASSERT_EQ(editor->printSetup(printer), 1);
        EXPECT_EQ(editor->printLineHeight, rowHeight);
        EXPECT_EQ(editor->printCharWidth, 40);
        printer.setUpdateRect({0, 0, pageWidth, 62 * rowHeight});
        ASSERT_EQ(editor->printPage(printer), 1);
        EXPECT_EQ(editor->nextPage(), 0);
        std::string font;
        std::vector<std::string> texts;
        for (const std::string& line : printer.log()) {
            if (line.rfind("font push ", 0) == 0) font = line.substr(10);
            if (line == "font pop") font.clear();
            if (line.rfind("text ", 0) == 0) texts.push_back(font + " " + line);
        }
        const std::string face = "\"Courier New\" -81 400 ";
        EXPECT_EQ(texts, (std::vector<std::string>{face + textAt(pageWidth - widthOf("Input  1"), 0, "Input  1"),
                                                   face + textAt(0, 2 * rowHeight + rowHeight / 10, "x = 1")}));
        EXPECT_EQ(printer.currentFont(), before);
    }
}

TEST_F(EditorTest, ATinyPageStillAdvances) {
    setText(*editor, {"a", "b", "c"});
    const Printed p = printAll(*editor, 1);
    EXPECT_EQ(editor->linesPerPage, 1);
    EXPECT_EQ(p.pages.size(), 3u);
}

}  // namespace
