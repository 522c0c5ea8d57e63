// The picture's size dialog: its width and height in centimetres or inches,
// a button for the natural size and, for a numbered bitmap sequence, one
// that starts the animation. The edit lines show two decimals; a line the
// user did not change hands back the value it was given, so confirming
// without edits keeps the picture's exact size.
#pragma once

#include <string>

#include "kit/dialogs/formdialog.h"

class qPicture;

class qPictureEditDlg : public kit::FormDialog {
public:
    static constexpr int kPathText = 100;
    static constexpr int kWidthEdit = 101;
    static constexpr int kHeightEdit = 102;
    static constexpr int kNaturalButton = 104;
    static constexpr int kAnimateButton = 105;

    // Builds the dialog over `parent` (null: the main frame), runs it
    // modally and, after OK, turns the values back into millimetres.
    qPictureEditDlg(kit::Window* parent, qPicture* picture, bool inches);

    // Button 104: the picture's natural size into both fields.
    void setNaturalSize();
    // Button 105: asks for the animation and closes as OK does.
    void requestAnimation();

    qPicture* picture;
    double displayScale;
    double widthValue;
    double heightValue;
    int animateRequested = 0;
    double minWidth, maxWidth, minHeight, maxHeight;

protected:
    // The range check of OK: the first value outside its limits is reported
    // and gets the focus, and the dialog stays open.
    bool okToClose() override;

private:
    // Shows a value in its edit line and remembers the text shown.
    void show(int id, double value);
    // The value of an edit line: its bound value while the text is the one
    // shown, else the text read as a number in the "C" locale (0 when it is
    // none).
    double valueOf(const std::string& text, const std::string& shown, double bound) const;

    std::string widthText_, heightText_;
    std::string widthShown_, heightShown_;
};
