// Painting the document pane: the ruler strip, the frames of the pages that
// cross the area being painted, each page's header and footer band and the
// main text, handed paragraph by paragraph to the line drawer with the
// screen's paint context. Painting never lays out: where the background
// layout has not reached yet the area stays background, and later repaints
// fill it in as the layout advances.
//
// Also here: the view switches behind deferred ops 0-3, which clear the
// paint switches around their repaints so that each repaint draws only what
// is still valid.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/runtime/saturate.h"
#include "document/editor/doceditor.h"
#include "document/editor/ruler.h"
#include "document/embed/objectlist.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"
#include "kit/draw/region.h"

namespace {

constexpr std::int64_t kFar = (1 << 30) - 1;

int px(std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -kFar, kFar)); }

// floor() of a mm-to-pixel product, held within the device's coordinates.
std::int64_t floorPx(double v) {
    return std::clamp<std::int64_t>(truncateSaturated<std::int64_t>(std::floor(v)), -kFar, kFar);
}

// Everything the draw handler changes on the display, given back on every
// way out: pushed pen and brush, the clip, the lock.
class PaintScope {
public:
    explicit PaintScope(kit::Display& d) : d_(d) { d_.lock(); }
    ~PaintScope() {
        if (pen_) d_.popPen();
        if (clipped_) d_.selectClipRegion(nullptr);
        if (brush_) d_.popBrush();
        d_.unlock();
    }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    void pushPen(const kit::Pen& pen) {
        d_.pushPen(pen);
        pen_ = true;
    }
    void pushBrush(const kit::Brush& brush) {
        d_.pushBrush(brush);
        brush_ = true;
    }
    // The clip becomes exactly `r` (within the area being painted).
    void clipTo(const kit::Rect& r) {
        d_.selectClipRegion(nullptr);
        d_.intersectClipRect(r.left, r.top, r.right, r.bottom);
        clipped_ = true;
    }

private:
    kit::Display& d_;
    bool pen_ = false;
    bool brush_ = false;
    bool clipped_ = false;
};

}  // namespace

// --- the draw handler ----------------------------------------------------------------------------

