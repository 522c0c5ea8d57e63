// Measuring and drawing the legend; see legend.h. Both walk the listed
// traces with the same rule (a label, and a style that draws something),
// and lengths from stored millimetres are held, so a damaged record makes a
// legend no larger than a display can hold.
#include "objects/graph/legenddraw.h"

#include <algorithm>
#include <cmath>

#include "objects/plot/draw/linestyle.h"
#include "objects/graph/primitives.h"
#include "objects/graph/tracedraw.h"
#include "objects/label/labelfont.h"
#include "objects/label/markup.h"
#include "objects/plot/data/graphtrace.h"
#include "objects/plot/settings/layout.h"
#include "objects/plot/settings/legend.h"
#include "objects/plot/draw/plotunits.h"
#include "objects/plot/settings/tracestyle.h"

namespace graphdraw {

namespace {

constexpr int kLimit = 1 << 20;  // no legend length reaches further
constexpr kit::Color kGrey = kit::rgb(128, 128, 128);

// A trace that passes takes a place in both the measured box and the drawn one, so a rule changed
// for one alone would put the entries out of step with the box. A named trace whose style has only
// markers fails with plotKind 2, since bars show no markers.
bool listed(const qGraphTrace& trace, const qGraphTraceStyle& style) {
    return !trace.nameText.empty() && styleDrawsSomething(style);
}

double frameWidthMm(const qGraphLegend& legend) {
    switch (legend.frameKind) {
    case 0: return 0.1;
    case 1: return 0.5;
    case 2: return 1.0;
    default: return 0.0;
    }
}

// The lengths both routines use, for a line height L.
struct Lengths {
    int gap, sample, frame, shadow;
    // The frame uses the horizontal scale h for its top and bottom too, so it is equally thick on
    // all four sides. The sample is at least two line heights long: where 10 mm is 40 units, a
    // line height of 16 leaves 40 and one of 24 gives 48.
    Lengths(const qGraphLegend& legend, double h, int lineHeight) {
        gap = plotunits::ceilPx(1.0, h, kLimit);
        sample = std::max(plotunits::ceilPx(10.0, h, kLimit), 2 * lineHeight);
        frame = plotunits::ceilPx(frameWidthMm(legend), h, kLimit);
        shadow = (legend.flags & qGraphLegend::legendShadow) ? plotunits::ceilPx(0.5, h, kLimit) : 0;
    }
};

// The font to be measured must already be selected in d.
int lineHeightOf(const kit::Display& d) {
    const kit::TextMetrics m = d.textMetrics();
    return m.height + m.externalLeading;
}

// The magnitude is converted and the sign put back afterwards, so 2 mm and -2 mm give offsets of
// equal size.
int signedPx(float mm, double units) {
    const int px = plotunits::ceilPx(std::fabs(static_cast<double>(mm)), units, kLimit);
    return mm < 0 ? -px : px;
}

bool meets(const kit::Rect& a, const kit::Rect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void measureLegend(qGraphLegend& legend, qDocInfo* owner, const qGraphTrace* traces, const qGraphTraceStyle* styles,
                   int count) {
    if (!owner) return;
    // Missing arrays count as an empty list, so the size and the offsets are still written.
    if (!traces || !styles) count = 0;
    const bool column = legend.flags & qGraphLegend::legendColumn;
    const qObjectFontSpec font = legend.font.spec();
    // The label sizes are summed in 64 bits and held to kLimit only at the end, so many long
    // labels cannot overflow the sum.
    long long width = 0, height = 0;
    int listedCount = 0;
    for (int i = 0; i < count; ++i) {
        if (!listed(traces[i], styles[i])) continue;
        ++listedCount;
        const kit::Rect r = label::measureMarkupText(*owner, font, 0, traces[i].nameText);
        const long long tw = r.right - r.left, th = r.bottom - r.top;
        // A column is as wide as its widest label and as high as all of them; a row is the
        // reverse. Labels of 30 x 12 and 50 x 14 give 50 x 26 in a column and 80 x 14 in a row.
        if (column) width = std::max(width, tw), height += th;
        else width += tw, height = std::max(height, th);
    }
    const double h = owner->pxPerMmX, v = owner->pxPerMmY;
    // The user's offsets, also for a legend with nothing to list.
    legend.legendOffsetX = signedPx(legend.offsetX, h);
    // Device y grows downward, so a positive stored offset has to become a negative one to move
    // the legend up.
    legend.legendOffsetY = -signedPx(legend.offsetY, v);
    if (listedCount == 0) {
        legend.legendWidth = legend.legendHeight = 0;
        return;
    }
    int lineHeight = 0;
    if (kit::Display* measure = label::measuringDisplay(*owner)) {
        label::LabelFont selected(*owner, 0, measure);
        selected.select(font);
        lineHeight = lineHeightOf(*measure);
    }
    const Lengths l(legend, h, lineHeight);
    // A column needs one sample and gap beside its widest label, while a row needs them for each
    // entry. With a gap of 4, a sample of 40 and the labels above, the column comes to 94 and the
    // row to 2 + 80 + 88 = 170.
    if (column) width += l.sample + l.gap;
    else width = l.gap / 2 + width + static_cast<long long>(listedCount) * (l.sample + l.gap);
    // drawLegend starts a column's first label a quarter of a line below the frame; the rest of
    // this half line stays free under the last one.
    height += lineHeight / 2;
    width += 2 * l.frame + l.shadow;
    height += 2 * l.frame + l.shadow;
    legend.legendWidth = static_cast<std::int32_t>(std::min<long long>(width, kLimit));
    legend.legendHeight = static_cast<std::int32_t>(std::min<long long>(height, kLimit));
    if (!(legend.flags & qGraphLegend::legendInside)) {
        // Placements other than 0 and 2 are the middle.
        if (column || (legend.vertical != 0 && legend.vertical != 2)) {
            if (legend.horizontal == 0) legend.legendOffsetX -= legend.legendWidth;
            else if (legend.horizontal == 2) legend.legendOffsetX += legend.legendWidth;
        }
        if (!column || (legend.horizontal != 0 && legend.horizontal != 2)) {
            if (legend.vertical == 0) legend.legendOffsetY -= legend.legendHeight;
            else if (legend.vertical == 2) legend.legendOffsetY += legend.legendHeight;
        }
    }
}

void drawLegend(qPlotView& view, const qGraphLegend& legend, const qGraphTrace* traces,
                const qGraphTraceStyle* styles, int count) {
    if (!view.owner || !view.display || !view.layout) return;
    if (!traces || !styles) count = 0;
    const bool inside = legend.flags & qGraphLegend::legendInside;
    const kit::Rect& R = view.legendRect;
    // Level 1 counts the axes area as cleared as well as the data area; any other partial level
    // counts the data area alone.
    if (!inside && view.redrawLevel != 0) {
        const bool cleared = (view.redrawLevel == 1 && meets(R, view.axesAreaRect)) || meets(R, view.dataRect);
        if (!cleared) return;
    }
    qDocInfo& owner = *view.owner;
    kit::Display& d = *view.display;
    const double h = owner.pxPerMmX, v = owner.pxPerMmY;
    const kit::Color background =
        plotunits::colourOf(view.owner, legend.background == 1 ? view.layout->background : legend.background);
    const kit::Color frameColour = plotunits::colourOf(view.owner, legend.frameColor);

    kit::Display* measure = label::measuringDisplay(owner);
    int lineHeight = 0;
    {
        // The line height decides the sample's length, which the frame
        // needs first.
        label::LabelFont probe(owner, 0, measure);
        if (measure && probe.select(legend.font.spec())) lineHeight = lineHeightOf(*measure);
    }
    const Lengths l(legend, h, lineHeight);
    const int b = l.frame, s = l.shadow;
    // The shadow lies inside the legend rectangle, so the box itself gives up s units at its right
    // and bottom.
    const int right = R.right - s, bottom = R.bottom - s;
    // From here the pen and brush are replaced, not pushed again, so the one popPen and one
    // popBrush at the end balance the stack.
    d.pushPen(kit::Pen::solid(background, 0));
    d.pushBrush(kit::Brush::solid(background));
    d.rectangle(R.left, R.top, right, bottom);
    if (b > 0) {
        d.replacePen(kit::Pen::solid(frameColour, 0));
        d.replaceBrush(kit::Brush::solid(frameColour));
        d.rectangle(R.left, R.top, right, R.top + b);
        d.rectangle(R.left, bottom - b, right, bottom);
        d.rectangle(R.left, R.top + b, R.left + b, bottom - b);
        d.rectangle(right - b, R.top + b, right, bottom - b);
    }
    if (s > 0) {
        kit::Color shadow = kGrey;
        // A grey shadow would vanish against a grey frame or background, so it turns light grey
        // when colour index 1 resolves to 0, and black otherwise.
        if (frameColour == kGrey || plotunits::colourOf(view.owner, view.layout->background) == kGrey)
            shadow = plotunits::colourOf(view.owner, 1) == 0 ? kit::rgb(192, 192, 192) : kit::rgb(0, 0, 0);
        d.replacePen(kit::Pen::solid(shadow, 0));
        d.replaceBrush(kit::Brush::solid(shadow));
        // The strips start s units in from the top and the left, so the shadow looks like the box
        // moved by s. A box of 100 x 40 at the origin with s = 3 gets x 100-103, y 3-43 and x
        // 3-103, y 40-43.
        d.rectangle(right, R.top + s, right + s, bottom + s);
        d.rectangle(R.left + s, bottom, right + s, bottom + s);
    }

    if (measure) measure->lock();
    // Labels or samples too large for the box are cut at the frame's inner edge and do not paint
    // over the frame or the shadow.
    d.intersectClipRect(R.left + b, R.top + b, right - b, bottom - b);
    const kit::Color oldText = d.setTextColor(plotunits::colourOf(view.owner, legend.font.color));
    const int oldMode = d.setBackgroundMode(kit::bkmode::transparent);
    {
        label::LabelFont font(owner, 0, &d, measure);
        font.select(legend.font.spec());
        const int L = lineHeight;
        // M is the sample's drawn length without a gap at either end, P what a row entry takes
        // besides its label, and Rm the largest marker radius. A line height of 0 makes Rm -2; the
        // pen width is then raised to 1 and drawMarker raises the radius to 0.
        const int M = l.sample - 2 * l.gap, P = l.gap + l.sample, Rm = L / 2 - 2;
        int yMid = static_cast<int>((static_cast<long long>(R.top) + R.bottom) / 2);
        // With a gap of 4 and a sample of 40, the sample runs from 6 to 38 units inside the frame
        // and the label starts at 40.
        int Ty = R.top + b + L / 4, Sx = R.left + b + 2 + l.gap, Tx = R.left + b + l.sample;
        qGraphLineStyle::Owner dashes(qGraphLineStyle::create(kLimit));
        const bool column = legend.flags & qGraphLegend::legendColumn;
        const int backgroundIndex = view.layout->background;
        for (int i = 0; i < count; ++i) {
            const qGraphTrace& trace = traces[i];
            const qGraphTraceStyle& style = styles[i];
            if (!listed(trace, style)) continue;
            const kit::Rect m = label::measureMarkupText(owner, legend.font.spec(), 0, trace.nameText);
            const int tw = m.right - m.left, th = m.bottom - m.top;
            // In a column the sample is centred on its label, whose top moves down; in a row the
            // label is centred on the fixed middle line.
            if (column) yMid = Ty + th / 2;
            else Ty = yMid - th / 2;

            const bool bars = style.plotKind >= 2;
            const bool line = style.flags & qGraphTraceStyle::styleLine;
            int lw;
            if (bars) {
                lw = plotunits::ceilPx(0.1, v, kLimit);
            } else {
                lw = plotunits::ceilPx(style.lineWidth, v, kLimit);
                // A thick trace line is thinned to fit its sample: an M of 32 allows at most 2
                // units.
                lw = std::min({lw, Rm, M / 15});
            }
            lw = std::max(1, lw);
            if (line) {
                const int type = dashes && style.lineType > 0 ? style.lineType : 0;
                // Lines thinner than 0.25 mm take their dash lengths from 0.25 mm, so the pattern
                // does not shrink with them.
                const int unit = style.lineWidth < 0.25f ? plotunits::snap(0.25, v, kLimit) : lw;
                d.pushPen(kit::Pen::solid(plotunits::colourOf(view.owner, style.lineColor), lw));
                if (!bars) {
                    d.moveTo(Sx, yMid);
                    if (type) {
                        dashes->start(type, unit, Sx, yMid);
                        dashes->lineTo(Sx - lw + M, yMid, d);
                    } else {
                        d.lineTo(Sx - lw + M, yMid);
                    }
                }
            }
            if (bars) {
                // A hatched brush changes the display's background colour, so it is kept here and
                // given back after the bar.
                const kit::Color oldBack = d.backgroundColor();
                selectBarBrush(view, style.fillPattern, style.fillColor, backgroundIndex, style.lineColor);
                // The bar takes about the middle half of the sample: M = 32 and lw = 1 give a span
                // of 31 and q = 7, so it runs from Sx + 7 to Sx + 24.
                const int span = M - lw, q = span / 4;
                const int left = Sx + q, barRight = Sx + span - q, top = yMid - L / 4, barBottom = yMid + L / 4;
                if (style.flags & qGraphTraceStyle::styleFilled)
                    d.fillRect({left, top, barRight, barBottom + 1}, d.currentBrush());
                // One stroke draws the base line up to the bar, round its three sides and on to
                // the sample's end, leaving the bar's foot open.
                if (line) {
                    d.moveTo(Sx + lw, barBottom);
                    d.lineTo(left, barBottom);
                    d.lineTo(left, top);
                    d.lineTo(barRight, top);
                    d.lineTo(barRight, barBottom);
                    d.lineTo(Sx + span, barBottom);
                }
                d.popBrush();
                d.setBackgroundColor(oldBack);
            }
            if (line) d.popPen();
            if ((style.flags & qGraphTraceStyle::styleMarkers) && !bars) {
                MarkerTools t = selectMarkerTools(view, style.markerShape, style.markerSize, style.markerColor,
                                                  backgroundIndex, style.lineColor);
                drawMarker(view, t.pen, Sx + M / 2, yMid, t.shape, std::min(t.radius, Rm));
                d.popBrush();
            }
            label::drawMarkupText(owner, d, legend.font.spec(), 0, trace.nameText, Tx, Ty);
            if (column) {
                Ty += th;
            } else {
                // The step equals the width measureLegend counted for an entry, so the row ends
                // within the measured box.
                Tx += P + tw;
                Sx += P + tw;
            }
        }
    }
    d.popPen();
    d.popBrush();
    d.setBackgroundMode(oldMode);
    d.setTextColor(oldText);
    if (measure) measure->unlock();
}

}  // namespace graphdraw
