// The text editor as a view: construction and its limits, colours, fonts and
// margins, painting by runs, the pointer shapes, and printing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/text/controlbytes.h"
#include "kit/draw/display.h"
#include "kit/fonts/font.h"
#include "kit/system/application.h"
#include "kit/window/caret.h"
#include "kit/window/cursor.h"
#include "texteditor.h"

qTextEditor::qTextEditor(kit::Window& parent, int maxLines, int maxLineLength, const kit::Font* font,
                         const kit::Font* font2, double leftFactor, double topFactor, int tabs)
    : qPane(parent), qTextStream(1, 1), leftMarginFactor(leftFactor), topMarginFactor(topFactor) {
    construct(maxLines, maxLineLength, font, font2, tabs);
}

void qTextEditor::construct(int maxLines, int maxLineLength, const kit::Font* givenFont, const kit::Font* givenFont2,
                            int tabs) {
    // Stays set until the last line of this method replaces it, so an early return leaves both
    // this bit and the reason in the status.
    editorStatus = editorstatus::constructing;
    if (maxLines < 0 || maxLineLength < 0) {
        editorStatus |= editorstatus::badLimits;
        return;
    }
    if (!scroller) {
        editorStatus |= editorstatus::noScroller;
        return;
    }
    undoRing.init(10);
    // A limit of 0 keeps the stream's own value, and larger requests are cut to the fixed limits.
    // The copies are taken afterwards, so they hold what is really in force.
    if (maxLines > 0) setMaxLines(std::min(maxLines, lineCountLimit));
    if (maxLineLength > 0) setMaxLineLength(std::min(maxLineLength, lineLimit));
    maxLinesCopy = maxLines_;
    maxLineLengthCopy = maxLineLength_;

    fontGiven = givenFont ? 1 : 0;
    if (givenFont) {
        font = givenFont;
    } else if (const kit::Font* fixed = kit::stockFont(kit::stock::systemFixedFont)) {
        // Without a given font the editor makes one of its own from the stock font's request and
        // owns it in ownFont_. A given font is held by pointer alone, so it must live as long as
        // the editor uses it.
        ownFont_ = kit::Font::create(fixed->request());
        font = ownFont_.get();
    }
    if (!font) {
        editorStatus |= editorstatus::noFont;
        return;
    }
    font2 = givenFont2 ? givenFont2 : font;

    // A tab width of 0 would divide by zero at the first tab.
    tabWidth = tabs > 0 ? tabs : 4;
    setPointer(kit::cursor::ibeam);
    setColours();
    setTextSelection(0, 0, 0, 0);
    // Called without fonts, this still measures the present ones, sets the margins and creates the
    // caret, so font, font2 and tabWidth must be set before it. The test below relies on that
    // caret.
    setFonts(nullptr, nullptr);
    if (!caret) {
        editorStatus |= editorstatus::noCaret;
        return;
    }
    // Drawing takes its blanks from this buffer and cuts its counts to the buffer's size.
    blankLine.assign(static_cast<std::size_t>(maxLineLengthCopy), ' ');
    editorStatus = qTextStream::status();
}

qTextEditor::~qTextEditor() {
    // Idle work stops first and the caret goes while its window still exists.
    setIdleTask(false);
    caret.reset();
    // No event may reach the editor while its parts go.
    destroyWindow();
}

void qTextEditor::setColours(const kit::Color* text, const kit::Color* kind2, const kit::Color* kind3,
                             const kit::Color* background, const kit::Color* selText, const kit::Color* selBack) {
    kit::Display& d = display();
    textColour = text ? *text : d.textColor();
    backColour = background ? *background : d.backgroundColor();
    // Without colours of its own the selection swaps text and background, so those two must be
    // settled first.
    selTextColour = selText ? *selText : backColour;
    selBackColour = selBack ? *selBack : textColour;
    // The default for a run kind changes to red when the background already has that colour, as
    // the run would be invisible otherwise.
    kind2Colour = kind2 ? *kind2 : (backColour == kit::rgb(0, 0, 128) ? kit::rgb(255, 0, 0) : kit::rgb(0, 0, 128));
    kind3Colour = kind3 ? *kind3 : (backColour == kit::rgb(0, 128, 0) ? kit::rgb(255, 0, 0) : kit::rgb(0, 128, 0));
    d.setTextColor(textColour);
    d.setBackgroundColor(backColour);
    setBackgroundColor(backColour);
    invalidate(true);
}

