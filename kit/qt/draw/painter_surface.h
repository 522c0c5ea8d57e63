// Kit-internal: the surface of paged devices (printers and the PDF writer),
// drawn through a painter while a print job has a page open. Pixel (i, j) is
// the square from (i, j) to (i + 1, j + 1) there, so the shapes the raster
// rules give in pixel-centre coordinates are moved by one half: a polygon's
// corners, a line's ends, an ellipse's centre. Filled rectangles, clips and
// text cells are given by their pixels' edges and are drawn as they are.
//
// What a page keeps no pixels for: inverting draws nothing, and pixels
// cannot be read back.
#pragma once

#include <QPainter>
#include <QRegion>

#include "kit/draw/surface.h"

namespace kit::qt {

class PainterSurface : public Surface {
public:
    // The printable area in device pixels.
    void setSize(Extent size) { size_ = size; }
    // Drawing goes to `painter` (open on a page) until end().
    void begin(QPainter* painter);
    // A new page: the painter's state is set up again.
    void newPage();
    void end() { painter_ = nullptr; }

    bool hasDevice() const override { return painter_ != nullptr; }
    Extent size() const override { return size_; }
    bool monochrome() const override { return false; }
    void setClip(const Region* clip) override;
    void fillRect(const Rect& rect, const Ink& ink) override;
    void fillPolygon(const Point* points, const int* counts, int contours, bool winding, const Ink& ink) override;
    void ellipse(const EllipsePath& path, const Ink* fill, const Stroke* stroke) override;
    void thinLine(Point a, Point b, Color color) override;
    void wideLine(Point a, Point b, int width, Color color) override;
    void invert(const Rect& rect) override;
    void text(const TextRun& run) override;
    bool copy(const Rect& dest, const Bitmap::State& source, const Rect& sourceRect,
              const TransferColors& colors) override;
    bool pixel(int x, int y, Color* color) const override;
    std::shared_ptr<Bitmap::State> pixelStore() const override { return nullptr; }

private:
    void applyState();
    void fillPath(const QPainterPath& path, const Ink& ink);

    QPainter* painter_ = nullptr;
    Extent size_;
    bool clipped_ = false;
    QRegion clip_;
};

}  // namespace kit::qt
