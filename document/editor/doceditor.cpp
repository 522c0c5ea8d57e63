// The document editor's composition: construction, the reporters, the view
// switches, page geometry from the printer, the document options and the
// objects bound to a running program.
#include "document/editor/doceditor.h"

#include <algorithm>
#include <cmath>

#include "core/draw/printerdisplay.h"
#include "core/text/messages.h"
#include "document/editor/ruler.h"
#include "document/embed/object.h"
#include "document/format/docoptions.h"
#include "kit/dialogs/message.h"
#include "kit/draw/display.h"
#include "kit/print/printer.h"
#include "kit/window/caret.h"
#include "kit/window/cursor.h"

// Sets up the editor pane over its document model and keeps three things in step: the view's scale
// in pixels per millimetre, the page geometry and the scroller. Construction ties the model to the
// screen, takes the paper from the printer, and then picks the whole-page or normal scale. Later
// changes to the view run at once when the editor is ready and not busy; otherwise they are queued
// for the idle task or, for the user's view switches, dropped when the editor is not ready. A
// change of scale is followed by new scroll ranges, then new scroll positions, then
// updateScrollOffsets, since each step uses the one before.
qDocEditor::qDocEditor(kit::Window& parent, const qString& programFolder)
    : qPane(parent), qDocModel(programFolder) {
    const std::uint32_t modelStatus = createStatus;
    // The model's own result is kept aside and put back at the end, so a failure there still
    // reaches the caller although the pane part is built first.
    createStatus = kStatusConstructing;
    kit::Display& d = display();
    docInfo.screenDisplay = &d;
    dpiX_ = d.dpiX();
    dpiY_ = d.dpiY();
    // Integer division: 96 dpi gives 48 rows and 24 columns per scroll step, while a dpiX below 4
    // gives 0. The units are divisors in the scroll arithmetic below, hence the early exit, which
    // leaves the ruler unmade.
    docInfo.baseScrollUnitY = docInfo.scrollUnitY = dpiY_ / 2;
    docInfo.scrollUnitX = dpiX_ / 4;
    if (docInfo.scrollUnitY <= 0 || docInfo.scrollUnitX <= 0) {
        createStatus = kStatusNoResolution;
        return;
    }
    docInfo.setScreenDpi(dpiX_, dpiY_);
    printContext.owner = &docInfo;
    docInfo.pageGapPx = 4.0001;
    docInfo.viewLeft = 0;
    docInfo.viewTop = 1;
    applyPageGeometry();

    const qStyleAttr& normal = docInfo.styleTable.style(0);
    caret.charAttr = normal.chars;
    caret.paraAttr = normal.para;

    makeRuler();
    if (rulerShown) {
        // Starting from hidden lets setRulerShown do the whole change: with digits viewTop goes
        // from 1 to 24, and without them it returns early and rulerShown stays false.
        rulerShown = false;
        setRulerShown(true);
    }
    scroller->lineHeight = docInfo.scrollUnitY;
    scroller->charWidth = docInfo.scrollUnitX;
    scroller->leftMargin = docInfo.viewLeft;
    scroller->topMargin = docInfo.viewTop;

    // Must come before the scale is chosen: it may replace the paper size, from which fitWholePage
    // computes its scale and on which the scroll ranges rest.
    readPrinterGeometry();
    if (docInfo.wholePageView)
        fitWholePage();
    else
        setNormalView();
    updateScrollOffsets(false);
    setCursor(kit::cursor::ibeam);
    if (modelStatus != 0) {
        createStatus = modelStatus;
        return;
    }
    const qColorEntry& text = docInfo.colorTable.colourOf(0);
    const qColorEntry& back = docInfo.colorTable.colourOf(1);
    d.setTextColor(kit::rgb(text.red, text.green, text.blue));
    d.setBackgroundColor(kit::rgb(back.red, back.green, back.blue));
    setBackgroundColor(kit::rgb(back.red, back.green, back.blue));
    createStatus = 0;
}

qDocEditor::~qDocEditor() {
    // The idle task goes first, as a later pass would work on a destroyed editor.
    registerIdle(false);
    systemCaret.reset();
}

// --- reporters ------------------------------------------------------------------------------------------

int qDocEditor::reportParagraphTooLong() {
    if (!programOutput) qEMessage("Paragraph size limit exceeded", messageCaption);
    return 0;
}

