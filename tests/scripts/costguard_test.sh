#!/usr/bin/env bash
# The cost guard on the checkouts that users and CI make, on a machine whose
# toolchain differs from the baseline's by the C library alone: a stand-in
# dpkg-query, first on the guard's PATH, tells the real versions but
# libc6's, one Debian update newer. The tree is this working tree as it is
# (uncommitted changes included), committed as the one commit of a
# repository of its own, so that it is the commit that last changed
# bench/cost/baseline.txt; the checkouts are made from that repository:
#   a download     git archive of the commit, unpacked: no clone, so the
#                  costs are not judged, and the guard says so and passes;
#   a depth-1 clone  its one commit is the baseline's: nothing the counted
#                  build reads changed, nothing to compare, a pass;
#   a full clone   the same, then three instructions added at every
#                  statement boundary and committed on top: the guard
#                  builds the baseline's commit with this toolchain, counts
#                  both, and fails.
# The checkouts share one Release build of cvrun and cvasm (a download and a
# depth-1 clone hold the very tree the full clone built), through the
# compiler cache with paths relative to each tree, as the guard builds.
#
#   costguard_test.sh ROOT    (the project's root folder)
set -euo pipefail
root="$1"
work="$(mktemp -d /tmp/pelmor-costguard-test-XXXXXX)"
trap 'rm -rf "$work"' EXIT

command -v git > /dev/null || { echo "costguard_test.sh: git is missing (scripts/deps.sh installs it)" >&2; exit 1; }
real_query="$(command -v dpkg-query)" || { echo "costguard_test.sh: no dpkg-query: the toolchain is read from Debian's packages" >&2; exit 1; }

failed=0
fail() {
  echo "costguard_test.sh: $*" >&2
  failed=1
}

# The number at the end of a package version, one higher: 2.36-9+deb12u15
# gives 2.36-9+deb12u16.
newer='{ if (match($0, /[0-9]+$/)) printf "%s%d", substr($0, 1, RSTART - 1), substr($0, RSTART) + 1; else printf "%s+1", $0 }'
fake="$work/fake"
mkdir "$fake"
{
  echo '#!/bin/sh'
  echo "if [ \"\$*\" = '-W -f \${Version} libc6' ]; then"
  echo "  '$real_query' -W -f '\${Version}' libc6 | awk '$newer'"
  echo 'else'
  echo "  exec '$real_query' \"\$@\""
  echo 'fi'
} > "$fake/dpkg-query"
chmod +x "$fake/dpkg-query"
libc_newer="$("$real_query" -W -f '${Version}' libc6 | awk "$newer")"
[ "$("$fake/dpkg-query" -W -f '${Version}' libc6)" = "$libc_newer" ] ||
  { echo "costguard_test.sh: the stand-in dpkg-query does not tell libc6 $libc_newer" >&2; exit 1; }

# The tree as one commit.
origin="$work/origin"
mkdir "$origin"
if [ "$(git -C "$root" rev-parse --show-toplevel 2> /dev/null)" = "$(cd "$root" && pwd -P)" ]; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done) |
    (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$origin"
else
  (cd "$root" && tar --exclude=./build -cf - .) | tar -xf - -C "$origin"
fi
commit() {
  git -C "$1" add -A
  git -C "$1" -c user.name=costguard-test -c user.email=costguard-test@localhost commit -q -m "$2"
}
# A commit before it, so that a clone cut at the tree's commit is shallow.
git -C "$origin" init -q
git -C "$origin" -c user.name=costguard-test -c user.email=costguard-test@localhost commit -q --allow-empty -m "The start"
commit "$origin" "The tree"
baseline_commit="$(git -C "$origin" rev-parse HEAD)"
short="${baseline_commit:0:12}"

full="$work/full"
git clone -q "$origin" "$full"
build="$full/build/release-all"
release_build() {
  cmake -S "$full" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELMOR_WERROR=ON \
        -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > "$work/build.log" 2>&1 &&
    CCACHE_BASEDIR="$full" cmake --build "$build" --target cvrun cvasm >> "$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log" >&2; echo "costguard_test.sh: cannot build $full" >&2; exit 1; }
}
release_build

