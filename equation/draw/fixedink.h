// A test double of the ink (documented, so layout numbers can be worked out
// by hand): every glyph's ink is a box given in percent of the font's em E
// (ascent + descent - internal leading of the measuring display's current
// font), x from the cell's left, y from the baseline (negative up). Each
// percent becomes v * E / 100, truncated toward zero; the cell's top is the
// baseline - ascent, so a box top t lies at ascent + t * E / 100 from it.
//
//   byte(s)                          left  top  right bottom
//   default (other bytes above 32)      5  -50     45      0
//   A-Z 0-9 b d f h k l t              5  -70     45      0
//   g j p q y                           5  -50     45     20
//   '-' (minus, axis)                   5  -30     45    -25
//   '+'                                 5  -50     45     -5
//   ','                                20   -5     30     15
//   0xD5 0xE5 0xF2 (big operators)      5  -80     45     20
//   0x88 (circumflex)                  10  -75     40    -60
//   0x98 (tilde)                       10  -70     40    -62
//   0xB7 (middle dot)                  20  -35     30    -25
//   0xA2 (prime)                       10  -75     25    -50
//   0xD7 (dot operator)                20  -30     30    -20
//   0xBC (ellipsis)                     5  -10     45      0
//   32 and below                       no ink
//
// The right and bottom of a box are its last inked column and row. charInk
// answers as the sampled scan would over such a box: inkTop = box top from
// the cell top - internal leading; on the row below it the ink runs from
// left to right, and the centre is (left + right) / 2 when right - left is
// more than half the advance w, else (w + left + right) / 4.
// failBitmaps makes every call answer false, as when no bitmap can be made.
#pragma once

#include "equation/draw/ink.h"
#include "equation/store/writer.h"
#include "kit/draw/display.h"

class qEqFixedInk : public qEqInk {
public:
    struct Box {
        int left, top, right, bottom;
        bool ink = true;
    };

    static Box boxOf(std::uint8_t c) {
        switch (c) {
        case '-': return {5, -30, 45, -25};
        case '+': return {5, -50, 45, -5};
        case ',': return {20, -5, 30, 15};
        case 0xD5:
        case 0xE5:
        case 0xF2: return {5, -80, 45, 20};
        case 0x88: return {10, -75, 40, -60};
        case 0x98: return {10, -70, 40, -62};
        case 0xB7: return {20, -35, 30, -25};
        case 0xA2: return {10, -75, 25, -50};
        case 0xD7: return {20, -30, 30, -20};
        case 0xBC: return {5, -10, 45, 0};
        case 'g':
        case 'j':
        case 'p':
        case 'q':
        case 'y': return {5, -50, 45, 20};
        case 'b':
        case 'd':
        case 'f':
        case 'h':
        case 'k':
        case 'l':
        case 't': return {5, -70, 45, 0};
        default: break;
        }
        if (c <= 32) return {0, 0, 0, 0, false};
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return {5, -70, 45, 0};
        return {5, -50, 45, 0};
    }

    // The box in device units from the cell's top-left, for the measuring
    // display's current metrics.
    static bool cellBox(const kit::TextMetrics& m, std::uint8_t c, qEqRect& r) {
        const Box b = boxOf(c);
        if (!b.ink) return false;
        const int em = m.ascent + m.descent - m.internalLeading;
        r = qEqRect{b.left * em / 100, m.ascent + b.top * em / 100, b.right * em / 100, m.ascent + b.bottom * em / 100};
        return true;
    }

    bool failBitmaps = false;
    int bitmapsOpened = 0;
    int scans = 0;

    bool openBitmap(qEqWriter&, int width, int height) override {
        if (failBitmaps || !bitmapAllowed(width, height)) return false;
        ++bitmapsOpened;
        return true;
    }
    void closeBitmap() override {}
    bool charInk(qEqWriter& w, std::uint8_t c, int& inkTop, int& inkCentre) override {
        if (failBitmaps || !w.measureDisplay) return false;
        ++scans;
        const kit::TextMetrics m = w.measureDisplay->textMetrics();
        const char byte = static_cast<char>(c);
        const int width = w.measureDisplay->textExtent(&byte, 1).cx;
        qEqRect r;
        if (!cellBox(m, c, r)) {
            inkTop = 0;
            inkCentre = width / 2;
            return true;
        }
        inkTop = r.top - m.internalLeading;
        inkCentre = (r.right - r.left > width / 2) ? (r.left + r.right) / 2 : (width + r.left + r.right) / 4;
        return true;
    }
    bool inkRect(qEqWriter& w, std::uint8_t c, qEqRect& r, int) override {
        if (failBitmaps || !w.measureDisplay) return false;
        ++scans;
        r = qEqRect{};
        cellBox(w.measureDisplay->textMetrics(), c, r);
        return true;
    }
    // The boxes have no blended edges: what a glyph touches is its ink.
    bool touchedRect(qEqWriter& w, std::uint8_t c, qEqRect& r) override { return inkRect(w, c, r, 1); }
};
