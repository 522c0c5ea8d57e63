// The entry point of the kit's benchmarks: they run headless, with the
// kit's application object made before any benchmark. What several
// benchmarks share (a document laid out once, in a window) is made by
// once<T>() and goes after the last benchmark, while the application still
// exists: no window outlives it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "bench/brief.h"
#include "kit/system/application.h"

namespace kitbench {

// The drops of what once<T>() made, in the order made.
inline std::vector<std::function<void()>>& drops() {
    static std::vector<std::function<void()>> list;
    return list;
}

// The T of the program: made by the first benchmark that asks for it, kept
// for the later ones.
template <class T>
T& once() {
    static std::unique_ptr<T> made;
    if (!made) {
        made = std::make_unique<T>();
        drops().push_back([] { made.reset(); });
    }
    return *made;
}

inline int run(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kit::Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const int result = benchbrief::runSpecified();
    benchmark::Shutdown();
    for (auto drop = drops().rbegin(); drop != drops().rend(); ++drop) (*drop)();
    drops().clear();
    return result;
}

}  // namespace kitbench
