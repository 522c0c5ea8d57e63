// Background layout runs and pagination: the restart requests, the run's
// start (with the pull-back of material that now fits on the page before),
// one step per idle pass, page breaking with keep-with-next, the early stop
// of an incremental run, and the end of a run.
//
// One unit of a run is one call of the paragraph layout: a paragraph from
// the line it resumes at to its end, or to the line that no longer fits on
// the page (the page is then broken and the next call goes on there).
#include <algorithm>
#include <cmath>
#include <limits>

#include "core/text/messages.h"
#include "core/runtime/saturate.h"
#include "document/editor/doceditor.h"
#include "document/layout/paralayout.h"
#include "document/para/linequeries.h"
#include "document/para/paraspec.h"
#include "document/para/textmoves.h"
#include "document/encoding/scan.h"
#include "text/store/editstr.h"

namespace {

// Positions are compared in hundredths of a millimetre.
std::int64_t hundredths(double v) { return truncateSaturated<std::int64_t>(std::floor((v + 0.005) * 100)); }

// Body bottom for header and footer runs, far below anything a band holds. Their material has no
// pages to break over, and run.paginate is 0 for them as well.
constexpr double kUnpaginatedBottom = 1000000.0;

}  // namespace

// --- restart requests ------------------------------------------------------------------------------

void qDocEditor::restartSection(int index) {
    if (index < 0 || index > 6) return;
    const qSection s = sectionAtRestartIndex(index);
    // A fresh request, so that no line, caret offset or last paragraph of an earlier one carries
    // over.
    restart = qLayoutRestart{};
    restart.state = runstate::wholeSection;
    restart.fromParagraph = -1;
    restart.inHeader = isHeader(s) ? 1 : 0;
    restart.inFooter = isFooter(s) ? 1 : 0;
    restart.paragraph = sectionStart(s);
    if (s == qSection::main) {
        restart.page = 0;
        restart.y = bodyTop(0);
        beginBusyCursor();
    } else {
        // The page the variant shows on first: first page 0, left pages 1,
        // the normal variant 2 after a first page of its own, else 0.
        const int variant = variantOf(s);
        const qSection first = isHeader(s) ? qSection::headerFirst : qSection::footerFirst;
        restart.page = variant == 1 ? 0 : variant == 2 ? 1 : (sectionUsed(first) ? 2 : 0);
        // Header and footer material is measured from its own top, not from the top of the
        // document, so a whole-section run starts at 0.
        restart.y = 0;
    }
    startLayoutRun();
    // The run goes on in later passes, so the busy cursor is ended by a queued operation.
    // completePendingWork takes operations from the queue only while no run is open.
    if (s == qSection::main) postOp(docop::endBusy);
}

// Starts at the first line of the paragraph, at the top stored by its last layout. A paragraph
// without a spec starts nothing.
void qDocEditor::restartAtParagraph(int paragraph, int lastParagraph) {
    const qParaSpec* spec = paraSpec(paragraph);
    if (!spec) return;
    const SectionPlace place = sectionOfParagraph(paragraph);
    restart = qLayoutRestart{};
    restart.state = runstate::fromParagraph;
    restart.inHeader = place.inHeader;
    restart.inFooter = place.inFooter;
    restart.fromParagraph = paragraph;
    restart.paragraph = paragraph;
    restart.lastParagraph = lastParagraph;
    restart.y = spec->top;
    // A body paragraph's page follows from its top. In a header or footer the top is relative to
    // the band and says nothing about the page, so the page comes from the section lookup.
    restart.page = place.inHeader || place.inFooter ? place.page : pageIndexAt(spec->top);
    startLayoutRun();
}

void qDocEditor::relayoutMainText() {
    beginBusyCursor();
    restart = qLayoutRestart{};
    restart.state = runstate::mainText;
    restart.paragraph = mainTextStart();
    restart.page = 0;
    restart.y = bodyTop(0);
    maxLaidOut = -1;
    startLayoutRun();
    postOp(docop::caretIntoView);
    postOp(docop::endBusy);
}