void qDocEditor::paint(kit::Display& display) {
    PaintScope scope(display);
    qPaintContext& c = screenContext;
    const kit::Rect update = display.updateRect();
    c.update = {update.left, update.top, update.right, update.bottom};
    c.owner = &docInfo;
    if (update.left >= update.right || update.top >= update.bottom) return;

    // The ruler's refresh request holds back the ops behind it until the
    // layout has passed the caret (a = 1) or for one pass (a = 0).
    if (ruler) {
        const int request = ruler->takeRefreshRequest();
        if (request >= 0) {
            const int a = request == 1 ? 1 : 0;
            if (!opQueue.containsOpA(docop::rulerHold, a)) postOp(docop::rulerHold, a, 0);
        }
        ruler->draw(display, update);
    }
    if (!paintDocArea) return;

    const qDocInfo& d = docInfo;
    kit::Rect band = update;
    band.top = std::max(band.top, d.viewTop);
    if (band.top >= band.bottom) return;
    double bandTop = (band.top + 0.5 - d.viewTop) / d.pxPerMmY + d.scrollOffsetY;
    double bandBottom = (band.bottom + 0.5 - d.viewTop) / d.pxPerMmY + d.scrollOffsetY;
    if (bandTop < 0) bandTop = 0;
    if (bandBottom < 0) bandBottom = 0;
    if (bandBottom < bandTop) return;

    display.setRop2(kit::rop2::copyPen);
    const kit::Rect area = getViewRect();
    const kit::Rect strip = clipRectToPaper();
    if (d.showSpecialChars) {
        const qColorEntry& text = d.colorTable.colourOf(0);
        scope.pushPen(kit::Pen::solid(kit::rgb(text.red, text.green, text.blue), 0));
    }
    const kit::Brush background = kit::Brush::solid(display.backgroundColor());
    scope.pushBrush(background);

    const double pitch = pagePitch();
    const int count = pageCount();
    if (count <= 0 || pitch <= 0) return;
    auto clampPage = [&](double v) {
        const std::int64_t k = truncateSaturated<std::int64_t>(std::floor(v));
        return static_cast<int>(std::clamp<std::int64_t>(k, 0, count - 1));
    };
    const int first = clampPage(bandTop / pitch);
    const int last = clampPage(bandBottom / pitch + 0.01);

    c.selectionRepaint = selectionRepaint;
    c.paintOver = paintOver;
    c.drawFrames = c.selectionRepaint == 0 && !c.changedOnly ? 1 : 0;
    if (c.changedOnly) c.paintOver = 0;
    c.selStartParagraph = selRange.startParagraph;
    c.selEndParagraph = selRange.endParagraph;
    c.selStartOffset = selRange.startParagraph >= 0 ? &selRange.startOffset : nullptr;
    c.selEndOffset = selRange.endParagraph >= 0 ? &selRange.endOffset : nullptr;
    c.selPrevEndParagraph = c.selEndParagraph;
    c.selPrevEndOffset = c.selEndOffset;
    c.nowStartParagraph = selRange.startParagraph;
    c.nowStartOffset = selRange.startOffset;
    c.nowEndParagraph = selRange.endParagraph;
    c.nowEndOffset = selRange.endOffset;
    if (selectionRepaint != 0) {
        // Only the change is inverted: the stretch between the active end
        // before the change and the one after it, whichever side of the
        // anchor either lies (the line drawer inverts start..end against
        // start..previous end, both in text order).
        const qDocSelEnd& now = selActive;
        const qDocSelEnd& before = repaintPrevEnd ? *repaintPrevEnd : selActive;
        const bool nowFirst =
            now.paragraph < before.paragraph || (now.paragraph == before.paragraph && now.offset <= before.offset);
        const qDocSelEnd& lo = nowFirst ? now : before;
        const qDocSelEnd& hi = nowFirst ? before : now;
        c.selStartParagraph = lo.paragraph;
        c.selStartOffset = &lo.offset;
        c.selEndParagraph = hi.paragraph;
        c.selEndOffset = &hi.offset;
        c.selPrevEndParagraph = lo.paragraph;
        c.selPrevEndOffset = &lo.offset;
    }
    // The caret's box goes with the pixels under it.
    if (paintPages) drawCaretBlock(display);

    const bool running = layoutRunning || restartPending;
    const double savedTop = bandTop, savedBottom = bandBottom;
    c.bandTop = bandTop;
    c.bandBottom = bandBottom;
    for (int p = first; p <= last; ++p) {
        const qPageEntry page = pages.at(p);
        if (page.firstLine < 0) break;
        scope.clipTo(area);
        if (c.drawFrames) drawPageFrame(display, p);
        const double pageTop = p * pitch;
        const double top = pageTop + topMargin();
        const double bottom = pageTop + pitch - d.pageGap - bottomMargin();
        if (!paintPages) continue;
        c.pageIndex = p;
        if (c.selectionRepaint == 0 || selInHeader) drawHeaderBand(display, p, pageTop);
        if (c.selectionRepaint == 0 || selInFooter) drawFooterBand(display, p, bottom);
        c.bandTop = savedTop;
        c.bandBottom = savedBottom;
        if (!paintLines) continue;

        // The main text of page p.
        kit::Rect clip = strip;
        const std::int64_t bodyRow = d.viewTop + floorPx((bottom - d.scrollOffsetY) * d.pxPerMmY);
        if (bodyRow < clip.bottom) clip.bottom = px(bodyRow);
        scope.clipTo(clip);
        c.yOrigin = 0;
        const int nextFirst = p + 1 < count ? pages.at(p + 1).firstParagraph : -1;
        const int nextLine = p + 1 < count ? pages.at(p + 1).firstLine : -1;
        int para = page.firstParagraph;
        const qParaSpec* spec = paraSpec(para);
        if (!spec || !spec->lines) continue;
        while (spec->bottom <= bandTop && para + 1 != nextFirst) {
            const qParaSpec* next = paraSpec(para + 1);
            if (!next || !next->lines || (running && para + 1 > layoutParagraph)) break;
            ++para;
            spec = next;
        }
        if (!spec->lines || spec->bottom <= bandTop) continue;
        int firstLine = para == page.firstParagraph ? std::max(page.firstLine, 0) : 0;
        double lower = std::max(bandTop, top);
        const double upper = std::min(bandBottom, bottom);
        int stopLine = -1;
        bool stopped = false;
        double drawnBottom = lower;
        for (;;) {
            if ((!running || p < runPage) && para == nextFirst && nextLine >= 0) stopLine = nextLine;
            if (running) {
                if (para > layoutParagraph) {
                    stopped = true;
                    break;
                }
                const int reached = layoutStopLine(para);
                if (para == layoutParagraph && reached >= 0 && (stopLine < 0 || stopLine > reached)) stopLine = reached;
                if (stopLine >= 0 && stopLine <= firstLine) {
                    stopped = true;
                    break;
                }
            }
                    if (firstLine == stopLine) {
                stopped = true;
                break;
            }
            if (upper < spec->top) break;
            c.paragraphIndex = para;
            c.firstLine = firstLine;
            c.stopLine = stopLine;
            c.firstLineY = firstLine == 0 ? spec->top : top;
            doclayout::drawParagraph(lineRecord(para), &c);
            if (stopLine >= 0) {
                // The bottom of the last line drawn.
                drawnBottom = firstLine == 0 ? spec->top : top;
                const qDocLine* l = spec->lines;
                int k = 0;
                for (; l && k < firstLine; ++k) l = l->next;
                double y = drawnBottom;
                for (; l && k < stopLine; ++k, l = l->next) y += l->height;
                drawnBottom = std::max(lower, y);
                stopped = true;
                break;
            }
            lower = spec->bottom;
            drawnBottom = lower;
            const qParaSpec* next = paraSpec(para + 1);
            if (!next || !next->lines) break;
            ++para;
            spec = next;
            firstLine = 0;
        }
        if (stopped) {
            // The rest of the page is not laid out here: background below
            // the text drawn.
            const std::int64_t a = d.viewTop + floorPx((drawnBottom - d.scrollOffsetY) * d.pxPerMmY);
            const std::int64_t b = d.viewTop + floorPx((bottom - d.scrollOffsetY) * d.pxPerMmY);
            const kit::Rect fill{update.left, px(std::max<std::int64_t>(a, update.top)), update.right,
                                 px(std::min<std::int64_t>(b, update.bottom))};
            if (fill.top < fill.bottom) display.fillRect(fill, background);
        }
    }

    if (hasFocus && interactive && caretAfterPaint && !printing) {
        // Leaves the PaintScope's clip and tools alone: the caret is a kit
        // caret over the picture.
        updateCaret();
    }
}

