// The RTF export of the examples' Reports (a graph, an image, a table,
// equations and pictures): each program of Samples/ read, run and its
// Report laid out and written as cvrun --report-rtf does, the five in a
// round; ms per round, and the bytes of RTF written (the counter "rtf").
// Beside it the same round without the export, so that the export's own
// time is the difference.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/kit_main.h"
#include "objects/registry.h"
#include "tools/docrun.h"
#include "tools/runner.h"

namespace {

const char* const kExamples[] = {"graph", "image", "table", "equations", "pictures"};

std::string program(const char* name) { return std::string(PELMOR_SAMPLES) + "/" + name + ".cvx"; }

void round(benchmark::State& state, const char* option) {
    static const bool registered = (registerObjectClasses(), true);
    (void)registered;
    const std::string out = "/tmp/pelmor-bench-report-rtf-" + std::to_string(::getpid());
    std::vector<tools::DocumentOutput> outputs = {{tools::findDocumentOption(option), out}};
    std::uintmax_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const char* name : kExamples) {
            const tools::RunReport report = tools::runProgramFile(program(name), 0, "", outputs);
            if (!report.failure.empty() || !report.unwritten.empty()) {
                state.SkipWithError((std::string(name) + ": " + report.failure).c_str());
                return;
            }
            bytes += std::filesystem::file_size(out);
        }
    }
    state.counters["rtf"] = static_cast<double>(bytes);
    std::remove(out.c_str());
    std::remove((out + ".bak").c_str());
}

// The Report written as a document file: the run and the layout without
// the RTF export.
void BM_ExamplesSavedAsReports(benchmark::State& state) { round(state, "--save-report"); }
void BM_ExamplesExportedAsRtf(benchmark::State& state) { round(state, "--report-rtf"); }

BENCHMARK(BM_ExamplesSavedAsReports)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExamplesExportedAsRtf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
