/*
 * Breaks one paragraph into a chain of line records, stacks them from the state's current y and
 * settles which line opens the next page. Each turn of the main loop takes the cursor's record,
 * breaks it anew or reads its end from the next record, adds its height, tests the page and asks
 * updateLineList for the next record. Beside this runs a walk over the previous layout:
 * advanceLine moves paragraphTop and oldLine past the old records, so it must see them before they
 * are freed. A call that returns with pageBreakRequest set is unfinished and is resumed through
 * lineIndex.
 */
#include "document/layout/paralayout.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "document/encoding/codes.h"
#include "document/format/paraattr.h"
#include "document/info/docinfo.h"
#include "document/layout/fonts.h"
#include "document/layout/layoutstate.h"
#include "document/layout/linebreak.h"
#include "document/layout/pieces.h"
#include "document/para/paraspec.h"
#include "document/para/textmoves.h"
#include "kit/draw/display.h"
#include "text/store/editstr.h"

namespace doclayout {

namespace {

// Positions are compared in hundredths of a millimetre.
std::int64_t hundredths(double v) { return truncateSaturated<std::int64_t>(std::floor((v + 0.005) * 100)); }

double indentOf(float v) { return qParaAttrBase::isUnset(v) ? 0.0 : v; }

// True when the existing line starts stand and lines are only placed again. In phase 8 this holds
// for paragraphs of other styles than the compared one; those of that style are broken anew.
bool keepsBreaks(const qLayoutState& st, const qParaSpec& spec) {
    return st.phase <= 3 || (st.phase == 8 && spec.style != st.comparedStyle);
}

const qStyleAttr& styleOf(const qLayoutState& st, const qParaSpec& spec) {
    return st.doc->styleTable.style(spec.style);
}

std::uint8_t byteBefore(const qEditLine& p, std::int32_t offset) {
    return doctext::byteAt(reinterpret_cast<const std::uint8_t*>(p.text), p.length, offset - 1);
}

// Whether the paragraph's last unit is a line break: it then gets no space
// after (the empty line after the break stands for it).
bool endsWithLineBreak(const qEditLine& p) {
    // The last byte alone could belong to a longer code, so the unit holding it is parsed before
    // it counts as a break.
    if (p.length <= 0) return false;
    const auto* text = reinterpret_cast<const std::uint8_t*>(p.text);
    const doctext::Unit u = unitContaining(text, p.length, p.length - 1);
    return u.kind == doctext::UnitKind::oneByte && u.code == doctext::codeLineBreak;
}

// A chain shorter than index gives its last record, with the index really reached in *found. The
// result is null only for an empty chain.
qDocLine* lineAt(qParaSpec& spec, int index, int* found) {
    qDocLine* l = spec.lines;
    int k = 0;
    while (l && l->next && k < index) {
        l = l->next;
        ++k;
    }
    *found = k;
    return l;
}

// Locks both displays for the paragraph and unlocks them on every return.
class DisplayLock {
public:
    explicit DisplayLock(qDocInfo& doc) : ref_(referenceDisplay(doc)), dev_(doc.screen()) {
        // The screen can itself be the reference display, which is then locked and unlocked once.
        ref_->lock();
        if (dev_ != ref_) dev_->lock();
    }
    ~DisplayLock() {
        if (dev_ != ref_) dev_->unlock();
        ref_->unlock();
    }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    kit::Display* ref_;
    kit::Display* dev_;
};

}  // namespace

double mmFromPoints(int points, const qLayoutState& state) {
    if (points == 0) return 0.0;
    // 12 points are 12 * 25.4 / 72 = 4.23 mm before snapping.
    return state.doc->snapToDevice(points * 25.4 / 72.0);
}

void advanceLine(qEditLine* paragraph, qLayoutState* state, const qDocLine* line, double h) {
    qLayoutState& st = *state;
    const qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec) return;
    // Past the last old record the old bottom counts, which includes the space after. The max
    // keeps the walk from going back up.
    if (!line || !line->next) {
        st.paragraphTop = std::max(st.paragraphTop, spec->bottom);
    } else if (st.oldLine + 1 == st.nextPageLine) {
        st.paragraphTop = st.progressMark;
    } else {
        // spec->spaceBefore is still the value of the previous layout here; layoutParagraph
        // replaces it only when the paragraph is done.
        if (st.oldLine == 0 && spec->spaceBefore != 0) st.paragraphTop += mmFromPoints(spec->spaceBefore, st);
        st.paragraphTop += std::max<double>(h, line->height);
    }
    if (st.paragraphTop >= st.progressMark) {
        st.progressMark += st.progressStep;
        if (st.continueFlag && st.phase == 1 && st.targetY <= st.progressMark + 0.01) st.continueFlag = 0;
    }
    ++st.oldLine;
}

