// Printing a document on a recording printer (kind 3, 600 dpi): the range
// a Print dialog's choices give, the pages a job draws (one band each, the
// header and footer of each page's variant, a paragraph continued from the
// page before at the top margin, no marks or selection), fonts asked of the
// shared printer (none selected twice, the right one after another
// document selected its own there between two pages), and screen events
// between pages drawing as outside printing and leaving the pages as they
// were.
#include <functional>
#include <map>
#include <regex>

#include "core/draw/printerdisplay.h"
#include "document/docpane_fixture.h"

namespace doctest {
namespace {

constexpr int kPaperWidthDots = 4961, kPaperHeightDots = 7016;

// A printer that remembers the font it holds, as the application's does.
class RecordingPrinter : public kit::RecordingDisplay, public qPrinterFontMemory {
public:
    RecordingPrinter()
        : kit::RecordingDisplay(kit::displaykind::printer, 600, kPaperWidthDots, kPaperHeightDots),
          qPrinterFontMemory(static_cast<kit::Display&>(*this)) {}
};

class Print : public EditorFixture {
protected:
    // The editor breaks its lines on `p` (the printer every document shares).
    void layOutOn(qDocEditor& e, RecordingPrinter& p) {
        e.docInfo.printerDisplay = e.docInfo.secondDisplay = &p;
        e.docInfo.printerMemory = &p;
    }

    // A job as the kit runs it: set-up, one band per page, next page; the
    // printer's log of each page.
    std::vector<std::string> printAll(qDocEditor& e, RecordingPrinter& p,
                                      const std::function<void(int page)>& between = {}) {
        std::vector<std::string> pages;
        kit::Printable& job = e.printable();
        p.clearLog();
        EXPECT_TRUE(job.printSetup(p));
        int k = 0;
        for (;;) {
            p.setUpdateRect({0, 0, kPaperWidthDots, kPaperHeightDots});
            EXPECT_TRUE(job.printPage(p));
            pages.push_back(p.logText());
            p.clearLog();
            if (!job.nextPage()) break;
            if (between) between(k);
            p.clearLog();
            ++k;
        }
        e.endPrinting();
        return pages;
    }

    // Three pages: first-page, left-page and normal headers and footers
    // named by their variant; the second page's first paragraph begins on
    // the first page.
    void threePages() {
        editor.reset();
        setDocumentOptions(options);
        editor = std::make_unique<PaintingEditor>(*child, "/nonexistent-program-folder/");
        prepare(*editor);
        std::vector<std::string> body;
        for (int i = 0; i < 40; ++i) body.push_back("one" + std::to_string(i));
        body.push_back(lines(10, 12, 'k'));  // runs over the first page's end
        for (int i = 0; i < 60; ++i) body.push_back("two" + std::to_string(i));
        load(body, {{"NORMALHEAD"}, {"FIRSTHEAD"}, {"LEFTHEAD"}, {"NORMALFOOT"}, {"FIRSTFOOT"}, {"LEFTFOOT"}});
        for (qSection s : {qSection::headerFirst, qSection::footerFirst, qSection::headerLeft, qSection::footerLeft})
            editor->section(s).used = 1;
        layOutOn(*editor, printer);
        layOutAll();
        ASSERT_EQ(editor->pageCount(), 3);
    }

    static std::vector<std::string> textsOf(const std::string& log) {
        std::vector<std::string> out;
        static const std::regex text("text -?\\d+ -?\\d+ \"([^\"]*)\"");
        for (std::sregex_iterator it(log.begin(), log.end(), text), end; it != end; ++it) out.push_back((*it)[1]);
        return out;
    }
    // The y of the first main-text line drawn on a page (the first text
    // after the header's).
    static int firstBodyY(const std::string& log, const std::string& firstText) {
        std::smatch m;
        const std::regex line("text -?\\d+ (-?\\d+) \"" + firstText + "\"");
        return std::regex_search(log, m, line) ? std::stoi(m[1]) : -1;
    }

