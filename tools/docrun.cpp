#include "tools/docrun.h"

#include "app/files/progfile.h"
#include "app/files/safesave.h"
#include "app/print/printed_file.h"
#include "core/draw/printerdisplay.h"
#include "core/streams/filename.h"
#include "document/editor/doceditor.h"
#include "document/embed/factories.h"
#include "equation/engine.h"
#include "equation/object/register.h"
#include "interp/run/executor.h"
#include "interp/run/frames.h"
#include "kit/dialogs/message.h"
#include "kit/print/print_job.h"
#include "kit/system/application.h"
#include "kit/system/filenames.h"
#include "kit/window/mdi.h"

namespace tools {

namespace {

// Every document the runner can write: the option, the document, the writer.
const DocumentOption documentOptions[] = {
    {"--report-rtf", RunDocument::report, &writeRtfFile, ".rtf"},
    {"--draft-rtf", RunDocument::draft, &writeRtfFile, ".rtf"},
    {"--report-pdf", RunDocument::report, &writePdfFile, ".pdf"},
    {"--draft-pdf", RunDocument::draft, &writePdfFile, ".pdf"},
    {"--save-report", RunDocument::report, &writeDocumentFile, ".rep"},
    {"--save-draft", RunDocument::draft, &writeDocumentFile, ".drf"},
};

constexpr int kOutputError = 23;
// Idle passes a document may take to finish its work after its layout ran
// to its end (queued operations); far more than any needs.
constexpr int kSettlePasses = 100000;

// What the last save's box said below its first line ("No new file can be
// made in /w/: Permission denied"), its lines joined by ": ", and what the
// saves that succeeded said of the files they left behind.
std::string toldReason;
std::vector<std::string> toldNotes;

// The lines of a box's text after the first, joined by ": ". The line that
// names the file a failed save is about is left out: the runner names it.
std::string reasonOf(const std::string& text) {
    std::size_t first = text.find('\n');
    if (first == std::string::npos) return {};
    if (text.rfind("Unable to Save", 0) == 0 && text.find('\n', first + 1) != std::string::npos)
        first = text.find('\n', first + 1);
    std::string reason = text.substr(first + 1);
    for (std::size_t at = reason.find('\n'); at != std::string::npos; at = reason.find('\n', at))
        reason.replace(at, 1, ": ");
    return reason;
}

// Saves through the safe save; a failure answers the save's Retry box with
// Cancel, so the old file stays and the runner reports it with the box's
// reason. A save that succeeded and still said something (a leftover it
// could not remove) leaves that as a note.
bool saveQuietly(const std::string& path, char mode, const std::function<bool(qFileStream&)>& write) {
    kit::ScriptedAnswerer cancel({}, kit::answer::cancel);
    qFileName target(nullptr, path.c_str());
    const bool saved = safesave::save(target, "cvrun", mode, write) == 1;
    for (const kit::ShownMessage& box : cancel.shown()) {
        if (saved) {
            std::string first = box.text.substr(0, box.text.find('\n'));
            first.erase(first.find_last_not_of(' ') + 1);
            toldNotes.push_back(first + ": " + reasonOf(box.text));
        }
        else toldReason = reasonOf(box.text);
    }
    return saved;
}

// The document's layout run to its end and its queued work done, as the
// program window's save finds it once the document is idle.
void layOutToEnd(qDocEditor& doc) {
    doc.completePendingWork();
    kit::Application* app = kit::Application::instance();
    for (int pass = 0; app && doc.isBusy() && pass < kSettlePasses; ++pass) {
        doc.setUrgent();
        app->runIdlePasses(1);
    }
}

}  // namespace

const DocumentOption* findDocumentOption(const std::string& name) {
    for (const DocumentOption& option : documentOptions)
        if (name == option.name) return &option;
    return nullptr;
}

bool writeDocumentFile(qDocEditor& document, const std::string& path, const std::string&) {
    return saveQuietly(path, 'w', [&](qFileStream& out) { return docfile::writeDocumentFile(out, document) == 1; });
}

bool writeRtfFile(qDocEditor& document, const std::string& path, const std::string&) {
    return saveQuietly(path, 's', [&](qFileStream& out) { return document.exportRtf(out) == 1; });
}

bool writePdfFile(qDocEditor& document, const std::string& path, const std::string& name) {
    qPrinterDisplay printer{kit::PrinterSetup{}};
    document.setPrintRange(true, false, 0, 0);
    kit::PrintJob job(printer, document.printable());
    job.setTitle("Pelmor - " + name);
    // Saved as the other documents are: a file that cannot be written is
    // reported with the save's reason.
    job.setOutputFile(path, [&](std::string_view pdf) {
        return saveQuietly(path, 'w', [&](qFileStream& out) { return printedfile::writeDocument(out, pdf); });
    });
    const bool printed = job.run();
    document.endPrinting();
    return printed;
}

// The offscreen window the documents live in, as a program window's views.
struct DocumentRun::Windows {
    kit::FrameWindow frame{"cvrun"};
    kit::ChildWindow child{frame};
};

DocumentRun::DocumentRun() : windows_(std::make_unique<Windows>()) {
    windows_->frame.move(0, 0, 800, 600);
    // Equations are laid out, drawn and exported by the shared engine.
    if (!theEqEditor) {
        equations_ = std::make_unique<qEqEditor>();
        equations_->setFont();
        theEqEditor = equations_.get();
        registerEquationObject();
    }
}

DocumentRun::~DocumentRun() {
    // The run's executor may be gone already; the documents go before
    // their window.
    for (qDocEditor* doc : {report_.get(), draft_.get()})
        if (doc) doc->setExecutor(nullptr, nullptr);
    report_.reset();
    draft_.reset();
    // What the run put in place it takes back (the application keeps its own).
    if (equations_ && theEqEditor == equations_.get()) {
        theEqEditor = nullptr;
        setObjectMaker('E', nullptr);
    }
}

docfile::ModelMaker DocumentRun::modelMaker() {
    return [this](const qString& folder) -> std::unique_ptr<qDocModel> {
        auto doc = std::make_unique<qDocEditor>(windows_->child, folder);
        if (doc->getCreateStatus() != 0) return nullptr;
        return doc;
    };
}

bool DocumentRun::take(progfile::OpenedFile& opened) {
    if (!opened.report || !opened.draft) return false;
    // The maker above made them.
    report_.reset(static_cast<qDocEditor*>(opened.report.release()));
    draft_.reset(static_cast<qDocEditor*>(opened.draft.release()));
    for (qDocEditor* doc : {report_.get(), draft_.get()}) doc->placeToFill();
    return true;
}

void DocumentRun::start(qExecutor& executor, qExModule* scope) {
    for (qDocEditor* doc : {report_.get(), draft_.get()}) {
        doc->setExecutor(&executor, scope);
        doc->bindObjects();
    }
    report_->refreshProgramObjects();
    refreshBound();
}

bool DocumentRun::ready() {
    if (reportRelayout_) {
        // The Report lays its reshaped objects out before the run goes on.
        if (report_->isBusy()) {
            report_->setUrgent();
            return false;
        }
        reportRelayout_ = false;
    }
    bool busy = false;
    for (qDocEditor* doc : {report_.get(), draft_.get()})
        if (doc->isBusy()) {
            doc->setUrgent();
            busy = true;
        }
    // Only the opening waits for both; output ops wait for the Draft
    // themselves.
    if (busy && !outputOpen_) return false;
    if (!outputOpen_) {
        draft_->setCaretEnabled(false);
        draft_->beginProgramOutput();
        outputOpen_ = true;
    }
    return true;
}

int DocumentRun::afterSlice(qExecutor& executor, int result, int status) {
    if (executor.outputPending) {
        const bool pageFailed = draft_->programOutput != 0 && draft_->layoutFailed != 0;
        if ((draft_->outputFailed || pageFailed) && result >= 0) {
            result = -kOutputError;
            // The error names the line the program stands at.
            executor.latchedLine = executor.frame ? executor.frame->line : -1;
            executor.latchedName = nullptr;
        }
        executor.outputPending = 0;
    }
    if (result == 0 && status == qExecutor::statusPause) {
        // A display update: objects whose shape changed are laid out anew
        // (the next slice waits for that), the others redrawn.
        if (report_->objects.anyDataShapeChanged()) {
            report_->refreshProgramObjects();
            reportRelayout_ = true;
        }
        refreshBound();
    }
    return result;
}

void DocumentRun::finish() {
    if (outputOpen_) {
        draft_->endProgramOutput();
        draft_->setCaretEnabled(true);
        outputOpen_ = false;
    }
    report_->refreshProgramObjects();
    draft_->refreshProgramObjects();
    refreshBound();
}

void DocumentRun::refreshBound() {
    for (qDocEditor* doc : {report_.get(), draft_.get()}) doc->updateChangedObjects(true);
    for (qDocEditor* doc : {report_.get(), draft_.get()}) doc->clearObjectChanges();
}

std::vector<UnwrittenFile> DocumentRun::write(const std::vector<DocumentOutput>& outputs, std::vector<std::string>& notes) {
    std::vector<UnwrittenFile> failed;
    for (const DocumentOutput& out : outputs) {
        qDocEditor& doc = out.option->document == RunDocument::report ? *report_ : *draft_;
        layOutToEnd(doc);
        kit::forgetFileError();
        toldReason.clear();
        if (!out.option->write(doc, out.file, "Document: " + programName_))
            failed.push_back({out.file, toldReason.empty() ? kit::lastFileError() : toldReason});
    }
    notes.insert(notes.end(), toldNotes.begin(), toldNotes.end());
    toldNotes.clear();
    return failed;
}

// --- the Draft as the executor's output target ------------------------------------------------

void DocumentRun::enterOutputOp() { draft_->enterOutputOp(); }
bool DocumentRun::busy() const { return draft_->busy(); }
void DocumentRun::markUrgent() { draft_->markUrgent(); }

void DocumentRun::insertText(const char* text, std::size_t length) {
    text_.append(text, length);
    draft_->insertText(text, length);
}

void DocumentRun::clearAll() {
    text_.clear();
    draft_->clearAll();
}

void DocumentRun::updateWindow() { draft_->updateWindow(); }

void DocumentRun::insertGraph(qVar* const (*tables)[maxTraces], int count) { draft_->insertGraph(tables, count); }

void DocumentRun::insertTable(qVar* const (*tables)[maxTraces], int count) { draft_->insertTable(tables, count); }

}  // namespace tools
