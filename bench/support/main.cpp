// The entry point of the benchmarks without one of their own: Google
// Benchmark's, but a brief run that meets an error fails (bench/brief.h).
#include <benchmark/benchmark.h>

#include "bench/brief.h"

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const int result = benchbrief::runSpecified();
    benchmark::Shutdown();
    return result;
}
