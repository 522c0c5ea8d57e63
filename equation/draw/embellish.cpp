// Embellishments: up to four accents, dots, bars and arrows stacked over a
// character, codes 1 to 8. Each is sized by its reference glyph at the
// character's level and centred on the character's ink (the cached accent
// centre), the stack starting a gap above the ink's top.
#include <algorithm>

#include "equation/store/writer.h"
#include "kit/draw/display.h"

namespace {

// The reference glyph whose ink sizes a code; 0 for no code.
std::uint8_t glyphOf(int code) {
    // Codes 3 to 5 repeat one glyph, while 6 to 8 borrow the glyph of code 2 for its size only and
    // are drawn as shapes.
    switch (code) {
    case 1: return 0x88;
    case 2: return 0x98;
    case 3:
    case 4:
    case 5: return 0xB7;
    case 6:
    case 7:
    case 8: return 0x98;
    default: return 0;
    }
}

}  // namespace

// Raises only the top of r, and only by what the stack lacks: with a gap of 2, two accents 5 high
// need 14, so an inkTop of 10 moves r.top up by 4.
void qEqWriter::measureEmbellishments(int level, qEqCharInfo& info, qEqRect& r) {
    if (info.embellishments[0] == 0) return;
    // Codes below 32 keep the inkTop already in info.
    if (info.character >= 32) measureInk(info);
    const std::int64_t gap = scaled(level, layout.embellishmentGap);
    std::int64_t sum = 0;
    for (std::uint8_t code : info.embellishments) {
        const std::uint8_t glyph = glyphOf(code);
        // The first code without a glyph ends the stack, here and in the drawing alike.
        if (!glyph) break;
        qEqRect box;
        glyphBox(glyph, level, box);
        sum += std::int64_t{box.bottom} - box.top + gap;
    }
    // The 64-bit difference is clamped before it is narrowed, so extreme values cannot wrap.
    if (sum > info.inkTop)
        r.top = static_cast<std::int32_t>(std::clamp<std::int64_t>(r.top - (sum - info.inkTop), INT32_MIN, INT32_MAX));
}

// Relies on the inkTop and inkCentre already in info; y is the cell's top plus the internal
// leading, from which inkTop counts.
void qEqWriter::drawEmbellishments(int level, const qEqCharInfo& info, int x, int y) {
    kit::Display* d = drawDisplay;
    if (!d || info.embellishments[0] == 0) return;
    selectFont(level, 0, 100, 0xFF);
    // Read after selectFont, since the reference font's ascent places the glyphs.
    const int ascent = d->textMetrics().ascent;
    const int gap = scaled(level, layout.embellishmentGap);
    const int c = x + info.inkCentre;
    int s = y + info.inkTop - gap;
    const kit::Color colour = d->textColor();
    d->pushPen(kit::Pen::solid(colour, 0));
    d->pushBrush(kit::Brush::solid(colour));
    for (std::uint8_t code : info.embellishments) {
        const std::uint8_t glyph = glyphOf(code);
        if (!glyph) break;
        qEqRect box;
        glyphBox(glyph, level, box);
        const int l = box.left, b = box.bottom;
        const int w = box.right - box.left, h = box.bottom - box.top;
        const char byte = static_cast<char>(glyph);
        // Puts the bottom of the glyph's box, which is relative to the baseline, on s.
        const int top = s - b - ascent;
        switch (code) {
        case 1:
        case 2:
        case 3: d->textOut(c - (l + w / 2), top, &byte, 1); break;
        case 4: {
            // With w = 4 the dots span c - 7 to c - 3 and c + 3 to c + 7.
            const int first = c - (l + 7 * w / 4);
            d->textOut(first, top, &byte, 1);
            d->textOut(first + 5 * w / 2, top, &byte, 1);
            break;
        }
        case 5: {
            const int first = c - (l + 5 * w / 2);
            d->textOut(first, top, &byte, 1);
            d->textOut(first + 2 * w, top, &byte, 1);
            d->textOut(first + 4 * w, top, &byte, 1);
            break;
        }
        case 6: {
            const int wide = 5 * w / 4;
            const int k = std::max(1, 2 * h / 3);
            d->rectangle(c - wide / 2, s - k, c - wide / 2 + wide, s);
            break;
        }
        default: {  // 7 and 8, the arrows
            int k = 2 * h / 3;
            // An odd thickness gives the shaft a middle row for the tip: h = 6 gives 4, then 3.
            if (k % 2 == 0) --k;
            k = std::max(1, k);
            const int x0 = c - 5 * w / 8;
            const int bar = 3 * w / 4;
            const int start = code == 7 ? x0 : x0 + w / 2;
            d->rectangle(start, s - k, start + bar, s);
            const int half = std::max(1, h / 2);
            const int base = code == 7 ? start + bar : start - 1;
            const int tip = code == 7 ? base + w / 2 : base - w / 2;
            const kit::Point head[3] = {{base, s - k - half}, {base, s + half - 1}, {tip, (s - k + s) / 2}};
            d->polygon(head, 3);
            break;
        }
        }
        // The same step as in measureEmbellishments, so the stack fits the room made there.
        s -= h + gap;
    }
    d->popBrush();
    d->popPen();
}
