// Scripts, parts under and over, and the big operators. Scripts attach to
// whatever came before the instance in its enclosing group (that group's
// last top and bottom, and whether it was slanted); an instance with no
// enclosing group is placed as after a plain character.
//
// A big operator is one symbol-face glyph at 150 percent, centred on the
// axis, whose ink box comes from the reference glyphs; the x of its text
// origin travels from the measure to the draw in the writer's cache.
#include <algorithm>

#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/classes.h"
#include "kit/draw/display.h"

namespace {

// Places scripts, stacked parts and limits around a base, and supplies the sign handling that
// single and repeated big operators share. A measure() fetches its operands in slot order,
// measures them and moves them; vertical moves come before the extent's top and bottom are read,
// horizontal ones before its right. Operator measures take a centred sign box from sign() and
// leave the sign's x offset in the writer, where drawSign() later finds it. An instance short of
// operands leaves the extent untouched and draws nothing.
constexpr std::uint8_t kIntegral = 0xF2;

// Only the low byte counts, as in the glyph lookup, so a variant of 242 and one sign-extended to
// -14 both match.
bool isIntegral(int variant) { return static_cast<std::uint8_t>(variant) == kIntegral; }

}  // namespace

// ---- scripts ----------------------------------------------------------------------

void qEqTemSubOrSuper::place(qEqWriter& w, qEqGroup* group, qEqGroup* script, int level, bool super) {
    // The script must already be measured, and the parent's last top, bottom and slant must still
    // describe the item before this instance.
    const qEqGroup* p = group->parent;
    const std::int64_t lastTop = p ? p->lastTop : 0, lastBottom = p ? p->lastBottom : 0;
    const bool slanted = p && p->lastSlanted;
    const std::int64_t axis = w.axisAt(level);
    const std::int64_t mid = (std::int64_t{script->bounds.top} + script->bounds.bottom) >> 1;
    std::int64_t dy;
    if (super) {
        // The script's middle goes to the top edge of the preceding item. With lastTop -20 and a
        // script from -8 to 2, mid is -3 and dy is -17. Equal top and bottom mean there is no
        // height to attach to, so the layout's fixed distance is used.
        dy = lastTop != lastBottom ? lastTop - mid : w.scaled(level, w.layout.superscriptRise);
        // A superscript may not hang below the axis: with the axis at -5 and a script bottom of 2,
        // dy is at most -7.
        if (script->bounds.bottom + dy > axis) dy = axis - script->bounds.bottom;
    } else {
        dy = lastBottom != lastTop ? lastBottom - mid : w.scaled(level, w.layout.subscriptDrop);
        // The mirror rule keeps a subscript's top from rising above the axis. Together the two
        // limits keep a pair of scripts apart.
        if (script->bounds.top + dy < axis) dy = axis - script->bounds.top;
    }
    script->moveDown(sat(dy));
    if (slanted) script->moveRight(w.scaled(level, super ? w.layout.superscriptKern : w.layout.subscriptKern));
}

void qEqTemSubOrSuper::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* script;
    if (!operands(group, 1, &script)) return;
    script->measure(w);
    // Variant 1 is the superscript; every other value is laid out as a subscript.
    place(w, group, script, level, variant == 1);
    extent.top = script->bounds.top;
    extent.bottom = script->bounds.bottom;
    extent.right = script->bounds.right;
}

void qEqTemSubSuper::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    op[0]->measure(w);
    op[1]->measure(w);
    // Each script is placed without looking at the other; the axis limits in place() stop them
    // from overlapping, so the upper one gives the extent's top and the lower one its bottom.
    qEqTemSubOrSuper::place(w, group, op[0], level, true);
    qEqTemSubOrSuper::place(w, group, op[1], level, false);
    extent.top = op[0]->bounds.top;
    extent.bottom = op[1]->bounds.bottom;
    extent.right = std::max(op[0]->bounds.right, op[1]->bounds.right);
}

// ---- under and over ---------------------------------------------------------------

