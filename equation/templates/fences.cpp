// Rows, fences and bra-kets: the constructions that stack rows or put
// delimiters around their operands. Delimiters grow with their content:
// one text glyph while it is small, pieces of the symbol face (top,
// extension, middle, bottom) once it is taller than four thirds of that
// face's height, strokes for the angle and bar kinds.
//
// Widths are always measured with the plain face so the printer's bold
// delimiters take the room the layout gave them; the pieces are placed from
// the extension's width alone.
#include <algorithm>

#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/classes.h"
#include "kit/draw/display.h"

namespace {

// Last argument of selectFont. Measuring uses kPlain throughout; kBold is selected only to print
// the tall pieces, after their widths have been read.
constexpr std::uint8_t kPlain = 0xFF;
constexpr std::uint8_t kBold = 0xDF;

// The pieces of a tall delimiter in the symbol face, and the small glyph in
// the text face.
struct Pieces {
    // A middle of 0 marks a delimiter without a middle piece, which drawTall tests to recognise
    // braces. measured is the piece whose width the layout reserves: the extension for parentheses
    // and brackets, the middle for braces.
    std::uint8_t top, extension, middle, bottom, measured;
    char small;
};
// Kinds 1-3 (parenthesis, bracket, brace), left side then right side.
constexpr Pieces kLeft[3] = {{0xE6, 0xE7, 0, 0xE8, 0xE7, '('},
                             {0xE9, 0xEA, 0, 0xEB, 0xEA, '['},
                             {0xEC, 0xEF, 0xED, 0xEE, 0xED, '{'}};
constexpr Pieces kRight[3] = {{0xF6, 0xF7, 0, 0xF8, 0xF7, ')'},
                              {0xF9, 0xFA, 0, 0xFB, 0xFA, ']'},
                              {0xFC, 0xEF, 0xFD, 0xFE, 0xFD, '}'}};

// Also guards the table lookups, which index kLeft and kRight with kind - 1.
bool glyphKind(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

// ---- rows -------------------------------------------------------------------------

namespace {

// The x a row is aligned by (its half width, width or the place of its
// first "=" or "."), as the variant asks; 0 for left alignment.
std::int32_t alignPoint(qEqWriter& w, qEqGroup* row, int variant) {
    // Taken in 64 bits because the difference of two 32-bit edges may not fit in 32; the cases
    // below clamp it back.
    const std::int64_t width = std::int64_t{row->bounds.right} - row->bounds.left;
    switch (variant) {
    case 2: return static_cast<std::int32_t>(std::clamp<std::int64_t>(width >> 1, INT32_MIN, INT32_MAX));
    case 3: return static_cast<std::int32_t>(std::clamp<std::int64_t>(width, INT32_MIN, INT32_MAX));
    case 4: return row->findAlignX(w, '=', 1);
    case 5: return row->findAlignX(w, '.', 0);
    default: return 0;
    }
}

void unite(qEqRect& extent, const qEqRect& r) {
    // An extent of no height counts as empty and is replaced whole. Merging into a zeroed extent
    // would instead pull 0 into the union: a row from 40 to 60 would come out as 0 to 60.
    if (extent.top == extent.bottom) {
        extent = r;
        return;
    }
    extent.left = std::min(extent.left, r.left);
    extent.top = std::min(extent.top, r.top);
    extent.right = std::max(extent.right, r.right);
    extent.bottom = std::max(extent.bottom, r.bottom);
}

}  // namespace

// Works in two passes. The first stacks the rows downwards from 0 and finds the largest alignment
// point; the second shifts the stack so that its centre falls on baseline 0, and moves each row
// right to meet that point. The second needs the first's final count and widest.
void qEqTemRows::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* first = group->firstChild;
    if (!first) return;
    // A single row keeps its own baseline and x, with no centring or alignment.
    if (!first->next) {
        first->measure(w);
        unite(extent, first->bounds);
        return;
    }
    const std::int64_t gap = w.scaled(level, w.storedGap);
    std::int64_t y = 0;
    std::int32_t widest = 0;
    int count = 0;
    for (qEqGroup* row = first; row; row = row->next) {
        row->measure(w);
        moveTopTo(row, y);
        y = std::int64_t{row->bounds.bottom} + gap;
        if (variant >= 2 && variant <= 5) widest = std::max(widest, alignPoint(w, row, variant));
        ++count;
    }
    // Takes the row at index count / 2. Three rows centre on the baseline of the second; four
    // centre halfway between the baselines of the second and third. From two rows up an even count
    // has a middle->prev to read.
    qEqGroup* middle = first;
    for (int i = 0; i < count / 2; ++i) middle = middle->next;
    const std::int64_t centre =
        count % 2 ? std::int64_t{middle->baseline} : (std::int64_t{middle->baseline} + middle->prev->baseline) >> 1;
    for (qEqGroup* row = first; row; row = row->next) {
        row->moveDown(sat(-centre));
        std::int64_t dx = 0;
        switch (variant) {
        case 2:
        // For widths 100 and 60, variant 2 has points 50 and 30, so the narrower row moves 20;
        // variant 3 moves it 40.
        case 3: dx = std::int64_t{widest} - alignPoint(w, row, variant); break;
        case 4:
        // A negative point counts as 0, so with widest at 40 such a row starts at 40, its left
        // edge on the common alignment point.
        case 5: dx = std::int64_t{widest} - std::max(0, alignPoint(w, row, variant)); break;
        default: break;
        }
        moveRightBy(row, dx);
        unite(extent, row->bounds);
    }
}

void qEqTemRows::draw(int, qEqGroup* group, qEqWriter& w, int, std::int32_t) {
    for (qEqGroup* row = group->firstChild; row; row = row->next) row->draw(w);
}

// ---- fences -----------------------------------------------------------------------

namespace {

// Tall pieces stacked from `top` to `bottom` at x: the top piece, extension
// pieces every three quarters of the face's height (the last one ending on
// the step before the bottom piece), the overlap below cleared with the
// display's brush, then the bottom piece. Braces add their middle piece on
// a cleared band at the axis.
void drawTall(qEqWriter& w, const Pieces& p, std::int64_t x, std::int64_t top, std::int64_t bottom, std::int64_t midY,
              std::int32_t tm, std::int32_t pieceWidth, std::int32_t topWidth) {
    if (!w.drawDisplay) return;
    // A step of 0 would never advance.
    const std::int64_t e = std::max<std::int64_t>(1, 3 * std::int64_t{tm} / 4);
    // With tm 40, top 0 and bottom 140, e is 30 and yEnd 110. Extensions go at 30, 60 and 80, the
    // last pulled up from 90 so that it does not step past yEnd, and the bottom piece goes at 100.
    const std::int64_t yEnd = bottom - e;
    const bool brace = p.middle != 0;
    qEqTemplate::glyph(w, x, top, p.top);
    std::int64_t y = top + e;
    std::int32_t lastWidth = topWidth;
    // A brace whose gap is no longer than one step gets no extension, as its middle piece is drawn
    // there anyway.
    if (yEnd > y && (!brace || yEnd - (top + e) > e)) {
        qEqTemplate::glyph(w, x, y, p.extension);
        y += e;
        while (y < yEnd) {
            qEqTemplate::glyph(w, x, y + e > yEnd ? yEnd - e : y, p.extension);
            y += e;
        }
        lastWidth = pieceWidth;
    }
    // y is one step past the last piece laid, so y + tm - e is where that piece ends before any
    // pulling up. If no extension was laid it is the end of the top piece, which is why lastWidth
    // starts as topWidth. Clearing must come before the bottom piece, which is drawn into this
    // band.
    qEqTemplate::clear(w, x, yEnd, x + lastWidth, y + tm - e);
    qEqTemplate::glyph(w, x, bottom - tm, p.bottom);
    if (brace) {
        // The band reaches a third of the face's height either side of midY. It is cleared after
        // the extensions and before the middle piece, so that the extension strokes do not show
        // through.
        qEqTemplate::clear(w, x, midY - tm / 3, x + pieceWidth, midY + tm / 3);
        qEqTemplate::glyph(w, x, midY - (tm >> 1), p.middle);
    }
}

}  // namespace

// The caller must already have selected the font that goes with `tall`, since glyphWidth reads the
// current one: the symbol face for pieces, the text face for the small glyph. Kinds outside 1 to 6
// take no room, matching drawSide, which draws nothing for them.
std::int32_t qEqTemFence::delimiterWidth(qEqWriter& w, int level, int kind, bool right, bool tall, std::int64_t h) {
    const std::int64_t t = w.scaled(level, w.layout.delimiterWidth);
    if (glyphKind(kind)) {
        const Pieces& p = (right ? kRight : kLeft)[kind - 1];
        return tall ? glyphWidth(w, p.measured) : glyphWidth(w, static_cast<std::uint8_t>(p.small));
    }
    switch (kind) {
    // drawSide slants the angle's arms over h / 8, so the t / 8 is spare room beside the operand:
    // h 160 and t 40 give 25, of which 20 is drawn on.
    case 4: return sat((h + t) / 8);
    case 5: return sat(t >> 1);
    case 6: return sat(t / 3);
    default: return 0;
    }
}

void qEqTemFence::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op;
    if (!operands(group, 1, &op)) return;
    const int left = variant / 16, right = variant % 16;
    op->measure(w);
    const std::int32_t pad = w.scaled(level, w.layout.delimiterPad);
    extent.top = sat(std::int64_t{op->bounds.top} - (pad >> 1));
    extent.bottom = sat(std::int64_t{op->bounds.bottom} + (pad >> 1));
    const auto rounded = [](int k) { return k == 1 || k == 3 || k == 4; };
    // Parentheses, braces and angles are balanced about the axis, and one such side is enough to
    // make the whole box so. This comes before h is taken because it can change the top and bottom
    // that h is measured from.
    if (rounded(left) || rounded(right)) symmetricAboutAxis(w, level, extent);
    w.selectFont(level, 2, 100, kPlain);
    const std::int32_t tm = metrics(w).height;
    const std::int64_t h = std::int64_t{extent.bottom} - extent.top;
    // With tm 60 the limit is 80: a height of 80 still takes the small glyph, 81 takes pieces.
    // drawSide repeats this test and the choice of 117 or 100 from the finished box, so the two
    // places must change together.
    const bool tall = h > 4 * std::int64_t{tm} / 3;
    if (!tall) w.selectFont(level, 0, h > tm ? 117 : 100, kPlain);
    extent.right = op->bounds.right;
    const std::int32_t lw = delimiterWidth(w, level, left, false, tall, h);
    extent.right = sat(std::int64_t{extent.right} + lw);
    // The operand moves by the same width just added on the left, which keeps its right edge level
    // with extent.right before the right delimiter is added.
    op->moveRight(lw);
    extent.right = sat(std::int64_t{extent.right} + delimiterWidth(w, level, right, true, tall, h));
}

