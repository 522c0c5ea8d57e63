// Caret placement: a position located on the laid-out pages, the caret's
// box, shape and visibility, the format indicators and the selection's
// combined format.
#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "document/editor/doceditor.h"
#include "document/encoding/scan.h"
#include "document/layout/fonts.h"
#include "document/layout/positions.h"
#include "document/para/linequeries.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"
#include "kit/draw/raster_display.h"
#include "kit/window/caret.h"
#include "text/store/editstr.h"

namespace {

const std::uint8_t* bytesOf(const qEditLine* para) { return reinterpret_cast<const std::uint8_t*>(para->text); }

// The marker code a position stands inside (on its text or its closing 0),
// else 0.
std::uint8_t fieldAt(const qEditLine* para, std::int32_t offset) {
    // The closing 0 of a paragraph and anything past it lie outside every marker, so only offsets
    // 0 to length - 1 are looked up.
    if (offset < 0 || offset >= para->length) return 0;
    const doctext::Unit u = doctext::unitContaining(bytesOf(para), para->length, offset);
    // A position directly before a marker's first byte still counts as outside it, so an offset
    // equal to the unit's start gives 0.
    return u.kind == doctext::UnitKind::marker && offset > u.start ? u.code : 0;
}

}  // namespace

// --- locating -----------------------------------------------------------------------------------------

bool qDocEditor::locateInto(int* page, int paragraph, int line, int offset, int inHeader, int inFooter,
                            qParaPosInfo* info) {
    // Page is read for headers and footers but worked out and written for body text. False comes
    // back before info or page is touched when the paragraph has no laid-out lines.
    qEditLine* para = lineRecord(paragraph);
    const qParaSpec* spec = paraSpecOf(para);
    if (!spec || !spec->lines) return false;
    int firstLine = 0;
    double firstTop = spec->top;
    info->upperLineBound = std::numeric_limits<std::int32_t>::max();
    info->lowerLineBound = 0;
    if (!inHeader && !inFooter) {
        int p = pageIndexAt(spec->top);
        bool advanced = false;
        while (p + 1 < pageCount()) {
            const qPageEntry& next = pages.at(p + 1);
            if (next.firstParagraph != paragraph || next.firstLine < 0 || next.firstLine > line) break;
            ++p;
            advanced = true;
        }
        const qPageEntry& here = pages.at(p);
        if (advanced) {
            firstLine = here.firstLine;
            firstTop = bodyTop(p);
        }
        if (here.firstParagraph == paragraph && here.firstLine >= 0) info->lowerLineBound = here.firstLine;
        if (p + 1 < pageCount()) {
            const qPageEntry& next = pages.at(p + 1);
            if (next.firstParagraph == paragraph && next.firstLine >= 0) info->upperLineBound = next.firstLine;
        }
        *page = p;
    } else {
        // Header and footer paragraphs hold tops relative to their area, so the area's top on the
        // given page is added to reach the same coordinates as body text.
        firstTop += inHeader ? headerTop(*page) : footerTop(*page);
    }
    info->pageIndex = *page;
    doclayout::positionFromOffset(para, offset, line, firstLine, firstTop, info, &docInfo);
    // The offset may lie before the line the caller asked for, in which case it is pulled up to
    // that line's start. This needs info->line, which the call above fills.
    info->offset = offset < info->line.start ? info->line.start : offset;
    return true;
}

