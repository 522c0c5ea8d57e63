/*
 * Splits a list of paragraphs into pages by calling the paragraph layout repeatedly over one
 * shared layout state. run prepares that state; whenever the layout asks for a page break, it
 * closes the current page record, opens the next and moves the limits down one sheet. All y values
 * run on continuously from page to page.
 */
#include "tools/pagedriver.h"

#include <limits>

#include "document/body/docmodel.h"
#include "document/info/docinfo.h"
#include "document/layout/paralayout.h"
#include "document/para/paraspec.h"
#include "text/store/editstr.h"

namespace tools {

PageDriver::PageDriver(qDocInfo& doc) : doc_(doc) {}

// With paper 297 high and a top margin of 25, the text of page 2 starts at 2 * 297 + 25 = 619.
double PageDriver::bodyTop(int page) const { return page * doc_.paperHeight + doc_.margins[1]; }

double PageDriver::bodyBottom(int page) const { return (page + 1) * doc_.paperHeight - doc_.margins[3]; }

int PageDriver::run(const std::vector<qEditLine*>& paragraphs, bool paginate, int phase, int comparedStyle) {
    pages.clear();
    qLayoutState& st = state;
    st = qLayoutState{};
    st.doc = &doc_;
    st.phase = static_cast<std::uint8_t>(phase);
    st.comparedStyle = comparedStyle;
    st.lastParagraph = static_cast<std::int32_t>(paragraphs.size()) - 1;
    st.paginate = paginate ? 1 : 0;
    st.widowControl = widowControl ? 1 : 0;
    st.orphanControl = orphanControl ? 1 : 0;
    st.pageBottom = paginate ? bodyBottom(0) : std::numeric_limits<double>::max();
    st.targetY = bodyTop(1);
    st.progressMark = st.targetY;
    st.progressStep = doc_.paperHeight;
    st.lowestBreakTop = std::numeric_limits<double>::max();
    st.currentY = st.lineTop = paginate ? bodyTop(0) : 0.0;
    st.keptLine = 0;  // the first page takes the first line whatever its height
    pages.push_back(DriverPage{0, 0, st.currentY});

    // Each call lays out at least one line or ends a paragraph, so a run
    // needs no more calls than lines: a bound against a run that would not
    // end.
    std::int64_t budget = 16;
    // A null paragraph counts as length 0 and adds 4; one of length 10 adds 24.
    for (qEditLine* p : paragraphs) budget += 2 * (static_cast<std::int64_t>(p ? p->length : 0) + 2);

    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        st.paragraphIndex = static_cast<std::int32_t>(i);
        st.lineIndex = 0;
        st.lineStart = 0;
        if (i > 0) st.keptLine = -1;
        const qParaSpec* spec = paraSpecOf(paragraphs[i]);
        // The loop does not set the phase back, so the paragraphs after this one are laid out in
        // phase 6 too.
        if (st.phase < 6 && spec && !spec->lines) st.phase = 6;
        for (;;) {
            if (--budget < 0) return static_cast<int>(pages.size());
            doclayout::layoutParagraph(paragraphs[i], &st);
            if (!st.pageBreakRequest) break;
            // The page's text ends where the lines that moved began.
            pages.back().textBottom = st.lineTop;
            DriverPage page;
            page.firstParagraph = st.paragraphIndex;
            page.firstLine = st.lineIndex;
            // targetY is still the top of the page being opened; it moves on only below, so this
            // copy must come first.
            page.top = st.targetY;
            page.widowMoved = st.widowMoved != 0;
            page.orphanMoved = st.orphanMoved != 0;
            page.paragraphMoved = st.paragraphMoved != 0;
            page.pageBreak = st.pageBreakSeen != 0;
            pages.push_back(page);
            ++st.pageIndex;
            st.lineTop = st.currentY = st.targetY;
            // pageIndex has already grown: after the first break these are the bottom of page 1
            // and the top of page 2.
            st.pageBottom = bodyBottom(st.pageIndex);
            st.targetY = bodyTop(st.pageIndex + 1);
            st.nextPageLine = -1;
            st.keptLine = st.lineIndex;
            st.lineStart = 0;
        }
        // No break was requested, yet the paragraph is unfinished: the remaining paragraphs are
        // not laid out.
        if (!st.paragraphDone) break;
    }
    pages.back().textBottom = st.currentY;
    return static_cast<int>(pages.size());
}

std::vector<qEditLine*> mainTextParagraphs(qDocModel& model) {
    std::vector<qEditLine*> out;
    for (int line = model.mainTextStart(); line < model.lineCount(); ++line) {
        qEditLine* record = model.lineRecord(line);
        if (!paraSpecOf(record)) break;
        out.push_back(record);
    }
    return out;
}

}  // namespace tools
