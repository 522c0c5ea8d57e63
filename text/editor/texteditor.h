// The plain-text editor pane: a scrolling pane that is at the same time a
// line store. Its text is a sequence of lines of single-byte characters;
// positions are (line, column), 0-based, and the caret may stand beyond the
// end of a line (virtual space up to the line length limit) and on the line
// just after the last one.
//
// The editor groups the store's recorded operations into user steps with a
// ring of undo steps (kept in lock-step with the store's groups), keeps a
// selection, a caret and a view, paints its lines in runs of one colour,
// takes keys, characters and the mouse, searches and replaces, and prints.
// The input-file editor derives from it and overrides the virtual
// operations, which keep the order of the design's slots.
//
// Display lines and text lines are the same: no line is ever folded away,
// so the conversions between them are identities. Columns are not cells: a
// TAB byte is one column (the caret and the selection move over it as one
// character) and takes the cells up to the next tab stop, every other byte
// one cell; past a line's end (virtual space) a column is a cell. The
// caret's cell, the scroll position, painting, hit-testing and printing
// count cells; positions in the text (the caret's, the selection's, the
// undo steps') count columns.
//
// Everything runs on the kit's event loop: the editor's idle task carries
// the automatic scrolling of a drag selection and the steps of Replace All.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/text/qstring.h"
#include "kit/draw/display_types.h"
#include "kit/print/print_job.h"
#include "kit/system/idle_tasks.h"
#include "kit/window/input.h"
#include "pane.h"
#include "text/store/charclass.h"
#include "text/store/lineruns.h"
#include "text/store/textstream.h"
#include "textsearch.h"
#include "undoring.h"

namespace kit {
class Caret;
class Display;
class Font;
}  // namespace kit

// Bits of the editor's status word after construction (0: usable).
namespace editorstatus {
constexpr std::uint32_t badLimits = 1;
constexpr std::uint32_t noScroller = 2;
constexpr std::uint32_t noFont = 16;
constexpr std::uint32_t noCaret = 32;
constexpr std::uint32_t constructing = 8192;
}  // namespace editorstatus

// Character codes that typeCharAt understands beyond the text bytes.
namespace editchar {
constexpr int backspace = 8;
constexpr int tab = 9;
constexpr int newLine = 10;
constexpr int nextLine = 13;
constexpr int deleteForward = 14;
}  // namespace editchar

class qTextEditor : public qPane, public qTextStream {
public:
    // The program name that captions the editor's messages.
    static constexpr const char* messageCaption = "Pelmor";
    // The pointers of the read-only editor and of the left margin.
    static constexpr int readOnlyPointer = 5103;
    static constexpr int marginPointerId = 5201;

    // maxLines, maxLineLength: 0 for the store's limits, negative refused
    // (status 1). A null font: the editor makes its own on the stock
    // fixed-pitch font; a null font2 is the font. Negative margin factors
    // give the default margins (one character width, a quarter line), a
    // negative tab width 4.
    qTextEditor(kit::Window& parent, int maxLines, int maxLineLength, const kit::Font* font = nullptr,
                const kit::Font* font2 = nullptr, double leftMarginFactor = -1, double topMarginFactor = -1,
                int tabWidth = -1);
    ~qTextEditor() override;

    // Null colours are the defaults (the only ones the system uses): the
    // display's text and background colours, inverse video for the
    // selection, dark blue and dark green for kinds 2 and 3.
    void setColours(const kit::Color* text = nullptr, const kit::Color* kind2 = nullptr,
                    const kit::Color* kind3 = nullptr, const kit::Color* background = nullptr,
                    const kit::Color* selText = nullptr, const kit::Color* selBack = nullptr);
    void setEditable(int flag);
    int isEditable() const { return editable; }
    // The text is back at the state it was loaded, cleared or saved in.
    int isModified() const;
    // The text was saved: it is not modified any more. Only its saver calls
    // this, once the file holds the text: writing it out (saveText) marks
    // nothing, as the bytes written may never take the file's name.
    void noteTextSaved();