void qDocEditor::locatePosition(int page, int paragraph, int line, int offset, int atLineEnd, int inHeader,
                                int inFooter, qDocPosInfo* out) {
    qEditLine* para = lineRecord(paragraph);
    const qParaSpec* spec = paraSpecOf(para);
    if (!spec || !spec->lines) return;
    // A negative line asks for it to be derived from the offset. A position right after a page or
    // line break belongs to the line that follows, so atLineEnd is dropped first; otherwise the
    // offset could resolve to the line before the break.
    if (line < 0) {
        const std::uint8_t before = doctext::byteAt(bytesOf(para), para->length, offset - 1);
        if (before == doctext::codePageBreak || before == doctext::codeLineBreak) atLineEnd = 0;
        line = doctext::lineOfOffset(*para, offset, atLineEnd != 0);
    }
    // Out is written from here on, and only if the position was found, so a failed lookup leaves
    // the caller's old values. Page is a local copy that locateInto corrects for body text.
    qParaPosInfo info;
    if (!locateInto(&page, paragraph, line, offset, inHeader, inFooter, &info)) return;
    out->paragraph = paragraph;
    out->atLineEnd = atLineEnd;
    out->page = page;
    out->inHeader = inHeader;
    out->inFooter = inFooter;
    // -1 means that no page begins inside this paragraph at that point. In body text both values
    // come from the page table, for the page found and the one after it.
    out->pageFirstLine = out->nextPageFirstLine = -1;
    if (!inHeader && !inFooter) {
        const qPageEntry& here = pages.at(page);
        if (here.firstParagraph == paragraph && here.firstLine >= 0) out->pageFirstLine = here.firstLine;
        if (page + 1 < pageCount()) {
            const qPageEntry& next = pages.at(page + 1);
            if (next.firstParagraph == paragraph && next.firstLine >= 0) out->nextPageFirstLine = next.firstLine;
        }
    } else if (paragraph == sectionStart(sectionHolding(paragraph))) {
        out->pageFirstLine = 0;
    }
    // Comes last because fillFromPosition reads out->paragraph to find the text.
    fillFromPosition(info, out);
}

// Copies a located position into the wider record and adds what depends on the text: the marker
// the position stands in and the width of the character after it. The y stored is the bottom of
// the line, which the caret box and clampedCaretY build on.
void qDocEditor::fillFromPosition(const qParaPosInfo& info, qDocPosInfo* out) {
    qEditLine* para = lineRecord(out->paragraph);
    out->offset = info.offset;
    out->line = info.lineIndex;
    out->onLastLine = info.lastLine;
    out->lineTop = info.lineTop;
    out->x = info.x;
    out->y = info.lineBottom;
    out->charAttr = info.attr;
    out->lineHeight = info.line.height;
    out->lineStart = info.line.start;
    out->paraAttr = info.paraAttr;
    out->styleIndex = info.styleIndex;
    out->overhang = info.overhang;
    const std::uint8_t field = para ? fieldAt(para, info.offset) : 0;
    // Kind 3 marks a position inside a marker; updateCaret tests for it to choose the caret's
    // field look.
    out->codeKind = field ? 3 : 0;
    out->code = field;
    // The width stays 0 at the paragraph's end and before control codes below 32, and updateCaret
    // then keeps the caret upright even in italic text.
    out->charWidth = 0;
    if (para && info.offset >= 0 && info.offset < para->length && bytesOf(para)[info.offset] >= 32) {
        const qCharAttr& a = info.attr;
        // Raised or lowered text is measured at its reduced size. The width is in screen pixels,
        // not millimetres, and the font remains selected in docInfo afterwards.
        const int size = doclayout::isOffset(a) ? doclayout::smallSize(a.size) : a.size;
        docInfo.selectScreenFont(a.font, size, doclayout::fontStyleBits(a.style));
        out->charWidth = docInfo.screen()->textExtent(para->text + info.offset, 1).cx;
    }
}

// The caret is both input and output. The inputs go by value, so overwriting the record cannot
// disturb them. A caret.line of 0 or more is kept as given; a negative one is derived from the
// offset.
void qDocEditor::locateCaret() {
    locatePosition(caret.page, caret.paragraph, caret.line, caret.offset, caret.atLineEnd, caret.inHeader,
                   caret.inFooter, &caret);
}

void qDocEditor::relocateCaret() {
    // While layout is running, paragraphs from layoutParagraph on are still to be done, so the
    // caret keeps its previous place.
    if (layoutRunning && caret.paragraph >= layoutParagraph) return;
    locateCaret();
    refreshAfterLocate();
}

// Having lines is not enough during a layout of the main text: lines at or after layoutParagraph
// may be left from the previous layout, so just the paragraphs before it count.
bool qDocEditor::lineLaidOut(int paragraph) {
    const qParaSpec* spec = paraSpec(paragraph);
    if (!spec || !spec->lines) return false;
    return !layoutRunning || paragraph < layoutParagraph || !runMainText;
}

// --- the caret box and its shape ---------------------------------------------------------------

