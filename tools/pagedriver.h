// A page driver for tests and the benchmark: lays out a run of paragraphs
// into pages with the paragraph layout, the way the document editor's
// background layout does it, but in one call and without a window.
//
// Pages are the paper's height apart; the text of page k runs from its top
// margin to its bottom margin. On each page-break request the driver
// appends a page record, moves the page bottom and the target y on by one
// page, lets the paragraph go on with the line the layout chose (that line
// is kept: a fresh page always takes at least one line) and calls the
// paragraph layout again.
#pragma once

#include <cstdint>
#include <vector>

#include "document/layout/layoutstate.h"

class qDocInfo;
class qDocModel;
class qEditLine;

namespace tools {

struct DriverPage {
    std::int32_t firstParagraph = 0;  // index into the driver's paragraphs
    std::int32_t firstLine = 0;
    double top = 0;         // y of the page's first line
    double textBottom = 0;  // y of the bottom of its last line
    bool widowMoved = false;
    bool orphanMoved = false;
    bool paragraphMoved = false;
    bool pageBreak = false;  // the page before ended with a page-break code
};

class PageDriver {
public:
    explicit PageDriver(qDocInfo& doc);

    // Lays out the paragraphs in order, paginated (the main text) or not (a
    // header or footer, all on one page); `phase` is the run's kind: 9 (a
    // whole section) breaks every line anew, 3 or less keeps the breaks and
    // places the lines again (a paragraph never laid out is broken all the
    // same: the run goes on in phase 6), 8 breaks anew only the paragraphs of
    // comparedStyle. Returns the number of pages.
    int run(const std::vector<qEditLine*>& paragraphs, bool paginate = true, int phase = 9, int comparedStyle = -1);

    // The y of the top and bottom of the text on page k.
    double bodyTop(int page) const;
    double bodyBottom(int page) const;

    bool widowControl = true;
    bool orphanControl = true;
    std::vector<DriverPage> pages;
    qLayoutState state;

private:
    qDocInfo& doc_;
};

// The paragraphs of a document's main text.
std::vector<qEditLine*> mainTextParagraphs(qDocModel& model);

}  // namespace tools
