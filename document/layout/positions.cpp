/*
 * Turns points into text offsets and offsets into x positions on laid-out lines, moves the caret,
 * and collects the character attributes of a range. Both directions first go down the paragraph's
 * line chain in walkToLine(), which fills the paragraph part of qParaPosInfo and leaves the line's
 * start x there. offsetFromX() or xFromOffset() then walks the items of that line and replaces
 * this x with the position's own. A caret move changes the offset in an existing record, brings
 * line and band in step, and measures again through placeInLine(). The attribute functions scan
 * the codes in the text and measure nothing.
 */
#include "document/layout/positions.h"

#include <algorithm>

#include "document/encoding/codes.h"
#include "document/encoding/numbers.h"
#include "document/info/docinfo.h"
#include "document/layout/linebreak.h"
#include "document/layout/linewalk.h"
#include "document/para/linequeries.h"
#include "document/para/textmoves.h"
#include "kit/draw/display.h"
#include "text/store/editstr.h"

namespace doclayout {

using doctext::Unit;
using doctext::UnitKind;
using Kind = LineItem::Kind;

namespace {

// Points to mm at 72 points to 25.4 mm, then snapped to the device: 12 points are 4.233 mm before
// the snap. Zero is returned as it is, without a snap.
double mm(int points, const qDocInfo& doc) { return points == 0 ? 0.0 : doc.snapToDevice(points * 25.4 / 72.0); }

// Null for a negative index and for one past the end of the chain, so callers can use it as a
// range check.
const qDocLine* lineAt(const qParaSpec& spec, int index) {
    const qDocLine* l = spec.lines;
    for (int k = 0; l && k < index; ++k) l = l->next;
    return index < 0 ? nullptr : l;
}

// The copy gets a null next pointer, so it can't stand in for the chain's own line where the
// line's end is needed: setupFor() takes a null next as "last line".
void copyLine(qParaPosInfo& info, const qDocLine& line) {
    info.line = line;
    info.line.next = nullptr;
}

// The paragraph's attribute into the record; the line spacing in mm.
const qStyleAttr& prepare(const qParaSpec& spec, qParaPosInfo& info, const qDocInfo& doc, double* spacing,
                          double* spaceBefore) {
    const qStyleAttr& style = doc.styleTable.style(spec.style);
    info.paraAttr = spec.attr;
    // Resolved against the style here, so that later readers of the record, such as the sync
    // functions, can use the spacing fields directly.
    info.paraAttr.resolve(style.para);
    info.styleIndex = spec.style;
    *spacing = mm(info.paraAttr.base.lineSpacing, doc);
    *spaceBefore = mm(info.paraAttr.base.spaceBefore, doc);
    return style;
}

// The setup of a walk over one line as the screen shows it.
WalkSetup setupFor(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                   const qParaPosInfo& info, qDocInfo& doc, bool breakMarks) {
    WalkSetup s;
    s.text = reinterpret_cast<const std::uint8_t*>(text);
    s.length = length;
    // Start and limit are clamped to the text because the line records may be older than the text.
    // The limit is the next line's start, or the text's end on the last line.
    s.lineStart = std::clamp(line->start, 0, length);
    s.limit = line->next ? std::clamp(line->next->start, s.lineStart, length) : length;
    s.startAttr = line->startAttr;
    s.style = style;
    // info.x must hold the line's start x at this point; the walk overwrites it only when it
    // finishes.
    s.startX = docXToPixel(doc, info.x);
    s.visibleEnd = lineVisibleEnd(s.lineStart, text, length, s.limit);
    s.breakMarks = breakMarks;
    s.fields = FieldContext{false, info.pageIndex + doc.pageNumberBase};
    // Alignment 3 stretches blanks to fill the line, except on the paragraph's last line, which
    // keeps its natural width. justifyLine() hands back the first stretched offset and how the
    // extra pixels are shared out.
    if (info.paraAttr.base.alignment == 3 && line->next) {
        std::int32_t from = s.limit;
        justifyLine(line, static_cast<int>(s.startX), &doc, &info.paraAttr, text, length, s.lineStart, &from,
                    &s.extra, &s.remainder);
        s.stretchFrom = from;
        s.splitBlanks = true;
    }
    return s;
}

// A snapshot of the walker's font state. The walker changes as it goes on, while a position needs
// the values that held where it was recorded.
struct FontAt {
    qCharAttr attr;
    int descent = 0;
    int overhang = 0;
};

FontAt fontOf(const LineWalker& w) { return {w.attr(), w.metrics().descent, w.metrics().overhang}; }

// Converts the pixel back to mm and stores the font. visibleEnd can lie before the line's limit,
// so atEnd may be set for an offset that is still inside the line.
void finishRecord(qParaPosInfo& info, const qDocInfo& doc, std::int64_t px, const FontAt& f, std::int32_t visibleEnd) {
    info.x = pixelToDocX(doc, px);
    info.attr = f.attr;
    info.descent = f.descent;
    info.overhang = f.overhang;
    info.atEnd = info.offset >= visibleEnd ? 1 : 0;
}

// The number is cut to 32767 to fit the 16-bit hitIndex, so 40000 is stored as 32767.
void recordMarker(qParaPosInfo& info, const WalkSetup& s, const LineItem& item) {
    info.hitKind = 3;
    info.markerCode = item.unit.code;
    info.hitIndex = static_cast<std::int16_t>(std::min(markerNumber(s.text, s.length, item.unit), 32767));
}

// The width of the bytes [a, b) without the font's overhang, which would otherwise be counted in
// the x of the next byte. It measures on the walker's display, so call it while the walker still
// stands on the item that holds these bytes.
std::int64_t partial(const LineWalker& w, const WalkSetup& s, std::int32_t a, std::int32_t b) {
    if (b <= a) return 0;
    return w.display()->textExtent(reinterpret_cast<const char*>(s.text + a), b - a).cx - w.overhang();
}

}  // namespace

// Goes through the line's items from the left and records each position the point has passed; the
// last one recorded is the answer. With nothing passed, the line's start stays. Items of
// characters are searched inside when the point falls in them or when they end the line; other
// units are decided by their middle.
void offsetFromX(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                 qParaPosInfo* info, qDocInfo* doc, double x) {
    qParaPosInfo& P = *info;
    const WalkSetup s = setupFor(text, length, line, style, P, *doc, false);
    LineWalker walker(*doc, s);
    P.hitKind = 0;
    P.hitIndex = -1;
    P.rightHalf = 0;
    P.offset = s.lineStart;
    FontAt font = fontOf(walker);
    std::int64_t px = s.startX;
    const std::int64_t target = docXToPixel(*doc, x) - font.overhang / 2;
    // Offset, pixel and font are set together, so the record describes one place even when the
    // walker has already read a further item.
    auto record = [&](std::int32_t offset, std::int64_t at) {
        // A unit may run past the line when the text changed after the line
        // was laid out: the position stays on the line.
        P.offset = std::min(offset, s.limit);
        px = at;
        font = fontOf(walker);
    };
    // Inside [a, b) of characters starting at x0: the bytes that fit.
    auto within = [&](std::int32_t a, std::int32_t b, std::int64_t x0) {
        std::int32_t p = a;
        // fitChars() takes an int, so the room is held within 2^30 either way before the cast.
        const std::int64_t room = std::clamp<std::int64_t>(target - x0, -(1 << 30), 1 << 30);
        fitChars(static_cast<int>(room), &p, b, walker.display(), text, walker.overhang());
        // When no character fits, the earlier record stands, and with it the font in force before
        // this item.
        if (p > a) record(p, x0 + partial(walker, s, a, p));
    };
    LineItem item;
    bool done = false;
    while (!done && walker.next(item)) {
        const std::int64_t w = item.width;
        switch (item.kind) {
            // These items give no position of their own. A new font enters the record only once
            // something after the code has been passed.
            case Kind::attribute:
            case Kind::noOp: break;
            case Kind::text:
                // The second test keeps the line's last run out of this branch: a point far to the
                // right must end in within(), which stops at the run's end.
                if (item.x + w < target && item.end < s.limit) {
                    record(item.end, item.x + w);
                } else {
                    within(item.start, item.end, item.x);
                    done = true;
                }
                break;
            case Kind::blanks: {
                if (item.x + w < target && item.end < s.limit) {
                    record(item.end, item.x + w);
                    break;
                }
                done = true;
                // Without stretch the blanks are measured like ordinary characters.
                if (item.extra == 0) {
                    within(item.start, item.end, item.x);
                    break;
                }
                // The stretch widens the run's last blank.
                const std::int32_t inner = item.end - 1;
                // Left edge of the widened blank. Three blanks of 5 px at x 100 with 6 px extra
                // and no overhang give lastX 110 and a right edge of 121. The middle is 115, so
                // target 117 goes after the blank and 114 before it.
                const std::int64_t lastX = item.x + partial(walker, s, item.start, inner);
                if (target < lastX) within(item.start, inner, item.x);
                else if (lastX + (item.x + w - lastX) / 2 < target) record(item.end, item.x + w);
                else record(inner, lastX);
                break;
            }
            case Kind::marker: {
                // A point at or before the marker's left edge stays in front of it, and no marker
                // hit is recorded.
                if (!(item.x < target)) {
                    done = true;
                    break;
                }
                recordMarker(P, s, item);
                // Positions in a marker run from behind its first byte to before its last one, so
                // the offset doesn't land between the marker and the text outside it.
                record(item.start + 1, item.x);
                const std::int32_t z = item.end - 1;
                // A symbol is one picture and has only these two positions, chosen by its middle.
                // Other markers are measured as text between their first and last byte.
                if (item.symbol) {
                    if (item.x + w / 2 < target) record(z, item.x + w);
                    else done = true;
                } else if (item.x + w < target && item.end < s.limit) {
                    record(z, item.x + w);
                } else {
                    within(item.start + 1, z, item.x);
                    done = true;
                }
                break;
            }
            case Kind::object:
                // The hit is noted only when the point is inside the object's box, whereas the
                // offset rule below also applies to points beyond it.
                if (item.object && target >= item.x && target < item.x + w) {
                    P.hitKind = item.unit.kind == UnitKind::equation ? 2 : 1;
                    P.hitIndex = static_cast<std::int16_t>(anchorIndex(s.text, s.length, item.unit));
                    P.rightHalf = item.x + w / 2 < target ? 1 : 0;
                }
                [[fallthrough]];
            default:
                // One unit, one middle: for an item at x 40 that is 100 px wide, target 91 goes
                // behind it and 90 stays in front. After a pass the walk goes on, since later
                // items may be passed too.
                if (item.x + w / 2 < target) record(item.end, item.x + w);
                else done = true;
                break;
        }
    }
    finishRecord(P, *doc, px, font, s.visibleEnd);
}

// The reverse walk: adds up whole items until the one that holds the offset, then measures a part
// of it. An offset past the last item gets the x where the walk ended, while the record keeps the
// offset as given.
void xFromOffset(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                 qParaPosInfo* info, qDocInfo* doc, std::int32_t offset) {
    qParaPosInfo& P = *info;
    // Break marks are asked for only when the screen is a window.
    const bool window = doc->screen()->kind() == kit::displaykind::window;
    const WalkSetup s = setupFor(text, length, line, style, P, *doc, window);
    LineWalker walker(*doc, s);
    P.offset = offset;
    FontAt font = fontOf(walker);
    std::int64_t px = s.startX;
    LineItem item;
    for (;;) {
        // Taken before next(), because reading an item may already switch the walker's font. An
        // attribute code that starts right at the offset must not count for the position before
        // it.
        const FontAt before = fontOf(walker);
        if (!walker.next(item)) break;
        if (item.start >= offset) {
            font = before;
            break;
        }
        font = fontOf(walker);
        if (item.kind == Kind::marker) recordMarker(P, s, item);
        // An item that ends exactly at the offset counts as passed; the following round then stops
        // at an item starting there.
        if (item.end <= offset) {
            px = walker.x();
            continue;
        }
        // The offset lies inside the item.
        switch (item.kind) {
            case Kind::text:
            // No stretch has to be added: the offset is before the run's end, so the widened last
            // blank isn't part of the measured bytes.
            case Kind::blanks: px = item.x + partial(walker, s, item.start, offset); break;
            case Kind::marker:
                // A symbol has no inner positions: the offset before its last byte gets the right
                // edge, smaller ones the left.
                if (item.symbol) px = offset >= item.end - 1 ? item.x + item.width : item.x;
                else px = item.x + partial(walker, s, item.start + 1, std::min(offset, item.end - 1));
                break;
            // An offset inside a unit of several bytes shows at the unit's left edge.
            default: px = item.x; break;
        }
        break;
    }
    finishRecord(P, *doc, px, font, s.visibleEnd);
}

namespace {

// The line of a walk down the paragraph's chain, with its band.
struct LineBand {
    const qDocLine* line = nullptr;
    int index = 0;
    double top = 0;
    double bottom = 0;
};

// Walks from the first line asked for (whose top is firstTop; line 0's band
// includes the space before) as long as `further` says so of the line
// reached; fills the record's paragraph part and its line. Null when the
// paragraph is not laid out.
template <class Further>
const qStyleAttr* walkToLine(qEditLine* paragraph, int firstLine, double firstTop, qParaPosInfo& info, qDocInfo& doc,
                             Further further) {
    const qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec || !spec->lines) return nullptr;
    double spacing = 0, spaceBefore = 0;
    const qStyleAttr& style = prepare(*spec, info, doc, &spacing, &spaceBefore);
    LineBand b;
    b.index = std::max(firstLine, 0);
    b.line = lineAt(*spec, b.index);
    if (!b.line) {
        b.index = 0;
        b.line = spec->lines;
    }
    b.top = firstTop;
    b.bottom = b.top + std::max<double>(spacing, b.line->height) + (b.index == 0 ? spaceBefore : 0.0);
    // The last line is kept whatever `further` says, so a point below the paragraph or too large a
    // line number ends there.
    while (b.line->next && further(b)) {
        b.top = b.bottom;
        b.line = b.line->next;
        ++b.index;
        b.bottom = b.top + std::max<double>(spacing, b.line->height);
    }
    info.lastLine = b.line->next ? 0 : 1;
    info.lineIndex = b.index;
    copyLine(info, *b.line);
    info.lineTop = b.top;
    info.lineBottom = b.bottom;
    // The start x that offsetFromX() and xFromOffset() expect to find in the record.
    info.x = doctext::lineStartX(info.paraAttr.base, doc, b.line->displayWidth, b.index);
    return &style;
}

}  // namespace

