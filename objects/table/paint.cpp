// The table's picture: frame, shadow, the double rules at the top and the
// bottom, the header rule, row and vertical lines, headers in label markup
// and the body cells, and the kept drawing that a window repaints from.
//
// Every length is whole device pixels computed once from millimetres at
// the owner's screen scale; lines are pens of their width, frame and
// shadow filled rectangles. Each column draws clipped to itself, so a long
// text is cut at its column's edge.
#include "objects/table/table.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "objects/label/labelfont.h"
#include "objects/label/markup.h"
#include "objects/label/number.h"
#include "objects/plot/draw/plotunits.h"
#include "objects/table/cellformat.h"
#include "objects/table/tablegeometry.h"
#include "values/value/qdata.h"
#include "values/typecodes.h"

using namespace tablegeometry;

namespace {

constexpr kit::Color kGrey = kit::rgb(128, 128, 128);
// The pen has the fill's colour, so the outline does not stand out from the inside. Both are
// popped in reverse order, which gives the caller's pen and brush back.
void filledRect(kit::Display& d, kit::Color colour, int l, int t, int r, int b) {
    d.pushPen(kit::Pen::solid(colour, 0));
    d.pushBrush(kit::Brush::solid(colour));
    d.rectangle(l, t, r, b);
    d.popBrush();
    d.popPen();
}

void line(kit::Display& d, int x0, int y0, int x1, int y1) {
    d.moveTo(x0, y0);
    d.lineTo(x1, y1);
}

// paint() asks this before isNumericType(), so that boolean vectors show words and not numbers.
bool isBoolean(int type) { return type == kTypeBool || type == kTypeBoolVector; }

// Draws a number text right-aligned at r: a star text as it is, else with
// its exponent raised. Returns the left edge.
int numberLeftOf(qDocInfo& owner, kit::Display& d, const qObjectFont& font, int r, int y, const qString& text) {
    if (!text.empty() && text[0] == '*') {
        const kit::Extent e = label::extentOf(d, text);
        d.textOut(r - e.cx, y, text.data(), static_cast<int>(text.size()));
        return r - e.cx;
    }
    // The drawn width is taken off r, so the result can serve as the right edge of whatever stands
    // to the left.
    return r - label::drawNumber(owner, d, font, r, y, 1, text);
}

}  // namespace

