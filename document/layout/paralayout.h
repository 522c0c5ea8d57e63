// Paragraph layout: one paragraph broken into its chain of laid-out lines,
// placed one under the other from the layout state's current y with the
// paragraph's space before and after, line spacing and indents, and fitted
// into the page.
//
// When a line does not fit on the page (compared in hundredths of a
// millimetre), keep-together, widow and orphan control decide which lines go
// to the next page; the paragraph layout then leaves a page-break request in
// the state, with the line index of the first line of the new page, and
// returns. The run starts the new page and calls it again for the same
// paragraph, with the line start offset 0, the current y and line top at the
// new page's top and the kept line set to that first line (a fresh page
// always takes at least one line). Sections that are not paginated (headers
// and footers) lay out in one call.
#pragma once

struct qDocLine;
struct qLayoutState;
class qEditLine;

namespace doclayout {

// Lays out the paragraph from the state's line index.
void layoutParagraph(qEditLine* paragraph, qLayoutState* state);

// Walks the previous layout over one old line record (or to the paragraph's
// old bottom after its last line): the paragraph top moves on by the old
// line's band (at least h), to the next page when the next old line began
// one, and the progress mark follows.
void advanceLine(qEditLine* paragraph, qLayoutState* state, const qDocLine* line, double h);
// Ends the chain after `line`, freeing the records after it.
void truncateLines(qEditLine* paragraph, qLayoutState* state, qDocLine* line);
// Moves from `cursor` (the line just laid out) to the record of the line
// that starts at the state's line start offset: the next record when the
// breaks are kept, else a record reused, inserted or appended, with the old
// records the new line covers freed. Returns it, or null when the paragraph
// ends with `cursor`.
qDocLine* updateLineList(qEditLine* paragraph, qLayoutState* state, qDocLine* cursor, double h);
// After a line was broken anew: an edit's run (phase 4) that has reached
// its last paragraph goes back to placing lines once a break falls where the
// old one was; a phase of 5 becomes 4.
void settleLayoutMode(qEditLine* paragraph, qLayoutState* state, const qDocLine* line);

// Millimetres of a length in points, rounded up to the screen's pixels (0
// points give 0).
double mmFromPoints(int points, const qLayoutState& state);

}  // namespace doclayout