void positionFromPoint(qEditLine* paragraph, const qMmPoint* p, int firstLine, double firstTop, qParaPosInfo* info,
                       qDocInfo* doc) {
    const qStyleAttr* style = walkToLine(paragraph, firstLine, firstTop, *info, *doc, [&](const LineBand& b) {
        // A y exactly on a border stays with the upper line. upperLineBound is exclusive: the line
        // with that index isn't entered.
        return p->y > b.bottom && b.index + 1 < info->upperLineBound;
    });
    if (!style) return;
    // Fetched from the chain again because the copy in the record has lost its next pointer, on
    // which the line's limit and justification depend.
    const qDocLine* line = lineAt(*paraSpecOf(paragraph), info->lineIndex);
    offsetFromX(paragraph->text, paragraph->length, line, style, info, doc, p->x);
}

void positionFromOffset(qEditLine* paragraph, std::int32_t offset, int line, int firstLine, double firstTop,
                        qParaPosInfo* info, qDocInfo* doc) {
    const qStyleAttr* style =
        walkToLine(paragraph, firstLine, firstTop, *info, *doc, [&](const LineBand& b) { return b.index < line; });
    if (!style) return;
    const qDocLine* l = lineAt(*paraSpecOf(paragraph), info->lineIndex);
    xFromOffset(paragraph->text, paragraph->length, l, style, info, doc, std::max(offset, l->start));
}

