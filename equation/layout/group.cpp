// The group tree: built in one pass over the characters with a stack of
// open groups, refused whole when the text is not well formed; the moves
// that place a group with its subtree; and the layout of the whole tree
// (measure, place at the margins, apply the nudges of groups, take in the
// ink the templates draw).
#include "equation/store/group.h"

#include <algorithm>

#include "equation/store/heap.h"
#include "equation/store/writer.h"
#include "equation/templates/table.h"
#include "equation/templates/template.h"
#include "kit/draw/display.h"

namespace {

std::int32_t add32(std::int32_t a, std::int64_t b) { return eqHeld(a + b); }

void deleteTree(qEqGroup* g) {
    while (g) {
        qEqGroup* next = g->next;
        deleteTree(g->firstChild);
        eqDelete(g);
        g = next;
    }
}

struct OpenItem {
    qEqGroup* group;
    qEqGroup* lastChild;  // the group's last child so far
    int slotIndex;
    int slotCount;
    const std::uint8_t* steps;
};

// The fonts selected on the writer's displays, and its record of them, put
// back at the end of a scope.
class FontsKept {
public:
    explicit FontsKept(qEqWriter& w)
        : w_(w), index_(w.fontIndex), size_(w.fontSize), style_(w.fontStyle),
          measuring_(w.measureDisplay ? w.measureDisplay->currentFont() : nullptr),
          drawing_(w.drawDisplay ? w.drawDisplay->currentFont() : nullptr) {}
    ~FontsKept() {
        if (measuring_ && w_.measureDisplay->currentFont() != measuring_) w_.measureDisplay->replaceFont(measuring_);
        if (drawing_ && w_.drawDisplay->currentFont() != drawing_) w_.drawDisplay->replaceFont(drawing_);
        w_.fontIndex = index_;
        w_.fontSize = size_;
        w_.fontStyle = style_;
    }
    FontsKept(const FontsKept&) = delete;
    FontsKept& operator=(const FontsKept&) = delete;

private:
    qEqWriter& w_;
    std::uint16_t index_, size_;
    std::uint8_t style_;
    const kit::Font* measuring_;
    const kit::Font* drawing_;
};

}  // namespace

int qEqGroup::level() const {
    int sum = 0;
    for (const qEqGroup* g = this; g; g = g->parent) sum += g->levelStep;
    return sum;
}

void qEqGroup::skipToEnd(qEqWriter& w) const { w.position = endPos; }

void qEqGroup::moveRight(std::int32_t dx) {
    bounds.left = add32(bounds.left, dx);
    bounds.right = add32(bounds.right, dx);
    originX = add32(originX, dx);
    for (qEqGroup* c = firstChild; c; c = c->next) c->moveRight(dx);
}

void qEqGroup::moveDown(std::int32_t dy) {
    bounds.top = add32(bounds.top, dy);
    bounds.bottom = add32(bounds.bottom, dy);
    baseline = add32(baseline, dy);
    for (qEqGroup* c = firstChild; c; c = c->next) c->moveDown(dy);
}

void qEqGroup::moveBy(std::int32_t dx, std::int32_t dy) {
    moveRight(dx);
    moveDown(dy);
}

void qEqGroup::alignAt(std::int32_t& x, std::int32_t& y, int anchor) {
    const std::int32_t cx = static_cast<std::int32_t>((std::int64_t{bounds.left} + bounds.right) / 2);
    const std::int32_t cy = static_cast<std::int32_t>((std::int64_t{bounds.top} + bounds.bottom) / 2);
    std::int32_t ax = 0, ay = 0;
    switch (anchor) {
    case 0: ax = bounds.left; ay = bounds.top; break;
    case 1: ax = bounds.right; ay = bounds.top; break;
    case 2: ax = bounds.left; ay = bounds.bottom; break;
    case 3: ax = bounds.right; ay = bounds.bottom; break;
    case 4: ax = cx; ay = bounds.top; break;
    case 5: ax = bounds.left; ay = cy; break;
    case 6: ax = cx; ay = bounds.bottom; break;
    case 7: ax = bounds.right; ay = cy; break;
    case 8: ax = cx; ay = cy; break;
    default: break;
    }
    const std::int32_t dx = add32(x, -std::int64_t{ax});
    const std::int32_t dy = add32(y, -std::int64_t{ay});
    moveBy(dx, dy);
    x = dx;
    y = dy;
}

void qEqGroup::growToInclude(const qEqRect& r) {
    qEqGroup* g = this;
    qEqRect with = r;
    while (g) {
        const qEqRect before = g->bounds;
        g->bounds.left = std::min(g->bounds.left, with.left);
        g->bounds.top = std::min(g->bounds.top, with.top);
        g->bounds.right = std::max(g->bounds.right, with.right);
        g->bounds.bottom = std::max(g->bounds.bottom, with.bottom);
        if (g->bounds == before) break;
        with = g->bounds;
        g = g->parent ? (g->parent->parent ? g->parent->parent : g->parent) : nullptr;
    }
}

