// The document editor: the Report, the Draft or a stand-alone document in a
// scrolling pane. Nobody types into it: keys move the caret and extend the
// selection over the laid-out pages, and the document is laid out and
// paginated in the background, one unit of work per idle pass.
//
// Pages are stacked down the pane, each as wide as the paper and as tall
// as its laid-out height (the whole sheet in the margins view, the text
// area alone without it), a few pixels apart, with a 5 mm border above and
// left of the first page. Document coordinates are millimetres: x from the
// paper's left edge, y from the top of page 0 down through all pages.
// Headers and footers are laid out once in their own coordinates and shown
// on every page of their variant (first page, left pages, the others).
//
// Background work. Every change that moves text fills the restart record
// and starts a layout run; the idle task then does one unit per pass: one
// call of the paragraph layout, one queued operation, or one step of drag
// auto-scrolling. The first step of a main-text run lays out everything down
// to the window's bottom at once. Operations that need the layout to have
// passed the caret (placing it, scrolling it into view, a key pressed while
// the editor is busy) wait in the deferred operation queue until their
// readiness test holds.
//
// Busy: the idle task is registered and a layout run, a pending restart or a
// queued operation exists. Ready: interactive and no mouse selection, drag
// auto-scroll or wait cursor.
//
// Painting (docpaint.cpp), mouse input (docinput.cpp) and the ruler
// (ruler.cpp) are the pane's own, and so is program output (docoutput.cpp):
// the editor is the executor's output target. The document window
// (document/window/) derives from this class and adds its commands. The
// draw handler calls updateScrollOffsets() before it paints: scroll-bar
// moves repaint through the pane's scroller before any code of the editor
// sees them.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>

#include "core/text/qstring.h"
#include "document/body/docmodel.h"
#include "document/editor/docop.h"
#include "document/format/charattr.h"
#include "document/format/paraattr.h"
#include "document/layout/drawline.h"
#include "document/layout/layoutstate.h"
#include "interp/io/output.h"
#include "kit/draw/bitmap.h"
#include "kit/print/print_job.h"
#include "kit/system/idle_tasks.h"
#include "kit/window/input.h"
#include "text/editor/pane.h"

class qDocRuler;
class qDocStatusSink;
class qEditLine;
class qExecutor;
class qExModule;
class qObject;
class qPrinterFontMemory;
struct qParaPosInfo;
namespace kit {
class Caret;
class Display;
class PrinterDisplay;
}  // namespace kit

// The caret's position and geometry (and the record a position is located
// into).
struct qDocPosInfo {
    std::int32_t onLastLine = 0;
    std::int32_t atLineEnd = 0;  // at the end of the upper line of a wrap
    std::int32_t page = 0;
    std::int32_t paragraph = 0;
    std::int32_t line = -1;  // -1: not located yet
    std::int32_t offset = 0;
    std::int32_t pageFirstLine = -1;      // the caret's page starts at this line of the paragraph
    std::int32_t nextPageFirstLine = -1;  // the next page starts at this line of the paragraph
    double lineTop = 0;
    double x = 0;
    double y = 0;  // the bottom of the caret's line box
    std::int32_t charWidth = 0;  // pixels
    qCharAttr charAttr;          // resolved
    std::uint8_t codeKind = 0;   // 3 inside a field
    std::uint8_t code = 0;       // the field's code, 15-18
    float lineHeight = 0;        // mm
    std::int32_t lineStart = 0;
    qParaAttr paraAttr;  // resolved
    std::uint8_t styleIndex = 0;
    std::int32_t inHeader = 0;
    std::int32_t inFooter = 0;
    qObject* selectedObject = nullptr;
    std::int32_t selectedObjectIndex = -1;
    std::int32_t overhang = 0;  // of the caret's font, pixels (the slanted caret's shift)
};

