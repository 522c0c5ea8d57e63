#!/usr/bin/env bash
# The cost guard on the checkouts that users and CI make, on this machine's
# toolchain and on one that differs from it by the C library alone: a
# stand-in dpkg-query, first on the guard's PATH, tells the real versions
# but libc6's, one Debian update newer. The tree is this working tree as it
# is (uncommitted changes included) and a warning of its own (a variable
# never used), with a baseline counted from it here (scripts/costguard.sh
# --update, on a build that the warning does not stop), committed as the
# one commit of a repository of its own after an empty one; the checkouts
# are made from that repository:
#   a download       git archive of the commit, unpacked: its files are the
#                    baseline's, nothing to compare, a pass; with a CMake
#                    file changed, no commit to build: not judged, a pass;
#   a depth-1 clone  of the commit: nothing to compare, a pass;
#   a full clone     with a text and a test of its own: nothing to compare;
#                    then three instructions added at every statement
#                    boundary and the warning mended, committed on top and
#                    built as scripts/test.sh builds (a warning stops it):
#                    the guard builds the baseline's commit with this
#                    toolchain, its warning not stopping it, counts both,
#                    and fails; then a baseline committed with a digest
#                    that is not its commit's: not judged, a pass;
#   a depth-1 clone  of a commit on the baseline's that turns the default of
#                    PELMOR_INTERNAL_CODE off (built as scripts/test.sh
#                    builds, the option not given): on this machine's
#                    toolchain its counts are compared with the baseline's
#                    and fail; on the stand-in's the clone deepens itself
#                    from its remote, builds the baseline's commit with its
#                    own default and fails; without its remote, with a
#                    remote that does not answer or that is as shallow as
#                    the clone, the costs are not judged, a pass; judged
#                    with the build folder of the baseline's tree, whose
#                    cache keeps the option on: the guard says that it
#                    takes the kept value for its caller's, and passes.
# The checkouts share the Release builds of cvrun and cvasm through the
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

git_commit() {
  git -C "$1" add -A
  git -C "$1" -c user.name=costguard-test -c user.email=costguard-test@localhost commit -q -m "$2"
}
# A Release build of cvrun and cvasm in the tree $1, as scripts/test.sh
# configures it (the project's options not given, a warning stopping it),
# in $1/build/release-all; with $2 "warned", a warning does not stop it.
release_build() {
  local werror=ON
  [ "${2:-}" != warned ] || werror=OFF
  cmake -S "$1" -B "$1/build/release-all" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DPELMOR_WERROR=$werror" \
        -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > "$work/build.log" 2>&1 &&
    CCACHE_BASEDIR="$1" cmake --build "$1/build/release-all" --target cvrun cvasm >> "$work/build.log" 2>&1 ||
    { tail -n 30 "$work/build.log" >&2; echo "costguard_test.sh: cannot build $1" >&2; exit 1; }
}

