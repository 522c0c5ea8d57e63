#!/usr/bin/env bash
# What run.sh and test.sh ask the package manager for on a machine that has
# none of the project's packages: run.sh what building and running Pelmor
# need (Qt's development package among them) and none of the test suite's
# tools; test.sh those and the test suite's besides.
#
# The package tools are stand-ins on PATH: dpkg-query knows no package, and
# apt-get writes down what it is asked to install and refuses, so each
# script stops there, having installed and built nothing.
#
#   deps_test.sh ROOT    (the project's root folder)
set -euo pipefail
root="$1"
fake="$(mktemp -d /tmp/pelmor-deps-test-XXXXXX)"
trap 'rm -rf "$fake"' EXIT

printf '#!/bin/sh\nexit 1\n' > "$fake/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' > "$fake/sudo"
{
  echo '#!/bin/sh'
  echo '[ "$1" = install ] || exit 0'
  echo 'shift'
  echo 'for word in "$@"; do case "$word" in -*) ;; *) echo "$word" ;; esac; done > "$(dirname "$0")/asked"'
  echo 'exit 1'
} > "$fake/apt-get"
chmod +x "$fake/dpkg-query" "$fake/sudo" "$fake/apt-get"

failed=0
fail() {
  echo "deps_test.sh: $*" >&2
  failed=1
}

# The packages a script asks for, one a line.
asked_by() {
  rm -f "$fake/asked"
  if PATH="$fake:$PATH" bash "$root/scripts/$1" > "$fake/log" 2>&1; then
    fail "$1 went on past an installation that failed"
  fi
  if [ -f "$fake/asked" ]; then cat "$fake/asked"; fi
}

run_asks="$(asked_by run.sh)"
test_asks="$(asked_by test.sh)"
[ -n "$run_asks" ] || fail "run.sh asked for no package"
[ -n "$test_asks" ] || fail "test.sh asked for no package"

# What building and running need: the compiler and CMake, Qt, libffi,
# libcups, the fonts, a virtual X server with a window manager.
for p in build-essential cmake ninja-build qt6-base-dev libffi-dev libcups2-dev fonts-liberation2 \
         fonts-urw-base35 xvfb openbox; do
  grep -qx "$p" <<< "$run_asks" || fail "run.sh does not ask for $p"
  grep -qx "$p" <<< "$test_asks" || fail "test.sh does not ask for $p"
done
# What only the test suite uses.
for p in googletest libgtest-dev libgmock-dev libbenchmark-dev git poppler-utils imagemagick libwmf-bin \
         libreoffice-writer-nogui unrtf xclip xdotool strace acl attr cups printer-driver-cups-pdf; do
  if grep -qx "$p" <<< "$run_asks"; then fail "run.sh asks for $p, which only the test suite uses"; fi
  grep -qx "$p" <<< "$test_asks" || fail "test.sh does not ask for $p"
done
exit $failed
