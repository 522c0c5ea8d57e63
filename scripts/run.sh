#!/usr/bin/env bash
# Builds Pelmor (installing what is missing) and runs it on a program file:
# the example program unless one is named.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > /dev/null
cmake --build "$root/build/release" --target pelmor
if [ $# -gt 0 ]; then
  exec "$root/build/release/pelmor" "$1"
elif [ -f "$root/examples/hello.cvx" ]; then
  exec "$root/build/release/pelmor" "$root/examples/hello.cvx"
else
  exec "$root/build/release/pelmor"
fi
