#!/usr/bin/env bash
# The cost guard: counts the instructions that the Release runner executes
# for each small program of the common path in bench/cost/ (a loop over
# reals, one with fractional reals, one over vector elements, a loop of
# calls, text concatenation, a recursion, the empty program) and fails when
# any of them takes more than 2% over its count in bench/cost/baseline.txt.
# Wall times on a shared machine cannot show a rise of 3%; instruction
# counts can, and they are the same on every run: valgrind (callgrind)
# counts the whole process, the runner cuts its slices by a count of
# statements (cvrun --fixed-slices) instead of by time, and every run gets
# the same empty environment, a folder whose name is as long every time and
# the same file names (the environment and the length of a path each move
# the count).
# valgrind shows every x86-64 machine with AVX2 as the same processor, so
# the C library picks the same routines and the counts agree between
# machines.
#
# A change that makes the common path dearer on purpose refreshes the
# baseline in the same commit, saying in its message why:
#   scripts/costguard.sh --update [BUILD]
# BUILD is a Release build folder holding cvrun and cvasm (default
# build/release-all, which scripts/test.sh makes); valgrind comes with
# scripts/deps.sh. Exit status: 0 when every program holds, 1 when one
# rose past 2% (or has no baseline), 2 when the guard cannot run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
build="${1:-$root/build/release-all}"
programs="$root/bench/cost"
baseline="$programs/baseline.txt"
# The rise allowed, in hundredths of a percent.
allowed=200

fail() {
  echo "costguard.sh: $*" >&2
  exit 2
}
for tool in cvrun cvasm; do
  [ -x "$build/$tool" ] || fail "no $build/$tool: build the Release targets first (scripts/test.sh makes build/release-all)"
done
valgrind="$(command -v valgrind)" || fail "valgrind is missing (scripts/deps.sh installs it)"

# The runner is copied beside the programs, so that the folder it reads
# its own name from is as long on every machine as the programs' folder.
work="$(mktemp -d /tmp/pelmor-costguard-XXXXXX)"
trap 'rm -rf "$work"' EXIT
cp "$build/cvrun" "$work/"
[ -f "$build/libpelmor_kitwin.so" ] && cp "$build/libpelmor_kitwin.so" "$work/"

names=()
for listing in "$programs"/*.lst; do
  name="$(basename "$listing" .lst)"
  names+=("$name")
  "$build/cvasm" "$listing" "$work/$name.cvx" > /dev/null || fail "cannot assemble $listing"
done

# All the programs at once, each in its own valgrind.
start=$SECONDS
pids=()
for name in "${names[@]}"; do
  (cd "$work" && exec env -i "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null \
     ./cvrun --fixed-slices "$name.cvx" > "$name.out" 2> "$name.err") &
  pids+=($!)
done
declare -A count
for i in "${!names[@]}"; do
  name="${names[$i]}"
  if ! wait "${pids[$i]}" || ! grep -q "^End of program$" "$work/$name.out"; then
    cat "$work/$name.out" "$work/$name.err" >&2
    fail "$name did not run to its end"
  fi
  count[$name]="$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/$name.err")"
  [ -n "${count[$name]}" ] || fail "no instruction count for $name"
done
seconds=$((SECONDS - start))

if [ "$update" = 1 ]; then
  {
    echo "# The instructions the Release cvrun executes for each program of this"
    echo "# folder, whole process, under valgrind --tool=callgrind with"
    echo "# --fixed-slices (scripts/costguard.sh). Made by scripts/costguard.sh"
    echo "# --update; the commit that changes a figure says why."
    for name in "${names[@]}"; do echo "$name ${count[$name]}"; done
  } > "$baseline"
  echo "costguard.sh: $baseline written (${seconds} s)"
  exit 0
fi

[ -f "$baseline" ] || fail "no $baseline: make one with scripts/costguard.sh --update"
declare -A base
while read -r name figure; do
  case "$name" in "" | "#"*) continue ;; esac
  base[$name]="$figure"
done < "$baseline"

status=0
gained=0
printf '%-12s %14s %14s %9s\n' program baseline now change
for name in "${names[@]}"; do
  now="${count[$name]}"
  was="${base[$name]:-}"
  if [ -z "$was" ]; then
    printf '%-12s %14s %14s %9s\n' "$name" "none" "$now" "-"
    status=1
    continue
  fi
  # The change in hundredths of a percent.
  change=$(( (now - was) * 10000 / was ))
  mark=""
  if [ "$change" -gt "$allowed" ]; then
    mark="  rose past 2%"
    status=1
  elif [ "$change" -lt "-$allowed" ]; then
    gained=1
  fi
  printf '%-12s %14s %14s %8s%%%s\n' "$name" "$was" "$now" \
    "$(awk -v now="$now" -v was="$was" 'BEGIN { printf "%+.2f", (now - was) * 100 / was }')" "$mark"
done
for name in "${!base[@]}"; do
  [ -n "${count[$name]:-}" ] || { echo "costguard.sh: the baseline names $name, which bench/cost/ no longer holds" >&2; status=1; }
done
echo "costguard.sh: ${#names[@]} programs counted in ${seconds} s"
if [ "$status" != 0 ]; then
  cat >&2 <<EOF
costguard.sh: the common path costs more than the baseline allows (or a
program has no figure). Find what made it dearer; if the rise is what the
change is worth, refresh the baseline from a Release build of the change,
  scripts/costguard.sh --update [BUILD]
and commit bench/cost/baseline.txt in the same commit, saying in its
message why the common path costs more.
EOF
elif [ "$gained" = 1 ]; then
  echo "costguard.sh: a program fell by more than 2%: refresh the baseline (--update) so that the gain is kept"
fi
exit "$status"