# The tree, with a baseline counted from it here, as one commit.
origin="$work/origin"
mkdir "$origin"
if [ "$(git -C "$root" rev-parse --show-toplevel 2> /dev/null)" = "$(cd "$root" && pwd -P)" ]; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    (cd "$root" && while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done) |
    (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$origin"
else
  (cd "$root" && tar --exclude=./build -cf - .) | tar -xf - -C "$origin"
fi
# A warning that a build made as scripts/test.sh makes it stops at, as a
# newer compiler finds one in an old commit: the baseline's commit has it,
# a later one mends it.
warning='static int mendedSince;  // never used: -Wunused-variable'
echo "$warning" >> "$origin/tools/main/cvrun.cpp"
# A commit before it, so that a clone cut at the tree's commit is shallow.
git -C "$origin" init -q
git -C "$origin" -c user.name=costguard-test -c user.email=costguard-test@localhost commit -q --allow-empty -m "The start"
release_build "$origin" warned
build="$origin/build/release-all"
bash "$origin/scripts/costguard.sh" --update "$build" > "$work/update.log" 2>&1 ||
  { cat "$work/update.log" >&2; echo "costguard_test.sh: cannot count the baseline" >&2; exit 1; }
git_commit "$origin" "The tree"
baseline_commit="$(git -C "$origin" rev-parse HEAD)"
short="${baseline_commit:0:12}"
programs="$(find "$origin/bench/cost" -name '*.lst' | wc -l) programs"

# Runs the guard of checkout $1 on the build $2, with the stand-in on its
# PATH unless $3 is "own" (this machine's toolchain); its status, output and
# verdict (the last line of its output) in $status, $out and $verdict.
guard() {
  local path="$fake:$PATH"
  [ "${3:-}" != own ] || path="$PATH"
  status=0
  PATH="$path" bash "$1/scripts/costguard.sh" "$2" > "$work/out" 2> "$work/err" || status=$?
  out="$(cat "$work/out")"
  verdict="$(tail -n 1 "$work/out")"
}
# Checks the guard's last run against the checkout $1's expected status $2
# and verdict $3 (a pattern of the shell's): the toolchain lines that
# differ are shown first, but where $4 is "own".
expect() {
  local differs="  here:     toolchain library libc.so.6 libc6 $libc_newer" shown=0
  if grep -qxF -- "$differs" <<< "$out"; then shown=1; fi
  # shellcheck disable=SC2053
  if [ "$status" != "$2" ] || [[ $verdict != $3 ]] || [ "$shown" = "$([ "${4:-}" = own ] && echo 1 || echo 0)" ]; then
    fail "$1: status $status (expected $2), output:"
    cat "$work/out" "$work/err" >&2
    if [ "${4:-}" = own ]; then
      echo "costguard_test.sh: expected no toolchain line to differ and at the end \"$3\"" >&2
    else
      echo "costguard_test.sh: expected the line \"$differs\" and at the end \"$3\"" >&2
    fi
  fi
}
not_judged="a full clone (git clone) judges them, building the baseline's commit with this toolchain"
nothing="costguard.sh: the files that the counted build reads are those the baseline was counted from: nothing to compare"

download="$work/download"
mkdir "$download"
git -C "$origin" archive "$baseline_commit" | tar -xf - -C "$download"
guard "$download" "$build"
expect "a download" 0 "$nothing"
echo "# a line of the user's own" >> "$download/CMakeLists.txt"
guard "$download" "$build"
expect "a download with a CMake file changed" 0 "costguard.sh: the costs were not judged: the files that the counted build reads are not those the baseline was counted from, and $download is no git clone, so the baseline's commit cannot be built here; $not_judged"

shallow="$work/shallow"
git clone -q --depth 1 "file://$origin" "$shallow"
guard "$shallow" "$build"
expect "a depth-1 clone" 0 "$nothing"

# The texts and tests of a clone are no part of what the guard counts.
full="$work/full"
git clone -q "$origin" "$full"
echo "A line of the user's own." >> "$full/README.md"
echo "// a test of the user's own" > "$full/tests/own_test.cpp"
guard "$full" "$build"
expect "a full clone" 0 "$nothing"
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
# Applies the edit $2 (perl's) to the file $1 of a tree, which must make it
# $3 times.
edit() {
  local made
  made="$(perl -i -ne "\$n += $2; print; END { print STDERR \$n + 0 }" "$1" 2>&1)"
  [ "$made" = "$3" ] || { echo "costguard_test.sh: $1: the edit $2 applies $made times, not $3" >&2; exit 1; }
}
for mutation in "${mutations[@]}"; do
  IFS='|' read -r file times change <<< "$mutation"
  edit "$full/$file" "$change" "$times"
done
edit "$full/tools/main/cvrun.cpp" 's/^static int mendedSince;.*\n//' 1
git_commit "$full" "Three instructions at every statement boundary, and the warning mended"
release_build "$full"
guard "$full" "$full/build/release-all"
expect "a full clone with three instructions at each statement boundary" 1 \
  "costguard.sh: $programs counted against the baseline's commit $short, built here in * s"
grep -q "rose past 1%" <<< "$out" || fail "no program rose past 1% with three instructions at each statement boundary"
mutated="$( (printf '%s\n' "${mutations[@]}" | cut -d '|' -f 1; echo tools/main/cvrun.cpp) | sort -u | wc -l)"
grep -qF "costguard.sh: what the counted build reads changed since the baseline's commit $short ($mutated files); building it" <<< "$out" ||
  fail "the guard did not say that it builds the baseline's commit"

# A baseline committed with a tree other than the one it was counted from:
# its commit is no reference, and a full clone has no other.
sed -i 's/^counted-files .*/counted-files 0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef/' \
  "$full/bench/cost/baseline.txt"
git_commit "$full" "A baseline whose digest is not that of its commit's files"
guard "$full" "$full/build/release-all"
expect "a full clone whose baseline's commit does not hold the files of its digest" 0 \
  "costguard.sh: the costs were not judged: $(git -C "$full" rev-parse --short=12 HEAD), the last commit that changed bench/cost/baseline.txt, does not hold the files the baseline was counted from (their digest differs); a baseline made again from a build of a committed tree (scripts/costguard.sh --update) and committed with it judges them"

# The project's own option turned off by default: code, not toolchain. The
# commit lies on a branch of the tree's repository, which the depth-1
# clones of it take for their remote.
git -C "$origin" worktree add -q -b internal-off "$work/internal-off" "$baseline_commit"
edit "$work/internal-off/CMakeLists.txt" 's/^(option\(PELMOR_INTERNAL_CODE .*) ON\)$/$1 OFF)/' 1
git_commit "$work/internal-off" "The bodies' internal code is off by default"
off="$work/off"
git clone -q --depth 1 --branch internal-off "file://$origin" "$off"
release_build "$off" warned
off_build="$off/build/release-all"
guard "$off" "$off_build" own
expect "PELMOR_INTERNAL_CODE off by default, on this machine's toolchain" 1 \
  "costguard.sh: $programs counted against the baseline in * s" own
grep -qE '^calls .* rose past 1%$' <<< "$out" ||
  fail "calls did not rise past 1% with PELMOR_INTERNAL_CODE off by default on this machine's toolchain"

# The clones that cannot deepen themselves: no remote, a remote that is not
# there, a remote as shallow as the clone.
missing="this shallow clone's history does not reach a commit that holds the files the baseline was counted from"
cannot=(
  "no remote|git -C CLONE remote remove origin|$missing, and it has no remote to deepen it from"
  "a remote that is not there|git -C CLONE remote set-url origin file://$work/gone|$missing, and deepening it from its remote origin failed: *"
  "a remote as shallow|git -C CLONE remote set-url origin file://$off|$missing, even deepened from its remote origin"
)
for row in "${cannot[@]}"; do
  IFS="|" read -r name command reason <<< "$row"
  clone="$work/cannot"
  rm -rf "$clone"
  git clone -q --depth 1 --branch internal-off "file://$origin" "$clone"
  ${command//CLONE/$clone}
  guard "$clone" "$off_build"
  expect "a depth-1 clone of PELMOR_INTERNAL_CODE off by default, $name" 0 \
    "costguard.sh: the costs were not judged: $reason; $not_judged"
done

guard "$off" "$off_build"
expect "a depth-1 clone of PELMOR_INTERNAL_CODE off by default, deepened from its remote" 1 \
  "costguard.sh: $programs counted against the baseline's commit $short, built here in * s"
grep -qF "costguard.sh: $missing: deepening it from its remote origin (git fetch --unshallow" <<< "$out" ||
  fail "the depth-1 clone did not say that it deepens itself from its remote"
grep -qE '^calls .* rose past 1%$' <<< "$out" ||
  fail "calls did not rise past 1% with PELMOR_INTERNAL_CODE off by default against the baseline's commit"

# The build folder of the baseline's tree, configured while the option's
# default was on, judging the commit that turns it off: its cache keeps the
# option on, which the guard takes for a flag its caller gave (both sides
# are built with it, and pass), and says so.
guard "$off" "$build" own
expect "PELMOR_INTERNAL_CODE off by default, judged with a build folder that keeps it on" 0 \
  "costguard.sh: $programs counted against the baseline's commit $short, built here in * s" own
grep -qxF "  PELMOR_INTERNAL_CODE=ON (the tree's default: OFF)" <<< "$out" ||
  fail "the guard did not say that the build folder keeps PELMOR_INTERNAL_CODE on, off by the tree's default: $out"

exit "$failed"
