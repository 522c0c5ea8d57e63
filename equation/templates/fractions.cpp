// Fractions (stacked, slanted, in line) and roots (with or without an
// index). The small fraction and the square root share these measures and
// draws; the small fraction differs only by its operands' level, the square
// root by having no index slot.
//
// The fraction's spacings are taken at its operands' level, its axis and
// pens at its own. What the draw needs beyond the bounds (the slash's place,
// the radical's shift) is kept from the measure in the writer's cache at the
// instance's opening position.
#include <algorithm>

#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/classes.h"
#include "kit/draw/display.h"

// Places the operands around the axis with the instance's baseline at 0. A variant other than 1 to
// 3 measures the operands but leaves them and the extent as they were.
void qEqTemFraction::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    qEqGroup* num = op[0];
    qEqGroup* den = op[1];
    // The first slot's step serves both operands. It comes through the virtual levelSteps, which
    // is how the small fraction gets its own spacings from this same code.
    const int slotLevel = level + levelSteps()[0];
    const std::int64_t axis = w.axisAt(level);
    num->measure(w);
    den->measure(w);
    const std::int64_t wn = width(num), wd = width(den), hn = height(num), hd = height(den);
    switch (variant) {
    case 1: {
        const std::int64_t g = w.scaled(slotLevel, w.layout.fractionGap);
        moveBottomTo(num, axis - g);
        moveTopTo(den, axis + 2 * g);
        extent.top = num->bounds.top;
        extent.bottom = den->bounds.bottom;
        // Widths 100 and 60 with an overhang of 5 give 110; the numerator moves 5 and the
        // denominator 25, so both are centred.
        const std::int64_t total = std::max(wn, wd) + 2 * std::int64_t{w.scaled(slotLevel, w.layout.fractionOverhang)};
        moveRightBy(num, (total - wn) >> 1);
        moveRightBy(den, (total - wd) >> 1);
        extent.right = sat(total);
        break;
    }
    case 2: {
        const std::int64_t a = w.scaled(slotLevel, w.layout.fractionGap);
        const std::int64_t b = w.scaled(slotLevel, w.layout.slashGap);
        const std::int64_t c = w.scaled(slotLevel, w.layout.fractionOverhang);
        // The operands overlap in height by 2a around the axis; the slash keeps them apart
        // sideways.
        moveBottomTo(num, axis + a);
        moveTopTo(den, axis - a);
        extent.top = num->bounds.top;
        extent.bottom = den->bounds.bottom;
        const std::int64_t hb = b >> 1;
        // The slash runs half as far across as it rises, so its lower part needs about half the
        // denominator's height, plus c. With c 5, hd 50 and a 6 the room is 27. A numerator 10
        // wide with hb 4 needs 14, so it moves 13 and ends at 23, hb short of the slash's crossing
        // at l.
        const std::int64_t leftRoom = c + ((hd - a) >> 1);
        const std::int64_t l = std::max(leftRoom, hb + wn);
        const std::int64_t r = std::max(((hn - a) >> 1) + c, wd + hb);
        if (hb + wn < leftRoom) moveRightBy(num, leftRoom - (hb + wn));
        moveRightBy(den, l + hb);
        extent.right = sat(l + r);
        // The crossing cannot be worked out from the bounds, so draw reads it back with kept.
        keep(w, group, l);
        break;
    }
    case 3: {
        const std::int64_t h = std::max(hn, hd);
        const std::int64_t s = w.scaled(slotLevel, w.layout.inlineSlashGap);
        // Leaves h / 4 for the slash's lean and s for the gaps, which draw splits either side:
        // with wn 40, h 80 and s 10 the denominator starts at 70. Neither operand moves
        // vertically.
        moveRightBy(den, h / 4 + s + wn);
        extent.left = std::min(num->bounds.left, den->bounds.left);
        extent.top = std::min(num->bounds.top, den->bounds.top);
        extent.right = std::max(num->bounds.right, den->bounds.right);
        extent.bottom = std::max(num->bounds.bottom, den->bounds.bottom);
        break;
    }
    default: break;
    }
}

void qEqTemFraction::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* op[2];
    if (!operands(group, 2, op) || !w.drawDisplay) return;
    op[0]->draw(w);
    op[1]->draw(w);
    const int slotLevel = level + levelSteps()[0];
    const qEqRect& b = group->bounds;
    const std::int64_t axisY = std::int64_t{baseline} + w.axisAt(level);
    switch (variant) {
    case 1: {
        const std::int32_t pen = std::max(1, w.scaled(level, w.layout.ruleThickness));
        // Takes off the overhang added by measure and half the pen, so the stroke's thickness does
        // not carry the rule past the widest operand.
        const std::int64_t inset = (pen >> 1) + std::int64_t{w.scaled(slotLevel, w.layout.fractionOverhang)};
        pushPen(w, pen);
        line(w, b.left + inset, axisY, b.right - inset, axisY);
        popPen(w);
        break;
    }
    case 2: {
        const std::int64_t a = w.scaled(slotLevel, w.layout.fractionGap);
        const std::int64_t x0 = std::int64_t{b.left} + kept(w, group);
        pushStrokePen(w, level);
        // Both ends are reckoned from the crossing at x0 on the axis, moving one across for two up
        // or down, the slope measure made room for.
        line(w, x0 - 1 - ((b.bottom - a - axisY) >> 1), b.bottom - a, x0 + ((axisY - b.top) >> 1), b.top);
        popStrokePen(w);
        break;
    }
    case 3: {
        const std::int64_t s = w.scaled(slotLevel, w.layout.inlineSlashGap);
        const std::int64_t x1 = std::int64_t{op[0]->bounds.right} + (s >> 1);
        const std::int64_t h = std::int64_t{b.bottom} - b.top;
        pushStrokePen(w, level);
        line(w, x1, b.bottom, x1 + h / 4, b.top);
        popStrokePen(w);
        break;
    }
    default: break;
    }
}

