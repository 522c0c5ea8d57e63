// The busy flag is what keeps a second click on "Custom" from opening a
// second colour form: the click can arrive while the first form still runs
// its modal loop, and then only beeps.
#include "app/choosers/colorcombo.h"

#include "kit/dialogs/colorform.h"
#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"

qColorComboBox::qColorComboBox(kit::FormDialog& parent, int controlId, int customButton)
    : kit::ComboBox(parent, controlId, kit::ComboKind::staticList), dialog_(parent), customButton_(customButton) {
    addItem("Auto");
    setItemSwatch(0, automatic);
    for (int i = 0; i < paletteSize; ++i) {
        addItem(theColorPalette[i].name);
        setItemSwatch(i + 1, theColorPalette[i].color);
    }
    addItem("Custom");
    setItemSwatch(customIndex, custom);
    if (customButton_) dialog_.setHandler(customButton_, [this] { chooseCustomColor(); });
}

void qColorComboBox::setNotify(Handler handler) {
    if (handler) handler_ = std::move(handler);
}

void qColorComboBox::setCustomColor(std::uint32_t color) {
    custom = color & 0xFFFFFF;
    setItemSwatch(customIndex, custom);
}

void qColorComboBox::chooseCustomColor() {
    if (busy_) {
        kit::beep();
        return;
    }
    // Cleared however the form ends, an error of the form included.
    struct Busy {
        bool& flag;
        explicit Busy(bool& f) : flag(f) { flag = true; }
        ~Busy() { flag = false; }
    } busy(busy_);
    const kit::ColorChoice choice = kit::chooseColor(&dialog_, custom);
    if (choice.chosen) {
        setCustomColor(choice.color);
        setSelection(customIndex);
        if (handler_) handler_(*this);
    }
    if (customButton_) dialog_.focusControl(customButton_);
}

bool qColorComboBox::selectionChanged(int index) {
    if (handler_) handler_(*this);
    return false;
}
