// Painting: the calls a line is painted with (on a recording display), the
// rectangles a changing selection repaints, and the pixels of the editor's
// own pane: text, inverse-video selection, margins and the caret.
#include <QImage>
#include <QWidget>

#include <cstdio>

#include "editor_fixture.h"
#include "kit/draw/display.h"
#include "kit/draw/recording_display.h"
#include "kit/fonts/font.h"
#include "kit/qt/window/windows.h"
#include "kit/system/clock.h"
#include "kit/window/caret.h"

namespace {

using namespace edtest;

std::string hex(kit::Color c) {
    char s[8];
    std::snprintf(s, sizeof s, "%06x", static_cast<unsigned>(c));
    return s;
}

class EditorPaint : public EditorTest {
protected:
    // The log of painting one row of the view on a recording display, the
    // font lines left out (they name the installed face).
    std::vector<std::string> paintRow(int row) { return paintRowLog(*editor, row); }
    std::string text(int col, int row, const std::string& s) {
        return "text " + std::to_string(editor->textLeft + col * editor->charWidth) + " " +
               std::to_string(editor->textTop + row * editor->lineHeight) + " \"" + s + "\"";
    }
    // The blanks that pad a row from a column to the end of the view.
    std::string padding(int col, int row) {
        const int cols = editor->pixelRectToCells(editor->clientArea).right;
        return text(col, row, std::string(cols - col + 1, ' '));
    }
    std::vector<std::string> head(int row) {
        const int y = editor->textTop + row * editor->lineHeight;
        return {"save",
                "brush push solid " + hex(editor->backColour),
                "bkmode 2",
                "textcolor " + hex(editor->textColour),
                "bkcolor " + hex(editor->backColour),
                "fillrect 0 " + std::to_string(y) + " " + std::to_string(editor->textLeft) + " " +
                    std::to_string(y + editor->lineHeight) + " solid " + hex(editor->backColour)};
    }
    std::vector<std::string> selectedColours() {
        return {"textcolor " + hex(editor->selTextColour), "bkcolor " + hex(editor->selBackColour)};
    }
    std::vector<std::string> plainColours() {
        return {"bkcolor " + hex(editor->backColour), "textcolor " + hex(editor->textColour)};
    }
    static std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
        return all;
    }
};

TEST_F(EditorPaint, TheDefaultColoursAreInverseVideo) {
    EXPECT_EQ(editor->selTextColour, editor->backColour);
    EXPECT_EQ(editor->selBackColour, editor->textColour);
    EXPECT_EQ(editor->kind2Colour, kit::rgb(0, 0, 128));
    EXPECT_EQ(editor->kind3Colour, kit::rgb(0, 128, 0));
    EXPECT_EQ(editor->textLeft, editor->charWidth);
    EXPECT_EQ(editor->textTop, editor->lineHeight / 4);
}

TEST_F(EditorPaint, ASelectedLinePaintsInRunsOfItsColourKinds) {
    setText(*editor, {"abcdef gh"});
    run("click(2,0) S-<Right> S-<Right>");
    const auto expected = join({head(0),
                                {text(0, 0, "ab")},
                                selectedColours(),
                                {text(2, 0, "cd")},
                                plainColours(),
                                {text(4, 0, "ef "), text(7, 0, "gh"), padding(9, 0), "restore 1"}});
    EXPECT_EQ(paintRow(0), expected);
}

