// Painting the document pane into its picture: page frames and margin
// lines on the rows the painter's arithmetic gives, header and footer text
// inside their bands, body text inside its line boxes, background where the
// layout has not reached, nothing at all for an empty update rectangle, and
// the display given back on every way out.
#include "document/docpane_fixture.h"
#include "document/para/paraspec.h"

namespace doctest {
namespace {

class Paint : public PaneFixture {
protected:
    // A two-page document in the margins view with a header and a footer:
    // 60 one-line paragraphs (44 fit a page).
    void twoPages() {
        options.marginsView = true;
        makePane();
        std::vector<std::string> body;
        for (int i = 0; i < 60; ++i) body.push_back(std::string(20, static_cast<char>('a' + i % 26)));
        load(body, {{"HEADER"}, {}, {}, {"FOOTER"}});
        layOutAll();
        ASSERT_EQ(editor->pageCount(), 2);
    }

    // Rows [a, b) that hold ink of a paragraph's lines (the paragraph's
    // band in the pane), from document mm.
    struct Band {
        long top, bottom;
    };
    std::vector<Band> textBands(double pageTop) {
        std::vector<Band> bands;
        qDocEditor& e = *editor;
        auto add = [&](qSection s, double origin) {
            const int first = e.sectionStart(s);
            const qParaSpec* spec = e.paraSpec(first);
            if (spec && spec->lines) bands.push_back({row(origin + spec->top), row(origin + spec->bottom) + 1});
        };
        add(qSection::headerNormal, pageTop + e.section(qSection::headerNormal).distance);
        const qDocSection& f = e.section(qSection::footerNormal);
        add(qSection::footerNormal, pageTop + e.docInfo.pageHeight - f.distance - f.height);
        for (int p = e.mainTextStart(); e.paraSpec(p) && e.paraSpec(p)->lines; ++p)
            bands.push_back({row(e.paraSpec(p)->top), row(e.paraSpec(p)->bottom) + 1});
        return bands;
    }
};

TEST_F(Paint, FrameMarginLinesAndBandsOfTheFirstPage) {
    twoPages();
    showAt(0, 0);
    qDocInfo& d = editor->docInfo;
    ASSERT_EQ(d.scrollOffsetX, -5);
    ASSERT_EQ(d.scrollOffsetY, -5);
    // Frame: one pixel outside the paper.
    const long top = row(0) - 1, left = col(0) - 1;
    ASSERT_EQ(top, 18);
    ASSERT_EQ(left, 17);
    for (int x : {int(left), 100, 300, width() - 1}) EXPECT_EQ(at(x, top), kBlack) << x;
    for (int y : {int(top), 100, 200, height() - 1}) EXPECT_EQ(at(left, y), kBlack) << y;
    EXPECT_EQ(at(left - 1, 100), kWhite);
    EXPECT_EQ(at(100, top - 1), kWhite);
    // The top margin's grey line across the page.
    const long marginRow = row(editor->topMargin()) - 1;
    EXPECT_EQ(marginRow, 114);  // 1 - 1 + floor((25.4 + 5) * 96 / 25.4)
    for (int x : {int(left) + 1, 200, 400}) EXPECT_EQ(at(x, marginRow), kGrey) << x;

    // Every ink pixel inside the paper lies in a line box: header, body.
    const std::vector<Band> bands = textBands(0);
    int headerInk = 0, bodyInk = 0;
    for (int y = int(top) + 1; y < height(); ++y) {
        if (y == marginRow) continue;
        for (int x = int(left) + 1; x < width(); ++x) {
            const kit::Color c = at(x, y);
            if (c == kWhite) continue;
            bool inside = false;
            for (const Band& b : bands) inside = inside || (y >= b.top && y < b.bottom);
            EXPECT_TRUE(inside) << "ink at " << x << "," << y;
            if (!inside) return;
            (y < marginRow ? headerInk : bodyInk)++;
        }
    }
    EXPECT_GT(headerInk, 20);
    EXPECT_GT(bodyInk, 200);
    // The header's ink lies in its band: below its distance from the top.
    EXPECT_GE(bands[0].top, row(12.7) - 1);
}

TEST_F(Paint, PageBoundaryFooterGapAndSecondPage) {
    twoPages();
    qDocInfo& d = editor->docInfo;
    // Bring the end of page 0 into the pane's middle.
    const int step = d.scrollUnitY;
    const int line = static_cast<int>(std::floor((d.pageHeight + 5) * d.pxPerMmY / step)) - 3;
    showAt(0, line);
    const long pageBottom = row(d.pageHeight) + 1;
    const long nextTop = row(editor->pagePitch()) - 1;
    ASSERT_GT(pageBottom, 20);
    ASSERT_LT(nextTop, height() - 20);
    const long left = col(0) - 1;
    // Bottom edge of page 0, top edge of page 1, white gap between.
    EXPECT_EQ(at(100, int(pageBottom)), kBlack);
    EXPECT_EQ(at(100, int(nextTop)), kBlack);
    for (long y = pageBottom + 1; y < nextTop; ++y) EXPECT_EQ(at(100, int(y)), kWhite) << y;
    EXPECT_EQ(nextTop - pageBottom, 2);  // pages 4.0001 px apart, frames outside them
    EXPECT_EQ(at(int(left), int(pageBottom) - 5), kBlack);
    // The bottom margin's grey line on page 0, the top margin's on page 1.
    const long bottomLine = row(d.pageHeight - editor->bottomMargin()) + 1;
    EXPECT_EQ(at(200, int(bottomLine)), kGrey);
    // Footer ink between the bottom margin line and the page's bottom edge.
    int footerInk = 0;
    for (long y = bottomLine + 1; y < pageBottom; ++y)
        for (int x = int(left) + 1; x < width(); ++x)
            if (at(x, int(y)) != kWhite) ++footerInk;
    EXPECT_GT(footerInk, 20);
}

TEST_F(Paint, WithoutTheMarginsViewPagesFormOneStripWithGreySeparators) {
    makePane();
    std::vector<std::string> body;
    for (int i = 0; i < 60; ++i) body.push_back("x");
    load(body);
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 2);
    qDocInfo& d = editor->docInfo;
    const int line = static_cast<int>(std::floor((d.pageHeight + 5) * d.pxPerMmY / d.scrollUnitY)) - 3;
    showAt(0, line);
    const long sep = row(editor->pagePitch()) - 1;
    const long left = col(0) - 1;
    ASSERT_GT(sep, 5);
    ASSERT_LT(sep, height() - 5);
    EXPECT_EQ(at(200, int(sep)), kGrey);  // the separator, no black edge
    EXPECT_EQ(at(int(left), int(sep)), kBlack);  // the left edge runs on
    EXPECT_EQ(at(int(left), int(sep) - 3), kBlack);
    EXPECT_EQ(at(int(left), int(sep) + 3), kBlack);
}

TEST_F(Paint, BackgroundBelowTheLayoutsProgress) {
    twoPages();
    showAt(0, 0);
    // The layout is back at paragraph 3: its lines and those after it are
    // not drawn, the rest of the page's body is background.
    editor->layoutRunning = 1;
    editor->runMainText = 1;
    editor->runPage = 0;
    editor->layoutParagraph = para(3);
    editor->run.lineIndex = 0;
    repaint();
    const qParaSpec* p3 = editor->paraSpec(para(3));
    const long from = row(p3->top);
    const long bodyEnd = std::min<long>(row(editor->bodyBottom(0)), height());
    const long left = col(0);
    for (long y = from; y < bodyEnd; ++y)
        for (int x = int(left) + 1; x < width(); ++x) ASSERT_EQ(at(x, int(y)), kWhite) << x << "," << y;
    int above = 0;
    for (long y = row(editor->paraSpec(para(0))->top); y < from; ++y)
        for (int x = int(left) + 1; x < width(); ++x) above += at(x, int(y)) != kWhite;
    EXPECT_GT(above, 100);
    editor->layoutRunning = 0;
}

TEST_F(Paint, APageNotLaidOutYetIsNeitherFramedNorCleared) {
    twoPages();
    qDocInfo& d = editor->docInfo;
    const int line = static_cast<int>(std::floor((d.pageHeight + 5) * d.pxPerMmY / d.scrollUnitY)) - 3;
    showAt(0, line);
    const long nextTop = row(editor->pagePitch()) - 1;
    ASSERT_EQ(at(100, int(nextTop)), kBlack);
    // Page 1 waits for the layout: its frame and text are not painted, and
    // what stood there before is left alone.
    editor->pages.at(1).firstLine = -1;
    editor->display().fillRect(kit::Rect{0, int(nextTop), width(), height()}, kit::Brush::solid(kit::rgb(1, 2, 3)));
    editor->invalidate(false);  // painted over, nothing erased first
    editor->update();
    EXPECT_EQ(at(100, int(row(d.pageHeight)) + 1), kBlack);  // page 0's bottom edge
    for (long y = nextTop; y < height(); y += 7) EXPECT_EQ(at(100, int(y)), kit::rgb(1, 2, 3)) << y;
    editor->pages.at(1).firstLine = 0;
}

TEST_F(Paint, TextLaidOutInIdlePassesIsPaintedAsTheLayoutGoes) {
    options.rulerShown = true;
    options.marginsView = true;
    makePane();
    std::vector<std::string> body;
    for (int i = 0; i < 30; ++i) body.push_back("t = 0.25 s  x = 1.0" + std::to_string(i));
    load(body, {{"HEADER"}});
    showAt(0, 0);
    editor->relayoutAll(true);
    idleUntilDone();
    // Nothing repainted the pane as a whole: each paragraph was painted as
    // it was laid out.
    const std::vector<kit::Color> byLayout = snapshot();
    int ink = 0;
    for (kit::Color c : byLayout) ink += c != kWhite && c != kGrey && c != kBlack;
    EXPECT_GT(ink, 500);
    repaint();
    EXPECT_TRUE(byLayout == snapshot());
}

TEST_F(Paint, TheFirstPageAndOddPagesShowTheirOwnHeaders) {
    options.marginsView = true;
    makePane();
    std::vector<std::string> body;
    for (int i = 0; i < 100; ++i) body.push_back("x");
    // Normal header long, first-page header short, left-page header of
    // middle length (store order: normal, first, left).
    load(body, {{std::string(30, 'N')}, {"F"}, {std::string(12, 'L')}});
    editor->section(qSection::headerFirst).used = 1;
    editor->section(qSection::headerLeft).used = 1;
    layOutAll();
    ASSERT_EQ(editor->pageCount(), 3);
    qDocInfo& d = editor->docInfo;
    // The rightmost ink column of the header band of page k.
    auto headerInkRight = [&](int k) {
        const int line = static_cast<int>(std::floor((k * editor->pagePitch() + 5) * d.pxPerMmY / d.scrollUnitY));
        showAt(0, line);
        const long top = row(k * editor->pagePitch()) + 1;
        const long bottom = row(k * editor->pagePitch() + editor->topMargin()) - 2;
        int right = -1;
        for (long y = std::max(top, 0L); y < std::min<long>(bottom, height()); ++y)
            for (int x = int(col(0)) + 1; x < width() - 2; ++x)
                if (at(x, int(y)) != kWhite) right = std::max(right, x);
        return right;
    };
    const int first = headerInkRight(0), left = headerInkRight(1), normal = headerInkRight(2);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, left);
    EXPECT_LT(left, normal);
}