# Runs the guard of checkout $1 on the build, with the stand-in on its
# PATH; its status, output and verdict (the last line of its output) in
# $status, $out and $verdict.
guard() {
  status=0
  PATH="$fake:$PATH" bash "$1/scripts/costguard.sh" "$build" > "$work/out" 2> "$work/err" || status=$?
  out="$(cat "$work/out")"
  verdict="$(tail -n 1 "$work/out")"
}
# Checks the guard's last run against the checkout $1's expected status $2
# and verdict $3 (a pattern of the shell's): the toolchain lines that
# differ are shown first.
expect() {
  local differs="  here:     toolchain library libc.so.6 libc6 $libc_newer"
  # shellcheck disable=SC2053
  if [ "$status" != "$2" ] || [[ $verdict != $3 ]] || ! grep -qxF -- "$differs" <<< "$out"; then
    fail "$1: status $status (expected $2), output:"
    cat "$work/out" "$work/err" >&2
    echo "costguard_test.sh: expected the line \"$differs\" and at the end \"$3\"" >&2
  fi
}
not_judged="a full clone (git clone) judges them, building the baseline's commit with this toolchain"

download="$work/download"
mkdir "$download"
git -C "$origin" archive "$baseline_commit" | tar -xf - -C "$download"
guard "$download"
expect "a download" 0 "costguard.sh: the costs were not judged: $download is no git clone (or git is missing), so the baseline's commit cannot be built here; $not_judged"

shallow="$work/shallow"
git clone -q --depth 1 "file://$origin" "$shallow"
guard "$shallow"
expect "a depth-1 clone" 0 "costguard.sh: no file that the counted build reads changed since $short, where this shallow clone's history begins (the baseline has not changed since): nothing to compare"

# The texts and tests of a clone are no part of what the guard counts.
echo "A line of the user's own." >> "$full/README.md"
echo "// a test of the user's own" > "$full/tests/own_test.cpp"
guard "$full"
expect "a full clone" 0 "costguard.sh: no file that the counted build reads changed since the baseline's commit $short: nothing to compare"
git -C "$full" checkout -q -- README.md
rm "$full/tests/own_test.cpp"

# Three instructions at every statement boundary, in each of the places the
# run takes one: the slice's quiet steps, the light calls' and the straight
# runs' own counts of them, and the boundary that is not quiet.
nops='asm volatile("nop\\n\\tnop\\n\\tnop");'
mutations=(
  "kit/system/clock.h|1|s/(bool quietStep\(\) \{)/\$1 $nops/"
  "interp/loop/fastpaths.inc|1|s/(FAST_INLINE bool quiet\(Run& r\) \{)/\$1 $nops/"
  "interp/loop/fastpaths.inc|2|s/(if \(\*c\.stopWord != 0 \|\| --c\.quiet < 0\) return 0;)/$nops \$1/"
  "interp/run/calls.cpp|1|s/(int qExecutor::statementBoundary\(int\* status, bool yieldPoint\) \{)/\$1 $nops/"
)
for mutation in "${mutations[@]}"; do
  IFS='|' read -r file times edit <<< "$mutation"
  made="$(perl -i -ne "\$n += $edit; print; END { print STDERR \$n + 0 }" "$full/$file" 2>&1)"
  [ "$made" = "$times" ] || { echo "costguard_test.sh: $file: the edit $edit applies $made times, not $times" >&2; exit 1; }
done
commit "$full" "Three instructions at every statement boundary"
release_build
guard "$full"
expect "a full clone with three instructions at each statement boundary" 1 \
  "costguard.sh: $(find "$full/bench/cost" -name '*.lst' | wc -l) programs counted against the baseline's commit $short, built here in * s"
grep -q "rose past 1%" <<< "$out" || fail "no program rose past 1% with three instructions at each statement boundary"
mutated="$(printf '%s\n' "${mutations[@]}" | cut -d '|' -f 1 | sort -u | wc -l)"
grep -qF "costguard.sh: what the counted build reads changed since the baseline's commit $short ($mutated files); building it" <<< "$out" ||
  fail "the guard did not say that it builds the baseline's commit"

exit "$failed"