void qEqTemFence::drawSide(qEqWriter& w, int level, int kind, bool right, const qEqRect& b, std::int64_t baseline) {
    if (!w.drawDisplay) return;
    const std::int64_t h = std::int64_t{b.bottom} - b.top;
    const std::int64_t midY = baseline + w.axisAt(level);
    const std::int64_t m = w.scaled(level, w.layout.delimiterPad) >> 1;
    const std::int32_t lw = strokeWidth(w, level);
    // Heights and widths come from the plain face; the printer draws bold.
    w.selectFont(level, 2, 100, kPlain);
    const std::int32_t tm = metrics(w).height;
    if (glyphKind(kind)) {
        const Pieces& p = (right ? kRight : kLeft)[kind - 1];
        if (h <= 4 * std::int64_t{tm} / 3) {
            w.selectFont(level, 0, h > tm ? 117 : 100, kPlain);
            const std::int32_t gw = glyphWidth(w, static_cast<std::uint8_t>(p.small));
            const std::int64_t x = right ? std::int64_t{b.right} - gw : b.left;
            glyph(w, x, baseline - metrics(w).ascent, static_cast<std::uint8_t>(p.small));
            return;
        }
        // All three widths are read before kBold is selected, since glyphWidth would otherwise
        // return the bold ones and the right side would no longer start where the layout put it.
        const std::int32_t pw = glyphWidth(w, p.measured);
        const std::int32_t ew = glyphWidth(w, p.extension);
        const std::int32_t tw = glyphWidth(w, p.top);
        if (printing(w)) w.selectFont(level, 2, 100, kBold);
        const std::int64_t x = right ? std::int64_t{b.right} - pw : b.left;
        drawTall(w, p, x, b.top, b.bottom, midY, tm, ew, tw);
        return;
    }
    if (kind < 4 || kind > 6) return;
    // Mirrors the strokes: offsets run inwards from the outer edge on either side.
    const int dir = right ? -1 : 1;
    const std::int64_t edge = right ? b.right : b.left;
    pushStrokePen(w, level);
    if (kind == 4) {
        // The angle's point is on the outer edge at the axis, and its arms open towards the
        // operand, ending m inside the top and bottom.
        line(w, edge, midY, edge + dir * (h / 8), b.top + m);
        line(w, edge, midY, edge + dir * (h / 8), b.bottom - m);
    } else {
        // Half a stroke in from the edge, so the bar's thickness stays within the box. Kind 5 adds
        // a second bar tm / 10 further in.
        const std::int64_t x1 = edge + dir * (lw >> 1);
        line(w, x1, b.top + m, x1, b.bottom - m);
        if (kind == 5) line(w, x1 + dir * (tm / 10), b.top + m, x1 + dir * (tm / 10), b.bottom - m);
    }
    popStrokePen(w);
}