namespace {

// Mask bits of the fields in which `b` differs from `a` (both resolved).
std::uint16_t differences(const qCharAttr& a, const qCharAttr& b) {
    std::uint16_t mask = 0;
    // A style is on when its bit is clear, so the test is negated. The three styles use bits 2, 8
    // and 32.
    auto on = [](std::uint8_t style, int shift) { return !(style & (2u << shift)); };
    if (on(a.style, 0) != on(b.style, 0)) mask |= 1;
    if (on(a.style, 2) != on(b.style, 2)) mask |= 2;
    if (on(a.style, 4) != on(b.style, 4)) mask |= 4;
    if (a.font != b.font) mask |= 8;
    if (a.size != b.size) mask |= 16;
    // Each field has its own bit, so a colour and a size that differ give 32 + 16 = 48; all seven
    // give 127.
    if (a.color != b.color) mask |= 32;
    if (a.offset != b.offset) mask |= 64;
    return mask;
}

// Works on its own copy, so the caller's attribute stays unresolved. With a null style it comes
// back unchanged.
qCharAttr resolved(qCharAttr a, const qStyleAttr* style) {
    if (style) a.resolve(style->chars);
    return a;
}

// The attribute codes of [from, to) on a line compared with `base`.
void examine(const std::uint8_t* text, std::int32_t length, std::int32_t from, std::int32_t to,
             const qCharAttr& base, const qStyleAttr* style, std::uint16_t* mask) {
    // Comparison is between resolved attributes: a code that sets just what the style already
    // gives makes no difference. The mask is added to, not cleared, and the scan stops once it
    // reaches 127.
    const qCharAttr b = resolved(base, style);
    PieceScanner scanner(text, length, from, to, false);
    for (Piece p = scanner.next(); p.kind != PieceKind::end && *mask != 127; p = scanner.next()) {
        if (p.kind != PieceKind::code || p.unit.kind != UnitKind::attribute) continue;
        // Each code starts again from base. As the mask collects the differences, a field changed
        // by one code stays marked even if a later code sets it back.
        qCharAttr changed = base;
        applyAttributeCode(changed, text, length, p.unit);
        *mask |= differences(b, resolved(changed, style));
    }
}

}  // namespace

