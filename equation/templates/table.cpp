// The template table: made in code order from the system heap, so a test
// can refuse any one allocation and see the whole table given up.
#include "equation/templates/table.h"

#include "equation/store/heap.h"
#include "equation/templates/classes.h"

namespace {

// Builds one template object for each code and routes measuring, drawing and slot queries to it by
// index. Construction tries each maker, then either keeps the full array or deletes what was made
// and leaves a null pointer. The later calls test that pointer, because count_ does not change on
// failure.
template <class T>
qEqTemplate* make() {
    return eqNew<T>();
}

using Maker = qEqTemplate* (*)();
// The position in this list is the template's code, in the same order as kEqTemplateCatalogue; a
// change in one needs the same change in the other.
constexpr Maker kMakers[qEqTemplates::kCount] = {
    make<qEqTemplate>,          make<qEqTemRows>,          make<qEqTemFence>,
    make<qEqTemBraKet>,         make<qEqTemFraction>,      make<qEqTemSmallFraction>,
    make<qEqTemSqrt>,           make<qEqTemSqrt2>,         make<qEqTemSubOrSuper>,
    make<qEqTemSubSuper>,       make<qEqTemUnder>,         make<qEqTemOver>,
    make<qEqTemUnderOver>,      make<qEqTemSym>,           make<qEqTemUnderSym>,
    make<qEqTemSubSym>,         make<qEqTemUnderOverSym>,  make<qEqTemSubSuperSym>,
    make<qEqTemMultiInt>,       make<qEqTemMultiUnderInt>, make<qEqTemMultiSubInt>,
    make<qEqTemMultiUnderOverInt>, make<qEqTemMultiSubSuperInt>, make<qEqTemContInt>,
    make<qEqTemContUnderInt>,   make<qEqTemContSubInt>,    make<qEqTemOverArrow>,
    make<qEqTemUnderArrow>,     make<qEqTemUnderOverLine>, make<qEqTemArray>,
    make<qEqTemSmallArray>,
};

}  // namespace

qEqTemplates::qEqTemplates() {
    templates_ = heap::allocArray<qEqTemplate*>(kCount);
    if (!templates_) return;
    bool whole = true;
    for (int code = 0; code < kCount; ++code) {
        templates_[code] = kMakers[code]();
        // The loop goes on after a failure so that every slot is written, with an object or null,
        // before the clean-up reads them all.
        if (!templates_[code]) whole = false;
    }
    if (!whole) {
        for (int code = 0; code < kCount; ++code) eqDelete(templates_[code]);
        heap::free(templates_);
        templates_ = nullptr;
    }
}

qEqTemplates::~qEqTemplates() {
    if (!templates_) return;
    for (int code = 0; code < kCount; ++code) eqDelete(templates_[code]);
    heap::free(templates_);
}

void qEqTemplates::measure(int code, int variant, qEqGroup* group, qEqWriter& w, int level, qEqRect& extent) {
    // Bad calls return quietly with the extent as the caller set it; unlike getInfo(), they do not
    // fall back to code 0.
    if (!templates_ || code < 0 || code >= count_ || !group) return;
    templates_[code]->measure(variant, group, w, level, extent);
}

void qEqTemplates::draw(int code, int variant, qEqGroup* group, qEqWriter& w, int level, std::int32_t baseline) {
    if (!templates_ || code < 0 || code >= count_ || !group) return;
    templates_[code]->draw(variant, group, w, level, baseline);
}

void qEqTemplates::getInfo(int code, int& slots, int& mainSlot, const std::uint8_t*& steps) const {
    if (code < 0 || code >= count_) code = 0;
    // Without a table the answers equal those of the plain template: no slots, main slot 0 and the
    // first step table.
    if (!templates_) {
        slots = 0;
        mainSlot = 0;
        steps = eqsteps::kTables[0];
        return;
    }
    slots = templates_[code]->slotCount();
    mainSlot = templates_[code]->mainSlot();
    steps = templates_[code]->levelSteps();
}