// The line the layout has reached in its paragraph, -1 when the paragraph
// is laid out whole: the layout lays out a paragraph at one go (to its end
// or to a page break), and repaints it before it moves on to the next one.
int qDocEditor::layoutStopLine(int paragraph) {
    const qParaSpec* spec = paraSpec(paragraph);
    const bool whole = run.paragraphDone && run.paragraphIndex == paragraph && spec &&
                       layoutY >= spec->bottom - 0.001;
    return whole ? -1 : run.lineIndex;
}

// --- page frames -------------------------------------------------------------------------------------

void qDocEditor::drawPageFrame(kit::Display& display, int p) {
    const qDocInfo& d = docInfo;
    const double pitch = pagePitch();
    const std::int64_t areaTop = d.viewTop, areaLeft = d.viewLeft;
    const std::int64_t top = areaTop - 1 + floorPx((p * pitch - d.scrollOffsetY) * d.pxPerMmY);
    const std::int64_t bottom = areaTop + 1 + floorPx((p * pitch + d.pageHeight - d.scrollOffsetY) * d.pxPerMmY);
    const std::int64_t left = areaLeft - 1 + floorPx(-d.scrollOffsetX * d.pxPerMmX);
    const std::int64_t right = areaLeft + 1 + floorPx((d.paperWidth - d.scrollOffsetX) * d.pxPerMmX);
    const qPxRect& u = screenContext.update;
    if (left > u.right || top > u.bottom || right < u.left || bottom < areaTop || bottom < u.top) return;

    const bool blackBack = display.backgroundColor() == kit::rgb(0, 0, 0);
    display.pushPen(kit::Pen::solid(blackBack ? kit::rgb(255, 255, 255) : kit::rgb(0, 0, 0), 0));
    const std::int64_t cLeft = std::max(left, areaLeft);
    const std::int64_t cTop = std::max(areaTop, top);
    const bool last = p == pageCount() - 1;

    // Top edge.
    if (top < areaTop || top < u.top)
        display.moveTo(px(right), px(cTop));
    else if (!marginsView && p > 0)
        display.moveTo(px(right), px(top));
    else {
        display.moveTo(px(cLeft), px(top));
        display.lineTo(px(right), px(top));
    }
    // Right edge.
    if (right > u.right)
        display.moveTo(px(right), px(bottom));
    else
        display.lineTo(px(right), px(bottom));
    // Bottom and left edges.
    const bool bottomEdge = (marginsView || last) && bottom <= u.bottom;
    if (left < areaLeft || left < u.left) {
        if (bottomEdge) display.lineTo(px(cLeft - 1), px(bottom));
    } else {
        if (bottomEdge)
            display.lineTo(px(left), px(bottom));
        else
            display.moveTo(px(left), px(bottom));
        display.lineTo(px(left), px(cTop - 1));
    }
    display.popPen();

    // Margin lines and page separators in grey.
    const bool greyBack = display.backgroundColor() == kit::rgb(192, 192, 192);
    display.pushPen(kit::Pen::solid(greyBack ? kit::rgb(128, 128, 128) : kit::rgb(192, 192, 192), 0));
    if (!marginsView) {
        if (p > 0) {
            display.moveTo(px(cLeft == left ? cLeft + 1 : cLeft), px(top));
            display.lineTo(px(right), px(top));
        }
    } else {
        const double pageTop = p * pitch;
        if (topMargin() > 0.1) {
            const std::int64_t y = areaTop - 1 + floorPx((pageTop + topMargin() - d.scrollOffsetY) * d.pxPerMmY);
            if (y > top && y >= areaTop && y >= u.top && y < u.bottom) {
                display.moveTo(px(cLeft == left ? cLeft + 1 : cLeft), px(y));
                display.lineTo(px(right), px(y));
            }
        }
        if (bottomMargin() > 0.1) {
            const std::int64_t y =
                areaTop + 1 + floorPx((pageTop + d.pageHeight - bottomMargin() - d.scrollOffsetY) * d.pxPerMmY);
            if (y < bottom && y <= u.bottom && y >= areaTop) {
                display.moveTo(px(cLeft == left ? cLeft + 1 : cLeft), px(y));
                display.lineTo(px(right), px(y));
            }
        }
    }
    display.popPen();
}