void truncateLines(qEditLine* paragraph, qLayoutState* state, qDocLine* line) {
    if (!line) return;
    // The chain is cut first, because advanceLine takes a record without a successor as the
    // paragraph's end.
    qDocLine::destroyChain(line->next);
    line->next = nullptr;
    advanceLine(paragraph, state, line, 0.0);
}

qDocLine* updateLineList(qEditLine* paragraph, qLayoutState* state, qDocLine* cursor, double h) {
    qLayoutState& st = *state;
    qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec || !cursor) return nullptr;
    ++st.linesLaidOut;
    // With length 10 and a final break, the line before it leaves lineStart at 10 and a record
    // starting at 10 is added. That record then has start >= len, so the walk ends instead of
    // adding empty lines forever.
    const std::int32_t len = paragraph->length;
    // The paragraph ends with this line, unless it ended with a break: then
    // one empty line follows at the paragraph's end.
    if (st.lineStart >= len && !cursor->next &&
        ((!st.lineBreakSeen && !st.pageBreakSeen) || cursor->start >= len))
        return nullptr;
    st.lineBreakSeen = 0;
    // When paginating, the flag must survive until the next line's page test, which it forces to
    // fail.
    if (!st.paginate) st.pageBreakSeen = 0;
    if (keepsBreaks(st, *spec)) {
        cursor = cursor->next;
        if (cursor) {
            cursor->start = st.lineStart;
            advanceLine(paragraph, state, cursor, h);
            ++st.lineIndex;
        }
        return cursor;
    }
    // The old successor decides. With old starts 0, 40, 80 and a new break at 30, a record for 30
    // goes in before 40, which stays for later lines.
    qDocLine* next = cursor->next;
    if (!next) {
        qDocLine* added = qDocLine::create();
        if (!added) return nullptr;
        cursor->next = added;
        cursor = added;
    } else if (next->start > st.lineStart) {
        qDocLine* added = qDocLine::create();
        if (added) {
            added->next = next;
            cursor->next = added;
            cursor = added;
        } else {
            advanceLine(paragraph, state, next, h);
            cursor = next;
        }
    } else {
        // Old lines that the new line covers: the last one is reused.
        advanceLine(paragraph, state, next, h);
        // With old starts 20, 40, 60 and lineStart 45, the record of 20 is freed, that of 40 is
        // reused with start 45, and 60 stays. A record is unlinked before destroyChain, which
        // would free its successors too.
        while (next->next && next->next->start <= st.lineStart) {
            qDocLine* after = next->next;
            cursor->next = after;
            next->next = nullptr;
            qDocLine::destroyChain(next);
            if (st.continueFlag) st.savedY = st.currentY;
            next = after;
            advanceLine(paragraph, state, next, h);
        }
        cursor = next;
    }
    cursor->start = st.lineStart;
    // A copy is made relative, so st.attr stays resolved for the next line.
    qCharAttr relative = st.attr;
    relative.makeRelative(styleOf(st, *spec).chars);
    cursor->startAttr = relative;
    ++st.lineIndex;
    return cursor;
}

void settleLayoutMode(qEditLine* paragraph, qLayoutState* state, const qDocLine* line) {
    qLayoutState& st = *state;
    // Without a next record the start is 0, which matches only a lineStart of 0, as in an empty
    // paragraph.
    const std::int32_t nextStart = line && line->next ? line->next->start : 0;
    if (st.paragraphIndex >= st.lastParagraph && st.phase == 4 && nextStart == st.lineStart) {
        st.phase = 1;
        if (st.targetY <= st.progressMark + 0.01) st.continueFlag = 0;
    }
    // Tested last, so a phase of 5 cannot settle on the same line that turns it into 4.
    if (st.phase == 5) st.phase = 4;
}

