// Pagination by the document editor's layout runs: the page records that
// widow and orphan control, keep-together, keep-with-next and page-break
// codes make, the pull-back of material that fits on the page before,
// surplus pages, a page that cannot be had, headers and footers in their
// variants, and program output laid out at once.
#include <algorithm>

#include "core/runtime/heap.h"
#include "document/doc_bytes.h"
#include "document/docedit_fixture.h"
#include "document/body/sections.h"

namespace doctest {
namespace {

// A page record as the tables spell it: first paragraph (from the main
// text's start), first line and the flags widow, orphan, kept together,
// moved with next, hard break.
struct PageRow {
    int paragraph, line;
    int widow = 0, orphan = 0, together = 0, withNext = 0, hard = 0;
    friend bool operator==(const PageRow&, const PageRow&) = default;
};
std::ostream& operator<<(std::ostream& o, const PageRow& r) {
    return o << "{" << r.paragraph << "," << r.line << " w" << r.widow << " o" << r.orphan << " t" << r.together
             << " n" << r.withNext << " h" << r.hard << "}";
}

constexpr std::uint8_t kKeepTogether = 0xF1;  // keep with next inherited (off)
constexpr std::uint8_t kKeepWithNext = 0xF7;  // keep together inherited (off)

class Pagination : public EditorFixture {
protected:
    std::vector<PageRow> pageRows() {
        std::vector<PageRow> out;
        for (int k = 0; k < editor->pageCount(); ++k) {
            const qPageEntry& e = editor->pages.at(k);
            out.push_back({e.firstParagraph - editor->mainTextStart(), e.firstLine, e.widowMoved, e.orphanMoved,
                           e.paragraphMoved, e.keptWithNext, e.pageBreak});
        }
        return out;
    }
    // Paragraphs of the given line counts.
    static std::vector<std::string> paragraphs(const std::vector<int>& counts) {
        std::vector<std::string> out;
        for (int n : counts) out.push_back(lines(n));
        return out;
    }
    static std::vector<int> repeat(int n, int lines) { return std::vector<int>(static_cast<std::size_t>(n), lines); }
    static std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
};

struct PaginationCase {
    const char* name;
    std::vector<int> lineCounts;
    bool widow, orphan;
    int keepParagraph;       // -1 none
    std::uint8_t keep;
    std::vector<PageRow> pages;
};

TEST_F(Pagination, PageRecords) {
    // 44 lines make a page; ten paragraphs of four lines fill 40.
    const std::vector<int> ten = std::vector<int>(10, 4);
    auto with = [&](std::vector<int> tail) {
        std::vector<int> v = ten;
        v.insert(v.end(), tail.begin(), tail.end());
        return v;
    };
    const PaginationCase cases[] = {
        {"a full page", with({4, 4}), true, true, -1, 0, {{0, 0}, {11, 0}}},
        {"widow: the line before the last goes along", with({5}), true, true, -1, 0, {{0, 0}, {10, 3, 1}}},
        {"no widow control", with({5}), false, true, -1, 0, {{0, 0}, {10, 4}}},
        {"orphan: the first line goes along", with({3, 3}), true, true, -1, 0, {{0, 0}, {11, 0, 0, 1}}},
        {"no orphan control", with({3, 3}), true, false, -1, 0, {{0, 0}, {11, 1}}},
        {"two lines, both controls: the whole paragraph", with({3, 2}), true, true, -1, 0, {{0, 0}, {11, 0, 1}}},
        {"keep-together moves the paragraph", with({2, 4}), true, true, 11, kKeepTogether,
         {{0, 0}, {11, 0, 0, 0, 1}}},
        {"keep-with-next takes the paragraph before along", with({4, 4}), true, true, 10, kKeepWithNext,
         {{0, 0}, {10, 0, 0, 0, 0, 1}}},
        {"a keep-with-next paragraph that opens the page stays", {44, 4}, true, true, 0, kKeepWithNext,
         {{0, 0}, {1, 0}}},
        {"a paragraph taller than a page", {50}, true, true, -1, 0, {{0, 0}, {0, 44}}},
    };
    for (const PaginationCase& c : cases) {
        SCOPED_TRACE(c.name);
        options.widowControl = c.widow;
        options.orphanControl = c.orphan;
        makeEditor();
        load(paragraphs(c.lineCounts));
        if (c.keepParagraph >= 0) editor->paraSpec(para(c.keepParagraph))->attr.base.keep = c.keep;
        layOutAll();
        EXPECT_EQ(pageRows(), c.pages);
        EXPECT_EQ(editor->layoutFailed, 0);
    }
}

TEST_F(Pagination, APageBreakCodeOpensANewPage) {
    makeEditor();
    load({"aaaa\x0c" "bbbb", "cccc", "dd\x0c"});
    layOutAll();
    // Page 1 starts with the line after the code; the code at the end of
    // the last paragraph puts its empty last line on page 2.
    EXPECT_EQ(pageRows(), (std::vector<PageRow>{{0, 0}, {0, 1, 0, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 0, 1}}));
    EXPECT_NEAR(editor->pages.at(0).textBottom, kLineMm, 1e-4);
}

TEST_F(Pagination, KeepWithNextMovesThePageStartBack) {
    makeEditor();
    load(paragraphs(repeat(12, 4)));
    editor->paraSpec(para(10))->attr.base.keep = kKeepWithNext;
    layOutAll();
    // The paragraph before moved to the new page with its y values; page 0's
    // text now ends where it began.
    EXPECT_NEAR(editor->pages.at(0).textBottom, 40 * kLineMm, 1e-4);
    EXPECT_NEAR(editor->paraSpec(para(10))->top, editor->bodyTop(1), 1e-4);
    EXPECT_NEAR(editor->paraSpec(para(11))->top, editor->bodyTop(1) + 4 * kLineMm, 1e-4);
}

TEST_F(Pagination, MaterialThatFitsAgainIsPulledBack) {
    makeEditor();
    load(paragraphs(join(repeat(10, 4), {5, 4})));
    editor->paraSpec(para(10))->attr.base.keep = kKeepTogether;
    layOutAll();
    ASSERT_EQ(pageRows(), (std::vector<PageRow>{{0, 0}, {10, 0, 0, 0, 1}}));
    // Paragraph 10 loses a line and fits on page 0 again: the run that
    // restarts at it begins on page 0.
    qEditLine* p10 = editor->lineRecord(para(10));
    p10->deleteChars(p10->length - 11, 11);
    editor->restartAtParagraph(para(10), para(10));
    EXPECT_EQ(editor->runPage, 0);
    EXPECT_NEAR(editor->run.lineTop, 40 * kLineMm, 1e-4);
    idleUntilDone();
    EXPECT_EQ(pageRows(), (std::vector<PageRow>{{0, 0}, {11, 0}}));
    EXPECT_NEAR(editor->paraSpec(para(10))->top, 40 * kLineMm, 1e-4);
}

TEST_F(Pagination, SurplusPagesAreDroppedAndTheScrollRangeShrinks) {
    makeEditor();
    load(paragraphs(repeat(110, 4)));
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 10);
    const int extentBefore = editor->scroller->vertExtent;
    for (int k = 109; k >= 30; --k) editor->deleteLine(para(k));
    editor->painted.clear();
    editor->restartAtParagraph(para(29), para(29));
    idleUntilDone();
    EXPECT_EQ(editor->pageCount(), 3);
    const double total = (3 * editor->pagePitch() + 5.0) * editor->docInfo.pxPerMmY;
    EXPECT_EQ(editor->scroller->vertExtent, static_cast<int>(std::ceil(total / editor->docInfo.scrollUnitY)));
    EXPECT_LT(editor->scroller->vertExtent, extentBefore);
}

TEST_F(Pagination, APageThatCannotBeHadStopsTheRunOnce) {
    makeEditor();
    load(paragraphs(repeat(110, 4)));
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 10);  // the page list holds 16 records before it grows
    // A deep bottom margin: about 20 lines a page, twenty-odd pages.
    editor->docInfo.margins[3] = 150;
    kit::ScriptedAnswerer answers;
    {
        heap::FailureGuard noMemory(0);
        editor->rebuildView(false, true);
        idleUntilDone();
    }
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Cannot insert page");
    EXPECT_EQ(answers.shown()[0].caption, "Pelmor");
    EXPECT_EQ(answers.shown()[0].style & kit::mb::iconMask, kit::mb::iconExclamation);
    EXPECT_EQ(editor->layoutFailed, 1);
    EXPECT_EQ(editor->outputFailed, 0);
    EXPECT_EQ(editor->pageCount(), 16);
    EXPECT_FALSE(editor->layoutRunning);
    // The pages laid out so far stay: 21 lines fit, orphan control sends
    // the 21st along, five paragraphs a page.
    for (int k = 1; k < 16; ++k) {
        EXPECT_EQ(editor->pages.at(k).firstParagraph, para(5 * k)) << k;
        EXPECT_EQ(editor->pages.at(k).orphanMoved, 1) << k;
    }
    // With memory the next relayout finishes.
    editor->relayoutMainText();
    idleUntilDone();
    EXPECT_EQ(editor->pageCount(), 22);
}

