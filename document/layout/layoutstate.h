// The state of a layout run, shared by the run (the document editor's
// background layout and its page breaker), the paragraph layout and the
// line breaker. All lengths are millimetres of the laid-out document; y
// grows down the document, page after page.
//
// Two y's travel through a run: the current y, where the next line of the
// new layout begins, and the paragraph top, which walks the previous layout
// of the same lines (advanceLine adds each old line's band), so the run can
// tell where the new layout meets the old one again. The progress mark is
// the next y of the old layout that matters to the run (the top of the next
// page of the old pagination, moving on by the progress step).
#pragma once

#include <cstdint>

#include "document/format/charattr.h"

class qDocInfo;

struct qLayoutState {
    // The kind of run: 3 or less keeps every line break and only places the
    // lines; 8 breaks anew only the paragraphs of the compared style; any
    // other phase breaks every line. 4 is an edit's run (back to 1 once the
    // breaks match the old ones again), 5 starts one line early, 6 runs from
    // a paragraph, 7 turns into 4 at the target offset.
    std::uint8_t phase = 2;
    std::int32_t pageIndex = 0;
    std::int32_t paragraphIndex = 0;
    std::int32_t lastParagraph = 0;
    std::int32_t comparedStyle = -1;
    double progressStep = 0;
    double pageBottom = 0;
    double targetY = 0;
    double progressMark = 0;
    double lowestBreakTop = 0;
    double lineTop = 0;
    double savedY = 0;
    double savedParagraphTop = 0;
    double previousLineTop = 0;
    double secondPreviousLineTop = 0;
    double currentY = 0;
    double paragraphTop = 0;
    std::int32_t keptLine = -1;
    std::int32_t lineIndex = 0;
    std::int32_t nextPageLine = -1;
    std::int32_t linesLaidOut = 0;
    std::int32_t lineStart = 0;
    std::int32_t targetOffset = 0;
    qCharAttr attr;  // the attribute at the line start; the breaker leaves the one at the break
    std::int32_t widowControl = 0;
    std::int32_t orphanControl = 0;
    std::int32_t paginate = 0;
    std::int32_t paragraphDone = 0;
    std::int32_t pageBreakRequest = 0;
    std::int32_t widowMoved = 0;
    std::int32_t orphanMoved = 0;
    std::int32_t paragraphMoved = 0;
    std::int32_t pageBreakSeen = 0;
    std::int32_t lineBreakSeen = 0;
    std::int32_t continueFlag = 0;
    qDocInfo* doc = nullptr;

    // --- kept by the paragraph layout for itself --------------------------------
    // The index of the old line record that advanceLine passed last (the
    // previous layout's numbering, which the next-page line refers to).
    std::int32_t oldLine = 0;
    // The resolved attribute whose fonts are selected on both displays, so
    // that a line that starts in the fonts the last one ended in selects
    // nothing (valid while the displays are locked for one paragraph).
    qCharAttr fontsFor;
    bool fontsValid = false;
    // What those fonts measure: ascent plus external leading and descent of
    // the full-size font on the reference display, descent of the full-size
    // font on the screen, and the overhangs of the fonts text is measured in.
    std::int32_t fontRefAscent = 0, fontRefDescent = 0, fontRefOverhang = 0;
    std::int32_t fontDevDescent = 0, fontDevOverhang = 0;
};