void qDocEditor::computeCaretBox() {
    int h = static_cast<int>(std::floor(caret.lineHeight * docInfo.pxPerMmY));
    const bool raised = indSuperscript == 1, lowered = indSubscript == 1;
    // For a 20 pixel line, raised text gives 20 * 2 / 3 = 13, made even as 14. The bottom then
    // moves up by 2 + 7 = 9 pixels; lowered text would move down by 1.
    if (raised || lowered) h = h * 2 / 3;
    if (h % 2) ++h;
    const qPxPoint p = docInfo.mmToPx({caret.x, caret.y});
    int bottom = p.y;
    if (lowered) bottom += 1;
    if (raised) bottom -= 2 + h / 2;
    caretBoxX = p.x;
    caretBoxTop = bottom - h;
    // The box top and full height stay unclipped for the test against the paper in updateCaret.
    // The shown top and caretHeight below are cut to the caret's band and the top of the view.
    caretFullHeight = h;
    int bandTop = 0, bandBottom = 0;
    caretAreaBand(&bandTop, &bandBottom);
    caretShownTop_ = std::max({caretBoxTop, bandTop, docInfo.viewTop});
    const int end = std::min(bottom, bandBottom);
    // Zero means the box lies wholly outside the band, and updateCaret then shows no caret.
    caretHeight = std::max(0, end - caretShownTop_);
}

kit::Bitmap qDocEditor::slantedCaret(int h, bool dotted) {
    // At least one pixel each way, so a height of 0 or 1 still makes a valid bitmap.
    const int w = std::max(h / 2, 1);
    kit::Bitmap bitmap = kit::Bitmap::compatible(w, std::max(h, 1));
    kit::RasterDisplay d(bitmap);
    d.pushPen(kit::Pen::solid(0xFFFFFF));
    // One column per two rows, bottom left to top right; each column a
    // segment of four pixels, so every row has two (the normal caret's
    // width). Dotted: every other pair of rows left out.
    for (int c = 0; c < w; ++c) {
        // With h = 10 there are five columns: column 0 covers rows 9 to 6, column 1 rows 7 to 4,
        // and column 4 rows 1 and 0, its other two falling off the top.
        const int low = h - 1 - 2 * c;
        for (int k = 0; k < 4; ++k) {
            const int row = low - k;
            if (row < 0 || row >= h) continue;
            // Leaves out rows 2, 3, 6, 7 and so on, counted from the top of the bitmap.
            if (dotted && (row / 2) % 2 == 1) continue;
            d.moveTo(c, row);
            d.lineTo(c + 1, row);
        }
    }
    d.popPen();
    return bitmap;
}

// Brings the window's caret in line with the caret record: hides it, rebuilds it if its look
// changed, or just moves it. Expects the position and the indicators to be up to date already.
void qDocEditor::updateCaret() {
    updateStatusText();
    computeCaretBox();
    const kit::Rect paper = clipRectToPaper();
    const bool inside = caretBoxX >= paper.left && caretBoxX < paper.right && caretBoxTop + caretFullHeight > paper.top &&
                        caretBoxTop < paper.bottom;
    // The caret shows only with an empty selection and no selected object, while no selecting is
    // under way, and when some of its box is on the paper and in view.
    const bool show = interactive && !busyCursor && !mouseSelecting && !keySelecting && selectionEmpty() &&
                      !caret.selectedObject && inside && caretHeight >= 1 && exists();
    if (!show) {
        if (systemCaret) removeCaret();
        return;
    }
    // Style bits are set when a style is off, so a clear bit means italic.
    const bool italic = !(caret.charAttr.style & qCharAttr::kItalicOff);
    // A character of 2 pixels or less, or none at all, gets the upright caret.
    const bool slanted = italic && caret.charWidth > 2;
    const bool field = caret.codeKind == 3;
    const int top = caretShownTop_;
    int x = caretBoxX;
    // Shifts the slanted caret by the font's overhang: 6 moves it left by 2 pixels, while 0 moves
    // it right by 1.
    if (slanted) x -= caret.overhang / 2 - 1;
    // Position is left out because a move needs no new caret. The field look is kept in
    // slantDotted for a slanted caret and in caretGrey for an upright one, so the comparison picks
    // the flag that matches the wanted shape.
    const bool recreate = !systemCaret || systemCaret->size().height != caretHeight || slanted != (caretSlanted != 0) ||
                          (slanted ? slantDotted : caretGrey) != (field ? 1 : 0);
    if (recreate) {
        // The old caret goes before slantBitmap is replaced, since a slanted one was built on that
        // bitmap.
        systemCaret.reset();
        if (slanted) {
            slantBitmap = slantedCaret(caretHeight, field);
            systemCaret = std::make_unique<kit::Caret>(*this, slantBitmap);
            slantDotted = field ? 1 : 0;
            caretGrey = 0;
        } else {
            systemCaret = std::make_unique<kit::Caret>(*this, 2, caretHeight, field);
            caretGrey = field ? 1 : 0;
            slantDotted = 0;
        }
        caretSlanted = slanted ? 1 : 0;
    }
    systemCaret->moveTo(x, top);
    systemCaret->show();
}