void qTextEditor::setFonts(const kit::Font* newFont, const kit::Font* newFont2) {
    int line, col;
    // Read before the fonts, and with them the view, change; placeCaret puts the caret back on
    // this line and column at the end.
    getCaretPosition(line, col);
    if (newFont) {
        // A second font that was the editor's own font follows it.
        if (font2 == font) font2 = newFont;
        // The editor's own font is released when a given one takes over. The comparison with font2
        // has to come before this, while font still holds the old pointer.
        if (!fontGiven) ownFont_.reset();
        font = newFont;
        fontGiven = 1;
    }
    if (newFont2) font2 = newFont2;

    kit::Display& d = display();
    d.pushFont(font2);
    const kit::TextMetrics m2 = d.textMetrics();
    d.popFont();
    d.pushFont(font);
    const kit::TextMetrics m = d.textMetrics();
    d.popFont();
    // At least 1, because pixel conversions divide by both sizes.
    lineHeight = std::max(m.height, 1);
    charWidth = std::max(m.averageWidth, 1);
    // Runs in both fonts share one grid of cells, so a second font with another height or average
    // width is not used.
    if (m2.height != m.height || m2.averageWidth != m.averageWidth) font2 = font;
    colourKind = 0;

    // A negative factor asks for the default margin, one character wide and a quarter line high.
    // Otherwise it is a multiple: 1.5 with a charWidth of 8 gives 12 pixels.
    textLeft = leftMarginFactor < 0 ? charWidth : static_cast<std::int32_t>(charWidth * leftMarginFactor);
    textTop = topMarginFactor < 0 ? lineHeight / 4 : static_cast<std::int32_t>(lineHeight * topMarginFactor);

    scroller->lineHeight = lineHeight;
    scroller->charWidth = charWidth;
    // The widest line: every column a TAB as wide as a tab stop.
    scroller->horzExtent = static_cast<std::int32_t>(
        std::min<long long>(static_cast<long long>(maxLineLengthCopy) * tabWidth, INT32_MAX - 3) + 3);
    scroller->leftMargin = textLeft;
    scroller->topMargin = textTop;
    scroller->updatePageSizes();
    // The cell size has changed, so the visible cells are counted anew before the caret is placed
    // among them.
    handleSize(nullptr);

    createCaret();
    placeCaret(line, col);
    showCaret();
    invalidate(true);
}

int qTextEditor::handleSize(const SizeEvent* event) {
    qPane::handleSize(event);
    // Without a window the area is empty.
    clientArea = exists() ? clientRect() : kit::Rect{};
    visibleCells = pixelRectToCells(clientArea);
    return 0;
}

int qTextEditor::handleFocus(bool gained) {
    const int result = qPane::handleFocus(gained);
    caretMoved();
    return result;
}

void qTextEditor::setEditable(int flag) {
    // Reduced to 0 or 1, so that any nonzero flag equals an editable state already set.
    flag = flag ? 1 : 0;
    if (flag == editable) return;
    editable = flag;
    if (!editable)
        setTextCursor(true);
    else
        setPointer(hasFocus ? kit::cursor::ibeam : kit::cursor::arrow);
    // The caret is told at its creation whether the text can be edited, so a change needs a new
    // one, which must then be moved to the old cell and shown.
    createCaret();
    setCaretCell(caretCol, caretRow);
    showCaret();
}

// --- painting ------------------------------------------------------------------------------

void qTextEditor::selectColourKind(kit::Display& d, int kind) {
    // Undoes just what the previous kind changed beyond the text colour: the font for kind 2, the
    // background for kind 4. This works while colourKind matches the state of the display, so draw
    // resets both together.
    if (kind == colourKind) return;
    if (colourKind == 2) d.replaceFont(font);
    if (colourKind == 4) d.setBackgroundColor(backColour);
    switch (kind) {
        case 2:
            d.replaceFont(font2);
            d.setTextColor(kind2Colour);
            break;
        case 3: d.setTextColor(kind3Colour); break;
        case 4:
            d.setTextColor(selTextColour);
            d.setBackgroundColor(selBackColour);
            break;
        default: d.setTextColor(textColour); break;
    }
    colourKind = kind;
}

