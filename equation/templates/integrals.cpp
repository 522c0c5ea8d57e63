// Integrals: a string of k integral signs with an operand and optional
// limits, laid out by the big operators' rules with the string's ink width
// (the advance of the first k - 1 signs plus the ink of the last) in place
// of one glyph's. Contour integrals add a ring across the signs.
//
// The count of signs is the stored variant, held to 1..10 for the layout
// only: a count of 0 would divide the ring's step by zero and a longer
// string has no meaning. The stored byte is never changed.
#include <algorithm>

#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/classes.h"
#include "kit/draw/display.h"

namespace {

// Lays out and draws runs of one to ten integral signs with an operand and up to two limits. A
// measure() measures its operands, takes the run's dimensions from signs(), places limits and
// operand around the sign box, then fills the extent and stores the sign origin through keep().
// Drawing reads that origin back in drawSign(), so a measure has to come before the draw. Contour
// forms draw the same run and then put a ring over it.
constexpr std::uint8_t kIntegral = 0xF2;

}  // namespace

int qEqTemMultiInt::signCount(int variant) { return std::clamp(variant, 1, 10); }

// sign() must run before the textWidth() calls, because it selects the enlarged symbol font they
// measure with. The last advance is swapped for the last sign's ink: three signs of advance 10 and
// ink 14 give e 30, e1 10 and wi 34. The array holds ten signs, so the count has to be clamped
// first.
qEqTemMultiInt::Signs qEqTemMultiInt::signs(qEqWriter& w, int variant, int level) const {
    Signs s;
    s.count = signCount(variant);
    const Sign one = sign(w, kIntegral, level);
    s.box = one.box;
    s.w1 = one.width;
    s.gap = one.gap;
    const char string[10] = {char(kIntegral), char(kIntegral), char(kIntegral), char(kIntegral), char(kIntegral),
                             char(kIntegral), char(kIntegral), char(kIntegral), char(kIntegral), char(kIntegral)};
    s.e = textWidth(w, string, s.count);
    s.e1 = textWidth(w, string, 1);
    s.wi = std::int64_t{s.e} - s.e1 + s.w1;
    return s;
}

void qEqTemMultiInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op;
    if (!operands(group, 1, &op)) return;
    op->measure(w);
    const Signs s = signs(w, variant, level);
    extent.top = std::min(s.box.top, op->bounds.top);
    extent.bottom = std::max(s.box.bottom, op->bounds.bottom);
    moveRightBy(op, s.wi + s.gap);
    extent.right = op->bounds.right;
    // Shifts the text origin so that the ink, not the origin, meets the group's left edge; a
    // box.left of -2 keeps 2.
    keep(w, group, -std::int64_t{s.box.left});
}

void qEqTemMultiInt::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* op[3];
    // slotCount() sets how many operands are fetched and drawn, at most the three the array holds,
    // so forms with limits can use this body too.
    if (!operands(group, slotCount(), op)) return;
    for (int i = 0; i < slotCount(); ++i) op[i]->draw(w);
    drawSign(w, group, level, baseline, kIntegral, signCount(variant));
}

void qEqTemMultiUnderInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    qEqGroup* operand = op[0];
    qEqGroup* limit = op[1];
    limit->measure(w);
    operand->measure(w);
    const Signs s = signs(w, variant, level);
    limitUnder(w, level, s.box, limit);
    extent.top = std::min(s.box.top, operand->bounds.top);
    extent.bottom = std::max(limit->bounds.bottom, operand->bounds.bottom);
    const std::int64_t limW = width(limit);
    std::int64_t shift = 0;
    // A limit no wider than the run is centred, then pulled left by a quarter of a sign: wi 34,
    // limW 10 and w1 14 move it 12 - 3 = 9. For a wider limit the run moves instead.
    if (s.wi >= limW)
        moveRightBy(limit, (s.wi - limW) / 2 - s.w1 / 4);
    else
        shift = sat16((limW - s.wi) / 2);
    const std::int64_t symRight = shift + s.wi;
    // A limit at least as wide as the run pushes the operand past itself only if it reaches up to
    // the operand's bottom. With limW 50, wi 30 and gap 2 the run ends at 40, so the operand moves
    // by 52 when they meet and by 42 otherwise; in that case either right edge may be the further
    // one.
    if (symRight <= limW && limit->bounds.top <= operand->bounds.bottom) {
        moveRightBy(operand, limW + s.gap);
        extent.right = operand->bounds.right;
    } else {
        moveRightBy(operand, symRight + s.gap);
        extent.right = std::max(operand->bounds.right, limit->bounds.right);
    }
    keep(w, group, shift - s.box.left);
}

void qEqTemMultiSubInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[2];
    if (!operands(group, 2, op)) return;
    qEqGroup* operand = op[0];
    qEqGroup* limit = op[1];
    limit->measure(w);
    operand->measure(w);
    const Signs s = signs(w, variant, level);
    scriptUnder(w, level, s.box, limit);
    extent.top = std::min(s.box.top, operand->bounds.top);
    extent.bottom = std::max(limit->bounds.bottom, operand->bounds.bottom);
    // The limit starts half way across the last sign's ink plus a gap: e 30, e1 10, w1 14 and gap
    // 2 give 29, inside the ink width of 34. The operand is placed from the limit's moved edge, so
    // this step comes first.
    moveRightBy(limit, std::int64_t{s.e} - s.e1 + (s.w1 >> 1) + s.gap);
    moveRightBy(operand, std::int64_t{limit->bounds.right} + s.gap);
    extent.right = operand->bounds.right;
    keep(w, group, -std::int64_t{s.box.left});
}

void qEqTemMultiUnderOverInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[3];
    if (!operands(group, 3, op)) return;
    qEqGroup* upper = op[0];
    qEqGroup* operand = op[1];
    qEqGroup* lower = op[2];
    measureLimitsFirst(w, op);
    const Signs s = signs(w, variant, level);
    limitOver(w, level, s.box, upper);
    limitUnder(w, level, s.box, lower);
    extent.top = std::min(upper->bounds.top, operand->bounds.top);
    extent.bottom = std::max(lower->bounds.bottom, operand->bounds.bottom);
    const std::int64_t uw = width(upper), lw = width(lower);
    const std::int64_t widest = std::max({uw, lw, s.wi});
    // Narrower limits are centred in the widest part, the upper nudged right and the lower left by
    // a quarter sign; the widest part itself gets no nudge. With wi 34, uw 10, lw 20 and w1 14 the
    // moves are 12 + 3 and 7 - 3.
    if (widest > uw) moveRightBy(upper, ((widest - uw) >> 1) + s.w1 / 4);
    if (widest > lw) moveRightBy(lower, ((widest - lw) >> 1) - s.w1 / 4);
    // Held to 16 bits, the range keep() can store, before the operand is placed from it.
    const std::int64_t shift = widest > s.wi ? sat16((widest >> 1) - (s.wi >> 1)) : 0;
    const std::int64_t symRight = shift + s.wi;
    // One limit level with the operand is enough to push the operand past the widest part; if
    // neither is, the operand follows the signs and may overlap the limits' columns.
    if (symRight <= widest &&
        (upper->bounds.bottom >= operand->bounds.top || lower->bounds.top <= operand->bounds.bottom)) {
        moveRightBy(operand, widest + s.gap);
        extent.right = operand->bounds.right;
    } else {
        moveRightBy(operand, symRight + s.gap);
        extent.right = std::max({operand->bounds.right, upper->bounds.right, lower->bounds.right});
    }
    keep(w, group, shift - s.box.left);
}

void qEqTemMultiSubSuperInt::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op[3];
    if (!operands(group, 3, op)) return;
    qEqGroup* super = op[0];
    qEqGroup* operand = op[1];
    qEqGroup* sub = op[2];
    measureLimitsFirst(w, op);
    const Signs s = signs(w, variant, level);
    scriptOver(w, level, s.box, super);
    scriptUnder(w, level, s.box, sub);
    extent.top = std::min(super->bounds.top, operand->bounds.top);
    extent.bottom = std::max(sub->bounds.bottom, operand->bounds.bottom);
    moveRightBy(super, s.wi + s.gap);
    // The lower script starts half a sign left of the upper: wi 34, w1 14 and gap 2 put them at 29
    // and 36. The operand then clears whichever ends further right.
    moveRightBy(sub, s.wi + s.gap - (s.w1 >> 1));
    moveRightBy(operand, std::int64_t{s.gap} + std::max(super->bounds.right, sub->bounds.right));
    extent.right = operand->bounds.right;
    keep(w, group, -std::int64_t{s.box.left});
}

void qEqTemMultiInt::drawContour(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* op[2];
    if (!operands(group, slotCount(), op) || !w.drawDisplay) return;
    // The qualified call runs this body and not an override. It also leaves selected the sign font
    // that the width below is measured with.
    qEqTemMultiInt::draw(variant, group, w, level, baseline);
    const int k = signCount(variant);
    const std::int64_t e = textWidth(w, "\xF2\xF2\xF2\xF2\xF2\xF2\xF2\xF2\xF2\xF2", k);
    const std::int64_t c = e / k;
    // Two signs with a total advance of 20 and a stroke of 1 give c 10 and d 9: a ring 9 high,
    // centred on the axis, from left + 1 to left + 20.
    const std::int64_t d = c - strokeWidth(w, level);
    const std::int64_t yTop = std::int64_t{baseline} + w.axisAt(level) - (d >> 1);
    const std::int64_t left = group->bounds.left;
    pushStrokePen(w, level);
    ring(w, left + c - d, yTop, left + e, yTop + d);
    popStrokePen(w);
}
