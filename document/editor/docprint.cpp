// Printing a document: a print job calls startPrinting once, then for each
// page printPage (for each band of the page) and nextPrintPage, and the
// document window ends with endPrinting. The pages are the ones the
// background layout made; printing never lays out, and the job prints them
// on the paper they were laid out on (pagePaper), whatever the printer is
// set up for, so that no page is cut to another paper. Text, headers and
// footers go through the same line drawer as on the screen, which draws on
// the document's screen display: for the job the editor's rendering values
// (display, scales, origins, special characters, the three standard
// colours) are the printer's, and every screen event that arrives between
// two pages (a repaint, a size or scroll event) runs under the screen's
// values, which ScreenWhilePrinting gives back to the printer however the
// handler leaves.
//
// Printed y runs from the paper's top edge; a main-text paragraph's y is
// moved there by the y origin (the document's own top margin less the
// body top of the page being printed), a header's or footer's by its band.
#include <algorithm>
#include <cmath>
#include <optional>

#include "core/draw/printerdisplay.h"
#include "core/runtime/saturate.h"
#include "document/editor/doceditor.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"
#include "kit/draw/region.h"
#include "kit/print/printer.h"

namespace {

constexpr double kMmPerInch = 0.03937007874015748;

}  // namespace

// --- the range -----------------------------------------------------------------------------------------

int qDocEditor::setPrintRange(bool all, bool currentPage, int from, int to) {
    const int last = pageCount() - 1;
    int first = 0, end = last;
    if (all) {
        first = 0;
        end = last;
    } else if (currentPage) {
        first = end = caret.page;
    } else {
        first = from < 0 ? 0 : (from > last ? last : from);
        end = to > last || to < 0 ? last : to;
    }
    printContext.pageIndex = first;
    lastPrintPage = end;
    updateWindow();
    return first;
}

// --- switching the rendering values --------------------------------------------------------------------

void qDocEditor::usePrinterDisplay(kit::Display& printer) {
    qDocInfo& d = docInfo;
    d.screenDisplay = &printer;
    d.scrollOffsetX = printOffsetX;
    d.scrollOffsetY = printOffsetY;
    d.viewLeft = 0;
    d.viewTop = 0;
    d.showSpecialChars = 0;
    d.pxPerMmX = printer.dpiX() * kMmPerInch;
    d.pxPerMmY = printer.dpiY() * kMmPerInch;
    const kit::Color text = printer.textColor(), back = printer.backgroundColor();
    auto set = [&](int i, int r, int g, int b) {
        if (qColorEntry* e = d.colorTable.entry(i)) {
            e->red = static_cast<std::uint8_t>(r);
            e->green = static_cast<std::uint8_t>(g);
            e->blue = static_cast<std::uint8_t>(b);
        }
    };
    set(0, kit::redOf(text), kit::greenOf(text), kit::blueOf(text));
    set(1, kit::redOf(back), kit::greenOf(back), kit::blueOf(back));
    set(2, 128, 128, 128);
    // The fonts are asked of the printer: a shared one remembers what any
    // document selected on it; another gets a memory for this job.
    qPrinterFontMemory* memory = dynamic_cast<qPrinterFontMemory*>(&printer);
    if (!memory) {
        if (!ownPrintMemory_ || &ownPrintMemory_->fontDevice() != &printer)
            ownPrintMemory_ = std::make_unique<qPrinterFontMemory>(printer);
        memory = ownPrintMemory_.get();
    }
    d.screenMemory = memory;
}

void qDocEditor::useScreenDisplay() {
    qDocInfo& d = docInfo;
    const ScreenValues& s = savedScreen;
    d.screenDisplay = s.display;
    d.scrollOffsetX = s.scrollOffsetX;
    d.scrollOffsetY = s.scrollOffsetY;
    d.viewLeft = s.viewLeft;
    d.viewTop = s.viewTop;
    d.pxPerMmX = s.pxPerMmX;
    d.pxPerMmY = s.pxPerMmY;
    d.showSpecialChars = s.showSpecialChars;
    for (int i = 0; i < 3; ++i)
        if (qColorEntry* e = d.colorTable.entry(i)) *e = s.colours[i];
    d.screenMemory = nullptr;
}

