// Keys, caret movement and selection: the key table, the movements over the
// laid-out pages and their areas (body, header, footer), the hit test, and
// how a movement extends the selection from its anchor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "document/editor/doceditor.h"
#include "document/editor/statussink.h"
#include "document/encoding/scan.h"
#include "document/layout/positions.h"
#include "document/para/paraspec.h"
#include "document/para/textmoves.h"
#include "kit/draw/display.h"
#include "text/store/editstr.h"

namespace {

// Strict order by paragraph, then by offset: (3, 10) comes before (4, 0). Equal ends are not
// before each other, so applySelection keeps the anchor as the start when both ends meet.
bool before(const qDocSelEnd& a, const qDocSelEnd& b) {
    return a.paragraph < b.paragraph || (a.paragraph == b.paragraph && a.offset < b.offset);
}

double mmOfPoints(const qDocInfo& doc, int points) {
    // A point is 1/72 inch and an inch is 25.4 mm, so 12 points give about 4.233 mm before
    // snapping to the device.
    return points == 0 ? 0.0 : doc.snapToDevice(points * 25.4 / 72.0);
}

}  // namespace

// --- the key table ------------------------------------------------------------------------------------

int qDocEditor::handleKey(int key, int bits) {
    const bool shift = (bits & 2) != 0;
    const bool ctrl = (bits & 4) != 0;
    using namespace kit::vk;
    // Insert is answered before the interactive test, so it works in both modes. Without a status
    // sink it still counts as handled.
    if (key == insert) {
        if (statusSink) statusSink->setInsertMode(statusSink->insertMode() ? 0 : 1);
    } else if (key == del || key == f1 + 11) {
        // handled, nothing to do
    } else if (!interactive) {
        // Without interaction there is no caret to move, so the same keys scroll the view instead.
        switch (key) {
            case pageUp: scrollBy(&qPaneScroller::scrollPageUp); break;
            case pageDown: scrollBy(&qPaneScroller::scrollPageDown); break;
            case end:
                if (ctrl) ensureCaretVisible();
                break;
            case home:
                if (ctrl && scroller->scrollVertTo(0)) {
                    updateScrollOffsets();
                    updateWindow();
                }
                break;
            case left: scrollBy(&qPaneScroller::scrollLeft); break;
            case up: scrollBy(&qPaneScroller::scrollLineUp); break;
            case right: scrollBy(&qPaneScroller::scrollRight); break;
            case down: scrollBy(&qPaneScroller::scrollLineDown); break;
            default: return 0;
        }
    } else {
        // With Ctrl these four keys only scroll. Shift must not start a selection for them, since
        // the caret stays where it is.
        const bool ctrlScroll = ctrl && (key == pageUp || key == pageDown || key == up || key == down);
        switch (key) {
            case pageUp:
            case pageDown:
            case end:
            case home:
            case left:
            case up:
            case right:
            case down:
                // Has to be set before the movement runs: beginMove reads it to choose between
                // dropping the selection and extending it, and endMove clears it.
                if (shift && !ctrlScroll) keySelecting = 1;
                break;
            default: return 0;
        }
        switch (key) {
            case pageUp:
                if (ctrl)
                    scrollBy(&qPaneScroller::scrollLeft);
                else
                    movePageUp();
                break;
            case pageDown:
                if (ctrl)
                    scrollBy(&qPaneScroller::scrollRight);
                else
                    movePageDown();
                break;
            case end:
                if (ctrl)
                    moveToDocumentEnd();
                else
                    moveEnd();
                break;
            case home:
                if (ctrl)
                    moveToDocumentStart();
                else
                    moveHome();
                break;
            case left: moveLeft(ctrl); break;
            case up:
                if (ctrl)
                    scrollBy(&qPaneScroller::scrollLineUp);
                else
                    moveUp();
                break;
            case right: moveRight(ctrl); break;
            case down:
                if (ctrl)
                    scrollBy(&qPaneScroller::scrollLineDown);
                else
                    moveDown();
                break;
            default: break;
        }
        keySelecting = 0;
    }
    if (layoutRunning) {
        // The caret is placed again on the new layout before older work.
        if (!opQueue.pushFront(docop::relocateCaret, 0, 0))
            reportOutOfMemory();
        else
            registerIdle(true);
    }
    return 1;
}

// --- movements -------------------------------------------------------------------------------------

void qDocEditor::moveHome() {
    // beginMove and endMove bracket each movement. The first drops the old selection or anchors a
    // new one at the caret's old place, the second extends it to the new place. Without Shift an
    // existing selection collapses to its anchor, and the movement starts from there.
    beginMove();
    caretToLineStart();
    endMove();
}

