/*
 * Turns a command line into run settings and prepared answers, and plays such answers back to the
 * dialogs and popups a program shows. parseRunCommandLine collects the answers; ScriptedUser keeps
 * them in its State, whose scripted kit objects ask for them. File dialogs and form dialogs share
 * one list and one counter, so their answers must stand in the order in which the dialogs appear,
 * whichever kind comes next.
 */
#include "tools/scripted_user.h"

#include <cstdlib>

#include "core/streams/filename.h"
#include "kit/controls/menu.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/formdialog.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"

namespace tools {

namespace {

// A whole number from 0 up, in decimal digits only.
bool readCount(const std::string& text, int& value) {
    // Nine digits at most keep the value within a 32-bit int, for which atoi is defined. Signs and
    // blanks are refused as well.
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::atoi(text.c_str());
    return true;
}

// The folder a dialog opened in: the proposed name up to its last "/".
std::string folderOf(const std::string& name) {
    // The slash is kept: "/w/a.txt" gives "/w/", and a name without a slash gives an empty folder.
    const std::size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

}  // namespace

bool commandLineText(const std::string& bytes, std::string& text, std::string& error) {
    bool exact = true;
    // text is overwritten even when the conversion is not exact, so callers must go by the return
    // value.
    text = kit::nameFromFileSystem(bytes, &exact);
    if (exact) return true;
    std::string message = kit::unnamableNameText(bytes);
    for (char& c : message)
        if (c == '\n') c = ' ';
    error = kit::fileSystemName(message);
    return false;
}

// An option that needs a value takes the next argument whatever it looks like: "--answer --stats"
// queues the text "--stats". When the result is false, line may be partly filled.
bool parseRunCommandLine(const std::vector<std::string>& args, RunCommandLine& line, std::string& error) {
    line = RunCommandLine{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--stats") {
            line.stats = true;
        } else if (option == "--general") {
            line.general = true;
        } else if (option == "--fixed-slices") {
            line.fixedSlices = true;
        } else if (option == "--cancel") {
            // A cancel is an entry without text in the same list as the --answer texts, so it uses
            // up one dialog's turn.
            line.answers.dialogs.emplace_back(std::nullopt);
        } else if (option == "--input") {
            if (i + 1 >= args.size()) {
                error = option + " needs a file";
                return false;
            }
            if (!commandLineText(args[++i], line.inputFile, error)) return false;
        } else if (option == "--pick" || option == "--answer") {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return false;
            }
            const std::string& value = args[++i];
            if (option == "--answer") {
                std::string text;
                if (!commandLineText(value, text, error)) return false;
                line.answers.dialogs.emplace_back(std::move(text));
                continue;
            }
            int pick = 0;
            if (!readCount(value, pick)) {
                error = "--pick needs an item number from 1, or 0: " + value;
                return false;
            }
            line.answers.picks.push_back(pick);
        } else if (const DocumentOption* document = findDocumentOption(option)) {
            if (i + 1 >= args.size()) {
                error = option + " needs a file";
                return false;
            }
            std::string file;
            if (!commandLineText(args[++i], file, error)) return false;
            line.documents.push_back({document, qFileName(document->defaultExtension, file.c_str()).full});
        } else if (option.size() > 1 && option[0] == '-' && option[1] == '-') {
            // Two leading dashes mark an option; "-x" goes on to the program-file test below.
            error = "unknown option " + option;
            return false;
        } else if (i + 1 == args.size()) {
            if (!commandLineText(option, line.program, error)) return false;
        } else {
            error = "the program file comes last: " + option;
            return false;
        }
    }
    // This also catches an empty last argument, which the loop accepts as the program name.
    if (line.program.empty()) {
        error = "no program file";
        return false;
    }
    return true;
}

// answers must be declared before popups, which is built from its picks. The callbacks hold this,
// so a State must stay at one address; ScriptedUser keeps it on the heap.
struct ScriptedUser::State {
    explicit State(UserAnswers a)
        : answers(std::move(a)),
          boxes({}, kit::answer::cancel),
          popups(picks(answers.picks)),
          files([this](bool, const kit::FileDialogRequest& request) { return nextFile(request); }),
          forms([this](const kit::ShownDialog& shown) { return nextForm(shown); }) {}

    static std::vector<int> picks(const std::vector<int>& numbers) {
        std::vector<int> ids;
        // Picks count from 1 and ids from 0: 3 becomes id 2, and 0 becomes noPick.
        for (int n : numbers) ids.push_back(n > 0 ? n - 1 : kit::noPick);
        return ids;
    }

    kit::FileChoice nextFile(const kit::FileDialogRequest& request) {
        if (nextDialog >= answers.dialogs.size()) return {};
        const std::optional<std::string>& answer = answers.dialogs[nextDialog++];
        // A file dialog takes no empty name: that answer cancels it too.
        if (!answer || answer->empty()) return {};
        std::string path = *answer;
        // A relative answer lands in the dialog's folder: "out.txt" with the initial name
        // "/w/a.txt" gives "/w/out.txt". The empty answer is already ruled out, so path[0] exists.
        if (path[0] != '/') path.insert(0, folderOf(request.initialName));
        return kit::FileChoice{true, path, request.initialFilter};
    }

    // A form dialog (the input dialog) takes the text into its first edit
    // line and is confirmed; a cancel, or no answer left, presses Cancel.
    std::vector<kit::DialogStep> nextForm(const kit::ShownDialog& shown) {
        constexpr int okButton = 1, cancelButton = 2;
        // The bounds test must come first, since the second operand indexes the list. An empty
        // text is not a cancel here, unlike in nextFile: it is typed and confirmed.
        if (nextDialog >= answers.dialogs.size() || !answers.dialogs[nextDialog]) {
            ++nextDialog;
            return {kit::DialogStep{{}, {}, cancelButton}};
        }
        kit::DialogStep typed{{}, {}, okButton};
        if (!shown.selections.empty()) typed.texts[shown.selections.begin()->first] = *answers.dialogs[nextDialog];
        // The counter moves on only after the answer has been copied into the step.
        ++nextDialog;
        return {typed};
    }

    UserAnswers answers;
    std::size_t nextDialog = 0;
    kit::ScriptedAnswerer boxes;
    kit::ScriptedPopups popups;
    kit::ScriptedFileChooser files;
    kit::ScriptedDialogs forms;
};

ScriptedUser::ScriptedUser(UserAnswers answers) : d_(std::make_unique<State>(std::move(answers))) {}

// Defined here, where State is complete, because unique_ptr needs the full type to delete it.
ScriptedUser::~ScriptedUser() = default;

}  // namespace tools