// --- header and footer bands ------------------------------------------------------------------------

void qDocEditor::drawHeaderBand(kit::Display& display, int p, double pageTop) {
    if (topMargin() < 0.1) return;
    const qDocInfo& d = docInfo;
    const qSection s = headerSectionFor(p);
    const double yStart = pageTop + section(s).distance;
    const double yEnd = pageTop + topMargin();
    const int pixelTop = px(d.viewTop + floorPx((pageTop - d.scrollOffsetY) * d.pxPerMmY));
    const int pixelBottom = px(d.viewTop - 2 + floorPx((yEnd - d.scrollOffsetY) * d.pxPerMmY));
    drawSectionBand(display, s, yStart, yEnd, pixelTop, pixelBottom);
}

void qDocEditor::drawFooterBand(kit::Display& display, int p, double bodyBottomY) {
    if (bottomMargin() < 0.1) return;
    const qDocInfo& d = docInfo;
    const qSection s = footerSectionFor(p);
    const double yEnd = bodyBottomY + bottomMargin();
    const double yStart = yEnd - section(s).height - section(s).distance;
    const int pixelTop = px(d.viewTop + 2 + floorPx((bodyBottomY - d.scrollOffsetY) * d.pxPerMmY));
    const int pixelBottom = px(d.viewTop + floorPx((yEnd - d.scrollOffsetY) * d.pxPerMmY));
    drawSectionBand(display, s, yStart, yEnd, pixelTop, pixelBottom);
}

