// The catalogue of the templates, the shared level-step tables and the
// measuring steps every construction uses.
#include "equation/templates/template.h"

#include <algorithm>

#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "kit/draw/display.h"

namespace eqsteps {
namespace {
// Holds the per-code catalogue and the helpers that templates measure and draw with. Positions are
// computed in 64 bits and brought back to 32 when they reach a group or display. Drawing helpers
// have two targets: with an ink box set on the writer they only record the area the ink would
// cover, otherwise they draw on the display if there is one. Pens are pushed and popped in pairs
// around strokes, and keep() and kept() carry one value per group from measure to draw.
const std::uint8_t kSame[4] = {0, 0, 0, 0};
const std::uint8_t kFirstSmaller[4] = {1, 0, 0, 0};
const std::uint8_t kTwoSame[4] = {0, 0, 0, 0};
const std::uint8_t kSecondSmaller[4] = {0, 1, 0, 0};
const std::uint8_t kIndexSmaller[4] = {1, 0, 0, 0};
const std::uint8_t kBothSmaller[4] = {1, 1, 0, 0};
const std::uint8_t kLimitsSmaller[4] = {1, 0, 1, 0};
}  // namespace
// Tables are picked by index. The first must stay the all-zero one, since the plain template and
// the fallback in getInfo() both use index 0.
const std::uint8_t* const kTables[7] = {kSame,         kFirstSmaller, kTwoSame,      kSecondSmaller,
                                        kIndexSmaller, kBothSmaller,  kLimitsSmaller};
}  // namespace eqsteps

// Entries stand in code order, matching kMakers, and entry 0 answers for the base class below.
const qEqTemplateInfo kEqTemplateCatalogue[31] = {
    {"qEqTemplate", 0, 0, 0},
    {"qEqTemRows", 0, 0, 0},
    {"qEqTemFence", 1, 0, 0},
    {"qEqTemBraKet", 2, 0, 2},
    {"qEqTemFraction", 2, 0, 2},
    {"qEqTemSmallFraction", 2, 0, 5},
    {"qEqTemSqrt", 2, 1, 4},
    {"qEqTemSqrt2", 1, 0, 0},
    {"qEqTemSubOrSuper", 1, 0, 1},
    {"qEqTemSubSuper", 2, 0, 5},
    {"qEqTemUnder", 2, 0, 3},
    {"qEqTemOver", 2, 1, 4},
    {"qEqTemUnderOver", 3, 1, 6},
    {"qEqTemSym", 1, 0, 0},
    {"qEqTemUnderSym", 2, 0, 3},
    {"qEqTemSubSym", 2, 0, 3},
    {"qEqTemUnderOverSym", 3, 1, 6},
    {"qEqTemSubSuperSym", 3, 1, 6},
    {"qEqTemMultiInt", 1, 0, 0},
    {"qEqTemMultiUnderInt", 2, 0, 3},
    {"qEqTemMultiSubInt", 2, 0, 3},
    {"qEqTemMultiUnderOverInt", 3, 1, 6},
    {"qEqTemMultiSubSuperInt", 3, 1, 6},
    {"qEqTemContInt", 1, 0, 0},
    {"qEqTemContUnderInt", 2, 0, 3},
    {"qEqTemContSubInt", 2, 0, 3},
    {"qEqTemOverArrow", 1, 0, 1},
    {"qEqTemUnderArrow", 1, 0, 1},
    {"qEqTemUnderOverLine", 1, 0, 0},
    {"qEqTemArray", -2, 0, 0},
    {"qEqTemSmallArray", -2, 0, 1},
};

int qEqTemplate::slotCount() const { return kEqTemplateCatalogue[0].slots; }
int qEqTemplate::mainSlot() const { return kEqTemplateCatalogue[0].mainSlot; }
const std::uint8_t* qEqTemplate::levelSteps() const { return eqsteps::kTables[0]; }
void qEqTemplate::draw(int, qEqGroup*, qEqWriter&, int, std::int32_t) {}
// The base leaves the extent untouched, so the caller's values stand for the plain template.
void qEqTemplate::measure(int, qEqGroup*, qEqWriter&, int, qEqRect&) {}

std::int32_t qEqTemplate::floorHalf(std::int32_t v) {
    // An arithmetic shift is the floor of half for negative values too, and
    // cannot overflow.
    return v >> 1;
}

