// The plot view of an image; see imageview.h.
#include "objects/image/imageview.h"

namespace {
kit::Rect rectOf(const qPxRect& r) { return {r.left, r.top, r.right, r.bottom}; }
}  // namespace

qPlotView plotViewOf(qImage& image) {
    qPlotView view;
    view.owner = image.owner;
    view.display = image.display;
    view.outerRect = rectOf(image.outerRect);
    view.innerRect = rectOf(image.innerRect);
    view.axesAreaRect = rectOf(image.axesAreaRect);
    view.tickLabelRect = rectOf(image.tickLabelRect);
    view.axisLineRect = rectOf(image.axisLineRect);
    view.dataRect = rectOf(image.dataRect);
    view.plotClipRect = rectOf(image.plotClipRect);
    view.xPixelsPerUnit = image.xPixelsPerUnit;
    view.yPixelsPerUnit = image.yPixelsPerUnit;
    view.borderWidth = image.borderWidth;
    view.shadowWidth = image.shadowWidth;
    view.redrawLevel = image.redrawLevel;
    view.layout = &image.layout;
    view.titles = &image.titles;
    view.yAxes = &image.yAxes;
    view.xAxes = &image.xAxes;
    view.image = true;
    view.orientation = image.orientationIndex();
    view.imageFlags = image.imageFlags;
    return view;
}