    RecordingPrinter printer;
};

TEST_F(Print, TheRangeOfTheDialogsChoices) {
    makeEditor();
    std::vector<std::string> body;
    for (int i = 0; i < 10 * 44 - 4; ++i) body.push_back("p");
    load(body);
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 10);
    editor->caret.page = 3;
    struct Case {
        bool all, current;
        int from, to;
        int first, last;
        bool empty;
    };
    const Case cases[] = {
        {true, false, 7, 2, 0, 9, false},    // All ignores the pages
        {false, true, 0, 0, 3, 3, false},    // the caret's page
        {false, false, 2, 4, 2, 4, false},   // pages 3 to 5
        {false, false, 4, 1, 4, 1, true},    // 5 to 2: nothing
        {false, false, 19, 24, 9, 9, false}, // 20 to 25 of 10: page 10
        {false, false, -1, -1, 0, 9, false}, // both empty
        {false, false, -7, 3, 0, 3, false},
        {false, false, 5, -3, 5, 9, false},
        {false, false, 9, 9, 9, 9, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(editor->setPrintRange(c.all, c.current, c.from, c.to), c.first) << c.from << ".." << c.to;
        EXPECT_EQ(editor->printContext.pageIndex, c.first);
        EXPECT_EQ(editor->lastPrintPage, c.last) << c.from << ".." << c.to;
        EXPECT_EQ(editor->printRangeEmpty(), c.empty) << c.from << ".." << c.to;
    }
}

TEST_F(Print, AThreePageJobDrawsEachPageOnceWithItsVariantsHeaderAndFooter) {
    threePages();
    editor->docInfo.showSpecialChars = 1;
    editor->selectAll();
    editor->setPrintRange(true, false, 0, 0);
    const std::vector<std::string> pages = printAll(*editor, printer);
    ASSERT_EQ(pages.size(), 3u);
    const char* heads[] = {"FIRSTHEAD", "LEFTHEAD", "NORMALHEAD"};
    const char* feet[] = {"FIRSTFOOT", "LEFTFOOT", "NORMALFOOT"};
    for (int k = 0; k < 3; ++k) {
        const std::vector<std::string> texts = textsOf(pages[k]);
        ASSERT_GT(texts.size(), 10u) << k;
        // The page's own header and footer first, no other variant.
        EXPECT_EQ(texts[0], heads[k]) << k;
        EXPECT_EQ(texts[1], feet[k]) << k;
        for (int j = 0; j < 3; ++j)
            if (j != k) {
                EXPECT_EQ(pages[k].find(heads[j]), std::string::npos) << k;
                EXPECT_EQ(pages[k].find(feet[j]), std::string::npos) << k;
            }
        // No special-character marks, no inverted selection, on paper.
        EXPECT_EQ(pages[k].find("invert"), std::string::npos) << k;
        EXPECT_EQ(pages[k].find("moveto"), std::string::npos) << k;
    }
    // Each line once: every main-text paragraph appears on exactly one page.
    std::map<std::string, int> seen;
    for (const std::string& page : pages)
        for (const std::string& t : textsOf(page)) ++seen[t];
    EXPECT_EQ(seen["one0"], 1);
    EXPECT_EQ(seen["two59"], 1);
    EXPECT_EQ(seen[std::string(12, 'k')], 1);
    EXPECT_EQ(seen[std::string(12, 't')], 1);

    // The body's first line is at the top margin on every page, the
    // continued paragraph's first line on page 2 too: 25.4 mm at 600 dpi
    // plus the line's ascent offset (the same on every page).
    const int y0 = firstBodyY(pages[0], "one0");
    ASSERT_GT(y0, 0);
    const qPageEntry second = editor->pages.at(1);
    const qParaSpec* continued = editor->paraSpec(second.firstParagraph);
    ASSERT_NE(continued, nullptr);
    ASSERT_GT(second.firstLine, 0);  // the page begins inside the paragraph
    const std::string firstOnTwo(12, static_cast<char>('k' + second.firstLine % 20));
    EXPECT_EQ(firstBodyY(pages[1], firstOnTwo), y0);
    EXPECT_EQ(textsOf(pages[1])[2], firstOnTwo);
    const std::string firstOnThree = textsOf(pages[2])[2];
    EXPECT_EQ(firstBodyY(pages[2], firstOnThree), y0);
    // 600 dots of top margin, the line's text 130 - 100 = 30 dots below
    // the line's top at most.
    EXPECT_GE(y0, 600);
    EXPECT_LT(y0, 600 + 130);

    // Special characters and the screen's values are back.
    EXPECT_EQ(editor->docInfo.showSpecialChars, 1u);
    EXPECT_EQ(editor->docInfo.screenDisplay, &screen);
    EXPECT_EQ(editor->docInfo.pxPerMmY, 96 / 25.4);
    EXPECT_EQ(editor->printing, 0);
}

TEST_F(Print, FontsAreAskedOfTheSharedPrinter) {
    threePages();
    // Another document lays out on the same printer with fonts of its own.
    auto other = std::make_unique<qDocEditor>(*child, "/nonexistent-program-folder/");
    prepare(*other);
    std::vector<std::string> body;
    for (int i = 0; i < 30; ++i) body.push_back("big" + std::to_string(i));
    load(*other, body);
    layOutOn(*other, printer);
    editor->setPrintRange(true, false, 0, 0);
    const std::vector<std::string> pages = printAll(*editor, printer, [&](int page) {
        if (page == 0) {
            for (qStyleAttr* s : {&other->docInfo.styleTable.defaultEntry(), &other->docInfo.styleTable.style(0)})
                s->chars.size = 20;
            layOutAll(*other);
        }
    });
    ASSERT_EQ(pages.size(), 3u);
    std::string all;
    for (const std::string& p : pages) all += p;
    // Never the same font twice in a row.
    static const std::regex font("font (push|replace) ([^\\n]*)");
    std::string previous;
    for (std::sregex_iterator it(all.begin(), all.end(), font), end; it != end; ++it) {
        EXPECT_NE((*it)[2].str(), previous);
        previous = (*it)[2];
    }
    // The twelve-point face is selected again on page 2 before its first
    // line, after the other document selected twenty points there.
    const std::string& two = pages[1];
    std::smatch m;
    ASSERT_TRUE(std::regex_search(two, m, std::regex("font replace \"[^\"]*\" -100 "))) << two.substr(0, 600);
    EXPECT_LT(static_cast<std::size_t>(m.position(0)), two.find("text "));
    EXPECT_EQ(printer.rememberedSize(), 100);
}

TEST_F(Print, ScreenEventsBetweenPagesDrawAsOutsidePrinting) {
    threePages();
    editor->docInfo.showSpecialChars = 1;
    editor->setPrintRange(true, false, 0, 0);
    const std::vector<std::string> plain = printAll(*editor, printer);

    // A repaint outside printing, for comparison.
    screen.clearLog();
    editor->invalidate(true);
    editor->update();
    const std::string outside = screen.logText();
    ASSERT_NE(outside.find("text "), std::string::npos);

    for (bool rulerOnly : {false, true}) {
        std::string during;
        std::string printerDuring;
        editor->setPrintRange(true, false, 0, 0);
        const std::vector<std::string> pages = printAll(*editor, printer, [&](int page) {
            if (page != 0) return;
            screen.clearLog();
            printer.clearLog();
            editor->paintDocArea = rulerOnly ? 0 : 1;
            editor->invalidate(true);
            editor->update();
            editor->paintDocArea = 1;
            if (!rulerOnly) {
                qPane::SizeEvent size{kPaneWidth, kPaneHeight};
                editor->handleSize(&size);
            }
            during = screen.logText();
            printerDuring = printer.logText();
            // The printer's values are back for the next page.
            EXPECT_EQ(editor->docInfo.screenDisplay, &printer);
            EXPECT_EQ(editor->docInfo.showSpecialChars, 0u);
        });
        EXPECT_EQ(printerDuring, "") << rulerOnly;
        if (!rulerOnly) { EXPECT_EQ(during, outside); }
        EXPECT_EQ(pages, plain) << rulerOnly;
    }
    EXPECT_EQ(editor->docInfo.showSpecialChars, 1u);
}

}  // namespace
}  // namespace doctest
