#!/usr/bin/env bash
# Fuzzes the program-file reader for a while (60 seconds unless a number of
# seconds is given): builds the clang fuzz build (installing what is
# missing), assembles the seed listings into a fresh corpus and runs the
# fuzzer on it. Exits non-zero when the fuzzer finds a crash, a leak or a
# hang; its reproducer (crash-*, leak-*, timeout-*) is kept in
# build/fuzz/findings/, which later runs leave alone. PELMOR_BUILD_JOBS
# limits the build's parallel jobs (all cores by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/deps.sh" fuzz

export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Leaks are faults of the reader like any other; a sanitizer report stops
# the run where it happened.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

build="$root/build/fuzz"
jobs="${PELMOR_BUILD_JOBS:-$(nproc)}"
# -O1 with line tables only, as the test build: readable reports, quick
# builds, and the fuzzer still runs fast.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" \
      -DPELMOR_FUZZ=ON -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target fuzz_programfile fuzz_textstore cvasm
# The program-file reader gets five sixths of the time, the line store's
# readers the rest.
text_seconds=$(( seconds / 6 > 0 ? seconds / 6 : 1 ))
seconds=$(( seconds - text_seconds > 0 ? seconds - text_seconds : 1 ))

# The seeds are made from their listings on every run, so no binary file is
# kept in the sources and the seeds follow the writer as it changes.
work="$build/fuzzing"
findings="$build/findings"
rm -rf "$work"
mkdir -p "$work/seeds" "$work/corpus" "$findings"
for listing in "$root"/tests/fuzz/seeds/*.lst; do
  "$build/cvasm" "$listing" "$work/seeds/$(basename "$listing" .lst).cvx"
done
cp "$work/seeds"/*.cvx "$work/corpus/"

# The fuzzer reports every new input it keeps; that goes to a log, and only
# the outcome (or, on a finding, the report) is printed.
log="$work/fuzz.log"
if "$build/fuzz_programfile" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$findings/" -print_final_stats=1 "$work/corpus" > "$log" 2>&1; then
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "Fuzzing the program-file reader: ${runs:-?} inputs in $seconds s, nothing found (log: $log)"
else
  status=$?
  tail -n 80 "$log"
  echo "Fuzzing the program-file reader found a fault; its input is in $findings/" >&2
  exit "$status"
fi

# The line store's plain-text loader and stored-body reader, from a text
# file and a stored body.
text_work="$build/fuzzing-text"
rm -rf "$text_work"
mkdir -p "$text_work/corpus"
printf 'first line\r\n\tcaf\351 \200\r\n\r\nlast' > "$text_work/corpus/text"
printf '\002\000\000\000\003\000\000\000abc\000\000\000\000' > "$text_work/corpus/body"
text_log="$text_work/fuzz.log"
if "$build/fuzz_textstore" -max_total_time="$text_seconds" -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$findings/" -print_final_stats=1 "$text_work/corpus" > "$text_log" 2>&1; then
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$text_log")
  echo "Fuzzing the line store's readers: ${runs:-?} inputs in $text_seconds s, nothing found (log: $text_log)"
else
  status=$?
  tail -n 80 "$text_log"
  echo "Fuzzing the line store's readers found a fault; its input is in $findings/" >&2
  exit "$status"
fi
