// The entry point of the kit's benchmarks: they run headless, with the
// kit's application object made before any benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "kit/system/application.h"

namespace kitbench {

inline int run(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kit::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace kitbench