// While a program writes, a refusal is the output-failure flag's business
// (the program window reports error 23), not a message's.
void qDocEditor::reportDocumentTooLong() {
    if (!programOutput) qEMessage("Document size limit exceeded", messageCaption);
}

int qDocEditor::reportOutOfMemory() {
    if (!programOutput) qEMessage("Insufficient memory", messageCaption);
    return 0;
}

// --- busy and ready ----------------------------------------------------------------------------------

bool qDocEditor::isBusy() const { return idleRegistered && (layoutRunning || restartPending || !opQueue.empty()); }

// Independent of isBusy: a ready editor may still have layout or queued work pending, so callers
// that must act at once test both.
bool qDocEditor::isReady() const { return interactive && !mouseSelecting && !autoScrollPending && !busyCursor; }

int qDocEditor::isIdle() {
    if (!isBusy()) return 1;
    kit::beep();
    return 0;
}

void qDocEditor::setCaretEnabled(bool on) {
    if ((interactive != 0) == on) return;
    interactive = on ? 1 : 0;
    if (on) {
        // Work left pending while the pane was not interactive goes on.
        if (restartPending || layoutRunning || !opQueue.empty()) registerIdle(true);
        // -1 marks the caret as not located. Layout may have gone on while the pane was not
        // interactive, so the old line number cannot be relied on.
        caret.line = -1;
        relocateCaret();
    } else {
        removeCaret();
    }
}

void qDocEditor::updateWindow() {
    if (holdWindowUpdates) return;
    const std::int32_t kept = caretAfterPaint;
    // Zero for the paint that update() causes, then restored, so the setting still holds for the
    // next paint.
    caretAfterPaint = 0;
    update();
    caretAfterPaint = kept;
}

// --- view switches ----------------------------------------------------------------------------------

namespace {

// What a view switch does now: run it, queue it, or drop it.
enum class Switch { now, queue, drop };

}  // namespace

// Readiness is tested first, so a request made during a mouse selection is dropped even if layout
// is running; the queue takes requests from an editor that is ready but busy.
static Switch switchMode(const qDocEditor& e) {
    if (!e.isReady()) return Switch::drop;
    return e.isBusy() ? Switch::queue : Switch::now;
}

void qDocEditor::requestSpecialChars(bool on) {
    if ((docInfo.showSpecialChars != 0) == on) return;
    switch (switchMode(*this)) {
        case Switch::now: applySpecialChars(on); break;
        case Switch::queue: postOp(docop::specialChars, on ? 1 : 0, 0); break;
        case Switch::drop: break;
    }
}

void qDocEditor::requestWholePageView(bool on) {
    if ((docInfo.wholePageView != 0) == on) return;
    switch (switchMode(*this)) {
        case Switch::now: applyWholePage(on); break;
        // The last argument sets this apart from the other posts of the same operation: 0 from
        // applyWholePageView and refitArg (2) after a size change.
        case Switch::queue: postOp(docop::wholePage, on ? 1 : 0, 1); break;
        case Switch::drop: break;
    }
}

void qDocEditor::requestMarginsView(bool on) {
    if (marginsView == on) return;
    switch (switchMode(*this)) {
        case Switch::now: applyMarginsView(on); break;
        case Switch::queue: postOp(docop::marginsView, on ? 1 : 0, 1); break;
        case Switch::drop: break;
    }
}

void qDocEditor::setUnitsInch(bool on) {
    docInfo.unitsInch = on ? 1 : 0;
    // The scale is drawn anew over an erased strip.
    if (rulerShown && ruler) ruler->refresh(1);
}

void qDocEditor::setRulerShown(bool on) {
    // Without its digits the ruler stays hidden.
    if (on && !(ruler && ruler->hasDigits())) on = false;
    // Done before the early return below, so the ruler's flag and width are brought up to date
    // even when its visibility does not change.
    if (ruler) {
        ruler->shown = on ? 1 : 0;
        if (exists()) ruler->width = clientRect().right;
    }
    // The flag and the top edge must agree: 1 + 23 = 24 with the ruler, 1 without.
    if (rulerShown == on && docInfo.viewTop == (on ? 1 + kRulerHeight : 1)) return;
    rulerShown = on;
    docInfo.viewTop = on ? 1 + kRulerHeight : 1;
    if (scroller) {
        scroller->topMargin = docInfo.viewTop;
        if (exists()) scroller->updatePageSizes();
    }
    if (exists()) {
        const kit::Rect client = clientRect();
        // What is already drawn moves by the ruler's 23 rows, down when it appears and up when it
        // goes. Row 0 stays outside the scrolled rectangle.
        scrollContents(0, on ? kRulerHeight : -kRulerHeight, kit::Rect{client.left, 1, client.right, client.bottom});
    }
    updateCaret();
}