qDocEditor::ScreenWhilePrinting::ScreenWhilePrinting(qDocEditor& e)
    : e_(e), printer_(e.printing ? e.printDisplay : nullptr) {
    if (printer_) e_.useScreenDisplay();
}

qDocEditor::ScreenWhilePrinting::~ScreenWhilePrinting() {
    if (printer_ && e_.printing) e_.usePrinterDisplay(*printer_);
}

void qDocEditor::scrolled(kit::ScrollAxis axis, int code, int position) {
    ScreenWhilePrinting screen(*this);
    qPane::scrolled(axis, code, position);
}

// --- the job -----------------------------------------------------------------------------------------

int qDocEditor::startPrinting(kit::Display& printer) {
    qDocInfo& d = docInfo;
    ScreenValues& s = savedScreen;
    s.scrollOffsetX = d.scrollOffsetX;
    s.scrollOffsetY = d.scrollOffsetY;
    s.viewLeft = d.viewLeft;
    s.viewTop = d.viewTop;
    s.pxPerMmX = d.pxPerMmX;
    s.pxPerMmY = d.pxPerMmY;
    s.showSpecialChars = d.showSpecialChars;
    for (int i = 0; i < 3; ++i) s.colours[i] = d.colorTable.colourOf(i);
    s.display = d.screenDisplay;

    // The job's paper is the document's, measured by the printer for the
    // job; a display that stands for a printer without being one prints at
    // the offsets read from the application's printer.
    printOffsetX = this->printer.unprintable[0];
    printOffsetY = this->printer.unprintable[1];
    if (const auto* device = dynamic_cast<const kit::PrinterDisplay*>(&printer);
        device && device->dpiX() > 0 && device->dpiY() > 0) {
        printOffsetX = device->printingOffset().x * 25.4 / device->dpiX();
        printOffsetY = device->printingOffset().y * 25.4 / device->dpiY();
    }
    printTop = topMargin() + printContext.pageIndex * pagePitch();
    printBodyBottom = d.paperHeight - d.margins[3];
    printer.setBackgroundMode(kit::bkmode::transparent);
    printContext.owner = &d;
    printDisplay = &printer;
    usePrinterDisplay(printer);
    printing = 1;
    return 1;
}

void qDocEditor::endPrinting() {
    if (!printing) return;
    useScreenDisplay();
    printing = 0;
    printDisplay = nullptr;
    ownPrintMemory_.reset();
}

int qDocEditor::nextPrintPage() {
    printTop += pagePitch();
    ++printContext.pageIndex;
    return printContext.pageIndex <= lastPrintPage ? 1 : 0;
}

int qDocEditor::printPage(kit::Display& printer) {
    qPaintContext& c = printContext;
    if (c.pageIndex > lastPrintPage || c.pageIndex >= pageCount()) return 1;
    const qDocInfo& d = docInfo;
    const kit::Rect u = printer.updateRect();
    c.update = {u.left, u.top, u.right, u.bottom};
    if (u.left >= u.right || u.top >= u.bottom) return 1;
    const double offsetY = printOffsetY;
    double bandTop = (u.top + 0.5 - d.viewTop) / d.pxPerMmY + d.scrollOffsetY - offsetY;
    double bandBottom = (u.bottom + 0.5 - d.viewTop) / d.pxPerMmY + d.scrollOffsetY - offsetY;
    if (bandTop < 0) bandTop = 0;
    if (bandBottom < 0) bandBottom = 0;
    if (bandBottom <= bandTop) return 1;
    printer.setBackgroundMode(kit::bkmode::transparent);
    c.bandTop = bandTop;
    c.bandBottom = bandBottom;
    const double docTop = d.margins[1];
    if (bandTop < docTop) printHeader(printer);
    if (bandBottom > printBodyBottom) printFooter(printer);

    c.yOrigin = docTop - printTop;
    c.firstLine = 0;
    c.stopLine = -1;
    const int count = pageCount();
    const qPageEntry page = pages.at(c.pageIndex);
    const int nextFirst = c.pageIndex + 1 < count ? pages.at(c.pageIndex + 1).firstParagraph : -1;
    const int nextLine = c.pageIndex + 1 < count ? pages.at(c.pageIndex + 1).firstLine : -1;
    int para = page.firstParagraph;
    const qParaSpec* spec = paraSpec(para);
    if (page.firstLine >= 0 && spec && spec->lines) {
        bool found = true;
        while (spec->bottom + c.yOrigin < bandTop) {
            const qParaSpec* next = paraSpec(para + 1);
            if (!next || !next->lines || para + 1 == nextFirst) {
                found = false;
                break;
            }
            ++para;
            spec = next;
        }
        int firstLine = found && para == page.firstParagraph ? std::max(page.firstLine, 0) : 0;
        while (found) {
            int stopLine = -1;
            if (para == nextFirst && nextLine >= 0) stopLine = nextLine;
            if (stopLine >= 0 && firstLine >= stopLine) break;
            if (bandBottom < spec->top + c.yOrigin) break;
            c.paragraphIndex = para;
            c.firstLine = firstLine;
            c.stopLine = stopLine;
            c.firstLineY = firstLine != 0 ? printTop : spec->top;
            doclayout::drawParagraph(lineRecord(para), &c);
            if (stopLine >= 0) break;
            const qParaSpec* next = paraSpec(para + 1);
            if (!next || !next->lines) break;
            ++para;
            spec = next;
            firstLine = 0;
        }
    }
    c.firstLine = 0;
    c.stopLine = -1;
    printer.selectClipRegion(nullptr);
    return 1;
}