// --- program output laid out at once -------------------------------------------------------------------

TEST_F(Pagination, OutputIsLaidOutAtOnceWhileNotInteractive) {
    makeEditor();
    load({"first"});
    layOutAll();
    editor->setCaretEnabled(false);
    // What the output insertion does: text into the last paragraph, the
    // restart record from the caret, a run started.
    const std::string text(200, 'x');
    qEditLine* last = editor->lineRecord(para(0));
    last->insertChars(last->length, text.data(), static_cast<std::int32_t>(text.size()), false);
    editor->restart = qLayoutRestart{};
    editor->restart.state = runstate::fromLine;
    editor->restart.paragraph = editor->restart.lastParagraph = para(0);
    editor->startLayoutRun();
    ASSERT_TRUE(editor->restartPending);
    // While the pane is not interactive the passes do not lay out.
    app().runIdlePasses(3);
    EXPECT_TRUE(editor->restartPending);
    EXPECT_EQ(editor->paraSpec(para(0))->lines->next, nullptr);
    // completeLayoutRun does, at once.
    editor->completeLayoutRun();
    EXPECT_FALSE(editor->restartPending);
    EXPECT_FALSE(editor->layoutRunning);
    int count = 0;
    for (const qDocLine* l = editor->paraSpec(para(0))->lines; l; l = l->next) ++count;
    EXPECT_EQ(count, 3);  // one word of 205 bytes of 50 dots, 69 to a column of 3460
    EXPECT_NEAR(editor->pages.at(0).textBottom, 3 * kLineMm, 1e-4);
    editor->setCaretEnabled(true);
    idleUntilDone();
}

