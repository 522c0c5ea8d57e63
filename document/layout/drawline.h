// Drawing laid-out paragraphs: the lines of a paragraph that cross the band
// being painted, with their text runs, tabs, fields, markers and objects,
// the marks of the special-characters view and the inverted selection.
//
// Drawing never lays out: it takes the line records, the widths stored in
// tab codes and the objects' own sizes. It draws on the document's screen
// display (qDocInfo::screen(), which the printing code points at the
// printer). On a window (display kind 1) it clips to each line, shows the
// marks and the selection; on any other device it draws text and objects
// only, with the reference widths and descents of the lines.
#pragma once

#include <cstdint>

#include "document/embed/object.h"
#include "document/format/paraattr.h"
#include "kit/draw/display_types.h"
#include "kit/draw/region.h"

class qEditLine;
struct qDocLine;

// What the painter tells line drawing about the paint (the object
// interface's qDrawInfo, which objects get when they draw, is its first
// part): the page and paragraph, the selection repaint mode (0 a normal
// paint; 1 to 3 only the change of the selection is inverted), whether the
// background is painted over, and whether text and objects are drawn at all
// (not in selection repaints and object refreshes).
struct qPaintInfo : qDrawInfo {
    std::int32_t pageIndex = 0;
    std::int32_t paragraphIndex = 0;
    std::int32_t selectionRepaint = 0;
    std::int32_t paintOver = 0;
    std::int32_t drawFrames = 1;
};

// The painter's context for one paragraph: the selection's ends (paragraph
// indexes and their offsets; a null offset is none), the first line to draw
// and the line to stop at (-1: none), the y origin of the section (headers
// and footers are laid out in their own coordinates), the first line's top
// and the band to paint (mm).
struct qPaintContext : qPaintInfo {
    std::int32_t selStartParagraph = -1;
    std::int32_t selEndParagraph = -1;
    std::int32_t selPrevEndParagraph = -1;
    const std::int32_t* selStartOffset = nullptr;
    const std::int32_t* selEndOffset = nullptr;
    const std::int32_t* selPrevEndOffset = nullptr;
    std::int32_t firstLine = 0;
    std::int32_t stopLine = -1;
    double yOrigin = 0;
    double firstLineY = 0;
    double bandTop = 0;
    double bandBottom = 0;
    // The selection as it stands (paragraph -1: none). A selection repaint
    // inverts a change between two ends and cannot tell from them whether a
    // paragraph's mark is selected after it; this can.
    std::int32_t nowStartParagraph = -1;
    std::int32_t nowStartOffset = 0;
    std::int32_t nowEndParagraph = -1;
    std::int32_t nowEndOffset = 0;
};

// What drawLine needs of its paragraph and line.
struct qLineDrawInfo : qPaintInfo {
    qParaAttr attr;  // the paragraph's attribute and tabs, resolved
    const qStyleAttr* style = nullptr;
    std::int32_t lineStartX = 0;
    std::int32_t lineBottomY = 0;
    // Selection offsets in this paragraph: 0 from its start, length + 1
    // beyond its end, -1 none.
    std::int32_t selStart = 0;
    std::int32_t selEnd = 0;
    std::int32_t selPrevEnd = 0;
    // The selection as it stands takes the paragraph's mark.
    bool markSelected = false;
    // The line's band on the device, clipped to the paint's clip box, and the
    // clip region selected for it (on a window).
    kit::Rect lineClip{};
    const kit::Region* lineRegion = nullptr;
};

namespace doclayout {

// Draws the part of the paragraph that lies in the context's band.
void drawParagraph(qEditLine* paragraph, qPaintContext* context);
// Draws one line (its record; the next record ends it).
void drawLine(const qDocLine* line, const char* text, std::int32_t length, qLineDrawInfo* info);

}  // namespace doclayout
