// The user of a headless run: the answers that cvrun takes from its command
// line stand in for the person at the screen. Each kind of question takes
// its answers in the order the program asks:
// - popup menus (a menu choice): the picked item's number from 1, or 0,
//   which dismisses the menu;
// - dialogs (the open and save file dialogs, the input dialog): a text,
//   which the dialog takes as typed, or a cancel. A relative file name is
//   taken in the folder the dialog opened in; an empty one cancels a file
//   dialog. The input dialog takes the text as typed and is confirmed.
// Nobody is there for the rest: a menu without a pick left is dismissed, a
// dialog without an answer left is cancelled, and every message box is
// answered Cancel.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/docrun.h"

namespace tools {

struct UserAnswers {
    std::vector<int> picks;
    std::vector<std::optional<std::string>> dialogs;  // none: a cancel
};

// The command line of cvrun: the options (--stats, --input and the
// answers), then the program file, whose name comes last.
//   --input FILE   the program reads its input from FILE (in place of the
//                  input file it names)
//   --general      every op takes its general action: no fast path and no
//                  internal code (the two ways compute the same)
//   --fixed-slices the run's clock moves only when it is read, so that
//                  slices end after a fixed number of statements
//   --pick N       the next popup menu picks its item N (0: dismissed)
//   --answer TEXT  the next dialog is answered with TEXT
//   --cancel       the next dialog is cancelled
//   --report-rtf FILE, --draft-rtf FILE, ...
//                  a document run writing FILE (tools/docrun.h)
// Texts (and the program's name) are converted from the command line's
// UTF-8 to the Windows-1252 of the system; a text that has no Windows-1252
// form (bytes that are no UTF-8, characters the code page lacks) is refused
// by its bytes and the line does not read: a '?' in their place would name
// another file.
struct RunCommandLine {
    bool stats = false;
    bool general = false;
    bool fixedSlices = false;
    // The document run's options (tools/docrun.h), each with its file.
    std::vector<DocumentOutput> documents;
    std::string program;
    std::string inputFile;
    UserAnswers answers;
};

// The Windows-1252 form of a text of a tool's command line (a file's name
// or an answer); false when it has none, with `error` the message that
// refuses it by its bytes (on one line, in the command line's UTF-8). A
// '?' standing in for what the code page lacks is an ordinary character of
// a file name: the name would read or write another file.
bool commandLineText(const std::string& bytes, std::string& text, std::string& error);

// False with `error` set when the line does not read. A document's file
// given with the wildcard extension ("x.*") takes the document's default
// extension (tools/docrun.h).
bool parseRunCommandLine(const std::vector<std::string>& args, RunCommandLine& line, std::string& error);

// While one lives, the kit's popup menus, file dialogs and message boxes
// are answered from `answers` as described above.
class ScriptedUser {
public:
    explicit ScriptedUser(UserAnswers answers);
    ~ScriptedUser();
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

private:
    struct State;
    std::unique_ptr<State> d_;
};

}  // namespace tools
