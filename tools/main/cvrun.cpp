// cvrun [--stats] PROGRAM: runs a program file headless and prints its
// output, the final status and the main body's variables. With --stats the
// ops executed, the run time and the op-dispatch rate go to stderr.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "kit/filenames.h"
#include "kit/message.h"
#include "kit/testing.h"
#include "tools/runner.h"

int main(int argc, char** argv) {
    const bool stats = argc == 3 && std::strcmp(argv[1], "--stats") == 0;
    if (argc != 2 && !stats) {
        std::fprintf(stderr, "usage: cvrun [--stats] PROGRAM\n");
        return 2;
    }
    // Names inside the system are Windows-1252; the command line is UTF-8.
    const std::string program = kit::nameFromFileSystem(argv[argc - 1]);
    int kitArgc = 1;
    // Offscreen platform, private home and the application object.
    kit::TestEnvironment environment(kitArgc, argv);
    // Nobody is there to answer: every box and dialog is refused.
    kit::ScriptedAnswerer refuseAll({}, kit::answer::cancel);
    const auto start = std::chrono::steady_clock::now();
    const tools::RunReport report = tools::runProgramFile(program);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fputs(tools::formatReport(report).c_str(), stdout);
    if (stats)
        std::fprintf(stderr, "ops %llu  seconds %.3f  ops/s %.4g  slices %d\n",
                     static_cast<unsigned long long>(report.ops), seconds,
                     seconds > 0 ? static_cast<double>(report.ops) / seconds : 0.0, report.slices);
    if (!report.ran) return 1;
    return report.result < 0 ? 3 : 0;
}
