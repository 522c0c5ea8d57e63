// Modal message boxes. The system shows every failure and question through
// showMessage; tests replace the answers with a scripted answerer that also
// records what was shown.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "nesting.h"

namespace kit {

class Window;  // a top-level window of the kit; null means the main frame

// Style bits, as the message-box styles of the original system combine them:
// the low nibble selects the buttons, the next one the icon.
namespace mb {
constexpr int ok = 0x00;
constexpr int okCancel = 0x01;
constexpr int abortRetryIgnore = 0x02;
constexpr int yesNoCancel = 0x03;
constexpr int yesNo = 0x04;
constexpr int retryCancel = 0x05;
constexpr int iconHand = 0x10;
constexpr int iconQuestion = 0x20;
constexpr int iconExclamation = 0x30;
constexpr int iconInformation = 0x40;
constexpr int defaultButton2 = 0x100;  // the default (Enter) button; the first one otherwise
constexpr int defaultButton3 = 0x200;
constexpr int buttonMask = 0x0F;
constexpr int iconMask = 0xF0;
constexpr int defaultButtonMask = 0x300;
}  // namespace mb

// Answers: the code of the button pressed.
namespace answer {
constexpr int ok = 1;
constexpr int cancel = 2;
constexpr int abort = 3;
constexpr int retry = 4;
constexpr int ignore = 5;
constexpr int yes = 6;
constexpr int no = 7;
}  // namespace answer

// Shows a modal box with the text and caption (single-byte Windows-1252
// text, converted at this boundary) and the buttons and icon of `style`;
// returns the answer. Closing the box without a button (the close box or
// Escape) gives cancel where the box has one, else the most cautious answer:
// ok for an OK box, no for a yes/no box, abort for an abort/retry/ignore box.
// The box is parented to `parent`, else to the main frame, else to nothing.
int showMessage(const char* text, const char* caption, int style, Window* parent = nullptr);

// One message box as the answerer saw it.
struct ShownMessage {
    std::string text;
    std::string caption;
    int style = 0;
};

// While a ScriptedAnswerer lives, showMessage shows nothing: it records the
// box and returns the next scripted answer (the default answer when the
// script is used up), or the one `choose` gives for the box, for a test
// whose boxes come in an order it cannot foresee. Answerers nest; the
// innermost is used.
class ScriptedAnswerer : public Nested<ScriptedAnswerer> {
public:
    explicit ScriptedAnswerer(std::vector<int> answers = {}, int defaultAnswer = answer::ok);
    explicit ScriptedAnswerer(std::function<int(const ShownMessage&)> choose);

    void push(int answer);
    const std::vector<ShownMessage>& shown() const { return shown_; }
    void clear() { shown_.clear(); }

    int answerFor(const char* text, const char* caption, int style);

private:
    std::vector<int> answers_;
    std::size_t next_ = 0;
    int default_;
    std::function<int(const ShownMessage&)> choose_;
    std::vector<ShownMessage> shown_;
};

// Test programs turn a box that no answerer is scripted for into an error
// instead of a modal wait that nobody answers: showMessage then throws
// UnscriptedQuestion naming the caption and the text.
// The same holds for the kit's modal dialogs, file dialogs and popup menus.
// It is the test's own failure: a running program that meets it passes it on
// rather than taking it for an error of its own.
class UnscriptedQuestion : public std::logic_error {
public:
    using std::logic_error::logic_error;
};
void refuseUnscriptedMessages(bool refuse);
bool unscriptedMessagesRefused();

// Sounds the default system beep.
void beep();
// The beeps sounded since the program started, for tests.
int beepCount();

}  // namespace kit
