#!/usr/bin/env bash
# Builds Pelmor with AddressSanitizer and UndefinedBehaviorSanitizer (with
# the check of float-to-integer conversions out of range; installing what is
# missing), builds every target once more in the Release configuration,
# fuzzes the readers of outside bytes for a minute (scripts/fuzz.sh), runs
# the whole test suite headless (each benchmark program briefly among it),
# counts the instructions of the common path against their baseline
# (scripts/costguard.sh), and shows the window kit's demo under a virtual X server once, checking
# its screenshot. Both builds stop on any compiler warning. Each part says
# how long it took.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Runs a part of the script and says how long it took, so that CI's log
# shows where the time goes.
part() {
  local name="$1" start=$SECONDS
  shift
  "$@"
  echo "test.sh: $name took $((SECONDS - start)) s" >&2
}

part "installing what is missing" "$root/scripts/deps.sh"

export QT_QPA_PLATFORM=offscreen
# A runtime folder of the run's own where the caller gives none, removed at
# its end.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d /tmp/pelmor-runtime-XXXXXX)"
  trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
export XDG_RUNTIME_DIR
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
# Every leak is reported but what the suppressions name: a library's own,
# the reason beside it.
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Paths below the project's folder reach the compiler cache as relative
# ones, so that the cost guard's build of another commit, and the clones of
# the tests, find the objects of the files they share with this tree.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

build="$root/build/test"
# -O1 with line tables only: the sanitizers keep readable stack traces, and
# the build stays quick on a small machine.
sanitizer_build() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" \
        -DPELMOR_SANITIZE=ON -DPELMOR_TESTS=ON -DPELMOR_BENCH=ON -DPELMOR_WERROR=ON > /dev/null
  cmake --build "$build" -j "$(nproc)"
}
part "the sanitizer build" sanitizer_build

# The Release build as a user or a packager makes it, every target: the
# optimiser finds warnings that the test build's -O1 does not, and those
# must stop CI, not a user.
release_build() {
  cmake -S "$root" -B "$root/build/release-all" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DPELMOR_WERROR=ON > /dev/null
  cmake --build "$root/build/release-all" -j "$(nproc)"
}
part "the Release build" release_build

# A short run: it catches what a change breaks near the seeds; long runs
# that go deeper are made by hand with a larger number.
part "fuzzing" "$root/scripts/fuzz.sh" 60

part "the test suite" ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600

# The instructions the Release runner executes in the runs of the small
# programs of bench/cost/, against the baseline kept there (more than 1%
# over, or 2% under, fails).
# Its verdict, the last line it writes, is repeated at the end, where it
# shows whether the costs were judged at all (a download of the tree on
# another toolchain cannot judge them).
cost_verdict=""
cost_guard() {
  local out status=0
  out="$(mktemp /tmp/pelmor-costguard-out-XXXXXX)"
  "$root/scripts/costguard.sh" "$root/build/release-all" | tee "$out" || status=$?
  cost_verdict="$(tail -n 1 "$out")"
  rm -f "$out"
  return "$status"
}
part "the cost guard" cost_guard

# The window kit on a real X server: the demo's screenshot must show its
# panes' pictures where they are, text included.
windemo_check() {
  local shots
  shots="$(mktemp -d /tmp/pelmor-windemo-XXXXXX)"
  "$root/scripts/screenshot.sh" -o "$shots/screen.png" "$build/windemo" "$shots"
  "$build/windemo" --check "$shots/screen.png" "$shots"
  rm -rf "$shots"
}
part "the window demo's screenshot" windemo_check
echo "test.sh: $cost_verdict" >&2
echo "test.sh: all took $SECONDS s" >&2
