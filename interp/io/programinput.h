// A running program's input: the input dialog, which asks the user for the
// values of variables one small dialog at a time, and the program's input
// text (the program window's input-file view), read from a read position
// that the window rewinds at every run start. Lines and columns of the
// input text count from 1 for the program whatever the index base says.
//
// Without an input text every op stores 10 "File Open error" naming
// "Input". Reading into a target that ran out of input stores 12 "File Read
// error" naming it and leaves the elements read so far in place.
#pragma once

#include <string_view>

#include "core/text/qstring.h"
#include "kit/dialogs/formdialog.h"

class qExecutor;

// The run-time input dialog: the prompt as its caption, the initial text
// selected in its edit line (at most 256 characters), OK and Cancel;
// centred on the screen. Made, it has run: confirmed() tells whether OK
// closed it and text() is what was typed.
class qInpDlg : public kit::InputDialog {
public:
    qInpDlg(kit::Window* parent, std::string_view prompt, std::string_view initialText)
        : InputDialog(parent, prompt, initialText), confirmed_(run()) {}
    bool confirmed() const { return confirmed_; }

private:
    bool confirmed_;
};

namespace builtins {

// The name that stands for the input text in error messages.
inline constexpr const char* inputName = "Input";

// How many numbers a text holds, by the rules that parse a text into a
// number (words beginning with a letter are skipped).
int countInputNumbers(const qString& text);

// INPUT_DIALOG with k pairs, each a prompt text pushed before its target
// variable (a scalar or a vector; it may be undefined). One dialog per pair,
// deepest first; the typed text is parsed into the target. An undefined
// target becomes a real (or its own type's) scalar, or a vector when the
// text holds two numbers or more. Cancel stores 32 "User Break": the
// targets before keep their new values, the later ones are not asked. The
// Draft and the Report repaint when the dialogs are over; the 2k entries
// are popped.
void inputDialog(qExecutor& ex, int k);

// INPUT_SET_POSITION: line (below the top) and column (top), both whole
// numbers from 1; the position is clamped to the text. 11 for a number that
// is not whole. Both entries are popped.
void setInputPosition(qExecutor& ex);

// INPUT_READ_NUMBER: the listCount targets, deepest first, read all their
// elements from the text (an undefined one becomes a zero scalar of its
// type, real when it has none).
void readInputNumber(qExecutor& ex);

// INPUT_READ_VALUES: the listCount targets (scalars, vectors, matrices) are
// columns of a table, one line of the text per row; the reading ends
// quietly where the input ends, as END_OF_FILE tells it.
void readInputValues(qExecutor& ex);

// INPUT_READ_LINE: a string target takes the rest of the current line (an
// undefined one becomes a string); an empty entry skips it.
void readInputLine(qExecutor& ex);

// END_OF_FILE with a negative operand: the read position is where the
// input text ends, at its last line's end or past it (qInputText). Without
// an input text: 10 naming "Input", and false.
bool inputAtEnd(qExecutor& ex);

}  // namespace builtins
