// Brief runs: the test suite runs every benchmark program once under the
// sanitizers (PELMOR_BENCH_BRIEF set in the environment) to show that it
// runs to its end cleanly, not to take its figures. There the counts a
// benchmark fixes and the workloads that would take seconds shrink to
// what still reaches the same code.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace benchbrief {

inline bool on() {
    static const bool brief = std::getenv("PELMOR_BENCH_BRIEF") != nullptr;
    return brief;
}

// `full` in a measuring run, `brief` in a brief one.
template <class T>
T pick(T full, T brief) {
    return on() ? brief : full;
}

// The console's report, counting the benchmarks that ended with an error
// (a document that did not read, a program that did not link).
class ErrorCounter : public benchmark::ConsoleReporter {
public:
    int errors = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) errors += run.error_occurred ? 1 : 0;
        benchmark::ConsoleReporter::ReportRuns(runs);
    }
};

// Runs the benchmarks asked for; 1 when a brief run met an error, so that
// the test suite fails on it, else 0 (a measuring run reports as asked).
inline int runSpecified() {
    if (!on()) {
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    }
    ErrorCounter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.errors > 0 ? 1 : 0;
}

}  // namespace benchbrief