void qDocEditor::moveEnd() {
    beginMove();
    caretToLineEnd();
    endMove();
}

void qDocEditor::moveUp() {
    beginMove();
    caretLineUp(false);
    endMove();
}

void qDocEditor::moveDown() {
    beginMove();
    caretLineDown(false);
    endMove();
}

void qDocEditor::moveLeft(bool byWord) {
    // Read before beginMove, which may collapse the selection. If it did, a plain Left has done
    // its work by dropping the selection and takes no step; with Shift the selection is still
    // there and the caret steps on. Word movements step in both cases.
    const bool hadSelection = !selectionEmpty();
    beginMove();
    if (byWord)
        caretWordLeft();
    else if (!(hadSelection && selectionEmpty()))
        caretCharLeft();
    endMove();
}

void qDocEditor::moveRight(bool byWord) {
    const bool hadSelection = !selectionEmpty();
    beginMove();
    if (byWord)
        caretWordRight();
    else if (!(hadSelection && selectionEmpty()))
        caretCharRight();
    endMove();
}

void qDocEditor::moveToDocumentStart() {
    beginMove();
    if (scroller->scrollVertTo(0)) updateScrollOffsets();
    removeCaret();
    updateWindow();
    // The small distance below the margin puts the point inside the first line instead of on its
    // upper edge.
    moveCaretToPoint(0, topMargin() + 0.01);
    ensureCaretVisible();
    endMove();
}

void qDocEditor::moveToDocumentEnd() {
    beginMove();
    removeCaret();
    // The far right edge just above the last page's body bottom makes the hit test choose the end
    // of the last line there.
    moveCaretToPoint(docInfo.paperWidth, bodyBottom(pageCount() - 1) - 0.01);
    ensureCaretVisible();
    endMove();
}

void qDocEditor::movePageUp() {
    beginMove();
    // When the view cannot scroll further, the caret stays put. Otherwise it keeps its horizontal
    // place and lands one caret height above the view's bottom edge.
    if (scroller->scrollPageUp()) {
        updateScrollOffsets();
        removeCaret();
        updateWindow();
        moveCaretToScreenPoint({caretBoxX, getViewRect().bottom - caretFullHeight});
    }
    endMove();
}

void qDocEditor::movePageDown() {
    beginMove();
    if (scroller->scrollPageDown()) {
        updateScrollOffsets();
        removeCaret();
        updateWindow();
        // The mirror of movePageUp: one caret height below the top edge, so the caret lies within
        // the new view.
        moveCaretToScreenPoint({caretBoxX, getViewRect().top + caretFullHeight});
    }
    endMove();
}

// --- caret steps ----------------------------------------------------------------------------------------

void qDocEditor::caretToLineStart() {
    if (!lineLaidOut(caret.paragraph)) return;
    moveCaretToPoint(0, clampedCaretY());
    ensureCaretVisible();
}

void qDocEditor::caretToLineEnd() {
    if (!lineLaidOut(caret.paragraph)) return;
    const std::int32_t offsetBefore = caret.offset;
    const std::int32_t length = lineLength(caret.paragraph);
    // Twice the paper width lies to the right of all text on the page, so the hit test gives the
    // line's last position.
    moveCaretToPoint(2.0 * docInfo.paperWidth, clampedCaretY());
    // Shift+End at the paragraph's end takes the paragraph mark as well. With a length of 20, the
    // first press from offset 5 on the last line stops at 20, and the second finds offsetBefore at
    // 20 and sets 21.
    if (keySelecting && offsetBefore >= length) caret.offset = length + 1;
    ensureCaretVisible();
}