void lineCharAttr(const char* text, std::int32_t length, const qDocLine* line, const qStyleAttr* style,
                  std::int32_t from, std::int32_t to, qCharAttr* attribute, std::uint16_t* mask) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const std::int32_t start = std::clamp(line->start, 0, length);
    const std::int32_t limit = line->next ? std::clamp(line->next->start, start, length) : length;
    // Both ends are held within the line, so callers may pass the text length to mean "to the end
    // of the line".
    const std::int32_t f = std::clamp(from, start, limit);
    // The attribute at `from` is the line's start attribute plus the codes that end at or before
    // it. The mask is only added to, so the caller clears it first.
    qCharAttr a = line->startAttr;
    PieceScanner scanner(bytes, length, start, f, false);
    for (Piece p = scanner.next(); p.kind != PieceKind::end; p = scanner.next())
        if (p.kind == PieceKind::code && p.unit.kind == UnitKind::attribute && p.unit.end <= f)
            applyAttributeCode(a, bytes, length, p.unit);
    *attribute = a;
    examine(bytes, length, f, std::clamp(to, f, limit), a, style, mask);
}

void rangeCharAttr(qEditLine* paragraph, int firstLine, std::int32_t firstOffset, int lastLine,
                   std::int32_t lastOffset, qCharAttr* attribute, std::uint16_t* mask, qDocInfo* doc) {
    *mask = 0;
    // Without laid-out lines the mask stays 0 and the attribute is left untouched.
    const qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec || !spec->lines) return;
    const qStyleAttr& style = doc->styleTable.style(spec->style);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(paragraph->text);
    const std::int32_t length = paragraph->length;
    const qDocLine* l = lineAt(*spec, firstLine);
    if (!l) l = spec->lines;
    if (lastLine <= firstLine) {
        lineCharAttr(paragraph->text, length, l, &style, firstOffset, lastOffset, attribute, mask);
    } else {
        lineCharAttr(paragraph->text, length, l, &style, firstOffset, length, attribute, mask);
        // Kept unresolved, since examine() applies the codes to it; `b` is the resolved form for
        // comparing line starts.
        const qCharAttr base = *attribute;
        const qCharAttr b = resolved(base, &style);
        // Later lines are compared with the first line's attribute, beginning with their start
        // attribute and then their codes. Only the last line is cut at lastOffset.
        for (int k = firstLine + 1; k <= lastLine && l->next && *mask != 127; ++k) {
            l = l->next;
            *mask |= differences(b, resolved(l->startAttr, &style));
            const std::int32_t limit = l->next ? l->next->start : length;
            examine(bytes, length, l->start, k == lastLine ? std::min(lastOffset, limit) : limit, l->startAttr,
                    &style, mask);
        }
    }
    // Done last, because the steps above need the attribute as the line stores it.
    attribute->resolve(style.chars);
}

