// Brief runs: the test suite runs every benchmark program once under the
// sanitizers (PELMOR_BENCH_BRIEF set in the environment) to show that it
// runs to its end cleanly, not to take its figures. There the counts a
// benchmark fixes and the workloads that would take seconds shrink to
// what still reaches the same code.
#pragma once

#include <cstdlib>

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

}  // namespace benchbrief