void qDocEditor::relayoutAll(bool withCaret) {
    // All runs share one set of run fields, so the sections are queued to be laid out one after
    // another. The caret is relocated by an operation queued behind them, when the new positions
    // exist.
    for (int s = 0; s < kSectionCount; ++s) postOp(docop::restartSection, s, 0);
    // Drops a run that is open or waiting; the queued restarts replace it.
    restartPending = 0;
    layoutRunning = 0;
    maxLaidOut = -1;
    postOp(docop::relocateCaret);
    if (withCaret) postOp(docop::caretIntoView);
}

void qDocEditor::relayoutDocument() { relayoutAll(true); }

// Has three grades: full lays out all sections again, mainOnly just the main text, and with
// neither flag the existing layout is kept and the paper is repainted with the caret put back.
// When both flags are set, full wins.
void qDocEditor::rebuildView(bool full, bool mainOnly) {
    removeCaret();
    applyPageGeometry();
    if (docInfo.wholePageView)
        fitWholePage();
    else
        setNormalView();
    setVertScrollRange();
    if (full) {
        refreshRuler();
        objects.updateFromData();
        relayoutDocument();
    } else if (mainOnly) {
        repaintAll();
        relayoutMainText();
    } else {
        invalidatePaper();
        caret.line = -1;
        relocateCaret();
        ensureCaretVisible();
    }
}

// Finds the line an edit can first have affected and starts the run there. The caret must still
// hold the place of the edit on entry: its paragraph, line, page and top are read here, and it is
// moved to newParagraph and newOffset near the end.
void qDocEditor::relayoutAfterEdit(int newParagraph, int newOffset, int lastParagraph, bool postScroll) {
    restart = qLayoutRestart{};
    restart.inHeader = caret.inHeader;
    restart.inFooter = caret.inFooter;
    restart.page = caret.page;
    restart.paragraph = caret.paragraph;
    restart.line = caret.line < 0 ? 0 : caret.line;
    restart.caretOffset = caret.offset;
    restart.lastParagraph = lastParagraph;
    qEditLine* para = lineRecord(caret.paragraph);
    const qParaSpec* spec = paraSpecOf(para);
    std::int32_t lineStart = 0;
    if (spec && restart.line > 0) {
        const auto* text = reinterpret_cast<const std::uint8_t*>(para->text);
        const std::uint8_t before = doctext::byteAt(text, para->length, caret.offset - 1);
        if (!caret.atLineEnd && before != doctext::codePageBreak && before != doctext::codeLineBreak) {
            lineStart = lineStartOffset(caret.paragraph, restart.line);
            // The line's first word may now fit on the line before.
            doctext::wordBack(doctext::Para::of(*para), lineStart);
            if (lineStart < 0) lineStart = 0;
        } else {
            // An offset equal to the caret's fails the comparison below, which sends the run one
            // line further back.
            lineStart = caret.offset;
        }
    }
    // The caret's line top counts from the top of the document, while a header or footer run
    // counts from the top of its band. For the body the two agree and the shift is 0.
    const double shift = caret.inHeader ? headerTop(caret.page) : caret.inFooter ? footerTop(caret.page) : 0.0;
    if (spec && restart.line > 0 && lineStart < caret.offset) {
        restart.state = caret.atLineEnd ? runstate::fromLineBefore : runstate::fromLine;
        restart.y = caret.lineTop - shift;
    } else {
        restart.state = runstate::fromLineBefore;
        if (restart.line > 0) {
            // One line earlier, on the page before when this line opens its page.
            --restart.line;
            if (caret.pageFirstLine == caret.line && restart.page > 0 && !(caret.inHeader || caret.inFooter))
                --restart.page;
            qDocPosInfo before;
            // The caret knows the top of its own line alone, so the page and top of the line
            // before are looked up.
            locatePosition(restart.page, caret.paragraph, restart.line, lineStartOffset(caret.paragraph, restart.line),
                           0, caret.inHeader, caret.inFooter, &before);
            restart.page = before.page;
            restart.y = before.lineTop - shift;
        } else {
            restart.y = spec ? spec->top : caret.lineTop - shift;
        }
    }
    // From here on the caret is the new one; its line is marked unknown until it is relocated.
    caret.paragraph = newParagraph;
    caret.offset = newOffset;
    caret.line = -1;
    if (postScroll) postOp(docop::caretIntoView);
    startLayoutRun();
}