TEST_F(Paint, ASelectionIsInvertedAndItsChangesRepaintOnlyTheChange) {
    makePane();
    load({"abcdefghij klmnop qrstuvwxyz", "second line"});
    layOutAll();
    showAt(0, 0);
    const std::vector<kit::Color> plain = snapshot();
    // Select with the keys from the anchor at 5, in steps that grow the
    // selection, shrink it, cross its anchor and grow it on the other side.
    editor->caret.offset = 5;
    editor->caret.line = -1;
    editor->relocateCaret();
    for (int k : {kit::vk::right, kit::vk::right, kit::vk::right, kit::vk::right, kit::vk::left}) editor->keyDown(k, 2);
    for (int i = 0; i < 4; ++i) editor->keyDown(kit::vk::left, 2);  // across the anchor
    for (int i = 0; i < 2; ++i) editor->keyDown(kit::vk::left, 2);
    ASSERT_FALSE(editor->selectionEmpty());
    EXPECT_EQ(editor->selStart->offset, 2);
    EXPECT_EQ(editor->selEnd->offset, 5);
    const std::vector<kit::Color> selected = snapshot();
    EXPECT_FALSE(selected == plain);
    // Painting the whole pane again gives the same picture: the changes
    // inverted exactly what the selection covers.
    repaint();
    EXPECT_TRUE(selected == snapshot());
    // Collapsing it gives back the plain picture.
    editor->collapseSelection();
    EXPECT_TRUE(plain == snapshot());
}