namespace {

void placeInLine(qEditLine* paragraph, qParaPosInfo& P, qDocInfo& doc) {
    const qParaSpec* spec = paraSpecOf(paragraph);
    const qDocLine* l = lineAt(*spec, P.lineIndex);
    if (!l) return;
    const qStyleAttr& style = doc.styleTable.style(spec->style);
    // P.x still holds the caret's old x, so the line's start x must be put back before the line is
    // measured.
    P.x = doctext::lineStartX(P.paraAttr.base, doc, P.line.displayWidth, P.lineIndex);
    xFromOffset(paragraph->text, paragraph->length, l, &style, &P, &doc, P.offset);
}

}  // namespace

void syncLineBackward(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc) {
    qParaPosInfo& P = *info;
    const qParaSpec* spec = paraSpecOf(paragraph);
    // A negative offset means the move left the paragraph; the record stays as it is for the
    // caller to act on.
    if (!spec || P.offset < 0) return;
    const double spacing = mm(P.paraAttr.base.lineSpacing, *doc);
    while (P.offset < P.line.start) {
        const int old = P.lineIndex;
        --P.lineIndex;
        // The index is lowered before this test, so at the bound it ends one below it while line
        // and band still describe the bound line.
        if (old == P.lowerLineBound) return;
        const qDocLine* l = lineAt(*spec, P.lineIndex);
        if (!l) return;
        P.lastLine = 0;
        P.lineBottom = P.lineTop;
        P.lineTop -= std::max<double>(spacing, l->height);
        if (P.lineIndex == 0) P.lineTop -= mm(P.paraAttr.base.spaceBefore, *doc);
        copyLine(P, *l);
    }
    placeInLine(paragraph, P, *doc);
}