// --- starting a run ---------------------------------------------------------------------------------

void qDocEditor::startLayoutRun() {
    runInHeader = restart.inHeader;
    runInFooter = restart.inFooter;
    runMainText = !(runInHeader || runInFooter) ? 1 : 0;
    runPage = restart.page;
    runLine = restart.line;
    runY = restart.y;
    qParaSpec* spec = paraSpec(restart.paragraph);
    if (!spec) return;

    run = qLayoutState{};
    run.doc = &docInfo;
    run.phase = restart.state;
    run.lastParagraph = restart.lastParagraph;
    run.comparedStyle = -1;
    run.widowControl = widowControl ? 1 : 0;
    run.orphanControl = orphanControl ? 1 : 0;
    run.paginate = runMainText;
    run.lowestBreakTop = std::numeric_limits<double>::max();
    run.progressStep = pagePitch();
    // States above settling repaint whatever they lay out. In the others layoutUnit compares old
    // and new positions, and may scroll the rest of the page instead.
    repaintAllFlag = restart.state > runstate::settling ? 1 : 0;
    pageCountAtStart = pageCount();
    layoutOffset = 0;
    // A paragraph that was never laid out gets the start position as its place, so the later
    // comparison of old and new positions has defined values.
    if (!spec->lines) spec->top = spec->bottom = runY;

    int paragraph = restart.paragraph;
    bool atPageTop = false;
    if (!runMainText) {
        runSection = sectionHolding(paragraph);
        runBodyBottom = kUnpaginatedBottom;
        nextBodyTop = pagePitch();
    } else {
        runSection = qSection::main;
        // The request may name a page that no longer exists: page 7 in a document of 5 pages
        // becomes 4, the last index.
        runPage = std::clamp(runPage, 0, std::max(pageCount() - 1, 0));
        const qPageEntry page = pages.at(runPage);
        // A page opened by a hard break keeps its start however much room there is above, and
        // firstLine is -1 while an entry has not been filled in.
        if (runPage > 0 && !page.pageBreak && page.firstLine >= 0) {
            // Does the material above the restart point now fit on the page
            // before? Then the run starts there and pulls it back.
            const int moved = (page.widowMoved ? 1 : 0) + (page.orphanMoved ? 1 : 0);
            bool atStart = paragraph == page.firstParagraph &&
                           ((runLine >= page.firstLine && runLine <= page.firstLine + moved) || page.paragraphMoved);
            // A page can open with a paragraph that was moved along to stay with its successor. A
            // restart in that successor then tests both together.
            if (page.keptWithNext && paragraph == page.firstParagraph + 1 && paraSpec(page.firstParagraph))
                atStart = true;
            if (atStart) {
                const qPageEntry& previous = pages.at(runPage - 1);
                // The height of what stands on this page above the restart point. If it is 6.5 mm
                // and the text before ends at 240, it needs 246.5 and is pulled back when the body
                // there ends at 247, but not when it ends at 246.5, as the comparison is strict.
                const double height = runY - bodyTop(runPage);
                if (hundredths(previous.textBottom + height) < hundredths(bodyBottom(runPage - 1))) {
                    --runPage;
                    // The run takes up the page's first line, not the requested one, since
                    // everything between them moves to the page before as well.
                    paragraph = page.firstParagraph;
                    runLine = page.firstLine;
                    runY = previous.textBottom;
                    repaintAllFlag = 1;
                }
            }
        }
        runBodyBottom = bodyBottom(runPage);
        nextBodyTop = bodyTop(runPage) + pagePitch();
        atPageTop = hundredths(runY) <= hundredths(bodyTop(runPage));
    }
    run.pageBottom = runBodyBottom;
    run.targetY = nextBodyTop;
    run.progressMark = nextBodyTop;
    layoutY = runY;
    // This may raise run.phase for a paragraph without lines, so it has to follow the filling of
    // run above.
    beginParagraph(paragraph, runLine, runY, atPageTop);

    // A whole-section run leaves the caret alone; relayoutAll queues one relocation for all its
    // sections.
    relocateCaretPending = restart.state != runstate::wholeSection ? 1 : 0;
    // The run is now pending, not running: layoutStep does nothing until layoutRunning is set, as
    // completeLayoutRun does.
    restartPending = 1;
    layoutRunning = 0;
    layoutFailed = 0;
    registerIdle(true);
}