void qDocEditor::caretLineUp(bool stayInArea) {
    if (!lineLaidOut(caret.paragraph)) return;
    // A selection cannot run from the body into a header or footer, so an extending step stays in
    // its area.
    if (keySelecting) stayInArea = true;
    // The layout has not reached the caret's paragraph yet, so the lines around it are not in
    // their new places.
    if (layoutRunning && runMainText && layoutParagraph < caret.paragraph) return;
    if (!stayInArea) {
        computeCaretBox();
        const kit::Rect view = getViewRect();
        // A caret scrolled out of sight is first brought to the view's edge, and the step starts
        // from there. Below the view it is put one caret height under the edge, so that the step
        // up ends on a visible line.
        if (caretBoxTop + caretFullHeight <= view.top)
            moveCaretToScreenPoint({caretBoxX, view.top});
        else if (caretBoxTop >= view.bottom)
            moveCaretToScreenPoint({caretBoxX, view.bottom + caretFullHeight});
    }
    const double x = caretCenterX();
    // Aims just above the current line's top, which falls into the line above unless this is the
    // page's first line.
    double y = caret.lineTop - 0.01;
    if (y < 0) return;
    const double pageTop = caret.page * pagePitch();
    if (caret.inFooter && stayInArea && y <= pageTop + docInfo.pageHeight - bottomMargin()) return;
    // Above a page's first line lies a margin or the gap between pages, so the target depends on
    // the area: from a footer to the body above it, from the body to its header when margins are
    // shown, or else to the end of the previous page's body.
    if (caret.line == caret.pageFirstLine) {
        if (caret.inHeader) {
            if (stayInArea) {
                if (keySelecting) caretToLineStart();
                return;
            }
            // Leads to the foot of the page before. On page 0 pageTop is 0, so y becomes negative
            // and the test below leaves the caret in place.
            y = pageTop - docInfo.pageGap - 0.01;
        } else if (caret.inFooter) {
            if (stayInArea) {
                if (keySelecting) caretToLineStart();
                return;
            }
            y = pageTop + docInfo.pageHeight - bottomMargin() - 0.01;
        } else if (marginsView && !stayInArea) {
            y = pageTop + topMargin() - 0.01;
        } else if (caret.page > 0) {
            y = bodyBottom(caret.page - 1) - 0.01;
        } else {
            if (keySelecting) caretToLineStart();
            return;
        }
    }
    if (y < 0) return;
    moveCaretToPoint(x, y);
    ensureCaretVisible();
}

void qDocEditor::caretLineDown(bool stayInArea) {
    if (!lineLaidOut(caret.paragraph)) return;
    if (keySelecting) stayInArea = true;
    // Stricter than in caretLineUp: the step may need the next paragraph, so the layout must
    // already be past the caret's own. Headers and footers are exempt because the main text run
    // does not lay them out.
    if (layoutRunning && runMainText && layoutParagraph <= caret.paragraph && !(caret.inHeader || caret.inFooter))
        return;
    if (!stayInArea) {
        computeCaretBox();
        const kit::Rect view = getViewRect();
        // The mirror of the step up: a caret above the view is put one caret height over the top
        // edge, so that the step down ends on the first visible line.
        if (caretBoxTop + caretFullHeight <= view.top)
            moveCaretToScreenPoint({caretBoxX, view.top - caretFullHeight});
        else if (caretBoxTop >= view.bottom)
            moveCaretToScreenPoint({caretBoxX, view.bottom});
    }
    const double x = caretCenterX();
    double y = caret.y + 0.01;
    // The spacing after the paragraph has to be crossed too. hitTest keeps to the upper paragraph
    // as long as the next one's top lies below the point.
    if (caret.onLastLine) y += mmOfPoints(docInfo, caret.paraAttr.base.spaceAfter);
    const double pageTop = caret.page * pagePitch();
    // Sections are not adjacent in paragraph numbering, so a missing layout for the next number
    // marks the section's last paragraph.
    const bool lastOfSection = caret.onLastLine && !paraSpec(caret.paragraph + 1);
    if (caret.inHeader) {
        if (stayInArea && y >= pageTop + topMargin()) return;
        if (lastOfSection) {
            if (stayInArea) {
                if (keySelecting) caretToLineEnd();
                return;
            }
            y = bodyTop(caret.page) + 0.01;
        }
    } else if (caret.inFooter) {
        if (lastOfSection) {
            if (stayInArea) {
                if (keySelecting) caretToLineEnd();
                return;
            }
            // Below a footer comes the top of the next page, which in the margins view is its
            // header.
            y = (caret.page + 1) * pagePitch() + 0.01;
        }
    } else {
        const qPageEntry& page = pages.at(caret.page);
        // Both heights are compared in whole hundredths of a millimetre, so small differences do
        // not hide the last line. With y at 250.01 and textBottom at 250.012, both sides give
        // 25001 and the line counts as the last, where a plain comparison would say no.
        const bool lastLineOfPage =
            std::floor((y + 0.005) * 100) >= std::floor((page.textBottom + 0.005) * 100) || lastOfSection;
        if (lastLineOfPage) {
            // From the body's last line the caret goes to the footer if margins are shown, else to
            // the next page. At the document's end Shift still takes the rest of the line.
            if (marginsView && !stayInArea) {
                y = pageTop + docInfo.pageHeight - bottomMargin() + 0.01;
            } else if (caret.page < pageCount() - 1) {
                y = bodyTop(caret.page + 1) + 0.01;
            } else {
                if (keySelecting) caretToLineEnd();
                return;
            }
        }
    }
    moveCaretToPoint(x, y);
    ensureCaretVisible();
}