// --- headers and footers ----------------------------------------------------------------------------------

const char* variantText(qSection s) {
    switch (s) {
        case qSection::headerNormal: return "header normal";
        case qSection::headerFirst: return "header first";
        case qSection::headerLeft: return "header left";
        case qSection::footerNormal: return "footer normal";
        case qSection::footerFirst: return "footer first";
        case qSection::footerLeft: return "footer left";
        default: return "";
    }
}

class HeadersFooters : public Pagination {
protected:
    void SetUp() override {
        Pagination::SetUp();
        options.marginsView = true;
    }
    // Six pages of main text and a distinct text in every variant (the
    // first-page ones two lines high).
    void loadSix() {
        std::vector<std::vector<std::string>> hf(kHeaderFooterCount);
        for (int s = 0; s < kHeaderFooterCount; ++s) {
            const qSection sec = sectionAtStoreIndex(s);
            std::string t = variantText(sec);
            if (variantOf(sec) == 1) t += "\rsecond line";
            hf[static_cast<std::size_t>(s)] = {t};
        }
        load(paragraphs(repeat(64, 4)), hf);
    }
    std::string textOf(int paragraph) {
        qEditLine* l = editor->lineRecord(paragraph);
        return std::string(l->text ? l->text : "", static_cast<std::size_t>(l->length));
    }
    // The variant the caret lands in when it is put into the header (or
    // footer) of a page.
    std::string shownOn(int page, bool header) {
        const double y = header ? editor->headerTop(page) + 1.0 : editor->footerTop(page) + 1.0;
        editor->moveCaretToPoint(60, y);
        EXPECT_EQ(editor->caret.inHeader, header ? 1 : 0);
        EXPECT_EQ(editor->caret.inFooter, header ? 0 : 1);
        EXPECT_EQ(editor->caret.page, page);
        return textOf(editor->caret.paragraph).substr(0, std::min<std::size_t>(textOf(editor->caret.paragraph).size(),
                                                                               textOf(editor->caret.paragraph).find('\r')));
    }
    void use(bool first, bool left) {
        editor->section(qSection::headerFirst).used = editor->section(qSection::footerFirst).used = first;
        editor->section(qSection::headerLeft).used = editor->section(qSection::footerLeft).used = left;
    }
};

TEST_F(HeadersFooters, EachVariantOnItsPages) {
    makeEditor();
    loadSix();
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 6);
    struct Case {
        bool first, left;
        const char* pages;  // per page: n normal, f first, l left
    };
    const Case cases[] = {{false, false, "nnnnnn"}, {true, false, "fnnnnn"}, {false, true, "nlnlnl"},
                          {true, true, "flnlnl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("first ") + (c.first ? "used" : "not used") + ", left " + (c.left ? "used" : "not used"));
        use(c.first, c.left);
        for (int page = 0; page < 6; ++page) {
            const char v = c.pages[page];
            const std::string kind = v == 'f' ? "first" : v == 'l' ? "left" : "normal";
            EXPECT_EQ(shownOn(page, true), "header " + kind) << "page " << page;
            EXPECT_EQ(shownOn(page, false), "footer " + kind) << "page " << page;
        }
    }
}