void qEqTemplate::centreOnAxis(const qEqWriter& w, int level, std::int32_t& t, std::int32_t& b) {
    const std::int64_t sum = std::int64_t{t} + b;
    // The height is preserved: with the axis at -5, a box from -30 to 10 has its middle at -10 and
    // moves by 5 to -25 and 15.
    const std::int64_t shift = std::int64_t{w.axisAt(level)} - (sum >> 1);  // floor of half
    t = static_cast<std::int32_t>(std::clamp<std::int64_t>(t + shift, INT32_MIN, INT32_MAX));
    b = static_cast<std::int32_t>(std::clamp<std::int64_t>(b + shift, INT32_MIN, INT32_MAX));
}

void qEqTemplate::symmetricAboutAxis(const qEqWriter& w, int level, qEqRect& r) {
    const std::int64_t axis = w.axisAt(level);
    // Only the shorter side grows, so the box never shrinks. With the axis at -5, a box from -30
    // to 10 reaches 25 up and 15 down, and its bottom moves to 20.
    const std::int64_t up = axis - r.top;
    const std::int64_t down = r.bottom - axis;
    if (up > down) r.bottom = static_cast<std::int32_t>(std::clamp<std::int64_t>(axis + up, INT32_MIN, INT32_MAX));
    if (down > up) r.top = static_cast<std::int32_t>(std::clamp<std::int64_t>(axis - down, INT32_MIN, INT32_MAX));
}

std::int32_t qEqTemplate::strokeWidth(const qEqWriter& w, int level) {
    // At least 1, so small levels still get a visible stroke.
    return std::max(1, w.scaled(level, w.layout.ruleThickness - 2));
}

void qEqTemplate::pushStrokePen(qEqWriter& w, int level) { pushPen(w, strokeWidth(w, level)); }

void qEqTemplate::popStrokePen(qEqWriter& w) { popPen(w); }

void qEqTemplate::pushPen(qEqWriter& w, std::int32_t width) {
    if (qEqInkBox* ink = w.inkBox) {
        // The bound keeps the index inside the pens array; a width below 1 is recorded as 1.
        if (ink->depth + 1 < qEqInkBox::kPens) ink->pens[++ink->depth] = std::max(1, width);
        return;
    }
    if (w.drawDisplay) w.drawDisplay->pushPen(kit::Pen::solid(w.drawDisplay->textColor(), width));
}

void qEqTemplate::popPen(qEqWriter& w) {
    if (qEqInkBox* ink = w.inkBox) {
        // The bottom entry is never popped, so lineTo() and ring() have a pen to read.
        if (ink->depth > 0) --ink->depth;
        return;
    }
    if (w.drawDisplay) w.drawDisplay->popPen();
}

bool qEqTemplate::operands(qEqGroup* group, int n, qEqGroup** out) {
    qEqGroup* g = group ? group->firstChild : nullptr;
    for (int i = 0; i < n; ++i) {
        // With too few children the result is false and out may be partly filled, so callers must
        // not use it. Children beyond n are ignored.
        if (!g) return false;
        out[i] = g;
        g = g->next;
    }
    return true;
}

std::int32_t qEqTemplate::sat(std::int64_t v) { return eqHeld(v); }

