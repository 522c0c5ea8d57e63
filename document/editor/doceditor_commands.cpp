// The document window's commands on the editor: searching the text of one
// section, Select All, Go To Page, the moves to the document's start and end,
// emptying the document and the RTF export. The export runs the pending
// background layout to its end first: the paragraph writer writes the text
// of laid-out paragraphs only, so a save during layout would otherwise lose
// text.
#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>

#include "core/streams/stream.h"
#include "document/editor/doceditor.h"
#include "document/encoding/codes.h"
#include "document/encoding/scan.h"
#include "document/export/docrtf.h"
#include "document/export/filebuf.h"
#include "document/para/paraspec.h"
#include "document/para/textmoves.h"
#include "text/store/editstr.h"
#include "text/store/opmanager.h"

namespace {

// Windows-1252 lower case: A-Z, the accented capitals and the three
// letters of the 0x80 row.
std::uint8_t lower(std::uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return static_cast<std::uint8_t>(c + 32);
    switch (c) {
        case 0x8A: return 0x9A;
        case 0x8C: return 0x9C;
        case 0x8E: return 0x9E;
        case 0x9F: return 0xFF;
        default: return c;
    }
}

bool isDigitOrMarkerSign(std::uint8_t c) { return (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// The marker code whose leading text holds pos (walking back at most five
// characters over digits, '-' and '_'); -1 when none.
std::int32_t markerLeading(const doctext::Para& p, std::int32_t pos) {
    for (std::int32_t k = pos - 1, n = 0; k >= 0 && n <= 5; --k, ++n) {
        const std::uint8_t b = doctext::byteAt(p.text, p.length, k);
        if (doctext::isMarkerCode(b)) return doctext::markerEnd(p.text, p.length, k) >= 0 ? k : -1;
        if (!isDigitOrMarkerSign(b)) return -1;
    }
    return -1;
}

}  // namespace

int qDocEditor::findText(const char* pattern, bool wholeWord, bool matchCase, bool backwards, int* paragraph,
                         int* start, int* end) {
    std::string pat(pattern ? pattern : "");
    if (pat.empty()) return 0;
    if (!matchCase)
        for (char& c : pat) c = static_cast<char>(lower(static_cast<std::uint8_t>(c)));
    const auto patLength = static_cast<std::int32_t>(pat.size());
    int p = *paragraph;
    qEditLine* para = lineRecord(p);
    if (!paraSpecOf(para)) return 0;
    doctext::Para text = doctext::Para::of(*para);
    std::int32_t pos = *start;
    auto advance = [&](std::int32_t& at) {
        const std::int32_t was = at;
        if (backwards) {
            if (wholeWord) doctext::wordBack(text, at); else doctext::stepBack(text, at);
            if (at >= was) at = was - 1;
        } else {
            if (wholeWord) doctext::wordForward(text, at); else doctext::stepForward(text, at);
            if (at <= was) at = was + 1;
        }
    };
    if (backwards) {
        if (wholeWord) doctext::wordBack(text, pos); else doctext::stepBack(text, pos);
    } else if (wholeWord && pos > 0) {
        doctext::stepBack(text, pos);
        doctext::wordForward(text, pos);
    }
    for (;;) {
        // The paragraph is exhausted: on to the next (or previous) one of the
        // section; its separator ends the search.
        while ((!backwards && pos >= text.length) || (backwards && pos < 0)) {
            p += backwards ? -1 : 1;
            para = lineRecord(p);
            if (!paraSpecOf(para)) return 0;
            text = doctext::Para::of(*para);
            if (backwards) {
                pos = text.length;
                if (wholeWord) doctext::wordBack(text, pos); else doctext::stepBack(text, pos);
                if (text.length == 0) pos = -1;
            } else {
                pos = 0;
                if (text.length == 0) pos = 1;
            }
        }
        const std::int32_t candidate = pos;
        std::int32_t at = pos;
        if (doctext::byteAt(text.text, text.length, at) == 0 && at < text.length) at += backwards ? -1 : 1;
        if (at < 0) {
            pos = at;
            continue;
        }
        doctext::skipAttributeCodes(text, at);
        std::int32_t code = markerLeading(text, at);
        if (code < 0 && doctext::isMarkerCode(doctext::byteAt(text.text, text.length, at)) &&
            doctext::markerEnd(text.text, text.length, at) >= 0)
            code = at;
        const bool inMarker = code >= 0;
        // Past the marker in the search's direction.
        const std::int32_t pastMarker = !inMarker ? 0
                                        : backwards ? code - 1
                                                    : doctext::markerEnd(text.text, text.length, code) + 1;
        if (inMarker) {
            const std::uint8_t first = doctext::byteAt(text.text, text.length, code + 1);
            if (first == '-' || first == '_') {
                // A symbol marker is not searched.
                pos = pastMarker;
                continue;
            }
            at = code + 1;
        }
        std::int32_t t = at;
        std::int32_t i = 0;
        for (; i < patLength; ++i) {
            if (i > 0) doctext::skipAttributeCodes(text, t);
            if (t >= text.length) break;
            std::uint8_t c = text.text[t];
            if (!matchCase) c = lower(c);
            if (c != static_cast<std::uint8_t>(pat[static_cast<std::size_t>(i)])) break;
            ++t;
        }
        if (i == patLength) {
            const std::uint8_t after = doctext::byteAt(text.text, text.length, t);
            const bool accepted = inMarker ? after == 0 && t < text.length : !(wholeWord && after > 32);
            if (accepted) {
                *paragraph = p;
                *start = at;
                *end = t;
                return 1;
            }
        }
        if (inMarker) {
            pos = pastMarker;
        } else {
            // Each rejection moves the search on, whatever the skips did.
            pos = backwards ? std::min(at, candidate) : std::max(at, candidate);
            advance(pos);
        }
    }
}

int qDocEditor::findAndSelect(const char* pattern, bool wholeWord, bool matchCase, bool backwards,
                              const kit::Rect* avoidRect) {
    int paragraph = caret.paragraph;
    int start = std::max(caret.offset, 0);
    int end = 0;
    if (!findText(pattern, wholeWord, matchCase, backwards, &paragraph, &start, &end)) return 0;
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
