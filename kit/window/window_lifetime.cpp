// The destructors of the window and display classes that other code derives
// from or checks the type of. They hold no window-system code themselves
// (that is in the release functions they call), so the classes' virtual
// tables and type information live with the part of the kit that a program
// without windows links.
#include "kit/dialogs/formdialog.h"
#include "kit/draw/raster_display.h"
#include "kit/draw/surface_display.h"
#include "kit/fonts/font.h"
#include "kit/print/printer.h"
#include "kit/qt/surface.h"
#include "mdi.h"
#include "pane.h"
#include "window.h"

namespace kit {

Window::~Window() { destroyWindow(); }

Pane::~Pane() { releasePane(); }

FormDialog::~FormDialog() { closeForm(); }

FrameWindow::~FrameWindow() { releaseFrame(); }

ChildWindow::~ChildWindow() { releaseChild(); }

SurfaceDisplay::~SurfaceDisplay() = default;

PrinterDisplay::~PrinterDisplay() = default;

RasterDisplay::~RasterDisplay() = default;

}  // namespace kit
