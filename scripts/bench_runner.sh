#!/bin/sh
# The executor through the headless runner on a loop of 10^7 additions and
# on the doubly recursive Fibonacci(27), next to the same programs in Lua 5.4
# (Debian's lua5.4), on this machine. Needs a build without sanitizers:
#   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMOR_SANITIZE=OFF
#   cmake --build build/release --target cvasm cvrun
# Usage: scripts/bench_runner.sh [build folder]
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in loop_1e7 fib27; do
    "$build/cvasm" "$root/bench/programs/$name.lst" "$work/$name.cvx"
    for run in 1 2 3; do
        printf '%s cvrun: ' "$name"
        "$build/cvrun" --stats "$work/$name.cvx" 2>&1 >/dev/null
    done
    if command -v lua5.4 >/dev/null; then
        for run in 1 2 3; do
            lua5.4 -e "local t = os.clock() dofile('$root/bench/programs/$name.lua') io.stderr:write(string.format('$name lua5.4: seconds %.3f\n', os.clock() - t))" >/dev/null
        done
    fi
done