    // Printing, in this order: setPrintRange, printSetup, then printPage and
    // nextPage for each page while nextPage answers 1. The text prints in
    // the editor's own font made for the printer, whatever font the printer
    // holds from an earlier job; a line wider than the printable width goes
    // on over the following rows, so that every character reaches the paper
    // and the pages hold rows, not lines. A TAB takes its cells up to the
    // tab stop, as on the screen: the columns stand at the same stops.
    void setPrintRange(int selectionOnly, const char* title);
    // The three print operations as a print job calls them.
    kit::Printable& printable() { return printable_; }

    // --- the pane's slots ------------------------------------------------------
    int handleSize(const SizeEvent* event) override;
    bool handleMouseDown(const kit::MouseEvent& event) override;
    int handleFocus(bool gained) override;
    virtual bool handleMouseMove(const kit::MouseEvent& event);
    virtual bool handleMouseUp(const kit::MouseEvent& event);
    // A mouse-button down; `doubleClick` for the second click of a double
    // click.
    virtual bool handleMouseDown(const kit::MouseEvent& event, bool doubleClick);
    virtual bool handleChar(const kit::CharEvent& event);
    // Paints the display's update rectangle.
    void draw(kit::Display& display) override;
    virtual int printSetup(kit::Display& printer);
    virtual int printPage(kit::Display& printer);
    virtual int nextPage();

    // --- the editor's slots (37-88) ----------------------------------------------
    virtual int getInsertMode();                                                  // 37
    virtual void setInsertMode(int on);                                           // 38
    virtual void undoStateChanged() {}                                            // 39
    virtual void selectionChanged() {}                                            // 40
    virtual void clickPastLineEnd() {}                                            // 41
    virtual void clickInMargin() {}                                               // 42
    virtual void caretMoved() {}                                                  // 43
    virtual int lineStartColumn(int line);                                        // 44
    // No block can be folded anywhere: the length is 0.
    virtual void blockLength(int line, int& length);                             // 45
    virtual int hook46() { return 0; }                                           // 46
    virtual void drawSpecialChars(kit::Display& display, int x, int y, const char* text, int count) {}  // 47
    virtual void drawSelectedLineEnd(kit::Display& display, int x, int y);       // 48
    virtual void selectedColumns(int textLine, int& from, int& to);              // 50
    virtual int typeChar(int c);                                                 // 51
    virtual bool keyDown(const kit::KeyEvent& event) override;                   // 52
    virtual void drawLine(kit::Display& display, int line, int firstCol, int count, kit::Point& at);  // 53
    std::uint32_t status() override;                                             // 54
    // No fold exists, so no fold moves when lines come and go.
    virtual void shiftFoldsOnInsert(int line) {}                                 // 55
    virtual void shiftFoldsOnDelete(int line) {}                                 // 56
    virtual void shiftFoldsOnRestore(int line) {}                                // 57
    void noteLineInserted(int line) override;                                    // 58
    void noteLineDeleting(int line) override;                                    // 59
    int canUndo() override;                                                      // 60
    int canRedo() override;                                                      // 61
    int reportLineTooLong() override;                                            // 62
    int reportTooManyLines() override;                                           // 63
    int reportOutOfMemory() override;                                            // 64
    virtual int isWordChar(unsigned char c);                                     // 65
    virtual int isOperatorChar(unsigned char c);                                 // 66
    virtual int colourHook67(const char*, int) { return 0; }                     // 67
    virtual int colourHook68(const char*, int) { return 0; }                     // 68
    virtual int colourHook69(const char*, int) { return 0; }                     // 69
    virtual int colourHook70(const char*, int) { return 0; }                     // 70
    virtual void setTextSelection(int startCol, int startLine, int endCol, int endLine);  // 71
    virtual void removeSelectedText();                                           // 72
    int insertLine(int line, const char* text, int len) override;                // 73
    int insertLineAfter(int line, const char* text, int len) override;           // 74
    void deleteLine(int line) override;                                          // 75
    virtual int backspaceAt(int& line, int& col);                                // 76
    virtual int splitLineAt(int& line, int& col);                                // 77
    virtual int typeCharAt(int& line, int& col, int c);                          // 78
    // Finds the text from the caret and selects it. `avoid` (screen pixels,
    // or null) is a rectangle the hit is scrolled out from under.
    virtual int find(const char* text, int wholeWord, int matchCase, int up, const kit::Rect* avoid);  // 79
    virtual int startReplaceAll(const char* findText, const char* replaceText, int wholeWord, int matchCase,
                                int up);                                         // 80
    virtual void replaceSelection(const char* text);                             // 81
    int undo() override;                                                         // 82
    int redo() override;                                                         // 83
    virtual void deleteSelection();                                              // 84
    virtual void goToTop();                                                      // 85
    virtual void goToEnd();                                                      // 86
    void clearAll() override;                                                    // 87
    virtual void setFonts(const kit::Font* font, const kit::Font* font2);        // 88

