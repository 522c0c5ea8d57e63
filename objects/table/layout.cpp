// The table's size: the "0" width and line height of its font measured on
// the owner's reference printer (the same on every machine), the columns'
// widths, the headers' height, the rows, rules and frame. The layout key
// keeps the exact scales it was made for, so a fractional screen scale
// does not lay the table out again at every extent query.
#include "objects/table/table.h"

#include <algorithm>
#include <cmath>

#include "core/runtime/saturate.h"
#include "kit/draw/display.h"
#include "kit/fonts/font.h"
#include "objects/label/markup.h"
#include "objects/table/tablegeometry.h"

namespace tablegeometry {

// Shrinks the product by 0.01 percent before rounding up, so that rounding noise above a whole
// number does not cost a pixel: 10 mm at 10 px/mm gives 99.99 and so 100, while 10.1 mm gives 101.
// The negated tests also send NaN to 0.
int px(double mm, double unitsPerMm) {
    if (!(mm > 0) || !(unitsPerMm > 0)) return 0;
    return std::clamp(truncateSaturated<int>(std::ceil(0.9999 * mm * unitsPerMm)), 0, 1 << 26);
}

}  // namespace tablegeometry

using namespace tablegeometry;

double qTable::columnWidthMm(int c) const {
    const double w = columns[c].width * charWidth;
    return (tableFlags & verticalLines) ? w + kGridLine : w;
}

// The first rectangle seeds the union, because starting from the zero rectangle would pull the
// point (0, 0) into it. Without an owner or columns the result is all zeros, and each[] stays
// unwritten.
qPxRect qTable::headerUnion(kit::Rect* each) {
    qPxRect u{};
    if (!owner) return u;
    bool any = false;
    for (int i = 0; i < columnCount; ++i) {
        const kit::Rect r = label::measureMarkupText(*owner, font, 0, columns[i].header);
        if (each) each[i] = r;
        if (!any) {
            u = {r.left, r.top, r.right, r.bottom};
            any = true;
            continue;
        }
        u.left = std::min(u.left, r.left);
        u.top = std::min(u.top, r.top);
        u.right = std::max(u.right, r.right);
        u.bottom = std::max(u.bottom, r.bottom);
    }
    return u;
}

// The character width has to be found first, since the column widths are counted in it. Both
// totals are built in millimetres and turned into printer and screen pixels at the end, so the two
// sizes come from one length.
void qTable::layout() {
    if (!owner) return;
    kit::Display* printer = owner->printer();
    const double printerX = owner->printerXScale, printerY = owner->printerYScale;
    const double screenX = owner->pxPerMmX, screenY = owner->pxPerMmY;
    int lineHeight = 0;
    charWidth = 0;
    if (printer) {
        const std::shared_ptr<const kit::Font> f = owner->createFont(font.spec(), 0, true);
        // The font is pushed only when it could be made, and the pop below has the same condition
        // to keep the printer's font stack balanced.
        if (f) printer->pushFont(f.get());
        const kit::Extent zero = printer->textExtent("0", 1);
        const kit::TextMetrics m = printer->textMetrics();
        if (f) printer->popFont();
        if (zero.cx >= 1 && printerX > 0) charWidth = zero.cx / printerX;
        lineHeight = m.height + m.externalLeading;
    }
    const double frame = frameWidth(frameKind), pad = inset(frameKind);
    double W = 0;
    if (columnCount == 0)
        W = kEmptyTableChars * charWidth;
    else
        for (int i = 0; i < columnCount; ++i) W += columns[i].width * charWidth;
    // One line precedes the first column and one follows each column: 3 columns have 4 lines.
    if (tableFlags & verticalLines) W += (columnCount + 1) * kGridLine;
    W += 2 * frame + 2 * pad;
    if (tableFlags & shadow) W += kShadow;
    widthPx = px(W, printerX);
    screenWidthPx = px(W, screenX);
    setWidth(W);

    const qPxRect u = headerUnion();
    const int unionHeight = u.bottom - u.top;
    // The headers are measured in screen pixels, so they are divided by the screen scale, whereas
    // the row height below comes from the printer's.
    const double h = unionHeight > 0 && screenY > 0 ? owner->snapToDevice(unionHeight / screenY) : 0;
    rowHeight = lineHeight > 0 && printerY > 0 ? kRowFactor * owner->snapToDevice(lineHeight / printerY) : 0;
    // A table without rows keeps the height of one; paint() uses the same minimum.
    const int rows = std::max<int>(1, rowCount);
    double H = rows * rowHeight + (2 * pad + h + kHeaderAllowance);
    if (tableFlags & rowLines) H += (rows - 1) * kGridLine;
    H += 2 * frame;
    if (tableFlags & shadow) H += kShadow;
    heightPx = px(H, printerY);
    screenHeightPx = px(H, screenY);
    setHeight(H);

    layoutDevice = owner->printerName;
    layoutResX = static_cast<std::int16_t>(printer ? printer->dpiX() : 0);
    layoutResY = static_cast<std::int16_t>(printer ? printer->dpiY() : 0);
    // Stored unrounded, so the exact comparison in layoutKeyDiffers() holds while the owner's
    // scales are unchanged.
    layoutScaleX = screenX;
    layoutScaleY = screenY;
}

bool qTable::layoutKeyDiffers() {
    if (!owner) return false;
    kit::Display* printer = owner->printer();
    const int resX = printer ? printer->dpiX() : 0, resY = printer ? printer->dpiY() : 0;
    return layoutDevice != owner->printerName || layoutResX != resX || layoutResY != resY ||
           layoutScaleX != owner->pxPerMmX || layoutScaleY != owner->pxPerMmY;
}

void qTable::computeExtent(int* w, int* ascent, int* descent, int* screenWidth, int* screenDescent) {
    if (layoutKeyDiffers()) layout();
    if (w) *w = widthPx;
    // The whole height is ascent and the descent is 0: the table stands on the baseline, which is
    // why draw() paints from y - h to y.
    if (ascent) *ascent = heightPx;
    if (descent) *descent = 0;
    if (screenWidth) *screenWidth = screenWidthPx;
    if (screenDescent) *screenDescent = 0;
}

// Returns what the last layout() left and does not check the key; a null display gets the
// printer's width.
int qTable::getWidthPx(kit::Display* d) {
    return d && d->kind() == kit::displaykind::window ? screenWidthPx : widthPx;
}

int qTable::getHeightPx(kit::Display* d) {
    return d && d->kind() == kit::displaykind::window ? screenHeightPx : heightPx;
}