// The rectangle includes frame and shadow. Work goes from the outside in: background, frame,
// shadow, rules, lines, then text. The positions of the header, body and columns all derive from
// the inner rectangle iL, iT, iR, iB.
void qTable::paint(int L, int T, int R, int B, kit::Display& d) {
    if (!owner) return;
    qDocInfo& o = *owner;
    const double sx = o.pxPerMmX, sy = o.pxPerMmY;
    const kit::Color ink = plotunits::colourOf(owner, 0), paper = plotunits::colourOf(owner, 1);
    d.fillRect(kit::Rect{L, T, R, B}, d.backgroundBrush());

    const int fr = px(frameWidth(frameKind), sx);
    const double pad = inset(frameKind);
    const int sh = (tableFlags & shadow) ? px(kShadow, sx) : 0;
    // The shadow takes its strip from the right and bottom before the frame does. With L = 0, R =
    // 200, a frame of 2 and a shadow of 4, the inside runs from 2 to 194, the right frame from 194
    // to 196 and the shadow from 196 to 200.
    const int iL = L + fr, iT = T + fr, iR = R - sh - fr, iB = B - sh - fr;
    if (fr > 0) {
        filledRect(d, ink, L, T, iR + fr, iT);
        filledRect(d, ink, L, iB, iR + fr, iB + fr);
        // The side bars run between the top and bottom bars, which already cover the corners.
        filledRect(d, ink, L, iT, iL, iB);
        filledRect(d, ink, iR, iT, iR + fr, iB);
    }
    if (sh >= 1) {
        kit::Color shade = kGrey;
        // A grey shadow would merge with grey ink or paper; it then turns black, or light grey
        // when the paper is black.
        if (ink == kGrey || paper == kGrey) shade = paper == kit::rgb(0, 0, 0) ? kit::rgb(192, 192, 192) : kit::rgb(0, 0, 0);
        filledRect(d, shade, R - sh, iT + sh, R, B);
        filledRect(d, shade, iL + sh, B - sh, R, B);
        // The shadow leaves a notch at the lower left and one at the upper right. On a bitmap they
        // get the paper colour; on other displays they keep the background filled at the start.
        if (d.kind() == kit::displaykind::bitmap) {
            filledRect(d, paper, L, B - sh, iL + sh, B);
            filledRect(d, paper, R - sh, T, R, iT + sh);
        }
    }
    const int padY = px(pad, sy), padX = px(pad, sx), g = px(pad + kRuleGap, sy);

    const int lw = lineWidth(kThinRule, sx);
    d.pushPen(kit::Pen::solid(ink, lw));
    {
        const int x0 = iL + padX + (lw - half(lw)), x1 = iR - padX - (lw - half(lw));
        // The outer and inner rule at the top, then the same at the bottom. The pen's half width
        // is added to the outer top rule and taken from the inner one, so the pair stays between
        // padY and g. The extra -1 at the bottom is there because iB itself lies outside the inner
        // area.
        for (int y : {iT + padY + half(lw), iT + g - half(lw), iB - padY - 1 - half(lw), iB - g - 1 + half(lw)})
            line(d, x0, y, x1, y);
    }

    // headerUnion() fills the first columnCount entries, and the header loop below reads no
    // others.
    kit::Rect headers[kMaxColumns];
    const qPxRect u = headerUnion(headers);
    const int unionHeight = u.bottom - u.top;
    const int hg = px(kHeaderGap, sy);
    const int lw2 = lineWidth(kHeaderRule, sy);
    // Pens are replaced from here on, not pushed, so the single popPen() after the vertical lines
    // undoes them all.
    d.replacePen(kit::Pen::solid(ink, lw2));
    line(d, iL + padX + (lw2 - half(lw2)) + 1, iT + g + hg + unionHeight + half(lw2),
         iR - padX - (lw2 - half(lw2)) - 1, iT + g + hg + unionHeight + half(lw2));
    const int bodyTop = iT + g + hg + unionHeight + lw2, bodyBottom = iB - g - 1;

    const int rows = std::max<int>(1, rowCount);
    // Whole pixels per row, with the remainder left under the last row: 205 pixels for 10 rows
    // give 20 each and 5 spare. Row lines and cell texts both step by this value and so stay
    // together.
    const int rowH = (bodyBottom - bodyTop) / rows;
    const int lw3 = lineWidth(kGridLine, sy);
    if ((tableFlags & rowLines) && rows > 1) {
        d.replacePen(kit::Pen::solid(ink, lw3));
        const int x0 = iL + padX + (lw3 - half(lw3)), x1 = iR - padX - (lw3 - half(lw3));
        for (int k = 1; k < rows; ++k) line(d, x0, bodyTop + k * rowH, x1, bodyTop + k * rowH);
    }

    const bool vertical = tableFlags & verticalLines;
    const int vlw = vertical ? lineWidth(kGridLine, sx) : 0;
    if (vertical) {
        d.replacePen(kit::Pen::solid(ink, vlw));
        const int y0 = iT + g + half(vlw), y1 = bodyBottom - half(vlw);
        int x = iL + padX + (vlw - half(vlw));
        line(d, x, y0, x, y1);
        for (int c = 0; c + 1 < columnCount; ++c) {
            // The same step as at the end of the text loop below; if one of them changed alone,
            // lines and cells would drift apart.
            x += px(columnWidthMm(c), sx);
            line(d, x, y0, x, y1);
        }
        // The last line is placed from the right edge and not by adding the last column, so the
        // rounding of the single columns cannot move it off the rules' end.
        const int last = iR - padX - (vlw - half(vlw)) - 1;
        line(d, last, y0, last, y1);
    }
    d.popPen();

    // Text for a metafile is measured on the owner's target display, which stays locked meanwhile.
    // The inner block makes tableFont end before the unlock.
    kit::Display* measure = d.kind() == kit::displaykind::metafile ? o.target() : nullptr;
    if (measure == &d) measure = nullptr;
    if (measure) measure->lock();
    {
        label::LabelFont tableFont(o, 0, &d, measure);
        tableFont.select(font.spec());
        const kit::Display& metrics = measure ? *measure : d;
        const kit::TextMetrics m = metrics.textMetrics();
        const int plusWidth = label::extentOf(metrics, " + ").cx, minusWidth = label::extentOf(metrics, " - ").cx;
        const int iWidth = label::extentOf(metrics, "i").cx;
        const kit::Color oldText = d.setTextColor(plotunits::colourOf(owner, font.color));
        const int oldMode = d.setBackgroundMode(kit::bkmode::transparent);
        // Taking off u.top puts the highest header's top half a gap below the inner rule. All
        // headers share this origin, so they keep a common line.
        const int headerTop = iT + g + hg / 2 - u.top;
        // Centres one text line in the row's height; later rows add multiples of rowH.
        const int firstTop = bodyTop + (rowH - m.height - m.externalLeading) / 2;
        int x = iL + padX + vlw;
        cellformat::NumberText t;
        for (int ci = 0; ci < columnCount; ++ci) {
            const qTableCol& col = columns[ci];
            const int c = px(columnWidthMm(ci), sx);
            const int level = d.saveState();
            // The clip keeps one pixel clear of the lines on both sides: with x = 10, c = 60 and
            // vlw = 2 it runs from 11 to 67, and the next line starts at 68. Since clips
            // intersect, the state must be restored before the next column, or nothing of that
            // column would remain.
            d.intersectClipRect(x + 1, iT, x + c - vlw - 1, iB);
            if (!col.header.empty()) {
                const kit::Rect& hr = headers[ci];
                // Centres the header between the line on its left and the end of the column, and
                // corrects for a rectangle that does not start at 0. With x = 10, vlw = 2 and c =
                // 60 the middle is 39; a header from -1 to 19 is drawn at 30 and so covers 29 to
                // 49.
                label::drawMarkupText(o, d, font, 0, col.header, (x - vlw + x + c) / 2 - (hr.right - hr.left) / 2 - hr.left,
                                      headerTop);
            }
            // Signed, so a first element past the end gives a negative count and no cells: 5
            // elements from element 8 on give -3.
            const std::int64_t shown = static_cast<std::int64_t>(col.elementCount()) - firstElement;
            const qData* value = col.shownValue();
            if (shown > 0 && value) {
                const std::int64_t k = std::min<std::int64_t>(shown, std::max<int>(0, rowCount));
                const int mpx = px(col.margin * charWidth, sx);
                const int type = col.typeCode();
                for (std::int64_t r = 0; r < k; ++r) {
                    const std::uint32_t e = static_cast<std::uint32_t>(firstElement + r);
                    const int y = firstTop + static_cast<int>(r) * rowH;
                    if (isBoolean(type)) {
                        const char* text = value->getBoolAt(e) ? "True" : "False";
                        d.textOut(x + mpx, y, text, static_cast<int>(std::char_traits<char>::length(text)));
                    } else if (type == kTypeString) {
                        const qString& text = value->getStringAt(e);
                        d.textOut(x + mpx, y, text.data(), static_cast<int>(text.size()));
                    } else if (isNumericType(type)) {
                        cellformat::formatCell(value->getRealAt(e), value->getImagAt(e), col.width, col.margin,
                                               col.format, col.digits, t);
                        // A number is built from the right: the "i", the imaginary part, the sign,
                        // then the real part. Each piece moves the right edge to its own left end.
                        int right = x + c - mpx - vlw;
                        if (!t.imag.empty()) {
                            // Stars stand in place of the number and are drawn without the "i".
                            if (t.imag[0] == '*') {
                                right = numberLeftOf(o, d, font, right, y, t.imag);
                            } else {
                                d.textOut(right - iWidth, y, "i", 1);
                                right = numberLeftOf(o, d, font, right - iWidth, y, t.imag);
                            }
                        }
                        if (t.sign) {
                            const int w = t.sign == '+' ? plusWidth : minusWidth;
                            d.textOut(right - w, y, t.sign == '+' ? " + " : " - ", 3);
                            right -= w;
                        }
                        if (!t.real.empty()) numberLeftOf(o, d, font, right, y, t.real);
                    }
                }
            }
            d.restoreState(level);
            x += c;
        }
        d.setBackgroundMode(oldMode);
        d.setTextColor(oldText);
    }
    if (measure) measure->unlock();
}