// The variant holds the left kind times 16 plus the right: 18 is a parenthesis on the left and a
// bracket on the right. Each drawSide call selects its own font, so it does not matter what the
// operand's draw leaves selected.
void qEqTemFence::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* op;
    if (!operands(group, 1, &op)) return;
    drawSide(w, level, variant / 16, false, group->bounds, baseline);
    op->draw(w);
    drawSide(w, level, variant % 16, true, group->bounds, baseline);
}

// ---- bra-kets ---------------------------------------------------------------------

void qEqTemBraKet::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    op[0]->measure(w);
    op[1]->measure(w);
    extent.top = std::min(op[0]->bounds.top, op[1]->bounds.top);
    extent.bottom =
        sat(std::int64_t{std::max(op[0]->bounds.bottom, op[1]->bounds.bottom)} + w.scaled(level, w.layout.delimiterPad));
    symmetricAboutAxis(w, level, extent);
    const std::int64_t t = w.scaled(level, w.layout.delimiterWidth);
    const std::int64_t h = std::int64_t{extent.bottom} - extent.top;
    std::int64_t wd;
    if (variant == 1) {
        wd = (h + t) / 8;
    } else {
        w.selectFont(level, 0, 117, kPlain);
        const std::int32_t tm = metrics(w).height;
        if (h > 5 * std::int64_t{tm} / 4) {
            w.selectFont(level, 2, 100, kPlain);
            wd = glyphWidth(w, 0xE7);
        } else {
            // tm was measured with 117, so content lower than that glyph goes back to 100 before
            // the width is read.
            if (tm > h) w.selectFont(level, 0, 100, kPlain);
            wd = glyphWidth(w, '(');
        }
    }
    // With wd 20, t 40 and operands 50 and 70 wide, the total is 200: the first operand ends at
    // 70, the second runs from 110 to 180, and the t between them is the bar's room.
    extent.right = sat(2 * wd + t + width(op[0]) + width(op[1]));
    moveRightBy(op[0], wd);
    moveRightBy(op[1], std::int64_t{op[0]->bounds.right} + t);
}