void qDocEditor::printHeader(kit::Display& printer) {
    qPaintContext& c = printContext;
    const double keptBottom = c.bandBottom;
    const double docTop = docInfo.margins[1];
    c.bandBottom = std::min(c.bandBottom, docTop);
    const qSection s = headerSectionFor(c.pageIndex);
    printSectionBand(printer, s, section(s).distance, docTop);
    c.bandBottom = keptBottom;
}

void qDocEditor::printFooter(kit::Display& printer) {
    qPaintContext& c = printContext;
    const double keptTop = c.bandTop;
    c.bandTop = std::max(c.bandTop, printBodyBottom);
    const qSection s = footerSectionFor(c.pageIndex);
    const double yEnd = docInfo.paperHeight - section(s).distance;
    printSectionBand(printer, s, yEnd - section(s).height, yEnd);
    c.bandTop = keptTop;
}

void qDocEditor::printSectionBand(kit::Display& printer, qSection s, double yStart, double yEnd) {
    qPaintContext& c = printContext;
    if (c.bandBottom < yStart || c.bandTop > yEnd) return;
    const qDocInfo& d = docInfo;
    auto rowOf = [&](double y) {
        return d.viewTop + truncateSaturated<int>(std::floor((y - d.scrollOffsetY) * d.pxPerMmY));
    };
    kit::Rect clip = printer.clipBox();
    clip.top = std::max(clip.top, rowOf(yStart));
    clip.bottom = std::min(clip.bottom, rowOf(yEnd));
    if (clip.top >= clip.bottom || clip.left >= clip.right) return;
    std::optional<kit::Region> kept;
    if (printer.clipRegion()) kept = *printer.clipRegion();
    printer.selectClipRegion(nullptr);
    printer.intersectClipRect(clip.left, clip.top, clip.right, clip.bottom);

    const double keptTop = c.bandTop, keptBottom = c.bandBottom;
    c.bandTop = std::max(c.bandTop, yStart);
    c.bandBottom = std::min(c.bandBottom, yEnd);
    c.yOrigin = yStart;
    c.firstLine = 0;
    c.stopLine = -1;
    const int firstPara = sectionStart(s);
    const int storeNext = storeIndex(s) + 1;
    const int endPara = storeNext < kHeaderFooterCount ? sectionStart(sectionAtStoreIndex(storeNext)) : mainTextStart();
    for (int para = firstPara; para < endPara; ++para) {
        const qParaSpec* spec = paraSpec(para);
        if (!spec || !spec->lines) break;
        if (spec->bottom < c.bandTop - yStart) continue;
        if (spec->top > c.bandBottom - yStart) break;
        c.paragraphIndex = para;
        c.firstLineY = spec->top;
        doclayout::drawParagraph(lineRecord(para), &c);
    }
    c.bandTop = keptTop;
    c.bandBottom = keptBottom;
    printer.selectClipRegion(kept ? &*kept : nullptr);
}
