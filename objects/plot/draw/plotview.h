// What the drawing of a graph or an image reads of its object: the display
// drawn on, the owning document, the rectangles of the layout, the scales
// and how much the current call redraws. The drawing routines of plots
// (box and titles, grid lines, axes, traces, legend) work on this view, so
// graphs and images share them and each object only fills its view.
//
// Rectangles are device units (left, top, right, bottom):
//   outerRect      the box, inside the border and the shadow
//   innerRect      the lines the titles stand at
//   axesAreaRect   inside the titles: axes, tick numbers and data
//   tickLabelRect  the anchor lines of the tick numbers of the four sides
//   axisLineRect   where the axis lines stand
//   dataRect       where the axis ranges are mapped
//   plotClipRect   dataRect with right and bottom one unit further out
//   legendRect     the legend (empty when none is shown)
#pragma once

#include <cstdint>

#include "document/info/docinfo.h"
#include "kit/draw/display.h"
#include "kit/draw/geometry.h"

struct qGraphLayout;
struct qGraphTitles;
struct qGraphAxes;

struct qPlotView {
    qDocInfo* owner = nullptr;
    kit::Display* display = nullptr;
    kit::Rect outerRect, innerRect, axesAreaRect, tickLabelRect, axisLineRect, dataRect, plotClipRect, legendRect;
    // Device units per axis unit.
    long double xPixelsPerUnit = 0, yPixelsPerUnit = 0;
    int borderWidth = 0, shadowWidth = 0;
    // 0 everything is drawn, 1 the axes area, 2 the data area only.
    int redrawLevel = 0;

    // The object's records: its layout, titles, and its vertical and
    // horizontal axes.
    const qGraphLayout* layout = nullptr;
    const qGraphTitles* titles = nullptr;
    const qGraphAxes* yAxes = nullptr;
    const qGraphAxes* xAxes = nullptr;

    // An image maps its matrix in one of four orientations, each axis
    // possibly mirrored (imageFlags bit 0 horizontally, bit 1 vertically);
    // its axes are linear, its minimum ticks start on a whole step, and its
    // grid lines are filled rectangles.
    bool image = false;
    int orientation = 0;
    std::uint8_t imageFlags = 0;

    // The larger side of the object: the most any stored length may cover.
    int largerSide() const;
    // Device units per millimetre of the owner, across and down.
    double unitsPerMmX() const { return owner ? owner->pxPerMmX : 0; }
    double unitsPerMmY() const { return owner ? owner->pxPerMmY : 0; }
};

// The fields every plot object (a graph, an image) gives its view alike:
// its owner and display, its rectangles, scales, frame widths and settings.
template <class Plot>
qPlotView commonPlotView(Plot& plot) {
    auto rectOf = [](const qPxRect& r) { return kit::Rect{r.left, r.top, r.right, r.bottom}; };
    qPlotView view;
    view.owner = plot.owner;
    view.display = plot.display;
    view.outerRect = rectOf(plot.outerRect);
    view.innerRect = rectOf(plot.innerRect);
    view.axesAreaRect = rectOf(plot.axesAreaRect);
    view.tickLabelRect = rectOf(plot.tickLabelRect);
    view.axisLineRect = rectOf(plot.axisLineRect);
    view.dataRect = rectOf(plot.dataRect);
    view.plotClipRect = rectOf(plot.plotClipRect);
    view.xPixelsPerUnit = plot.xPixelsPerUnit;
    view.yPixelsPerUnit = plot.yPixelsPerUnit;
    view.borderWidth = plot.borderWidth;
    view.shadowWidth = plot.shadowWidth;
    view.redrawLevel = plot.redrawLevel;
    view.layout = &plot.layout;
    view.titles = &plot.titles;
    view.yAxes = &plot.yAxes;
    view.xAxes = &plot.xAxes;
    return view;
}
