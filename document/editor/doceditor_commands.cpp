// The document window's commands on the editor: Find (the search itself is
// document/para/search.h), Select All, Go To Page, the moves to the
// document's start and end, emptying the document and the RTF export. The
// export runs the pending background layout to its end first: the paragraph
// writer writes the text of laid-out paragraphs only, so a save during
// layout would otherwise lose text.
#include <algorithm>
#include <ostream>

#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "document/export/docrtf.h"
#include "document/export/filebuf.h"
#include "document/para/search.h"
#include "text/store/opmanager.h"

int qDocEditor::findAndSelect(const char* pattern, bool wholeWord, bool matchCase, bool backwards,
                              const kit::Rect* avoidRect) {
    int paragraph = caret.paragraph;
    int start = std::max(caret.offset, 0);
    int end = 0;
    if (!doctext::findText(*this, pattern, wholeWord, matchCase, backwards, &paragraph, &start, &end)) return 0;
    lastFindParagraph = paragraph;
    const int anchor = backwards ? end : start;
    const int active = backwards ? start : end;
    collapseSelection();
    caret.paragraph = paragraph;
    caret.offset = anchor;
    caret.line = -1;
    caret.atLineEnd = 0;
    locateCaret();
    keySelecting = 1;
    beginSelection();
    caret.offset = active;
    caret.line = -1;
    locateCaret();
    setActiveFromCaret();
    keySelecting = 0;
    applySelection();
    updateAllIndicators();
    ensureCaretVisible();
    if (avoidRect && exists()) {
        const kit::Rect window = clientRect();
        const bool overlaps = avoidRect->left < window.right && avoidRect->right > window.left;
        const double top = std::min(selStart->lineTop, selEnd->lineTop);
        const double bottom = std::max(selStart->y, selEnd->y);
        if (overlaps && avoidRect->top > window.top && rowOf(top) < avoidRect->bottom) {
            bool scrolled = false;
            while (rowOf(bottom) > avoidRect->top &&
                   rowOf(bottom) > docInfo.viewTop + 10 + docInfo.scrollUnitY && scroller->scrollLineDown()) {
                updateScrollOffsets(false);
                scrolled = true;
            }
            if (scrolled) {
                updateScrollOffsets();
                updateWindow();
            }
        }
    }
    return 1;
}

void qDocEditor::selectAll() {
    collapseSelection();
    mouseSelecting = 1;
    moveCaretToPoint(0, topMargin() + 0.001);
    beginSelection();
    const double y = pagePitch() * (pageCount() - 1) + docInfo.pageHeight - (bottomMargin() + 0.001);
    moveCaretToPoint(docInfo.paperWidth, y);
    dragX = docInfo.paperWidth;
    setActiveFromCaret();
    applySelection();
    mouseSelecting = 0;
}

void qDocEditor::goToPage(int page) {
    // Below the first page is the first page, past the last the last.
    page = std::clamp(page, 0, std::max(pageCount() - 1, 0));
    beginMove();
    moveCaretToPoint(0, topMargin() + page * pagePitch());
    ensureCaretVisible();
    endMove();
}

int qDocEditor::initEmptyDocument() {
    opManager_->suspendRecording();
    bool ok = true;
    for (int s = 0; ok && s < kSectionCount; ++s) ok = makeEmptySection(sectionAtStoreIndex(s)) != 0;
    opManager_->resumeRecording();
    if (!ok) return 0;
    setCaretParagraph(mainTextStart());
    relayoutAll(true);
    postOp(docop::indicators);
    return 1;
}

int qDocEditor::exportRtf(std::ostream& out) {
    completePendingWork();
    return writeRtfDocument(*this, out);
}

int qDocEditor::exportRtf(qFileStream& file) {
    qFileOStream out(file);
    const int written = exportRtf(static_cast<std::ostream&>(out));
    out.flush();
    return written == 1 && out.good() && !file.error() ? 1 : 0;
}