void qDocEditor::removeCaret() {
    if (!systemCaret) return;
    // Position and size must be read before the reset, as the area to repaint depends on them.
    const kit::Point p = systemCaret->position();
    const kit::Size s = systemCaret->size();
    systemCaret.reset();
    // During painting the caret is just dropped. Otherwise its box plus a one pixel margin is
    // repainted at once, so no trace of it remains.
    if (!painting && exists()) {
        invalidate(kit::Rect{p.x - 1, p.y - 1, p.x + s.width + 1, p.y + s.height + 1}, true);
        updateWindow();
    }
}

// Fills the caret's current box with whatever brush the caller has selected, and does nothing
// while no caret exists.
void qDocEditor::drawCaretBlock(kit::Display& display) {
    if (!systemCaret) return;
    const kit::Point p = systemCaret->position();
    const kit::Size s = systemCaret->size();
    display.fillRect(kit::Rect{p.x, p.y, p.x + s.width, p.y + s.height}, display.currentBrush());
}

// The order matters: computeCaretBox, reached through updateCaret, reads the subscript and
// superscript indicators set first. Removing the caret beforehand makes updateCaret build a new
// one. With samePosition the character indicators are kept when nothing is selected.
void qDocEditor::refreshAfterMove(bool samePosition) {
    updateIndicators(samePosition);
    refreshRulerFromSelection();
    removeCaret();
    updateCaret();
}

// The width is in pixels and caret.x in millimetres, so the half width is converted before adding.
// A character 8 pixels wide puts the result 5.1 pixels right of the caret.
double qDocEditor::caretCenterX() { return caret.x + (caret.charWidth / 2 + 1.1) / docInfo.pxPerMmX; }

// Keeps the height strictly inside the caret's own area on its page: header, footer or body.
double qDocEditor::clampedCaretY() {
    const double pageTop = caret.page * pagePitch();
    double top = 0, bottom = 0;
    if (caret.inHeader) {
        top = pageTop;
        bottom = pageTop + topMargin();
    } else if (caret.inFooter) {
        top = pageTop + docInfo.pageHeight - bottomMargin();
        bottom = pageTop + docInfo.pageHeight;
    } else {
        top = pageTop + topMargin();
        bottom = pageTop + docInfo.pageHeight - bottomMargin();
    }
    // The caret's y is the bottom of its line, so a line ending exactly on the area's edge would
    // otherwise count as beyond it. The small step keeps it inside.
    const double y = caret.y - 0.01;
    if (y <= top) return top + 0.01;
    if (y >= bottom) return bottom - 0.01;
    return y;
}

// --- format indicators ------------------------------------------------------------------------------

void qDocEditor::setCharIndicators(const qCharAttr& a) {
    // Remembers the font shown before changing to the symbol font. The second test keeps repeated
    // calls from replacing it with the symbol font itself.
    if (a.font == symbolFontIndex && indFont != symbolFontIndex) fontBeforeSymbol = indFont;
    indFont = a.font;
    indFaceId = docInfo.fontTable.itemOf(a.font).faceId;
    indSymbolFont = a.font == symbolFontIndex ? 1 : 0;
    indSize = a.size;
    indBold = (a.style & qCharAttr::kBoldOff) ? 0 : 1;
    indItalic = (a.style & qCharAttr::kItalicOff) ? 0 : 1;
    indUnderline = (a.style & qCharAttr::kUnderlineOff) ? 0 : 1;
    // A positive offset lowers the text and a negative one raises it. The last offset used in each
    // direction is remembered as a positive amount, so -3 sets superscriptOffset to 3; plain text
    // leaves both alone.
    indSubscript = a.offset > 0 ? 1 : 0;
    indSuperscript = a.offset < 0 ? 1 : 0;
    if (indSubscript) subscriptOffset = a.offset;
    if (indSuperscript) superscriptOffset = -a.offset;
    indColour = a.color;
}

