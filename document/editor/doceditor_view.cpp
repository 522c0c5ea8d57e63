// Page view geometry: the scroll ranges and offsets, the page and area
// arithmetic (which page a y lies on, where a page's header, body and footer
// are, which header or footer variant a page shows), scrolling the caret
// into view, and the repaint operations.
#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "document/editor/doceditor.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"

namespace {

// Rounds down on both sides of zero, so -0.5 gives -1; plain truncation would fold the rows just
// above and just below the origin into one.
std::int64_t floorToInt(double v) { return truncateSaturated<std::int64_t>(std::floor(v)); }

// The limit of 2^30 leaves room to add or subtract a few pixels in int without overflow.
int clampRow(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -(1 << 30), 1 << 30)); }

}  // namespace

// Stays 64 bits wide because a far page can lie beyond int rows. With viewTop 20, offset -5 and 4
// pixels per unit, y = 0 gives 20 + 20 = 40.
std::int64_t qDocEditor::rowOf(double y) const {
    return docInfo.viewTop + floorToInt((y - docInfo.scrollOffsetY) * docInfo.pxPerMmY);
}

// --- scroll offsets and ranges ---------------------------------------------------------------------

int qDocEditor::updateScrollOffsetY() {
    // The 5 is the blank strip above the first page: position 0 gives offset -5. Position 10 with
    // unit 8 and 4 pixels per mm gives 80 / 4 - 5 = 15.
    const double y = static_cast<double>(vertScrollInfo.position) * docInfo.scrollUnitY / docInfo.pxPerMmY - 5.0;
    if (y == docInfo.scrollOffsetY) return 0;
    docInfo.scrollOffsetY = y;
    return 1;
}

int qDocEditor::updateScrollOffsetX(bool refresh) {
    const double x = static_cast<double>(horzScrollInfo.position) * docInfo.scrollUnitX / docInfo.pxPerMmX - 5.0;
    if (x == docInfo.scrollOffsetX) return 0;
    docInfo.scrollOffsetX = x;
    // Without refresh the offset is only stored, which draw needs: updateWindow from inside a
    // paint would ask for another paint.
    if (refresh) {
        refreshRuler();
        updateWindow();
    }
    return 1;
}

int qDocEditor::updateScrollOffsets(bool refresh) {
    // Both calls run before the test; written straight into the || a horizontal change would skip
    // the vertical update.
    const int x = updateScrollOffsetX(refresh);
    const int y = updateScrollOffsetY();
    return x || y ? 1 : 0;
}

void qDocEditor::setVertScrollRange() {
    const double total = (pageCount() * pagePitch() + 5.0) * docInfo.pxPerMmY;
    const std::int64_t base = std::max(docInfo.baseScrollUnitY, 1);
    const std::int64_t units = floorToInt(total / static_cast<double>(base));
    // The unit grows in whole multiples of the base until the extent fits an int. A base of 10 and
    // 3,000,000,000 units give a factor of 2, so unit 20 and about half as many steps.
    const int unit = static_cast<int>(std::min<std::int64_t>(base * (units / 2147483647 + 1), 1 << 30));
    const bool changed = unit != docInfo.scrollUnitY;
    docInfo.scrollUnitY = unit;
    scroller->lineHeight = unit;
    if (changed && exists()) scroller->updatePageSizes();
    scroller->setVertExtent(static_cast<int>(std::min<double>(std::ceil(total / unit), 2147483647.0)));
    // The same position means another offset once the unit has changed.
    updateScrollOffsetY();
}

void qDocEditor::setHorzScrollRange() {
    const double extent = std::ceil((docInfo.paperWidth + 5.0) * docInfo.pxPerMmX / docInfo.scrollUnitX);
    scroller->setHorzExtent(static_cast<int>(std::min(extent, 2147483647.0)));
    updateScrollOffsetX(false);
}

void qDocEditor::scrollBy(int (qPaneScroller::*step)()) {
    if (((*scroller).*step)()) {
        updateScrollOffsets();
        updateWindow();
    }
}

// --- rectangles ---------------------------------------------------------------------------------------

kit::Rect qDocEditor::getViewRect() {
    if (!exists()) return kit::Rect{};
    kit::Rect r = clientRect();
    r.top = docInfo.viewTop;
    r.left = docInfo.viewLeft;
    return r;
}

