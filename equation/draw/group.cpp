// Drawing a laid-out group: the measuring walk replayed from the group's
// frame, drawing each item where it was measured, and the one-character
// draws of symbols, accented and special characters with their nudges.
// On the screen an empty group other than the current one shows as a
// filled placeholder, so a reader sees where a slot was left empty.
// Gathering the ink replays only the templates' drawing, which then adds
// to the writer's ink box instead of reaching the display.
#include <algorithm>

#include "equation/layout/walk.h"
#include "equation/store/group.h"
#include "equation/store/writer.h"
#include "equation/templates/table.h"
#include "kit/draw/display.h"

void qEqGroup::draw(qEqWriter& w) {
    kit::Display* d = w.drawDisplay;
    // While ink is gathered the operands of a template are visited by
    // gatherInk itself.
    if (!d || w.inkBox) return;
    if (endPos == textPos + 1) {
        const qEqGroupList* list = w.groups;
        if (d->kind() == kit::displaykind::window && (!list || list->current != this)) {
            const std::int64_t h = std::int64_t{bounds.bottom} - bounds.top;
            const std::int64_t wd = std::int64_t{bounds.right} - bounds.left;
            const kit::Rect r{static_cast<int>(bounds.left + wd / 8), static_cast<int>(bounds.top + h / 4),
                              static_cast<int>(bounds.right - wd / 8), static_cast<int>(bounds.bottom - h / 4)};
            d->fillRect(r, kit::Brush::solid(d->textColor()));
        }
        w.position = static_cast<std::int16_t>(endPos + 1);
        return;
    }
    const std::int16_t savedTop = lastTop, savedBottom = lastBottom;
    const std::uint8_t savedSlant = lastSlanted;
    qEqWalk walk(w, *this, qEqWalk::Mode::drawing);
    walk.run(-1);
    lastTop = savedTop;
    lastBottom = savedBottom;
    lastSlanted = savedSlant;
}

void qEqGroup::gatherInk(qEqWriter& w) {
    qEqInkBox* ink = w.inkBox;
    if (!ink) return;
    // A template may place an operand past its own extent (a limit tucked
    // under the left of an integral sign).
    ink->add(bounds.left, bounds.top, bounds.right, bounds.bottom);
    if (templatePos >= 0 && w.templates) {
        // The variant as the measure left it (an array that failed marks
        // itself there).
        const int code = w.classAt(templatePos) - eqclass::firstTemplate;
        const int variant = static_cast<std::int8_t>(w.byteAt(templatePos));
        w.templates->draw(code, variant, this, w, level(), baseline);
    }
    for (qEqGroup* c = firstChild; c; c = c->next) c->gatherInk(w);
}

namespace {

// Where one character's cell goes: its font selected, its nudges in device
// units and its cell's top (baseline less the ascent).
struct CharPlace {
    kit::TextMetrics metrics;
    int nx = 0, ny = 0, top = 0;
};

bool placeChar(qEqWriter& w, int level, int baseline, const qEqCharInfo& info, CharPlace& place) {
    if (!w.drawDisplay || !w.measureDisplay) return false;
    w.selectFontFor(level, info);
    place.metrics = w.measureDisplay->textMetrics();
    place.nx = w.nudgeToDevice(info.nudgeX);
    place.ny = w.nudgeToDevice(info.nudgeY);
    place.top = baseline - place.metrics.ascent;
    return true;
}

}  // namespace

void qEqWriter::drawSymbol(int level, int baseline, int& x, qEqCharInfo& info) {
    CharPlace p;
    if (!placeChar(*this, level, baseline, info, p)) return;
    if (info.character >= 32) {
        const char byte = static_cast<char>(info.character);
        drawDisplay->textOut(x + p.nx, p.top - p.ny, &byte, 1);
    } else {
        drawSpecial(level, baseline - p.ny, x + p.nx, p.top - p.ny, info);
    }
    // The advance is taken before the accents change the font.
    const int advance = charWidth(level, info);
    if (info.embellishments[0] != 0)
        drawEmbellishments(level, info, x + p.nx, p.top - p.ny + p.metrics.internalLeading);
    x += advance;
}

void qEqWriter::drawEmbellishedChar(int level, int baseline, int& x, qEqCharInfo& info) {
    if (info.character != 15 && info.character != 16) {
        drawSymbol(level, baseline, x, info);
        return;
    }
    // The double and triple primes, advancing as far as they were measured
    // and without accents.
    CharPlace p;
    if (!placeChar(*this, level, baseline, info, p)) return;
    drawSpecial(level, baseline - p.ny, x + p.nx, p.top - p.ny, info);
    x += charWidth(level, info);
}
