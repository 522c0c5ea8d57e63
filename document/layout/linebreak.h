// Line breaking: where a laid-out line of a paragraph ends.
//
// Breaks are decided on the reference display, in its units, and the
// screen's pixel widths are measured beside them, so that the screen shows
// the lines the printer prints. The breaker also lays out tabs, writing each
// tab's two widths (screen pixels, reference units) into its code, and
// overwrites the bytes below 32 that are no codes with 0.
//
// A line may end after the first blank of a run of blanks (the others begin
// the next line), after a tab, before an object or equation, after a line or
// page break (which always end it), or at the paragraph's end. Only when none
// of those lies inside the line does it end after a word, a field, an object
// or a run of hard spaces; a word longer than the line is split where more
// than half of a character no longer fits, keeping one character at least.
#pragma once

#include <cstdint>

struct qDocLine;
struct qLayoutState;
class qStyleAttr;
class qTabArray;
namespace kit {
class Display;
}

namespace doclayout {

// Lays out the line that starts at state->lineStart with the attribute
// state->attr (the whole attribute or its differences from the style), in a
// room of maxWidth reference units whose left edge lies `indent` mm right
// of the left margin. Fills the line's height, descents and widths, leaves
// in state->attr the attribute in force at the break and returns where the
// next line starts (the paragraph's length when this line ends it). Both
// displays must be locked by the caller.
std::int32_t breakLine(qDocLine* line, char* text, std::int32_t length, qLayoutState* state, double indent,
                       int maxWidth, const qStyleAttr* style, const qTabArray* tabs);

// Moves *position towards limit over as many bytes of text as fit into room
// (units of the display, whose current font measures them). A byte counts
// as fitting when half its width (truncated) is less than the room left.
void fitChars(int room, std::int32_t* position, std::int32_t limit, kit::Display* display, const char* text,
              int overhang);

}  // namespace doclayout