// The paper's edges cut the view on the left and right only. With viewLeft 0, offset -5, width 210
// and 4 pixels per mm the paper spans 20 to 860. When it is scrolled out sideways, right can end
// up at or before left, so callers that compute with the result test for that.
kit::Rect qDocEditor::clipRectToPaper() {
    kit::Rect r = getViewRect();
    r.left = std::max<std::int64_t>(r.left, docInfo.viewLeft + floorToInt(-docInfo.scrollOffsetX * docInfo.pxPerMmX));
    r.right = clampRow(std::min<std::int64_t>(
        r.right, docInfo.viewLeft + floorToInt((docInfo.paperWidth - docInfo.scrollOffsetX) * docInfo.pxPerMmX)));
    return r;
}

// --- pages and areas -----------------------------------------------------------------------------------

int qDocEditor::pageIndexAt(double y) {
    // The 0.01 absorbs rounding at a page's top: with a pitch of 300, y = 299.995 already counts
    // as page 1. A y outside the document goes to the nearest page, and an empty document answers
    // 0.
    const std::int64_t k = floorToInt((y + 0.01) / pagePitch());
    return static_cast<int>(std::clamp<std::int64_t>(k, 0, std::max(pageCount() - 1, 0)));
}

qSection qDocEditor::headerSectionFor(int page) {
    if (page == 0 && sectionUsed(qSection::headerFirst)) return qSection::headerFirst;
    // Pages count from 0, so the odd indexes are the second, fourth and later even-numbered
    // sheets. A variant not in use falls back to the normal one, whether or not that is used
    // itself.
    if (page % 2 == 1 && sectionUsed(qSection::headerLeft)) return qSection::headerLeft;
    return qSection::headerNormal;
}

qSection qDocEditor::footerSectionFor(int page) {
    if (page == 0 && sectionUsed(qSection::footerFirst)) return qSection::footerFirst;
    if (page % 2 == 1 && sectionUsed(qSection::footerLeft)) return qSection::footerLeft;
    return qSection::footerNormal;
}

double qDocEditor::headerTop(int page) { return page * pagePitch() + section(headerSectionFor(page)).distance; }

double qDocEditor::footerTop(int page) {
    const qDocSection& s = section(footerSectionFor(page));
    // The distance runs from the page's lower edge to the footer's lower edge: height 297,
    // distance 10 and a footer 15 high put its top at 272 on page 0.
    return page * pagePitch() + docInfo.pageHeight - s.distance - s.height;
}

qSection qDocEditor::sectionHolding(int paragraph) {
    if (paragraph >= mainTextStart()) return qSection::main;
    // Works from the last stored section down and takes the first one that starts at or before the
    // paragraph, so firstParagraph must not decrease with the store index. Index 0 needs no test:
    // what is left belongs to the normal header.
    for (int s = kHeaderFooterCount - 1; s > 0; --s)
        if (paragraph >= section(sectionAtStoreIndex(s)).firstParagraph) return sectionAtStoreIndex(s);
    return qSection::headerNormal;
}

qDocEditor::SectionPlace qDocEditor::sectionOfParagraph(int paragraph) {
    SectionPlace place;
    // Headers are stored before footers and both before the main text, so two comparisons settle
    // the area.
    place.inHeader = paragraph < section(qSection::footerNormal).firstParagraph ? 1 : 0;
    place.inFooter = !place.inHeader && paragraph < mainTextStart() ? 1 : 0;
    if (!marginsView || (!place.inHeader && !place.inFooter)) return place;
    const int count = pageCount();
    // The loops below look for the variant's first page at or after the one at the top of the
    // view. The cap at count - 2 keeps a step of two inside the document, as it ends at v + 1 at
    // most. With 10 pages and page 5 on top, the left variant goes 1, 3, 5.
    const int v = std::min(pageIndexAt(docInfo.scrollOffsetY), count - 2);
    const qSection s = sectionHolding(paragraph);
    const bool header = place.inHeader != 0;
    const bool firstUsed = sectionUsed(header ? qSection::headerFirst : qSection::footerFirst);
    const bool leftUsed = sectionUsed(header ? qSection::headerLeft : qSection::footerLeft);
    int page = 0;
    switch (variantOf(s)) {
        case 1: page = 0; break;
        case 2:
            if (count >= 2) {
                page = 1;
                while (page < v) page += 2;
            }
            break;
        default: {
            // The normal variant: the pages the others leave, as the repaint
            // of a header or footer walks them.
            const int step = leftUsed ? 2 : 1;
            // Page 0 belongs to the first-page variant when that is used, and page 1 to the left
            // one, so the normal variant starts at 0, 1 or 2.
            page = firstUsed ? (leftUsed ? 2 : 1) : 0;
            if (header && firstUsed && count <= page) page = 0;
            while (page < v) page += step;
            break;
        }
    }
    place.page = page;
    return place;
}

