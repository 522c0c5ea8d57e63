// The form dialog's destructor, outside the window-system part of the kit
// (it holds no window-system code itself: that is in closeForm), so that the
// class's virtual table and type information live with the part a program
// without windows links.
#include "formdialog.h"

namespace kit {

FormDialog::~FormDialog() { closeForm(); }

}  // namespace kit
