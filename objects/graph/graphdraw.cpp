// A graph on a display. On a window the graph is drawn into a bitmap it
// keeps, and the window only ever receives copies of it: an unchanged graph
// costs one copy, a data change on fixed axes redraws the data area of the
// kept bitmap, a change of an automatic axis the axes area, and only a new
// size redraws everything. Printers and metafiles get the whole graph drawn
// directly at its place, with the legend measured for their fonts and put
// back afterwards, since the next window paint relies on it.
//
// The order is fixed, later items over earlier ones: background or box,
// grid lines, traces (clipped to the data area), titles and axes (clipped
// to the box), legend.
#include <algorithm>
#include <cmath>
#include <memory>

#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "objects/graph/graph.h"
#include "objects/graph/graphview.h"
#include "objects/graph/layoutunits.h"
#include "objects/graph/legenddraw.h"
#include "objects/graph/tracedraw.h"
#include "objects/plot/draw/plotaxes.h"
#include "objects/plot/draw/plotbox.h"
#include "objects/plot/draw/plotgrid.h"
#include "objects/plot/draw/plotunits.h"

namespace {

bool emptyRect(const qPxRect& r) { return r.right <= r.left || r.bottom <= r.top; }

void moveRect(qPxRect& r, std::int64_t dx, std::int64_t dy) {
    using graphlayout::coord;
    r = {coord(r.left + dx), coord(r.top + dy), coord(r.right + dx), coord(r.bottom + dy)};
}

}  // namespace