// Gives the rows of the caret's header, footer or body, cut to the client area. The header's lower
// edge and the footer's upper edge are drawn in by 2 pixels, away from the body; without a window
// the client area is an empty rectangle.
void qDocEditor::caretAreaBand(int* top, int* bottom) {
    const double pageTop = caret.page * pagePitch();
    double a = 0, b = 0;
    int lift = 0, drop = 0;
    if (caret.inHeader) {
        a = pageTop;
        b = pageTop + topMargin();
        lift = 2;
    } else if (caret.inFooter) {
        a = pageTop + docInfo.pageHeight - bottomMargin();
        b = pageTop + docInfo.pageHeight;
        drop = 2;
    } else {
        a = pageTop + topMargin();
        b = pageTop + docInfo.pageHeight - bottomMargin();
    }
    const kit::Rect client = exists() ? clientRect() : kit::Rect{};
    *top = clampRow(std::clamp<std::int64_t>(rowOf(a) + drop, client.top, client.bottom));
    *bottom = clampRow(std::clamp<std::int64_t>(rowOf(b) - lift, client.top, client.bottom));
}

// --- scrolling the caret into view ----------------------------------------------------------------

int qDocEditor::ensureCaretVisible(const kit::Rect* given) {
    const kit::Rect rect = given ? *given : getViewRect();
    if (rect.right <= rect.left || rect.bottom <= rect.top) return 0;
    // Must come first: the arithmetic below reads the caret box and then shifts it by what was
    // really scrolled.
    computeCaretBox();
    bool scrolled = false;
    const int ux = std::max(docInfo.scrollUnitX, 1);
    const int uy = std::max(docInfo.scrollUnitY, 1);
    const int x = caretBoxX;
    int delta = 0;
    if (x < rect.left + ux) {
        // Division cuts toward zero, so a caret less than one unit past this edge moves nothing.
        // With left 0 and unit 10, x = -25 gives -3 and lands at 5.
        delta = (x - ux - rect.left) / ux;
    } else {
        // The right edge is rounded down to whole units: a width of 105 with unit 10 gives 100,
        // and x = 125 then asks for 3 steps, to 95.
        const int r = rect.left + (rect.right - rect.left) / ux * ux;
        if (r < x) delta = (x - r - 1) / ux + 1;
    }
    if (delta != 0) {
        const int before = horzScrollInfo.position;
        scroller->scrollHorzTo(std::max(before + delta, 0));
        // The scroller may stop short of the request, so the box follows the position reached, not
        // delta.
        if (horzScrollInfo.position != before) {
            caretBoxX -= (horzScrollInfo.position - before) * ux;
            scrolled = true;
        }
    }
    int top = caretBoxTop;
    int bottom = top + caretFullHeight;
    // When the full height fits below the caret's top, the box is moved up to end at the caret's
    // own bottom. Top 100, height 12 and full height 20 give the box 92 to 112.
    if (bottom <= rect.bottom) {
        bottom = top + caretHeight;
        top = bottom - caretFullHeight;
    }
    delta = 0;
    // Each test also asks for one unit of room on the opposite side, so a box taller than the view
    // is not thrown back and forth. Upward, box top 92, view top 130 and unit 10 give -3 - 1 = -4,
    // which puts the top at 132. Downward, box bottom 425 in a view from 0 to 400 gives 24 / 10 +
    // 1 = 3, which puts it at 395.
    if ((bottom < rect.top && top + uy < rect.bottom) || (top < rect.top && bottom + uy < rect.bottom))
        delta = (top - rect.top) / uy - 1;
    else if ((rect.bottom < top && rect.top < bottom - uy) || (rect.bottom < bottom && rect.top < top - uy))
        delta = (bottom - 1 - (rect.top + (rect.bottom - rect.top) / uy * uy)) / uy + 1;
    if (delta != 0) {
        const int before = vertScrollInfo.position;
        scroller->scrollVertTo(std::max(before + delta, 0));
        if (vertScrollInfo.position != before) {
            caretBoxTop -= (vertScrollInfo.position - before) * uy;
            if (layoutRunning) repaintAllFlag = 1;
            scrolled = true;
        }
    }
    if (!scrolled) return 0;
    // The offsets must follow the new scroll positions before the caret and the window are
    // updated, since rowOf works from them.
    updateScrollOffsets();
    updateCaret();
    updateWindow();
    return 1;
}