// Points the run at a line of a paragraph and a position on the current page. It serves the start
// of a run and the step from one paragraph to the next; after a page break, breakPage sets the
// same fields itself.
void qDocEditor::beginParagraph(int paragraph, int line, double y, bool atPageTop) {
    layoutParagraph = paragraph;
    run.paragraphIndex = paragraph;
    run.pageIndex = runPage;
    run.lineIndex = std::max(line, 0);
    run.lineStart = 0;
    // The line that opens the page, or -1 when other material stands above it.
    run.keptLine = atPageTop ? run.lineIndex : -1;
    run.lineTop = run.currentY = run.paragraphTop = y;
    run.nextPageLine = -1;
    // Remembers at which line of this paragraph the next page began in the earlier layout, or -1
    // if that page starts elsewhere or has no valid entry.
    if (runMainText && runPage + 1 < pageCount()) {
        const qPageEntry& next = pages.at(runPage + 1);
        if (next.firstLine >= 0 && next.firstParagraph == paragraph) run.nextPageLine = next.firstLine;
    }
    // Without old lines there is nothing to settle against, so the phase is raised to at least
    // fromParagraph, which rules out an early stop here.
    if (qParaSpec* spec = paraSpec(paragraph); spec && !spec->lines) {
        spec->top = spec->bottom = y;
        if (run.phase < runstate::fromParagraph) run.phase = runstate::fromParagraph;
    }
    layoutOffset = run.lineIndex > 0 ? lineStartOffset(paragraph, run.lineIndex) : 0;
}

int qDocEditor::lineStartOffset(int paragraph, int line) {
    const qParaSpec* spec = paraSpec(paragraph);
    if (!spec) return 0;
    const qDocLine* l = spec->lines;
    for (int k = 0; l && k < line; ++k) l = l->next;
    return l ? l->start : lineLength(paragraph);
}

bool qDocEditor::keepsWithNext(int paragraph) {
    qEditLine* line = lineRecord(paragraph);
    return line && doctext::isKeepWithNext(*line, docInfo.styleTable) != 0;
}

// --- steps ------------------------------------------------------------------------------------------------

void qDocEditor::layoutStep() {
    if (!layoutRunning) return;
    const kit::Rect view = clipRectToPaper();
    // Converts the middle of a pixel row to millimetres in the document. With row 50, viewTop 10,
    // 4 pixels per millimetre and a scroll offset of 100, this gives 40.5 / 4 + 100 = 110.125.
    viewTopMm = (view.top + 0.5 - docInfo.viewTop) / docInfo.pxPerMmY + docInfo.scrollOffsetY;
    viewBottomMm = (view.bottom + 0.5 - docInfo.viewTop) / docInfo.pxPerMmY + docInfo.scrollOffsetY;
    lastStepCalls = 0;
    for (;;) {
        ++lastStepCalls;
        if (layoutUnit()) return;
        // Everything down to the window's bottom in this pass; one unit per
        // pass below it.
        if (!(layoutY <= viewBottomMm)) break;
    }
    // Once the layout has passed the caret's paragraph, the caret can be placed without waiting
    // for the end of the run. Clearing the flag keeps later passes and endRun from doing it again.
    if (relocateCaretPending && caret.paragraph < layoutParagraph) {
        relocateCaretPending = 0;
        caret.line = -1;
        relocateCaret();
    }
}

// Carries the open or waiting run to its end within this call. The loop stops when a unit reports
// the end; endRun has cleared layoutRunning by then.
void qDocEditor::completeLayoutRun() {
    if (restartPending) {
        layoutRunning = 1;
        restartPending = 0;
    }
    while (layoutRunning)
        if (layoutUnit()) break;
}

