// The picture's size dialog and the picture's editProperties, which stores
// a changed size directly (the size locks guard layout, not the user) and
// drops the kept drawing drawn at the old size.
#include "objects/picture/picture_dialog.h"

#include "core/text/messages.h"
#include "core/text/numtext.h"
#include "objects/picture/picture.h"

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kMmPerCm = 10.0;
// Added to a value before it is shown, and allowed at the limits.
constexpr double kRoundUp = 0.0049;

}  // namespace

qPictureEditDlg::qPictureEditDlg(kit::Window* parent, qPicture* p, bool inches)
    : FormDialog(parent, 196, 84), picture(p) {
    // Turns millimetres into the shown unit: 50.8 mm becomes 2 in or 5.08 cm.
    displayScale = inches ? 1 / kMmPerInch : 1 / kMmPerCm;
    widthValue = picture->width * displayScale + kRoundUp;
    heightValue = picture->height * displayScale + kRoundUp;
    const double shownWidth = widthValue, shownHeight = heightValue;
    minWidth = minHeight = 0.01;
    maxWidth = maxHeight = inches ? 40 : 100;

    setTitle("Picture");
    std::string label = picture->path;
    if (picture->kind == qPicture::kBitmap || picture->kind == qPicture::kSequence)
        label += " [Bitmap]";
    else if (picture->kind == qPicture::kMetafile)
        label += " [Metafile]";
    addStaticText(kPathText, {6, 6, 184, 8}, label);
    const char* unit = inches ? "in" : "cm";
    addStaticText(-1, {6, 24, 34, 8}, "Width:");
    addEditLine(kWidthEdit, {42, 22, 40, 12}, &widthText_, 8);
    addStaticText(-1, {86, 24, 14, 8}, unit);
    addStaticText(-1, {6, 42, 34, 8}, "Height:");
    addEditLine(kHeightEdit, {42, 40, 40, 12}, &heightText_, 8);
    addStaticText(-1, {86, 42, 14, 8}, unit);
    addPushButton(1, {140, 22, 50, 14}, "OK", true);
    addPushButton(2, {140, 40, 50, 14}, "Cancel");
    addPushButton(kNaturalButton, {6, 62, 76, 14}, "Natural Size");
    setHandler(kNaturalButton, [this] { setNaturalSize(); });
    if (picture->queryDrawMode() != 0) {
        addPushButton(kAnimateButton, {88, 62, 50, 14}, "Animate");
        setHandler(kAnimateButton, [this] { requestAnimation(); });
    }
    // show fills the strings bound to the edit lines, so it has to run before transferToControls
    // copies them into the controls.
    show(kWidthEdit, widthValue);
    show(kHeightEdit, heightValue);
    transferToControls();
    selectText(kWidthEdit, 0, 32767);
    focusControl(kWidthEdit);
    centerOnScreen();
    // After any other answer the values stay in the shown unit with kRoundUp included, so a caller
    // must check result() before using them.
    if (runModal() != 1) return;

    // Back to millimetres; an untouched value is the picture's own size.
    const double toMm = inches ? kMmPerInch : kMmPerCm;
    displayScale = toMm;
    // An exact comparison is enough, because okToClose hands back the same double for unchanged
    // text. Without it a 100 mm picture, held as 10.0049 cm, would come back as 100.049 mm; a
    // typed 12 cm becomes 120 mm.
    widthValue = widthValue == shownWidth ? picture->width : widthValue * toMm;
    heightValue = heightValue == shownHeight ? picture->height : heightValue * toMm;
}

void qPictureEditDlg::show(int id, double value) {
    std::string& text = id == kWidthEdit ? widthText_ : heightText_;
    // Both strings get the same text; the edit line counts as untouched until they differ.
    text = doubleToFixedString(value, 0, 2);
    (id == kWidthEdit ? widthShown_ : heightShown_) = text;
}

double qPictureEditDlg::valueOf(const std::string& text, const std::string& shown, double bound) const {
    if (text == shown) return bound;
    qString rest;
    long double v = 0;
    parseClampedNumber(text.c_str(), rest, &v);
    return static_cast<double>(v);
}

void qPictureEditDlg::setNaturalSize() {
    transferFromControls();
    double w = picture->width, h = picture->height;
    picture->naturalSize(&w, &h);
    // The bound value changes along with the text, since valueOf returns it for as long as the
    // text stays as shown.
    widthValue = w * displayScale + kRoundUp;
    heightValue = h * displayScale + kRoundUp;
    show(kWidthEdit, widthValue);
    show(kHeightEdit, heightValue);
    transferToControls();
}

void qPictureEditDlg::requestAnimation() {
    // Set before ok(), because editProperties reads it once the dialog has closed with result 1.
    animateRequested = 1;
    ok();
}

bool qPictureEditDlg::okToClose() {
    const double w = valueOf(widthText_, widthShown_, widthValue);
    const double h = valueOf(heightText_, heightShown_, heightValue);
    struct Field {
        double value, lo, hi;
        const char* name;
        int id;
    };
    for (const Field& f : {Field{w, minWidth, maxWidth, "'Width'", kWidthEdit},
                           Field{h, minHeight, maxHeight, "'Height'", kHeightEdit}}) {
        // The tolerance lets 100.004 cm pass, since 99.9991 is within 100. Text that is no number
        // reads as 0 and is refused: 0.0049 is below 0.01.
        if (f.value + kRoundUp >= f.lo && f.value - kRoundUp <= f.hi) continue;
        qEMessage(f.name, "Picture", f.lo, f.hi, this);
        focusControl(f.id);
        return false;
    }
    // Stored only when both fields pass, so a refused OK leaves the bound values matching the
    // shown texts.
    widthValue = w;
    heightValue = h;
    return true;
}

// Returns 1 after OK, even when the size stayed the same, and 0 otherwise. Without an owner the
// dialog works in centimetres.
int qPicture::editProperties(void* parent) {
    int answer = 0;
    bool animate = false;
    {
        qPictureEditDlg dialog(static_cast<kit::Window*>(parent), this, owner && owner->unitsInch);
        if (dialog.result() == 1) {
            // Untouched fields come back as the picture's own doubles, so a plain OK keeps the
            // kept drawing.
            if (dialog.widthValue != width || dialog.heightValue != height) {
                width = dialog.widthValue;
                height = dialog.heightValue;
                dropCache();
            }
            answer = 1;
            animate = dialog.animateRequested != 0;
        }
    }
    if (animate) startAnimation();
    return answer;
}