void syncLineForward(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc) {
    qParaPosInfo& P = *info;
    const qParaSpec* spec = paraSpecOf(paragraph);
    if (!spec || P.offset > paragraph->length) return;
    const qDocLine* l = lineAt(*spec, P.lineIndex);
    if (!l) return;
    const double spacing = mm(P.paraAttr.base.lineSpacing, *doc);
    while (l->next && l->next->start <= P.offset) {
        P.lastLine = l->next->next ? 0 : 1;
        ++P.lineIndex;
        // At the bound the index already equals upperLineBound, but line and band are still those
        // of the line before.
        if (P.lineIndex == P.upperLineBound) return;
        P.lineTop = P.lineBottom;
        P.lineBottom += std::max<double>(spacing, l->next->height);
        copyLine(P, *l->next);
        l = l->next;
    }
    placeInLine(paragraph, P, *doc);
}

// The step changes info->offset in place. A move to the left can only need an earlier line, so
// syncing backward is enough; the moves to the right sync forward for the same reason.
void caretCharLeft(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc) {
    if (!paraSpecOf(paragraph)) return;
    doctext::stepBack(doctext::Para::of(*paragraph), info->offset);
    syncLineBackward(paragraph, info, doc);
}

void caretCharRight(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc) {
    if (!paraSpecOf(paragraph)) return;
    doctext::stepForward(doctext::Para::of(*paragraph), info->offset);
    syncLineForward(paragraph, info, doc);
}

void caretWordLeft(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc) {
    if (!paraSpecOf(paragraph)) return;
    doctext::wordBack(doctext::Para::of(*paragraph), info->offset);
    syncLineBackward(paragraph, info, doc);
}

void caretWordRight(qEditLine* paragraph, qParaPosInfo* info, qDocInfo* doc) {
    if (!paraSpecOf(paragraph)) return;
    doctext::wordForward(doctext::Para::of(*paragraph), info->offset);
    syncLineForward(paragraph, info, doc);
}

}  // namespace doclayout