// Indicators hold 1 or 0 for on and off, or a value, and -1 where the selection is mixed. A
// selection uses the results of computeSelectionFormat, which must be current, and ignores
// skipCharacter.
void qDocEditor::updateIndicators(bool skipCharacter) {
    if (selectionEmpty()) {
        indAlignment = caret.paraAttr.base.alignment;
        indStyle = caret.styleIndex;
        if (!skipCharacter) setCharIndicators(caret.charAttr);
        return;
    }
    indStyle = (selParaMixed & 1) ? -1 : selStyle;
    indAlignment = (selParaMixed & 2) ? -1 : selParaAttr.base.alignment;
    setCharIndicators(selCharAttr);
    // The mixed marks come after setCharIndicators because it writes definite values to all of
    // these. The bits are those set by charDifferences.
    if (selCharMixed & 8) indFont = indFaceId = indSymbolFont = -1;
    if (selCharMixed & 16) indSize = -1;
    if (selCharMixed & 32) indColour = -1;
    if (selCharMixed & 4) indBold = -1;
    if (selCharMixed & 2) indItalic = -1;
    if (selCharMixed & 1) indUnderline = -1;
    if (selCharMixed & 64) indSubscript = indSuperscript = -1;
}

void qDocEditor::refreshRulerFromSelection() {
    // A caret has one format, so its mask is 0; a selection passes its mixed bits along. The
    // window is updated only if the ruler reports a change.
    const bool changed = selectionEmpty() ? showRulerParagraph(caret.paraAttr, 0)
                                          : showRulerParagraph(selParaAttr, selParaMixed);
    if (changed) updateWindow();
}

namespace {

// Tabs are compared index by index, so the same stops in another order count as different.
// Checking the counts first keeps both lookups in range.
bool sameTabs(const qTabArray& a, const qTabArray& b) {
    if (a.count() != b.count()) return false;
    for (int i = 0; i < a.count(); ++i)
        if (a.at(i).kind != b.at(i).kind || a.at(i).position != b.at(i).position) return false;
    return true;
}

// One bit for each property that differs, read by updateIndicators and handed to the ruler.
// Paragraphs differing only in alignment and left indent give 2 + 8 = 10. Both attributes should
// already be resolved against their styles.
std::uint16_t paraDifferences(const qParaAttr& a, std::uint8_t styleA, const qParaAttr& b, std::uint8_t styleB) {
    std::uint16_t m = 0;
    const qParaAttrBase& x = a.base;
    const qParaAttrBase& y = b.base;
    if (styleA != styleB) m |= 1;
    if (x.alignment != y.alignment) m |= 2;
    if (x.firstIndent != y.firstIndent) m |= 4;
    if (x.leftIndent != y.leftIndent) m |= 8;
    if (x.rightIndent != y.rightIndent) m |= 16;
    if (!sameTabs(a.tabs, b.tabs)) m |= 32;
    if (x.spaceBefore != y.spaceBefore) m |= 64;
    if (x.spaceAfter != y.spaceAfter) m |= 128;
    if (x.lineSpacing != y.lineSpacing) m |= 256;
    if (x.keepTogether() != y.keepTogether()) m |= 512;
    if (x.keepWithNext() != y.keepWithNext()) m |= 1024;
    return m;
}

std::uint16_t charDifferences(const qCharAttr& a, const qCharAttr& b) {
    std::uint16_t m = 0;
    // Tests the off flags at bits 2, 8 and 32 for shifts 0, 2 and 4 and ignores the other style
    // bits.
    auto on = [](std::uint8_t style, int shift) { return !(style & (2u << shift)); };
    if (on(a.style, 0) != on(b.style, 0)) m |= 1;
    if (on(a.style, 2) != on(b.style, 2)) m |= 2;
    if (on(a.style, 4) != on(b.style, 4)) m |= 4;
    if (a.font != b.font) m |= 8;
    if (a.size != b.size) m |= 16;
    if (a.color != b.color) m |= 32;
    if (a.offset != b.offset) m |= 64;
    return m;
}

}  // namespace