void qDocEditor::completePendingWork() {
    // Far more units than any document needs: a queue that kept refilling
    // itself would otherwise hold the caller for ever.
    constexpr long kMaxUnits = 100000000;
    // An open run goes before the queue, because a queued operation may rely on the positions it
    // produces. An operation that starts a run has that run finished before the next one is taken.
    for (long unit = 0; unit < kMaxUnits && (restartPending || layoutRunning || !opQueue.empty()); ++unit) {
        if (restartPending || layoutRunning)
            completeLayoutRun();
        else
            executeFrontOp();
    }
}

// Does one unit and returns true when the run has ended, whether by reaching the end, stopping
// early or failing. False means that the run fields are set up for the next call.
bool qDocEditor::layoutUnit() {
    const int p = layoutParagraph;
    qEditLine* para = lineRecord(p);
    qParaSpec* spec = paraSpecOf(para);
    if (!spec) {
        endRun(true);
        return true;
    }
    // The old position is kept before the layout overwrites it, as the repaint below depends on
    // the difference.
    const double from = run.lineTop;
    const double oldTop = spec->top;
    const double oldBottom = spec->bottom;
    const bool wasLaidOut = spec->lines != nullptr;
    const bool rebreaks = run.phase > 3;
    run.paragraphIndex = p;
    run.pageIndex = runPage;
    doclayout::layoutParagraph(para, &run);

    // The paragraph is not finished: paint what was laid out so far, open the next page and
    // return. layoutParagraph stays the same, so the next call resumes in it at the line breakPage
    // has set.
    if (run.pageBreakRequest) {
        if (runMainText) repaintLaidOut(from, run.lineTop);
        if (!breakPage()) {
            layoutFailed = 1;
            endRun(false);
            return true;
        }
        return false;
    }
    if (!run.paragraphDone) {
        // No memory for the paragraph's first line record.
        layoutFailed = 1;
        if (programOutput) outputFailed = 1;
        endRun(false);
        return true;
    }
    layoutY = run.currentY;
    if (runMainText) {
        const bool moved = hundredths(oldTop) != hundredths(spec->top);
        const bool resized = hundredths(oldBottom) != hundredths(spec->bottom);
        // This applies when the paragraph kept its top and changed its height. If its bottom goes
        // from row 480 to row 498, dy is 18, and the band from row 480 to the body's bottom is
        // moved down by that much. Using the higher of the two bottoms covers growing and
        // shrinking alike.
        if (!repaintAllFlag && wasLaidOut && !moved && resized) {
            // Move what stood below the paragraph on its page instead of
            // painting it again.
            const kit::Rect view = clipRectToPaper();
            const std::int64_t dy = rowOf(spec->bottom) - rowOf(oldBottom);
            kit::Rect clip{view.left, static_cast<int>(std::max<std::int64_t>(rowOf(std::min(oldBottom, spec->bottom)), view.top)),
                           view.right, static_cast<int>(std::min<std::int64_t>(rowOf(runBodyBottom), view.bottom))};
            if (exists() && dy != 0 && clip.top < clip.bottom && clip.left < clip.right) {
                scrollContents(0, static_cast<int>(dy), clip);
                updateWindow();
            }
        }
        if (repaintAllFlag || rebreaks || moved || resized || !wasLaidOut) repaintLaidOut(from, run.currentY);
    }

    // The paragraph is done: on to the next one.
    layoutOffset = 0;
    layoutParagraph = p + 1;
    // This must be set before the possible breakPage below, which takes the paragraph opening the
    // new page from it.
    run.paragraphIndex = p + 1;
    qParaSpec* next = paraSpec(p + 1);
    if (!next) {
        endRun(true);
        return true;
    }
    if (!next->lines && run.phase < runstate::fromParagraph) run.phase = runstate::fromParagraph;
    // An early stop is considered only while settling and beyond maxLaidOut. It is put off between
    // a paragraph that keeps with the next and one that does not, since a break at the second
    // would still have to move the first.
    if (run.phase == runstate::settling && !(keepsWithNext(p) && !keepsWithNext(p + 1)) && p + 1 > maxLaidOut) {
        // Say the text now ends at 236.2 and the next paragraph stood at 317, the top of the next
        // body. Breaking the page sets currentY to 317, and the comparison below can then end the
        // run.
        if (runMainText && hundredths(next->top) == hundredths(nextBodyTop) &&
            hundredths(run.currentY) != hundredths(next->top)) {
            // The next paragraph opened the next page before: close this one.
            run.lineIndex = 0;
            run.lineTop = run.currentY;
            run.pageBreakSeen = run.widowMoved = run.orphanMoved = run.paragraphMoved = 0;
            if (!breakPage()) {
                layoutFailed = 1;
                endRun(false);
                return true;
            }
        }
        if (hundredths(run.currentY) == hundredths(next->top)) {
            // The rest of the document stands where it stood.
            endRun(false);
            return true;
        }
    }
    beginParagraph(p + 1, 0, run.currentY, false);
    return false;
}

