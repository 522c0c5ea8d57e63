// Kit-internal: the device behind a printer display, shared by the display
// and the print jobs that print on it.
#pragma once

#include <QPrinter>

#include <memory>
#include <string>

#include "kit/print/printer.h"
#include "kit/qt/draw/painter_surface.h"

namespace kit {

struct PrinterDisplay::Device {
    PrinterSetup setup;
    int dpi = kReferencePrinterDpi;
    Extent physical;
    Point offset;
    Extent printable;
    std::unique_ptr<QPrinter> printer;      // a real printer; null for the reference printer
    qt::PainterSurface* surface = nullptr;  // the display's surface
    bool printing = false;
};

}  // namespace kit
