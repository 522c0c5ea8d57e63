// cvrun [--stats] [--general] [--fixed-slices] [--input FILE] [ANSWERS] PROGRAM: runs a program file
// headless and prints its output, the final status and the main body's
// variables. With --stats the ops executed, the run time and the
// op-dispatch rate go to stderr. --general runs every op on its general path
// (no fast path, no internal code). --fixed-slices gives the run a clock
// that moves only when it is read (TickingClock below). The answers stand
// in for the user (tools/scripted_user.h): --pick N for a popup menu,
// --answer TEXT and --cancel for a dialog.
// A program that opens no window, shows no box and draws nothing runs
// without the window system: where the build allows, the runner loads it at
// the first call that needs it (--stats says whether it was loaded).
// With a document option (--report-rtf FILE, --draft-rtf FILE, --report-pdf
// FILE, --draft-pdf FILE) the
// program runs into its Draft with its Report beside it, and each named
// document is written at the end (tools/docrun.h); a file that cannot be
// written is reported after the output with the system's reason, and exit
// status 4. A write past the file-size limit fails so too: the runner lives.
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "document/format/facelookup.h"
#include "kit/fonts/facelist.h"
#include "kit/system/clock.h"
#include "kit/system/filenames.h"
#include "kit/system/headless.h"
#include "objects/registry.h"
#include "tools/runner.h"
#include "tools/scripted_user.h"

namespace {

// The clock of --fixed-slices: one millisecond passes at each reading and
// none otherwise, and a deadline is never called near by a timer. The run
// loop reads the clock at one statement boundary in a fixed number while a
// slice lasts, so a slice ends after a fixed number of statements, whatever
// the machine's speed or load: a run executes the same instructions every
// time, which is what an instruction count needs (scripts/costguard.sh). A
// wait still ends, as every reading moves the clock.
class TickingClock final : public kit::Clock {
public:
    kit::Millis now() const override { return ++now_; }
    void sleep(kit::Millis ms) override { now_ += ms; }
    void watch(kit::Deadline&) override {}

private:
    mutable kit::Millis now_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    kit::failWritesPastFileSizeLimit();
    tools::RunCommandLine line;
    std::string error;
    if (!tools::parseRunCommandLine(std::vector<std::string>(argv + 1, argv + argc), line, error)) {
        std::fprintf(stderr, "cvrun: %s\nusage: cvrun [--stats] [--general] [--fixed-slices] [--input FILE] [--pick N] [--answer TEXT] [--cancel] [--report-rtf FILE] [--draft-rtf FILE] [--report-pdf FILE] [--draft-pdf FILE] ... PROGRAM\n",
                     error.c_str());
        return 2;
    }
    static int kitArgc = 1;
    // A private home, made when the program first needs it, and the
    // application object on the offscreen platform (then too where the build
    // loads the window system on demand; now, and the home with it, where
    // it does not).
    kit::PrivateHome home(kit::PrivateHome::Made::atFirstNeed);
    kit::useHeadlessWindowSystem(kitArgc, argv);
    registerObjectClasses();
    // Nobody is at the screen: the answers given stand in for the user.
    tools::ScriptedUser user(line.answers);
    // Without a document run the Report and the Draft are read only to
    // check the file: nothing lays them out or shows them, so the
    // platform's fonts are never asked for (that would load the font
    // configuration and several font files).
    kit::FaceList noFaces;
    if (line.documents.empty()) setAppFaceList(&noFaces);
    TickingClock ticking;
    std::optional<kit::ScopedClock> fixedSlices;
    if (line.fixedSlices) fixedSlices.emplace(ticking);
    const auto start = std::chrono::steady_clock::now();
    const tools::RunReport report = tools::runProgramFile(line.program, 0, line.inputFile, line.documents, line.general);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fputs(tools::formatReport(report).c_str(), stdout);
    if (line.stats)
        std::fprintf(stderr, "ops %llu  seconds %.3f  ops/s %.4g  slices %d  window system %s\n",
                     static_cast<unsigned long long>(report.ops), seconds,
                     seconds > 0 ? static_cast<double>(report.ops) / seconds : 0.0, report.slices,
                     kit::windowSystemLoaded() ? "loaded" : "not loaded");
    for (const std::string& note : report.saveNotes) std::fprintf(stderr, "cvrun: %s\n", note.c_str());
    for (const tools::UnwrittenFile& file : report.unwritten)
        std::fprintf(stderr, "cvrun: cannot write %s%s%s\n", kit::fileSystemName(file.file).c_str(),
                     file.reason.empty() ? "" : ": ", file.reason.c_str());
    if (report.ran && !report.unwritten.empty()) kit::endProcessNow(4);
    kit::endProcessNow(!report.ran ? 1 : report.result < 0 ? 3 : 0);
}