void qTextEditor::draw(kit::Display& d) {
    const kit::Rect update = d.updateRect();
    if (update.isEmpty()) return;
    // Right and bottom are one past the last cell touched, so the differences below are counts.
    const kit::Rect cells = pixelRectToCells(update);
    const int firstLine = cells.top + scroller->topLine;
    const int endLine = cells.bottom + scroller->topLine;
    const int firstCol = cells.left + scroller->leftColumn;
    const int count = cells.right - cells.left;

    const int saved = d.saveState();
    d.pushBrush(kit::Brush::solid(backColour));
    d.pushFont(font);
    d.setBackgroundMode(kit::bkmode::opaque);
    d.setTextColor(textColour);
    d.setBackgroundColor(backColour);
    // The display has just been given the plain font and colours, which is what kind 0 stands for.
    colourKind = 0;
    kit::Point at{textLeft + cells.left * charWidth, textTop + cells.top * lineHeight};
    for (int line = firstLine; line < endLine; ++line) {
        kit::Point p = at;
        drawLine(d, displayToText(line), firstCol, count, p);
        at.y += lineHeight;
    }
    // Drops the font and colours set by the last run, so colourKind has to go back to 0 with them.
    d.restoreState(saved);
    colourKind = 0;

    if (hasFocus) {
        // A caret scrolled out of view lands on the nearest visible cell.
        const int col = std::clamp(cellOfColumn(caretTextLine, caretTextCol) - scroller->leftColumn,
                                   visibleCells.left, std::max(visibleCells.right - 1, visibleCells.left));
        const int row = std::clamp(textToDisplay(caretTextLine) - scroller->topLine, visibleCells.top,
                                   std::max(visibleCells.bottom - 1, visibleCells.top));
        setCaretCell(col, row);
    }
}

// firstCol and count are cells: the line is drawn from the cell firstCol,
// which may lie inside a TAB's gap.
void qTextEditor::drawLine(kit::Display& d, int line, int firstCol, int count, kit::Point& at) {
    d.fillRect({0, at.y, textLeft, at.y + lineHeight}, d.currentBrush());
    int left = count;
    int cell = 0;
    // cell receives the first cell of that character, which can lie before firstCol. From there on
    // it is the true cell of each run, as the tab stops need it.
    const int first = columnHoldingCell(line, firstCol, cell);
    if (left > 0 && beginLineRuns(line, first)) {
        bool selectionAhead = true;
        while (left > 0) {
            int kind = 0;
            int len = left;
            // Once no selection lies ahead on the line, the plain variant supplies the rest of the
            // runs.
            const char* run = selectionAhead ? nextRun(kind, len, selectionAhead) : nextPlainRun(kind, len);
            if (!run || len <= 0) break;
            selectColourKind(d, kind);
            const auto byte = static_cast<unsigned char>(run[0]);
            if (isControlByte(byte)) {
                // A run of its own, one byte: a TAB's gap shows blanks, any
                // other control byte '~'.
                drawSpecialChars(d, at.x, at.y, run, len);
                const int width = byte == '\t' ? nextTabStop(cell) - cell : 1;
                // A TAB cut by the left edge shows just its remaining cells. For a gap from cell 1
                // up to 4 and firstCol 2, the width is 3 and 2 are shown.
                const int shown = std::min(width - std::max(firstCol - cell, 0), left);
                if (byte == '\t')
                    d.textOut(at.x, at.y, blankLine.data(), std::min(shown, static_cast<int>(blankLine.size())));
                else
                    d.textOut(at.x, at.y, "~", 1);  // shownChar's mark
                // cell advances by the whole gap, while the pixel position and the cells left
                // advance by the part shown.
                cell += width;
                len = shown;
            } else {
                d.textOut(at.x, at.y, run, len);
                cell += len;
            }
            at.x += len * charWidth;
            left -= len;
        }
    }
    if (left <= 0) return;
    const int length = lineLength(line);
    int from, to;
    selectedColumns(line, from, to);
    // True when the selection goes past the last character and the line end is not scrolled out to
    // the left. An unselected line has to at 0 and fails the test.
    if (from <= length && length < to && firstCol <= cellOfColumn(line, length)) {
        selectColourKind(d, 4);
        drawSelectedLineEnd(d, at.x, at.y);
        at.x += charWidth;
        --left;
    }
    selectColourKind(d, 0);
    // The background mode is opaque, so these blanks also wipe what stood behind the end of the
    // line.
    d.textOut(at.x, at.y, blankLine.data(), std::min(left + 1, static_cast<int>(blankLine.size())));
}

