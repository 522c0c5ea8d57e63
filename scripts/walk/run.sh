#!/usr/bin/env bash
# The walk through the real Pelmor as a person takes it: its blocks
# (scripts/walk/NN-NAME.sh, each of one part of the program, each with its
# story at its top) run in their order on one desktop (scripts/xsession.sh:
# Xvfb with openbox, 1024 x 768), driven by xdotool with keys and clicks.
# Each block starts its own Pelmor from settings of its own, so that any of
# them runs alone as well as in the walk; a block that needs another screen
# (two monitors) makes a desktop of its own inside this one.
#
#   run.sh BUILD_DIR OUT_DIR [BLOCK...]
#
# BUILD_DIR holds pelmor, cvasm, clipimage and Samples/. Each block's
# numbered PNGs and files go to OUT_DIR/NN-NAME/; the whole walk empties
# OUT_DIR first, and writes each block's time to OUT_DIR/times.txt. BLOCK
# names blocks to run (10, startup or 10-startup), in the walk's order;
# without, every block runs. A block that fails says which check did not
# hold and leaves a picture of it; the blocks after it run all the same,
# and the walk fails (status 1) naming each block that failed. A block runs
# alone as well: scripts/walk/NN-NAME.sh BUILD_DIR OUT_DIR.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ $# -lt 2 ]; then
  echo "usage: run.sh BUILD_DIR OUT_DIR [BLOCK...]" >&2
  exit 2
fi
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
shift 2
# The blocks to run, in the walk's order: each named by its number, its
# name or both.
blocks=()
declare -A found=()
for file in "$walk_dir"/[0-9][0-9]-*.sh; do
  name="$(basename "$file" .sh)"
  wanted=$(($# == 0))
  for asked in "$@"; do
    if [[ "$asked" == "$name" || "$asked" == "${name%%-*}" || "$asked" == "${name#*-}" ]]; then
      found[$asked]=1
      wanted=1
    fi
  done
  if [ "$wanted" -eq 1 ]; then blocks+=("$file"); fi
done
for asked in "$@"; do
  [ -n "${found[$asked]:-}" ] || { echo "run.sh: no block $asked in $walk_dir" >&2; exit 2; }
done

if [ "${WALK_SCREEN:-}" != 1024x768 ]; then
  walk_tools
  if [ $# -eq 0 ]; then rm -rf "${out:?}"/*; fi
  WALK_SCREEN=1024x768 exec "$root/scripts/xsession.sh" -s 1024x768 bash "$0" "$build" "$out" "$@"
fi

rm -f "$out/times.txt"
failed=()
walk_start=$(date +%s.%N)
for file in "${blocks[@]}"; do
  name="$(basename "$file" .sh)"
  begun=$(date +%s.%N)
  status=0
  bash "$file" "$build" "$out" || status=$?
  seconds=$(awk -v a="$begun" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
  if [ "$status" -eq 0 ]; then
    echo "$name: $seconds s" >> "$out/times.txt"
  else
    echo "$name: failed after $seconds s" >> "$out/times.txt"
    failed+=("$name")
  fi
done
seconds=$(awk -v a="$walk_start" -v b="$(date +%s.%N)" 'BEGIN {printf "%.1f", b - a}')
echo "the walk: $seconds s" >> "$out/times.txt"
if [ "${#failed[@]}" -gt 0 ]; then
  echo "walk: failed in ${failed[*]}; the pictures are in $out" >&2
  exit 1
fi
echo "walk: the walk went through in $seconds s; its pictures are in $out, a folder per block"
