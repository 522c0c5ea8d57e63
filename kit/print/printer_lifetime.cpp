// The printer display's destructor, outside the window-system part of the
// kit (the device it releases goes through the device's own release), so
// that the class's virtual table and type information live with the part a
// program without windows links.
#include "printer.h"

namespace kit {

PrinterDisplay::~PrinterDisplay() = default;

}  // namespace kit
