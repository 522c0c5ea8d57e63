// Kit-internal: the surface of raster displays, the 32-bit pixels of a
// bitmap (a window's backing image is one too). Shapes are written into the
// pixel rows directly, without antialiasing, by the coverage rule of
// kit/qt/draw/scanline.h; text goes through a painter opened for the call.
// Without pixels (the screen's information display) it measures only.
#pragma once

#include <QRect>
#include <QRegion>

#include <memory>
#include <vector>

#include "kit/draw/surface.h"
#include "kit/qt/draw/bitmaps.h"
#include "kit/qt/draw/scanline.h"

namespace kit::qt {

class RasterSurface : public Surface {
public:
    // `pixels` null: a surface of `screenSize` that draws nothing.
    RasterSurface(std::shared_ptr<Bitmap::State> pixels, Extent screenSize = {});

    bool hasDevice() const override;
    Extent size() const override;
    bool monochrome() const override;
    void setClip(const Region* clip) override;
    void fillRect(const Rect& rect, const Ink& ink) override;
    void fillSolidRects(const Rect* rects, const Color* colours, int count) override;
    void fillPolygon(const Point* points, const int* counts, int contours, bool winding, const Ink& ink) override;
    void ellipse(const EllipsePath& path, const Ink* fill, const Stroke* stroke) override;
    void thinLine(Point a, Point b, Color color) override;
    void wideLine(Point a, Point b, int width, Color color) override;
    void invert(const Rect& rect) override;
    void text(const TextRun& run) override;
    bool copy(const Rect& dest, const Bitmap::State& source, const Rect& sourceRect,
              const TransferColors& colors) override;
    bool pixel(int x, int y, Color* color) const override;
    std::shared_ptr<Bitmap::State> pixelStore() const override { return pixels_; }

private:
    // Calls f(row, x0, x1) for the parts of the span inside the image and
    // the clip.
    template <class F>
    void clipSpan(int y, int x0, int x1, F&& f);
    void paintSpan(int y, int x0, int x1, const Ink& ink);
    Color deviceColor(Color c) const;

    std::shared_ptr<Bitmap::State> pixels_;
    Extent screenSize_;
    bool clipped_ = false;
    QRegion clip_;
    std::vector<QRect> clipRects_;  // the clip's rectangles, banded top to bottom
    scan::PolygonScanner scanner_;
};

}  // namespace kit::qt
