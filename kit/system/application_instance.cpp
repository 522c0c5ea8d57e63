// Whether an application object exists is asked by code that runs before
// any window exists (the headless runner's loop): the answer is kept apart
// from the window-system code of the application.
#include "application.h"

namespace kit {

Application* Application::current_ = nullptr;

Application* Application::instance() { return current_; }

}  // namespace kit
