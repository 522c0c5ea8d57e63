// The special characters 14 to 26: signs composed from other glyphs (a
// double or triple prime, barred h and l, minus over plus, the ellipses,
// doubled angle signs). Each takes the room of a substitute byte; the parts
// whose place depends on ink are placed by values cached in the
// character's two ink slots when it is measured.
#include <algorithm>

#include "equation/draw/ink.h"
#include "equation/store/writer.h"
#include "kit/draw/display.h"

namespace {

// Handles composed signs in two steps that must run in order. Measuring reads the ink of the parts
// and keeps two numbers per character, whose meaning differs from sign to sign; drawing uses the
// same numbers as offsets, so the two switches must change together. Widths come from the font
// selected on the display at that moment, so the caller selects it first.
constexpr std::uint8_t kPrime = 0xA2;
constexpr std::uint8_t kDot = 0xD7;
constexpr std::uint8_t kEllipsis = 0xBC;

int widthOf(const kit::Display& d, std::uint8_t c) {
    const char byte = static_cast<char>(c);
    return d.textExtent(&byte, 1).cx;
}

void text(kit::Display& d, int x, int y, std::uint8_t c) {
    const char byte = static_cast<char>(c);
    d.textOut(x, y, &byte, 1);
}

}  // namespace

// Codes 17, 18, 19 and 22 also draw the byte given here; 14, 20, 21 and 23 to 26 take only its
// width and draw other glyphs.
std::uint8_t qEqWriter::substituteOf(std::uint8_t special) {
    switch (special) {
    case 14: return 'x';
    case 15:
    case 16: return kPrime;
    case 17: return 'h';
    case 18: return 'l';
    case 19: return '+';
    case 20: return 92;
    case 21: return '0';
    case 22:
    case 23:
    case 24: return kEllipsis;
    case 25:
    case 26: return 92;
    default: return special;
    }
}

int qEqWriter::charWidth(int level, const qEqCharInfo& info) {
    if (!measureDisplay) return 0;
    const std::uint8_t c = info.character;
    // Primes are spaced by ink, with the same step as in drawSpecial. An ink box from 1 to 5 gives
    // w = 4 and a step of 6, so two primes take 2 * 6 + 1 = 13 and three take 19.
    if (c == 15 || c == 16) {
        qEqRect prime;
        glyphBox(kPrime, level, prime);
        const int w = prime.right - prime.left;
        return (c == 15 ? 2 : 3) * (w + std::max(1, w / 2)) + prime.left;
    }
    return widthOf(*measureDisplay, substituteOf(c));
}

// Fills the two ink slots of a composed sign from the ink of its parts,
// when they are empty or every layout measures again.
void qEqWriter::measureSpecialSymbol(int level, qEqCharInfo& info) {
    // Zero marks an empty slot, so a sign whose ink top really is 0 is scanned at each call.
    if (info.inkTop != 0 && !remeasure) return;
    int top = 0, centre = 0;
    qEqRect r;
    switch (info.character) {
    case 17:
    case 18:
        if (!ink || !measureDisplay || !ink->charInk(*this, substituteOf(info.character), top, centre)) return;
        break;
    case 19: {
        // The plus sign's ink top and the minus sign's ink bottom.
        qEqRect minus;
        if (!ink || !ink->openBitmap(*this, widthOf(*measureDisplay, '+'), measureDisplay->textMetrics().height)) {
            if (!inkRect('+', r, 20) || !inkRect('-', minus, 50)) return;
        } else {
            // Both scans run before either result is tested, so that the shared bitmap is closed
            // on failure too.
            const bool plus = inkRect('+', r, 20), min = inkRect('-', minus, 50);
            ink->closeBitmap();
            if (!plus || !min) return;
        }
        top = r.top;
        centre = minus.bottom;
        break;
    }
    case 20:
        if (!inkRect(kDot, r, 40)) return;
        // The ink's bottom is kept because drawSpecial stands the lowest dot on the baseline; the
        // cases below keep the ink's middle, which goes on the axis.
        top = r.bottom;
        centre = (r.left + r.right) / 2;
        break;
    case 21:
    case 23:
    case 24:
        if (!inkRect(kDot, r, 40)) return;
        top = (r.top + r.bottom) / 2;
        centre = (r.left + r.right) / 2;
        break;
    case 22:
        if (!inkRect(kEllipsis, r, 40)) return;
        top = (r.top + r.bottom) / 2;
        break;
    default: return;
    }
    (void)level;
    // The slots hold shorts, hence the clamp; info is then read back from them so that it agrees
    // with what is stored.
    inkTops.setRange(info.position, static_cast<short>(std::clamp(top, -32767, 32767)), 1);
    inkCentres.setRange(info.position, static_cast<short>(std::clamp(centre, -32767, 32767)), 1);
    info.inkTop = inkTops.valueAt(info.position);
    info.inkCentre = inkCentres.valueAt(info.position);
}

