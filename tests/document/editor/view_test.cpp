// The document editor's composition and page view: geometry, view switches,
// printer geometry, options, status texts and the busy cursor, scrolling,
// repainting, the search and the other commands, and the faults mended.
#include <cmath>

#include "document/doc_bytes.h"
#include "document/docedit_fixture.h"
#include "document/embed/object.h"
#include "document/encoding/numbers.h"
#include "document/para/search.h"
#include "kit/window/caret.h"
#include "kit/window/cursor.h"

namespace doctest {
namespace {

class View : public EditorFixture {
protected:
    std::vector<std::string> pagesOf(int paragraphs) {
        std::vector<std::string> out;
        for (int i = 0; i < paragraphs; ++i) out.push_back(lines(4));
        return out;
    }
};

// --- composition and page geometry ---------------------------------------------------------------

TEST_F(View, PageGeometry) {
    makeEditor();
    qDocInfo& d = editor->docInfo;
    EXPECT_EQ(d.paperWidth, 210);
    EXPECT_EQ(d.paperHeight, 297);
    EXPECT_EQ(d.scrollUnitY, 48);
    EXPECT_EQ(d.scrollUnitX, 24);
    EXPECT_EQ(d.viewTop, 1);
    // Without the margins view the page is the text's height, 1 px apart.
    EXPECT_NEAR(d.pageHeight, 931 * 25.4 / 96, 1e-9);
    EXPECT_NEAR(d.pageGap, 1.0001 * 25.4 / 96, 1e-9);
    EXPECT_EQ(d.laidOutMargins[1], 0);
    // Margins of 150 mm left and right widen the paper to 310 mm.
    d.margins[0] = d.margins[2] = 150;
    editor->applyPageGeometry();
    EXPECT_EQ(d.paperWidth, 310);
    EXPECT_EQ(d.paperHeight, 297);
    // The margins view shows the whole sheet, 4 px apart.
    d.margins[0] = d.margins[2] = 31.75;
    editor->marginsView = true;
    editor->applyPageGeometry();
    EXPECT_NEAR(d.laidOutMargins[1], 96 * 25.4 / 96, 1e-9);  // 25.4 mm is 96 px
    EXPECT_NEAR(d.pageHeight, (931 + 96 + 96) * 25.4 / 96, 1e-9);
    EXPECT_NEAR(d.pageGap, 4.0001 * 25.4 / 96, 1e-9);
}

TEST_F(View, NoPrinterKeepsA4AndTheReferencePrinter) {
    makeEditor();
    EXPECT_EQ(editor->readPrinterGeometry(), 0);
    EXPECT_EQ(editor->readPrinterGeometry(), 0);
    EXPECT_EQ(editor->docInfo.paperWidth, 210);
    EXPECT_EQ(editor->docInfo.paperHeight, 297);
    EXPECT_EQ(editor->docInfo.printerName, "");
    EXPECT_NEAR(editor->docInfo.printerYScale, 600 / 25.4, 1e-12);
    for (double u : editor->docInfo.unprintable) EXPECT_EQ(u, 0);
    EXPECT_EQ(editor->docInfo.printer()->dpiY(), 600);
}

TEST_F(View, RulerMovesThePageAreaBy23Pixels) {
    makeEditor();
    load({"text"});
    layOutAll();
    const qPxPoint before = editor->docInfo.mmToPx({50, 50});
    editor->setRulerShown(true);
    EXPECT_EQ(editor->docInfo.viewTop, 24);
    EXPECT_EQ(editor->docInfo.mmToPx({50, 50}).y, before.y + 23);
    EXPECT_EQ(editor->scroller->topMargin, 24);
    editor->setRulerShown(false);
    EXPECT_EQ(editor->docInfo.mmToPx({50, 50}).y, before.y);
}

TEST_F(View, ScrollBorderAndRange) {
    makeEditor();
    load({"one page"});
    layOutAll();
    // At position 0 the window shows 5 mm of border above and left of page 0.
    editor->scroller->scrollHorzTo(0);
    editor->scroller->scrollVertTo(0);
    editor->updateScrollOffsets();
    EXPECT_EQ(editor->docInfo.scrollOffsetX, -5.0);
    EXPECT_EQ(editor->docInfo.scrollOffsetY, -5.0);
    // One page scrolls only as far as its end and the 5 mm border.
    const double total = (editor->pagePitch() + 5) * editor->docInfo.pxPerMmY;
    EXPECT_EQ(editor->scroller->vertExtent, static_cast<int>(std::ceil(total / 48)));
    editor->scroller->scrollVertToEnd();
    editor->updateScrollOffsets();
    const int last = editor->vertScrollInfo.position;
    EXPECT_EQ(last, editor->scroller->maxPosition(kit::ScrollAxis::vertical));
    EXPECT_LE(last * 48, static_cast<int>(std::ceil(total)));
}

TEST_F(View, ACaretBelowTheWindowScrollsByWholeUnits) {
    makeEditor();
    load(pagesOf(22));
    layOutAll();
    editor->caret.paragraph = para(8);  // about 180 mm down
    editor->caret.offset = 0;
    editor->caret.line = -1;
    editor->relocateCaret();
    const int before = editor->vertScrollInfo.position;
    ASSERT_EQ(editor->ensureCaretVisible(), 1);
    const int moved = editor->vertScrollInfo.position - before;
    EXPECT_GT(moved, 0);
    editor->computeCaretBox();
    const kit::Rect view = editor->getViewRect();
    EXPECT_LE(editor->caretBoxTop + editor->caretFullHeight, view.bottom);
    // One unit less would not have done.
    EXPECT_GT(editor->caretBoxTop + editor->caretFullHeight + 48, view.bottom);
    EXPECT_EQ(editor->ensureCaretVisible(), 0);
}

// --- view switches -------------------------------------------------------------------------------------

TEST_F(View, SwitchesWhileBusyAreQueuedAndDroppedDuringAMouseSelection) {
    makeEditor();
    load(pagesOf(44));
    layOutAll();
    // An incremental run (the wait cursor of a whole relayout would make the
    // editor not ready: switches are then dropped).
    editor->lineRecord(para(0))->insertChars(0, "\rxx", 3, false);
    editor->restartAtParagraph(para(0), para(0));
    ASSERT_TRUE(editor->isBusy());
    ASSERT_TRUE(editor->isReady());
    editor->requestWholePageView(true);
    editor->requestWholePageView(true);  // again: queued again, harmless
    EXPECT_EQ(editor->docInfo.wholePageView, 0u);
    EXPECT_EQ(editor->opQueue.containsOpAB(docop::wholePage, 1, 1), 1);
    idleUntilDone();
    EXPECT_EQ(editor->docInfo.wholePageView, 1u);
    EXPECT_LT(editor->docInfo.pxPerMmY, 96 / 25.4);
    // Not busy: at once.
    editor->requestSpecialChars(true);
    EXPECT_EQ(editor->docInfo.showSpecialChars, 1u);
    // During a mouse selection: dropped.
    editor->mouseSelecting = 1;
    editor->requestMarginsView(true);
    editor->requestSpecialChars(false);
    editor->mouseSelecting = 0;
    EXPECT_FALSE(editor->marginsView);
    EXPECT_EQ(editor->docInfo.showSpecialChars, 1u);
    EXPECT_TRUE(editor->opQueue.empty());
    editor->requestWholePageView(false);
    idleUntilDone();
    EXPECT_NEAR(editor->docInfo.pxPerMmY, 96 / 25.4, 1e-12);
}

TEST_F(View, TheWholePageViewFitsItsPageAgainWhenThePaneOrThePageChanges) {
    makeEditor();
    load(pagesOf(44));
    layOutAll();
    editor->requestWholePageView(true);
    idleUntilDone();
    ASSERT_EQ(editor->docInfo.wholePageView, 1u);
    // The scales a person gets by switching the view off and on again.
    auto switchedAgain = [&] {
        const double x = editor->docInfo.pxPerMmX, y = editor->docInfo.pxPerMmY;
        editor->requestWholePageView(false);
        idleUntilDone();
        editor->requestWholePageView(true);
        idleUntilDone();
        const std::pair<double, double> fresh{editor->docInfo.pxPerMmX, editor->docInfo.pxPerMmY};
        EXPECT_EQ(fresh, std::make_pair(x, y));
        return fresh;
    };
    const double small = editor->docInfo.pxPerMmY;
    // The window grows (maximised, a larger frame): so does the page.
    child->move(0, 0, kPaneWidth + 340, kPaneHeight + 460);
    editor->placeAt({0, 0, kPaneWidth + 300, kPaneHeight + 400});
    kittest::settle();
    idleUntilDone();
    EXPECT_GT(editor->docInfo.pxPerMmY, small);
    switchedAgain();
    // The margins view makes the page taller: it still fits.
    const double withoutMargins = editor->docInfo.pxPerMmY;
    editor->requestMarginsView(true);
    idleUntilDone();
    EXPECT_LT(editor->docInfo.pxPerMmY, withoutMargins);
    switchedAgain();
    // Smaller again, and while a layout runs: the fit waits in the queue.
    editor->lineRecord(para(0))->insertChars(0, "\rxx", 3, false);
    editor->restartAtParagraph(para(0), para(0));
    ASSERT_TRUE(editor->isBusy());
    editor->placeAt({0, 0, kPaneWidth, kPaneHeight});
    kittest::settle();
    EXPECT_EQ(editor->opQueue.containsOpAB(docop::wholePage, 1, docop::refitArg), 1);
    idleUntilDone();
    switchedAgain();
}

TEST_F(View, ASaveIsRefusedWhileBusy) {
    makeEditor();
    load(pagesOf(20));
    layOutAll();
    editor->relayoutMainText();
    const std::string path = tempPath("docedit-busy.body");
    qFileStream out(path.c_str(), 'w');
    EXPECT_EQ(editor->writeHeader(out), 0);
    EXPECT_EQ(beeps(), 1);
    idleUntilDone();
    EXPECT_EQ(editor->writeHeader(out), 1);
}

// --- status texts and the busy cursor -------------------------------------------------------------

TEST_F(View, StatusTexts) {
    options.marginsView = true;
    makeEditor();
    load({"before " + std::string(1, '\x10') + "3" + std::string(1, '\0') + " after"}, {{}, {}, {}, {}, {"first foot"}});
    editor->section(qSection::footerFirst).used = 1;
    layOutAll();
    struct Case {
        bool draft, documentOnly;
        int paragraph, offset;  // -1: the first-page footer
        const char* text;
    };
    const Case cases[] = {
        {false, false, 0, 2, "Report"},
        {true, false, 0, 2, "Draft"},
        {false, true, 0, 2, "Document"},
        {false, false, 0, 8, "Report: Inside Field (Table number)"},
        {false, false, 0, 9, "Report: Inside Field (Table number)"},  // on its closing 0
        {false, false, 0, 7, "Report"},  // on the code byte: before the field
        {false, false, 0, 10, "Report"},
        {true, false, -1, 3, "Draft (Footer)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        editor->isDraft = c.draft;
        editor->isDocumentOnly = c.documentOnly;
        if (c.paragraph < 0) {
            editor->moveCaretToPoint(60, editor->footerTop(0) + 1);
            ASSERT_EQ(editor->caret.inFooter, 1);
        } else {
            editor->caret.inHeader = editor->caret.inFooter = 0;
            editor->caret.paragraph = para(c.paragraph);
            editor->caret.offset = c.offset;
            editor->caret.line = -1;
            editor->relocateCaret();
        }
        ASSERT_FALSE(sink.messages.empty());
        EXPECT_EQ(sink.messages.back(), c.text);
        EXPECT_EQ(sink.page, 1);
        EXPECT_EQ(sink.count, 1);
    }
}

TEST_F(View, BusyPeriodsShowTheWaitCursorOnce) {
    makeEditor();
    load(pagesOf(30));
    layOutAll();
    editor->cursorKind = qDocEditor::kMarkerCursor;
    editor->relayoutMainText();
    editor->relayoutMainText();  // overlapping
    EXPECT_EQ(editor->cursor(), kit::cursor::wait);
    int ends = 0;
    for (const qDocOp* r = editor->opQueue.head; r; r = r->next) ends += r->op == docop::endBusy;
    EXPECT_EQ(ends, 2);
    // The first op 30 ends it (once the layout has passed the caret), the
    // second finds nothing to end; the marker kind shows the kit's 5103.
    while (editor->busyCursor) app().runIdlePasses(1);
    EXPECT_EQ(editor->cursor(), qDocEditor::kMarkerCursorResource);
    EXPECT_EQ(editor->lastUnit, 'o');
    idleUntilDone();
    EXPECT_EQ(editor->cursor(), qDocEditor::kMarkerCursorResource);
}

// --- repainting ----------------------------------------------------------------------------------------

TEST_F(View, AHeaderSelectionIsRepaintedOnEveryVisiblePageOfItsVariant) {
    options.marginsView = true;
    makeEditor();
    load(pagesOf(60), {{"a header line"}});
    layOutAll();
    editor->requestWholePageView(true);  // several pages in the window
    idleUntilDone();
    ASSERT_GE(editor->pageCount(), 5);
    editor->moveCaretToPoint(40, editor->headerTop(0) + 1);
    ASSERT_EQ(editor->caret.inHeader, 1);
    editor->painted.clear();
    editor->keyDown(kit::vk::right, 2);
    editor->keyDown(kit::vk::right, 2);
    ASSERT_FALSE(editor->selectionEmpty());
    // Each header band of a visible page was painted.
    int visible = 0;
    const kit::Rect view = editor->getViewRect();
    for (int page = 0; page < editor->pageCount(); ++page) {
        const std::int64_t top = editor->rowOf(page * editor->pagePitch());
        const std::int64_t bottom = editor->rowOf(page * editor->pagePitch() + editor->topMargin());
        if (bottom <= view.top || top >= view.bottom) continue;
        ++visible;
        bool hit = false;
        for (const kit::Rect& r : editor->painted) hit |= r.top < bottom && r.bottom > top;
        EXPECT_TRUE(hit) << "page " << page;
    }
    EXPECT_GE(visible, 2);
}

// --- the search and the other commands --------------------------------------------------------------

std::string bold(const std::string& text) {
    const std::uint8_t on = qCharAttr::kBoldOn | qCharAttr::kItalicOff | qCharAttr::kUnderlineOff;
    const std::uint8_t off = kPlain;
    return std::string{'\x03', static_cast<char>(on), '\0'} + text + std::string{'\x03', static_cast<char>(off), '\0'};
}

TEST_F(View, FindCases) {
    makeEditor();
    load({"xy" + bold("z") + " tea. the theme", "The cat, the CAT", "fig " + std::string(1, '\x0f') + "12" +
                                                                      std::string(1, '\0') + " end"},
         {{"head text"}, {}, {}, {"foot text"}});
    layOutAll();
    struct Case {
        const char* pattern;
        bool whole, match, back;
        int paragraph, start;  // where the search starts (main text)
        int found, foundStart, foundEnd;  // -1: not found
    };
    const Case cases[] = {
        // Letters split by an attribute run: the match spans the code.
        {"yz", false, false, false, 0, 0, 0, 1, 6},
        // Whole words: not inside a longer word, not before a full stop.
        {"the", true, false, false, 0, 0, 0, 15, 18},
        {"tea", true, false, false, 0, 0, -1, 0, 0},
        {"tea", false, false, false, 0, 0, 0, 10, 13},
        {"the", false, false, false, 0, 0, 0, 15, 18},
        {"the", false, false, false, 0, 16, 0, 19, 22},
        // Case.
        {"cat", false, false, false, 1, 0, 1, 4, 7},
        {"CAT", false, true, false, 1, 0, 1, 13, 16},
        {"cat", false, false, false, 1, 5, 1, 13, 16},
        // Backwards from the end.
        {"the", false, false, true, 1, 16, 1, 9, 12},
        {"the", true, false, true, 0, 24, 0, 15, 18},
        // Into the next paragraph; a marker's whole text.
        {"cat", false, false, false, 0, 0, 1, 4, 7},
        {"12", false, false, false, 2, 0, 2, 5, 7},
        {"1", false, false, false, 2, 0, -1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + (c.whole ? " whole" : "") + (c.match ? " case" : "") +
                     (c.back ? " back" : ""));
        int p = para(c.paragraph), start = c.start, end = 0;
        const int found = doctext::findText(*editor, c.pattern, c.whole, c.match, c.back, &p, &start, &end);
        if (c.found < 0) {
            EXPECT_EQ(found, 0);
            continue;
        }
        ASSERT_EQ(found, 1);
        EXPECT_EQ(p, para(c.found));
        EXPECT_EQ(start, c.foundStart);
        EXPECT_EQ(end, c.foundEnd);
    }
    // A search in a header never goes on into the footer or the main text.
    int p = editor->sectionStart(qSection::headerNormal), start = 0, end = 0;
    EXPECT_EQ(doctext::findText(*editor, "text", false, false, false, &p, &start, &end), 1);
    EXPECT_EQ(doctext::findText(*editor, "foot", false, false, false, &p, &start, &end), 0);
    EXPECT_EQ(doctext::findText(*editor, "cat", false, false, false, &p, &start, &end), 0);

    // findAndSelect: the match becomes the selection, found from the caret.
    editor->caret.paragraph = para(1);
    editor->caret.offset = 0;
    editor->caret.line = -1;
    editor->relocateCaret();
    ASSERT_EQ(editor->findAndSelect("cat", false, false, false, nullptr), 1);
    EXPECT_EQ(editor->selAnchor.paragraph, para(1));
    EXPECT_EQ(editor->selAnchor.offset, 4);
    EXPECT_EQ(editor->selActive.offset, 7);
    EXPECT_EQ(editor->lastFindParagraph, para(1));
    ASSERT_EQ(editor->findAndSelect("cat", false, false, false, nullptr), 1);
    EXPECT_EQ(editor->selAnchor.offset, 13);
    // Backwards from the caret at the match's end: the same match, its
    // anchor at the end; once more, the one before.
    ASSERT_EQ(editor->findAndSelect("cat", false, false, true, nullptr), 1);
    EXPECT_EQ(editor->selAnchor.offset, 16);
    EXPECT_EQ(editor->selActive.offset, 13);
    ASSERT_EQ(editor->findAndSelect("cat", false, false, true, nullptr), 1);
    EXPECT_EQ(editor->selAnchor.offset, 7);
    EXPECT_EQ(editor->selActive.offset, 4);
}

TEST_F(View, GoToPage) {
    makeEditor();
    load(pagesOf(55));
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 5);
    for (auto [asked, page] : std::vector<std::pair<int, int>>{{2, 2}, {1000, 4}, {-1, 0}, {-50, 0}, {0, 0}}) {
        editor->goToPage(asked);
        EXPECT_EQ(editor->caret.page, page) << asked;
        EXPECT_EQ(editor->caret.paragraph, para(11 * page)) << asked;
        EXPECT_EQ(editor->caret.offset, 0) << asked;
    }
}

TEST_F(View, SelectAllSetsAndClearsTheMouseFlagItself) {
    makeEditor();
    load(pagesOf(13));
    layOutAll();
    editor->selectAll();
    EXPECT_EQ(editor->mouseSelecting, 0);
    EXPECT_EQ(editor->selStart->paragraph, para(0));
    EXPECT_EQ(editor->selStart->offset, 0);
    EXPECT_EQ(editor->selEnd->paragraph, para(12));
    // Past the last paragraph's mark.
    EXPECT_EQ(editor->selEnd->offset, editor->lineLength(para(12)) + 1);
    EXPECT_EQ(editor->systemCaret, nullptr);
}

TEST_F(View, AnEmptyDocument) {
    makeEditor();
    ASSERT_EQ(editor->initEmptyDocument(), 1);
    EXPECT_EQ(editor->lineCount(), 14);
    EXPECT_EQ(editor->caret.paragraph, editor->mainTextStart());
    EXPECT_EQ(editor->opQueue.containsOp(docop::indicators), 1);
    idleUntilDone();
    EXPECT_EQ(editor->pageCount(), 1);
    EXPECT_NE(editor->systemCaret, nullptr);
}

// --- faults mended -------------------------------------------------------------------------------------

TEST_F(View, AnOptionsChangeInvertsABackgroundEqualToTheText) {
    makeEditor();
    qDocOptions o = options;
    o.colors.text = {10, 20, 30};
    o.colors.background = {10, 20, 30};
    setDocumentOptions(o);
    editor->applyDocumentOptions();
    const qColorEntry& text = editor->docInfo.colorTable.colourOf(0);
    const qColorEntry& back = editor->docInfo.colorTable.colourOf(1);
    EXPECT_TRUE(text.sameRgb(10, 20, 30));
    EXPECT_TRUE(back.sameRgb(245, 235, 225));
    EXPECT_EQ(editor->backgroundColor(), kit::rgb(245, 235, 225));
    EXPECT_EQ(editor->display().textColor(), kit::rgb(10, 20, 30));
}

// An object whose data changed its size.
class GrowingObject : public qObject {
public:
    char getTypeId() override { return 'G'; }
    void getTypeName(qString& text) override { text = "Graph"; }
    int editProperties(void*) override { return 0; }
    void draw(int, int, int, int, int, qDrawInfo&, int) override {}
    void applyState(const std::uint8_t*, int) override {}
    int writeRtf(std::ostream&) override { return 1; }
    int updateFromData() override { return 1; }
};

TEST_F(View, OneFlushFlagForObjectsAndTheUrgentRequest) {
    makeEditor();
    load(pagesOf(30));
    layOutAll();
    const int index = editor->objects.add(new GrowingObject);
    editor->objects.entry(index)->flags |= qObjectEntry::kAnchored;
    editor->setCaretEnabled(false);  // a program runs
    editor->refreshProgramObjects();
    EXPECT_EQ(editor->flushRequested, 1);
    // The relayout runs though the pane is not interactive, and the flag
    // stays until a pass finds nothing left.
    int passes = 0, layoutSteps = 0;
    while (editor->isBusy() && passes < 10000) {
        app().runIdlePasses(1);
        ++passes;
        layoutSteps += editor->lastUnit == 'l';
        if (editor->isBusy()) {
            EXPECT_EQ(editor->flushRequested, 1);
        }
    }
    EXPECT_GT(layoutSteps, 30);
    EXPECT_EQ(editor->flushRequested, 1);
    app().runIdlePasses(1);
    EXPECT_EQ(editor->flushRequested, 0);
    EXPECT_FALSE(editor->idleRegistered);

    // The urgent request is the same flag.
    editor->restartAtParagraph(para(0), para(29));
    editor->setUrgent();
    idleUntilDone();
    EXPECT_EQ(editor->flushRequested, 0);
    EXPECT_FALSE(editor->restartPending);
    // Without it, a non-interactive editor leaves the restart pending.
    editor->restartAtParagraph(para(0), para(29));
    app().runIdlePasses(2);
    EXPECT_TRUE(editor->restartPending);
    editor->setCaretEnabled(true);
    idleUntilDone();
    EXPECT_FALSE(editor->restartPending);
}

TEST_F(View, SectionOfParagraphStepsTheNormalVariantAsItsRepaintDoes) {
    options.marginsView = true;
    makeEditor();
    load(pagesOf(110), {{"normal"}, {"first"}, {"left"}});
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 10);
    const int normal = editor->sectionStart(qSection::headerNormal);
    // Scrolled to page 4.
    editor->scroller->scrollVertTo(static_cast<int>(4 * editor->pagePitch() * editor->docInfo.pxPerMmY / 48));
    editor->updateScrollOffsets();
    ASSERT_EQ(editor->pageIndexAt(editor->docInfo.scrollOffsetY), 3);
    struct Case {
        bool first, left;
        int page;
    };
    // First page used, no left pages: the normal variant shows on 1, 2, 3...
    // so it steps one page at a time (not two).
    const Case cases[] = {{false, false, 3}, {true, false, 3}, {false, true, 4}, {true, true, 4}};
    for (const Case& c : cases) {
        editor->section(qSection::headerFirst).used = c.first;
        editor->section(qSection::headerLeft).used = c.left;
        const qDocEditor::SectionPlace place = editor->sectionOfParagraph(normal);
        EXPECT_EQ(place.inHeader, 1);
        EXPECT_EQ(place.page, c.page) << c.first << c.left;
        EXPECT_EQ(editor->headerSectionFor(place.page), qSection::headerNormal);
    }
}

}  // namespace
}  // namespace doctest