// --- repainting ---------------------------------------------------------------------------------------

void qDocEditor::invalidateView() {
    if (!exists()) return;
    kit::Rect r = getViewRect();
    // The ruler lies directly above the view and is repainted with it.
    if (rulerShown) r.top -= kRulerHeight;
    invalidate(r, true);
    updateWindow();
}

void qDocEditor::invalidatePaper() {
    if (!exists()) return;
    invalidate(clipRectToPaper(), true);
    updateWindow();
}

void qDocEditor::invalidatePaperNoErase() {
    if (!exists()) return;
    invalidate(clipRectToPaper(), false);
    // paintOver holds just for the paint that updateWindow brings about. The old value is put back
    // rather than 0, so a call inside another one leaves the outer setting alone.
    const std::int32_t kept = paintOver;
    paintOver = 1;
    updateWindow();
    paintOver = kept;
}

void qDocEditor::paintChangedObjects() {
    if (!exists()) return;
    // Whatever was waiting to be painted is painted whole first: the
    // changed-only paint below draws no text and no frames.
    updateWindow();
    invalidate(clipRectToPaper(), false);
    const std::int32_t kept = screenContext.changedOnly;
    screenContext.changedOnly = 1;
    updateWindow();
    screenContext.changedOnly = kept;
}

void qDocEditor::invalidateRectInView(const kit::Rect& rect) {
    if (!exists()) return;
    const kit::Rect view = getViewRect();
    kit::Rect r = rect;
    // Only top and bottom are cut to the view; left and right go through as given.
    r.top = std::max(r.top, view.top);
    r.bottom = std::min(r.bottom, view.bottom);
    if (r.top >= r.bottom) return;
    invalidate(r, true);
    updateWindow();
}

void qDocEditor::invalidateRect(const kit::Rect& rect) {
    if (!exists()) return;
    invalidate(rect, createStatus != 0);
    const std::int32_t kept = paintOver;
    paintOver = 1;
    updateWindow();
    paintOver = kept;
}

int qDocEditor::invalidateFromPage(int page) {
    if (!exists()) return 0;
    // Starts one pixel above the page's top. The comparison with the view is made in 64 bits,
    // before clamping, so a page far below answers 0 and nothing is invalidated.
    const std::int64_t y =
        docInfo.viewTop + floorToInt((page * pagePitch() - docInfo.scrollOffsetY) * docInfo.pxPerMmY) - 1;
    const kit::Rect view = getViewRect();
    if (view.bottom <= y) return 0;
    invalidate(kit::Rect{view.left, clampRow(std::max<std::int64_t>(y, view.top)), view.right, view.bottom}, true);
    updateWindow();
    return 1;
}

// Takes its arguments from members: repaintInHeader, repaintPage and the repaintBand fields must
// be set first. repaintPage selects a variant, not a single page, and the visible pages showing
// that variant are invalidated.
void qDocEditor::repaintHeaderFooter() {
    if (!exists()) return;
    const bool header = repaintInHeader != 0;
    const bool firstUsed = sectionUsed(header ? qSection::headerFirst : qSection::footerFirst);
    const bool leftUsed = sectionUsed(header ? qSection::headerLeft : qSection::footerLeft);
    const bool normalUsed = sectionUsed(header ? qSection::headerNormal : qSection::footerNormal);
    int first = 0, step = 1;
    bool firstVariant = false;
    if (repaintPage == 0 && firstUsed) {
        firstVariant = true;
    } else if (repaintPage % 2 == 1 && leftUsed) {
        first = 1;
        step = 2;
    } else {
        if (!normalUsed) return;
        step = leftUsed ? 2 : 1;
        first = firstUsed ? (leftUsed ? 2 : 1) : 0;
    }
    const kit::Rect view = clipRectToPaper();
    if (view.left >= view.right) return;
    const int count = pageCount();
    // The inverse of rowOf, taken at the middle of the pixel row. It can answer count, meaning
    // below the last page, and then the loop over the pages finds nothing.
    auto pageAtRow = [&](int row) {
        const double y = (row + 0.5 - docInfo.viewTop) / docInfo.pxPerMmY + docInfo.scrollOffsetY;
        return std::clamp(static_cast<int>(std::min<std::int64_t>(floorToInt((y + 0.01) / pagePitch()), count)), 0,
                          count);
    };
    const int top = pageAtRow(view.top);
    const int bottom = std::min(pageAtRow(view.bottom), count - 1);
    int page = first;
    if (page < top) {
        if (firstVariant) return;
        // Rounds up to the first page at or after top that keeps the variant's step. With first 1,
        // step 2 and top 4, the remainder -1 becomes 1 and the page is 5; the added step is needed
        // because % keeps the minus sign.
        page = top + ((first - top) % step + step) % step;
    }
    const int last = firstVariant ? 0 : bottom;
    for (; page <= last; page += step) {
        const double pageTop = page * pagePitch();
        const double a = header ? pageTop : pageTop + docInfo.pageHeight - bottomMargin();
        const double b = header ? pageTop + topMargin() : pageTop + docInfo.pageHeight;
        std::int64_t ra = rowOf(a), rb = rowOf(b);
        // The band counts rows from the top of the header or footer itself, so it is placed anew
        // on each page and then cut to the margin.
        if (repaintBandGiven) {
            const std::int64_t origin = rowOf(header ? headerTop(page) : footerTop(page));
            ra = std::max(ra, origin + repaintBandTop);
            rb = std::min(rb, origin + repaintBandBottom);
        }
        ra = std::max<std::int64_t>(ra, view.top);
        rb = std::min<std::int64_t>(rb, view.bottom);
        if (ra < rb) invalidate(kit::Rect{view.left, clampRow(ra), view.right, clampRow(rb)}, !selectionRepaint);
        if (firstVariant) break;
    }
    updateWindow();
}