// One end of the selection.
struct qDocSelEnd {
    std::int32_t line = 0;
    std::int32_t paragraph = 0;
    std::int32_t page = 0;
    std::int32_t offset = 0;
    double lineTop = 0;
    double x = 0;
    double y = 0;
    qCharAttr charAttr;
    std::int32_t atLineEnd = 0;
    std::int32_t lineStart = 0;
};

// Where a layout run starts.
struct qLayoutRestart {
    std::uint8_t state = 0;
    std::int32_t inHeader = 0;
    std::int32_t inFooter = 0;
    std::int32_t fromParagraph = -1;
    std::int32_t page = 0;
    std::int32_t paragraph = 0;
    std::int32_t line = 0;
    std::int32_t lastParagraph = 0;
    std::int32_t caretOffset = 0;
    double y = 0;
};

// Run states (one numbering with the paragraph layout's phases): 0 the
// cleared record; 1 the changed part is done, the run stops where positions
// meet the old layout again; 2 the whole main text from page 0 (breaks
// kept); 4 from the start of the caret's line (edits, program output); 5
// from the line before it; 6 from a paragraph; 9 a whole section.
namespace runstate {
constexpr std::uint8_t cleared = 0;
constexpr std::uint8_t settling = 1;
constexpr std::uint8_t mainText = 2;
constexpr std::uint8_t fromLine = 4;
constexpr std::uint8_t fromLineBefore = 5;
constexpr std::uint8_t fromParagraph = 6;
constexpr std::uint8_t wholeSection = 9;
}  // namespace runstate

// The deferred operations, by number.
namespace docop {
constexpr int printerView = 0, specialChars = 1, wholePage = 2, marginsView = 3, rulerHold = 4;
constexpr int startRun = 9, restartParagraph = 10, restartSection = 11, restartSectionAt = 12;
constexpr int rebuildView = 13, relayoutMain = 14, repaintHeaders = 15, repaintFooters = 16;
constexpr int repaintParagraph = 17, key = 18, relocateCaret = 20, caretIntoView = 21;
constexpr int indicators = 22, rulerAndWindow = 23, besideObject = 27, copyReset = 28;
constexpr int endBusy = 30, focus = 31;
constexpr int last = 33;
// Op 2's second argument when the pane's size changed under the whole-page
// view: the page is fitted to the new size.
constexpr int refitArg = 2;
}  // namespace docop

// The selection as the line drawer highlights it.
struct qSelectionRange {
    std::int32_t startParagraph = -1;
    std::int32_t startOffset = 0;
    std::int32_t endParagraph = -1;
    std::int32_t endOffset = 0;
};

class qDocEditor : public qPane, public qDocModel, public qOutputTarget {
public:
    static constexpr const char* messageCaption = "Pelmor";
    static constexpr std::uint32_t kStatusConstructing = 0x1000;
    static constexpr std::uint32_t kStatusNoResolution = 0x1001;
    static constexpr int kRulerHeight = 23;
    static constexpr int kMarkerCursor = 32650;  // shown as the kit's cursor resource 5103
    static constexpr int kMarkerCursorResource = 5103;

    // The caller tests getCreateStatus() and discards an editor whose status
    // is not 0.
    qDocEditor(kit::Window& parent, const qString& programFolder = defaultProgramFolder());
    ~qDocEditor() override;

    // --- status bar and printer ---------------------------------------------------
    void setStatusSink(qDocStatusSink* sink) { statusSink = sink; }
    // The printer whose page geometry the document follows and whose fonts
    // its lines are broken with (the print manager's, which may be the PDF
    // printer); null: the document's own 600 dpi reference printer.
    void setPrinterDevice(kit::PrinterDisplay* printer) { printerDevice = printer; }

    // --- slots 37-48 ------------------------------------------------------------------
    virtual int reportParagraphTooLong();  // 37
    virtual void reportDocumentTooLong();  // 38
    int reportOutOfMemory() override;      // 39 (the store's slot 2)
    virtual void hook40() {}
    virtual void selectionChanged() {}     // 41
    virtual void copied() {}               // 42
    virtual int onKeyDown(const kit::KeyEvent& event);  // 45
    std::uint32_t status() override { return getCreateStatus(); }  // 47
    int reportLineTooLong() override { return reportParagraphTooLong(); }
    int reportTooManyLines() override {
        reportDocumentTooLong();
        return 0;
    }