    // --- editing (not virtual) ------------------------------------------------------
    void deleteCurrentLine();
    void selectAll();
    void goToLine(int line);
    // 1 when a selection was cleared.
    int clearSelection();
    void getCaretPosition(int& line, int& col);
    // Puts the caret at (line, col), scrolling it into view.
    void placeCaret(int line, int col);
    // Gives the scroller the line count; answers the lines added (negative
    // when removed).
    int syncLineCount();
    bool hasSelection() const { return selStartLine != selEndLine || selStartCol != selEndCol; }

    // --- undo steps -------------------------------------------------------------------
    void newUndoStep(int lineBefore, int colBefore, int lineAfter, int colAfter);
    void updateUndoStep(int lineBefore, int colBefore, int lineAfter, int colAfter);
    void beginUndoStep();
    void noteTypedEdit(int line, int col, int key);
    qUndoRing& undoSteps() { return undoRing; }

    // --- selection and caret ---------------------------------------------------------
    void selectDisplayRange(int startCol, int startLine, int endCol, int endLine);
    void clampCell(kit::Point& cell);
    void extendSelectionToCaret();
    void createCaret();
    void showCaret();
    void hideCaret();
    void setCaretCell(int cellCol, int cellRow);
    void ensureCaretVisible();
    void setTextCursor(bool apply);
    void beginCaretMove();
    void endCaretMove();
    void autoScrollStep();

    // Caret moves (the movement keys).
    void caretToTextStart();
    void caretToTextEnd();
    void pageUp();
    void pageDown();
    void caretToLineStart();
    void caretToLineEnd();
    void caretUp();
    void caretDown();
    void viewLineUp();
    void viewLineDown();
    void viewColumnLeft();
    void viewColumnRight();
    void caretLeft();
    void caretRight();
    void caretWordLeft();
    void caretWordRight();

    // --- coordinates ---------------------------------------------------------------------
    int pixelToColumn(int x) const;
    int pixelToRow(int y) const;
    kit::Point pixelToNearestCell(kit::Point p) const;
    kit::Point pixelToCell(kit::Point p) const;
    kit::Rect pixelRectToCells(kit::Rect r) const;
    kit::Point cellToPixel(kit::Point cell) const;
    kit::Rect cellRectToPixels(kit::Rect r) const;
    int displayToText(int displayLine) const { return displayLine; }
    int textToDisplay(int textLine) const { return textLine; }
    // The first cell past a cell's tab stop.
    int nextTabStop(int cell) const { return tabWidth * (cell / tabWidth + 1); }
    // The cell of a column of the line, counted from the line's start.
    int cellOfColumn(int line, int col);
    // The column at a cell of the line: a cell inside a TAB's gap goes to
    // the nearer edge of the gap (its start on a tie).
    int columnOfCell(int line, int cell);
    // The column whose cells hold the cell, and its first cell.
    int columnHoldingCell(int line, int cell, int& firstCell);

