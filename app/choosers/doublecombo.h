// A combo box whose edit field holds a number: the text the user types is
// checked against a picture as it changes, so the field never shows a text
// that is not the start of a number of the picture's shape; the last good
// text is kept and put back over a refused one. The number itself lives with
// the owner: storeValue writes the text's value there, showValue reads it
// back into the field.
#pragma once

#include <functional>

#include "core/text/qstring.h"
#include "kit/controls/combobox.h"
#include "kit/controls/picture.h"

class qDoubleComboBox : public kit::ComboBox {
public:
    // What the owner's handler hears about.
    enum class Event { selection, edit };
    using Handler = std::function<void(qDoubleComboBox& box, Event event)>;

    // Thirteen digits, a literal point, thirteen digits.
    static constexpr const char* defaultPicture = "9999999999999'.'9999999999999";

    // `value` (may be null) is the bound number; a null picture takes the
    // default one.
    qDoubleComboBox(kit::Window& parent, int controlId, double* value = nullptr, const char* picture = nullptr,
                    Handler handler = {});

    void bind(double* value) { value_ = value; }
    void setHandler(Handler handler) { handler_ = std::move(handler); }

    // The last good text of the field.
    const qString& currentText() const { return current_; }
    // Whether a text may stand in the field: empty, or of the picture.
    bool isValidText(const qString& text) const;

    // The current text's decimal value into the bound number.
    void storeValue();
    // The bound number, in the stream's default form, into the current text
    // and the field.
    void showValue();

protected:
    bool selectionChanged(int index) override;
    bool textEdited() override;

private:
    double* value_;
    kit::PictureFormat picture_;
    Handler handler_;
    qString current_;
};