void qTable::draw(int x, int y, int w, int h, int, qDrawInfo& info, int) {
    if (w <= 0 || h <= 0 || !owner) return;
    if (info.changedOnly && !isChanged()) return;
    kit::Display* target = owner->target();
    if (!target) return;
    const bool window = target->kind() == kit::displaykind::window;
    // A window can reuse a kept bitmap of the same size; printers, metafiles and other targets are
    // painted every time.
    const bool rebuild = !cacheBitmap || !window || cacheBitmap->width() != w || cacheBitmap->height() != h;
    std::unique_ptr<kit::Display> bitmapDisplay;
    if (isChanged() || rebuild) {
        if (rebuild && window) {
            delete cacheBitmap;
            cacheBitmap = newCacheBitmap(w, h);
        }
        if (cacheBitmap && window) bitmapDisplay = target->createBitmapDisplay(*cacheBitmap);
        if (bitmapDisplay) {
            bitmapDisplay->setBackgroundBrush(target->backgroundBrush());
            paint(0, 0, w, h, *bitmapDisplay);
        } else {
            // Without a bitmap the table goes straight onto the target, whose text and background
            // colours are put back afterwards.
            const kit::Color text = target->textColor(), back = target->backgroundColor();
            paint(x, y - h, x + w, y, *target);
            target->setTextColor(text);
            target->setBackgroundColor(back);
        }
        // Cleared after either way of painting, so the next call with changedOnly set returns
        // early until something is marked again.
        clearChanged();
    }
    if (window) drawSelection(bitmapDisplay.get(), info, x, y, w, h);
}
