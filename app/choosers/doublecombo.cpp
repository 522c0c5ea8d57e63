// Numbers cross between text and value in the "C" locale, through the
// reader the document records use, so the field means the same on every
// desktop; the picture has already kept out the words and forms the
// runtime's own conversions would accept (infinities, hexadecimal).
#include "app/choosers/doublecombo.h"

#include <algorithm>

#include "core/text/numtext.h"

qDoubleComboBox::qDoubleComboBox(kit::Window& parent, int controlId, double* value, const char* picture,
                                 Handler handler)
    : kit::ComboBox(parent, controlId, kit::ComboKind::dropDownEdit),
      value_(value),
      picture_(picture ? picture : defaultPicture),
      handler_(std::move(handler)) {}

bool qDoubleComboBox::isValidText(const qString& text) const { return text.empty() || picture_.matches(text); }

bool qDoubleComboBox::selectionChanged(int index) {
    current_ = itemText(index);
    if (handler_) handler_(*this, Event::selection);
    return false;
}

bool qDoubleComboBox::textEdited() {
    const qString typed = text();
    if (!isValidText(typed)) {
        // The caret goes back to where the refused change began.
        const int grown = static_cast<int>(typed.size()) - static_cast<int>(current_.size());
        const int back = std::clamp(textSelection().second - grown, 0, static_cast<int>(current_.size()));
        setText(current_);
        selectText(back, back);
        return true;
    }
    current_ = typed;
    if (handler_) handler_(*this, Event::edit);
    return false;
}

void qDoubleComboBox::storeValue() {
    if (!value_) return;
    qString kept;
    long double number = 0;
    parseClampedNumber(current_.c_str(), kept, &number);
    *value_ = static_cast<double>(number);
}

void qDoubleComboBox::showValue() {
    if (!value_) return;
    current_ = doubleToString(*value_, 0);
    setText(current_);
}