    // --- public operations ------------------------------------------------------------
    // 1 when not busy; otherwise beeps and answers 0.
    int isIdle() override;
    bool isBusy() const;
    bool isReady() const;
    void setCaretEnabled(bool on);
    void updateWindow() override;
    void requestSpecialChars(bool on);
    void requestWholePageView(bool on);
    void requestMarginsView(bool on);
    void setUnitsInch(bool on);
    void setRulerShown(bool on) override;
    void applyPageGeometry() override;
    void setNormalView();
    void fitWholePage();
    // The scales at which one page fits the pane as it is now.
    void wholePageScales(double& x, double& y) const;
    // The pane's size changed: the whole-page view fits its page again, now
    // or (while the editor is busy or not interactive) as a queued op 2.
    void requestWholePageRefit();
    void refitWholePage();
    int readPrinterGeometry() override;
    void refreshPageGeometry();
    void applyWholePageView(bool on) override;
    void applyDocumentOptions();
    void onOptionsChanged() { applyDocumentOptions(); }
    void setInitialScroll();
    void setCaretParagraph(std::int32_t paragraph) override;

    // Objects bound to a running program: the executor and the scope its
    // variables are bound in (null: none).
    void setExecutor(qExecutor* e, qExModule* scope) {
        executor = e;
        executorScope = scope;
    }
    void bindObjects();
    void clearObjectChanges();
    int updateChangedObjects(bool redraw);
    void refreshProgramObjects();
    // The program window's urgent flag: the pending layout and queued
    // operations are worked off although the pane is not interactive.
    void setUrgent() { flushRequested = 1; }

    // --- the deferred operation queue and the idle task ---------------------------
    // 1 when queued; 0 when no record could be had ("Insufficient memory"
    // has then been shown).
    int postOp(int op, int a = 0, int b = 0);
    int testFrontOp();
    void executeFrontOp();
    void registerIdle(bool on);
    int runIdle();
    int testKeyOp(int key, int bits);
    static int isEditorKey(int key);
    // A key (bits 1 extended, 2 Shift, 4 Ctrl): posted as op 18 while the
    // editor is busy, else run.
    int keyDown(int key, int bits);
    int handleKey(int key, int bits);
    // The operations behind ops 0-3.
    virtual void refreshPrinterView();
    virtual void applySpecialChars(bool on);
    virtual void applyWholePage(bool on);
    virtual void applyMarginsView(bool on);
    // The view drawn anew at the whole-page or the normal scale.
    void rescaleView(bool wholePage);
    // Op 28: the copy bookkeeping back to its start (the clipboard copy's).
    virtual void resetCopyState() {}

    // --- layout runs ----------------------------------------------------------------
    void restartSection(int section);
    void restartAtParagraph(int paragraph, int lastParagraph);
    void relayoutMainText();
    void relayoutAll(bool withCaret) override;
    void relayoutDocument();
    void rebuildView(bool full, bool mainOnly);
    // postScroll: op 21 scrolls the caret into view once laid out.
    void relayoutAfterEdit(int newParagraph, int newOffset, int lastParagraph, bool postScroll = true);
    void startLayoutRun();
    void layoutStep();
    // The pending or running run laid out to its end at once.
    void completeLayoutRun();
    // Every pending run and queued operation worked off at once (layout
    // restarts wait in the queue), as the urgent idle passes would.
    void completePendingWork();
    int appendPage();
    int pageCount() { return static_cast<int>(pages.count()); }

