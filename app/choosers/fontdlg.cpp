// The face and size fields snap: every change of a typed text either lands
// on the first list entry that the text begins, shown whole with its
// untyped rest selected (so the next key types on), or puts the previous
// entry back with the same selection, as if the key had not been typed.
// The dialog thereby always holds valid positions, and OK needs no check.
#include "app/choosers/fontdlg.h"

#include <algorithm>
#include <cctype>

#include "app/choosers/colorcombo.h"
#include "app/choosers/fontsample.h"
#include "app/services/appglobals.h"
#include "kit/controls/combobox.h"
#include "kit/fonts/facelist.h"

namespace {

bool beginsWith(const std::string& entry, const std::string& typed) {
    if (typed.size() > entry.size()) return false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(entry[i]), b = static_cast<unsigned char>(typed[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

// A list with an edit field on it that only takes entries of the list.
class SnapBox : public kit::ComboBox {
public:
    SnapBox(qFontDlg& dialog, int id) : kit::ComboBox(dialog, id, kit::ComboKind::simpleEdit), dialog_(dialog) {}

    // Chooses a position as the program does, the whole text typed.
    void choose(int position) {
        setSelection(position);
        typed_ = text().size();
    }

protected:
    bool textEdited() override {
        const std::string now = text();
        int found = -1;
        for (int i = 0; i < itemCount() && found < 0; ++i)
            if (beginsWith(itemText(i), now)) found = i;
        if (found >= 0) typed_ = now.size();
        const int position = found >= 0 ? found : selection();
        const int before = selection();
        setSelection(position);
        if (position < 0) setText("");
        selectText(static_cast<int>(std::min(typed_, text().size())), 1 << 30);
        if (position != before) dialog_.updateSample();
        return true;
    }
    bool selectionChanged(int index) override {
        typed_ = text().size();
        dialog_.updateSample();
        return true;
    }

private:
    qFontDlg& dialog_;
    std::size_t typed_ = 0;  // how much of the shown text the user typed
};

}  // namespace

struct qFontDlg::Controls {
    std::unique_ptr<SnapBox> face;
    std::unique_ptr<SnapBox> size;
    std::unique_ptr<qColorComboBox> color;
    std::unique_ptr<qFontSamplePane> sample;
};

qFontDlg::qFontDlg(kit::Window* owner, const qFontChoice& initial) : kit::FormDialog(owner, 252, 178), c_(new Controls) {
    setTitle("Font");
    bold_ = (initial.flags & fontflag::bold) ? 1 : 0;
    italic_ = (initial.flags & fontflag::italic) ? 1 : 0;
    underline_ = (initial.flags & fontflag::underline) ? 1 : 0;

    // Made in the order Tab walks them.
    addStaticText(110, {7, 6, 120, 9}, "Font:");
    c_->face = std::make_unique<SnapBox>(*this, faceId);
    c_->face->move(toPixels({7, 16, 120, 80}));
    if (theFontNameList)
        for (int i = 0; i < theFontNameList->count(); ++i) c_->face->addItem(theFontNameList->text(i));
    c_->face->show();

    addStaticText(111, {134, 6, 48, 9}, "Size:");
    c_->size = std::make_unique<SnapBox>(*this, sizeId);
    c_->size->move(toPixels({134, 16, 48, 80}));
    for (const qString& size : theFontSizeList) c_->size->addItem(size);
    c_->size->show();

    addGroupBox(112, {7, 102, 120, 68}, "Effects");
    addCheckBox(boldId, {14, 116, 100, 10}, "&Bold", &bold_);
    addCheckBox(italicId, {14, 132, 100, 10}, "&Italic", &italic_);
    addCheckBox(underlineId, {14, 148, 100, 10}, "&Underline", &underline_);

    addStaticText(113, {134, 102, 60, 9}, "Color:");
    c_->color = std::make_unique<qColorComboBox>(*this, colorId, customId);
    c_->color->move(toPixels({134, 112, 66, 13}));
    c_->color->show();
    // Its click is the combo box's, set when the box was made.
    addPushButton(customId, {204, 111, 40, 14}, "Custom");

    addGroupBox(114, {134, 130, 110, 40}, "Sample");
    c_->sample = std::make_unique<qFontSamplePane>(*this);
    c_->sample->move(toPixels({139, 141, 100, 25}));
    c_->sample->setBackgroundColor(0xFFFFFF);
    c_->sample->show();

    addPushButton(1, {194, 16, 50, 14}, "OK", true);
    addPushButton(2, {194, 34, 50, 14}, "Cancel");

    c_->face->choose(initial.face);
    c_->size->choose(fontSizeIndex(initial.size));
    c_->color->setCustomColor(initial.customColor);
    c_->color->setSelection(std::clamp(initial.colorIndex, 0, qColorPalette::customIndex));
    c_->color->setNotify([this](qColorComboBox&) { updateSample(); });
    for (int id : {boldId, italicId, underlineId}) setHandler(id, [this] { updateSample(); });
    updateSample();
    c_->face->setFocus();
}

qFontDlg::~qFontDlg() {
    // The controls go before the dialog's window.
    c_.reset();
}

kit::ComboBox& qFontDlg::faceBox() const { return *c_->face; }
kit::ComboBox& qFontDlg::sizeBox() const { return *c_->size; }
qColorComboBox& qFontDlg::colorBox() const { return *c_->color; }
qFontSamplePane& qFontDlg::sample() const { return *c_->sample; }

void qFontDlg::updateSample() {
    c_->sample->setSampleFont(c_->face->selection(), c_->size->selection(), isChecked(boldId), isChecked(italicId),
                              isChecked(underlineId));
    c_->sample->setSampleColor(c_->color->colorAt(c_->color->selection()));
}

bool qFontDlg::run(qFontChoice& choice) {
    centerOverOwner();
    if (runModal() != 1) return false;
    choice.face = c_->face->selection();
    choice.size = fontSizeAt(c_->size->selection());
    choice.flags = (bold_ ? fontflag::bold : 0) | (italic_ ? fontflag::italic : 0) | (underline_ ? fontflag::underline : 0);
    choice.colorIndex = c_->color->selection();
    choice.color = c_->color->colorAt(choice.colorIndex);
    choice.customColor = c_->color->custom;
    return true;
}
