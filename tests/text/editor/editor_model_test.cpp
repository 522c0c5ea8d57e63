// The editor's model on its own terms: pixel and cell conversions, the cell
// clamp, selected columns, margins from the factors and the fonts.
#include "editor_fixture.h"
#include "kit/fonts/font.h"
#include "kit/window/caret.h"
#include "kit/window/cursor.h"

namespace {

using namespace edtest;

TEST_F(EditorTest, PixelsAndCellsConvertBothWays) {
    const int cw = editor->charWidth, lh = editor->lineHeight;
    const int L = editor->textLeft, T = editor->textTop;
    EXPECT_EQ(editor->pixelToColumn(L + 3 * cw + cw - 1), 3);
    EXPECT_EQ(editor->pixelToColumn(0), 0);  // the margin: not below 0
    EXPECT_EQ(editor->pixelToRow(T + 2 * lh), 2);
    EXPECT_EQ(editor->pixelToRow(0), 0);
    struct Nearest {
        int x, y, col, row;
    } nearest[] = {
        {L + 2 * cw + cw / 2 - 1, T, 2, 0},  // left half: the boundary before
        {L + 2 * cw + cw / 2, T, 3, 0},      // right half: the one after
        {L - cw / 2 - 1, T, -1, 0},          // left of the text, rounded away from it
        {L, T - 1, 0, -1},                   // above the text: one row less
        {L, T + lh - 1, 0, 0},
    };
    for (const Nearest& n : nearest) {
        const kit::Point c = editor->pixelToNearestCell({n.x, n.y});
        EXPECT_EQ(c, (kit::Point{n.col, n.row})) << n.x << "," << n.y;
    }
    EXPECT_EQ(editor->pixelRectToCells({L, T, L + cw + 1, T + lh}), (kit::Rect{0, 0, 2, 1}));
    EXPECT_EQ(editor->cellToPixel({2, 1}), (kit::Point{L + 2 * cw, T + lh}));
    EXPECT_EQ(editor->cellToPixel({-1, -1}), (kit::Point{0, 0}));
    EXPECT_EQ(editor->cellToPixel({100000, 100000}),
              (kit::Point{editor->clientArea.right, editor->clientArea.bottom}));
    EXPECT_EQ(editor->cellRectToPixels({1, 1, 2, 1}), (kit::Rect{L + cw, T + lh, L + 3 * cw, T + 2 * lh}));
}

TEST_F(EditorTest, CellsClampToTheTextAndSelectedColumnsSpanLines) {
    setText(*editor, {"abcde", "", "xyz"});
    kit::Point below{7, 10};
    editor->clampCell(below);
    EXPECT_EQ(below, (kit::Point{0, 3}));  // column 0 of the line after the last
    kit::Point right{50, 0};
    editor->clampCell(right);
    EXPECT_EQ(right, (kit::Point{6, 0}));  // one past the end of a 5-character line
    kit::Point inside{2, 2};
    editor->clampCell(inside);
    EXPECT_EQ(inside, (kit::Point{2, 2}));

    editor->selectDisplayRange(3, 0, 2, 2);
    struct Cols {
        int line, from, to;
    } cols[] = {{0, 3, editor->maxLineLength()}, {1, 0, editor->maxLineLength()}, {2, 0, 2}, {3, 0, 0}};
    for (const Cols& c : cols) {
        int from = -1, to = -1;
        editor->selectedColumns(c.line, from, to);
        EXPECT_EQ(from, c.from) << c.line;
        EXPECT_EQ(to, c.to) << c.line;
    }
    editor->selectDisplayRange(0, 0, 0, 0);
    int from = -1, to = -1;
    editor->selectedColumns(0, from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
}

TEST_F(EditorTest, MarginsComeFromTheFactorsAndTheFont) {
    // The default margins: one character width, a quarter line.
    EXPECT_EQ(editor->textLeft, editor->charWidth);
    EXPECT_EQ(editor->textTop, editor->lineHeight / 4);
    EXPECT_EQ(editor->paneScroller().leftMargin, editor->textLeft);
    EXPECT_EQ(editor->paneScroller().topMargin, editor->textTop);
    // As wide as the longest line of TABs.
    EXPECT_EQ(editor->paneScroller().horzExtent, qTextStream::lineLimit * editor->tabWidth + 3);

    auto big = kit::Font::create({"Courier New", -26});
    auto other = kit::Font::create({"Courier New", -13, 700});
    ASSERT_TRUE(big && other);
    qTextEditor e(*child, 0, 0, big.get(), other.get(), 2.5, 0.5, 0);
    ASSERT_EQ(e.status(), 0u);
    EXPECT_EQ(e.fontGiven, 1);
    EXPECT_EQ(e.textLeft, static_cast<int>(e.charWidth * 2.5));
    EXPECT_EQ(e.textTop, static_cast<int>(e.lineHeight * 0.5));
    EXPECT_GT(e.lineHeight, editor->lineHeight);
    // A second font of another size keeps the grid by taking the first.
    EXPECT_EQ(e.font2, big.get());
    EXPECT_EQ(e.tabWidth, 4);  // a tab width of 0 would divide by zero

    // New fonts: the editor's own font goes, the second follows the first.
    editor->setFonts(big.get(), nullptr);
    EXPECT_EQ(editor->font, big.get());
    EXPECT_EQ(editor->font2, big.get());
    EXPECT_EQ(editor->fontGiven, 1);
    EXPECT_EQ(editor->lineHeight, e.lineHeight);
    EXPECT_EQ(editor->caret->size().height, e.lineHeight);
    setText(*editor, {"still paints"});
    editor->invalidate(true);
    editor->update();
}

TEST_F(EditorTest, ReadOnlyGivesTheGreyCaretAndItsPointer) {
    const int before = editor->pointerShape;
    EXPECT_EQ(before, kit::cursor::ibeam);
    editor->setEditable(0);
    EXPECT_EQ(editor->pointerShape, qTextEditor::readOnlyPointer);
    EXPECT_EQ(editor->cursor(), qTextEditor::readOnlyPointer);
    ASSERT_TRUE(editor->caret);
    EXPECT_TRUE(editor->caret->isShown());
    editor->setEditable(1);
    EXPECT_EQ(editor->pointerShape, kit::cursor::ibeam);
    // The margin pointer over the left margin.
    editor->handleMouseMove({1, 20, 0, 0});
    EXPECT_EQ(editor->pointerShape, qTextEditor::marginPointerId);
    editor->handleMouseMove({editor->textLeft + 5, 20, 0, 0});
    EXPECT_EQ(editor->pointerShape, kit::cursor::ibeam);
}

}  // namespace
