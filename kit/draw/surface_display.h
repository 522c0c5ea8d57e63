// The displays that draw on a device of their own (the raster display of
// windows and bitmaps, the printer): every drawing call is turned into device
// shapes by the raster rules of kit/draw/display.h, in this one place, and handed
// to the device's surface.
#pragma once

#include <memory>
#include <vector>

#include "display.h"
#include "kit/fonts/font.h"

namespace kit {

namespace qt {
class Surface;
struct FontFace;
}  // namespace qt

class SurfaceDisplay : public Display {
public:
    ~SurfaceDisplay() override;

    Extent size() const override;

    bool lineTo(int x, int y) override;
    bool rectangle(int left, int top, int right, int bottom) override;
    bool ellipse(int left, int top, int right, int bottom) override;
    bool polygon(const Point* points, int count) override;
    using Display::polygon;
    bool fillRect(const Rect& rect, const Brush& brush) override;
    void fillSolidRects(const Rect* rects, const Color* colours, int count) override;
    bool patBlt(int x, int y, int width, int height, std::uint32_t operation) override;
    bool textOut(int x, int y, const char* text, int count) override;
    using Display::textOut;
    bool bitBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                std::uint32_t operation = rop::srcCopy) override;
    bool stretchBlt(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                    int sourceWidth, int sourceHeight, std::uint32_t operation = rop::srcCopy) override;
    bool pixel(int x, int y, Color* color) const override;

    Extent textExtent(const char* text, int count = 0) const override;
    using Display::textExtent;
    TextMetrics textMetrics() const override;

    std::shared_ptr<Bitmap::State> pixelStore() const override;

protected:
    SurfaceDisplay(int kind, int dpiX, int dpiY, std::unique_ptr<qt::Surface> surface);
    qt::Surface& surface() const { return *surface_; }

private:
    // The font the current font draws with on the device: the font itself,
    // or one scaled by the mapping; and its face.
    const Font& deviceFont() const;
    const qt::FontFace& deviceFace() const;
    void syncClip() const;
    bool transfer(int x, int y, int width, int height, const Display& source, int sourceX, int sourceY,
                  int sourceWidth, int sourceHeight);

    std::unique_ptr<qt::Surface> surface_;
    mutable std::uint64_t clipSeen_ = ~std::uint64_t{0};
    // The current font realised at the mapping's scale, when it is not one.
    mutable std::unique_ptr<Font> scaledFont_;
    mutable FontRequest scaledFor_;
    mutable int scaledHeight_ = 0;
    mutable std::vector<int> offsets_;
};

}  // namespace kit
