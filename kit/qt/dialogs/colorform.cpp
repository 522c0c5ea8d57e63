// The colour form is the window system's colour dialog in its own (not the
// desktop's) form, so it looks and behaves the same on every desktop and
// under the offscreen platform.
#include "kit/dialogs/colorform.h"

#include <QColorDialog>


#include "kit/dialogs/message.h"
#include "kit/qt/window/windows.h"

namespace kit {

ColorChoice ScriptedColorForm::answer(std::uint32_t initial) {
    shown_.push_back(initial);
    if (answer_) return answer_(initial);
    if (next_ < choices_.size()) return choices_[next_++];
    return ColorChoice{};
}

ColorChoice chooseColor(Window* owner, std::uint32_t initial) {
    qt::loseCapture();
    if (ScriptedColorForm* scripted = ScriptedColorForm::innermost()) return scripted->answer(initial);
    if (unscriptedMessagesRefused()) throw UnscriptedQuestion("colour form without a script");

    QColorDialog dialog(QColor::fromRgb(static_cast<QRgb>(initial & 0xFFFFFF)), qt::ownerWidget(owner));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    int answer = 0;
    {
        // The idle passes go on under the form, as under a form dialog.
        qt::ModalScope modal(false);
        dialog.setWindowModality(Qt::ApplicationModal);
        answer = dialog.exec();
    }
    if (answer != QDialog::Accepted) return ColorChoice{};
    const QColor c = dialog.selectedColor();
    return ColorChoice{true, (static_cast<std::uint32_t>(c.red()) << 16) | (static_cast<std::uint32_t>(c.green()) << 8) |
                                 static_cast<std::uint32_t>(c.blue())};
}

}  // namespace kit