// Unlike the view switches, this is queued rather than dropped when the editor is not ready,
// because the pane's size has already changed. If op 2 is waiting, no second one is added, so a
// run of size changes leaves one refit.
void qDocEditor::requestWholePageRefit() {
    if (!docInfo.wholePageView || !exists()) return;
    double x = 0, y = 0;
    wholePageScales(x, y);
    if (x == docInfo.pxPerMmX && y == docInfo.pxPerMmY) return;
    if (isReady() && !isBusy())
        refitWholePage();
    else if (!opQueue.containsOp(docop::wholePage))
        postOp(docop::wholePage, 1, docop::refitArg);
}

void qDocEditor::refitWholePage() {
    if (!docInfo.wholePageView || !exists()) return;
    // Computed anew rather than handed over, since the pane may have changed size again while the
    // operation waited.
    double x = 0, y = 0;
    wholePageScales(x, y);
    if (x != docInfo.pxPerMmX || y != docInfo.pxPerMmY) rescaleView(true);
}

// Turning the view on goes through the queue even when the editor is idle; turning it off takes
// effect before the call returns.
void qDocEditor::applyWholePageView(bool on) {
    if (on)
        postOp(docop::wholePage, 1, 0);
    else
        setNormalView();
}

void qDocEditor::setCaretParagraph(std::int32_t paragraph) {
    qDocModel::setCaretParagraph(paragraph);
    caret.paragraph = paragraph;
    caret.offset = 0;
    caret.line = -1;
    caret.page = 0;
    caret.inHeader = caret.inFooter = 0;
    caret.atLineEnd = 0;
    // No selection: both ends at the caret.
    selAnchor = qDocSelEnd{};
    selAnchor.paragraph = paragraph;
    selActive = selNewActive = selAnchor;
    // After a backward selection the two pointers may be swapped, so they are set again along with
    // the ends.
    selStart = &selAnchor;
    selEnd = &selActive;
    selInHeader = selInFooter = 0;
    selRange = qSelectionRange{};
}

// --- page geometry ----------------------------------------------------------------------------------

void qDocEditor::applyPageGeometry() {
    qDocInfo& d = docInfo;
    // At least 10 mm of text must remain, and the paper grows rather than the margins shrinking:
    // height 50 with margins 20 and 25 leaves 5, so the height becomes 55.
    if (d.paperHeight - d.margins[1] - d.margins[3] < 10) d.paperHeight = 10 + d.margins[1] + d.margins[3];
    if (d.paperWidth - d.margins[0] - d.margins[2] < 10) d.paperWidth = 10 + d.margins[0] + d.margins[2];
    d.laidOutMargins[0] = d.margins[0];
    d.laidOutMargins[2] = d.margins[2];
    const double text = d.snapToDevice(d.paperHeight - d.margins[1] - d.margins[3]);
    if (marginsView) {
        d.laidOutMargins[1] = d.snapToDevice(d.margins[1]);
        d.laidOutMargins[3] = d.snapToDevice(d.margins[3]);
        d.pageHeight = text + d.laidOutMargins[1] + d.laidOutMargins[3];
        d.pageGapPx = 4.0001;
    } else {
        // Without the margins view a page is its text area alone: 297 mm with two 25 mm margins is
        // laid out as about 247 mm. The left and right margins count in both views.
        d.laidOutMargins[1] = d.laidOutMargins[3] = 0;
        d.pageHeight = text;
        d.pageGapPx = 1.0001;
    }
    // Skipped while no scale is set; setNormalView and fitWholePage work out the gap again once
    // they have one.
    if (d.pxPerMmY > 0) d.pageGap = d.pageGapPx / d.pxPerMmY;
}

