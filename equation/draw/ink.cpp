// Ink found by drawing: a glyph drawn black on white into a monochrome
// bitmap made from the measuring display, in that display's current font,
// then scanned. Ordinary characters are sampled at a twentieth of their
// extent through pixel reads; reference glyphs and composed signs are
// scanned whole from the bitmap's bits, word by word (bit 1 is white, so
// each word is inverted and its padding masked before the bit search). The
// glyphs of templates are drawn in colour instead, for every pixel they
// touch.
#include "equation/draw/ink.h"

#include <algorithm>
#include <bit>

#include "equation/store/writer.h"
#include "kit/draw/display.h"

int firstSetBit(const std::uint8_t* word) {
    const std::uint32_t v = (std::uint32_t{word[0]} << 24) | (std::uint32_t{word[1]} << 16) |
                            (std::uint32_t{word[2]} << 8) | word[3];
    return v == 0 ? 32 : std::countl_zero(v);
}

int lastSetBit(const std::uint8_t* word) {
    const std::uint32_t v = (std::uint32_t{word[0]} << 24) | (std::uint32_t{word[1]} << 16) |
                            (std::uint32_t{word[2]} << 8) | word[3];
    return v == 0 ? 32 : 31 - std::countr_zero(v);
}

struct qEqPixelInk::Scratch {
    kit::Bitmap bitmap;
    std::unique_ptr<kit::Display> display;
    int width = 0;
    int height = 0;
    int pad = 0;  // room around the glyph's cell on every side
};

namespace {

// A bitmap display of the measuring display's kind in its current font:
// two-colour (the glyphs' edges going to the nearer of black and white)
// unless `blended` asks for colour.
std::unique_ptr<qEqPixelInk::Scratch> makeScratch(qEqWriter& w, int width, int height, int pad = 0,
                                                  bool blended = false);

bool isInk(const kit::Display& d, int x, int y) {
    kit::Color c = 0xFFFFFF;
    if (!d.pixel(x, y, &c)) return false;  // a failed read counts as the brush
    return kit::redOf(c) == 0;
}

// Fills the bitmap white and draws the byte with its cell's top-left at
// (at, at) in the measuring display's current font.
void drawGlyph(qEqWriter& w, kit::Display& d, int width, int height, std::uint8_t c, int at = 0) {
    if (d.currentFont() != w.measureDisplay->currentFont()) d.replaceFont(w.measureDisplay->currentFont());
    d.fillRect(kit::Rect{0, 0, width, height}, kit::Brush::solid(0xFFFFFF));
    const char byte = static_cast<char>(c);
    d.textOut(at, at, &byte, 1);
}

}  // namespace


namespace {
std::unique_ptr<qEqPixelInk::Scratch> makeScratch(qEqWriter& w, int width, int height, int pad, bool blended) {
    width += 2 * pad;
    height += 2 * pad;
    if (!w.ownDisplay || !w.measureDisplay || !qEqInk::bitmapAllowed(width, height)) return nullptr;
    auto s = std::make_unique<qEqPixelInk::Scratch>();
    s->pad = pad;
    s->bitmap = blended ? kit::Bitmap(width, height, 0xFFFFFF) : kit::Bitmap::monochrome(width, height);
    if (s->bitmap.isEmpty()) return nullptr;
    s->display = w.measureDisplay->createBitmapDisplay(s->bitmap);
    if (!s->display) return nullptr;
    s->width = width;
    s->height = height;
    s->display->setBackgroundBrush(kit::Brush::solid(0xFFFFFF));
    s->display->setTextColor(0x000000);
    s->display->setBackgroundColor(0xFFFFFF);
    s->display->pushFont(w.measureDisplay->currentFont());
    return s;
}
}  // namespace

qEqPixelInk::qEqPixelInk() = default;
qEqPixelInk::~qEqPixelInk() = default;

// Glyphs of the installed faces may reach past their cells (an integral
// sign above the ascent): rectangles are scanned with half the cell's
// height of room on every side, so their ink is not cut.
static int padFor(int width, int height) { return (std::max(width, height) + 1) / 2; }

bool qEqPixelInk::openBitmap(qEqWriter& w, int width, int height) {
    open_ = makeScratch(w, width, height, padFor(width, height));
    return open_ != nullptr;
}

void qEqPixelInk::closeBitmap() { open_.reset(); }

bool qEqPixelInk::charInk(qEqWriter& w, std::uint8_t c, int& inkTop, int& inkCentre) {
    if (!w.measureDisplay) return false;
    const char byte = static_cast<char>(c);
    const kit::Extent e = w.measureDisplay->textExtent(&byte, 1);
    const kit::TextMetrics m = w.measureDisplay->textMetrics();
    const int width = e.cx, height = e.cy;
    const int wide = width + width / 2;
    std::unique_ptr<Scratch> s = makeScratch(w, wide, height);
    if (!s) return false;
    drawGlyph(w, *s->display, wide, height, c);
    const kit::Display& d = *s->display;
    sampleChar([&d](int x, int y) { return isInk(d, x, y); }, width, wide, height, m.internalLeading, inkTop,
               inkCentre);
    return true;
}

