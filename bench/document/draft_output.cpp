// Program output into the Draft: a program that prints 100,000 lines (one
// PRINT_LINE each) run through the executor into the document editor in an
// offscreen window, slice by slice in the application's idle passes as the
// program window runs it, the window's paints handled as they come; beside
// it the same program into the runner's collecting target. Figures: lines
// per second of wall time and idle passes per line.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/brief.h"
#include "bench/kit_main.h"
#include "document/editor/doceditor.h"
#include "kit/system/application.h"
#include "kit/window/mdi.h"
#include "tools/draftrun.h"
#include "tools/listing/listing.h"
#include "tools/runner.h"

namespace {

// Times one counting program on two routes and reports the same two figures for each, so the
// difference shows what the document and its window cost. programFile assembles the program on
// first use and gives both benchmarks the same file. The Draft benchmark builds a fresh window,
// editor and run in each iteration with the clock stopped, then alternates idle passes with event
// handling until the run ends; the other leaves the whole run to one call of the runner. The rates
// are worked out from kLines, not from counted output, so both check the final status of every
// run.
const int kLines = benchbrief::pick(100000, 2000);

// The static is filled by the first call and kept for the process, a failure included: an empty
// path means the listing did not assemble, and callers test for it before they run anything.
const std::string& programFile() {
    static const std::string path = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pelmor_bench_programs";
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "print_lines.cvx").string();
        // The loop adds one before it prints, so a limit of 2 prints 1 and 2, then 2 < 2 fails and
        // the jump to done ends it: exactly kLines lines.
        const std::string listing = "program\n"
                                    "  proc MAIN main\n"
                                    "    var i real\n"
                                    "    var one real const = 1\n"
                                    "    var zero real const = 0\n"
                                    "    var limit real const = " + std::to_string(kLines) + "\n"
                                    "    STATEMENT_LINE 0\n"
                                    "    PUSH_VAR zero\n"
                                    "    ASSIGN i\n"
                                    "top:\n"
                                    "    STATEMENT_LINE 1\n"
                                    "    PUSH_VAR i\n"
                                    "    PUSH_VAR limit\n"
                                    "    CMP_LT\n"
                                    "    JUMP_IF_FALSE done\n"
                                    "    STATEMENT_LINE 2\n"
                                    "    PUSH_VAR one\n"
                                    "    ADD_STORE i\n"
                                    "    PUSH_VAR i\n"
                                    "    PRINT_LINE 1\n"
                                    "    JUMP top\n"
                                    "done:\n"
                                    "    STATEMENT_LINE 3\n"
                                    "    END_BODY\n"
                                    "  endproc\n"
                                    "end\n";
        std::string error;
        if (!tools::assembleListing(listing, file, error)) return std::string();
        return file;
    }();
    return path;
}

void BM_PrintLinesIntoTheDraft(benchmark::State& state) {
    kit::Application& app = *kit::Application::instance();
    // This first call also assembles the program, which keeps that work out of the timed loop.
    if (programFile().empty()) {
        state.SkipWithError("the program does not assemble");
        return;
    }
    double passes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        kit::FrameWindow frame("bench");
        frame.move(0, 0, 900, 700);
        frame.show(kit::showcmd::normal);
        kit::ChildWindow child(frame);
        child.show(kit::showcmd::maximised);
        auto draft = std::make_unique<qDocEditor>(child);
        draft->makeDraft();
        draft->initEmptyDocument();
        draft->placeToFill();
        draft->show();
        // Works off the events that showing the windows has queued, so they do not fall into the
        // timed part.
        app.pumpEvents();
        // The run holds the Draft: it goes first.
        auto run = std::make_unique<tools::DraftRun>(*draft);
        if (!run->open(programFile())) {
            state.SkipWithError(run->failure().c_str());
            return;
        }
        state.ResumeTiming();
        run->start();
        while (run->running()) {
            // Counts turns of this loop, whatever the idle call below returns.
            passes += 1;
            if (app.runIdlePasses(1) == 0) app.pumpEvents();
            app.pumpEvents();
        }
        state.PauseTiming();
        if (run->finalStatus() != "End of program") state.SkipWithError(run->finalStatus().c_str());
        // The run refers to the editor and must be destroyed before it. On the early return above,
        // the reverse order of declaration gives the same result.
        run.reset();
        draft.reset();
        state.ResumeTiming();
    }
    const double lines = double(kLines) * double(state.iterations());
    // Three iterations of 100,000 lines make 300,000, which kIsRate divides by the elapsed time;
    // UseRealTime makes that wall time.
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    state.counters["passes/line"] = passes / lines;
}
BENCHMARK(BM_PrintLinesIntoTheDraft)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrintLinesCollected(benchmark::State& state) {
    if (programFile().empty()) {
        state.SkipWithError("the program does not assemble");
        return;
    }
    double slices = 0;
    for (auto _ : state) {
        const tools::RunReport report = tools::runProgramFile(programFile());
        if (report.finalStatus != "End of program") state.SkipWithError(report.finalStatus.c_str());
        // Slices reported by the runner stand here for the idle passes counted in the Draft
        // benchmark.
        slices += report.slices;
    }
    const double lines = double(kLines) * double(state.iterations());
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
    state.counters["passes/line"] = slices / lines;
}
BENCHMARK(BM_PrintLinesCollected)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return kitbench::run(argc, argv); }