TEST_F(HeadersFooters, FourOrders) {
    makeEditor();
    loadSix();
    use(true, true);
    editor->section(qSection::footerFirst).distance = 20;  // one distance of its own
    layOutAll();
    // Kept in store order: the sections' paragraphs one after the other,
    // each with its text.
    for (int s = 0; s < kHeaderFooterCount; ++s) {
        const qSection sec = sectionAtStoreIndex(s);
        EXPECT_EQ(textOf(editor->sectionStart(sec)).substr(0, std::string(variantText(sec)).size()), variantText(sec));
        if (s > 0) { EXPECT_EQ(editor->sectionStart(sec), editor->sectionStart(sectionAtStoreIndex(s - 1)) + 2); }
    }
    // Kept in record order: heights (one line, two for the first-page
    // variants) and the distance given.
    for (int r = 0; r < kHeaderFooterCount; ++r) {
        const qSection sec = sectionAtRecordIndex(r);
        EXPECT_NEAR(editor->sections[r].height, (variantOf(sec) == 1 ? 2 : 1) * kLineMm, 1e-4) << r;
        EXPECT_EQ(editor->sections[r].used, 1u);
    }
    EXPECT_EQ(editor->sections[recordIndex(qSection::footerFirst)].distance, 20);

    // Read in file order: the body written and read into a new editor.
    const std::string path = tempPath("docedit-sections.body");
    {
        qFileStream out(path.c_str(), 'w');
        ASSERT_TRUE(editor->writeBody(out));
    }
    makeEditor();
    {
        qFileStream in(path.c_str(), 'r');
        ASSERT_TRUE(editor->readBody(in));
    }
    for (int i = 0; i < editor->docInfo.styleTable.count(); ++i)
        editor->docInfo.styleTable.style(i) = editor->docInfo.styleTable.defaultEntry();
    idleUntilDone();
    EXPECT_EQ(editor->pageCount(), 6);
    EXPECT_EQ(editor->caret.paragraph, editor->mainTextStart());
    EXPECT_EQ(shownOn(0, true), "header first");
    EXPECT_EQ(shownOn(1, true), "header left");
    EXPECT_EQ(shownOn(2, false), "footer normal");
    EXPECT_EQ(shownOn(0, false), "footer first");
    EXPECT_NEAR(editor->footerTop(0), editor->docInfo.pageHeight - 12.7 - 2 * kLineMm, 1e-4);

    // Restart order: each number 0-6 lays out its own section again.
    for (int k = 0; k < kSectionCount; ++k) {
        SCOPED_TRACE("restart " + std::to_string(k));
        const qSection sec = sectionAtRestartIndex(k);
        const int first = editor->sectionStart(sec);
        const std::string more = "\rone more";
        editor->lineRecord(first)->insertChars(editor->lineLength(first), more.data(), 9, false);
        double heights[kHeaderFooterCount];
        for (int r = 0; r < kHeaderFooterCount; ++r) heights[r] = editor->sections[r].height;
        const double mainSecond = editor->paraSpec(editor->mainTextStart() + 1)->top;
        editor->restartSection(k);
        idleUntilDone();
        for (int r = 0; r < kHeaderFooterCount; ++r) {
            const double grown = sectionAtRecordIndex(r) == sec ? kLineMm : 0.0;
            EXPECT_NEAR(editor->sections[r].height, heights[r] + grown, 1e-4) << r;
        }
        EXPECT_NEAR(editor->paraSpec(editor->mainTextStart() + 1)->top,
                    mainSecond + (sec == qSection::main ? kLineMm : 0.0), 1e-4);
    }
}

TEST_F(HeadersFooters, MarginsViewOffTakesTheCaretIntoTheBody) {
    makeEditor();
    loadSix();
    layOutAll();
    editor->moveCaretToPoint(60, editor->footerTop(2) + 1.0);
    ASSERT_EQ(editor->caret.inFooter, 1);
    editor->requestMarginsView(false);
    EXPECT_EQ(editor->caret.inFooter, 0);
    EXPECT_EQ(editor->caret.page, 2);
    idleUntilDone();
    EXPECT_EQ(editor->marginsView, false);
    EXPECT_EQ(editor->docInfo.laidOutMargins[1], 0);
    editor->caret.line = -1;
    editor->relocateCaret();
    EXPECT_EQ(editor->caret.page, 2);
    EXPECT_EQ(editor->caret.paragraph, para(32));  // the last paragraph of page 2's body
}

}  // namespace
}  // namespace doctest
