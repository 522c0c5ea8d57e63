// The destructors of the window classes that other code derives from or
// checks the type of. They hold no window-system code themselves (that is in
// the release functions they call), so the classes' virtual tables and type
// information live with the part of the kit that a program without windows
// links. The form dialog's, the displays' and the printer display's are kept
// the same way beside their classes.
#include "mdi.h"
#include "pane.h"
#include "window.h"

namespace kit {

Window::~Window() { destroyWindow(); }

Pane::~Pane() { releasePane(); }

FrameWindow::~FrameWindow() { releaseFrame(); }

ChildWindow::~ChildWindow() { releaseChild(); }

}  // namespace kit
