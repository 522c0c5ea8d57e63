/*
 * Turns a line that is already broken back into items with an x and a width in pixels. justifyLine
 * first works out how much each run of blanks must grow; the walker gets those numbers in its
 * setup and hands them out as it steps through the pieces. Tab widths are not computed here but
 * read from the bytes the line breaker stored in the text. The walker changes the fonts of the
 * document's screen as it goes, so an item's text is measured in the font left by the codes before
 * it.
 */
#include "document/layout/linewalk.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "document/embed/object.h"
#include "document/embed/objectlist.h"
#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "document/format/paraattr.h"
#include "document/info/docinfo.h"
#include "document/layout/fonts.h"
#include "document/para/paraspec.h"
#include "kit/draw/display.h"

namespace doclayout {

using doctext::Unit;
using doctext::UnitKind;

namespace {

// Pixel positions are held within this bound so that later sums with them still fit an int.
constexpr std::int64_t kFar = (std::int64_t{1} << 30) - 1;

// Blanks, attribute codes and break codes do not count as visible at a line's end; tabs and hard
// spaces do.
bool droppedAtEnd(const Piece& p) {
    if (p.kind == PieceKind::blanks) return true;
    if (p.kind != PieceKind::code) return false;
    const Unit& u = p.unit;
    return u.kind == UnitKind::attribute ||
           (u.kind == UnitKind::oneByte && (u.code == doctext::codePageBreak || u.code == doctext::codeLineBreak));
}

// An indent the paragraph leaves unset counts as no indent.
double indentOr0(float v) { return qParaAttrBase::isUnset(v) ? 0.0 : v; }

}  // namespace

std::int64_t docXToPixel(const qDocInfo& doc, double xMm) {
    // Scrolling is applied before the clamp and the view's left edge after it, so the result may
    // exceed the bound by viewLeft.
    const std::int64_t px = truncateSaturated<std::int64_t>(std::floor((xMm - doc.scrollOffsetX) * doc.pxPerMmX));
    return std::clamp<std::int64_t>(px, -kFar, kFar) + doc.viewLeft;
}

double pixelToDocX(const qDocInfo& doc, std::int64_t px) {
    // Gives the x half a pixel left of the pixel's own left edge. With 4 pixels per mm and no
    // scrolling or view offset, pixel 10 gives 9.5 / 4 = 2.375 mm, which docXToPixel takes to
    // pixel 9.
    return (0.5 - doc.viewLeft + static_cast<double>(px) - 1) / doc.pxPerMmX + doc.scrollOffsetX;
}

// Remembers the end of the last piece that is not dropped, so blanks between words do not matter.
// A line of blanks and attribute codes only gives lineStart.
std::int32_t lineVisibleEnd(std::int32_t lineStart, const char* text, std::int32_t length, std::int32_t end) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    std::int32_t visible = lineStart;
    PieceScanner scanner(bytes, length, lineStart, end, false);
    for (Piece p = scanner.next(); p.kind != PieceKind::end; p = scanner.next())
        if (!droppedAtEnd(p)) visible = p.end;
    // The scanner may hand out a piece that reaches past end, and end may lie before lineStart;
    // both are bounded here.
    return std::min(visible, std::max(end, lineStart));
}

// On entry *stretchFrom is the line's end, on return the offset where stretching starts. A gap of
// 17 pixels over 5 runs gives extra 3 and remainder 2: the first two runs grow by 4, the others by
// 3.
void justifyLine(const qDocLine* line, int lineStartPx, qDocInfo* doc, const qParaAttr* attribute, const char* text,
                 std::int32_t length, std::int32_t lineStart, std::int32_t* stretchFrom, int* extra, int* remainder) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const std::int32_t end = *stretchFrom;
    const std::int32_t visible = lineVisibleEnd(lineStart, text, length, end);
    std::int32_t from = lineStart;
    {
        PieceScanner scanner(bytes, length, lineStart, end, false);
        // Only blanks after the last tab may grow; widening earlier ones would push text off its
        // tab stop.
        for (Piece p = scanner.next(); p.kind != PieceKind::end; p = scanner.next())
            if (p.kind == PieceKind::code && p.unit.kind == UnitKind::tab) from = p.end;
    }
    int runs = 0;
    PieceScanner scanner(bytes, length, from, visible, false);
    for (Piece p = scanner.next(); p.kind != PieceKind::end; p = scanner.next())
        if (p.kind == PieceKind::blanks) ++runs;
    *stretchFrom = from;
    *extra = 0;
    *remainder = 0;
    // The results are already zero here, so a line without blanks, or without a record, is simply
    // not stretched.
    if (runs == 0 || !line) return;
    const bool window = doc->screen()->kind() == kit::displaykind::window;
    const std::int64_t width = window ? line->displayWidth : line->referenceWidth;
    const double right = doc->paperWidth - indentOr0(attribute->base.rightIndent) - doc->margins[2];
    const std::int64_t available = docXToPixel(*doc, right) - lineStartPx;
    const std::int64_t gap = available - width;
    // A line that already fills its room or exceeds it is left as it is; blanks are not narrowed.
    if (gap > 0) {
        const std::int64_t g = std::min<std::int64_t>(gap, kFar);
        *extra = static_cast<int>(g / runs);
        *remainder = static_cast<int>(g % runs);
    }
}

LineWalker::LineWalker(qDocInfo& doc, const WalkSetup& setup)
    : doc_(doc),
      setup_(setup),
      display_(doc.screen()),
      scanner_(setup.text, setup.length, setup.lineStart, setup.limit, !setup.splitBlanks),
      x_(setup.startX) {
    // The start attribute may hold only differences from the style, so it is resolved before the
    // first font is selected.
    attr_ = setup.startAttr;
    if (setup.style) attr_.resolve(setup.style->chars);
    selectCurrentFont();
}