// A TAB shows as blanks up to its tab stop (every 4 cells), selected like
// any character, and from the cell where the view starts when that lies in
// its gap; any other control byte shows as '~'.
TEST_F(EditorPaint, ATabShowsAsTheGapToItsTabStop) {
    setText(*editor, {"col1\tcol2\tcol3", "1.5\t\t333.125", "a\x01z"});
    const std::string gap = "    ";
    EXPECT_EQ(paintRow(0), join({head(0),
                                 {text(0, 0, "col1"), text(4, 0, gap), text(8, 0, "col2"), text(12, 0, gap),
                                  text(16, 0, "col3"), padding(20, 0), "restore 1"}}));
    EXPECT_EQ(paintRow(1), join({head(1),
                                 {text(0, 1, "1."), text(2, 1, "5"), text(3, 1, " "), text(4, 1, gap),
                                  text(8, 1, "333."), text(12, 1, "125"), padding(15, 1), "restore 1"}}));
    EXPECT_EQ(paintRow(2), join({head(2), {text(0, 2, "a"), text(1, 2, "~"), text(2, 2, "z"), padding(3, 2),
                                           "restore 1"}}));
    run("click(4,0) S-<Right>");
    EXPECT_EQ(paintRow(0), join({head(0), {text(0, 0, "col1")}, selectedColours(), {text(4, 0, gap)},
                                 plainColours(),
                                 {text(8, 0, "col2"), text(12, 0, gap), text(16, 0, "col3"), padding(20, 0),
                                  "restore 1"}}));
    run("<Left>");
    editor->paneScroller().scrollHorzTo(6);
    EXPECT_EQ(paintRow(0), join({head(0), {text(0, 0, "  "), text(2, 0, "col2"), text(6, 0, gap),
                                           text(10, 0, "col3"), padding(14, 0), "restore 1"}}));
}

TEST_F(EditorPaint, AFullySelectedLineEndsInTheLineEndMark) {
    setText(*editor, {"abc", "de", "f"});
    run("click(0,0) S-<Down> S-<Down>");
    EXPECT_EQ(paintRow(0), join({head(0), selectedColours(), {text(0, 0, "abc"), text(3, 0, "\\xAB")},
                                 plainColours(), {padding(4, 0), "restore 1"}}));
    // The last line of the selection: nothing of it selected (the end is
    // column 0).
    EXPECT_EQ(paintRow(2), join({head(2), {text(0, 2, "f"), padding(1, 2), "restore 1"}}));
    // Beyond the text only the margin and the blanks.
    EXPECT_EQ(paintRow(5), join({head(5), {padding(0, 5), "restore 1"}}));
}

TEST_F(EditorPaint, ExtendingTheSelectionRepaintsTheSweptBand) {
    setText(*editor, {"abcdef", "ghijkl", "mnopqr"});
    run("click(2,0)");
    editor->painted.clear();
    run("S-<Right>");
    ASSERT_FALSE(editor->painted.empty());
    const int cw = editor->charWidth, lh = editor->lineHeight;
    const int L = editor->textLeft, T = editor->textTop;
    // From the old to the new moving end, one pixel wider on the left.
    EXPECT_EQ(editor->painted[0], (kit::Rect{L + 2 * cw - 1, T, L + 4 * cw, T + lh}));
    editor->painted.clear();
    run("S-<Down>");
    ASSERT_FALSE(editor->painted.empty());
    // Two rows: the whole width.
    EXPECT_EQ(editor->painted[0], (kit::Rect{0, T, editor->clientArea.right, T + 2 * lh}));
    editor->painted.clear();
    run("<Left>");  // the selection goes: its rows are repainted
    ASSERT_FALSE(editor->painted.empty());
    EXPECT_EQ(editor->painted[0], (kit::Rect{0, T, editor->clientArea.right, T + 2 * lh}));
}