void qDocEditor::caretStepLeft(bool byWord) {
    if (!lineLaidOut(caret.paragraph)) return;
    qEditLine* para = lineRecord(caret.paragraph);
    if (caret.offset > para->length) {
        // After the paragraph mark (a selection took it): back before it.
        caret.offset = para->length;
        caret.line = -1;
        locateCaret();
        refreshAfterStep();
        ensureCaretVisible();
        return;
    }
    qParaPosInfo info;
    // A local copy, so that a failed lookup leaves the caret's own page untouched.
    int page = caret.page;
    if (!locateInto(&page, caret.paragraph, caret.line < 0 ? 0 : caret.line, caret.offset, caret.inHeader,
                    caret.inFooter, &info))
        return;
    // Kept from before the step, because the step works on info through a pointer.
    const int firstOnPage = info.lowerLineBound;
    if (byWord)
        doclayout::caretWordLeft(para, &info, &docInfo);
    else
        doclayout::caretCharLeft(para, &info, &docInfo);
    // A negative offset means that the step left the paragraph at its front. That case is handled
    // below by moving up a line.
    if (info.offset >= 0) {
        caret.offset = info.offset;
        caret.atLineEnd = 0;
        if (!(caret.inHeader || caret.inFooter) && info.offset < info.line.start && info.lineIndex == firstOnPage) {
            // Back over the page's first line: the caret is on the page before.
            caret.line = -1;
            locateCaret();
        } else {
            fillFromPosition(info, &caret);
        }
        refreshAfterStep();
        ensureCaretVisible();
        return;
    }
    // Before the paragraph: to the end of the line above.
    const std::int32_t keptOffset = caret.offset;
    const double keptX = caret.x, keptY = caret.y;
    // With x at the paper's right edge the line step aims at the end of the line above. Passing
    // true keeps it within the body, header or footer it started in.
    caret.x = docInfo.paperWidth;
    caretLineUp(true);
    // An unchanged height means there was no line above, so the offset and x set for the attempt
    // are put back.
    if (caret.y == keptY) {
        caret.offset = keptOffset;
        caret.x = keptX;
    }
}

void qDocEditor::caretStepRight(bool byWord) {
    if (!lineLaidOut(caret.paragraph)) return;
    qEditLine* para = lineRecord(caret.paragraph);
    qParaPosInfo info;
    int page = caret.page;
    const std::int32_t length = para->length;
    // No position lookup is made for an offset past the text. An offset of length + 1 leads
    // directly to the step to the next line.
    if (caret.offset > length) {
        // After the paragraph mark (a selection took it): on to the next line.
        info.offset = length + 1;
    } else {
        if (!locateInto(&page, caret.paragraph, caret.line < 0 ? 0 : caret.line, caret.offset, caret.inHeader,
                        caret.inFooter, &info))
            return;
        if (byWord)
            doclayout::caretWordRight(para, &info, &docInfo);
        else
            doclayout::caretCharRight(para, &info, &docInfo);
    }
    if (info.offset <= length) {
        caret.offset = info.offset;
        caret.atLineEnd = 0;
        // upperLineBound is the first line that no longer belongs to this page, so reaching it
        // means the page changes and the caret has to be located afresh.
        if (!(caret.inHeader || caret.inFooter) && info.lineIndex == info.upperLineBound) {
            // Onto the line that opens the next page.
            caret.line = -1;
            locateCaret();
        } else {
            fillFromPosition(info, &caret);
        }
        refreshAfterStep();
        ensureCaretVisible();
        return;
    }
    // Past the paragraph's end: to the start of the line below.
    const std::int32_t keptOffset = caret.offset;
    const double keptX = caret.x, keptY = caret.y;
    // The line step aims at the left edge, so the caret arrives at the start of the next line.
    // When it succeeds, the hit test replaces this temporary offset.
    caret.offset = length + 1;
    caret.x = 0;
    caretLineDown(true);
    if (caret.y == keptY) {
        // Nothing below: with Shift the caret stays after the paragraph
        // mark, which the selection then takes.
        if (!keySelecting) caret.offset = keptOffset;
        caret.x = keptX;
    }
}

// --- placing the caret at a point ------------------------------------------------------------------

void qDocEditor::moveCaretToScreenPoint(kit::Point p) {
    const qMmPoint mm = docInfo.pxToMm({p.x, p.y});
    moveCaretToPoint(mm.x, mm.y);
}