void qDocEditor::drawSectionBand(kit::Display& display, qSection s, double yStart, double yEnd, int pixelTop,
                                 int pixelBottom) {
    qPaintContext& c = screenContext;
    if (c.bandBottom < yStart || c.bandTop > yEnd) return;
    const qDocInfo& d = docInfo;
    const int firstPara = sectionStart(s);
    const int storeNext = storeIndex(s) + 1;
    const int endPara = storeNext < kHeaderFooterCount ? sectionStart(sectionAtStoreIndex(storeNext)) : mainTextStart();

    // The clip: the current clip box narrowed to the band's rows and the
    // paper's width.
    kit::Rect clip = display.clipBox();
    const kit::Rect paper = clipRectToPaper();
    clip.top = std::max(clip.top, pixelTop);
    clip.bottom = std::min(clip.bottom, pixelBottom);
    clip.left = std::max(clip.left, paper.left);
    clip.right = std::min(clip.right, paper.right);
    if (clip.top >= clip.bottom || clip.left >= clip.right) return;
    std::optional<kit::Region> kept;
    if (display.clipRegion()) kept = *display.clipRegion();
    display.selectClipRegion(nullptr);
    display.intersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
    const kit::Brush background = kit::Brush::solid(display.backgroundColor());
    auto rowOfY = [&](double y) { return px(d.viewTop + floorPx((y - d.scrollOffsetY) * d.pxPerMmY)); };
    if (c.paintOver && c.bandTop < yStart) {
        const kit::Rect fill{clip.left, clip.top, clip.right, std::min(clip.bottom, rowOfY(yStart))};
        if (fill.top < fill.bottom) display.fillRect(fill, background);
    }

    const double keptTop = c.bandTop, keptBottom = c.bandBottom;
    c.bandTop = std::max(c.bandTop, yStart);
    c.bandBottom = std::min(c.bandBottom, yEnd);
    c.yOrigin = yStart;
    c.firstLine = 0;
    c.stopLine = -1;
    const bool running = layoutRunning && !runMainText;
    bool lastDrawn = false;
    double lastBottom = yStart;
    for (int para = firstPara; para < endPara; ++para) {
        const qParaSpec* spec = paraSpec(para);
        if (!spec || !spec->lines) break;
        if (spec->bottom < c.bandTop - yStart) continue;
        if (spec->top > c.bandBottom - yStart) break;
        if (running && para > layoutParagraph) break;
        c.stopLine = running && para == layoutParagraph ? layoutStopLine(para) : -1;
        if (c.stopLine == 0) break;
        c.paragraphIndex = para;
        c.firstLineY = spec->top;
        doclayout::drawParagraph(lineRecord(para), &c);
        lastBottom = spec->bottom + yStart;
        lastDrawn = para == endPara - 1;
    }
    if (c.paintOver && lastDrawn && lastBottom < yEnd) {
        const kit::Rect fill{clip.left, std::max(clip.top, rowOfY(lastBottom)), clip.right, clip.bottom};
        if (fill.top < fill.bottom) display.fillRect(fill, background);
    }
    c.bandTop = keptTop;
    c.bandBottom = keptBottom;
    c.yOrigin = 0;
    c.stopLine = -1;
    display.selectClipRegion(kept ? &*kept : nullptr);
}

// --- ops 0-3: the view switches -----------------------------------------------------------------------

void qDocEditor::refreshPrinterView() {
    if (readPrinterGeometry()) rebuildView(true, false);
}

void qDocEditor::applySpecialChars(bool on) {
    if ((docInfo.showSpecialChars != 0) == on) return;
    docInfo.showSpecialChars = on ? 1 : 0;
    invalidatePaperNoErase();
}

void qDocEditor::applyWholePage(bool on) {
    if ((docInfo.wholePageView != 0) == on) return;
    rescaleView(on);
}

void qDocEditor::rescaleView(bool wholePage) {
    removeCaret();
    // Only the ruler while the scale changes.
    paintDocArea = 0;
    repaintAll();
    if (wholePage)
        fitWholePage();
    else
        setNormalView();
    paintDocArea = 1;
    // Page frames only until the pages are laid out at the new scale.
    paintPages = 0;
    if (ruler) ruler->refresh(0);
    updateWindow();
    repaintAll();
    paintPages = 1;
    objects.updateFromData();
    relayoutAll(true);
    docInfo.wholePageView = wholePage ? 1 : 0;
}

void qDocEditor::applyMarginsView(bool on) {
    if ((marginsView != 0) == on) return;
    if (!on && (caret.inHeader || caret.inFooter)) {
        const double pageTop = caret.page * pagePitch();
        const double y = caret.inHeader ? pageTop + 0.01 + topMargin()
                                        : pageTop + docInfo.pageHeight - (bottomMargin() + 0.01);
        moveCaretToPoint(caret.x, y);
    }
    marginsView = on;
    applyPageGeometry();
    docInfo.pageGap = docInfo.pageGapPx / docInfo.pxPerMmY;
    setVertScrollRange();
    removeCaret();
    // Frames, headers and footers; the main text follows its relayout.
    paintLines = 0;
    repaintAll();
    paintLines = 1;
    relayoutMainText();
    // The page's height changed: the whole-page view fits it anew.
    requestWholePageRefit();
}
