// An image on a display. On a window the image is drawn into a bitmap it
// keeps, and the window only ever receives copies of it: an unchanged image
// costs one copy, a change of data redraws the raster, grid and axes of the
// kept bitmap, and only a new size or frame redraws everything. Printers
// and metafiles get the image drawn directly at its place. On those, and
// on a window at another scale than the one the image was laid out for
// (the whole-page view, which still draws into the kept bitmap), the raster
// and cell size are scaled to the device for the call, the raster
// resampled, and both put back on every way out.
//
// The order is fixed, later items over earlier ones: box or background,
// raster, grid lines (clipped to the data area), titles (to the box), axes
// (to the axes' area).
#include <cmath>
#include <memory>

#include "core/runtime/saturate.h"
#include "kit/draw/bitmap.h"
#include "kit/draw/display.h"
#include "objects/graph/layoutunits.h"
#include "objects/image/image.h"
#include "objects/image/imageview.h"
#include "objects/image/matrix.h"
#include "objects/plot/draw/plotaxes.h"
#include "objects/plot/draw/plotbox.h"
#include "objects/plot/draw/plotgrid.h"
#include "objects/plot/draw/plotunits.h"

namespace {

// What a scaled drawing changes for the call, put back when it ends: the
// raster, the cell size and the object's size.
class ScaledForDevice {
public:
    explicit ScaledForDevice(qImage& image)
        : image_(image), w_(image.rasterWidth), h_(image.rasterHeight), zoomFactor_(image.zoomFactor),
          width_(image.width), height_(image.height) {}
    ~ScaledForDevice() {
        if (!active_) return;
        image_.rasterWidth = w_;
        image_.rasterHeight = h_;
        image_.zoomFactor = zoomFactor_;
        image_.width = width_;
        image_.height = height_;
    }
    ScaledForDevice(const ScaledForDevice&) = delete;
    ScaledForDevice& operator=(const ScaledForDevice&) = delete;

    void apply(double ratio) {
        active_ = true;
        auto scaled = [ratio](std::int32_t v) {
            return truncateSaturated<std::int32_t>(std::floor(static_cast<long double>(v) * ratio + 0.5L));
        };
        image_.rasterWidth = scaled(image_.drawnRasterWidth());
        image_.rasterHeight = scaled(image_.drawnRasterHeight());
        const std::int16_t z = image_.zoom;
        if (z > 0) image_.zoomFactor = z * ratio;
        else if (z < 0) image_.zoomFactor = ratio / -static_cast<double>(z);
        image_.updateLayout(false);
    }

private:
    qImage& image_;
    std::int32_t w_, h_;
    double zoomFactor_, width_, height_;
    bool active_ = false;
};

void moveRect(qPxRect& r, std::int64_t dx, std::int64_t dy) {
    using graphlayout::coord;
    r = {coord(r.left + dx), coord(r.top + dy), coord(r.right + dx), coord(r.bottom + dy)};
}

}  // namespace