void layoutParagraph(qEditLine* paragraph, qLayoutState* state) {
    qLayoutState& st = *state;
    qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec) {
        st.paragraphDone = 1;
        return;
    }
    qDocInfo& doc = *st.doc;
    const qStyleAttr& style = styleOf(st, *spec);
    // Resolved in a copy; the paragraph keeps its own unset fields.
    qParaAttr attr = spec->attr;
    attr.resolve(style.para);
    const qParaAttrBase& a = attr.base;
    st.paragraphDone = 0;
    st.pageBreakRequest = 0;

    const double spacing = mmFromPoints(a.lineSpacing, st);
    // The old lines are walked with the spacing they were laid out with, the new ones placed with
    // the current one.
    const double previousSpacing = mmFromPoints(spec->lineSpacing, st);
    const double left = indentOf(a.leftIndent);
    const double right = indentOf(a.rightIndent);
    const double first = indentOf(a.firstIndent);
    const double textWidth = doc.paperWidth - doc.margins[2] - doc.margins[0] - right - left;
    const double dotsPerMm = referenceDisplay(doc)->dpiX() / 25.4;
    // Lines are measured in reference dots, rounded down: 160 mm at 300 dpi give 1889, not
    // 1889.76.
    const int maxWidth = truncateSaturated<int>(std::floor(dotsPerMm * textWidth));
    int firstMax = maxWidth;
    double indent = left;

    // Read before the first record is created, after which it would be true every time.
    const bool laidOutBefore = spec->lines != nullptr;
    if (!spec->lines) {
        spec->lines = qDocLine::create();
        if (!spec->lines) return;
        st.lineIndex = 0;
    }

    DisplayLock lock(doc);
    st.lineBreakSeen = st.pageBreakSeen = 0;
    st.paragraphMoved = st.widowMoved = st.orphanMoved = 0;
    st.linesLaidOut = st.lineIndex;
    st.fontsValid = false;

    char* text = paragraph->text;
    const std::int32_t len = paragraph->length;
    qDocLine* cursor = nullptr;
    if (st.lineIndex > 0) {
        // Resuming on a new page: from the line before the page's first one.
        int found = 0;
        cursor = lineAt(*spec, st.lineIndex - 1, &found);
        st.lineIndex = found;
        // An offset of 0 marks a new page. The tops of the lines before it are rebuilt from the
        // records, and the page's first line starts where the chain says.
        if (st.lineStart == 0) {
            st.previousLineTop = found == 0 ? spec->top : st.lineTop - std::max<double>(spacing, cursor->height);
            st.secondPreviousLineTop = spec->top;
            if (cursor->next) {
                st.lineStart = cursor->next->start;
                st.attr = cursor->next->startAttr;
            } else {
                st.lineStart = len;
            }
        } else if (st.lineStart < len) {
            // The flags were cleared above, so the byte before the line start has to restore them.
            const std::uint8_t b = byteBefore(*paragraph, st.lineStart);
            if (b == doctext::codeLineBreak) st.lineBreakSeen = 1;
            if (b == doctext::codePageBreak) st.pageBreakSeen = 1;
        }
        st.oldLine = found + 1;
        cursor = updateLineList(paragraph, state, cursor, previousSpacing);
    } else {
        st.linesLaidOut = 0;
        st.lineStart = 0;
        // Compares the old top with the walk's position before both are overwritten below.
        if (laidOutBefore && !st.continueFlag && hundredths(spec->top) != hundredths(st.paragraphTop)) {
            st.savedY = st.lineTop;
            st.savedParagraphTop = spec->top;
        }
        st.paragraphTop = spec->top;
        st.oldLine = 0;
        if (!keepsBreaks(st, *spec)) clearStrayBytes(reinterpret_cast<std::uint8_t*>(paragraph->text), paragraph->length);
        advanceLine(paragraph, state, spec->lines, previousSpacing);
        spec->top = st.lineTop;
        st.currentY += mmFromPoints(a.spaceBefore, st);
        qCharAttr start;
        // Codes at the start of the text are folded into the first line's attribute. An empty
        // paragraph has none and uses its own character attribute, except in phase 8 with the
        // compared style.
        if (len > 0 || (st.phase == 8 && spec->style == st.comparedStyle)) {
            start = style.chars;
            std::int32_t pos = 0;
            doctext::readAttributeCodes(doctext::Para::of(*paragraph), pos, start);
        } else {
            start = spec->chars;
            start.resolve(style.chars);
        }
        st.attr = start;
        start.makeRelative(style.chars);
        spec->lines->start = 0;
        spec->lines->startAttr = start;
        // A negative first indent hangs: with left 10 and first -5 the line starts at 5 and is 5
        // mm wider.
        if (first != 0) {
            firstMax = truncateSaturated<int>(std::floor((textWidth - first) * dotsPerMm));
            indent = left + first;
        }
        cursor = spec->lines;
    }

    const bool lineBreakEnd = endsWithLineBreak(*paragraph);
    while (cursor) {
        const bool firstLine = st.lineIndex == 0;
        const bool keep = keepsBreaks(st, *spec);
        if (keep) {
            st.lineStart = cursor->next ? cursor->next->start : len;
            if (cursor->next) st.attr = cursor->next->startAttr;
        } else {
            // Until breakLine returns, lineStart is this line's start; afterwards it is the next
            // line's.
            st.lineStart = cursor->start;
            st.lineStart = breakLine(cursor, text, len, state, indent, firstLine ? firstMax : maxWidth, &style,
                                     &attr.tabs);
            if (firstLine) indent = left;
            if (st.lineStart >= len) truncateLines(paragraph, state, cursor);
            // Must come before updateLineList, which overwrites the old start compared here.
            settleLayoutMode(paragraph, state, cursor);
        }
        // The empty line after a final break takes no bytes. Without this test it would read the
        // previous line's break as its own.
        const bool consumed = st.lineStart > cursor->start;
        const std::uint8_t endByte = consumed ? byteBefore(*paragraph, st.lineStart) : 0;
        if (endByte == doctext::codeLineBreak) st.lineBreakSeen = 1;

        const bool breakEnds = endByte == doctext::codeLineBreak || endByte == doctext::codePageBreak;
        const bool last = keep ? cursor->next == nullptr : (st.lineStart >= len && !breakEnds);
        st.currentY += std::max<double>(spacing, cursor->height);
        // Added before the page test, so the last line has to fit together with its space after.
        if (last && a.spaceAfter != 0 && !lineBreakEnd) st.currentY += mmFromPoints(a.spaceAfter, st);

        if (st.paginate) {
            // pageBreakSeen comes from an earlier line, so the line holding the break stays and
            // the one after it moves. With a bottom of 250, a y of 250.004 still fits and 250.006
            // does not.
            const bool fits = !st.pageBreakSeen && hundredths(st.currentY) <= hundredths(st.pageBottom);
            if (!fits) {
                st.pageBreakRequest = 1;
                st.nextPageLine = st.lineIndex + 1;
                // The first line of a fresh page is never moved on, or a line taller than the page
                // would ask for new pages without end.
                if (st.lineIndex > st.keptLine) {
                    if (!st.pageBreakSeen) {
                        // Only while no line was kept on a fresh page; a paragraph longer than a
                        // page is split after that.
                        if (a.keepTogether() == 1 && st.lineIndex > 0 && st.keptLine < 0) {
                            st.lineIndex = 0;
                            st.lineTop = spec->top;
                            st.paragraphMoved = 1;
                        } else {
                            // Takes the line before along, provided the page keeps at least one
                            // other line.
                            if (st.widowControl && last && st.lineIndex > 0 && st.lineIndex > st.keptLine + 1) {
                                --st.lineIndex;
                                st.lineTop = st.previousLineTop;
                                st.widowMoved = 1;
                            }
                            if (st.orphanControl && st.lineIndex == 1 && st.keptLine < 0) {
                                st.lineIndex = 0;
                                st.lineTop = st.widowMoved ? st.secondPreviousLineTop : st.previousLineTop;
                                st.orphanMoved = 1;
                            }
                        }
                    }
                    st.lowestBreakTop = std::min(st.lowestBreakTop, st.lineTop);
                    if (st.lineIndex == 0) spec->top = st.targetY;
                    // The height of the moved lines is carried over: line top 240, y 252 and
                    // target 300 give 312.
                    st.currentY = st.currentY - st.lineTop + st.targetY;
                    if (st.continueFlag) st.savedY = st.pageBottom;
                    return;
                }
                // The line must stay on this page, however tall it is.
                st.currentY = st.pageBottom;
            }
        }

        // Shifted oldest first; widow and orphan control step back through these two tops.
        st.secondPreviousLineTop = st.previousLineTop;
        st.previousLineTop = st.lineTop;
        st.lineTop = st.currentY;
        if (st.continueFlag) {
            st.savedY = st.currentY;
            st.savedParagraphTop = st.paragraphTop;
        }
        // Set after this line's own page test, so that it acts on the next line.
        if (endByte == doctext::codePageBreak) st.pageBreakSeen = 1;
        if (st.phase == 7 && st.paragraphIndex == st.lastParagraph && st.lineStart >= st.targetOffset) st.phase = 4;
        cursor = updateLineList(paragraph, state, cursor, previousSpacing);
    }

    spec->bottom = st.lineTop;
    if (st.continueFlag) {
        st.savedY = st.currentY;
        st.savedParagraphTop = st.paragraphTop;
    }
    st.pageBreakRequest = 0;
    st.paragraphDone = 1;
    // Stored only now, since the walk over the old lines needed the previous values up to the end,
    // across page breaks too.
    spec->spaceBefore = a.spaceBefore;
    spec->lineSpacing = a.lineSpacing;
    if (st.paragraphIndex >= st.lastParagraph && (st.phase == 3 || st.phase == 4 || st.phase == 6)) {
        st.phase = 1;
        if (st.targetY <= st.progressMark + 0.01) st.continueFlag = 0;
    }
}

}  // namespace doclayout