    // --- view geometry, scrolling and repainting ------------------------------------
    double pagePitch() const { return docInfo.pageHeight + docInfo.pageGap; }
    double topMargin() const { return docInfo.laidOutMargins[1]; }
    double bottomMargin() const { return docInfo.laidOutMargins[3]; }
    double bodyTop(int page) const { return page * pagePitch() + topMargin(); }
    double bodyBottom(int page) const { return page * pagePitch() + docInfo.pageHeight - bottomMargin(); }
    int updateScrollOffsets(bool refreshRuler = true);
    int updateScrollOffsetY();
    int updateScrollOffsetX(bool refreshRuler = true);
    void setVertScrollRange();
    void setHorzScrollRange();
    kit::Rect getViewRect();
    kit::Rect clipRectToPaper();
    int pageIndexAt(double y);
    qSection headerSectionFor(int page);
    qSection footerSectionFor(int page);
    double headerTop(int page);
    double footerTop(int page);
    struct SectionPlace {
        std::int32_t inHeader = 0;
        std::int32_t inFooter = 0;
        std::int32_t page = 0;
    };
    SectionPlace sectionOfParagraph(int paragraph);
    // The section whose paragraphs hold the store line.
    qSection sectionHolding(int paragraph);
    void caretAreaBand(int* top, int* bottom);
    int ensureCaretVisible(const kit::Rect* rect = nullptr);
    void invalidateView();
    void invalidatePaper();
    void invalidatePaperNoErase();
    // The paper painted again for the objects whose data changed: nothing
    // else is drawn, and an unchanged object is neither drawn nor copied.
    void paintChangedObjects();
    void invalidateRectInView(const kit::Rect& rect);
    void invalidateRect(const kit::Rect& rect);
    int invalidateFromPage(int page);
    void repaintHeaderFooter();
    void repaintAllHeaders();
    void repaintAllFooters();
    void repaintParagraph(int paragraph);
    void repaintAll() override;
    void refreshRuler() override;
    // Op 22 after a body was read.
    void queueCaretIntoView() override { postOp(docop::indicators); }
    // Window rows of a document y.
    std::int64_t rowOf(double y) const;

    // --- caret, selection and keys ----------------------------------------------------
    void locatePosition(int page, int paragraph, int line, int offset, int atLineEnd, int inHeader, int inFooter,
                        qDocPosInfo* out);
    void locateCaret();
    void relocateCaret();
    // The caret box from the caret's position: box x and top, full and
    // visible height.
    void computeCaretBox();
    void updateCaret();
    void removeCaret();
    void drawCaretBlock(kit::Display& display);
    void refreshAfterMove(bool samePosition);
    void refreshAfterStep() { refreshAfterMove(false); }
    void refreshAfterLocate() { refreshAfterMove(true); }
    void updateIndicators(bool skipCharacter);
    void updateParaIndicators() { updateIndicators(true); }
    void updateAllIndicators() { updateIndicators(false); }
    void setCharIndicators(const qCharAttr& attr);
    void refreshRulerFromSelection();
    void computeSelectionFormat();
    void locateSelectionEnd(qDocSelEnd* end);
    void locateSelection();
    double caretCenterX();
    double clampedCaretY();
    // The slanted caret's picture for a caret h pixels high.
    static kit::Bitmap slantedCaret(int h, bool dotted);

    void moveToDocumentStart();
    void moveToDocumentEnd();
    void movePageUp();
    void movePageDown();
    void moveHome();
    void moveEnd();
    void moveUp();
    void moveDown();
    void moveLeft(bool byWord);
    void moveRight(bool byWord);
    void caretToLineStart();
    void caretToLineEnd();
    void caretLineUp(bool stayInArea);
    void caretLineDown(bool stayInArea);
    void caretCharLeft() { caretStepLeft(false); }
    void caretCharRight() { caretStepRight(false); }
    void caretWordLeft() { caretStepLeft(true); }
    void caretWordRight() { caretStepRight(true); }
    void moveCaretToPoint(double x, double y);
    void moveCaretToScreenPoint(kit::Point p);
    // The caret at the position nearest the point; false when refused.
    bool hitTest(double x, double y);
    void beginMove();
    void endMove();
    void beginSelection();
    void setActiveFromCaret();
    void applySelection();
    int collapseSelection();
    // The caret at a selection end (located anew).
    void caretToSelectionEnd(const qDocSelEnd& end);
    bool selectionEmpty() const;
    void autoScrollStep();