TEST_F(Paint, ParagraphMarksShowOnlyWhileTheSelectionTakesThemOrTheMarksAreOn) {
    for (bool marks : {false, true}) {
        SCOPED_TRACE(marks ? "special characters on" : "special characters off");
        options.specialChars = marks;
        makePane();
        load({"n  n^2", "1  1", "2  4", "3  9"});
        layOutAll();
        showAt(0, 0);
        const std::vector<kit::Color> plain = snapshot();
        // Ctrl+A, then Ctrl+Home: each step shows what a whole repaint of
        // it shows, and the end is the picture of the start.
        editor->selectAll();
        const std::vector<kit::Color> selected = snapshot();
        EXPECT_FALSE(selected == plain);
        repaint();
        EXPECT_TRUE(selected == snapshot());
        editor->keyDown(kit::vk::home, 4);
        ASSERT_TRUE(editor->selectionEmpty());
        EXPECT_TRUE(plain == snapshot());
        repaint();
        EXPECT_TRUE(plain == snapshot());
    }
}

TEST_F(Paint, EmptyUpdateRectanglePaintsNothing) {
    options.rulerShown = true;
    twoPages();
    showAt(0, 0);
    const std::vector<kit::Color> before = snapshot();
    kit::Display& d = editor->display();
    editor->ruler->refresh(1);
    d.setUpdateRect(kit::Rect{40, 40, 40, 200});
    editor->paint(d);
    EXPECT_TRUE(before == snapshot());
    EXPECT_FALSE(editor->opQueue.containsOp(docop::rulerHold));
    EXPECT_FALSE(d.isLocked());
    d.resetUpdateRect();
}

