#!/usr/bin/env bash
# Builds Pelmor (installing what is missing) and runs it on a program file:
# the example program (Samples/hello.cvx beside the executable) unless one is
# named.
#
# With a display (DISPLAY or WAYLAND_DISPLAY set) Pelmor opens the program
# and waits for the person to press Run. Without one (a server, CI) the
# program still runs to its end in Pelmor's real window, under a virtual X
# server with a window manager (scripts/xsession.sh) through tools' pelshot: the Draft's text is printed on
# the terminal and a PNG of the running window is saved (its path is
# named). The exit status is 0 when the program ended normally.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
# Only what building and running need: the test suite's tools come with
# test.sh.
"$root/scripts/deps.sh" run
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > /dev/null
program="$build/Samples/hello.cvx"
if [ $# -gt 0 ]; then
  case "$1" in /*) program="$1" ;; *) program="$PWD/$1" ;; esac
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  cmake --build "$build" --target pelmor
  exec "$build/pelmor" "$program"
fi

cmake --build "$build" --target pelmor pelshot >&2
png="$build/run.png"
rm -f "$png"
echo "run.sh: no display; running $program in Pelmor's window on a virtual X server" >&2
# The session gives Pelmor a private runtime folder when the environment
# names none.
status=0
QT_QPA_PLATFORM=xcb "$root/scripts/xsession.sh" -s 1024x768 \
  "$build/pelshot" --png "$png" "$program" || status=$?
if [ -f "$png" ]; then
  echo "run.sh: the window while the program ran: $png" >&2
fi
exit $status
