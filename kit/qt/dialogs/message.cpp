#include "kit/dialogs/message.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include <cstdio>
#include <string>

#include "kit/qt/fonts/text.h"
#include "kit/qt/window/windows.h"
#include "kit/system/application.h"

namespace kit {

namespace {

struct ButtonSet {
    int style;
    QMessageBox::StandardButton buttons[3];
    int closeAnswer;  // the answer of a box closed without a button
};

// Boxes without a cancel button close as their most cautious answer.
constexpr QMessageBox::StandardButton none = QMessageBox::NoButton;
constexpr ButtonSet buttonSets[] = {
    {mb::ok, {QMessageBox::Ok, none, none}, answer::ok},
    {mb::okCancel, {QMessageBox::Ok, QMessageBox::Cancel, none}, answer::cancel},
    {mb::abortRetryIgnore, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}, answer::abort},
    {mb::yesNoCancel, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}, answer::cancel},
    {mb::yesNo, {QMessageBox::Yes, QMessageBox::No, none}, answer::no},
    {mb::retryCancel, {QMessageBox::Retry, QMessageBox::Cancel, none}, answer::cancel},
};

struct AnswerOf {
    QMessageBox::StandardButton button;
    int answer;
};

constexpr AnswerOf answers[] = {
    {QMessageBox::Ok, answer::ok},       {QMessageBox::Cancel, answer::cancel}, {QMessageBox::Abort, answer::abort},
    {QMessageBox::Retry, answer::retry}, {QMessageBox::Ignore, answer::ignore}, {QMessageBox::Yes, answer::yes},
    {QMessageBox::No, answer::no},
};

const ButtonSet& buttonSetOf(int style) {
    for (const ButtonSet& set : buttonSets) {
        if (set.style == (style & mb::buttonMask)) return set;
    }
    return buttonSets[0];  // unknown button codes show a plain OK box
}

QMessageBox::Icon iconOf(int style) {
    switch (style & mb::iconMask) {
        case mb::iconHand: return QMessageBox::Critical;
        case mb::iconQuestion: return QMessageBox::Question;
        case mb::iconExclamation: return QMessageBox::Warning;
        case mb::iconInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

int answerOf(QMessageBox::StandardButton button, int closeAnswer) {
    for (const AnswerOf& a : answers) {
        if (a.button == button) return a.answer;
    }
    return closeAnswer;
}

// The width a title bar needs for a caption: the caption in a bold face a
// little larger than the application's (window managers draw titles so),
// and room for the icon and the three buttons beside it.
int captionWidth(const QString& caption) {
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(caption) * 11 / 10 + 8 * metrics.height();
}

// A box centred on its owner (qt::PlacedDialog), at least as wide as its
// caption needs.
class PlacedBox : public qt::PlacedDialog<QMessageBox> {
public:
    using PlacedDialog::PlacedDialog;

    // After the buttons and the text: the layout then holds them all.
    void widenForCaption() {
        auto* grid = qobject_cast<QGridLayout*>(layout());
        if (!grid) return;
        grid->addItem(new QSpacerItem(captionWidth(windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
};

}  // namespace

int showMessage(const char* text, const char* caption, int style, Window* parent) {
    if (!text) text = "";
    if (!caption) caption = "";
    // A box takes the mouse capture away, scripted or not.
    qt::loseCapture();
    if (ScriptedAnswerer* scripted = ScriptedAnswerer::innermost()) return scripted->answerFor(text, caption, style);
    if (unscriptedMessagesRefused()) {
        throw UnscriptedQuestion(std::string("message box without a scripted answer: \"") + caption + "\": \"" +
                               text + "\"");
    }

    const ButtonSet& set = buttonSetOf(style);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No windowing yet (or any more): the message must not be lost.
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return set.closeAnswer;
    }

    PlacedBox box(qt::ownerWidget(parent));
    // The box fixes its own size, so no window manager offers to maximise
    // it; minimised all the same, it comes back.
    qt::keepFromMinimised(&box);
    // Plain text: the system's messages may hold '<' and '&', which Qt would
    // otherwise take for markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(qt::toQString(text));
    box.setWindowTitle(qt::toQString(caption));
    box.setIcon(iconOf(style));
    QAbstractButton* escape = nullptr;
    QPushButton* shown[3] = {};
    for (int i = 0; i < 3 && set.buttons[i] != none; ++i) {
        shown[i] = box.addButton(set.buttons[i]);
        if (answerOf(set.buttons[i], -1) == set.closeAnswer) escape = shown[i];
    }
    if (escape) box.setEscapeButton(escape);
    int defaultIndex = (style & mb::defaultButtonMask) >> 8;
    if (defaultIndex < 3 && shown[defaultIndex]) box.setDefaultButton(shown[defaultIndex]);
    box.widenForCaption();
    {
        // The idle passes wait while the box is open: a program's time slice
        // must not run on under its own message.
        qt::ModalScope modal(true);
        box.exec();
    }

    QAbstractButton* clicked = box.clickedButton();
    if (!clicked) return set.closeAnswer;
    return answerOf(box.standardButton(clicked), set.closeAnswer);
}

namespace {
int beepsSounded = 0;
}

void beep() {
    ++beepsSounded;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
}

int beepCount() { return beepsSounded; }

}  // namespace kit