TEST_F(Paint, EveryExitGivesTheDisplayBack) {
    twoPages();
    showAt(0, 0);
    kit::Display& d = editor->display();
    const kit::Pen pen = d.currentPen();
    const kit::Brush brush = d.currentBrush();
    editor->docInfo.showSpecialChars = 1;
    for (const kit::Rect r : {kit::Rect{0, 0, 0, 0}, kit::Rect{0, 0, 200, 1}, kit::Rect{0, 0, 300, 300}}) {
        d.setUpdateRect(r);
        editor->paint(d);
        EXPECT_FALSE(d.isLocked());
        EXPECT_EQ(d.clipRegion(), nullptr);
        EXPECT_TRUE(d.currentPen() == pen);
        EXPECT_TRUE(d.currentBrush() == brush);
    }
    // Only the ruler: the document area is not drawn.
    editor->paintDocArea = 0;
    d.setUpdateRect(kit::Rect{0, 0, 300, 300});
    editor->paint(d);
    EXPECT_FALSE(d.isLocked());
    editor->paintDocArea = 1;
    d.resetUpdateRect();
}

// The refresh of objects bound to a running program paints nothing but the
// objects whose data changed: no text, no frames, no background.
TEST_F(Paint, TheChangedObjectsPaintDrawsNoText) {
    twoPages();
    showAt(0, 0);
    const std::vector<kit::Color> painted = snapshot();
    kit::Display& d = editor->display();
    const kit::Color blue = kit::rgb(0, 0, 255);
    d.fillRect(kit::Rect{0, 0, width(), height()}, kit::Brush::solid(blue));
    editor->paintChangedObjects();
    // At most the caret's box is given back its background.
    int other = 0;
    for (kit::Color c : snapshot()) other += c != blue;
    EXPECT_LE(other, 2 * 24);
    // The same area painted whole again has its text back.
    repaint();
    EXPECT_TRUE(painted == snapshot());
}

}  // namespace
}  // namespace doctest
