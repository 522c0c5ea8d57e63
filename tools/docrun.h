// The headless runner's document run: the program runs into a real Draft
// (offscreen) with its Report opened beside it, both read from the program
// file, bound to the program and refreshed where the program window
// refreshes them (the start of the run, each display-update op, the end).
// Once the run is over every document the command line names is laid out
// to its end and written.
//
// What can be written is one table, `documentOptions` in docrun.cpp: an
// option's name, the document it writes and its writer. A new kind of
// output is one line there (and its writer); the command line, the run and
// the "cannot write" report take it from the table.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/files/docfile.h"
#include "interp/io/output.h"

class qEqEditor;

class qDocEditor;
class qExecutor;
class qExModule;
namespace progfile {
struct OpenedFile;
}

namespace tools {

enum class RunDocument { report, draft };

// Writes the document, laid out to its end, into the file `path` names
// (Windows-1252, as the system's names are); false when the file could not
// be written. `name` is what the document goes by where a writer shows one
// ("Document: " and the program file's name).
using DocumentWriter = bool (*)(qDocEditor& document, const std::string& path, const std::string& name);

struct DocumentOption {
    const char* name;  // "--draft-rtf"
    RunDocument document;
    DocumentWriter write;
    // The extension a name given with the wildcard extension takes ("x.*"
    // writes x.rtf), as in the program window's dialogs of that file.
    const char* defaultExtension;
};

// The option of that name; null when there is none.
const DocumentOption* findDocumentOption(const std::string& name);

// One option given on the command line with its file.
struct DocumentOutput {
    const DocumentOption* option = nullptr;
    std::string file;
};

// A file of the document run that could not be written, and the system's
// reason (empty when none was given).
struct UnwrittenFile {
    std::string file;
    std::string reason;
};

// The writers of the table.
bool writeRtfFile(qDocEditor& document, const std::string& path, const std::string& name);
// The document printed whole on the PDF printer (A4, 600 dpi) into `path`,
// its title "Pelmor - " + name, saved as the other documents are.
bool writePdfFile(qDocEditor& document, const std::string& path, const std::string& name);
// A document file of its own (.rep, .drf), as the program window's Save As
// writes it: the header of a document file and the body, objects with
// their data.
bool writeDocumentFile(qDocEditor& document, const std::string& path, const std::string& name);

// The Report and the Draft of one run. The program's output goes to the
// Draft and is collected as text too, so that the runner prints what it
// prints without documents.
class DocumentRun final : public qOutputTarget {
public:
    DocumentRun();
    ~DocumentRun() override;
    DocumentRun(const DocumentRun&) = delete;
    DocumentRun& operator=(const DocumentRun&) = delete;

    // What the program file's reader makes its documents with: editors in
    // the run's offscreen window.
    docfile::ModelMaker modelMaker();
    // Takes the Report and the Draft the reader made; false when either is
    // missing.
    bool take(progfile::OpenedFile& opened);

    qDocEditor& report() { return *report_; }
    qDocEditor& draft() { return *draft_; }

    // The run's refresh points. start() binds both documents' objects to
    // the executor and lays the Report's out; ready() is false while the
    // Draft is still busy (it is then urged on), and opens the Draft's
    // program output the first time it is true; afterSlice() turns a
    // refused output into error 23 (answers the slice's result) and
    // redraws the changed objects at a display-update op; finish() closes
    // the output and refreshes both documents.
    void start(qExecutor& executor, qExModule* scope);
    bool ready();
    int afterSlice(qExecutor& executor, int result, int status);
    void finish();

    // The program file's name (with its extension), which the documents'
    // names are made of.
    void setProgramName(const std::string& name) { programName_ = name; }

    // Lays each named document out to its end and writes it; the files
    // that could not be written, in the order given, each with its reason.
    // `notes` gets what the saves that succeeded said of files they left
    // behind.
    std::vector<UnwrittenFile> write(const std::vector<DocumentOutput>& outputs, std::vector<std::string>& notes);

    // What the program printed (Clear Draft empties it).
    const std::string& text() const { return text_; }

    // --- qOutputTarget: the Draft's, with the text kept ---
    void enterOutputOp() override;
    bool busy() const override;
    void markUrgent() override;
    void insertText(const char* text, std::size_t length) override;
    void clearAll() override;
    void updateWindow() override;
    void insertGraph(qVar* const (*tables)[maxTraces], int count) override;
    void insertTable(qVar* const (*tables)[maxTraces], int count) override;

private:
    void refreshBound();

    struct Windows;
    std::unique_ptr<Windows> windows_;
    // The equation engine of the run's documents, as the application makes
    // one (none is made when another is in place already).
    std::unique_ptr<qEqEditor> equations_;
    std::unique_ptr<qDocEditor> report_;
    std::unique_ptr<qDocEditor> draft_;
    std::string text_;
    std::string programName_;
    bool outputOpen_ = false;
    bool reportRelayout_ = false;
};

}  // namespace tools