    // --- status text and busy cursor ----------------------------------------------------
    void updateStatusText();
    void showPaginatingStatus(int page);
    void beginBusyCursor();
    void endBusyCursor();

    // --- commands ------------------------------------------------------------------------
    int findAndSelect(const char* pattern, bool wholeWord, bool matchCase, bool backwards,
                      const kit::Rect* avoidRect);
    void selectAll();
    void goToPage(int page);
    void goToDocumentStart() { moveToDocumentStart(); }
    void goToDocumentEnd() { moveToDocumentEnd(); }
    int initEmptyDocument();

    // --- the Copy command (doccopy.cpp) ----------------------------------------------
    // The selection (or the selected object) on the clipboard: the
    // document's own format, its plain text, the picture of an object in
    // it and that object's bitmap. Beeps while the editor is busy or not
    // ready.
    virtual void copyToClipboard();
    // The own format and the text of the selection; 0 when the tape for
    // them cannot be had (nothing was put on the clipboard then).
    int copyAsOwnFormat();
    // The selected object as a metafile picture, and its bitmap.
    void copyAsMetafile();

    // --- RTF export (doceditor_commands.cpp) ------------------------------------------
    // The whole document as RTF, laid out to its end first; 1 when the
    // stream is good at the end. The file form writes through the file
    // stream (text mode: CR LF).
    int exportRtf(std::ostream& out);
    int exportRtf(qFileStream& out);

    // --- program output (docoutput.cpp) ---------------------------------------------------
    // The program window's bracket around a run (start or resume; pause,
    // stop or end).
    void beginProgramOutput();
    void endProgramOutput();
    // The executor's target: each output op enters program output; a busy
    // editor suspends the op and takes the urgent flag.
    void enterOutputOp() override { programOutput = 1; }
    bool busy() const override { return isBusy(); }
    void markUrgent() override { setUrgent(); }
    using qTextStream::insertText;
    void insertText(const char* text, std::size_t length) override;
    void insertGraph(qVar* const (*tables)[maxTraces], int count) override;
    // An image of the four variables, anchored at the output position;
    // "Cannot insert Image" when it cannot be made or anchored.
    void insertImage(qVar* x, qVar* y, qVar* matrix, qVar* palette);
    void insertTable(qVar* const (*tables)[maxTraces], int count) override;
    // Clear Draft: objects, text and undo history gone, one empty main-text
    // paragraph, the view at the top. (It is also the text store's
    // clearAll, which the editor calls only from here.)
    void clearAll() override;
    std::int32_t savedOutputParagraph = 0;
    std::int32_t savedOutputOffset = 0;
    // Between beginProgramOutput and endProgramOutput (undo recording is
    // off).
    std::int32_t outputRunOpen = 0;
    // While set, updateWindow leaves what waits to be painted to the next
    // paint, so the repaints of a run of output ops coalesce.
    std::int32_t holdWindowUpdates = 0;

    // --- the ruler (ruler.cpp) ----------------------------------------------------------
    // The ruler shows the paragraph attribute (mixed: the selection's mixed
    // bits); answers whether the ruler's picture changed.
    virtual bool showRulerParagraph(const qParaAttr& attr, std::uint16_t mixed);
    void makeRuler();

    // --- painting (docpaint.cpp) --------------------------------------------------------
    // Paints the waiting region (the display's update rectangle); the
    // scroll offsets are up to date.
    virtual void paint(kit::Display& display);
    void drawPageFrame(kit::Display& display, int page);
    int layoutStopLine(int paragraph);
    void drawHeaderBand(kit::Display& display, int page, double pageTop);
    void drawFooterBand(kit::Display& display, int page, double bodyBottom);
    void drawSectionBand(kit::Display& display, qSection s, double yStart, double yEnd, int pixelTop,
                         int pixelBottom);

