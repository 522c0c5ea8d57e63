// The RTF export of the examples' Reports (a graph, an image, a table,
// equations and pictures): each program of Samples/ run once as cvrun
// --save-report runs it, its Report read back from that document file
// (objects with their data) into an editor and laid out; then the five
// Reports exported into memory, in ms per round of the five, with the
// bytes of RTF written (the counter "rtf"). The runs make the engine of
// the equations for their time; the Reports here are read with one made
// for the whole program.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/files/progfile.h"
#include "bench/kit_main.h"
#include "document/editor/doceditor.h"
#include "equation/engine.h"
#include "equation/object/register.h"
#include "interp/module/moduletree.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "objects/registry.h"
#include "tools/docrun.h"
#include "tools/runner.h"

namespace {

const char* const kExamples[] = {"graph", "image", "table", "equations", "pictures"};

// The five Reports, run and read back once, in editors of a shown frame.
struct Reports {
    qEqEditor equations;
    kit::FrameWindow frame{"bench"};
    std::vector<std::unique_ptr<qDocModel>> documents;
    std::string error;

    Reports() {
        registerObjectClasses();
        // The equations laid out, drawn and exported by the engine.
        equations.setFont();
        theEqEditor = &equations;
        registerEquationObject();
        frame.move(0, 0, 1000, 800);
        frame.show(kit::showcmd::normal);
        for (const char* name : kExamples) {
            const std::string rep = "/tmp/pelmor-bench-report-" + std::to_string(::getpid()) + "-" + name + ".rep";
            const tools::RunReport run = tools::runProgramFile(std::string(PELMOR_SAMPLES) + "/" + name + ".cvx", 0, "",
                                                               {{tools::findDocumentOption("--save-report"), rep}});
            qProgramTree tree(rep);
            progfile::OpenOptions options;
            options.makeModel = [this](const qString& folder) -> std::unique_ptr<qDocModel> {
                auto doc = std::make_unique<qDocEditor>(frame, folder);
                if (doc->getCreateStatus() != 0) return nullptr;
                return doc;
            };
            progfile::OpenedFile opened = progfile::readProgramFile(tree, options);
            std::remove(rep.c_str());
            std::remove((rep + ".bak").c_str());
            if (!run.failure.empty() || !opened.document) {
                error = std::string(name) + ": " + (run.failure.empty() ? opened.failure : run.failure);
                return;
            }
            auto* editor = static_cast<qDocEditor*>(opened.document.get());
            editor->placeToFill();
            editor->completePendingWork();
            while (editor->isBusy()) {
                editor->setUrgent();
                kit::Application::instance()->runIdlePasses(1);
            }
            documents.push_back(std::move(opened.document));
        }
    }
};

void BM_ExamplesExportedAsRtf(benchmark::State& state) {
    Reports& reports = kitbench::once<Reports>();
    if (!reports.error.empty()) {
        state.SkipWithError(reports.error.c_str());
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& document : reports.documents) {
            std::ostringstream out;
            static_cast<qDocEditor&>(*document).exportRtf(out);
            bytes += out.str().size();
        }
    }
    state.counters["rtf"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExamplesExportedAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