void qGraph::draw(int x, int y, int w, int h, int, qDrawInfo& info, int) {
    if (w <= 0 || h <= 0 || !info.owner) return;
    if (!owner) owner = info.owner;
    kit::Display* target = owner->target();
    if (!target) return;
    const bool window = target->kind() == kit::displaykind::window;

    // What changed since the last drawing.
    bool sizeChanged = false, widthChanged = false, heightChanged = false;
    if (!info.changedOnly) {
        sizeChanged = !cacheBitmap || !window || cacheBitmap->width() != w || cacheBitmap->height() != h;
        const std::int64_t f = 2 * std::int64_t{borderWidth} + shadowWidth;
        widthChanged = graphlayout::widthOf(outerRect) != w - f;
        heightChanged = graphlayout::heightOf(outerRect) != h - f;
    } else if (!isChanged()) {
        return;
    }
    // A drawing elsewhere moved the frame: the window's picture is laid out
    // and drawn whole again, changed or not.
    if (window && framedElsewhere) sizeChanged = true;

    std::unique_ptr<kit::Display> bitmapDisplay;
    if (isChanged() || sizeChanged || widthChanged || heightChanged) {
        const bool scaleYDue = heightChanged || ((graphFlags & yChanged) && (yAxes.scale.flags & qGraphScale::scaleAutomatic));
        const bool scaleXDue = widthChanged || ((graphFlags & xChanged) && (xAxes.scale.flags & qGraphScale::scaleAutomatic));
        graphFlags &= ~(yChanged | xChanged);
        bool relayout = scaleYDue || scaleXDue || widthChanged || heightChanged;

        if (window && sizeChanged) {
            delete cacheBitmap;
            cacheBitmap = plotunits::newCacheBitmap(w, h);
        }

        bool legendSaved = false;
        std::int32_t savedLegend[4] = {};
        if (window && cacheBitmap) bitmapDisplay = target->createBitmapDisplay(*cacheBitmap);
        if (bitmapDisplay) {
            display = bitmapDisplay.get();
            if (sizeChanged) relayout = true;
            if (relayout) setFrame(0, 0, w, h);
        } else {
            display = target;
            if (!window) {
                // Texts are measured for the device drawn on; the window's
                // measures come back at the end.
                savedLegend[0] = legend.legendOffsetX, savedLegend[1] = legend.legendOffsetY;
                savedLegend[2] = legend.legendWidth, savedLegend[3] = legend.legendHeight;
                legendSaved = true;
                remeasureLegend();
            }
            if (relayout) {
                setFrame(x, y - h, x + w, y);
            } else {
                const std::int64_t dx = std::int64_t{x} + borderWidth - outerRect.left;
                const std::int64_t dy = std::int64_t{y} - h + borderWidth - outerRect.top;
                for (qPxRect* r : {&outerRect, &innerRect, &axesAreaRect, &tickLabelRect, &axisLineRect, &dataRect,
                                   &plotClipRect, &legendRect})
                    moveRect(*r, dx, dy);
            }
        }

        const bool anySize = sizeChanged || widthChanged || heightChanged;
        redrawLevel = anySize ? 0 : (scaleYDue || scaleXDue) ? 1 : 2;
        if (relayout) {
            if (redrawLevel == 0) layoutFrame();
            if (scaleYDue) scaleY();
            if (scaleXDue) scaleX();
            layoutPlot();
            if (emptyRect(axesAreaRect)) axesAreaRect = outerRect;
            if (emptyRect(dataRect)) dataRect = axesAreaRect;
            if (emptyRect(plotClipRect)) plotClipRect = dataRect;
        }

        kit::Display& d = *display;
        // Drawing straight onto the owner's display: everything it is
        // handed comes back, and nothing lands outside the box.
        const bool direct = !bitmapDisplay;
        const kit::Color keptText = d.textColor(), keptBack = d.backgroundColor();
        const int outerLevel = direct ? d.saveState() : 0;
        if (direct) d.intersectClipRect(x, y - h, x + w, y);
        const kit::Color g = plotunits::colourOf(owner, layout.background);
        d.pushPen(kit::Pen::solid(g, 0));
        const kit::Brush background = kit::Brush::solid(g);
        d.pushBrush(background);
        d.setBackgroundColor(g);

        qPlotView view = plotViewOf(*this);
        const qPxRect& a = axesAreaRect;
        if (redrawLevel == 2) {
            d.fillRect({plotClipRect.left, plotClipRect.top, plotClipRect.right, plotClipRect.bottom}, background);
        } else if (redrawLevel == 1) {
            const int above = graphlayout::units(graphlayout::unitsY(*this), 0.5L);
            d.fillRect({a.left, graphlayout::coord(std::int64_t{a.top} - above), graphlayout::coord(a.right + 1LL),
                        graphlayout::coord(a.bottom + 1LL)},
                       background);
        } else {
            plotdraw::drawPlotBox(view);
        }
        if (xPixelsPerUnit > 0 && yPixelsPerUnit > 0) {
            d.saveState();
            d.intersectClipRect(plotClipRect.left, plotClipRect.top, plotClipRect.right, plotClipRect.bottom);
            plotdraw::drawHorizontalAxisGrid(view);
            plotdraw::drawVerticalAxisGrid(view);
            graphdraw::drawTraces(view, traces, styles, traceCount);
            d.restoreState();
            d.saveState();
            d.intersectClipRect(outerRect.left, outerRect.top, outerRect.right, outerRect.bottom);
            if (redrawLevel == 0) plotdraw::drawTitles(view);
            plotdraw::drawAxes(view);
            if (legendRect.left < legendRect.right) {
                if (!(legend.flags & qGraphLegend::legendInside)) {
                    d.restoreState();
                    d.saveState();
                }
                d.intersectClipRect(legendRect.left, legendRect.top, legendRect.right, legendRect.bottom);
                graphdraw::drawLegend(view, legend, traces, styles, traceCount);
            }
            d.restoreState();
        }

        if (legendSaved) {
            legend.legendOffsetX = savedLegend[0], legend.legendOffsetY = savedLegend[1];
            legend.legendWidth = savedLegend[2], legend.legendHeight = savedLegend[3];
        }
        d.popPen();
        d.popBrush();
        d.setTextColor(keptText);
        d.setBackgroundColor(keptBack);
        if (direct) d.restoreState(outerLevel);
        framedElsewhere = !window;
        clearChanged();
    }
    display = nullptr;
    if (window) drawSelection(bitmapDisplay.get(), info, x, y, w, h);
}
