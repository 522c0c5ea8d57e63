#!/usr/bin/env bash
# Times every program of bench/programs/ through the headless runner beside
# the same work in Lua 5.4 (NAME.lua, Debian's lua5.4) and in Python with
# numpy or scipy (NAME.py, Debian's python3), and prints a table of the
# medians: each cell is the median of RUNS whole-process runs (default 5),
# start and exit included, so that all columns pay for the same things. The
# runner's time inside the run (cvrun --stats) and the time a Python script
# reports for its work (after its imports) are given beside, and the
# runner's time in the run against Lua's whole run. The runs of all the
# columns take turns. Install the
# twins' interpreters with scripts/deps.sh bench. With BEFORE naming a
# second build folder, that build's runner is timed too, its runs taking
# turns with the first build's (so that a change of the machine's load
# falls on both), and the table gives its medians (whole and in the run)
# and the speed-ups. The peak memory of one more run of the runner and of
# Lua (/usr/bin/time's maximum resident size, in MB) ends each row. Needs a
# Release build without sanitizers:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMOR_TESTS=OFF
#   cmake --build build/release --target cvasm cvrun
# Usage: [RUNS=n] [BEFORE=folder] scripts/bench_runner.sh [build folder] [program name ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
[ $# -gt 0 ] && shift
runs=${RUNS:-5}
before=${BEFORE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
    names="$*"
else
    names=$(cd "$root/bench/programs" && ls *.lst | sed 's/\.lst$//')
fi
python=/usr/bin/python3
lua=$(command -v lua5.4 || true)
havePython=0
if [ -x "$python" ] && "$python" -c 'import numpy, scipy' 2>/dev/null; then havePython=1; fi

# The median of the numbers on standard input, in seconds with 3 decimals.
median() { sort -g | awk '{v[NR] = $1} END {if (NR) printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Seconds of one whole run of the command (output discarded).
wall() {
    local start=$EPOCHREALTIME
    "$@" > /dev/null 2> "$work/stderr"
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each, medians in seconds"
echo
if [ -n "$before" ]; then
    echo "| program | runner before | runner | speed-up | before, in the run | runner, in the run | speed-up in the run | Lua 5.4 | runner / Lua | runner in the run / Lua | Python | Python, its work | runner MB | Lua MB | runner / Lua memory |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
else
    echo "| program | runner | runner, in the run | Lua 5.4 | runner / Lua | runner in the run / Lua | Python | Python, its work | runner MB | Lua MB | runner / Lua memory |"
    echo "|---|---|---|---|---|---|---|---|---|---|---|"
fi

# The maximum resident size of one run of the command, in MB.
peak() {
    /usr/bin/time -f "%M" -o "$work/peak" "$@" > /dev/null 2>&1 || true
    awk '{printf "%.1f", $1 / 1024}' "$work/peak"
}
for name in $names; do
    "$build/cvasm" "$root/bench/programs/$name.lst" "$work/$name.cvx"
    : > "$work/whole"
    : > "$work/inside"
    : > "$work/before"
    : > "$work/beforeInside"
    : > "$work/lua"
    : > "$work/py"
    : > "$work/pywork"
    withLua=0
    withPython=0
    [ -f "$root/bench/programs/$name.lua" ] && [ -n "$lua" ] && withLua=1
    [ -f "$root/bench/programs/$name.py" ] && [ "$havePython" = 1 ] && withPython=1
    # The runs of every column take turns, so that a change of the
    # machine's speed during the sitting falls on all of them alike.
    for run in $(seq "$runs"); do
        if [ -n "$before" ]; then
            "$before/cvasm" "$root/bench/programs/$name.lst" "$work/$name.before.cvx"
            wall "$before/cvrun" --stats "$work/$name.before.cvx" >> "$work/before"
            sed -n 's/.*seconds \([0-9.]*\).*/\1/p' "$work/stderr" >> "$work/beforeInside"
        fi
        wall "$build/cvrun" --stats "$work/$name.cvx" >> "$work/whole"
        sed -n 's/.*seconds \([0-9.]*\).*/\1/p' "$work/stderr" >> "$work/inside"
        [ "$withLua" = 1 ] && wall "$lua" "$root/bench/programs/$name.lua" >> "$work/lua"
        if [ "$withPython" = 1 ]; then
            start=$EPOCHREALTIME
            "$python" "$root/bench/programs/$name.py" > "$work/pyout"
            end=$EPOCHREALTIME
            awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f\n", b - a}' >> "$work/py"
            sed -n 's/.*seconds \([0-9.]*\).*/\1/p' "$work/pyout" >> "$work/pywork"
        fi
    done
    runner=$(median < "$work/whole")
    inside=$(median < "$work/inside")
    luaCell=-
    ratio=-
    insideRatio=-
    if [ "$withLua" = 1 ]; then
        luaCell=$(median < "$work/lua")
        ratio=$(awk -v a="$runner" -v b="$luaCell" 'BEGIN {printf "%.1f", a / b}')
        insideRatio=$(awk -v a="$inside" -v b="$luaCell" 'BEGIN {printf "%.1f", a / b}')
    fi
    pyCell=-
    pyWork=-
    if [ "$withPython" = 1 ]; then
        pyCell=$(median < "$work/py")
        pyWork=$(median < "$work/pywork")
    fi
    memory=$(peak "$build/cvrun" "$work/$name.cvx")
    luaMemory=-
    memoryRatio=-
    if [ "$withLua" = 1 ]; then
        luaMemory=$(peak "$lua" "$root/bench/programs/$name.lua")
        memoryRatio=$(awk -v a="$memory" -v b="$luaMemory" 'BEGIN {printf "%.1f", a / b}')
    fi
    if [ -n "$before" ]; then
        was=$(median < "$work/before")
        wasInside=$(median < "$work/beforeInside")
        gain=$(awk -v a="$was" -v b="$runner" 'BEGIN {printf "%.1f", a / b}')
        insideGain=$(awk -v a="$wasInside" -v b="$inside" 'BEGIN {printf "%.1f", a / b}')
        echo "| $name | $was | $runner | $gain | $wasInside | $inside | $insideGain | $luaCell | $ratio | $insideRatio | $pyCell | $pyWork | $memory | $luaMemory | $memoryRatio |"
    else
        echo "| $name | $runner | $inside | $luaCell | $ratio | $insideRatio | $pyCell | $pyWork | $memory | $luaMemory | $memoryRatio |"
    fi
done