void qTextEditor::drawSelectedLineEnd(kit::Display& d, int x, int y) { d.textOut(x, y, "\xAB", 1); }

// --- printing ------------------------------------------------------------------------------

void qTextEditor::setPrintRange(int selectionOnly, const char* title) {
    pageNumber = 1;
    if (selectionOnly) {
        pageFirstLine = selStartLine;
        // printEndLine is exclusive. A selection that ends at column 0 has nothing on its last
        // line, so that line is left out; otherwise the first and last lines print whole.
        printEndLine = selEndLine + (selEndCol > 0 ? 1 : 0);
    } else {
        pageFirstLine = 0;
        printEndLine = lineCount();
    }
    pageFirstColumn = 0;
    printTitle = title ? title : "";
    printTitle += "  ";
}

const kit::Font* qTextEditor::printFont(kit::Display& printer) {
    if (font) {
        // The editor's font at the same size on paper as on the screen.
        kit::FontRequest request = font->request();
        // The height grows with the resolution: 16 at 96 dots per inch becomes 100 at 600. The
        // clamp works for both signs of the height.
        const double scale = static_cast<double>(printer.dpiY()) / std::max(display().dpiY(), 1);
        request.height = static_cast<int>(std::clamp(std::lround(request.height * scale),
                                                     -static_cast<long>(kit::kMaxFontPixels),
                                                     static_cast<long>(kit::kMaxFontPixels)));
        // The printer font is kept between calls and made anew only when the request differs.
        if (!printFont_ || !(printFont_->request() == request)) printFont_ = kit::Font::create(request);
        if (printFont_) return printFont_.get();
    }
    return kit::stockFont(kit::stock::systemFixedFont, printer.dpiY());
}

// Needs the range from setPrintRange. Measures the printer font, derives the rows of a page and
// finds where the first page ends, all of which printPage and nextPage rely on.
int qTextEditor::printSetup(kit::Display& printer) {
    printingFont_ = printFont(printer);
    const kit::Font* f = printingFont_;
    if (f) printer.pushFont(f);
    const kit::Extent x = printer.textExtent("X", 1);
    printCharWidth = static_cast<std::int16_t>(std::clamp(x.cx, 1, 32767));
    // A tenth is added as space between rows, so a height of 50 gives 55. The lower bound of 1
    // keeps the divisions by this height valid.
    printLineHeight = static_cast<std::int16_t>(std::clamp(x.cy * 11 / 10, 1, 32767));
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // Measured once for each byte value, so printRow can find row breaks without a printer at
        // hand.
        printAdvance_[static_cast<std::size_t>(byte)] = std::max(printer.textExtent(&c, 1).cx, 0);
    }
    if (f) printer.popFont();
    printWidth_ = printer.size().cx;
    // A page too small for the header and one row still takes one row, so
    // the pages always advance.
    const int rows = std::max(printer.size().cy / printLineHeight, 3);
    // Two rows go to the header. A page 3300 high with rows of 55 has 60 rows, of which 58 hold
    // text.
    linesPerPage = rows - 2;
    pageFirstColumn = 0;
    pageEndLine = pageFirstLine;
    pageEndColumn = 0;
    skipPrintedRows(pageEndLine, pageEndColumn, linesPerPage);
    return 1;
}