void qDocEditor::moveCaretToPoint(double x, double y) {
    // Below layoutY the running layout has placed no body lines yet, so a point there has nothing
    // to hit.
    if (layoutRunning && runMainText && y > layoutY && !(caret.inHeader || caret.inFooter)) return;
    const std::int32_t paragraph = caret.paragraph, offset = caret.offset;
    // hitTest writes the caret only when it succeeds. A refused point therefore leaves the caret
    // and the indicators as they were.
    if (!hitTest(x, y)) return;
    updateIndicators(caret.paragraph == paragraph && caret.offset == offset);
    refreshRulerFromSelection();
    removeCaret();
    updateCaret();
}

bool qDocEditor::hitTest(double x, double y) {
    const bool extending = mouseSelecting || keySelecting;
    // Only a selection that already has some extent restricts the area. A point outside the area
    // it began in is refused, and the caret stays.
    const bool hasSelection = extending && !selectionEmpty();
    int page = pageIndexAt(y);
    int inHeader = 0, inFooter = 0;
    int paragraph = 0;
    double shift = 0;
    int firstLine = 0, upper = std::numeric_limits<std::int32_t>::max();
    // Margins count as header or footer only while they are shown. Otherwise a point in them is
    // treated as part of the body.
    if (marginsView && y < bodyTop(page)) {
        if (hasSelection && !selInHeader) return false;
        inHeader = 1;
        paragraph = sectionStart(headerSectionFor(page));
        // Header and footer paragraphs are laid out once and shown on several pages. Their heights
        // are relative, and shift moves them to this page.
        shift = headerTop(page);
    } else if (marginsView && y > bodyBottom(page)) {
        if (hasSelection && !selInFooter) return false;
        inFooter = 1;
        paragraph = sectionStart(footerSectionFor(page));
        shift = footerTop(page);
    } else {
        if (hasSelection && (selInHeader || selInFooter)) return false;
        const qPageEntry& here = pages.at(page);
        if (here.firstLine < 0) return false;
        paragraph = here.firstParagraph;
        firstLine = std::max(here.firstLine, 0);
    }
    const qParaSpec* spec = paraSpec(paragraph);
    if (!spec || !spec->lines) return false;
    // True when the page opens in the middle of a paragraph. Its top then lies on an earlier page
    // and cannot serve as the height of the first line here.
    bool continued = !inHeader && !inFooter && firstLine > 0;
    // Down to the paragraph that holds y.
    for (;;) {
        const double bottom = inHeader || inFooter ? spec->bottom + shift : spec->bottom;
        if (!(bottom < y)) break;
        const qParaSpec* next = paraSpec(paragraph + 1);
        if (!next || !next->lines) break;
        // Paragraphs from layoutParagraph on still carry positions from before this run, so the
        // search must not enter them.
        if (layoutRunning && runMainText && !inHeader && !inFooter && paragraph + 1 >= layoutParagraph) break;
        const double top = inHeader || inFooter ? next->top + shift : next->top;
        // A point in the space between two paragraphs belongs to the upper one.
        if (top > y) break;
        ++paragraph;
        spec = next;
        firstLine = 0;
        continued = false;
    }
    if (!inHeader && !inFooter && page + 1 < pageCount()) {
        const qPageEntry& next = pages.at(page + 1);
        if (next.firstParagraph == paragraph && next.firstLine >= 0) upper = next.firstLine;
    }
    qEditLine* para = lineRecord(paragraph);
    qParaPosInfo info;
    info.upperLineBound = upper;
    info.pageIndex = page;
    const qMmPoint point{x, y};
    // A continued paragraph is measured from the top of the page's body, where its line firstLine
    // stands; others start at their own top.
    const double firstTop = continued ? bodyTop(page) : spec->top + shift;
    doclayout::positionFromPoint(para, &point, firstLine, firstTop, &info, &docInfo);
    caret.paragraph = paragraph;
    caret.page = page;
    caret.inHeader = inHeader;
    caret.inFooter = inFooter;
    // -1 means that no page boundary falls in this paragraph. caretLineUp compares the caret's
    // line with pageFirstLine to know when it leaves the page.
    caret.pageFirstLine = caret.nextPageFirstLine = -1;
    if (!inHeader && !inFooter) {
        const qPageEntry& here = pages.at(page);
        if (here.firstParagraph == paragraph && here.firstLine >= 0) caret.pageFirstLine = here.firstLine;
        caret.nextPageFirstLine = upper == std::numeric_limits<std::int32_t>::max() ? -1 : upper;
    } else if (paragraph == sectionStart(sectionHolding(paragraph))) {
        caret.pageFirstLine = 0;
    }
    // Past the end of a line that a page or line break ends, the caret
    // stands on the break: the position after it starts the next line.
    const qParaSpec* s = paraSpecOf(para);
    const qDocLine* l = s->lines;
    for (int k = 0; l && k < info.lineIndex; ++k) l = l->next;
    if (l && l->next && info.offset >= l->next->start) {
        // Looks at the byte just before the next line. If a break stands at offset 2 and the next
        // line starts at 3, a hit giving 3 is set back to 2, so the caret stays on the line that
        // was hit.
        const std::uint8_t b = doctext::byteAt(reinterpret_cast<const std::uint8_t*>(para->text), para->length,
                                               l->next->start - 1);
        if (b == doctext::codeLineBreak || b == doctext::codePageBreak) info.offset = l->next->start - 1;
    }
    fillFromPosition(info, &caret);
    // At the end of a wrapped line the caret stands on the upper line.
    caret.atLineEnd = l && l->next && info.offset >= l->next->start ? 1 : 0;
    caret.selectedObject = nullptr;
    caret.selectedObjectIndex = -1;
    return true;
}