void qDocEditor::repaintAllHeaders() {
    repaintInHeader = 1;
    repaintBandGiven = false;
    if (sectionUsed(qSection::headerFirst)) {
        repaintPage = 0;
        repaintHeaderFooter();
    }
    if (sectionUsed(qSection::headerLeft)) {
        repaintPage = 1;
        repaintHeaderFooter();
    }
    // Page 2 stands for the normal variant when page 0 would select the first-page one; being
    // even, it cannot select the left one.
    repaintPage = sectionUsed(qSection::headerFirst) ? 2 : 0;
    repaintHeaderFooter();
}

void qDocEditor::repaintAllFooters() {
    repaintInHeader = 0;
    repaintBandGiven = false;
    if (sectionUsed(qSection::footerFirst)) {
        repaintPage = 0;
        repaintHeaderFooter();
    }
    if (sectionUsed(qSection::footerLeft)) {
        repaintPage = 1;
        repaintHeaderFooter();
    }
    // As for the headers, an even page other than 0 reaches the normal variant past a first-page
    // one.
    repaintPage = sectionUsed(qSection::footerFirst) ? 2 : 0;
    repaintHeaderFooter();
}

void qDocEditor::repaintParagraph(int paragraph) {
    const qParaSpec* spec = paraSpec(paragraph);
    // A paragraph without laid out lines has no place on the paper to repaint.
    if (!spec || !spec->lines || !exists()) return;
    const SectionPlace place = sectionOfParagraph(paragraph);
    if (place.inHeader || place.inFooter) {
        repaintInHeader = place.inHeader;
        repaintPage = place.page;
        repaintBandGiven = false;
        repaintHeaderFooter();
        return;
    }
    const kit::Rect view = clipRectToPaper();
    const int first = pageIndexAt(spec->top);
    const int last = pageIndexAt(spec->bottom);
    bool any = false;
    for (int page = first; page <= last; ++page) {
        // A paragraph running over a page break is cut to each page's body, so the margins between
        // the pieces stay untouched. The extra row below takes in a partly covered last pixel row.
        const double a = std::max(spec->top, bodyTop(page));
        const double b = std::min(spec->bottom, bodyBottom(page));
        const std::int64_t ra = std::max<std::int64_t>(rowOf(a), view.top);
        const std::int64_t rb = std::min<std::int64_t>(rowOf(b) + 1, view.bottom);
        if (ra < rb && view.left < view.right) {
            invalidate(kit::Rect{view.left, clampRow(ra), view.right, clampRow(rb)}, true);
            any = true;
        }
    }
    if (any) updateWindow();
}

void qDocEditor::repaintAll() {
    if (!exists()) return;
    invalidate(true);
    updateWindow();
}

void qDocEditor::draw(kit::Display& display) {
    // A repaint between two printed pages draws as outside printing.
    ScreenWhilePrinting screen(*this);
    const std::int32_t kept = painting;
    painting = 1;
    // Runs before paint so that drawing uses the current scroll positions, and without refresh so
    // that no update is requested from within this one.
    updateScrollOffsets(false);
    paint(display);
    painting = kept;
}
