// Kit-internal: the device behind a printer display, shared by the display
// and the print jobs that print on it, and the papers as Qt names them.
#pragma once

#include <QPageSize>

#include <string>

#include "kit/print/printer.h"
#include "kit/qt/draw/painter_surface.h"

namespace kit {

struct PrinterDisplay::Device {
    PrinterSetup setup;  // a printer's name for a queue's printer; empty for the reference printer
    int dpi = kReferencePrinterDpi;
    Extent physical;
    Point offset;
    Extent printable;
    qt::PainterSurface* surface = nullptr;  // the display's surface
    bool printing = false;
};

// The Qt page size of a paper of paperKinds(); none for another.
bool qtPaperSize(int paperId, QPageSize::PageSizeId& size);
// The paper of paperKinds() that a Qt page size is; 0 for none of them.
int paperOfQtSize(QPageSize::PageSizeId size);

}  // namespace kit
