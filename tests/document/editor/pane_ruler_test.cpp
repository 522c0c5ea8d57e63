// The ruler: its columns at known scales and scroll positions, the strip's
// pixels (paper, shadow beyond it, digits from the program's digit strip,
// sparse labels at small scales, markers and tab stops) and its life with
// the editor.
#include "document/docpane_fixture.h"
#include "core/draw/fixbitmap.h"
#include "kit/draw/raster_display.h"
#include "kit/window/resources.h"

namespace doctest {
namespace {

constexpr std::uint32_t kFace = 0xC0C0C0, kShadow = 0x808080, kHigh = 0xFFFFFF, kInk = 0x000000;

// The strip's digits as the test knows them ('X' ink).
constexpr const char* kOne[6] = {"..X..", ".XX..", "..X..", "..X..", "..X..", ".XXX."};
constexpr const char* kTwo[6] = {".XX..", "X..X.", "...X.", "..X..", ".X...", "XXXX."};

class Ruler : public PaneFixture {
protected:
    static constexpr int kWidth = 460;

    void SetUp() override {
        PaneFixture::SetUp();
        makePane();
        info = &editor->docInfo;
        info->viewLeft = 0;
        info->paperWidth = 210;
        for (double& u : info->unprintable) u = 0;
        info->unitsInch = 0;
        info->defaultTabInterval = 12.7;
        ruler = std::make_unique<qDocRuler>(nullptr, info);
        ruler->shown = 1;
        ruler->width = kWidth;
        ruler->leftMargin = ruler->rightMargin = 31.75;
        qParaAttrBase zero;
        zero.leftIndent = zero.rightIndent = zero.firstIndent = 0;
        ruler->setParagraphAttributes(zero, nullptr);
    }
    void TearDown() override {
        ruler.reset();
        PaneFixture::TearDown();
    }

    void draw(double scale, double scroll) {
        info->pxPerMmX = scale;
        info->scrollOffsetX = scroll;
        strip = kit::Bitmap(kWidth, 23, 0x123456);
        kit::RasterDisplay d(strip);
        ruler->draw(d, kit::Rect{0, 0, kWidth, 23});
    }
    std::uint32_t px(int x, int y) {
        std::uint32_t c = 0;
        strip.pixel(x, y, &c);
        return c;
    }
    // Whether the glyph's pixels stand at x, rows 8 to 13.
    ::testing::AssertionResult glyphAt(const char* const rows[6], int x) {
        for (int r = 0; r < 6; ++r)
            for (int c = 0; c < 5; ++c) {
                const std::uint32_t want = rows[r][c] == 'X' ? kInk : kFace;
                if (px(x + c, 8 + r) != want)
                    return ::testing::AssertionFailure() << "pixel " << x + c << "," << 8 + r << " is " << std::hex
                                                         << px(x + c, 8 + r);
            }
        return ::testing::AssertionSuccess();
    }

