// The reference glyphs: the ink of seven glyphs at the three size levels,
// which big operators, integrals, accents and primes are placed by, and the
// height of the mathematical axis (the middle of the minus sign's ink). They
// are scanned before every layout unless the engine holds a table for this
// display kind at this base size; the ink of ordinary characters is cached
// per character for the drawing that follows the layout.
#include <algorithm>
#include <cstring>

#include "equation/draw/ink.h"
#include "equation/engine.h"
#include "equation/store/writer.h"
#include "kit/draw/display.h"

namespace {

struct Reference {
    std::uint8_t glyph;
    int font;
    int percent;
};
// The entries in table order.
constexpr Reference kReferences[qEqSizeTables::kEntries] = {
    {0xD5, 2, 150}, {0xE5, 2, 150}, {0xF2, 2, 150}, {0x88, 0, 100}, {0x98, 0, 100}, {0xB7, 0, 100}, {0xA2, 2, 100},
};
constexpr std::uint8_t kPlain = 0xFF;

int entryOf(std::uint8_t glyph) {
    for (int e = 0; e < qEqSizeTables::kEntries; ++e)
        if (kReferences[e].glyph == glyph) return e;
    return -1;
}

}  // namespace

void qEqWriter::glyphBox(std::uint8_t glyph, int level, qEqRect& r) const {
    const int e = entryOf(glyph);
    if (e >= 0) r = sizeTables.glyphs[e][std::clamp(level, 0, 2)];
}

bool qEqWriter::inkRect(std::uint8_t glyph, qEqRect& r, int divisor) {
    return ink && measureDisplay && ink->inkRect(*this, glyph, r, divisor);
}

bool qEqWriter::glyphInk(std::uint8_t glyph, qEqRect& r) {
    if (engine) return engine->glyphInk(*this, glyph, r);
    return ink && measureDisplay && ink->touchedRect(*this, glyph, r);
}

void qEqWriter::prepareSizeTables() {
    remeasure = 1;
    sizeTables.key = static_cast<std::uint32_t>(sizeInDevice());
    if (!measureDisplay) return;
    const int kind = measureDisplay->kind();
    const bool cached = zoom == 1 && engine && (kind == kit::displaykind::window || kind == kit::displaykind::printer);
    if (cached) {
        const int loaded = kind == kit::displaykind::printer ? engine->loadPrinterSizes(*this) : engine->loadScreenSizes(*this);
        if (loaded) return;
    }
    if (!ink) return;
    // One bitmap for every scan, as large as the largest of the glyphs at
    // level 0 with room for ink past the cell.
    int wide = 0, high = 0;
    for (const Reference& ref : kReferences) {
        if (ref.glyph == 0xA2) continue;
        selectFont(0, ref.font, ref.percent, kPlain);
        const char byte = static_cast<char>(ref.glyph);
        const kit::Extent e = measureDisplay->textExtent(&byte, 1);
        wide = std::max(wide, e.cx);
        high = std::max(high, e.cy);
    }
    ink->openBitmap(*this, wide + wide / 3, high + 2);
    bool whole = true;
    for (int level = 0; level < qEqSizeTables::kLevels; ++level) {
        for (int e = 0; e < qEqSizeTables::kEntries; ++e) {
            selectFont(level, kReferences[e].font, kReferences[e].percent, kPlain);
            const int ascent = measureDisplay->textMetrics().ascent;
            qEqRect r;
            if (!ink->inkRect(*this, kReferences[e].glyph, r, 20)) {
                whole = false;
                continue;
            }
            sizeTables.glyphs[e][level] = qEqRect{r.left, r.top - ascent, r.right, r.bottom - ascent};
        }
        selectFont(level, 2, 100, kPlain);
        const int ascent = measureDisplay->textMetrics().ascent;
        qEqRect minus;
        if (ink->inkRect(*this, '-', minus, 50))
            sizeTables.axis[level] = static_cast<std::int16_t>(std::clamp((minus.top + minus.bottom) / 2 - ascent, -32767, 32767));
        else
            whole = false;
    }
    ink->closeBitmap();
    // A table with holes is not kept: the next layout scans again.
    if (cached && whole) {
        if (kind == kit::displaykind::printer)
            engine->storePrinterSizes(*this);
        else
            engine->storeScreenSizes(*this);
    }
}

void qEqWriter::measureInk(qEqCharInfo& info) {
    if (info.inkTop != 0 && !remeasure) return;
    int top = 0, centre = 0;
    if (!ink || !measureDisplay || !ink->charInk(*this, info.character, top, centre)) return;
    inkTops.setRange(info.position, static_cast<short>(std::clamp(top, -32767, 32767)), 1);
    inkCentres.setRange(info.position, static_cast<short>(std::clamp(centre, -32767, 32767)), 1);
    info.inkTop = inkTops.valueAt(info.position);
    info.inkCentre = inkCentres.valueAt(info.position);
}