int qDocEditor::appendPage() {
    if (!pages.append()) {
        if (programOutput) outputFailed = 1;
        return 0;
    }
    // Marks the entry as not filled in until a page break writes its first paragraph and line.
    pages.at(pageCount() - 1).firstLine = -1;
    setVertScrollRange();
    return 1;
}

// Closes the current page, writes the entry of the next one and moves the run there. An entry left
// from the earlier layout is reused, and a page is added only behind the last one. False means
// that no page could be added.
bool qDocEditor::breakPage() {
    const int old = runPage;
    if (old + 1 >= pageCount()) {
        if (!appendPage()) {
            qEMessage("Cannot insert page", messageCaption);
            return false;
        }
        const kit::Rect view = clipRectToPaper();
        // The lower edge of the old page's paper: for page 2 with a pitch of 307 and a height of
        // 297, it is 2 * 307 + 297 = 911. Everything below must be painted for the added page.
        const std::int64_t edge = rowOf(old * pagePitch() + docInfo.pageHeight);
        if (exists() && edge < view.bottom) {
            invalidate(kit::Rect{view.left, static_cast<int>(std::max<std::int64_t>(edge, view.top)), view.right,
                                 view.bottom},
                       true);
            updateWindow();
        }
    }
    const int p = run.paragraphIndex;
    const int line = run.lineIndex;
    const bool hard = run.pageBreakSeen != 0;
    qPageEntry& current = pages.at(old);
    qPageEntry& following = pages.at(old + 1);
    const double previousBottom = current.textBottom;
    // The old text bottom of the following page survives the rewriting of its entry. It is the
    // value to compare with when that page is closed in turn.
    const double keptTextBottom = following.textBottom;
    qPageEntry prepared;
    prepared.top = nextBodyTop;
    prepared.textBottom = keptTextBottom;
    double textBottom = run.lineTop;
    qParaSpec* before = paraSpec(p - 1);
    // The paragraph before moves along only if it is not the first on its page. On a page starting
    // with paragraph 10, a break at 15 can take 14 along, but a break at 11 leaves 10 in place, as
    // the page would otherwise be empty.
    const bool moveBefore = line == 0 && !hard && !keepsWithNext(p) && p - 1 > current.firstParagraph && before &&
                            p - 1 >= mainTextStart() && keepsWithNext(p - 1);
    if (moveBefore) {
        // The paragraph before keeps with this one: it opens the new page.
        const double delta = nextBodyTop - before->top;
        textBottom = before->top;
        before->top += delta;
        before->bottom += delta;
        prepared.firstParagraph = p - 1;
        prepared.firstLine = 0;
        prepared.keptWithNext = 1;
        repaintAllFlag = 1;
        // Clears the place it left. runBodyBottom still belongs to the old page here and is
        // replaced further down.
        repaintLaidOut(textBottom, runBodyBottom);
    } else {
        prepared.firstParagraph = p;
        prepared.firstLine = line;
        prepared.widowMoved = run.widowMoved ? 1 : 0;
        prepared.orphanMoved = run.orphanMoved ? 1 : 0;
        prepared.paragraphMoved = run.paragraphMoved ? 1 : 0;
        prepared.pageBreak = hard ? 1 : 0;
    }
    current.textBottom = textBottom;
    following = prepared;
    // If the page now ends higher than before, old text may remain below the new end, so the run
    // repaints from here on. Differences up to half a hundredth are ignored.
    if (textBottom < previousBottom - 0.005) repaintAllFlag = 1;
    runPage = old + 1;
    if (run.phase == runstate::wholeSection || run.phase == runstate::mainText) showPaginatingStatus(old);

    // The run moves on to the new page.
    run.pageIndex = runPage;
    runBodyBottom = bodyBottom(runPage);
    nextBodyTop = bodyTop(runPage) + pagePitch();
    run.pageBottom = runBodyBottom;
    run.targetY = nextBodyTop;
    run.progressMark = nextBodyTop;
    run.lineStart = 0;
    run.nextPageLine = -1;
    if (runPage + 1 < pageCount()) {
        const qPageEntry& after = pages.at(runPage + 1);
        if (after.firstLine >= 0 && after.firstParagraph == p) run.nextPageLine = after.firstLine;
    }
    if (moveBefore) {
        qParaSpec* spec = paraSpec(p);
        run.lineIndex = 0;
        // The moved paragraph opens the page, so this one starts below it and none of its lines is
        // the page's first.
        run.keptLine = -1;
        run.lineTop = run.currentY = before->bottom;
        if (spec) spec->top = before->bottom;
        layoutOffset = 0;
        repaintLaidOut(before->top, before->bottom);
    } else {
        // The line that did not fit now opens the page, and the layout resumes at its text offset
        // at the top of the body.
        run.keptLine = line;
        run.lineTop = run.currentY = bodyTop(runPage);
        layoutOffset = line > 0 ? lineStartOffset(p, line) : 0;
    }
    layoutY = run.currentY;
    return true;
}