// --- selection ---------------------------------------------------------------------------------------------

bool qDocEditor::selectionEmpty() const {
    // Only paragraph and offset count. Ends that differ in line, page or coordinates but name the
    // same text position are still an empty selection.
    return selAnchor.paragraph == selActive.paragraph && selAnchor.offset == selActive.offset;
}

void qDocEditor::takeEnd(qDocSelEnd* end) {
    end->line = caret.line;
    end->paragraph = caret.paragraph;
    end->page = caret.page;
    end->offset = caret.offset;
    end->lineTop = caret.lineTop;
    end->x = caret.x;
    end->y = caret.y;
    end->atLineEnd = caret.atLineEnd;
    end->lineStart = caret.lineStart;
    end->charAttr = caret.charAttr;
    if (caret.inHeader || caret.inFooter) {
        // A header or footer selection shows on every page of its variant:
        // its ends are kept relative to the page's header or footer.
        const double top = caret.inHeader ? headerTop(caret.page) : footerTop(caret.page);
        // For a header line at height 310 on a page whose header starts at 300, the end keeps 10,
        // which is right for each page showing that header.
        end->lineTop -= top;
        end->y -= top;
    }
}

void qDocEditor::fieldBoundary(qDocSelEnd* end, bool backward) {
    qEditLine* para = lineRecord(end->paragraph);
    if (!para) return;
    const doctext::Para p = doctext::Para::of(*para);
    std::int32_t pos = end->offset;
    if (backward)
        doctext::toFieldStart(p, pos);
    else
        doctext::pastCodeEnd(p, pos);
    // The result stays within the text, so an end moved here never lies after the paragraph mark.
    end->offset = std::clamp<std::int32_t>(pos, 0, para->length);
    // The offset has changed, so line, page, coordinates and format are looked up again; the old
    // ones describe the place inside the field.
    qDocPosInfo at;
    locatePosition(end->page, end->paragraph, -1, end->offset, 0, selInHeader, selInFooter, &at);
    end->line = at.line;
    end->page = at.page;
    end->lineTop = at.lineTop;
    end->x = at.x;
    end->y = at.y;
    end->charAttr = at.charAttr;
    end->lineStart = at.lineStart;
    end->atLineEnd = 0;
}

void qDocEditor::beginSelection() {
    if (!lineLaidOut(caret.paragraph)) return;
    removeCaret();
    selInHeader = caret.inHeader;
    selInFooter = caret.inFooter;
    // The caret's place before any widening to a field. setActiveFromCaret compares with it to
    // tell in which direction the selection grows.
    selOriginParagraph = caret.paragraph;
    selOriginOffset = caret.offset;
    takeEnd(&selAnchor);
    // At offset 0 the character format is taken from the paragraph's style instead of from the
    // caret.
    if (caret.offset == 0) {
        if (const qParaSpec* spec = paraSpec(caret.paragraph))
            selAnchor.charAttr = docInfo.styleTable.style(spec->style).chars;
    }
    if (caret.codeKind == 3) fieldBoundary(&selAnchor, true);
    // All ends start equal, so the selection is empty until a movement is applied. selStart and
    // selEnd point at the members themselves and follow their later changes.
    selActive = selNewActive = selAnchor;
    selStart = &selAnchor;
    selEnd = &selActive;
    updateSelectionRange();
}

void qDocEditor::beginMove() {
    // With Shift or the mouse an existing selection keeps its anchor, and a new one is anchored at
    // the caret before it moves.
    if (!mouseSelecting && !keySelecting)
        collapseSelection();
    else if (selectionEmpty())
        beginSelection();
    dragX = 0;
}

