// The open-file and save-file dialogs. Names cross as Windows-1252, like
// every file name inside the system: a name chosen in the dialog that has no
// Windows-1252 form is refused with a message that names it by its bytes,
// and the dialog comes back.
// The save dialog asks no question about replacing a file: its callers ask
// their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "nesting.h"

namespace kit {

class Window;

struct FileFilter {
    std::string description;  // "Executable (*.cvx)"
    std::string pattern;      // "*.cvx", or several as "*.cvx;*.cvp"
};

struct FileDialogRequest {
    std::string title;
    Window* parent = nullptr;  // null: the main frame
    // The proposed name: a folder and a name, where a name with wildcards
    // ("*.txt") proposes no file and shows as typed; the folder is where the
    // dialog starts.
    std::string initialName;
    std::vector<FileFilter> filters;
    int initialFilter = 0;  // index into filters
    // ".cvp": added to a name typed without an extension. In a save dialog
    // the selected filter's extension is added in its place when the filter
    // names one ("*.rtf"), so that a name typed under "Rich Text Format
    // (*.rtf)" comes back as an RTF name.
    std::string defaultExtension;
};

struct FileChoice {
    bool chosen = false;
    std::string path;  // the full path, Windows-1252
    int filter = 0;    // the filter selected when the dialog closed
};

// The patterns a filter matches with, as Windows matched them: "*.*" is
// every file (with or without a dot) and letters match in either case
// ("*.bmp" finds "A.BMP"). Patterns are separated by ';' as given and by
// blanks as returned.
std::string matchingPatterns(const std::string& patterns);

// The extension a filter names files by: ".rtf" for "*.rtf" (its first
// pattern); empty for a filter of every file ("*.*") or of other wildcards.
std::string filterExtension(const FileFilter& filter);

// The first of the filters that names files of the extension (".RTF" is
// named by "*.rtf": letters in either case); -1 when none does, and for an
// empty extension. A save dialog's caller lets a typed extension choose the
// type that it names.
int filterOfExtension(const std::vector<FileFilter>& filters, const std::string& extension);

FileChoice openFileDialog(const FileDialogRequest& request);
FileChoice saveFileDialog(const FileDialogRequest& request);

// A file dialog as the test double saw it.
struct ShownFileDialog {
    bool save = false;
    FileDialogRequest request;
};

// While one lives, the file dialogs show nothing: each records its request
// and answers the next scripted choice (a cancel when the script is used
// up), or what its answering function returns: the function is called
// while the dialog counts as open, as the user's answer would come. They
// nest; the innermost is used. Without one, a test program's file dialog is
// an error (UnscriptedQuestion), as its message boxes are.
class ScriptedFileChooser : public Nested<ScriptedFileChooser> {
public:
    using Answer = std::function<FileChoice(bool save, const FileDialogRequest& request)>;

    explicit ScriptedFileChooser(std::vector<FileChoice> choices = {}) : choices_(std::move(choices)) {}
    explicit ScriptedFileChooser(Answer answer) : answer_(std::move(answer)) {}

    void push(FileChoice choice) { choices_.push_back(std::move(choice)); }
    const std::vector<ShownFileDialog>& shown() const { return shown_; }
    FileChoice answer(bool save, const FileDialogRequest& request);

private:
    std::vector<FileChoice> choices_;
    std::size_t next_ = 0;
    Answer answer_;
    std::vector<ShownFileDialog> shown_;
};

}  // namespace kit