void qEqTemPlaced::arrange(qEqWriter& w, int level, qEqGroup* above, qEqGroup* main, qEqGroup* below,
                                  qEqRect& extent) {
    main->measure(w);
    if (above) above->measure(w);
    if (below) below->measure(w);
    // The widest part sets the column and stays where it is; the narrower ones are centred in it.
    // Widths of 30 and 10 move the narrower part by 10.
    std::int64_t widest = width(main);
    if (above) widest = std::max<std::int64_t>(widest, width(above));
    if (below) widest = std::max<std::int64_t>(widest, width(below));
    for (qEqGroup* g : {above, main, below})
        if (g && width(g) < widest) moveRightBy(g, (widest - width(g)) / 2);
    // The upper part rests directly on the main part, while the lower one gets the layout's
    // underGap. Both are set against the main part, which does not move vertically.
    if (above) moveBottomTo(above, main->bounds.top);
    if (below) moveTopTo(below, std::int64_t{main->bounds.bottom} + w.scaled(level, w.layout.underGap));
    extent.top = above ? above->bounds.top : main->bounds.top;
    extent.bottom = below ? below->bounds.bottom : main->bounds.bottom;
    extent.right = sat(widest);
}

void qEqTemPlaced::draw(int, qEqGroup* group, qEqWriter& w, int, std::int32_t) {
    // Only the operands; a damaged instance with fewer draws nothing.
    qEqGroup* op[3];
    if (!operands(group, slotCount(), op)) return;
    for (int i = 0; i < slotCount(); ++i) op[i]->draw(w);
}

void qEqTemUnder::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    // Slot order differs between these forms: the main part comes first here, but second when
    // there is a part above it. Swapping the arguments would stack the parts the wrong way round.
    if (operands(group, 2, op)) arrange(w, level, nullptr, op[0], op[1], extent);
}

void qEqTemOver::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (operands(group, 2, op)) arrange(w, level, op[0], op[1], nullptr, extent);
}

void qEqTemUnderOver::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[3];
    if (operands(group, 3, op)) arrange(w, level, op[0], op[1], op[2], extent);
}

// ---- big operators ----------------------------------------------------------------

qEqTemSymBase::Sign qEqTemSymBase::sign(qEqWriter& w, int variant, int level) const {
    Sign s;
    // The font stays selected on return, and signs() relies on that to measure its run.
    w.selectFont(level, symbolFont, 150, 0xFF);
    w.glyphBox(static_cast<std::uint8_t>(variant), level, s.box);
    // Centring changes only top and bottom; left and right keep the glyph's own bearings, which
    // the measures need for the text origin.
    centreOnAxis(w, level, s.box.top, s.box.bottom);
    s.width = sat(std::int64_t{s.box.right} - s.box.left);
    s.gap = w.scaled(level, w.layout.operatorGap);
    return s;
}

void qEqTemSymBase::limitUnder(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit) {
    moveTopTo(limit, std::int64_t{box.bottom} + w.scaled(level, w.layout.underGap));
}

void qEqTemSymBase::limitOver(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit) {
    moveBottomTo(limit, std::int64_t{box.top} - w.scaled(level, w.layout.overGap));
}

void qEqTemSymBase::scriptUnder(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit) {
    // Two thirds of the script's height stand beside the sign and one third hangs below it, but
    // the top never goes above the axis. With box.bottom 20 and height 9 the top lands at 14; with
    // height 60 it would be -20, so an axis at -5 holds it there.
    moveTopTo(limit, std::max<std::int64_t>(w.axisAt(level), std::int64_t{box.bottom} - 2 * std::int64_t{height(limit)} / 3));
}

void qEqTemSymBase::scriptOver(qEqWriter& w, int level, const qEqRect& box, qEqGroup* limit) {
    // The same rule mirrored: with box.top -30 and height 9 the script's bottom lands at -24, and
    // it never goes below the axis.
    moveBottomTo(limit, std::min<std::int64_t>(w.axisAt(level), std::int64_t{box.top} + 2 * std::int64_t{height(limit)} / 3));
}

void qEqTemSymBase::measureLimitsFirst(qEqWriter& w, qEqGroup* const op[3]) {
    // Slots 0 and 2 are the limits and slot 1 the operand, which is measured last, as in the
    // two-operand operators.
    op[0]->measure(w);
    op[2]->measure(w);
    op[1]->measure(w);
}