// ---- roots ------------------------------------------------------------------------

void qEqTemSqrt::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    const bool indexed = slotCount() >= 2;
    qEqGroup* op[2];
    if (!operands(group, indexed ? 2 : 1, op)) return;
    qEqGroup* index = indexed ? op[0] : nullptr;
    qEqGroup* radicand = indexed ? op[1] : op[0];
    if (index) index->measure(w);
    radicand->measure(w);
    const std::int64_t t = w.scaled(level, w.layout.delimiterWidth);
    extent.top = sat(std::int64_t{radicand->bounds.top} - 2 * std::int64_t{w.scaled(level, w.layout.fractionGap)});
    extent.bottom = radicand->bounds.bottom;
    if (index) {
        // h is taken before a tall index can raise the top. The index's bottom goes t / 10 above
        // the knee, which draw puts 9/20 of this height up: for h 200 and t 40, 94 and 90 above
        // the bottom.
        const std::int64_t h = std::int64_t{extent.bottom} - extent.top;
        moveBottomTo(index, std::int64_t{extent.bottom} - 9 * h / 20 - t / 10);
        if (index->bounds.top < extent.top) extent.top = index->bounds.top;
    }
    const std::int64_t s = w.scaled(level, w.layout.radicalWidth);
    std::int64_t off = 0, x = s;
    if (index) {
        // q is the knee's distance from the sign's left, and r the further distance to its foot.
        // With s 160 they are 30 and 50. An index 40 wide moves 10 to centre over the knee; one
        // 100 wide stays and the sign shifts 20 instead. One 200 wide shifts it 90, so that the
        // radicand side starts r past the index. Both formulas give 50 at width 160, so there is
        // no jump between them.
        const std::int64_t q = 3 * s / 16;
        const std::int64_t wi = width(index);
        const std::int64_t hw = wi >> 1;
        if (hw > q) {
            const std::int64_t r = 5 * s / 16;
            if (hw > s - r - q) {
                off = sat16(r + wi - s);
                x = r + wi;
            } else {
                off = sat16(hw - q);
                x = s + off;
            }
        } else {
            moveRightBy(index, q - hw);
        }
    }
    const std::int64_t b = t / 5;
    moveRightBy(radicand, x + b);
    extent.right = sat(x + b + width(radicand) + (b >> 1));
    // Kept even when 0, since draw adds it to the left edge for roots with and without an index.
    keep(w, group, off);
}

void qEqTemSqrt::draw(int, qEqGroup* group, qEqWriter& w, int level, std::int32_t) {
    const bool indexed = slotCount() >= 2;
    qEqGroup* op[2];
    if (!operands(group, indexed ? 2 : 1, op) || !w.drawDisplay) return;
    qEqGroup* radicand = indexed ? op[1] : op[0];
    radicand->draw(w);
    if (indexed) op[0]->draw(w);
    const qEqRect& box = group->bounds;
    const std::int64_t s = w.scaled(level, w.layout.radicalWidth);
    const std::int64_t g2 = 2 * std::int64_t{w.scaled(level, w.layout.fractionGap)};
    const std::int64_t bottom = box.bottom;
    // Rebuilt from the radicand, not read from box.top, because a tall index may have raised the
    // box above the radical's bar.
    const std::int64_t t0 = bottom - g2 - height(radicand);
    const std::int64_t knee = bottom - 9 * (bottom - t0) / 20;
    const std::int64_t x0 = std::int64_t{box.left} + kept(w, group);
    const std::int64_t x1 = x0 + 3 * s / 16;
    const std::int64_t x2 = x1 + 5 * s / 16;
    const std::int32_t lw = std::max(1, w.scaled(level, 4));
    const std::int64_t h = lw >> 1;
    pushPen(w, lw);
    line(w, x0, knee + 3 * s / 16, x1, knee - h);
    line(w, x2, bottom, x0 + s, t0);
    // Goes on from the end of the upstroke, so it must directly follow that line. It stops half a
    // pen short of the right edge.
    lineTo(w, std::int64_t{box.right} - h, t0);
    popPen(w);
    pushPen(w, std::max(1, 15 * lw / 8));
    // The stroke from foot to knee is heavier: a pen of 8 becomes 15. Its foot is moved left by
    // half the thin pen.
    line(w, x2 - h, bottom, x1, knee);
    popPen(w);
}
