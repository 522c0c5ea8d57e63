// Arrows with a label above or below, and single or double lines over and
// under an operand. The arrow is assembled from the symbol face's heads and
// horizontal extender on the template's baseline; extenders are laid from
// the headless end so the last one may overlap the head, never leave a gap.
#include <algorithm>

#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/classes.h"
#include "kit/draw/display.h"

namespace {

// The two head codes double as variants: draw compares the variant's low byte with them, and a
// variant matching neither gets a head at both ends.
constexpr std::uint8_t kLeftHead = 0xAC;
constexpr std::uint8_t kRightHead = 0xAE;
constexpr std::uint8_t kExtender = 0xBE;

}  // namespace

void qEqTemOverArrow::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* label;
    if (!operands(group, 1, &label)) return;
    label->measure(w);
    const std::int64_t axis = w.axisAt(level);
    // Selected after the label is measured, because metrics and glyphWidth below depend on the
    // font that is current.
    w.selectFont(level, 2, 100, 0xFF);
    moveBottomTo(label, axis - w.scaled(level, w.layout.fractionGap));
    extent.top = label->bounds.top;
    extent.bottom = metrics(w).descent;
    const std::int64_t wl = width(label);
    // With a label 100 wide, an extension of 10 and a gap of 5, len is 120 and total 130, so the
    // label moves 15 to sit centred. Under a narrow label len still holds one left head.
    const std::int64_t len = std::max<std::int64_t>(wl + 2 * std::int64_t{w.scaled(level, w.layout.arrowExtension)},
                                                    glyphWidth(w, kLeftHead));
    const std::int64_t total = len + 2 * std::int64_t{w.arrowGap(level)};
    moveRightBy(label, (total - wl) >> 1);
    extent.right = sat(total);
}

void qEqTemOverArrow::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    qEqGroup* label;
    if (!operands(group, 1, &label)) return;
    label->draw(w);
    w.selectFont(level, 2, 100, 0xFF);
    // glyph is given the top of the character cell, so the ascent comes off the baseline.
    const std::int64_t y = std::int64_t{baseline} - metrics(w).ascent;
    const std::int64_t mg = w.arrowGap(level);
    const std::int64_t x = group->bounds.left + mg;
    const std::int64_t xr = group->bounds.right - mg;
    // An extender of no width would never advance.
    const std::int64_t wx = std::max(1, glyphWidth(w, kExtender));
    const std::uint8_t heads = static_cast<std::uint8_t>(variant);
    if (heads == kLeftHead) {
        glyph(w, x, y, kLeftHead);
        const std::int64_t xl = x + glyphWidth(w, kLeftHead);
        // With xl 20, xr 50 and wx 12 the extenders go at 38, 26 and 14, the last running 6 into
        // the head.
        if (xr > xl) {
            std::int64_t p = xr;
            do {
                p -= wx;
                glyph(w, p, y, kExtender);
            } while (p > xl);
        }
        return;
    }
    const std::int64_t xh = xr - glyphWidth(w, kRightHead);
    glyph(w, xh, y, kRightHead);
    std::int64_t p = x;
    if (heads != kRightHead) {
        glyph(w, x, y, kLeftHead);
        p += glyphWidth(w, kLeftHead);
    }
    // The same towards the right: from p 10 with xh 40 and wx 12 they go at 10, 22 and 34, and the
    // last ends at 46, 6 into the right head.
    for (; p < xh; p += wx) glyph(w, p, y, kExtender);
}

// Places the label under the arrow and leaves the arrow itself to the draw inherited from
// qEqTemOverArrow. That draw takes arrowGap off both ends of the group's bounds, so the width set
// here includes it twice.
void qEqTemUnderArrow::measure(int, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* label;
    if (!operands(group, 1, &label)) return;
    label->measure(w);
    const std::int64_t axis = w.axisAt(level);
    w.selectFont(level, 2, 100, 0xFF);
    moveTopTo(label, axis + 2 * std::int64_t{w.scaled(level, w.layout.underGap)});
    extent.top = -metrics(w).ascent;
    extent.bottom = label->bounds.bottom;
    const std::int64_t reach = std::int64_t{w.scaled(level, w.layout.arrowExtension)} + w.arrowGap(level);
    const std::int64_t wl = width(label);
    moveRightBy(label, reach);
    extent.right = sat(2 * reach + wl);
}

// ---- lines ------------------------------------------------------------------------

void qEqTemUnderOverLine::measure(int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    qEqGroup* op;
    if (!operands(group, 1, &op)) return;
    op->measure(w);
    extent = op->bounds;
    // The variant packs two line counts: 33 is 2 * 16 + 1, two lines over and one under. A count
    // of 0 leaves that side at the operand's edge.
    const int over = variant / 16, under = variant % 16;
    if (over == 1) extent.top = sat(std::int64_t{extent.top} - w.scaled(level, w.layout.overLineGap));
    if (over == 2)
        extent.top = sat(std::int64_t{extent.top} - w.scaled(level, w.layout.overLineGap + w.layout.lineSpacing));
    if (under == 1) extent.bottom = sat(std::int64_t{extent.bottom} + w.scaled(level, w.layout.underLineGap));
    if (under == 2)
        extent.bottom =
            sat(std::int64_t{extent.bottom} + w.scaled(level, w.layout.underLineGap + w.layout.lineSpacing));
}

void qEqTemUnderOverLine::draw(int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t) {
    qEqGroup* op;
    if (!operands(group, 1, &op) || !w.drawDisplay) return;
    op->draw(w);
    const qEqRect& b = group->bounds;
    const std::int64_t spacing = w.scaled(level, w.layout.lineSpacing);
    const int over = variant / 16, under = variant % 16;
    pushStrokePen(w, level);
    // The outer line lies on the box edge that measure pushed out; a second one goes inwards from
    // it by lineSpacing.
    if (over > 0) line(w, b.left, b.top, b.right, b.top);
    if (over == 2) line(w, b.left, b.top + spacing, b.right, b.top + spacing);
    if (under > 0) line(w, b.left, b.bottom, b.right, b.bottom);
    if (under == 2) line(w, b.left, b.bottom - spacing, b.right, b.bottom - spacing);
    popStrokePen(w);
}
