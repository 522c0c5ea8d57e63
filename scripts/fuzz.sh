#!/usr/bin/env bash
# Fuzzes the readers of outside bytes for a while (60 seconds in all unless
# a number of seconds is given, shared between the targets): the program-file
# reader, the DIB and metafile readers, the line store's readers, the input
# file's printing (any text loaded, printed on pages of every shape and
# painted), the document-body reader (each body read also laid out and painted), what
# leaves a read document (saved as RTF, copied as metafile and PNG, printed,
# walked by the caret), the style-sheet reader, the paragraph layout (any paragraph broken,
# hit-tested and drawn), the export writers of a paragraph (RTF, plain text,
# raw bytes), the objects' records (each object read also sized and drawn),
# the label markup and the equation engine (any stored equation read, laid
# out and drawn). Builds the clang fuzz build
# (installing what is missing), makes each target's seeds afresh (program
# listings assembled; DIBs, metafiles, document bodies, style sheets and
# paragraphs written by the system's own writers; the Reports of the
# examples; the DIB fixtures of the tests)
# and runs the fuzzer on them. Exits non-zero
# when a target finds a crash, a leak or a hang; its reproducer (named after
# the target: programfile-crash-*, dib-leak-*, ...) is kept in
# build/fuzz/findings/, which later runs leave alone. PELMOR_BUILD_JOBS limits
# the build's parallel jobs (all cores by default).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/deps.sh" fuzz

export QT_QPA_PLATFORM=offscreen
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
# Leaks are faults of the reader like any other; a sanitizer report stops
# the run where it happened. Only what the suppressions name goes
# unreported: a library's own, the reason beside it.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

build="$root/build/fuzz"
jobs="${PELMOR_BUILD_JOBS:-$(nproc)}"
# -O1 with line tables only, as the test build: readable reports, quick
# builds, and the fuzzer still runs fast.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1" \
      -DPELMOR_FUZZ=ON -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > /dev/null
targets=(programfile dib wmf textstore textprint docbody docout stylesheet layout rtfexport objects markup equation)
cmake --build "$build" -j "$jobs" --target cvasm fuzz_seeds "${targets[@]/#/fuzz_}"

# The seeds are made on every run, so no binary file is kept in the sources
# and the seeds follow the writers as they change.
work="$build/fuzzing"
findings="$build/findings"
rm -rf "$work"
mkdir -p "$work/seeds/programfile" "$findings"
for listing in "$root"/tests/fuzz/seeds/*.lst; do
  "$build/cvasm" "$listing" "$work/seeds/programfile/$(basename "$listing" .lst).cvx"
done
# The document bodies: the examples' Reports and Drafts, and the seed
# listings of the target that takes them out (pictures linking the files of
# its folder).
"$build/fuzz_seeds" "$work/seeds" "$root"/examples/*.lst "$root"/tests/fuzz/seeds/docout/*.lst
cp "$root"/tests/data/dib/*.bmp "$work/seeds/dib/"
# The roads out of a read document start from the bodies the reader starts from.
cp -r "$work/seeds/docbody" "$work/seeds/docout"
# The line store's readers start from a text file and a stored body.
mkdir -p "$work/seeds/textstore"
printf 'first line\r\n\tcaf\351 \200\r\n\r\nlast' > "$work/seeds/textstore/text"
printf '\002\000\000\000\003\000\000\000abc\000\000\000\000' > "$work/seeds/textstore/body"
printf 'col1\tcol2\tcol3\n1.5\t\t333.125\t\nx\001y\rz\n' > "$work/seeds/textstore/tabs"
# The input file's printing: four bytes of paper and view, then the text
# (tab-separated lines, a control byte, a line wider than any page).
mkdir -p "$work/seeds/textprint"
{ printf '\200\040\006\001col1\tcol2\tcol3\r\n1.5\t\t333.125\r\n\ttab\001\r\n'
  head -c 3000 /dev/zero | tr '\0' 'w'; printf '\t\tend\r\n'; } > "$work/seeds/textprint/columns"
printf '\001\002\000\000a b\tc\n\n\t\t\t\t\tfar' > "$work/seeds/textprint/narrow"
# Labels: a font size and flags byte, then a marked-up text or a number.
mkdir -p "$work/seeds/markup"
printf '\012\000x\\sp 2\\s0 \\b y\\b0\\n\\up6 z\\dn12 \\g a\\g0 \\\\' > "$work/seeds/markup/label"
printf '\010\200-1.50E+03' > "$work/seeds/markup/number"
# The export writers start from a paragraph with codes and objects.
mkdir -p "$work/seeds/rtfexport"
printf '\001\071\002\377a\\{b}\002\064\000c\t!"!"\000\025!!\000 \026""#!\000\017-\000\032\000\033#\000\200\351' \
  > "$work/seeds/rtfexport/codes"

# Each target gets its share of the time. The fuzzer reports every new input
# it keeps; that goes to a log, and only the outcome (or, on a finding, the
# report) is printed.
share=$(( seconds / ${#targets[@]} ))
(( share >= 1 )) || share=1
for target in "${targets[@]}"; do
  corpus="$work/corpus/$target"
  mkdir -p "$corpus"
  cp "$work/seeds/$target"/* "$corpus/"
  log="$work/$target.log"
  if "$build/fuzz_$target" -max_total_time="$share" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$findings/$target-" -print_final_stats=1 "$corpus" > "$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "Fuzzing the $target reader: ${runs:-?} inputs in $share s, nothing found (log: $log)"
  else
    status=$?
    tail -n 80 "$log"
    echo "Fuzzing the $target reader found a fault; its input is in $findings/" >&2
    exit "$status"
  fi
done
