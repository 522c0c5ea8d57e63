// The kept record on a display: its stored size, and a box in the document's
// colours, framed in its text colour, with the type name in the display's
// font. Object classes whose drawing is not built draw the same box.
#include "document/embed/keptobject.h"

#include "kit/draw/display.h"

namespace {

kit::Color colourOf(qDocInfo* owner, int index, kit::Color fallback) {
    if (!owner || owner->colorTable.count() <= index) return fallback;
    const qColorEntry& e = owner->colorTable.colourOf(index);
    return kit::rgb(e.red, e.green, e.blue);
}

bool isWindow(kit::Display* d) { return d && d->kind() == kit::displaykind::window; }

}  // namespace

int qKeptObject::getWidthPx(kit::Display* display) { return isWindow(display) ? screenWidthPx : layoutWidthPx; }
int qKeptObject::getHeightPx(kit::Display* display) { return isWindow(display) ? screenHeightPx : layoutHeightPx; }

void qKeptObject::draw(int x, int y, int w, int h, int, qDrawInfo& info, int) { drawObjectBox(*this, x, y, w, h, info); }

void drawObjectBox(qObject& object, int x, int y, int w, int h, qDrawInfo& info) {
    if (w < 1 || h < 1 || !info.owner) return;
    if (info.changedOnly && !object.isChanged()) return;
    kit::Display* d = info.owner->target();
    const int top = y - h;
    const kit::Color ink = colourOf(info.owner, 0, 0x000000);
    const kit::Color paper = colourOf(info.owner, 1, 0xFFFFFF);
    d->saveState();
    d->intersectClipRect(x, top, x + w, y);
    d->pushPen(kit::Pen::solid(ink));
    d->pushBrush(kit::Brush::solid(paper));
    d->rectangle(x, top, x + w, y);
    qString name;
    object.getTypeName(name);
    const kit::Extent e = d->textExtent(name);
    const int tx = x + (w - e.cx) / 2;
    const int ty = top + (h - e.cy) / 2;
    d->setBackgroundMode(kit::bkmode::transparent);
    d->setTextColor(ink);
    d->textOut(tx > x ? tx : x + 1, ty > top ? ty : top + 1, name);
    d->popBrush();
    d->popPen();
    d->restoreState();
    object.clearChanged();
    if (isWindow(d)) object.drawFrame(d, x, x + w, top, y, w, h);
}