void qEqTemBraKet::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* op[2];
    if (!operands(group, 2, op) || !w.drawDisplay) return;
    op[0]->draw(w);
    op[1]->draw(w);
    const qEqRect& b = group->bounds;
    const std::int64_t h = std::int64_t{b.bottom} - b.top;
    const std::int64_t midY = std::int64_t{baseline} + w.axisAt(level);
    const std::int64_t m = w.scaled(level, w.layout.delimiterPad) >> 1;
    const std::int64_t t = w.scaled(level, w.layout.delimiterWidth);
    // The dividing bar's ends depend on the delimiters: level with the arms of the angles, a
    // quarter of tm in from the box beside small parentheses, an eighth beside tall ones.
    std::int64_t barTop, barBottom;
    if (variant == 1) {
        pushStrokePen(w, level);
        line(w, b.left, midY, b.left + h / 8, b.top + m);
        line(w, b.left, midY, b.left + h / 8, b.bottom - m);
        line(w, b.right, midY, b.right - h / 8, b.top + m);
        line(w, b.right, midY, b.right - h / 8, b.bottom - m);
        popStrokePen(w);
        barTop = b.top + m;
        barBottom = b.bottom - m;
    } else {
        w.selectFont(level, 2, 100, kPlain);
        const std::int32_t tm = metrics(w).height;
        if (h <= 4 * std::int64_t{tm} / 3) {
            w.selectFont(level, 0, h > tm ? 117 : 100, kPlain);
            const std::int64_t y = std::int64_t{baseline} - metrics(w).ascent;
            glyph(w, b.left, y, '(');
            glyph(w, std::int64_t{b.right} - glyphWidth(w, ')'), y, ')');
            barTop = b.top + tm / 4;
            barBottom = b.bottom - tm / 4;
        } else {
            // As in drawSide, the plain widths are read before the bold face is selected.
            const std::int32_t wr = glyphWidth(w, 0xF7);
            const std::int32_t wl = glyphWidth(w, 0xE7);
            const std::int32_t tl = glyphWidth(w, 0xE6), tr = glyphWidth(w, 0xF6);
            if (printing(w)) w.selectFont(level, 2, 100, kBold);
            drawTall(w, kLeft[0], b.left, b.top, b.bottom, midY, tm, wl, tl);
            drawTall(w, kRight[0], std::int64_t{b.right} - wr, b.top, b.bottom, midY, tm, wr, tr);
            barTop = b.top + tm / 8;
            barBottom = b.bottom - tm / 8;
        }
    }
    // Half of t past the first operand, the middle of the gap that measure left.
    const std::int64_t x = std::int64_t{op[0]->bounds.right} + (t >> 1);
    pushStrokePen(w, level);
    line(w, x, barTop, x, barBottom);
    popStrokePen(w);
}
