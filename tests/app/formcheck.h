// What a user would find wrong in a form dialog's face, for the tests that
// go over every dialog: controls that stick out of the dialog or out of
// their group box, controls that cover each other, labels too small for
// their text, a combo box drawn taller than its field or whose list does not
// open, a group of option buttons that Tab enters elsewhere than at its
// checked button, and access keys ("&x") that are shown as a literal "&",
// lead nowhere, or are shared by two controls.
#pragma once

#include <string>
#include <vector>

namespace kit {
class FormDialog;
}

namespace apptest {

// Each fault as a line naming the control by its kind and text; none when all is well.
// Shows the dialog (modeless) while it presses the access keys, and hides it
// again.
std::vector<std::string> formDialogFaults(kit::FormDialog& dialog);

}  // namespace apptest
