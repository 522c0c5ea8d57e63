// The font dialog: a face, a size, bold, italic and underline, and a
// colour, with a sample that shows the font as it is chosen. Faces and
// sizes are chosen from their lists or typed; a typed text takes the first
// entry it begins (whatever its case), so the dialog only ever holds an
// entry of the lists.
#pragma once

#include <cstdint>
#include <memory>

#include "kit/dialogs/formdialog.h"

class qColorComboBox;
class qFontSamplePane;
namespace kit {
class ComboBox;
}

// Bold, italic and underline in the flags of a font choice.
namespace fontflag {
constexpr int bold = 1;
constexpr int italic = 2;
constexpr int underline = 4;
}  // namespace fontflag

// What the dialog starts from and hands back.
struct qFontChoice {
    int face = 0;  // position in the face-name list
    int size = 10;  // points
    int flags = 0;
    int colorIndex = 0;  // palette index
    std::uint32_t color = 0;  // the colour of the index (given: ignored)
    std::uint32_t customColor = 0;
};

class qFontDlg : public kit::FormDialog {
public:
    // Control ids.
    static constexpr int faceId = 100;
    static constexpr int sizeId = 101;
    static constexpr int boldId = 102;
    static constexpr int italicId = 103;
    static constexpr int underlineId = 104;
    static constexpr int colorId = 105;
    static constexpr int customId = 106;
    static constexpr int sampleId = 107;

    qFontDlg(kit::Window* owner, const qFontChoice& initial);
    ~qFontDlg() override;

    // Runs the dialog modally, centred over its owner; on OK `choice` takes
    // what was chosen and the answer is true.
    bool run(qFontChoice& choice);

    // The dialog's own controls.
    kit::ComboBox& faceBox() const;
    kit::ComboBox& sizeBox() const;
    qColorComboBox& colorBox() const;
    qFontSamplePane& sample() const;

    // Shows the chosen font and colour in the sample.
    void updateSample();

private:
    struct Controls;
    std::unique_ptr<Controls> c_;
    int bold_ = 0;
    int italic_ = 0;
    int underline_ = 0;
};
