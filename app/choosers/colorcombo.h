// The colour chooser of dialogs: a list of "Auto", the sixteen palette
// colours by name and "Custom", whose chosen position is the palette index
// (0 automatic, 1 to 16 the palette, 17 the custom colour it keeps). A
// "Custom" button beside it opens the colour form; while the form is open a
// second click only beeps.
#pragma once

#include <functional>

#include "document/format/palette.h"
#include "kit/controls/combobox.h"

namespace kit {
class FormDialog;
}

class qColorComboBox : public kit::ComboBox, public qColorPalette {
public:
    using Handler = std::function<void(qColorComboBox& box)>;

    // The list in `parent`; `customButton` is the id of the dialog's
    // "Custom" push button, whose click then chooses a custom colour (0: no
    // button).
    qColorComboBox(kit::FormDialog& parent, int controlId, int customButton = 0);

    // The handler hears every change of the chosen colour by the user (a
    // choice from the list, a custom colour taken); an empty one leaves the
    // handler as it was.
    void setNotify(Handler handler);

    // Runs the colour form from the custom colour; a colour taken becomes
    // the custom colour and "Custom" is chosen.
    void chooseCustomColor();

    // The custom colour, with its item's swatch kept in step.
    void setCustomColor(std::uint32_t color);

protected:
    bool selectionChanged(int index) override;

private:
    kit::FormDialog& dialog_;
    int customButton_;
    Handler handler_;
    bool busy_ = false;
};