void qDocEditor::endMove() {
    if (!mouseSelecting && !keySelecting) return;
    keySelecting = 0;
    // The caret may have come into another area while the selection was still empty. The selection
    // is not extended there.
    if (caret.inHeader != selInHeader || caret.inFooter != selInFooter) return;
    // The ends are kept relative to the header or footer, so pages can be mixed only when both
    // show the same section.
    if ((caret.inHeader || caret.inFooter) && caret.page != selAnchor.page) {
        const bool sameVariant = caret.inHeader ? headerSectionFor(caret.page) == headerSectionFor(selAnchor.page)
                                                : footerSectionFor(caret.page) == footerSectionFor(selAnchor.page);
        if (!sameVariant) return;
    }
    setActiveFromCaret();
    applySelection();
}

void qDocEditor::setActiveFromCaret() {
    // Only the new end is prepared here. applySelection makes it current, because it needs the old
    // end to know which band to repaint.
    takeEnd(&selNewActive);
    if (caret.offset == 0) {
        if (const qParaSpec* spec = paraSpec(caret.paragraph))
            selNewActive.charAttr = docInfo.styleTable.style(spec->style).chars;
    }
    if (mouseSelecting) {
        qEditLine* para = lineRecord(caret.paragraph);
        const std::int32_t length = para ? para->length : 0;
        const std::uint8_t at = para ? doctext::byteAt(reinterpret_cast<const std::uint8_t*>(para->text), length,
                                                       caret.offset)
                                     : 0;
        const bool atEnd = caret.offset >= length || at == doctext::codePageBreak || at == doctext::codeLineBreak;
        // Dragging more than 2 mm past the end of a line takes the mark or break as well. With
        // length 20 and caret.x at 80, dragX 83 gives offset 21, while dragX 81 leaves it at 20.
        if (atEnd && dragX > caret.x + 2.0) {
            selNewActive.offset = caret.offset + 1;
            selNewActive.x = docInfo.paperWidth;
        }
    }
    if (caret.codeKind == 3) {
        // Moving back from the origin takes the field's start, moving forward takes its end, so
        // the field is selected as a whole.
        const bool backward = caret.paragraph < selOriginParagraph ||
                              (caret.paragraph == selOriginParagraph && caret.offset < selOriginOffset);
        fieldBoundary(&selNewActive, backward);
    }
}

void qDocEditor::applySelection() {
    // A copy, since selActive is overwritten next and the repaint needs both the old and the new
    // end.
    const qDocSelEnd old = selActive;
    selActive = selNewActive;
    // The anchor stays fixed while the active end can lie on either side of it. The two pointers
    // put them in document order for code that needs a start and an end.
    if (before(selActive, selAnchor)) {
        selStart = &selActive;
        selEnd = &selAnchor;
    } else {
        selStart = &selAnchor;
        selEnd = &selActive;
    }
    updateSelectionRange();
    repaintSelectionBand(old, selActive);
    if (selectionEmpty()) {
        // The selection has shrunk to nothing, so the caret that beginSelection removed is placed
        // and shown again.
        moveCaretToPoint(caretCenterX(), clampedCaretY());
        updateAllIndicators();
    } else {
        computeSelectionFormat();
        updateAllIndicators();
        refreshRulerFromSelection();
    }
    selectionChanged();
}

void qDocEditor::updateSelectionRange() {
    if (selectionEmpty()) {
        // Resetting the range keeps an old one from being taken for a selection that still exists.
        selRange = qSelectionRange{};
        return;
    }
    selRange.startParagraph = selStart->paragraph;
    selRange.startOffset = selStart->offset;
    selRange.endParagraph = selEnd->paragraph;
    selRange.endOffset = selEnd->offset;
}