    // --- printing (docprint.cpp) -------------------------------------------------------
    // The pages to print: all, the caret's page, or from..to (page indexes;
    // a negative or too large end is held to the document). Answers the
    // first page.
    int setPrintRange(bool all, bool currentPage, int from, int to);
    // The range holds no page (its first page lies past its last).
    bool printRangeEmpty() const { return printContext.pageIndex > lastPrintPage; }
    // A print job's three operations, and the step back to the screen.
    int startPrinting(kit::Display& printer);
    int printPage(kit::Display& printer);
    int nextPrintPage();
    void endPrinting();
    void useScreenDisplay();
    void usePrinterDisplay(kit::Display& printer);
    void printHeader(kit::Display& printer);
    void printFooter(kit::Display& printer);
    void printSectionBand(kit::Display& printer, qSection s, double yStart, double yEnd);
    // The three operations as a print job calls them.
    kit::Printable& printable() { return printable_; }
    // While it lives, a print job's rendering values give way to the
    // screen's (a repaint, a size or scroll event arriving between pages);
    // they are the printer's again when it goes, however it goes.
    class ScreenWhilePrinting {
    public:
        explicit ScreenWhilePrinting(qDocEditor& e);
        ~ScreenWhilePrinting();
        ScreenWhilePrinting(const ScreenWhilePrinting&) = delete;
        ScreenWhilePrinting& operator=(const ScreenWhilePrinting&) = delete;

    private:
        qDocEditor& e_;
        kit::Display* printer_;
    };

    // The print context (a full paint: no selection, frames on).
    qPaintContext printContext;
    std::int32_t lastPrintPage = 0;
    double printTop = 0;         // the page being printed's body top, as a document y
    double printBodyBottom = 0;  // paper height less the document's bottom margin
    // Where the job's first printable pixel lies on the paper (mm): the
    // job prints on the document's paper, which the printer measures anew.
    double printOffsetX = 0, printOffsetY = 0;
    std::int32_t printing = 0;
    kit::Display* printDisplay = nullptr;
    // What the printer's values replace while a job prints.
    struct ScreenValues {
        double scrollOffsetX = 0, scrollOffsetY = 0;
        std::int32_t viewLeft = 0, viewTop = 0;
        double pxPerMmX = 0, pxPerMmY = 0;
        std::uint32_t showSpecialChars = 0;
        qColorEntry colours[3];
        kit::Display* display = nullptr;
    } savedScreen;

    // --- mouse, characters, size (docinput.cpp) ---------------------------------------
    int handleSize(const SizeEvent* event) override;
    bool handleMouseDown(const kit::MouseEvent& event) override;
    int handleMouseMove(const kit::MouseEvent& event);
    int handleMouseUp(const kit::MouseEvent& event);
    int handleDoubleClick(const kit::MouseEvent& event);
    int handleCharacter(const kit::CharEvent& event);
    // The document x (mm) of a pane column.
    double docXOfPixel(int x) const;
    // The cursor shape by id (32512 arrow, 32513 I-beam, 32650 marker).
    void applyCursor(int id);

    std::unique_ptr<qDocRuler> ruler;
    // Paint switches: without paintDocArea only the ruler is painted,
    // without paintPages only page frames, without paintLines no main text.
    std::int32_t paintDocArea = 1, paintPages = 1, paintLines = 1;
    // The screen's paint context (its qDrawInfo part goes to objects).
    qPaintContext screenContext;
    // The document x of the last click, for the drag's end test.
    double clickX = 0;

    // --- state ------------------------------------------------------------------------
    qDocStatusSink* statusSink = nullptr;
    kit::PrinterDisplay* printerDevice = nullptr;
    qExecutor* executor = nullptr;
    qExModule* executorScope = nullptr;
    qDocOpQ opQueue;