// Keeps the full-size metrics apart from those of the font left selected. For an offset attribute
// the small font must be selected last, because text is measured in it.
void LineWalker::selectCurrentFont() {
    const std::uint8_t bits = fontStyleBits(attr_.style);
    doc_.selectScreenFont(attr_.font, attr_.size, bits);
    full_ = display_->textMetrics();
    if (isOffset(attr_)) {
        doc_.selectScreenFont(attr_.font, smallSize(attr_.size), bits);
        metrics_ = display_->textMetrics();
    } else {
        metrics_ = full_;
    }
}

void LineWalker::selectPlainFont() {
    doc_.selectScreenFont(0, attr_.size, fontStyleBits(0xFF & ~(qCharAttr::kUnderlineOn | qCharAttr::kItalicOn |
                                                                   qCharAttr::kBoldOn)));
}

int LineWalker::plainCharWidth(unsigned char c) {
    selectPlainFont();
    const char byte = static_cast<char>(c);
    const int w = display_->textExtent(&byte, 1).cx;
    // The line's font must be put back before returning, or the following text would be measured
    // in the plain one.
    selectCurrentFont();
    return w;
}

std::int64_t LineWalker::extent(std::int32_t a, std::int32_t b) const {
    if (b <= a) return 0;
    return display_->textExtent(reinterpret_cast<const char*>(setup_.text + a), b - a).cx - metrics_.overhang;
}

void LineWalker::applyAttribute(const Unit& u) {
    applyAttributeCode(attr_, setup_.text, setup_.length, u);
    if (setup_.style) attr_.resolve(setup_.style->chars);
    if (u.code == doctext::codeColor) return;
    const int before = metrics_.overhang;
    selectCurrentFont();
    // The same correction as in the line breaker: a smaller overhang moves x on by the difference.
    if (metrics_.overhang < before) x_ += before - metrics_.overhang;
}

bool LineWalker::next(LineItem& item) {
    const Piece p = scanner_.next();
    if (p.kind == PieceKind::end) return false;
    item = LineItem{};
    item.start = p.start;
    item.end = p.end;
    item.x = x_;
    using Kind = LineItem::Kind;
    switch (p.kind) {
        case PieceKind::text:
            item.kind = Kind::text;
            item.width = extent(p.start, p.end);
            break;
        case PieceKind::blanks:
            item.kind = Kind::blanks;
            item.width = extent(p.start, p.end);
            // Only runs inside the range that justifyLine counted may grow. Counting others would
            // use up the remainder pixels too early and change the line's width.
            if ((setup_.extra || setup_.remainder) && p.start >= setup_.stretchFrom && p.end <= setup_.visibleEnd) {
                item.extra = setup_.extra + (runs_ < setup_.remainder ? 1 : 0);
                item.width += item.extra;
                ++runs_;
            }
            break;
        default: {
            const Unit& u = p.unit;
            item.unit = u;
            switch (u.kind) {
                case UnitKind::attribute:
                    item.kind = Kind::attribute;
                    applyAttribute(u);
                    // Read again, since the new font may just have moved x_.
                    item.x = x_;
                    break;
                case UnitKind::tab: {
                    item.kind = Kind::tab;
                    // Bytes 1 and 2 after the code hold the screen width, bytes 3 and 4 the
                    // reference width; the setup chooses which pair applies.
                    const std::int32_t at = setup_.referenceTabs ? u.start + 3 : u.start + 1;
                    item.width = doctext::decodeNumberOr(doctext::byteAt(setup_.text, setup_.length, at),
                                                         doctext::byteAt(setup_.text, setup_.length, at + 1), 0);
                    break;
                }
                case UnitKind::oneByte:
                    if (u.code == doctext::codeHardSpace) {
                        item.kind = Kind::hardSpace;
                        item.width = display_->textExtent(" ", 1).cx - metrics_.overhang;
                    } else if (u.code == doctext::codePageBreak) {
                        item.kind = Kind::pageBreak;
                        item.width = setup_.breakMarks ? plainCharWidth(164) : 0;
                    } else {
                        item.kind = Kind::lineBreak;
                        item.width = setup_.breakMarks ? 10 : 0;
                    }
                    break;
                case UnitKind::marker:
                    item.kind = Kind::marker;
                    item.symbol = isSymbolMarker(setup_.text, setup_.length, u);
                    item.show = itemText(setup_.text, setup_.length, u, setup_.fields);
                    if (item.show.length > 0)
                        item.width = display_->textExtent(item.show.data(), item.show.length).cx - metrics_.overhang;
                    break;
                case UnitKind::object:
                case UnitKind::equation: {
                    item.kind = Kind::object;
                    const int index = anchorIndex(setup_.text, setup_.length, u);
                    item.object = doc_.objectList ? doc_.objectList->liveObject(index) : nullptr;
                    // An anchor without a live object keeps width 0, so the text after it closes
                    // up.
                    if (item.object) item.width = std::clamp<std::int64_t>(item.object->getWidthPx(display_), 0, kFar);
                    break;
                }
                case UnitKind::number:
                case UnitKind::pageNumber:
                case UnitKind::date:
                    item.kind = Kind::field;
                    item.show = itemText(setup_.text, setup_.length, u, setup_.fields);
                    if (item.show.length > 0)
                        item.width = display_->textExtent(item.show.data(), item.show.length).cx - metrics_.overhang;
                    break;
                default: item.kind = Kind::noOp; break;
            }
        }
    }
    // Held within bounds, so that damaged widths cannot make x run away over a long line.
    x_ = std::clamp<std::int64_t>(x_ + item.width, -kFar, kFar);
    return true;
}

}  // namespace doclayout