    // --- repainting (without erasing, then at once) ---------------------------------
    void invalidateRow(int row);
    void invalidateRows(int row, int count);
    void invalidateFromRow(int row);

    // --- search, word moves, runs ------------------------------------------------------
    int findText(const char* text, int wholeWord, int matchCase, int up, int& line, int& col);
    void replaceAllStep();
    int nextWordStart(int line, int& col);
    int prevWordStart(int line, int& col);
    int beginLineRuns(int line, int startCol);
    const char* nextRun(int& kind, int& len, bool& selectionAhead);
    const char* nextPlainRun(int& kind, int& len);

    // --- the idle task ----------------------------------------------------------------------
    void setIdleTask(bool on);

    // --- state -----------------------------------------------------------------------------
    std::uint32_t editorStatus = editorstatus::constructing;
    int pointerShape = 0;
    int insertMode = 1;
    int idleTaskSet = 0;
    int editable = 1;
    int marginPointer = 1;
    int busy = 0;
    std::int32_t lineHeight = 1;
    std::int32_t charWidth = 1;
    int colourKind = 0;

    std::uint32_t caretWanted = 1;
    std::uint32_t caretShown = 0;
    std::unique_ptr<kit::Caret> caret;
    int selStartLine = 0, selStartCol = 0, selEndLine = 0, selEndCol = 0;
    int dispStartLine = 0, dispStartCol = 0, dispEndLine = 0, dispEndCol = 0;
    std::uint32_t caretAfterAnchor = 1;
    std::uint32_t caretWasAfterAnchor = 1;
    int extending = 0;
    int caretCol = 0, caretRow = 0, caretTextCol = 0, caretTextLine = 0;
    kit::Rect clientArea;
    // First column, first row, end column and end row (exclusive) of the
    // cells the client area covers, partly covered ones included.
    kit::Rect visibleCells;
    std::uint32_t lastWasDelete = 0;
    int dragging = 0;
    int autoScroll = 0, autoScrollH = 0, autoScrollV = 0;
    qUndoRing undoRing;

    std::int32_t maxLinesCopy = 0;
    std::int32_t maxLineLengthCopy = 0;
    int fontGiven = 0;
    const kit::Font* font = nullptr;
    const kit::Font* font2 = nullptr;
    kit::Color textColour = 0, kind2Colour = 0, kind3Colour = 0, backColour = 0xFFFFFF;
    kit::Color selTextColour = 0xFFFFFF, selBackColour = 0;
    std::int32_t textLeft = 0, textTop = 0;
    double leftMarginFactor = -1, topMarginFactor = -1;
    std::int32_t tabWidth = 4;
    qString blankLine;

    // Replace All.
    std::uint32_t replaceAllActive = 0;
    qString searchText, replaceText;
    std::uint32_t wholeWord = 0, matchCase = 0, searchUp = 0;
    int searchLine = 0, searchCol = 0;
    int nextProgressLine = 0, progressStep = 1;
    int replaceStartLine = 0, replaceStartCol = 0;

    // Printing. A page starts and ends at a line and a column; the column is
    // 0 unless a line wider than the page goes on from one page to the next.
    // linesPerPage counts printed rows.
    qString printTitle;
    int pageNumber = 1, pageFirstLine = 0, pageEndLine = 0, printEndLine = 0, linesPerPage = 0;
    int pageFirstColumn = 0, pageEndColumn = 0;
    std::int16_t printCharWidth = 1, printLineHeight = 1;

private:
    class PrintOps : public kit::Printable {
    public:
        explicit PrintOps(qTextEditor& e) : e_(e) {}
        bool printSetup(kit::Display& printer) override { return e_.printSetup(printer) != 0; }
        bool printPage(kit::Display& printer) override { return e_.printPage(printer) != 0; }
        bool nextPage() override { return e_.nextPage() != 0; }

