#!/bin/sh
# Records what the headless runner makes of listing programs, so that two
# builds of the interpreter can be compared program by program: for each
# listing, the runner's exit code, its output (printed text, final status,
# main-body variables) and the number of ops it executed. Each program runs
# in a folder of its own, so files one writes are not seen by another.
#
#   [JOBS=n] [CVRUN_OPTIONS=...] compare_runs.sh BUILD OUT LISTING_OR_FOLDER...
#
# writes OUT/NAME.txt per listing; `diff -r OUT1 OUT2` then shows every
# program whose run differs. CVRUN_OPTIONS are given to every run: with
# `--general` the records of one build on its general path and on its
# default paths must agree. The listings of the test suite are collected
# by running the tools tests with PELMOR_LISTING_CORPUS=FOLDER.
set -eu
[ $# -ge 3 ] || { echo "usage: compare_runs.sh BUILD OUT LISTING_OR_FOLDER..." >&2; exit 2; }
build=$(cd "$1" && pwd)
out=$2
shift 2
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for source in "$@"; do
    if [ -d "$source" ]; then find "$source" -maxdepth 1 -name '*.lst' | sort; else echo "$source"; fi
done > "$work/list"

export QT_QPA_PLATFORM=offscreen
export build out work
export CVRUN_OPTIONS="${CVRUN_OPTIONS:-}"
# JOBS at a time (default 4); a program that runs longer than a minute is recorded as such.
tr '\n' '\0' < "$work/list" | xargs -0 -n 1 -P "${JOBS:-4}" sh -c '
    listing=$1
    name=$(basename "$listing" .lst)
    dir=$(mktemp -d "$work/run.XXXXXX")
    record=$out/$name.txt
    if ! "$build/cvasm" "$listing" "$dir/p.cvx" > "$dir/asm" 2>&1; then
        { echo "cvasm failed"; cat "$dir/asm"; } > "$record"
        exit 0
    fi
    set +e
    (cd "$dir" && timeout 60 "$build/cvrun" --stats $CVRUN_OPTIONS "$dir/p.cvx" > "$dir/stdout" 2> "$dir/stderr")
    code=$?
    set -e
    {
        echo "exit $code"
        cat "$dir/stdout"
        echo "-- stderr"
        # The time and the slices vary from run to run; the op count does not.
        sed -e "s/  seconds .*//" "$dir/stderr"
    } > "$record"
    rm -rf "$dir"
' sh
echo "$(wc -l < "$work/list") programs recorded in $out"