void qDocEditor::setNormalView() {
    docInfo.wholePageView = 0;
    docInfo.pxPerMmY = dpiY_ / 25.4;
    docInfo.pxPerMmX = dpiX_ / 25.4;
    docInfo.pageGap = docInfo.pageGapPx / docInfo.pxPerMmY;
    objects.notifyScaleChanged();
    setHorzScrollRange();
    setVertScrollRange();
    // The offset is in millimetres, so it survives the change of scale, and it is read before the
    // scroller moves. With 100 mm at 96 dpi, (100 + 5) * 3.78 / 48 = 8.27, which scrolls to step
    // 8. The 5 is the border above the first page.
    const double keptY = docInfo.scrollOffsetY;
    scroller->scrollHorzTo(static_cast<int>(
        std::floor((docInfo.laidOutMargins[0] + 5) * docInfo.pxPerMmX / docInfo.scrollUnitX)));
    scroller->scrollVertTo(static_cast<int>(std::floor((keptY + 5) * docInfo.pxPerMmY / docInfo.scrollUnitY)));
    updateScrollOffsets(false);
}

void qDocEditor::wholePageScales(double& x, double& y) const {
    // Without a window the rectangle is empty, and the lower bounds below yield the smallest
    // allowed scale.
    const kit::Rect r = exists() ? clientRect() : kit::Rect{};
    const double ratio = static_cast<double>(dpiX_) / dpiY_;
    // One candidate pair fits the page's height, the other the paper's width. Both keep x : y at
    // dpiX : dpiY and neither axis falls below 1 pixel per mm, so in a very small pane the page
    // may still overflow.
    double y1 = std::max(1.0, (r.bottom - r.top - docInfo.scrollUnitY) / docInfo.pageHeight);
    double x1 = y1 * ratio;
    if (x1 < 1.0) {
        y1 /= x1;
        x1 = 1.0;
    }
    double x2 = std::max(1.0, (r.right - r.left - docInfo.scrollUnitX) / docInfo.paperWidth);
    double y2 = x2 / ratio;
    if (y2 < 1.0) {
        x2 /= y2;
        y2 = 1.0;
    }
    // The smaller pair fits both ways. At 96 dpi, an 800 by 600 pane and a 210 by 297 page give
    // (600 - 48) / 297 = 1.86 by height and (800 - 24) / 210 = 3.70 by width, so 1.86 is taken.
    x = std::min(x1, x2);
    y = x1 <= x2 ? y1 : y2;
}

void qDocEditor::fitWholePage() {
    docInfo.wholePageView = 1;
    double x = 0, y = 0;
    wholePageScales(x, y);
    // The view flag is already set by now; with equal scales the ranges and scroll position are
    // left as they are.
    if (x == docInfo.pxPerMmX && y == docInfo.pxPerMmY) return;
    docInfo.pxPerMmX = x;
    docInfo.pxPerMmY = y;
    docInfo.pageGap = docInfo.pageGapPx / docInfo.pxPerMmY;
    objects.notifyScaleChanged();
    setHorzScrollRange();
    setVertScrollRange();
    scroller->scrollHorzTo(0);
    // The added 0.5 rounds to the nearest step, where setNormalView rounds down: 8.6 becomes 9
    // here and 8 there.
    scroller->scrollVertTo(
        static_cast<int>(std::floor((docInfo.scrollOffsetY + 5) * docInfo.pxPerMmY / docInfo.scrollUnitY + 0.5)));
    updateScrollOffsets(false);
}

