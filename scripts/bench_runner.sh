#!/bin/sh
# Runs every program of bench/programs/ through the headless runner and
# prints its time, three runs each. Beside a program NAME.lst, NAME.lua runs
# under Lua 5.4 (Debian's lua5.4) and NAME.py under Debian's python3 (numpy,
# scipy: scripts/deps.sh numref) when those are installed, so that the same
# work is timed on the same machine. Needs a build without sanitizers:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMOR_SANITIZE=OFF
#   cmake --build build/release --target cvasm cvrun
# Usage: scripts/bench_runner.sh [build folder] [program name ...]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
[ $# -gt 0 ] && shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
    names="$*"
else
    names=$(cd "$root/bench/programs" && ls *.lst | sed 's/\.lst$//')
fi
python=/usr/bin/python3
for name in $names; do
    "$build/cvasm" "$root/bench/programs/$name.lst" "$work/$name.cvx"
    for run in 1 2 3; do
        printf '%s cvrun: ' "$name"
        "$build/cvrun" --stats "$work/$name.cvx" 2>&1 >/dev/null
    done
    if [ -f "$root/bench/programs/$name.lua" ] && command -v lua5.4 >/dev/null; then
        for run in 1 2 3; do
            lua5.4 -e "local t = os.clock() dofile('$root/bench/programs/$name.lua') io.stderr:write(string.format('$name lua5.4: seconds %.3f\n', os.clock() - t))" >/dev/null
        done
    fi
    if [ -f "$root/bench/programs/$name.py" ] && [ -x "$python" ] && "$python" -c 'import numpy, scipy' 2>/dev/null; then
        for run in 1 2 3; do
            printf '%s python3: ' "$name"
            "$python" "$root/bench/programs/$name.py"
        done
    fi
done
