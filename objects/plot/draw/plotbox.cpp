// The box and the titles of plots; see plotbox.h.
#include "objects/plot/draw/plotbox.h"

#include "objects/label/labelfont.h"
#include "objects/label/markup.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/draw/plotunits.h"
#include "objects/plot/settings/titles.h"

namespace plotdraw {

namespace {

// Paints a plot's box from plain rectangles and writes its titles. The two entry points share
// nothing but the view: drawPlotBox() recolours the caller's current pen and brush through
// replaceTools() as it goes from border to shadow, and leaves them changed, while drawTitles()
// measures each title, centres it along the data rectangle and restores the text colour and
// background mode it set.
constexpr kit::Color kGrey = kit::rgb(128, 128, 128);

// Replaces the top of the pen and brush stacks instead of pushing, so there is nothing to pop
// afterwards.
void replaceTools(kit::Display& d, kit::Color colour) {
    d.replacePen(kit::Pen::solid(colour, 0));
    d.replaceBrush(kit::Brush::solid(colour));
}

}  // namespace

void drawPlotBox(qPlotView& view) {
    kit::Display& d = *view.display;
    const kit::Rect& o = view.outerRect;
    const int L = o.left, T = o.top, R = o.right, B = o.bottom;
    const int b = view.borderWidth, s = view.shadowWidth;
    d.rectangle(L, T, R, B);
    if (b > 0) {
        replaceTools(d, plotunits::colourOf(view.owner, 0));
        // The bars lie outside outerRect; the top and bottom ones include the corners and the side
        // ones fit between them. For a left and top of 10 and b = 2, the top bar starts at (8, 8)
        // and the left one at (8, 10).
        d.rectangle(L - b, T - b, R + b, T);
        d.rectangle(L - b, B, R + b, B + b);
        d.rectangle(L - b, T, L, B);
        d.rectangle(R, T, R + b, B);
    }
    if (s <= 0) return;
    const kit::Color text = plotunits::colourOf(view.owner, 0), paper = plotunits::colourOf(view.owner, 1);
    kit::Color shadow = kGrey;
    if (text == kGrey || paper == kGrey) shadow = paper == 0 ? kit::rgb(192, 192, 192) : kit::rgb(0, 0, 0);
    // The shadow starts beyond the border: with R = 110, b = 2 and s = 4, the right bar covers
    // columns 112 to 115.
    const int outerR = R + (b > 0 ? b : 0), outerB = B + (b > 0 ? b : 0);
    replaceTools(d, shadow);
    d.rectangle(outerR, T + s, outerR + s, outerB + s);
    d.rectangle(L + s, outerB, outerR + s, outerB + s);
    // The shadow bars start s units in, so these two corners are touched by no rectangle above and
    // would keep the bitmap's earlier pixels.
    if (d.kind() == kit::displaykind::bitmap) {
        const int bb = b > 0 ? b : 0;
        replaceTools(d, paper);
        d.rectangle(L - bb, outerB, L + s, outerB + s);
        d.rectangle(outerR, T - bb, outerR + s, T + s);
    }
}

void drawTitles(qPlotView& view) {
    if (!view.owner || !view.titles || !view.layout) return;
    qDocInfo& owner = *view.owner;
    kit::Display& d = *view.display;
    kit::Display* measure = label::measuringDisplay(owner);
    // Held until the end of the function; the loop leaves a title with continue, as a return there
    // would skip the unlock and the restoring of colour and mode.
    if (measure) measure->lock();
    const qObjectFontSpec font = view.layout->titleFont.spec();
    const kit::Color oldText = d.setTextColor(plotunits::colourOf(view.owner, view.layout->titleFont.color));
    const int oldMode = d.setBackgroundMode(kit::bkmode::transparent);

    const qGraphTitles& t = *view.titles;
    const kit::Rect& data = view.dataRect;
    const kit::Rect& at = view.innerRect;
    const int W = data.width(), H = data.height();
    enum { left = qGraphTitles::left, bottom = qGraphTitles::bottom, right = qGraphTitles::right, top = qGraphTitles::top };
    static constexpr int kOrder[] = {left, right, bottom, top};
    static constexpr std::uint8_t kShown[] = {qGraphTitles::leftShown, qGraphTitles::bottomShown,
                                              qGraphTitles::rightShown, qGraphTitles::topShown};
    for (int which : kOrder) {
        if (!(t.flags & kShown[which]) || t.text[which].empty()) continue;
        int escapement = 0;
        if (which == left && !(t.flags & qGraphTitles::leftHorizontal)) escapement = 900;
        if (which == right && !(t.flags & qGraphTitles::rightHorizontal)) escapement = 2700;
        const kit::Rect m = label::measureMarkupText(owner, font, escapement, t.text[which]);
        // Four equal edges mean that the text measured as nothing, so there is nothing to place.
        if (m.left == m.top && m.top == m.right && m.right == m.bottom) continue;
        int x = 0, y = 0;
        switch (which) {
        case left:
            // The measured width runs along the vertical axis here. With data from 100 to 300 and
            // a width of 80, y = 300 - (200 - 80) / 2 = 240, and the title runs upward to 160,
            // centred on 200. The right title starts from the top and runs down.
            if (escapement) x = at.left - m.top, y = data.bottom - (H - m.right + m.left) / 2;
            else x = at.left, y = data.top + (H - m.bottom + m.top) / 2 + m.top;
            break;
        case right:
            if (escapement) x = at.right + m.top, y = data.top + (H - m.right + m.left) / 2;
            else x = at.right - m.right + m.left, y = data.top + (H - m.bottom + m.top) / 2 + m.top;
            break;
        case bottom: x = data.left + (W - m.right + m.left) / 2, y = at.bottom - m.bottom; break;
        case top: x = data.left + (W - m.right + m.left) / 2, y = at.top - m.top; break;
        }
        label::drawMarkupText(owner, d, font, escapement, t.text[which], x, y);
    }
    d.setBackgroundMode(oldMode);
    d.setTextColor(oldText);
    if (measure) measure->unlock();
}

}  // namespace plotdraw