// sectionEnd tells that the material itself ended here. Then the last text bottom or the section's
// height is recorded and pages beyond are dropped. After an early stop or a failure these stay as
// they are, because the rest was not laid out again.
void qDocEditor::endRun(bool sectionEnd) {
    if (runMainText) {
        if (sectionEnd) {
            pages.at(runPage).textBottom = layoutY;
            closeSurplusPages();
        }
    } else {
        if (sectionEnd) section(runSection).height = layoutY;
        repaintInHeader = runInHeader;
        repaintPage = runPage;
        repaintBandGiven = false;
        repaintHeaderFooter();
    }
    restartPending = 0;
    layoutRunning = 0;
    maxLaidOut = -1;
    if (pageCount() != pageCountAtStart) setVertScrollRange();
    if (relocateCaretPending) {
        relocateCaretPending = 0;
        caret.line = -1;
        relocateCaret();
    }
    // The selection's positions on the page may have changed with the layout, so they are found
    // anew.
    if (!selectionEmpty()) locateSelection();
}

void qDocEditor::closeSurplusPages() {
    // Pages count from 0: a run ending on page 4 keeps 5 pages, and a document that had 8 loses
    // the last 3.
    const int keep = runPage + 1;
    if (pageCount() <= keep) return;
    while (pageCount() > keep) pages.removeLast();
    invalidateFromPage(keep);
}

void qDocEditor::repaintLaidOut(double top, double bottom) {
    if (!exists()) return;
    const kit::Rect view = clipRectToPaper();
    const std::int64_t a = std::max<std::int64_t>(rowOf(top), view.top);
    // The row holding the bottom position is included, hence the 1: rows 100 to 119 give the range
    // 100 to 120 with an open end. Both ends are cut to the visible paper, and an empty range
    // paints nothing.
    const std::int64_t b = std::min<std::int64_t>(rowOf(bottom) + 1, view.bottom);
    if (a >= b || view.left >= view.right) return;
    invalidateRect(kit::Rect{view.left, static_cast<int>(a), view.right, static_cast<int>(b)});
}