void qEqWriter::measureSpecial(int level, int x, qEqCharInfo& info, qEqRect& r) {
    if (!measureDisplay) return;
    const kit::TextMetrics m = measureDisplay->textMetrics();
    measureSpecialSymbol(level, info);
    const std::int64_t right = std::int64_t{x} + charWidth(level, info);
    // Heights count downwards from the baseline: ascent 20, internal leading 4 and descent 5 give
    // a top of -16 and a bottom of 5.
    r = qEqRect{x, m.internalLeading - m.ascent, static_cast<std::int32_t>(std::min<std::int64_t>(right, INT32_MAX)),
                m.descent};
    measureEmbellishments(level, info, r);
}

void qEqWriter::drawSpecial(int level, int baseline, int x, int top, const qEqCharInfo& info) {
    kit::Display* d = drawDisplay;
    if (!d) return;
    const kit::TextMetrics m = d->textMetrics();
    const std::uint8_t sub = substituteOf(info.character);
    const int w = widthOf(*d, sub);
    const int axis = axisAt(level);
    const kit::Color colour = d->textColor();
    switch (info.character) {
    case 14: text(*d, x + (w - widthOf(*d, ',')) / 8, top, ','); break;
    case 15:
    case 16: {
        // The double and triple primes: the prime glyph repeated at steps of
        // its ink width and a half.
        qEqRect prime;
        glyphBox(kPrime, level, prime);
        const int pw = prime.right - prime.left;
        const int step = pw + std::max(1, pw / 2);
        for (int k = 0; k < (info.character == 15 ? 2 : 3); ++k) text(*d, x + k * step, top, kPrime);
        break;
    }
    case 17:
    case 18: {
        text(*d, x, top, sub);
        const int p = scaled(level, layout.barPen);
        // inkTop was stored less the internal leading, so the leading is added back before going p
        // below the ink.
        int row = top + m.internalLeading + info.inkTop + p;
        const int length = 2 * w / 3;
        int start, end;
        if (info.character == 17) {
            start = x + info.inkCentre - length / 2;
            end = start + length;
        } else {
            row += p / 3;
            // With w = 24 the length is 16 and shorter is 14: the bar runs from 6 left of the ink
            // centre to 8 right of it, where character 17 gets 8 on both sides.
            const int shorter = length - length / 8;
            start = x + info.inkCentre - shorter / 2 + shorter / 8;
            end = start + shorter;
        }
        d->pushPen(kit::Pen::solid(colour, std::max(1, p / 3)));
        d->moveTo(start, row);
        d->lineTo(end, row);
        d->popPen();
        break;
    }
    case 19: {
        text(*d, x, top, '+');
        int g = scaled(level, layout.signGap);
        if (g <= 1) ++g;
        // Puts the minus sign's ink bottom g above the plus sign's ink top: with ink top 10, ink
        // bottom 14 and g = 2 the minus cell starts at top - 6 and its ink ends at top + 8.
        text(*d, x, top - g + info.inkTop - info.inkCentre, '-');
        break;
    }
    case 20: {
        int q = w / 2;
        // An even q halves exactly, so the upper dots lie evenly about the lower one: w = 22 gives
        // q = 10 and centres at x + 5, x + 10 and x + 15.
        if (q % 2 != 0) --q;
        const int cellTop = baseline - info.inkTop;
        text(*d, x + q - info.inkCentre, cellTop, kDot);
        text(*d, x + q / 2 - info.inkCentre, cellTop - q, kDot);
        text(*d, x + q + q / 2 - info.inkCentre, cellTop - q, kDot);
        break;
    }
    case 21:
    case 23:
    case 24: {
        const int cx = x + w / 2 - info.inkCentre;
        const int cy = baseline + axis - info.inkTop;
        text(*d, cx, cy, kDot);
        int dx1 = 0, dy1 = 0, dx2 = 0, dy2 = 0;
        if (info.character == 21) {
            const int dd = widthOf(*d, kEllipsis) / 4;
            dy1 = dd;
            dy2 = -dd;
        } else {
            const int dd = (w / 2) / 2;
            // Display y grows downwards, so 23 falls from left to right and 24 rises.
            const int sign = info.character == 23 ? 1 : -1;
            dx1 = sign * dd;
            dy1 = dd;
            dx2 = -sign * dd;
            dy2 = -dd;
        }
        text(*d, cx + dx1, cy + dy1, kDot);
        text(*d, cx + dx2, cy + dy2, kDot);
        break;
    }
    case 22: text(*d, x, baseline + axis - info.inkTop, sub); break;
    case 25:
    case 26: {
        const std::uint8_t sign = info.character == 25 ? '<' : '>';
        text(*d, x, top, sign);
        text(*d, x + w - widthOf(*d, sign), top, sign);
        break;
    }
    default: break;
    }
}
