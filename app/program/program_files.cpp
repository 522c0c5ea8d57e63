// The program window's files: the Report and the Draft saved as document
// files (or exported as RTF), the input file saved and opened, the Save As
// dialog of all three. The program file itself is never written.
#include <cctype>

#include "app/bars/progbar.h"
#include "app/bars/statusbar.h"
#include "app/base/commands.h"
#include "app/base/views.h"
#include "app/files/safesave.h"
#include "app/services/appglobals.h"
#include "core/runtime/settings.h"
#include "core/streams/stream.h"
#include "kit/dialogs/filedialog.h"
#include "kit/dialogs/message.h"
#include "kit/system/filenames.h"
#include "kit/system/open_to_read.h"
#include "text/store/loadfailure.h"
#include "program.h"

namespace {

bool isRtf(const qFileName& f) {
    qString upper = f.ext;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper == ".RTF";
}

// The extension a chosen name is saved under. A typed extension that is
// one of the dialog's types chooses that type and stays as typed, whichever
// filter was selected ("notes.rtf" under "Report (*.rep)" is exported as
// RTF). Any other extension is replaced for a Report or a Draft: by ".rtf"
// under the RTF filter, by the default extension under the others; the input
// file keeps it. No extension gives the default one.
qString savedExtension(int kind, const kit::FileDialogRequest& request, const kit::FileChoice& choice,
                       const qString& typed) {
    if (kit::filterOfExtension(request.filters, typed) >= 0) return typed;
    if (kind != qProgram::saveKindInput) return choice.filter == 1 ? ".rtf" : request.defaultExtension;
    return typed.empty() ? request.defaultExtension : typed;
}

}  // namespace

int qProgram::writeDocument(qDocView& document, const qFileName& target, const char* caption) {
    if (run_.publishedExecuting) return 0;
    int result = 0;
    if (isRtf(target)) {
        result = safesave::save(target, caption, 's', [&](qFileStream& out) { return document.exportRtf(out) == 1; });
    } else {
        result = safesave::save(target, caption, 'w', [&](qFileStream& out) {
            // The window's own header, as a document file's: the defaults
            // and the document-only flag.
            header_.setDefaults();
            header_.flags |= qProgFileHeader::flagDocumentOnly;
            return header_.write(out) == 1 && document.writeBody(out) == 1;
        });
    }
    if (result && theStatusBar) theStatusBar->setMessage("Document saved");
    return result;
}

int qProgram::saveReport() {
    if (!report_) return 0;
    return writeDocument(*report_, reportName_, documentOnly_ ? "Document" : "Report");
}

int qProgram::saveDraft() {
    if (!draft_) return 0;
    return writeDocument(*draft_, draftName_, "Draft");
}

int qProgram::saveInputFile() {
    int result = 0;
    if (input_ && !run_.publishedExecuting) {
        // The text counts as saved only once the file holds it: a question
        // declined, a refusal, a failure or a Cancel leave it as changed
        // as it was, for the close check and Exit to ask again.
        result = safesave::save(inputName_, "Input File", 'w', [&](qFileStream& out) { return input_->saveText(out); });
        if (result) input_->noteSaved();
        if (result && theStatusBar) theStatusBar->setMessage("Input file saved");
    }
    updateInputStatus();
    return result;
}

