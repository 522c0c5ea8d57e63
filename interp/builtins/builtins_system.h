// The system built-ins: waiting, the program clock and the date, operating-
// system commands, the working directory, and the message boxes through
// which a program tells the user something or asks a question. Each takes
// its operands from the executor's operand stack and reports through
// errorCode / errorName.
#pragma once

#include "core/text/qstring.h"

class qExecutor;

namespace builtins {

// WAIT: the top is a number of seconds. A positive wait suspends the op
// (advance 0) until that many milliseconds of the program clock have passed;
// run() answers 1 on every call meanwhile. NaN, 0 and negative lengths do
// not wait; longer ones wait at most 2^31 - 1 ms.
void wait(qExecutor& ex);

// CLOCK: pushes the program clock in milliseconds.
void clock(qExecutor& ex);

// DATE_TIME_TEXT: pushes the local date and time as "Tue Mar 07 09:05:03",
// in English whatever the locale.
void dateTimeText(qExecutor& ex);

// SYSTEM_COMMAND: runs the text on top as a shell command in the working
// directory, after the program's data files were flushed; its exit status
// (-1 when it did not run) replaces the text.
void systemCommand(qExecutor& ex);

// SET_DIRECTORY: the text on top becomes the working directory that data
// files are resolved against (see directoryFor); a folder that cannot be
// entered stores 30 but is kept. The process's own directory never changes.
void setDirectory(qExecutor& ex);

// The working directory that a SET_DIRECTORY text names, from the current
// one: backslashes separate folders; a leading drive letter is dropped and
// the rest is absolute ("D:\x" -> "/x/"); a leading separator is absolute;
// any other text is appended to `workDir`. The result ends in "/".
qString directoryFor(const qString& workDir, const qString& text);

// The message boxes: caption below the top, text on the top.
enum class Notice { information, warning, stop };
enum class Question { yesNo, yesNoCancel, okCancel };
// Shows the box and pops both operands, also after a failed check.
void notice(qExecutor& ex, Notice kind);
// Shows the box; with wantAnswer the answer (Yes 1, No -1, OK 1, Cancel or
// closed 0) replaces the operands, otherwise both are popped.
void question(qExecutor& ex, Question kind, bool wantAnswer);

// MENU_CHOICE, first dispatch: x (third from the top), y and the item texts
// (a text or a vector of texts) on top. The popup menu is shown at (x, y)
// in the program window's client area (x and y cut toward zero, held at the
// ends of a 32-bit integer, NaN as 0) and its pick recorded in menuChoice;
// the three operands are popped in every case.
void popupMenu(qExecutor& ex);
// MENU_CHOICE, second dispatch: pushes the recorded pick (0 for none) as
// menuChoiceValue and clears it.
void pushMenuChoice(qExecutor& ex);

// FILE_OPEN_DIALOG, FILE_SAVE_DIALOG: the title (third from the top), the
// proposed file name and the filter table (a row per filter: description,
// pattern) on top. The dialog starts in the working directory unless the
// name says another folder; the chosen path, or "" when the dialog was
// cancelled, replaces the three operands.
void fileDialog(qExecutor& ex, bool save);

}  // namespace builtins