    std::int32_t interactive = 1;
    std::int32_t programOutput = 0;
    std::int32_t flushRequested = 0;
    std::int32_t mouseSelecting = 0;
    std::int32_t keySelecting = 0;
    std::int32_t autoScrollPending = 0;
    std::int32_t busyCursor = 0;
    std::int32_t layoutRunning = 0;
    std::int32_t restartPending = 0;
    std::int32_t idleRegistered = 0;
    std::int32_t caretAfterPaint = 1;
    std::int32_t outputFailed = 0;
    std::int32_t painting = 0;
    std::int32_t mouseCapture = 0;
    std::int32_t cursorKind = 32513;

    // The caret and the selection.
    qDocPosInfo caret;
    qDocSelEnd selAnchor, selActive, selNewActive;
    qDocSelEnd* selStart = &selAnchor;
    qDocSelEnd* selEnd = &selActive;
    std::int32_t selInHeader = 0, selInFooter = 0;
    std::int32_t selOriginParagraph = 0, selOriginOffset = 0;
    qSelectionRange selRange;
    double dragX = 0;
    std::int32_t autoScrollH = 0, autoScrollV = 0;
    std::int32_t lastFindParagraph = 0;
    std::int32_t lastDeselectedParagraph = 0;
    std::int32_t lastDeselectedOffset = 0;

    // The caret box (window pixels) and the kit caret.
    std::int32_t caretBoxX = 0, caretBoxTop = 0, caretFullHeight = 0, caretHeight = 0;
    std::int32_t caretGrey = 0, slantDotted = 0, caretSlanted = 0;
    std::unique_ptr<kit::Caret> systemCaret;
    kit::Bitmap slantBitmap;

    // Format indicators (-1: mixed across the selection).
    std::int32_t indStyle = -1, indAlignment = -1, indFont = -1, indFaceId = -1, indSymbolFont = -1;
    std::int32_t indSize = -1, indBold = -1, indItalic = -1, indUnderline = -1, indColour = -1;
    std::int32_t indSubscript = -1, indSuperscript = -1;
    std::int32_t symbolFontIndex = 2, fontBeforeSymbol = 0;
    std::uint16_t selCharMixed = 0, selParaMixed = 0;
    qCharAttr selCharAttr;
    qParaAttr selParaAttr;
    std::uint8_t selStyle = 0;

    // The restart record and the layout run.
    qLayoutRestart restart;
    qLayoutState run;  // the paragraph layout's state: run.phase is the run state
    std::int32_t layoutParagraph = 0;
    std::int32_t layoutOffset = 0;
    std::int32_t runPage = 0;
    std::int32_t runLine = 0;
    std::int32_t runInHeader = 0, runInFooter = 0, runMainText = 0;
    qSection runSection = qSection::main;
    double runY = 0;
    double layoutY = 0;
    double runBodyBottom = 0;
    double nextBodyTop = 0;
    std::int32_t pageCountAtStart = 0;
    std::int32_t repaintAllFlag = 0;
    std::int32_t relocateCaretPending = 0;
    double viewTopMm = 0, viewBottomMm = 0;
    std::int32_t layoutFailed = 0;
    // The arguments of repaintHeaderFooter.
    std::int32_t repaintPage = 0;
    std::int32_t repaintInHeader = 1;
    std::int32_t repaintBandTop = 0, repaintBandBottom = 0;
    bool repaintBandGiven = false;
    // While a selection band is repainted: 1 the selection grew or shrank
    // at its end, 3 at its start, 2 the active end crossed the anchor; 0
    // otherwise.
    std::int32_t selectionRepaint = 0;
    // The active end before the change, while a selection band is repainted.
    const qDocSelEnd* repaintPrevEnd = nullptr;
    // The paint handler draws over what is there (the line drawer is told).
    std::int32_t paintOver = 0;