    private:
        qTextEditor& e_;
    };
    PrintOps printable_{*this};

protected:
    bool mouseMove(const kit::MouseEvent& e) override { return handleMouseMove(e); }
    bool mouseUp(const kit::MouseEvent& e) override { return handleMouseUp(e); }
    bool mouseDoubleClick(const kit::MouseEvent& e) override { return handleMouseDown(e, true); }
    bool character(const kit::CharEvent& e) override { return handleChar(e); }
    void captureLost() override;

private:
    // The editor's own character classes, read through its slots 65 and 66.
    class Classes : public qCharClasses {
    public:
        explicit Classes(qTextEditor& editor) : editor_(editor) {}
        int isWordChar(unsigned char c) const override { return editor_.isWordChar(c); }
        int isOperatorChar(unsigned char c) const override { return editor_.isOperatorChar(c); }

    private:
        qTextEditor& editor_;
    };

    void construct(int maxLines, int maxLineLength, const kit::Font* font, const kit::Font* font2, int tabWidth);
    // Selects a colour kind on the display (only when it changes).
    void selectColourKind(kit::Display& display, int kind);
    void setPointer(int id);
    void choosePointer(int x);
    // Selects the range from the anchor to the caret position (text
    // coordinates), the caret at (caretLine, caretCol).
    void selectFromAnchor(int anchorLine, int anchorCol, int caretLine, int caretColumn);
    // Drops the whole undo history (the ring and the store's records).
    void dropUndoHistory();
    void scrollViewTo(int topLine, int leftColumn);
    // A caret move: the selection is cleared or anchored first and extended
    // after; the move gets the caret's position.
    template <class Move>
    void caretMove(Move&& move) {
        beginCaretMove();
        int line, col;
        getCaretPosition(line, col);
        move(line, col);
        endCaretMove();
    }
    // Undo (forward false) or redo one step of the ring from the caret at
    // (line, col): the step is replayed when the caret is at its end (its
    // start for redo), else the caret and view are brought there.
    int stepThroughRing(bool forward, int line, int col);
    int idleStep();
    // The cell the mouse is over: the nearest cell boundary across, the
    // cell containing the point down.
    kit::Point mouseCell(const kit::MouseEvent& e) const;
    void marginClick(int line, int col, bool rightButton);
    // A left button-down in the text area: starts a drag selection.
    void clickInText(const kit::MouseEvent& e, bool doubleClick);
    // An empty selection at the caret: the anchor of an extension.
    void anchorAtCaret();

    // The printer's font for the editor's font, made at printSetup: the
    // job prints in it whatever the printer held before.
    const kit::Font* printFont(kit::Display& printer);
    // The printed row that starts at column `col` of the line: the
    // characters from col on as far as the printable width allows (one at
    // least), a TAB taking its cells up to its tab stop and every other
    // control byte printing as '~', as the screen shows them. Prints the row
    // at y on the printer, or only measures it when there is none. Answers
    // the column where the row ends (past its last character).
    int printRow(int line, int col, kit::Display* printer, int y);
    // Moves (line, col) past the printed row that ends at `end`.
    void stepPastRow(int& line, int& col, int end);
    // Moves (line, col) on by `rows` printed rows, stopping at printEndLine.
    void skipPrintedRows(int& line, int& col, int rows);

    Classes classes_{*this};
    qLineRuns runs_;
    std::unique_ptr<kit::Font> ownFont_;
    std::unique_ptr<kit::Font> printFont_;
    const kit::Font* printingFont_ = nullptr;
    // The width of every byte in the printer's font, and the printable width.
    std::array<int, 256> printAdvance_{};
    int printWidth_ = 0;
    // The bytes of one run of a printed row, control bytes shown.
    qString printRun_;
    kit::IdleTaskId idleTask_ = 0;
};