// Prints one row of a line from col and returns the column where the next row starts. With a null
// printer it just measures, and both uses take the same path, so the page ends found in advance
// match what is printed.
int qTextEditor::printRow(int line, int col, kit::Display* printer, int y) {
    const int length = lineLength(line);
    const char* text = length > 0 ? textAt(line, 0) : nullptr;
    // An empty line still uses up a row, and the result is at least the line's length, so
    // stepPastRow goes on to the next line.
    if (!text || col >= length) return std::max(col, length);
    // x is the row's width so far; a run of bytes between TABs prints in
    // one call from runX.
    const int rowCell = cellOfColumn(line, col);
    int cell = rowCell;
    long long x = 0;
    long long runX = 0;
    int runStart = col;
    const auto flush = [&](int end) {
        if (!printer || end <= runStart) return;
        printRun_.assign(text + runStart, static_cast<std::size_t>(end - runStart));
        // The widths are measured on the same shown characters, so text and row breaks agree.
        for (char& c : printRun_) c = shownChar(c);
        printer->textOut(static_cast<int>(runX), y, printRun_.data(), end - runStart);
    };
    int end = col;
    for (; end < length; ++end) {
        const char c = text[end];
        long long advance;
        int next;
        if (c == '\t') {
            // The TAB's tab stop, at its cells' place on the row (the text
            // before it may print narrower or wider than its cells).
            next = nextTabStop(cell);
            while (static_cast<long long>(next - rowCell) * printCharWidth <= x) next = nextTabStop(next);
            advance = static_cast<long long>(next - rowCell) * printCharWidth - x;
        } else {
            next = cell + 1;
            advance = printAdvance_[static_cast<unsigned char>(shownChar(c))];
        }
        // One character at least on every row, however narrow the page.
        if (end > col && x + advance > printWidth_) break;
        if (c == '\t') {
            // The text before the TAB is printed, and the next run starts behind it at the tab
            // stop.
            flush(end);
            runStart = end + 1;
            runX = x + advance;
        }
        x += advance;
        cell = next;
    }
    flush(end);
    return end;
}

void qTextEditor::stepPastRow(int& line, int& col, int end) {
    if (end >= lineLength(line)) {
        ++line;
        col = 0;
    } else {
        col = end;
    }
}

void qTextEditor::skipPrintedRows(int& line, int& col, int rows) {
    // Walks over rows without printing them. The count of rows ends the walk or the end of the
    // print range, whichever comes first.
    for (; rows > 0 && line < printEndLine; --rows) stepPastRow(line, col, printRow(line, col, nullptr, 0));
}

int qTextEditor::printPage(kit::Display& printer) {
    const kit::Rect area = printer.updateRect();
    if (area.isEmpty()) return 1;
    const kit::Font* f = printingFont_;
    if (f) printer.pushFont(f);
    const int topRow = area.top / printLineHeight;
    const int bottomRow = area.bottom / printLineHeight;
    // The header belongs to row 0, so bands that start lower down leave it out.
    if (topRow == 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", pageNumber);
        const qString header = printTitle + number;
        const int width = printer.size().cx;
        const kit::Extent e = printer.textExtent(header.data(), static_cast<int>(header.size()));
        printer.textOut(width - e.cx, 0, header.data(), static_cast<int>(header.size()));
        printer.moveTo(0, printLineHeight - 1);
        printer.lineTo(width, printLineHeight - 1);
    }
    // The page's rows follow the header's two; a band prints those it
    // reaches into.
    const int startRow = std::max(topRow, 2);
    const int lastRow = std::min(bottomRow, linesPerPage + 1);
    int line = pageFirstLine, col = pageFirstColumn;
    // The walk begins at the page's first row even when the band starts lower, because a wrapped
    // row's start is known only from the rows before it. Rows above the band get a null printer
    // and are just measured.
    for (int row = 2; row <= lastRow && line < printEndLine; ++row) {
        const int y = row * printLineHeight + printLineHeight / 10;
        stepPastRow(line, col, printRow(line, col, row >= startRow ? &printer : nullptr, y));
    }
    if (f) printer.popFont();
    return 1;
}

int qTextEditor::nextPage() {
    ++pageNumber;
    // The old end becomes the new start, in line and column, so a line broken across pages goes on
    // where it stopped. The new end is measured from there, and 0 tells the caller that no text is
    // left.
    pageFirstLine = pageEndLine;
    pageFirstColumn = pageEndColumn;
    skipPrintedRows(pageEndLine, pageEndColumn, linesPerPage);
    return pageFirstLine < printEndLine ? 1 : 0;
}