    // Idle passes that did a unit of work, and what the last one did (for
    // tests and the benchmark): 'l' a layout step, 'o' an op, 'a' an
    // auto-scroll step, 0 nothing.
    std::int64_t unitsRun = 0;
    char lastUnit = 0;
    // Paragraph-layout calls of the last layout step.
    std::int32_t lastStepCalls = 0;

protected:
    void draw(kit::Display& display) override;
    void scrolled(kit::ScrollAxis axis, int code, int position) override;
    bool keyDown(const kit::KeyEvent& event) override { return onKeyDown(event) != 0; }
    int handleFocus(bool gained) override;
    bool mouseUp(const kit::MouseEvent& e) override { return handleMouseUp(e) != 0; }
    bool mouseMove(const kit::MouseEvent& e) override { return handleMouseMove(e) != 0; }
    bool mouseDoubleClick(const kit::MouseEvent& e) override { return handleDoubleClick(e) != 0; }
    bool character(const kit::CharEvent& e) override { return handleCharacter(e) != 0; }

private:
    friend class qDocEditorTestAccess;

    // Program output: the bytes into the paragraphs at the caret, the caret
    // past them; false when the document takes no more (outputFailed set).
    bool insertOutput(const char* text, std::size_t length);

    // Layout internals.
    bool pastParagraph(int p) const { return layoutParagraph > p; }
    bool pastCaret() const {
        return layoutParagraph > caret.paragraph || (layoutParagraph == caret.paragraph && layoutOffset > caret.offset);
    }
    void beginParagraph(int paragraph, int line, double y, bool atPageTop);
    // One call of the paragraph layout; true when the run ended.
    bool layoutUnit();
    // Breaks the page at the run's line and moves the run onto the new page
    // (a page appended when none follows); false when no page could be had.
    bool breakPage();
    void endRun(bool sectionEnd);
    void noteFailedPost(int op);
    int lineStartOffset(int paragraph, int line);
    void repaintLaidOut(double top, double bottom);
    void closeSurplusPages();
    bool keepsWithNext(int paragraph);

    // Caret internals.
    void caretStepLeft(bool byWord);
    void caretStepRight(bool byWord);
    void fillFromPosition(const qParaPosInfo& info, qDocPosInfo* out);
    void takeEnd(qDocSelEnd* end);
    void fieldBoundary(qDocSelEnd* end, bool backward);
    bool lineLaidOut(int paragraph);
    void repaintSelectionBand(const qDocSelEnd& a, const qDocSelEnd& b);
    void updateSelectionRange();
    double caretPxPerMmY() const { return docInfo.pxPerMmY; }
    int layoutBand(qSection s, double* top);

    // The paragraph-level record of a position (false when the paragraph is
    // missing or not laid out); the page found for it in *page.
    bool locateInto(int* page, int paragraph, int line, int offset, int inHeader, int inFooter, qParaPosInfo* info);
    void scrollBy(int (qPaneScroller::*step)());

    // The print job's side of the editor.
    class PrintOps : public kit::Printable {
    public:
        explicit PrintOps(qDocEditor& e) : e_(e) {}
        bool printSetup(kit::Display& printer) override { return e_.startPrinting(printer) != 0; }
        bool printPage(kit::Display& printer) override { return e_.printPage(printer) != 0; }
        bool nextPage() override { return e_.nextPrintPage() != 0; }
        // The pages print on the paper they were laid out on.
        kit::PaperSize pagePaper() override { return {e_.docInfo.paperWidth, e_.docInfo.paperHeight}; }

    private:
        qDocEditor& e_;
    };
    PrintOps printable_{*this};
    // The font memory of a printer that has none of its own, for one job.
    std::unique_ptr<qPrinterFontMemory> ownPrintMemory_;

    kit::IdleTaskId idleTask_ = 0;
    int caretShownTop_ = 0;
    int dpiX_ = 96;
    int dpiY_ = 96;
};