void qEqTemSymBase::drawSign(qEqWriter& w, qEqGroup* group, int level, std::int32_t baseline, std::uint8_t c,
                             int count) const {
    // Selected afresh, since the operands are drawn before the sign; the glyph box and the ascent
    // below both depend on this font.
    w.selectFont(level, symbolFont, 150, 0xFF);
    qEqRect box;
    w.glyphBox(c, level, box);
    // Needs the offset kept by the measure of the same group; adding it to the left edge gives the
    // text origin.
    const std::int64_t x = std::int64_t{group->bounds.left} + kept(w, group);
    // Puts the ink's centre on the axis with the same floored half as centreOnAxis(), so the drawn
    // sign matches the measured box. With baseline 100, axis -5 and a box from -30 to 10, the
    // sign's baseline is 105; taking off the ascent gives the top of the text.
    const std::int64_t y = std::int64_t{baseline} + w.axisAt(level) - ((std::int64_t{box.top} + box.bottom) >> 1) -
                           metrics(w).ascent;
    // The count must not exceed ten; callers pass 1 or a clamped signCount().
    char signs[10];
    std::fill(signs, signs + count, static_cast<char>(c));
    text(w, x, y, signs, count);
}

void qEqTemSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op;
    if (!operands(group, 1, &op)) return;
    op->measure(w);
    const Sign s = sign(w, variant, level);
    // Integrals stand one gap from the operand and other signs two: width 20 and gap 3 give 23 or
    // 26.
    const std::int64_t gap2 = isIntegral(variant) ? s.gap : 2 * std::int64_t{s.gap};
    // One extra unit above and below the sign; the forms with limits do not add it.
    extent.top = sat(std::min<std::int64_t>(std::int64_t{s.box.top} - 1, op->bounds.top));
    extent.bottom = sat(std::max<std::int64_t>(std::int64_t{s.box.bottom} + 1, op->bounds.bottom));
    moveRightBy(op, s.width + gap2);
    extent.right = op->bounds.right;
    keep(w, group, -std::int64_t{s.box.left});
}

void qEqTemSym::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* op[3];
    if (!operands(group, slotCount(), op)) return;
    for (int i = 0; i < slotCount(); ++i) op[i]->draw(w);
    drawSign(w, group, level, baseline, static_cast<std::uint8_t>(variant), 1);
}

void qEqTemUnderSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    qEqGroup* operand = op[0];
    qEqGroup* limit = op[1];
    limit->measure(w);
    operand->measure(w);
    const Sign s = sign(w, variant, level);
    const std::int64_t gap2 = isIntegral(variant) ? s.gap : 2 * std::int64_t{s.gap};
    limitUnder(w, level, s.box, limit);
    extent.top = std::min(s.box.top, operand->bounds.top);
    extent.bottom = std::max(limit->bounds.bottom, operand->bounds.bottom);
    const std::int64_t limW = width(limit);
    std::int64_t shift = 0;
    if (s.width < limW) {
        // A wider limit keeps its place and the sign is centred over it: width 20 and limW 30
        // shift the sign by 5.
        shift = sat16((limW - s.width) >> 1);
    } else {
        // Integrals alone have the limit pulled left by a quarter of their width after centring.
        moveRightBy(limit, ((s.width - limW) >> 1) - (isIntegral(variant) ? s.width / 4 : 0));
    }
    const std::int64_t symRight = shift + s.width;
    // Only a limit that sticks out past the sign and reaches up to the operand's bottom pushes the
    // operand away. At equal widths the test fails, and the operand takes the sign's own gap2.
    if (symRight < limW && limit->bounds.top <= operand->bounds.bottom) {
        moveRightBy(operand, limW + s.gap);
        extent.right = operand->bounds.right;
    } else {
        moveRightBy(operand, symRight + gap2);
        extent.right = std::max(operand->bounds.right, limit->bounds.right);
    }
    keep(w, group, shift - s.box.left);
}

void qEqTemSubSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    qEqGroup* operand = op[0];
    qEqGroup* limit = op[1];
    limit->measure(w);
    operand->measure(w);
    const Sign s = sign(w, variant, level);
    scriptUnder(w, level, s.box, limit);
    extent.top = std::min(s.box.top, operand->bounds.top);
    extent.bottom = std::max(limit->bounds.bottom, operand->bounds.bottom);
    // An integral's limit starts half way across the sign, another sign's just past it: width 20
    // and gap 4 give 14 and 22.
    moveRightBy(limit, isIntegral(variant) ? s.gap + (s.width >> 1) : (s.gap >> 1) + std::int64_t{s.width});
    moveRightBy(operand, std::int64_t{limit->bounds.right} + s.gap);
    extent.right = operand->bounds.right;
    keep(w, group, -std::int64_t{s.box.left});
}

void qEqTemUnderOverSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[3];
    if (!operands(group, 3, op)) return;
    qEqGroup* upper = op[0];
    qEqGroup* operand = op[1];
    qEqGroup* lower = op[2];
    measureLimitsFirst(w, op);
    const Sign s = sign(w, variant, level);
    const std::int64_t gap2 = isIntegral(variant) ? s.gap : 2 * std::int64_t{s.gap};
    limitOver(w, level, s.box, upper);
    limitUnder(w, level, s.box, lower);
    extent.top = std::min(upper->bounds.top, operand->bounds.top);
    extent.bottom = std::max(lower->bounds.bottom, operand->bounds.bottom);
    const std::int64_t uw = width(upper), lw = width(lower);
    const std::int64_t widest = std::max({uw, lw, std::int64_t{s.width}});
    // Zero for other signs, so their limits are centred exactly; an integral's upper limit leans
    // right and its lower one left.
    const std::int64_t quarter = isIntegral(variant) ? s.width / 4 : 0;
    if (widest > uw) moveRightBy(upper, (widest - uw) / 2 + quarter);
    if (widest > lw) moveRightBy(lower, (widest - lw) / 2 - quarter);
    // Halves are taken separately, so odd widths can differ by one from halving the difference: 50
    // and 35 give 25 - 17 = 8, not 7.
    const std::int64_t shift = widest > s.width ? sat16(widest / 2 - s.width / 2) : 0;
    const std::int64_t symRight = shift + s.width;
    if (symRight < widest &&
        (upper->bounds.bottom >= operand->bounds.top || lower->bounds.top <= operand->bounds.bottom)) {
        moveRightBy(operand, widest + s.gap);
        extent.right = operand->bounds.right;
    } else {
        moveRightBy(operand, symRight + gap2);
        extent.right = std::max({operand->bounds.right, upper->bounds.right, lower->bounds.right});
    }
    // The sign's shift under wide limits is part of the kept offset, so drawing needs no knowledge
    // of the limits.
    keep(w, group, shift - s.box.left);
}

void qEqTemSubSuperSym::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[3];
    if (!operands(group, 3, op)) return;
    qEqGroup* super = op[0];
    qEqGroup* operand = op[1];
    qEqGroup* sub = op[2];
    measureLimitsFirst(w, op);
    const Sign s = sign(w, variant, level);
    scriptOver(w, level, s.box, super);
    scriptUnder(w, level, s.box, sub);
    extent.top = std::min(super->bounds.top, operand->bounds.top);
    extent.bottom = std::max(sub->bounds.bottom, operand->bounds.bottom);
    if (isIntegral(variant)) {
        // On an integral the lower script starts half a sign further left than the upper; on other
        // signs both start in one column, half a gap past the ink.
        moveRightBy(super, std::int64_t{s.width} + s.gap);
        moveRightBy(sub, (s.width >> 1) + std::int64_t{s.gap});
    } else {
        moveRightBy(super, std::int64_t{s.width} + (s.gap >> 1));
        moveRightBy(sub, std::int64_t{s.width} + (s.gap >> 1));
    }
    // Uses the scripts' moved right edges, so both must be in place before the operand moves.
    moveRightBy(operand, std::int64_t{s.gap} + std::max(super->bounds.right, sub->bounds.right));
    extent.right = operand->bounds.right;
    keep(w, group, -std::int64_t{s.box.left});
}
