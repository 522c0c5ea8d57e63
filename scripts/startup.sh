#!/usr/bin/env bash
# The start-up figure: the whole-process time of tools' pelstart (the frame
# built as pelmor's main builds it, the example program opened) beside a bare
# Qt MDI window (tools' qtmdistart), the median of RUNS runs each, headless
# (offscreen). Both stop at the same milestone: the main window shown and its
# first paint done, then quit at the next idle pass (pelstart also waits for
# its documents' layout).
# The runs of the two take turns, so that a change of the machine's load
# falls on both; the ratio of the medians and the load are printed. With
# BEFORE naming a second Release folder, that build's pelstart takes its
# turns too (it is not built here). Both are built in the Release folder
# that scripts/run.sh uses.
# Usage: [BEFORE=folder] scripts/startup.sh [runs]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
runs="${1:-9}"
before="${BEFORE:-}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > /dev/null
cmake --build "$build" --target pelstart qtmdistart program_folder > /dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Milliseconds of one run of the command (output discarded).
run_ms() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1 || { echo "startup.sh: $* failed" >&2; exit 1; }
  local end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN {printf "%.1f\n", (b - a) * 1000}'
}

# The median of the numbers on standard input.
median() { sort -g | awk '{v[NR] = $1} END {printf "%.1f", v[int((NR + 1) / 2)]}'; }

program="$build/Samples/hello.cvx"
pel=() qt=() old=()
for ((i = 0; i < runs; i++)); do
  pel+=("$(run_ms "$build/pelstart" "$program")")
  qt+=("$(run_ms "$build/qtmdistart")")
  if [ -n "$before" ]; then old+=("$(run_ms "$before/pelstart" "$before/Samples/hello.cvx")"); fi
done
pelMedian=$(printf '%s\n' "${pel[@]}" | median)
qtMedian=$(printf '%s\n' "${qt[@]}" | median)
echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each taking turns, medians"
echo "pelstart (Pelmor opening hello.cvx): $pelMedian ms"
echo "bare Qt MDI window (qtmdistart):     $qtMedian ms"
if [ -n "$before" ]; then
  echo "pelstart of $before: $(printf '%s\n' "${old[@]}" | median) ms"
fi
echo "pelstart / qtmdistart:               $(awk -v a="$pelMedian" -v b="$qtMedian" 'BEGIN {printf "%.2f", a / b}')"