std::int16_t qEqTemplate::sat16(std::int64_t v) {
    // Values past the range stick at its ends: 40000 becomes 32767 and does not wrap to a negative
    // number.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

std::int32_t qEqTemplate::width(const qEqGroup* g) { return sat(std::int64_t{g->bounds.right} - g->bounds.left); }
std::int32_t qEqTemplate::height(const qEqGroup* g) { return sat(std::int64_t{g->bounds.bottom} - g->bounds.top); }
// Moves by the difference from the current edge, so the group must be measured first and a
// repeated call changes nothing.
void qEqTemplate::moveTopTo(qEqGroup* g, std::int64_t y) { g->moveDown(sat(y - g->bounds.top)); }
void qEqTemplate::moveBottomTo(qEqGroup* g, std::int64_t y) { g->moveDown(sat(y - g->bounds.bottom)); }
void qEqTemplate::moveRightBy(qEqGroup* g, std::int64_t dx) { g->moveRight(sat(dx)); }

kit::TextMetrics qEqTemplate::metrics(const qEqWriter& w) {
    // With no measuring display, metrics are the defaults and text widths are 0.
    return w.measureDisplay ? w.measureDisplay->textMetrics() : kit::TextMetrics{};
}

std::int32_t qEqTemplate::textWidth(const qEqWriter& w, const char* s, int count) {
    return w.measureDisplay ? w.measureDisplay->textExtent(s, count).cx : 0;
}

std::int32_t qEqTemplate::glyphWidth(const qEqWriter& w, std::uint8_t c) {
    const char byte = static_cast<char>(c);
    return textWidth(w, &byte, 1);
}

void qEqTemplate::text(qEqWriter& w, std::int64_t x, std::int64_t y, const char* s, int count) {
    if (qEqInkBox* ink = w.inkBox) {
        for (int i = 0; i < count; ++i) {
            qEqRect g;
            // Bytes without ink, such as blanks, must not stretch the box towards the origin.
            if (!w.glyphInk(static_cast<std::uint8_t>(s[i]), g) || g == qEqRect{}) continue;
            // Each byte where the run's advances put it.
            const std::int64_t at = x + (i > 0 ? textWidth(w, s, i) : 0);
            // The glyph's right and bottom are its last inked pixels, so 1 is added to get the
            // edge beyond them.
            ink->add(at + g.left, y + g.top, at + g.right + 1, y + g.bottom + 1);
        }
        return;
    }
    if (w.drawDisplay) w.drawDisplay->textOut(sat(x), sat(y), s, count);
}

void qEqTemplate::glyph(qEqWriter& w, std::int64_t x, std::int64_t y, std::uint8_t c) {
    const char byte = static_cast<char>(c);
    text(w, x, y, &byte, 1);
}

void qEqTemplate::line(qEqWriter& w, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
    // The ink box keeps its own current point, which lineTo() starts from just as the display
    // does.
    if (qEqInkBox* ink = w.inkBox) {
        ink->x = x0;
        ink->y = y0;
    } else if (w.drawDisplay) {
        w.drawDisplay->moveTo(sat(x0), sat(y0));
    }
    lineTo(w, x1, y1);
}

void qEqTemplate::lineTo(qEqWriter& w, std::int64_t x, std::int64_t y) {
    if (qEqInkBox* ink = w.inkBox) {
        // A band of p pixels has p / 2 of them before its path and the rest
        // after, and round ends as far out; a thin line ends before its
        // last pixel, taken in all the same.
        const std::int64_t p = ink->pens[ink->depth];
        // Taking the smaller and larger coordinate lets a line run in either direction. A pen of 3
        // adds 1 before the path and 2 after it.
        ink->add(std::min(ink->x, x) - p / 2, std::min(ink->y, y) - p / 2, std::max(ink->x, x) + p - p / 2,
                 std::max(ink->y, y) + p - p / 2);
        // The end becomes the next start, so calls in sequence record a joined path.
        ink->x = x;
        ink->y = y;
        return;
    }
    if (w.drawDisplay) w.drawDisplay->lineTo(sat(x), sat(y));
}

void qEqTemplate::ring(qEqWriter& w, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    if (qEqInkBox* ink = w.inkBox) {
        const std::int64_t p = ink->pens[ink->depth];
        // The whole bounding rectangle counts as ink, widened by the pen as for lines.
        ink->add(left - p / 2, top - p / 2, right + p - p / 2, bottom + p - p / 2);
        return;
    }
    kit::Display* d = w.drawDisplay;
    if (!d) return;
    // The null brush leaves the inside unfilled, so signs already drawn under the ring stay
    // visible.
    d->pushBrush(kit::Brush::null());
    d->ellipse(sat(left), sat(top), sat(right), sat(bottom));
    d->popBrush();
}

void qEqTemplate::clear(qEqWriter& w, std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    kit::Display* d = w.drawDisplay;
    // Clearing leaves no ink, so nothing is recorded for an ink box.
    if (w.inkBox || !d) return;
    d->fillRect(kit::Rect{sat(left), sat(top), sat(right), sat(bottom)}, d->currentBrush());
}

bool qEqTemplate::printing(const qEqWriter& w) {
    return w.drawDisplay && w.drawDisplay->kind() == kit::displaykind::printer;
}

void qEqTemplate::keep(qEqWriter& w, const qEqGroup* group, std::int64_t v) {
    // One value per group, found by its textPos and held to 16 bits. A second keep() for the same
    // position replaces the first, and the draw must see the textPos the measure used.
    w.inkTops.setRange(group->textPos, sat16(v), 1);
}

std::int32_t qEqTemplate::kept(const qEqWriter& w, const qEqGroup* group) { return w.inkTops.valueAt(group->textPos); }