void qImage::draw(int x, int y, int w, int h, int, qDrawInfo& info, int) {
    if (info.changedOnly && !isChanged()) return;
    if (w <= 0 || h <= 0 || !info.owner) return;
    if (!owner) owner = info.owner;
    kit::Display* target = owner->target();
    if (!target) return;
    const bool window = plotunits::isScreen(target);

    ScaledForDevice scaled(*this);
    if (!(window && owner->pxPerMmY == owner->deviceYScale))
        scaled.apply(owner->deviceYScale > 0 ? owner->pxPerMmY / owner->deviceYScale : 1.0);

    bool remake = false, frameChanged = false;
    if (!info.changedOnly) {
        remake = !cacheBitmap || !window || cacheBitmap->width() != w || cacheBitmap->height() != h;
        const std::int64_t inner = 2 * std::int64_t{borderWidth} + shadowWidth;
        frameChanged = graphlayout::widthOf(outerRect) != w - inner || graphlayout::heightOf(outerRect) != h - inner;
    }
    // A drawing elsewhere moved the frame: the window's picture is laid out
    // and drawn whole again, changed or not.
    if (window && framedElsewhere) remake = true;

    std::unique_ptr<kit::Display> bitmapDisplay;
    if (isChanged() || remake || frameChanged) {
        bool relayout = (changedParts & (xPart | yPart)) || frameChanged;
        if (remake && window) {
            delete cacheBitmap;
            cacheBitmap = plotunits::newCacheBitmap(w, h);
        }
        if (cacheBitmap && window) bitmapDisplay = target->createBitmapDisplay(*cacheBitmap);
        if (bitmapDisplay && remake) relayout = true;
        display = bitmapDisplay ? bitmapDisplay.get() : target;
        redrawLevel = !remake && !relayout ? 2 : 0;
        if (relayout && window) {
            if (changedParts & xPart) scaleX();
            if (changedParts & yPart) scaleY();
            if (!info.changedOnly || framedElsewhere) updateLayout(false);
            else updatePixelScales();
        }

        kit::Display& d = *display;
        const bool direct = !bitmapDisplay;
        const kit::Color keptText = d.textColor(), keptBack = d.backgroundColor();
        const int outerLevel = direct ? d.saveState() : 0;
        if (direct) {
            const std::int64_t dx = std::int64_t{borderWidth} - outerRect.left + x;
            const std::int64_t dy = std::int64_t{borderWidth} - outerRect.top + y - h;
            for (qPxRect* r : {&outerRect, &axesAreaRect, &innerRect, &tickLabelRect, &axisLineRect, &dataRect,
                               &plotClipRect})
                moveRect(*r, dx, dy);
            // Drawing straight onto the owner's display: nothing lands
            // outside the object's place.
            d.intersectClipRect(x, y - h, x + w, y);
        }
        const kit::Color g = plotunits::colourOf(owner, layout.background);
        d.pushPen(kit::Pen::solid(g, 0));
        const kit::Brush background = kit::Brush::solid(g);
        d.pushBrush(background);
        d.setBackgroundColor(g);

        const bool matrix = isImageMatrix(trace.current[qImageTrace::Matrix]);
        qPlotView view = plotViewOf(*this);
        if (redrawLevel == 0) {
            plotdraw::drawPlotBox(view);
        } else if (!matrix || (changedParts & matrixPart)) {
            d.saveState();
            d.intersectClipRect(outerRect.left, outerRect.top, outerRect.right, outerRect.bottom);
            d.fillRect({plotClipRect.left, plotClipRect.top, plotClipRect.right, plotClipRect.bottom}, background);
            d.restoreState();
        }
        if (!matrix || (xPixelsPerUnit <= 0 && yPixelsPerUnit <= 0)) {
            // The raster alone (or the notice of a missing matrix), kept
            // inside the box.
            d.saveState();
            d.intersectClipRect(outerRect.left, outerRect.top, outerRect.right, outerRect.bottom);
            if (matrix && (changedParts & matrixPart)) updateColourScale();
            drawRaster();
            d.restoreState();
        } else {
            d.saveState();
            d.intersectClipRect(outerRect.left, outerRect.top, outerRect.right, outerRect.bottom);
            d.intersectClipRect(plotClipRect.left, plotClipRect.top, plotClipRect.right, plotClipRect.bottom);
            if (changedParts & matrixPart) updateColourScale();
            drawRaster();
            if (xPixelsPerUnit > 0) plotdraw::drawHorizontalAxisGrid(view);
            if (yPixelsPerUnit > 0) plotdraw::drawVerticalAxisGrid(view);
            d.restoreState();
            d.saveState();
            d.intersectClipRect(outerRect.left, outerRect.top, outerRect.right, outerRect.bottom);
            if (redrawLevel == 0) plotdraw::drawTitles(view);
            d.restoreState();
            d.saveState();
            d.intersectClipRect(axesAreaRect.left, axesAreaRect.top, axesAreaRect.right, axesAreaRect.bottom);
            plotdraw::drawAxes(view);
            d.restoreState();
            changedParts &= static_cast<std::uint8_t>(~0x0F);
        }
        d.popPen();
        d.popBrush();
        if (direct) {
            d.setTextColor(keptText);
            d.setBackgroundColor(keptBack);
            d.restoreState(outerLevel);
        }
        framedElsewhere = !window;
        clearChanged();
    }
    display = nullptr;
    if (window) drawSelection(bitmapDisplay.get(), info, x, y, w, h);
}
