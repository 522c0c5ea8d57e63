#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Pelmor
# need, when any is missing. Safe to run again: it does nothing when all are
# present.
#
#   deps.sh run     what building and running Pelmor need: the compiler and
#                   CMake, Qt, libffi, libcups, the fonts, and the virtual X
#                   server with its window manager for a run without a
#                   display (scripts/run.sh, scripts/xsession.sh)
#   deps.sh         that, and what the test suite uses: GoogleTest, Google
#                   Benchmark, valgrind and git (the cost guard and its
#                   test's clones), the readers that
#                   check what Pelmor writes (poppler, ImageMagick, libwmf,
#                   LibreOffice, unrtf), the walk's keys, clipboard and
#                   second monitor (xdotool, xclip, xrandr), its traced
#                   saves (strace), access lists and attributes (acl,
#                   attr), a FAT file system through FUSE (fusefat,
#                   dosfstools), a print
#                   scheduler with a PDF queue, every locale
#                   (scripts/test.sh, scripts/walk/, scripts/screenshot.sh,
#                   scripts/costguard.sh)
#   deps.sh fuzz    that, and the clang tool chain of the fuzz build
#   deps.sh numref  that, and numpy and scipy for regenerating the reference
#                   data under tests/data with the scripts in tools/numref/
#                   and for the Python sides of the benchmarks (the tests
#                   themselves never need them)
#   deps.sh bench   that, and Lua 5.4 besides numpy and scipy: the twins of
#                   the benchmark programs (scripts/bench_runner.sh)
set -euo pipefail

run_packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libgl-dev libxcb1-dev libx11-dev libffi-dev libcups2-dev
  fonts-liberation2 fonts-urw-base35 fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth openbox
)

# Debian starts the CUPS scheduler as a system service: a machine that only
# runs Pelmor does not get one from here.
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev valgrind git
  poppler-utils
  locales-all
  imagemagick libwmf-bin
  libreoffice-writer-nogui unrtf xclip
  xdotool x11-xserver-utils strace acl attr fusefat dosfstools
  cups printer-driver-cups-pdf
)

# libFuzzer and the sanitizer run-times of clang come in the compiler-rt
# package, not with clang itself.
fuzz_packages=(clang libclang-rt-14-dev)

numref_packages=(python3-numpy python3-scipy)

bench_packages=(lua5.4 "${numref_packages[@]}")

packages=("${run_packages[@]}")
case "${1:-}" in
  run) ;;
  "") packages+=("${test_packages[@]}") ;;
  fuzz) packages+=("${test_packages[@]}" "${fuzz_packages[@]}") ;;
  numref) packages+=("${test_packages[@]}" "${numref_packages[@]}") ;;
  bench) packages+=("${test_packages[@]}" "${bench_packages[@]}") ;;
  *) echo "usage: deps.sh [run|fuzz|numref|bench]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
