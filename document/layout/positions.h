// Positions in laid-out lines: from a point of the document (a click, a
// vertical caret move) to the line and offset it falls on, from an offset
// to the caret's x and line, the caret's character and word moves, and the
// character attribute of a range with the fields that vary inside it.
//
// Everything is measured on the screen through the line walk (linewalk.h),
// so a position's x is where drawing puts that byte. A point in the left
// half of a character, tab, field or object belongs before it, in its right
// half after it.
#pragma once

#include <cstdint>
#include <limits>

#include "document/format/paraattr.h"
#include "document/para/paraspec.h"

class qDocInfo;
class qEditLine;
struct qMmPoint;

// The caret's (or a hit's) place in a paragraph.
struct qParaPosInfo {
    std::int32_t lastLine = 0;   // the position's line is the paragraph's last
    std::int32_t atEnd = 0;      // the offset is at or after the line's visible end
    std::int32_t rightHalf = 0;  // the point lies in the right half of the object it hit
    std::int32_t lineIndex = 0;
    std::int32_t offset = 0;
    std::int32_t lowerLineBound = 0;  // stepping back does not pass this line
    std::int32_t upperLineBound = std::numeric_limits<std::int32_t>::max();  // nor forward this one
    double lineTop = 0;
    double x = 0;  // mm: the line's start x on entry to the line-level operations, the position's x after
    double lineBottom = 0;
    std::int32_t descent = 0;  // of the font in force at the position, screen pixels
    std::int32_t overhang = 0;
    qCharAttr attr;  // at the position, resolved
    std::uint8_t hitKind = 0;  // 0 text, 1 object, 2 equation, 3 marker
    std::uint8_t markerCode = 0;
    std::int16_t hitIndex = -1;  // object-list index, or the number in the marker's text
    qDocLine line;               // a copy of the position's line (its next pointer null)
    qParaAttr paraAttr;          // the paragraph's attribute and tabs, resolved
    std::uint8_t styleIndex = 0;
    std::int32_t pageIndex = 0;  // the page shown: page-number fields read it
};

namespace doclayout {

// The line of the paragraph that holds y (the first whose band reaches it,
// else the last) from `firstLine`, whose top is firstTop, and the offset on
// it nearest to x.
void positionFromPoint(qEditLine* paragraph, const qMmPoint* p, int firstLine, double firstTop, qParaPosInfo* info,
                       qDocInfo* doc);
// The record for an offset on a given line (an offset before the line's
// start counts as its start).
void positionFromOffset(qEditLine* paragraph, std::int32_t offset, int line, int firstLine, double firstTop,
                        qParaPosInfo* info, qDocInfo* doc);

// The line-level parts: info->x holds the line's start x (mm) on entry;
// `line` is the record itself (its next line ends it).
void offsetFromX(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                 qParaPosInfo* info, qDocInfo* doc, double x);
void xFromOffset(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                 qParaPosInfo* info, qDocInfo* doc, std::int32_t offset);

// The attribute at `from` on a line and the fields that change in [from,
// to): mask bits 0 underline, 1 italic, 2 bold, 3 font, 4 size, 5 colour, 6
// vertical offset. The attribute is left as the line stores it (differences
// from the style).
void lineCharAttr(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                  std::int32_t from, std::int32_t to, qCharAttr* attribute, std::uint16_t* mask);
// The same over a range of lines (127: every field varies); the attribute is
// resolved.
void rangeCharAttr(qEditLine* paragraph, int firstLine, std::int32_t firstOffset, int lastLine,
                   std::int32_t lastOffset, qCharAttr* attribute, std::uint16_t* mask, qDocInfo* doc);

// The caret moves: one step or one word, then the position's line brought in
// step. An offset of -1 or length + 1 afterwards tells the caller to go on in
// the paragraph before or after.
void caretCharLeft(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc);
void caretCharRight(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc);
void caretWordLeft(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc);
void caretWordRight(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc);
void syncLineBackward(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc);
void syncLineForward(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc);

}  // namespace doclayout