qEqGroupList::qEqGroupList(qEqWriter& w, int mark) {
    const int length = w.length();
    OpenItem* stack = heap::allocArray<OpenItem>(kMaxDepth);
    if (!stack) return;
    int depth = 0;
    qEqGroup* remembered = nullptr;
    int slotIndex = 0, slotCount = 0;
    const std::uint8_t* steps = eqsteps::kTables[0];
    bool ok = length > 0 && w.byteAt(0) == kOpenGroup;
    for (int pos = 0; ok && pos < length; ++pos) {
        const std::uint8_t b = w.byteAt(pos);
        if (b == kOpenGroup) {
            // A group after the root closed, or nested past the limit, is
            // refused with the whole tree.
            if (depth == kMaxDepth || (pos > 0 && depth == 0)) {
                ok = false;
                break;
            }
            const int step = slotIndex < slotCount && slotIndex < 4 ? steps[slotIndex++] : steps[0];
            qEqGroup* g = eqNew<qEqGroup>();
            if (!g) {
                ok = false;
                break;
            }
            g->levelStep = static_cast<std::int8_t>(step);
            g->textPos = static_cast<std::int16_t>(pos);
            if (depth == 0) {
                root = g;
            } else {
                OpenItem& parent = stack[depth - 1];
                g->parent = parent.group;
                if (parent.lastChild) {
                    parent.lastChild->next = g;
                    g->prev = parent.lastChild;
                } else {
                    parent.group->firstChild = g;
                }
                parent.lastChild = g;
            }
            stack[depth++] = OpenItem{g, nullptr, slotIndex, slotCount, steps};
            slotIndex = 0;
            slotCount = 0;
            steps = eqsteps::kTables[0];
            if (mark > pos) remembered = g;
        } else if (b == kCloseGroup) {
            if (depth == 0) {
                ok = false;
                break;
            }
            const OpenItem item = stack[--depth];
            item.group->endPos = static_cast<std::int16_t>(pos);
            slotIndex = item.slotIndex;
            slotCount = item.slotCount;
            steps = item.steps;
            if (mark > pos) remembered = item.group->parent;
        } else {
            if (depth == 0) {
                ok = false;
                break;
            }
            const int cls = w.classAt(pos);
            if (eqclass::isTemplate(cls)) {
                int main = 0;
                if (w.templates) w.templates->getInfo(cls - eqclass::firstTemplate, slotCount, main, steps);
                slotIndex = 0;
                if (slotCount < 0) {
                    // The dimension bytes of an array are no characters.
                    pos += -slotCount;
                    if (pos >= length - 1) ok = false;
                }
            }
        }
    }
    heap::free(stack);
    if (!ok || depth != 0 || !root) {
        clear();
        return;
    }
    complete = true;
    current = remembered ? remembered : root;
}

qEqGroupList::~qEqGroupList() { clear(); }

void qEqGroupList::clear() {
    deleteTree(root);
    root = nullptr;
    current = nullptr;
    complete = false;
}

void qEqGroupList::applyNudges(qEqWriter& w, qEqGroup* g, std::int32_t dx, std::int32_t dy) {
    for (; g; g = g->next) {
        const std::int32_t ownX = w.nudgeToDevice(w.nudgesX.valueAt(g->textPos));
        const std::int32_t ownY = -w.nudgeToDevice(w.nudgesY.valueAt(g->textPos));
        const std::int32_t sx = add32(dx, ownX), sy = add32(dy, ownY);
        if (sx || sy) {
            g->bounds.left = add32(g->bounds.left, sx);
            g->bounds.right = add32(g->bounds.right, sx);
            g->bounds.top = add32(g->bounds.top, sy);
            g->bounds.bottom = add32(g->bounds.bottom, sy);
            g->baseline = add32(g->baseline, sy);
            g->originX = add32(g->originX, sx);
        }
        if ((ownX || ownY) && g->parent) {
            qEqGroup* target = g->parent->parent ? g->parent->parent : g->parent;
            target->growToInclude(g->bounds);
        }
        applyNudges(w, g->firstChild, sx, sy);
    }
}

bool qEqGroupList::layout(qEqWriter& w, std::int32_t x, std::int32_t y) {
    if (!root) return false;
    const std::int16_t saved = w.position;
    root->measure(w);
    root->alignAt(x, y, 0);
    applyNudges(w, root, 0, 0);
    // The templates' pieces may reach past the boxes they are placed by (a
    // bracket's top piece above its cell, a stroke's half width past its
    // line): the extent takes in what they draw.
    qEqInkBox ink;
    ink.box = root->bounds;
    {
        // The drawing finds the fonts as the measure left them.
        const FontsKept kept(w);
        w.inkBox = &ink;
        root->gatherInk(w);
        w.inkBox = nullptr;
    }
    extent = ink.box;
    moveBy(add32(root->bounds.left, -std::int64_t{extent.left}), add32(root->bounds.top, -std::int64_t{extent.top}));
    w.position = saved;
    w.remeasure = 0;
    // Baselines and positions are kept in 16 bits where equations are
    // stored and exchanged: a box past that range is no equation to show.
    constexpr std::int32_t kLimit = 32767;
    const qEqRect& b = extent;
    return b.left >= -kLimit && b.right <= kLimit && b.top >= -kLimit && b.bottom <= kLimit &&
           root->baseline >= -kLimit && root->baseline <= kLimit;
}

void qEqGroupList::moveBy(std::int32_t dx, std::int32_t dy) {
    if (!root || (dx == 0 && dy == 0)) return;
    root->moveBy(dx, dy);
    extent.left = add32(extent.left, dx);
    extent.right = add32(extent.right, dx);
    extent.top = add32(extent.top, dy);
    extent.bottom = add32(extent.bottom, dy);
}
