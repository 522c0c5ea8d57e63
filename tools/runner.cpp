#include "tools/runner.h"

#include <memory>
#include <sstream>

#include "interp/libraries/dllbind.h"
#include "interp/run/executor.h"
#include "interp/module/function.h"
#include "interp/module/module.h"
#include "interp/module/moduletree.h"
#include "interp/io/output.h"
#include "kit/system/application.h"
#include "kit/dialogs/message.h"
#include "app/files/progfile.h"
#include "document/editor/doceditor.h"
#include "core/streams/filename.h"
#include "core/streams/workpath.h"
#include "tools/inputview.h"
#include "values/value/qdata.h"
#include "values/file/streamnumber.h"

namespace tools {

namespace {

std::string variableText(const qVar& v) {
    return std::string(v.name ? v.name : "") + " = " + valueText(v);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

}  // namespace

std::string valueText(const qVar& v) {
    if (!v.value) return "undefined";
    std::ostringstream out;
    out.precision(15);
    int width = 0;
    // Everything prints, however small.
    const double noThreshold = 0.0;
    v.formatToStream(out, &width, &noThreshold);
    std::string value = out.str();
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return value;
}

// What a run needs once the program is linked and its executor made.
struct LinkedRun {
    InputView* input;
    const std::string& inputPath;
    // A file given by the caller, not named by the program: failing to
    // read it stops the run before it starts.
    bool inputGiven;
    qExecutor& ex;
    DocumentRun* docs;
    int maxSlices;
};

// The run proper: the input file's load and the program from its first
// statement to its end. It is a function of its own, never inlined or
// cloned, because the cost guard (scripts/costguard.sh) counts the
// instructions executed inside it by name and nothing else: starting the
// process, reading and linking the program, making the executor and the
// input view, and reading the machine's tables (memory limits, mounts) stay
// out of its figures. False, with nothing run and the failure said, when a
// given input file cannot be read.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::noinline, gnu::noclone]]
#else
[[gnu::noinline]]
#endif
bool runMeasured(const LinkedRun& run, RunReport& report) {
    if (run.input) {
        std::string why;
        if (!run.input->load(run.inputPath, why) && run.inputGiven) {
            report.failure = "Cannot read the input file " + run.inputPath + ": " + why;
            return false;
        }
        run.input->editor().setEditable(0);
    }
    qExecutor& ex = run.ex;
    DocumentRun* docs = run.docs;
    report.ran = true;

    bool done = false;
    auto slice = [&]() -> int {
        if (docs && !docs->ready()) return 0;
        int status = 0;
        int r = ex.run(0, &status);
        if (docs) r = docs->afterSlice(ex, r, status);
        ++report.slices;
        report.result = r;
        report.status = status;
        if (r < 0) {
            // A trappable error pauses the program window; headless, the
            // run stops there.
            report.finalStatus = ex.errorMessage(-r);
            done = true;
        } else if (r == 0 && status == qExecutor::statusEnd) {
            report.finalStatus = "End of program";
            done = true;
        } else if (run.maxSlices > 0 && report.slices >= run.maxSlices) {
            report.finalStatus = "Stopped after " + std::to_string(report.slices) + " slices";
            ex.unwindFrames();
            done = true;
        }
        return done ? 1 : 0;
    };
    // Without an application the slices run one after another; once one
    // exists (from the start, or made by the program's first window or box)
    // they run in its idle passes, between its events.
    bool onIdle = false;
    while (!done) {
        kit::Application* app = kit::Application::instance();
        if (!app) {
            slice();
            continue;
        }
        if (!onIdle) {
            app->addIdleTask(slice);
            onIdle = true;
        }
        if (app->runIdlePasses(1) == 0) app->pumpEvents();
    }
    return true;
}

RunReport runProgramFile(const std::string& path, int maxSlices, const std::string& inputFile,
                         const std::vector<DocumentOutput>& documents, bool generalPath) {
    RunReport report;
    qProgramTree tree(path);
    std::unique_ptr<DocumentRun> docs;
    progfile::OpenOptions options;
    if (!documents.empty()) {
        docs = std::make_unique<DocumentRun>();
        options.makeModel = docs->modelMaker();
    }
    progfile::OpenedFile opened = progfile::readProgramFile(tree, options);
    if (!opened.headerRead) {
        report.failure = "Cannot read the program file " + path;
        if (!opened.refusal.empty()) report.failure += ": " + opened.refusal;
        return report;
    }
    if (!opened.bodyRead) {
        report.failure = tree.failureText.empty() ? "Read error." : tree.failureText;
        return report;
    }
    if (!tree.code()) {
        report.failure = treemessages::noCode;
        return report;
    }
    if (docs && !docs->take(opened)) {
        report.failure = "Cannot read the Report and the Draft of " + path;
        return report;
    }
    if (docs) {
        const qFileName name(nullptr, path.c_str());
        docs->setProgramName(name.name + name.ext);
    }
    // The runner stands for the program window, which binds the program's
    // user libraries when it links. Headless, the boxes binding shows are
    // collected into the failure instead.
    const qExModule::DllBinder previous = qExModule::dllBinder;
    qExModule::dllBinder = &bindUserLibraries;
    qString message;
    kit::ScriptedAnswerer boxes;
    const bool linked = tree.linkForRun(message);
    qExModule::dllBinder = previous;
    if (!linked) {
        for (const kit::ShownMessage& box : boxes.shown()) report.failure += box.text + "\n";
        report.failure += message;
        return report;
    }

    // The input-file view, as the program window holds one. It is made
    // here and filled when the run starts (runMeasured).
    std::unique_ptr<InputView> input;
    const std::string named = inputFile.empty() && !opened.inputFile.empty()
                                  ? resolveProgramPath(opened.inputFile, folderOf(path))
                                  : inputFile;
    if (!named.empty()) input = std::make_unique<InputView>();
    qInputText* noInput = nullptr;

    qTextOutput draft;
    qOutputTarget* target = docs ? static_cast<qOutputTarget*>(docs.get()) : &draft;
    qExecutor ex(target, docs ? &docs->report() : nullptr, input ? input->pointer() : &noInput);
    ex.init(tree.code(), folderOf(path));
    ex.fastPaths = !generalPath;
    if (docs) docs->start(ex, tree.code());

    if (!runMeasured({input.get(), named, !inputFile.empty(), ex, docs.get(), maxSlices}, report)) return report;

    if (input) input->editor().setEditable(1);
    report.output = docs ? docs->text() : draft.text();
    if (docs) {
        docs->finish();
        report.unwritten = docs->write(documents, report.saveNotes);
    }
    report.ops = ex.opCount;
    if (qExFunction* body = tree.code()->mainBody())
        for (int i = 0; i < body->varCount; ++i)
            if (body->vars[i] && body->vars[i]->name) report.variables.push_back(variableText(*body->vars[i]));
    return report;
}

std::string formatReport(const RunReport& report) {
    if (!report.ran) return report.failure + "\n";
    std::string text = report.output;
    if (!text.empty() && text.back() != '\n') text += '\n';
    text += report.finalStatus + "\n";
    for (const std::string& line : report.variables) text += line + "\n";
    return text;
}

}  // namespace tools