// The first laid-out paragraph supplies the reference format, and each later one adds its
// differences to the masks. Comparing with the first is enough, since paragraphs that all equal it
// also equal each other. An empty selection leaves the previous results standing.
void qDocEditor::computeSelectionFormat() {
    if (selectionEmpty()) return;
    selCharMixed = selParaMixed = 0;
    const qDocSelEnd& s = *selStart;
    const qDocSelEnd& e = *selEnd;
    bool first = true;
    for (int p = s.paragraph; p <= e.paragraph; ++p) {
        // A selection ending at offset 0 of a later paragraph covers none of its text. One from
        // paragraph 3 to the start of paragraph 4 therefore takes its format from paragraph 3
        // alone.
        if (p == e.paragraph && p != s.paragraph && e.offset < 1) break;
        qEditLine* para = lineRecord(p);
        const qParaSpec* spec = paraSpecOf(para);
        if (!spec || !spec->lines) continue;
        const qStyleAttr& style = docInfo.styleTable.style(spec->style);
        // Works on a copy, so resolving against the style leaves the paragraph's stored attributes
        // unchanged and the comparison sees the values in effect.
        qParaAttr attr = spec->attr;
        attr.resolve(style.para);
        const std::int32_t from = p == s.paragraph ? std::max(s.offset, 0) : 0;
        // The end offset can exceed the paragraph's length, so it is limited to the text.
        const std::int32_t to = p == e.paragraph ? std::min<std::int32_t>(e.offset, para->length) : para->length;
        qCharAttr chars;
        std::uint16_t mask = 0;
        doclayout::rangeCharAttr(para, doctext::lineOfOffset(*para, from, false), from,
                                 doctext::lineOfOffset(*para, to, false), to, &chars, &mask, &docInfo);
        if (first) {
            selStyle = spec->style;
            selParaAttr = attr;
            selCharAttr = chars;
            first = false;
        } else {
            selParaMixed |= paraDifferences(selParaAttr, selStyle, attr, spec->style);
            selCharMixed |= charDifferences(selCharAttr, chars);
        }
        // The range's own mask adds differences within this paragraph, which comparing one format
        // per paragraph would miss.
        selCharMixed |= mask;
        // 127 is all seven character bits and 2047 all eleven paragraph bits; once every one is
        // set, further paragraphs cannot change the result.
        if ((selCharMixed & 127) == 127 && (selParaMixed & 2047) == 2047) break;
    }
}

// --- selection ends -----------------------------------------------------------------------------

void qDocEditor::locateSelectionEnd(qDocSelEnd* end) {
    qEditLine* para = lineRecord(end->paragraph);
    const qParaSpec* spec = paraSpecOf(para);
    if (!spec || !spec->lines) return;
    qDocPosInfo at;
    // An end past the text is located at the paragraph's end, but end->offset keeps its larger
    // value for the test further down. Line -1 below has the line derived afresh.
    const std::int32_t offset = std::min<std::int32_t>(end->offset, para->length);
    locatePosition(end->page, end->paragraph, -1, offset, end->atLineEnd, selInHeader, selInFooter, &at);
    end->page = at.page;
    end->line = at.line;
    end->lineTop = at.lineTop;
    end->x = at.x;
    end->y = at.y;
    end->charAttr = at.charAttr;
    end->lineStart = at.lineStart;
    const double top = selInHeader ? headerTop(at.page) : selInFooter ? footerTop(at.page) : 0.0;
    // An end beyond the text reaches to the paper's full width, not just to the last character.
    if (end->offset > para->length) end->x = docInfo.paperWidth;
    // On the last line the end reaches down to the paragraph's bottom instead of the line's.
    // Adding top puts it in the same coordinates as lineTop.
    if (at.onLastLine) end->y = spec->bottom + top;
    // Header and footer ends are stored relative to their area, so the top added during locating
    // is taken off again. On the last line this leaves y equal to spec->bottom.
    if (selInHeader || selInFooter) {
        end->lineTop -= top;
        end->y -= top;
    }
}

void qDocEditor::locateSelection() {
    if (selectionEmpty()) return;
    locateSelectionEnd(&selAnchor);
    locateSelectionEnd(&selActive);
}