int qProgram::saveAs(int kind) {
    if (kind != saveKindReport && kind != saveKindDraft && kind != saveKindInput) return 0;
    qFileName& name = kind == saveKindReport ? reportName_ : kind == saveKindDraft ? draftName_ : inputName_;
    kit::FileDialogRequest request;
    request.parent = this;
    if (kind == saveKindInput) {
        if (inputName_.name.empty() && !programName_.name.empty())
            request.initialName = programName_.base + ".txt";
        else if (!inputName_.base.empty())
            request.initialName = inputName_.full;
        request.title = "Save Input File As";
        request.defaultExtension = ".txt";
        request.filters = {{"Text Files (*.txt)", "*.txt"}, {"All (*.*)", "*.*"}};
    } else {
        request.initialName = name.base;
        const bool report = kind == saveKindReport;
        request.title = report ? (documentOnly_ ? "Save Document As" : "Save Report As") : "Save Draft As";
        request.defaultExtension = report ? ".rep" : ".drf";
        request.filters = {{report ? "Report (*.rep)" : "Draft (*.drf)", report ? "*.rep" : "*.drf"},
                           {"Rich Text Format (*.rtf)", "*.rtf"},
                           {"All (*.*)", "*.*"}};
        request.initialFilter = isRtf(name) ? 1 : 0;
    }
    const qString firstName = request.initialName;

    qFileName chosen;
    for (;;) {
        const kit::FileChoice choice = kit::saveFileDialog(request);
        if (!choice.chosen || choice.path.empty()) return 0;
        chosen = qFileName(nullptr, choice.path.c_str());
        chosen.setExtension(savedExtension(kind, request, choice, chosen.ext).c_str());
        if (!kit::fileExists(chosen.full)) break;
        const qString question = "Replace existing\n" + chosen.full + "?   ";
        const int answer =
            kit::showMessage(question.c_str(), "Save As", kit::mb::yesNoCancel | kit::mb::iconQuestion);
        if (answer == kit::answer::cancel) return 0;
        if (answer == kit::answer::yes) break;
        request.initialName = firstName;
    }
    // The chosen name is the file's only once it was saved there: a save
    // that failed or was declined leaves the name (and the title) as it
    // was, and only a saved document joins the recent files.
    qFileName previous;
    previous.assign(&name);
    name.assign(&chosen);
    const bool rtf = isRtf(name);
    const int result = kind == saveKindReport ? saveReport() : kind == saveKindDraft ? saveDraft() : saveInputFile();
    if (result && !rtf && kind != saveKindInput && theSettings)
        theSettings->lastFiles.updateMenu(theFileMenu, cmd::firstRecentFile, name.full.c_str());
    if (!result || (documentOnly_ && rtf)) name.assign(&previous);
    if (kind == saveKindInput) updateTitle();
    return result;
}

int qProgram::openInputFile() {
    qFileName proposal;
    proposal.assign(&inputName_);
    proposal.setName("*");
    if (proposal.ext.empty()) proposal.setExtension(".txt");
    kit::FileDialogRequest request;
    request.title = "Open Input File";
    request.initialName = proposal.full;
    request.filters = {{"Text Files (*.txt)", "*.txt"}, {"All (*.*)", "*.*"}};
    const kit::FileChoice choice = kit::openFileDialog(request);
    if (!choice.chosen || choice.path.empty()) return 0;
    if (kit::fileIsMissing(choice.path)) {
        const qString text = "File " + choice.path + " does not exist!    ";
        kit::showMessage(text.c_str(), "Pelmor", kit::mb::ok | kit::mb::iconExclamation);
        return 0;
    }
    // Refused, the view keeps its text and its name; a file that failed
    // part way has emptied the view, which then keeps no name.
    const InputLoad load = loadInputText(choice.path);
    if (load == InputLoad::loaded)
        inputName_.setPath(choice.path.c_str());
    else if (load == InputLoad::failed)
        inputName_.setName(nullptr);
    return load == InputLoad::loaded ? 1 : 0;
}

int qProgram::loadInputFile() {
    if (!input_) {
        input_ = viewFactory().makeInput(*this);
        if (!input_) return 0;
        inputForExecutor_ = input_->inputText();
        input_->window().placeToFill();
    }
    input_->clearAll();
    if (inputName_.name.empty()) return 1;
    // A file the program names that is not there (yet) leaves the text
    // empty under its name: saving it makes the file.
    if (kit::fileIsMissing(inputName_.full)) return 0;
    if (loadInputText(inputName_.full) == InputLoad::loaded) return 1;
    inputName_.setName(nullptr);
    return 0;
}

qProgram::InputLoad qProgram::loadInputText(const qString& path) {
    // Only an ordinary file is read: reading a pipe, or a device, can wait
    // for ever. What the name leads to now is judged before anything is
    // opened, whatever was put under it since it was looked at: a pipe or a
    // device is refused unopened (a writer waiting on the pipe waits on).
    std::string why;
    InputLoad load = InputLoad::refused;
    if (std::FILE* file = kit::openToRead(path, kit::Readable::filesOnly, why)) {
        input_->clearAll();
        qFileStream in(nullptr, 'r');
        in.adopt(file, 'r');
        if (input_->loadText(in)) return InputLoad::loaded;
        why = loadFailureReason(in, "Pelmor");
        load = InputLoad::failed;
    }
    const qString text = "Unable to open file " + path + "   \n" + why;
    kit::showMessage(text.c_str(), "Pelmor", kit::mb::ok | kit::mb::iconExclamation);
    return load;
}