    qDocInfo* info = nullptr;
    std::unique_ptr<qDocRuler> ruler;
    kit::Bitmap strip;
};

TEST_F(Ruler, MarginColumnsAtScalesAndScrollPositions) {
    struct Row {
        double scale, scroll;
        int leftX, rightX;
    };
    // Columns area left + floor((x - scroll) * scale) of the margins at
    // 31.75 mm from either edge of the 210 mm paper.
    const Row rows[] = {
        {96 / 25.4, -5, 138, 692},    // the screen's scale, the page's left border shown
        {96 / 25.4, 26.75, 18, 572},  // scrolled to the left margin
        {1.0, -5, 36, 183},           // a whole-page scale
        {2.0, 20, 23, 316},
    };
    for (const Row& r : rows) {
        draw(r.scale, r.scroll);
        EXPECT_EQ(ruler->leftMarginX, r.leftX) << r.scale << " " << r.scroll;
        EXPECT_EQ(ruler->rightMarginX, r.rightX) << r.scale << " " << r.scroll;
        EXPECT_EQ(ruler->barTop, 6);
        EXPECT_EQ(ruler->tabRow, 15);
    }
}

TEST_F(Ruler, StripOverThePaperAndShadowBeyondIt) {
    draw(1.0, -5);  // the paper ends at column 2 + 215
    EXPECT_EQ(px(100, 0), kHigh);   // top edge
    EXPECT_EQ(px(100, 3), kFace);
    EXPECT_EQ(px(100, 21), kShadow);  // row height - 2
    EXPECT_EQ(px(100, 22), kInk);     // the bottom line
    EXPECT_EQ(px(216, 3), kFace);
    for (int x : {217, 300, kWidth - 1}) {
        EXPECT_EQ(px(x, 3), kShadow) << x;
        EXPECT_EQ(px(x, 10), kShadow) << x;  // no marks beyond the paper
    }
    EXPECT_EQ(px(300, 22), kInk);
    // The text bar between the margins: shadow on top, highlight below.
    EXPECT_EQ(px(100, 6), kShadow);
    EXPECT_EQ(px(100, 15), kHigh);
    EXPECT_EQ(px(36, 10), kShadow);   // its left edge
    EXPECT_EQ(px(183, 7), kHigh);  // its right edge (digits of 18 cm and the indent marker below)
}

TEST_F(Ruler, DigitsComeFromTheStripAndSparseLabelsSkipQuarterMarks) {
    // The screen's scale: "1" centred on the 1 cm column, half and quarter
    // marks between.
    draw(96 / 25.4, -5);
    const int c1 = static_cast<int>(std::floor(15 * 96 / 25.4));
    EXPECT_TRUE(glyphAt(kOne, c1 - 2));
    const int half = static_cast<int>(std::floor(10 * 96 / 25.4));
    for (int y = 9; y <= 12; ++y) EXPECT_EQ(px(half, y), kInk) << y;
    const int quarter = static_cast<int>(std::floor(12.5 * 96 / 25.4));
    EXPECT_EQ(px(quarter, 10), kInk);
    EXPECT_EQ(px(quarter, 9), kFace);

    // One pixel per mm: 1 cm is 10 px, under 20: labels every 2 cm, no
    // quarter marks, short half marks.
    draw(1.0, -5);
    // "12" at 120 mm: the tens digit ends left of the column, the units
    // digit starts on it (the tens digit is 1).
    EXPECT_TRUE(glyphAt(kOne, 125 - 5));
    EXPECT_TRUE(glyphAt(kTwo, 125));
    // Nothing at 1 cm but its half mark; no quarter mark at 0.5 cm.
    for (int y : {8, 9, 12, 13}) EXPECT_EQ(px(15, y), kFace) << y;
    EXPECT_EQ(px(15, 10), kInk);
    EXPECT_EQ(px(15, 11), kInk);
    EXPECT_EQ(px(15, 12), kFace);
    EXPECT_EQ(px(10, 10), kFace);
    // Inches: "1" at 25.4 mm.
    info->unitsInch = 1;
    draw(96 / 25.4, -5);
    EXPECT_TRUE(glyphAt(kOne, static_cast<int>(std::floor(30.4 * 96 / 25.4)) - 2));
}

TEST_F(Ruler, IndentMarkersAndTabStops) {
    qParaAttr a;
    a.base.leftIndent = 10;
    a.base.firstIndent = -5;
    a.base.rightIndent = 20;
    a.tabs.addTab(0, 500, 0);  // beyond the right margin
    const double margins[4] = {31.75, 25.4, 31.75, 25.4};
    ruler->update(a, 0, margins);
    draw(2.0, -5);
    auto column = [&](double x) { return static_cast<int>(std::floor((x + 5) * 2.0)); };
    const int first = column(31.75 + 5), left = column(31.75 + 10);
    EXPECT_EQ(px(first, 1), kInk);         // the first-line button hangs from row 1
    EXPECT_EQ(px(first, 2), kHigh);        // lit on its top inside
    EXPECT_EQ(px(left, 21), kInk);         // the left-indent button stands on row 21
    const int right = column(210 - 31.75 - 20);
    EXPECT_EQ(px(right, 21), kInk);
    // The tab stop beyond the right margin is drawn at the margin.
    const int margin = column(210 - 31.75);
    EXPECT_EQ(ruler->rightMarginX, margin);
    EXPECT_EQ(px(margin, 15), kInk);
    EXPECT_EQ(px(margin - 2, 17), kInk);
    EXPECT_EQ(px(margin + 2, 17), kInk);
    EXPECT_EQ(px(margin + 2, 20), kInk);  // a left tab's foot
    // Default stops start after the last explicit tab: none here, as the
    // tab lies beyond them all.
    EXPECT_EQ(px(column(31.75 + 12.7), 17), kFace);

    // Without explicit tabs they start at the first multiple of 12.7 above
    // the leftmost indent + 1 mm (5 + 1 = 6 mm): 12.7 mm, then 25.4 mm.
    a.tabs.clear();
    ruler->update(a, 4, margins);
    draw(2.0, -5);
    for (double stop : {12.7, 25.4}) {
        const int c = column(31.75 + stop);
        EXPECT_EQ(px(c - 1, 16), kInk) << stop;
        EXPECT_EQ(px(c, 17), kInk) << stop;
        EXPECT_EQ(px(c, 18), kInk) << stop;
    }
    // Mixed first-line indents: the marker outlined in grey.
    EXPECT_EQ(px(first, 1), kShadow);
}

TEST_F(Ruler, UnsetIndentsShowAsZeroAndChangesRefresh) {
    qDocRuler r(nullptr, info);
    r.setParagraphAttributes(qParaAttrBase{}, nullptr);
    EXPECT_EQ(r.attr.leftIndent, 0);
    EXPECT_EQ(r.attr.rightIndent, 0);
    EXPECT_EQ(r.attr.firstIndent, 0);
    EXPECT_EQ(r.tabs.count(), 0);
    r.shown = 1;
    qParaAttr a;
    const double margins[4] = {0, 0, 0, 0};
    EXPECT_FALSE(r.update(a, 0, margins));  // unset reads as the zeros it holds
    a.base.leftIndent = 3;
    EXPECT_TRUE(r.update(a, 0, margins));
    EXPECT_EQ(r.takeRefreshRequest(), 0);
    EXPECT_EQ(r.takeRefreshRequest(), -1);
    const double wider[4] = {10, 0, 0, 0};
    EXPECT_TRUE(r.update(a, 0, wider));
    EXPECT_EQ(r.leftMargin, 10);
}

TEST_F(Ruler, EditorsRulerFollowsThePaneAndPaintsHoldingOp4) {
    options.rulerShown = true;
    makePane();
    ASSERT_TRUE(editor->ruler);
    EXPECT_EQ(editor->ruler->shown, 1);
    EXPECT_EQ(editor->docInfo.viewTop, 24);
    editor->placeAt({0, 0, kPaneWidth - 40, kPaneHeight});
    kittest::settle();
    EXPECT_EQ(editor->ruler->width, editor->clientRect().right);
    load({"text"});
    layOutAll();
    editor->ruler->refresh(1);
    editor->update();
    EXPECT_TRUE(editor->opQueue.containsOpA(docop::rulerHold, 1));
    EXPECT_EQ(at(100, 3), kit::rgb(192, 192, 192));
    idleUntilDone();
    EXPECT_FALSE(editor->opQueue.containsOp(docop::rulerHold));
    editor->setRulerShown(false);
    EXPECT_EQ(editor->ruler->shown, 0);
    EXPECT_EQ(editor->docInfo.viewTop, 1);
}

TEST_F(Ruler, WithoutItsDigitsTheRulerIsNeverShown) {
    const unsigned char junk[4] = {1, 2, 3, 4};
    kit::registerBitmapResource(kRulerDigitsResource, junk, sizeof junk);
    forgetFixBitmapReference();
    makePane();
    EXPECT_FALSE(editor->ruler->hasDigits());
    editor->setRulerShown(true);
    EXPECT_FALSE(editor->rulerShown);
    EXPECT_EQ(editor->ruler->shown, 0);
    EXPECT_EQ(editor->docInfo.viewTop, 1);
    editor.reset();
    kit::unregisterBitmapResource(kRulerDigitsResource);
    forgetFixBitmapReference();
}

}  // namespace
}  // namespace doctest
