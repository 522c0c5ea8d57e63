// Raster displays: drawing into the 32-bit pixels of a bitmap (a bitmap
// display, kind 2) or of a window's backing image (kind 1, made by the
// window kit), and the screen's information display, which answers the
// screen's metrics and measures text but has no pixels. They work at the
// screen's resolution (96 pixels per inch headless), one pixel per device
// unit, shapes without antialiasing.
#pragma once

#include <memory>
#include <string>

#include "bitmap.h"
#include "surface_display.h"

namespace kit {

class RasterDisplay;

namespace qt {
std::unique_ptr<RasterDisplay> makeWindowDisplay(std::shared_ptr<Bitmap::State> pixels);
}

// The screen's pixels per inch (whole, the same both ways).
int screenDpi();

class RasterDisplay : public SurfaceDisplay {
public:
    // A bitmap display drawing into `bitmap`. The display shares the
    // bitmap's pixels: drawing shows in the bitmap, and a bitmap read or
    // assigned anew is what the display draws on next.
    explicit RasterDisplay(Bitmap& bitmap);
    ~RasterDisplay() override;

    // The screen's information display (kind 1): measures, draws nothing.
    // Tests may set a maker of their own (a recording display, for
    // instance); null returns to this one.
    static std::unique_ptr<Display> screenInfo();
    static void setScreenInfoMakerForTesting(std::unique_ptr<Display> (*maker)());
    // The reference printer that documents lay out on when no printer is
    // installed: kind 3 at 600 dots per inch, an A4 page (4961 x 7016 dots),
    // the reference printer of kit/print/printer.h as it measures; it draws
    // nothing. Tests may set a maker of their own, as for screenInfo().
    static std::unique_ptr<Display> referencePrinter();
    static void setReferencePrinterMakerForTesting(std::unique_ptr<Display> (*maker)());

    std::string logName() const override;

private:
    RasterDisplay(int kind, std::shared_ptr<Bitmap::State> pixels);
    // A display that measures only: no pixels, a device of `size`.
    RasterDisplay(int kind, int dpi, Extent size);
    friend std::unique_ptr<RasterDisplay> qt::makeWindowDisplay(std::shared_ptr<Bitmap::State> pixels);
};

}  // namespace kit