void qEqPixelInk::sampleChar(const std::function<bool(int, int)>& ink, int advance, int wide, int height,
                             int leading, int& inkTop, int& inkCentre) {
    const int rowStep = std::max(1, height / 20);
    const int columnStep = std::max(1, wide / 20);
    int top = -1;
    for (int y = std::max(0, leading); y < height && top < 0; y += rowStep)
        for (int x = 0; x < wide; x += columnStep)
            if (ink(x, y)) {
                top = y;
                break;
            }
    if (top < 0) {
        inkTop = 0;
        inkCentre = advance / 2;
        return;
    }
    inkTop = top - leading;
    const int row = top + 1;
    int left = 0;
    while (left < wide && !ink(left, row)) ++left;
    int right = wide - 1;
    while (right >= 0 && !ink(right, row)) --right;
    inkCentre = (right - left > advance / 2) ? (left + right) / 2 : (advance + left + right) / 4;
}

bool qEqPixelInk::scanRows(const kit::MonoRows& rows, qEqRect& r) {
    const std::size_t stride = kit::MonoRows::stride(rows.width);
    const int words = static_cast<int>(stride / 4);
    bool any = false;
    for (int y = 0; y < rows.height; ++y) {
        const std::uint8_t* line = rows.bits.data() + static_cast<std::size_t>(y) * stride;
        for (int k = 0; k < words; ++k) {
            std::uint8_t word[4];
            for (int b = 0; b < 4; ++b) word[b] = static_cast<std::uint8_t>(~line[k * 4 + b]);
            // The padding past the width is no ink.
            const int valid = std::min(32, rows.width - k * 32);
            if (valid < 32) {
                const std::uint32_t keep = valid <= 0 ? 0u : ~0u << (32 - valid);
                for (int b = 0; b < 4; ++b) word[b] &= static_cast<std::uint8_t>(keep >> (24 - 8 * b));
            }
            const int first = firstSetBit(word);
            if (first == 32) continue;
            const int last = lastSetBit(word);
            const int x0 = k * 32 + first, x1 = k * 32 + last;
            if (!any) {
                r = qEqRect{x0, y, x1, y};
                any = true;
            } else {
                r.left = std::min(r.left, x0);
                r.right = std::max(r.right, x1);
                r.bottom = y;
            }
        }
    }
    return any;
}

bool qEqPixelInk::inkRect(qEqWriter& w, std::uint8_t c, qEqRect& r, int divisor) {
    if (!w.measureDisplay) return false;
    Scratch* s = open_.get();
    std::unique_ptr<Scratch> own;
    if (!s) {
        const char byte = static_cast<char>(c);
        const kit::Extent e = w.measureDisplay->textExtent(&byte, 1);
        own = makeScratch(w, e.cx, e.cy, padFor(e.cx, e.cy));
        s = own.get();
    }
    if (!s) return false;
    drawGlyph(w, *s->display, s->width, s->height, c, s->pad);
    r = qEqRect{};
    const kit::MonoRows rows = s->bitmap.monochromeBits();
    if (rows.width == s->width && rows.height == s->height && !rows.bits.empty()) {
        if (scanRows(rows, r)) r = qEqRect{r.left - s->pad, r.top - s->pad, r.right - s->pad, r.bottom - s->pad};
        return true;
    }
    // Without the bits: pixels at steps of the extent / divisor.
    const int sx = std::max(1, s->width / std::max(1, divisor));
    const int sy = std::max(1, s->height / std::max(1, divisor));
    bool any = false;
    for (int y = 0; y < s->height; y += sy)
        for (int x = 0; x < s->width; x += sx) {
            if (!isInk(*s->display, x, y)) continue;
            if (!any) {
                r = qEqRect{x, y, x, y};
                any = true;
            }
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, x);
            r.top = std::min(r.top, y);
            r.bottom = std::max(r.bottom, y);
        }
    if (any) r = qEqRect{r.left - s->pad, r.top - s->pad, r.right - s->pad, r.bottom - s->pad};
    return true;
}

bool qEqPixelInk::touchedRect(qEqWriter& w, std::uint8_t c, qEqRect& r) {
    if (!w.measureDisplay) return false;
    const char byte = static_cast<char>(c);
    const kit::Extent e = w.measureDisplay->textExtent(&byte, 1);
    std::unique_ptr<Scratch> s = makeScratch(w, e.cx, e.cy, padFor(e.cx, e.cy), true);
    if (!s) return false;
    drawGlyph(w, *s->display, s->width, s->height, c, s->pad);
    r = qEqRect{};
    if (scanRows(s->bitmap.paintedBits(), r))
        r = qEqRect{r.left - s->pad, r.top - s->pad, r.right - s->pad, r.bottom - s->pad};
    return true;
}