void qDocEditor::repaintSelectionBand(const qDocSelEnd& a, const qDocSelEnd& b) {
    if (!exists()) return;
    const qDocSelEnd& first = before(a, b) ? a : b;
    const qDocSelEnd& last = before(a, b) ? b : a;
    const double top = std::min(first.lineTop, last.lineTop);
    const double bottom = std::max(first.y, last.y);
    const bool newAfter = !before(b, selAnchor);
    const bool oldAfter = !before(a, selAnchor);
    // Tells on which side of the anchor the change lies: 1 after it, 3 before it, 2 across it.
    // With the anchor at offset 10, going from 15 to 20 gives 1, from 5 to 2 gives 3, and from 15
    // to 5 gives 2.
    selectionRepaint = newAfter && oldAfter ? 1 : (!newAfter && !oldAfter ? 3 : 2);
    repaintPrevEnd = &a;
    if (selInHeader || selInFooter) {
        repaintInHeader = selInHeader;
        repaintPage = selAnchor.page;
        repaintBandGiven = true;
        // The band is one pixel row wider on each side. With 4 pixels per mm, a top of 10 gives 40
        // - 1 = 39 and a bottom of 20 gives 80 + 1 = 81.
        repaintBandTop = static_cast<int>(std::ceil(0.9999 * docInfo.pxPerMmY * top)) - 1;
        repaintBandBottom = static_cast<int>(std::ceil(0.9999 * docInfo.pxPerMmY * bottom)) + 1;
        repaintHeaderFooter();
        repaintBandGiven = false;
    } else {
        const kit::Rect view = clipRectToPaper();
        // The rows are clipped to the view as 64-bit values, so the narrowing to int below works
        // on numbers within the window.
        const std::int64_t ra = std::max<std::int64_t>(rowOf(top), view.top);
        const std::int64_t rb = std::min<std::int64_t>(rowOf(bottom) + 1, view.bottom);
        if (ra < rb && view.left < view.right) {
            invalidate(kit::Rect{view.left, static_cast<int>(ra), view.right, static_cast<int>(rb)}, false);
            // Painting has to happen now: selectionRepaint and repaintPrevEnd describe this change
            // only and are reset below, and the latter points at an object of the caller.
            updateWindow();
        }
    }
    selectionRepaint = 0;
    repaintPrevEnd = nullptr;
}

void qDocEditor::caretToSelectionEnd(const qDocSelEnd& end) {
    caret.paragraph = end.paragraph;
    // An end that took the paragraph mark has an offset of length + 1. The caret itself goes back
    // before the mark.
    caret.offset = std::min(end.offset, lineLength(end.paragraph));
    caret.page = end.page;
    caret.atLineEnd = end.atLineEnd;
    caret.inHeader = selInHeader;
    caret.inFooter = selInFooter;
    // The end's line may be out of date, so the caller has to locate the caret again, as
    // collapseSelection does.
    caret.line = -1;
}

int qDocEditor::collapseSelection() {
    if (selectionEmpty()) return 0;
    const qDocSelEnd old = selActive;
    selActive = selNewActive = selAnchor;
    selStart = &selAnchor;
    selEnd = &selActive;
    // The range is emptied before the repaint, so that the band is drawn without the selection.
    updateSelectionRange();
    repaintSelectionBand(old, selAnchor);
    // The caret returns to the anchor, where the selection began, even if that is its later end.
    caretToSelectionEnd(selAnchor);
    locateCaret();
    refreshAfterStep();
    // The document window's Copy follows the selection.
    selectionChanged();
    return 1;
}

// --- drag auto-scrolling ------------------------------------------------------------------------------

void qDocEditor::autoScrollStep() {
    // Cleared first and set again at the end while a direction remains, so each idle pass makes
    // one step.
    autoScrollPending = 0;
    computeCaretBox();
    kit::Point target{caretBoxX, caretBoxTop + caretFullHeight - 1};
    const kit::Rect view = getViewRect();
    bool moved = false;
    if (autoScrollH == 2) {
        // When the scroller cannot go further, this direction ends. The other one may go on by
        // itself.
        if (scroller->scrollRight()) moved = true; else autoScrollH = 0;
        target.x = view.right;
    } else if (autoScrollH == 1) {
        if (scroller->scrollLeft()) moved = true; else autoScrollH = 0;
        target.x = view.left;
    }
    if (autoScrollV == 2) {
        if (scroller->scrollLineDown()) moved = true; else autoScrollV = 0;
        target.y = view.bottom;
    } else if (autoScrollV == 1) {
        if (scroller->scrollLineUp()) moved = true; else autoScrollV = 0;
        target.y = view.top;
    }
    if (moved) {
        updateScrollOffsets();
        updateWindow();
    }
    moveCaretToScreenPoint(target);
    // dragX is the pointer's place in millimetres on the paper, taken at the pixel's middle. With
    // the view's left edge at 0, target.x 300, 4 pixels per mm and a scroll offset of 10, it is
    // 300.5 / 4 + 10 = 85.125. setActiveFromCaret uses it to decide whether the line's end is
    // taken too.
    dragX = (target.x + 0.5 - view.left) / docInfo.pxPerMmX + docInfo.scrollOffsetX;
    endMove();
    autoScrollPending = autoScrollH || autoScrollV ? 1 : 0;
}
