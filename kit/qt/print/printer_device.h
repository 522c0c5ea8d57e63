// Kit-internal: the device behind a printer display, shared by the display
// and the print jobs that print on it, and the papers as Qt names them.
#pragma once

#include <QPageSize>

#include <string>

#include "kit/print/print_job.h"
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

// The device of the printer `own` on another paper, as a job prints on it:
// the paper of paperKinds() that `paper` is, turned as it stands, measured
// on the printer's queue; a paper of a size of its own, or one the queue
// does not measure, at the printer's own margins (none on the reference
// printer). False, leaving `job` alone, when `paper` is none or is the
// printer's paper as it is set up (within a millimetre).
bool deviceForPaper(const PrinterDisplay::Device& own, PaperSize paper, PrinterDisplay::Device& job);

// The Qt page size of a paper of paperKinds(); none for another.
bool qtPaperSize(int paperId, QPageSize::PageSizeId& size);
// The paper of paperKinds() that a Qt page size is; 0 for none of them.
int paperOfQtSize(QPageSize::PageSizeId size);

}  // namespace kit
