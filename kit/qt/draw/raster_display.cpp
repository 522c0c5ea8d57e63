/*
 * Makes the displays that draw by way of a RasterSurface. Some share the pixels of a bitmap or
 * window pane; others have only a size and a resolution and serve for measuring. Screen facts come
 * from Qt's primary screen, with fixed values when there is none. The screen and printer displays
 * can be replaced through two maker pointers, which are asked first.
 */
#include "kit/draw/raster_display.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "kit/draw/syscolors.h"
#include "kit/print/printer.h"
#include "kit/qt/draw/raster_display.h"
#include "kit/qt/draw/raster_surface.h"

namespace kit {

namespace {

// Null means that the built-in display is made. The pointers are plain globals without a lock.
std::unique_ptr<Display> (*screenInfoMaker)() = nullptr;
std::unique_ptr<Display> (*referencePrinterMaker)() = nullptr;

Extent screenSize() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize s = screen->size();
        return Extent{s.width(), s.height()};
    }
    return Extent{800, 600};
}

}  // namespace

int screenDpi() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Rounded to the nearest whole number, so 95.6 gives 96. A result of zero or less falls
        // through to the default.
        const int dpi = static_cast<int>(std::lround(screen->logicalDotsPerInchY()));
        if (dpi > 0) return dpi;
    }
    return 96;
}

// With pixels the surface reads its size from their image, so an empty extent will do; without
// them it reports the screen's size.
RasterDisplay::RasterDisplay(int kind, std::shared_ptr<Bitmap::State> pixels)
    : SurfaceDisplay(kind, screenDpi(), screenDpi(),
                     std::make_unique<qt::RasterSurface>(pixels, pixels ? Extent{} : screenSize())) {}

// Without pixels the surface has no device: its drawing calls do nothing, but size and resolution
// can be asked.
RasterDisplay::RasterDisplay(int kind, int dpi, Extent size)
    : SurfaceDisplay(kind, dpi, dpi, std::make_unique<qt::RasterSurface>(nullptr, size)) {}

// The state is shared, so drawing here changes the bitmap itself.
RasterDisplay::RasterDisplay(Bitmap& bitmap) : RasterDisplay(displaykind::bitmap, bitmap.sharedState()) {}

std::unique_ptr<Display> RasterDisplay::screenInfo() {
    if (screenInfoMaker) return screenInfoMaker();
    return std::unique_ptr<Display>(new RasterDisplay(displaykind::window, screenDpi(), screenSize()));
}

void RasterDisplay::setScreenInfoMakerForTesting(std::unique_ptr<Display> (*maker)()) { screenInfoMaker = maker; }

std::unique_ptr<Display> RasterDisplay::referencePrinter() {
    if (referencePrinterMaker) return referencePrinterMaker();
    return std::unique_ptr<Display>(new RasterDisplay(displaykind::printer, kReferencePrinterDpi,
                                                      paperPixels(paper::a4, kReferencePrinterDpi)));
}

void RasterDisplay::setReferencePrinterMakerForTesting(std::unique_ptr<Display> (*maker)()) {
    referencePrinterMaker = maker;
}

std::string RasterDisplay::logName() const {
    const Extent s = size();
    // Kinds other than window and printer are logged as bitmap, as in "bitmap 32x16".
    const char* name = kind() == displaykind::window ? "window " : kind() == displaykind::printer ? "printer " : "bitmap ";
    return std::string(name) + std::to_string(s.cx) + "x" + std::to_string(s.cy);
}

namespace qt {

std::unique_ptr<RasterDisplay> makeWindowDisplay(std::shared_ptr<Bitmap::State> pixels) {
    // Without a state of its own the surface would report the screen's size instead of the pane's.
    if (!pixels) pixels = std::make_shared<Bitmap::State>();
    std::unique_ptr<RasterDisplay> display(new RasterDisplay(displaykind::window, std::move(pixels)));
    const Color window = sysColor(syscolor::window);
    display->setInitialColors(sysColor(syscolor::windowText), window, Brush::solid(window));
    return display;
}

}  // namespace qt

}  // namespace kit