int qDocEditor::readPrinterGeometry() {
    qPrinterGeometry g;
    // The application's printer counts whichever it is, the PDF printer
    // too (its name stays empty); without one the document keeps its own
    // reference printer.
    const bool have = printerDevice && printerDevice->dpiX() > 0 && printerDevice->dpiY() > 0;
    if (have) {
        const double dx = printerDevice->dpiX(), dy = printerDevice->dpiY();
        const kit::Extent paper = printerDevice->physicalSize();
        const kit::Point offset = printerDevice->printingOffset();
        const kit::Extent printable = printerDevice->size();
        // Device pixels to millimetres: 4960 pixels at 600 dpi are about 210 mm.
        g.paperWidth = paper.cx * 25.4 / dx;
        g.paperHeight = paper.cy * 25.4 / dy;
        g.unprintable[0] = offset.x * 25.4 / dx;
        g.unprintable[1] = offset.y * 25.4 / dy;
        // The right and bottom strips are what remains of the paper after the left or top offset
        // and the printable area.
        g.unprintable[2] = g.paperWidth - g.unprintable[0] - printable.cx * 25.4 / dx;
        g.unprintable[3] = g.paperHeight - g.unprintable[1] - printable.cy * 25.4 / dy;
        g.dpiX = printerDevice->dpiX();
        g.dpiY = printerDevice->dpiY();
        g.name = qString(printerDevice->deviceName().c_str());
        docInfo.printerDisplay = docInfo.secondDisplay = printerDevice;
        // Null when the printer does not offer a font memory.
        docInfo.printerMemory = dynamic_cast<qPrinterFontMemory*>(printerDevice);
    } else if (printerDevice && docInfo.printerDisplay == printerDevice) {
        // The printer is gone: the reference printer stands in again.
        docInfo.printerDisplay = docInfo.secondDisplay = nullptr;
        docInfo.printerMemory = nullptr;
    }
    // Both comparisons need the old values, so they come before printer and the document's paper
    // size are overwritten.
    const bool nameChanged = g.name != printer.name || g.dpiX != printer.dpiX || g.dpiY != printer.dpiY;
    const bool sizeDiffered = g.paperWidth != docInfo.paperWidth || g.paperHeight != docInfo.paperHeight;
    printer = g;
    docInfo.setPrinterDpi(g.dpiX, g.dpiY);
    docInfo.printerName = g.name;
    if (nameChanged) docInfo.printerFont = -1;
    if (paperFromPrinter) {
        for (int i = 0; i < 4; ++i) docInfo.unprintable[i] = g.unprintable[i];
        docInfo.paperWidth = g.paperWidth;
        if (docInfo.paperHeight != g.paperHeight) {
            docInfo.paperHeight = g.paperHeight;
            applyPageGeometry();
        }
        refreshRuler();
    }
    // A different paper size counts as a change when the document takes its paper from the
    // printer; a new name or resolution counts regardless.
    return nameChanged || (paperFromPrinter && sizeDiffered) ? 1 : 0;
}

// Runs now or waits as a single queued operation; a request made while the editor is not ready is
// kept, not dropped.
void qDocEditor::refreshPageGeometry() {
    if (isReady() && !isBusy())
        refreshPrinterView();
    else if (!opQueue.containsOp(docop::printerView))
        postOp(docop::printerView);
}

void qDocEditor::setInitialScroll() {
    // The whole-page view has its scroll position from fitWholePage.
    if (docInfo.wholePageView) return;
    scroller->scrollHorzTo(static_cast<int>(
        std::floor((docInfo.laidOutMargins[0] + 5) * docInfo.pxPerMmX / docInfo.scrollUnitX)));
    scroller->scrollVertTo(
        static_cast<int>(std::floor((docInfo.scrollOffsetY + 5) * docInfo.pxPerMmY / docInfo.scrollUnitY)));
    updateScrollOffsets();
}

// --- options --------------------------------------------------------------------------------------------

void qDocEditor::applyDocumentOptions() {
    // The model goes first, as the colours read below come from the table its options may change.
    qDocModel::applyDocumentOptions();
    const qColorEntry& text = docInfo.colorTable.colourOf(0);
    const qColorEntry& back = docInfo.colorTable.colourOf(1);
    display().setTextColor(kit::rgb(text.red, text.green, text.blue));
    display().setBackgroundColor(kit::rgb(back.red, back.green, back.blue));
    setBackgroundColor(kit::rgb(back.red, back.green, back.blue));
    updateWindow();
}

// --- objects bound to a running program ---------------------------------------------------------

void qDocEditor::bindObjects() { objects.bindVariables(executorScope); }

void qDocEditor::clearObjectChanges() { objects.clearDataChanged(); }

// Answers 1 when at least one live object is marked changed, and with redraw false it merely asks.
// The marks are not cleared here; clearObjectChanges does that.
int qDocEditor::updateChangedObjects(bool redraw) {
    objects.markDataChanged();
    int changed = 0;
    for (int i = 0; i < objects.count(); ++i)
        if (qObject* o = objects.liveObject(i); o && o->isChanged()) changed = 1;
    if (redraw && changed) paintChangedObjects();
    return changed;
}

// For changes that may move text: a nonzero answer from updateFromData leads to a new layout,
// where updateChangedObjects just repaints the objects in place.
void qDocEditor::refreshProgramObjects() {
    if (objects.updateFromData()) {
        // The relayout runs even while the pane is not interactive.
        flushRequested = 1;
        relayoutAll(false);
    }
}