// The pixels of the editor's own pane (a raster picture) and what the
// window shows with the caret.
class EditorPixels : public EditorPaint {
protected:
    void SetUp() override {
        previousClock = kit::setClock(&clock);
        EditorPaint::SetUp();
    }
    void TearDown() override {
        EditorPaint::TearDown();
        kit::setClock(previousClock);
    }
    kit::Color pixel(int x, int y) {
        kit::Color c = 0;
        EXPECT_TRUE(editor->display().pixel(x, y, &c)) << x << "," << y;
        return c;
    }
    // The pixels of a cell: how many are exactly the background, and how
    // many lie on the ink's side of middle grey (glyphs are antialiased).
    std::pair<int, int> cellCount(int col, int row, kit::Color background, kit::Color ink) {
        const auto light = [](kit::Color c) { return kit::redOf(c) + kit::greenOf(c) + kit::blueOf(c) >= 384; };
        int bg = 0, fg = 0;
        const int x0 = editor->textLeft + col * editor->charWidth;
        const int y0 = editor->textTop + row * editor->lineHeight;
        for (int y = y0; y < y0 + editor->lineHeight; ++y)
            for (int x = x0; x < x0 + editor->charWidth; ++x) {
                const kit::Color c = pixel(x, y);
                bg += c == background;
                fg += c != background && light(c) == light(ink);
            }
        return {bg, fg};
    }
    QImage shown() {
        return editor->state().client->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage picture() {
        QImage image(editor->clientArea.right, editor->clientArea.bottom, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | pixel(x, y));
        return image;
    }

    kit::ManualClock clock;
    kit::Clock* previousClock = nullptr;
};

TEST_F(EditorPixels, TextSelectionMarginsAndCaret) {
    ASSERT_EQ(editor->font->matchedFace(), "Liberation Mono");
    const kit::Color white = editor->backColour, black = editor->textColour;
    ASSERT_EQ(white, 0xFFFFFFu);
    ASSERT_EQ(black, 0x000000u);
    setText(*editor, {"ab   xcd", "efgh", "  ij"});
    run("click(3,0) S-click(1,2)");
    editor->update();
    const int cells = editor->charWidth * editor->lineHeight;
    // Blanks: selected ones all black, others all white.
    EXPECT_EQ(cellCount(2, 0, white, black).first, cells);
    EXPECT_EQ(cellCount(3, 0, black, white).first, cells);
    EXPECT_EQ(cellCount(4, 0, black, white).first, cells);
    // A selected letter: light ink on black; a plain one dark ink on white.
    auto [bgX, inkX] = cellCount(5, 0, black, white);
    EXPECT_GT(inkX, 4);
    EXPECT_GT(bgX, cells / 2);
    auto [bgA, inkA] = cellCount(0, 0, white, black);
    EXPECT_GT(inkA, 4);
    EXPECT_GT(bgA, cells / 2);
    // The line-end mark of the fully selected line 1, and the blank after it.
    auto [bgMark, inkMark] = cellCount(4, 1, black, white);
    EXPECT_GT(inkMark, 2);
    EXPECT_GT(bgMark, cells / 2);
    EXPECT_EQ(cellCount(5, 1, white, black).first, cells);
    // Line 2: column 0 selected, column 1 not.
    EXPECT_EQ(cellCount(0, 2, black, white).first, cells);
    EXPECT_EQ(cellCount(1, 2, white, black).first, cells);

    // The margins: one character width on the left, a quarter line on top,
    // in the background colour.
    for (int y = 0; y < editor->clientArea.bottom; ++y)
        for (int x = 0; x < editor->textLeft; ++x) ASSERT_EQ(pixel(x, y), white) << x << "," << y;
    for (int y = 0; y < editor->textTop; ++y)
        for (int x = 0; x < editor->clientArea.right; ++x) ASSERT_EQ(pixel(x, y), white) << x << "," << y;

    // The caret: a column 2 pixels wide and a line high, inverted where it
    // stands, never in the picture.
    run("click(2,1)");
    editor->update();
    ASSERT_TRUE(editor->caret);
    ASSERT_TRUE(editor->caret->isSeen());
    const QImage still = picture();
    const QImage withCaret = shown();
    const int cx = editor->textLeft + 2 * editor->charWidth;
    const int cy = editor->textTop + editor->lineHeight;
    EXPECT_EQ(editor->caret->position(), (kit::Point{cx, cy}));
    for (int y = 0; y < still.height(); ++y)
        for (int x = 0; x < still.width(); ++x) {
            const bool under = x >= cx && x < cx + 2 && y >= cy && y < cy + editor->lineHeight;
            const QRgb expected = under ? (still.pixel(x, y) ^ 0xFFFFFFu) : still.pixel(x, y);
            ASSERT_EQ(withCaret.pixel(x, y), expected) << x << "," << y;
        }
    editor->hideCaret();
    EXPECT_EQ(shown(), still);
    editor->showCaret();

    // Read-only: the grey caret inverts every other pixel.
    editor->setEditable(0);
    editor->update();
    ASSERT_TRUE(editor->caret->isSeen());
    const QImage grey = shown();
    for (int y = cy; y < cy + editor->lineHeight; ++y)
        for (int x = cx; x < cx + 2; ++x) {
            const QRgb base = still.pixel(x, y);
            EXPECT_EQ(grey.pixel(x, y), (x + y) % 2 == 0 ? (base ^ 0xFFFFFFu) : base) << x << "," << y;
        }
}

}  // namespace
