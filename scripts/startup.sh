#!/usr/bin/env bash
# The start-up figure: the whole-process time of tools' pelstart (the frame
# built as pelmor's main builds it, the example program opened, quit at the
# first idle pass with the documents idle) beside a bare Qt MDI window
# (tools' qtmdistart), the median of RUNS runs each, headless (offscreen).
# Both are built in the Release folder that scripts/run.sh uses.
# Usage: scripts/startup.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
runs="${1:-9}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > /dev/null
cmake --build "$build" --target pelstart qtmdistart program_folder > /dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# The median of the times (milliseconds) of running the command RUNS times.
median_ms() {
  local times=() start end
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 || { echo "startup.sh: $* failed" >&2; exit 1; }
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

echo "pelstart (Pelmor opening hello.cvx): $(median_ms "$build/pelstart" "$build/Samples/hello.cvx") ms"
echo "bare Qt MDI window (qtmdistart):     $(median_ms "$build/qtmdistart") ms"
