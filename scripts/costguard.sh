#!/usr/bin/env bash
# The cost guard: counts the instructions that the Release runner executes
# in the run of each small program in bench/cost/ (loops over reals,
# fractional reals, vector and matrix elements, complex numbers and texts
# with comparisons, calls, a procedure writing a main-body variable, text
# concatenation, a recursion and a deep one, an input file of 3.7 MB
# loaded, and the same read word by word) and judges the change by them: a
# program that takes more than 1% over its figure in bench/cost/baseline.txt
# fails, and so does one that takes more than 2% under it, asking for the
# baseline to be refreshed so that the gain is kept.
#
# The counts hold no noise beside 1%, so that 1% is the change's and nothing
# else's (the two programs with an input view, a window the event loop
# paints, still move by a few thousand instructions between runs, under
# 0.01%):
# - Only the run is counted: valgrind (callgrind) collects inside the
#   runner's tools::runMeasured alone, the input file's load and the program
#   from its first statement to its end. Starting the process (the dynamic
#   loader), reading and linking the program and reading the machine's
#   tables (its mounts, its memory limits) stay out.
# - The runner cuts its slices by a count of statements (cvrun
#   --fixed-slices), not by time; every run gets the same empty environment,
#   a folder whose name is as long every time and the same file names; the
#   input file is written here, the same bytes every time.
# - valgrind shows every x86-64 machine with AVX2 as the same processor, so
#   the C library picks the same routines everywhere.
# - Counts depend on the toolchain: the machine's compilers, cmake, the
#   libraries the runner loads (C, C++, Qt...), the font the input view
#   draws with, valgrind, and what the build's caller gave cmake (the build
#   type, flags on its command line). The baseline keeps the toolchain it
#   was counted with; a build with another toolchain is never compared with
#   its figures. The project's options at their defaults and the flags its
#   CMake files set are no part of the toolchain but of the code: a change
#   to them is judged as any change to the code.
# - The baseline keeps a digest of the files that the counted build reads,
#   their paths and contents: the code its figures belong to. Those files
#   are all but those of tests/, scripts/, examples/, .ci/ and bench/, and
#   the *.md texts: cvrun and cvasm are built from the system's folders,
#   the CMake files and cmake/, with the tests and benchmarks off, and none
#   of their sources includes a file of those folders. A CMake file counts
#   wherever it lies (it may change how any target is built), and so do the
#   programs of bench/cost/, whose listings are what is counted (not
#   baseline.txt, which holds the digest). This script is no such file:
#   both sides are counted by it.
#
# On another toolchain:
# - When the working tree's files equal the digest (in any checkout, a
#   download of the tree included), the code is the baseline's: there is
#   nothing to compare, and the guard says so and passes without building.
# - Otherwise it judges the change against the baseline's commit (the last
#   one that changed baseline.txt, when its files equal the digest) built
#   with this toolchain: it builds that commit in a temporary git worktree
#   with this build's compilers, build type and the flags its caller gave
#   (the commit's own options and CMake files do the rest), counts it there
#   and compares the change with those counts. That commit is only
#   measured: its build never stops on a warning, which a newer compiler
#   may find in it where it was mended since (where a build as this one was
#   made stops, what did not compile is compiled again without stopping on
#   warnings, scripts/warnings-not-errors.sh). The compiler
#   cache takes the paths below each tree as relative ones (CCACHE_BASEDIR),
#   so the files the change left alone come from this build's objects, when
#   this build was made with the cache's base folder at or above the
#   project's (scripts/test.sh sets it).
# - A shallow clone cut after that commit (as CI checkouts are) deepens
#   itself from its remote first (git fetch --unshallow), when it has one
#   and the remote answers within two minutes. In a shallow clone git shows
#   the oldest commit it keeps as bringing every file; that commit serves
#   when its files equal the digest.
# - Where no such commit can be had (a download, a shallow clone whose
#   remote does not answer, git missing) the guard shows which toolchain
#   lines differ, says that the costs were not judged and why, and passes:
#   a user's test run judges the code, never the machine.
#
# A change that makes the run dearer on purpose, or cheaper, refreshes the
# baseline in the same commit, saying in its message why:
#   scripts/costguard.sh --update [BUILD]
# BUILD is a Release build folder holding cvrun and cvasm (default
# build/release-all, which scripts/test.sh makes); valgrind comes with
# scripts/deps.sh. Building the baseline's commit takes the parallelism of
# CMAKE_BUILD_PARALLEL_LEVEL when it is set. The last line on the standard
# output is the verdict (scripts/test.sh repeats it at its end). Exit
# status: 0 when every program holds, or when the costs cannot be judged
# here, 1 when one rose past 1%, fell past 2% or has no figure, 2 when the
# guard cannot run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
update=0
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
fi
build="$(cd "${1:-$root/build/release-all}" 2> /dev/null && pwd)" ||
  { echo "costguard.sh: no build folder ${1:-$root/build/release-all}" >&2; exit 2; }
programs="$root/bench/cost"
baseline="$programs/baseline.txt"
# The function of the runner whose instructions are counted (tools/runner.cpp).
measured='tools::runMeasured(tools::LinkedRun const&, tools::RunReport&)'

fail() {
  echo "costguard.sh: $*" >&2
  exit 2
}
for tool in cvrun cvasm; do
  [ -x "$build/$tool" ] || fail "no $build/$tool: build the Release targets first (scripts/test.sh makes build/release-all)"
done
[ -f "$build/CMakeCache.txt" ] || fail "no $build/CMakeCache.txt: BUILD must be a CMake build folder"
valgrind="$(command -v valgrind)" || fail "valgrind is missing (scripts/deps.sh installs it)"

work="$(mktemp -d /tmp/pelmor-costguard-XXXXXX)"
base=""
cleanup() {
  # Counts still running when the guard stops early end with it.
  local running
  running="$(jobs -p)"
  if [ -n "$running" ]; then
    kill $running 2> /dev/null || true
    wait 2> /dev/null || true
  fi
  if [ -n "$base" ]; then
    git -C "$root" worktree remove --force "$base/source" > /dev/null 2>&1 || true
    rm -rf "$base"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# The toolchain of build $1, one "toolchain WHAT ..." line each: the
# compilers, cmake (whose modules give the default flags), the build type
# and the flags the caller gave cmake (see caller_flags; only when the tree
# the build was made from is named as $2), the versions of the C, C++ and Qt
# libraries the runner loads, the font file the input view draws with,
# valgrind and the processor as valgrind shows it.
toolchain() {
  local folder="$1" cache="$1/CMakeCache.txt" name file
  cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }
  echo "toolchain c++ $("$(cached CMAKE_CXX_COMPILER)" --version | head -n 1)"
  echo "toolchain c $("$(cached CMAKE_C_COMPILER)" --version | head -n 1)"
  echo "toolchain cmake $("$(cached CMAKE_COMMAND)" --version | head -n 1)"
  if [ -n "${2:-}" ]; then
    echo "toolchain flag CMAKE_BUILD_TYPE=$(cached CMAKE_BUILD_TYPE)"
    caller_flags "$folder" "$2" | sed 's/^/toolchain flag /'
  fi
  # The libraries whose code the run executes: the C and C++ run-times
  # and Qt, by the version of the Debian package that brings each (the
  # file the runner loads where the machine has no package database), and
  # the C library's own banner.
  for file in "$folder/cvrun" "$folder/libpelmor_kitwin.so"; do
    if [ -f "$file" ]; then ldd "$file"; fi
  done | sed -n 's/^.*=> \(\/[^ ]*\) (.*$/\1/p' | sort -u |
    while read -r file; do
      case "$(basename "$file")" in
        libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.* | libQt6Core.so.* | libQt6Gui.so.* | libQt6Widgets.so.*)
          # The package database names a file by the path it installed,
          # which the loader's path or the link's target may be.
          if command -v dpkg-query > /dev/null &&
             package="$(dpkg-query -S "$file" 2> /dev/null || dpkg-query -S "$(readlink -f "$file")" 2> /dev/null)"; then
            package="${package%%$'\n'*}"
            package="${package%%:*}"
            echo "toolchain library $(basename "$file") $package $(dpkg-query -W -f '${Version}' "$package")"
          else
            echo "toolchain library $(basename "$(readlink -f "$file")")"
          fi
          case "$(basename "$file")" in libc.so.*) echo "toolchain libc $("$file" | head -n 1)" ;; esac
          ;;
      esac
    done
  # The input view draws its text in the fixed face, from the file the
  # machine's font configuration gives for it.
  if command -v fc-match > /dev/null; then
    echo "toolchain font Courier New $(basename "$(fc-match -f '%{file}' 'Courier New')")"
  else
    echo "toolchain font Courier New unknown (no fc-match)"
  fi
  echo "toolchain $("$valgrind" --version)"
  echo "toolchain machine $(uname -m)$(grep -qw avx2 /proc/cpuinfo && echo ' avx2')"
}

# The settings of build $1 that change code and that its caller gave
# cmake, one NAME=VALUE line each, sorted. The cache cannot tell a value
# given on cmake's command line (or by CFLAGS and its kind at the first
# configure) from one that cmake or the project's CMake files made, so the
# tree $2 is configured afresh in a scratch folder with only the build
# folder's generator, compilers and build type: a setting whose value
# differs from the scratch's, or that the scratch has not, is the caller's.
# The settings are the compilers' and linkers' flags of no build type or of
# the build's, interprocedural optimisation and the project's own options
# but those that only choose what is built or how warnings end it. A
# project's option at its default and a flag its CMake files set are code:
# each commit is built with its own. A build folder keeps an option's value
# from the configure that made it, so a folder configured before an
# option's default changed holds the old one, and nothing in its cache
# tells that from a value its caller gave: each project option taken for
# the caller's is written to $work/options-kept, with the tree's default,
# for the guard to name.
caller_flags() {
  local cache="$1/CMakeCache.txt" scratch="$work/scratch" type name value
  cached() { sed -n "s/^$1:[A-Z]*=//p" "$cache" | head -n 1; }
  type="$(cached CMAKE_BUILD_TYPE)"
  rm -rf "$scratch"
  if ! env -u CFLAGS -u CXXFLAGS -u LDFLAGS -u CMAKE_TOOLCHAIN_FILE \
         "$(cached CMAKE_COMMAND)" -S "$2" -B "$scratch" -G "$(cached CMAKE_GENERATOR)" "-DCMAKE_BUILD_TYPE=$type" \
         "-DCMAKE_C_COMPILER=$(cached CMAKE_C_COMPILER)" "-DCMAKE_CXX_COMPILER=$(cached CMAKE_CXX_COMPILER)" \
         -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF > "$work/scratch.log" 2>&1; then
    tail -n 30 "$work/scratch.log" >&2
    fail "cannot configure $2 afresh, to tell the flags the caller gave cmake from the project's"
  fi
  sed -n 's/^\([A-Za-z_][A-Za-z0-9_]*\):[A-Z]*=\(.*\)$/\1=\2/p' "$cache" |
    grep -E "^(CMAKE_[A-Z]+(_LINKER)?_FLAGS(_${type^^})?|CMAKE_INTERPROCEDURAL_OPTIMIZATION(_${type^^})?|PELMOR_[A-Z_]*)=" |
    grep -Ev '^PELMOR_(TESTS|BENCH|WERROR|TEST_[A-Z_]*)=' | LC_ALL=C sort |
    while IFS= read -r setting; do
      name="${setting%%=*}"
      value="$(sed -n "s/^$name:[A-Z]*=//p" "$scratch/CMakeCache.txt" | head -n 1)"
      if [ "$value" != "${setting#*=}" ] || ! grep -q "^$name:" "$scratch/CMakeCache.txt"; then
        echo "$setting"
        if [[ $name == PELMOR_* ]] && grep -q "^$name:" "$scratch/CMakeCache.txt"; then
          echo "$setting (the tree's default: $value)" >> "$work/options-kept"
        fi
      fi
    done
  rm -rf "$scratch"
}

# Counts the programs of the listings folder $2 with the runner of build $1
# in folder $3, all at once (as many as there are processors): one
# "NAME COUNT" line each in $3/counts. A program that does not run to its
# end stops the guard.
count() {
  local from="$1" listings="$2" into="$3" listing name options
  mkdir -p "$into"
  # The runner is copied beside the programs, so that the folder it reads
  # its own name from is as long on every machine as the programs' folder.
  cp "$from/cvrun" "$into/"
  [ -f "$from/libpelmor_kitwin.so" ] && cp "$from/libpelmor_kitwin.so" "$into/"
  table "$into/table.txt"
  local names=() pids=() slots
  slots="$(nproc)"
  for listing in "$listings"/*.lst; do
    name="$(basename "$listing" .lst)"
    names+=("$name")
    "$from/cvasm" "$listing" "$into/$name.cvx" > /dev/null || fail "cannot assemble $listing"
    # A listing gives the runner's options on a comment line of its own.
    options="$(sed -n 's/^; cvrun options: //p' "$listing")"
    while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do wait -n || true; done
    # shellcheck disable=SC2086
    (cd "$into" && exec env -i "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null \
       --collect-atstart=no "--toggle-collect=$measured" \
       ./cvrun --fixed-slices $options "$name.cvx" > "$name.out" 2> "$name.err") &
    pids+=($!)
  done
  local i figure
  : > "$into/counts"
  for i in "${!names[@]}"; do
    name="${names[$i]}"
    if ! wait "${pids[$i]}" || ! grep -q "^End of program$" "$into/$name.out"; then
      cat "$into/$name.out" "$into/$name.err" >&2
      fail "$name did not run to its end with $from/cvrun"
    fi
    figure="$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$into/$name.err")"
    [ -n "$figure" ] || fail "no instruction count for $name"
    [ "$figure" != 0 ] || fail "$from/cvrun counted nothing for $name: it has no function $measured"
    echo "$name $figure" >> "$into/counts"
  done
}

# The input file of the programs that read one: 100,000 lines of three
# tab-separated words (a key, a number with three decimals and a label)
# with CR LF line ends, 3,763,890 bytes, the same on every machine.
table() {
  LC_ALL=C awk 'BEGIN {
    split("alpha beta gamma delta epsilon zeta eta theta", label, " ")
    for (i = 1; i <= 100000; i++)
      printf "k%06d\t%d.%03d\tstation-%s-%04d\r\n", i, (i * 7919) % 100000, (i * 104729) % 1000, label[i % 8 + 1], i % 9973
  }' > "$1"
}

# Whether the path $1, relative to the project's folder, names a file that
# the counted build reads (see the header). bench/cost/baseline.txt is
# none: it holds what is compared, and the digest of those files.
counted() {
  case "$1" in
    bench/cost/baseline.txt) return 1 ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | bench/cost/*) return 0 ;;
    tests/* | scripts/* | examples/* | bench/* | .ci/* | *.md | .gitignore) return 1 ;;
    *) return 0 ;;
  esac
}

# The changed files since commit $1 (the working tree's, untracked ones
# included) that the counted build reads, one a line.
counted_changes() {
  { git -C "$root" -c core.quotePath=false diff --name-only "$1" -- &&
    git -C "$root" -c core.quotePath=false ls-files --others --exclude-standard; } |
    while IFS= read -r path; do
      if counted "$path"; then echo "$path"; fi
    done
}

# The digest of the files that the counted build reads among those of the
# folder $1 listed on the standard input (NUL-separated, relative to $1):
# the SHA-256 of the list of their paths, sorted by their bytes, each with
# the SHA-256 of its content. A listed file that is not there (one deleted
# from a clone's working tree) is left out.
digest_of() {
  local path
  while IFS= read -r -d '' path; do
    if counted "$path" && [ -f "$1/$path" ]; then printf '%s\0' "$path"; fi
  done | LC_ALL=C sort -z | (cd "$1" && xargs -0 -r sha256sum --) | sha256sum | cut -c 1-64
}

# The digest of the working tree's files: in a clone those git keeps and
# the untracked ones it does not ignore; in a tree unpacked from a
# download, the files its .gitignore files do not ignore (build/ and the
# like), read by git through an empty repository of the guard's own.
tree_digest() {
  if [ "$clone" = 1 ]; then
    git -C "$root" ls-files -z --cached --others --exclude-standard
  else
    git init -q --bare "$work/empty.git" &&
      git --git-dir="$work/empty.git" --work-tree="$root" ls-files -z --others --exclude-standard
  fi | digest_of "$root"
}

# The digest of the files of commit $1, from its tree unpacked in a scratch
# folder.
commit_digest() {
  local files="$work/commit"
  rm -rf "$files"
  mkdir "$files"
  git -C "$root" archive "$1" | tar -xf - -C "$files" &&
    git -C "$root" ls-tree -r -z --name-only "$1" | digest_of "$files"
  rm -rf "$files"
}

# Ends the guard without a verdict on the costs, which this checkout
# cannot give on this toolchain, saying why ($1) and what judges them ($2,
# by default a full clone): the user's test run goes on.
not_judged() {
  local judges="a full clone (git clone) judges them, building the baseline's commit with this toolchain"
  echo "costguard.sh: the costs were not judged: $1; ${2:-$judges}"
  exit 0
}

# Finds the commit whose files the baseline was counted from, in $commit:
# the last one that changed baseline.txt, when its files are those of the
# baseline's digest. $commit is that last commit, or empty, either way.
reference() {
  commit="$(git -C "$root" log -1 --format=%H -- bench/cost/baseline.txt 2> /dev/null || true)"
  [ -n "$commit" ] || return 1
  git -C "$root" diff --quiet "$commit" -- bench/cost/baseline.txt ||
    fail "bench/cost/baseline.txt differs from its last commit ${commit:0:12}: commit it, or count with its toolchain"
  [ "$(commit_digest "$commit")" = "$digest" ]
}

start=$SECONDS
clone=0
if command -v git > /dev/null; then
  # The project's own clone, not one that a download was unpacked in.
  top="$(git -C "$root" rev-parse --show-toplevel 2> /dev/null)" && [ "$top" = "$(cd "$root" && pwd -P)" ] && clone=1
  git_found=1
else
  git_found=0
fi
current="$(toolchain "$build" "$root")"
if [ -s "$work/options-kept" ]; then
  echo "costguard.sh: the cache of $build holds project options whose values are not the tree's defaults; they are taken for flags its caller gave cmake, part of the toolchain:"
  sed 's/^/  /' "$work/options-kept"
  echo "  A build folder keeps an option's value from the configure that made it: where that came before the default changed, only a build folder made afresh judges the tree's defaults."
fi

if [ "$update" = 1 ]; then
  [ "$git_found" = 1 ] || fail "git is missing: the baseline keeps the digest of the files that the counted build reads, which git lists (scripts/deps.sh installs it)"
  here="$(tree_digest)" || fail "cannot list the files of $root"
  count "$build" "$programs" "$work/new"
  {
    echo "# The instructions the Release cvrun executes in the run of each program"
    echo "# of this folder (tools::runMeasured: the input file's load and the"
    echo "# program from its first statement to its end), under valgrind"
    echo "# --tool=callgrind with --fixed-slices, the toolchain they were counted"
    echo "# with, and the digest of the files that the counted build reads (their"
    echo "# paths and contents: the code they were counted from). Made by"
    echo "# scripts/costguard.sh --update; the commit that changes a figure says why."
    echo "$current"
    echo "counted-files $here"
    sort "$work/new/counts"
  } > "$baseline"
  echo "costguard.sh: $baseline written ($((SECONDS - start)) s)"
  exit 0
fi

[ -f "$baseline" ] || fail "no $baseline: make one with scripts/costguard.sh --update"
declare -A was
recorded=""
digest=""
while IFS= read -r line; do
  case "$line" in
    "" | "#"*) ;;
    "toolchain "*) recorded+="$line"$'\n' ;;
    "counted-files "*) digest="${line#counted-files }" ;;
    *) read -r name figure <<< "$line"; was[$name]="$figure" ;;
  esac
done < "$baseline"
[ -n "$recorded" ] || fail "$baseline names no toolchain: make it again with scripts/costguard.sh --update"
[ -n "$digest" ] ||
  fail "$baseline has no digest of the files it was counted from: make it again with scripts/costguard.sh --update"

against="the baseline"
if [ "${recorded%$'\n'}" != "$current" ]; then
  # Another toolchain: the baseline's figures say nothing about this one.
  echo "costguard.sh: this build's toolchain is not the one the baseline was counted with:"
  { diff <(echo "${recorded%$'\n'}") <(echo "$current") || true; } | sed -n 's/^< /  baseline: /p; s/^> /  here:     /p'
  [ "$git_found" = 1 ] ||
    not_judged "git is missing, so neither can the files that the counted build reads be compared with those the baseline was counted from, nor can the baseline's commit be built here"
  here="$(tree_digest)" || fail "cannot list the files of $root"
  if [ "$here" = "$digest" ]; then
    echo "costguard.sh: the files that the counted build reads are those the baseline was counted from: nothing to compare"
    exit 0
  fi
  [ "$clone" = 1 ] ||
    not_judged "the files that the counted build reads are not those the baseline was counted from, and $root is no git clone, so the baseline's commit cannot be built here"
  if ! reference; then
    if [ "$(git -C "$root" rev-parse --is-shallow-repository)" != true ]; then
      [ -n "$commit" ] || not_judged "no commit of this clone's history holds bench/cost/baseline.txt"
      not_judged "${commit:0:12}, the last commit that changed bench/cost/baseline.txt, does not hold the files the baseline was counted from (their digest differs)" \
        "a baseline made again from a build of a committed tree (scripts/costguard.sh --update) and committed with it judges them"
    fi
    # A shallow clone cut after the commit that made the baseline, as CI
    # checkouts are: its remote has the history, where it answers.
    missing="this shallow clone's history does not reach a commit that holds the files the baseline was counted from"
    branch="$(git -C "$root" symbolic-ref -q --short HEAD || true)"
    remote=""
    [ -z "$branch" ] || remote="$(git -C "$root" config "branch.$branch.remote" || true)"
    [ -n "$remote" ] || remote="$(git -C "$root" remote | grep -x origin || git -C "$root" remote | head -n 1)"
    [ -n "$remote" ] || not_judged "$missing, and it has no remote to deepen it from"
    echo "costguard.sh: $missing: deepening it from its remote $remote (git fetch --unshallow, at most 120 s)"
    fetched=0
    GIT_TERMINAL_PROMPT=0 GIT_SSH_COMMAND="${GIT_SSH_COMMAND:-ssh} -o BatchMode=yes" \
      timeout 120 git -C "$root" fetch -q --unshallow "$remote" < /dev/null > "$work/fetch.log" 2>&1 || fetched=$?
    if [ "$fetched" = 124 ]; then
      not_judged "$missing, and its remote $remote did not answer within 120 s"
    elif [ "$fetched" != 0 ]; then
      not_judged "$missing, and deepening it from its remote $remote failed: $(grep -m 1 . "$work/fetch.log" || echo "git fetch ended with status $fetched")"
    fi
    reference || not_judged "$missing, even deepened from its remote $remote"
  fi
  # In a shallow clone git shows the oldest commit it keeps as bringing
  # every file: the last that changed the baseline may be that one, whose
  # files are the baseline's though the baseline was made before it.
  shallow="$(git -C "$root" rev-parse --git-path shallow)"
  case "$shallow" in /*) ;; *) shallow="$root/$shallow" ;; esac
  if [ -f "$shallow" ] && grep -qx "$commit" "$shallow"; then
    from="${commit:0:12}, where this shallow clone's history begins (its files are those the baseline was counted from)"
  else
    from="the baseline's commit ${commit:0:12}"
  fi
  changed="$(counted_changes "$commit")" || fail "cannot list the files changed since ${commit:0:12}"
  # The commit's tree and its build lie in the build folder, the build as
  # far below the tree as this one is below the project's, so that the
  # compiler cache, taking paths below the tree as relative ones, finds
  # this build's objects for the files the change left alone.
  base="$(mktemp -d "$build/costguard-base-XXXXXX")"
  source_tree="$base/source"
  base_build="$source_tree/build/$(basename "$build")"
  log="$base/build.log"
  files="$(grep -c . <<< "$changed" || true) files"
  [ "$files" != "1 files" ] || files="1 file: $changed"
  echo "costguard.sh: what the counted build reads changed since $from ($files); building it with this toolchain in $base"
  git -C "$root" worktree add --detach "$source_tree" "$commit" > "$log" 2>&1 ||
    { cat "$log" >&2; fail "cannot check out ${commit:0:12}"; }
  setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" | head -n 1; }
  # The commit is built with the build type and the flags the caller gave
  # this build's cmake, and its own options' defaults and its own CMake
  # files' flags. It is only measured: a warning this toolchain finds in it
  # (a newer compiler's, mended since) never stops its build. It is built
  # as this build was made, warnings' option included, which changes no
  # code but the compilers' command lines, by which the cache finds its
  # objects. Where a warning stops that build, what did not compile is
  # compiled once more with warnings that do not stop it, the cache serving
  # the rest and keeping none of those objects (a build that asks warnings
  # to stop it must never find one made without); where even that fails,
  # the whole commit is built with PELMOR_WERROR off.
  options=(-G "$(setting CMAKE_GENERATOR)" "-DCMAKE_C_COMPILER=$(setting CMAKE_C_COMPILER)"
           "-DCMAKE_CXX_COMPILER=$(setting CMAKE_CXX_COMPILER)"
           -DPELMOR_TESTS=OFF -DPELMOR_BENCH=OFF)
  while IFS= read -r flag; do options+=("-D$flag"); done < <(echo "$current" | sed -n 's/^toolchain flag //p')
  configure_base() {
    env -u CFLAGS -u CXXFLAGS -u LDFLAGS -u CMAKE_TOOLCHAIN_FILE \
      "$(setting CMAKE_COMMAND)" -S "$source_tree" -B "$base_build" "${options[@]}" "-DPELMOR_WERROR=$1" >> "$log" 2>&1
  }
  # Builds cvrun and cvasm, going on past a failed compilation; the
  # settings given are the compiler cache's.
  going_on=()
  [[ "$(setting CMAKE_GENERATOR)" != Ninja* ]] || going_on=(-- -k 0)
  make_base() {
    env CCACHE_BASEDIR="$source_tree" CCACHE_NOHASHDIR=1 "$@" \
      "$(setting CMAKE_COMMAND)" --build "$base_build" --target cvrun cvasm "${going_on[@]}" >> "$log" 2>&1
  }
  werror="$(setting PELMOR_WERROR)"
  werror="${werror:-OFF}"
  if ! { configure_base "$werror" && make_base; } &&
     ! { [ "$werror" != OFF ] && echo "costguard.sh: the build stopped; what did not compile, once more with warnings that do not stop it" >> "$log" &&
         make_base CCACHE_READONLY=1 "CCACHE_PREFIX=$root/scripts/warnings-not-errors.sh"; } &&
     ! { [ "$werror" != OFF ] && echo "costguard.sh: the build stopped again; all of it with PELMOR_WERROR off" >> "$log" &&
         configure_base OFF && make_base; }; then
    tail -n 30 "$log" >&2
    fail "cannot build ${commit:0:12} with this toolchain"
  fi
  [ "$(toolchain "$base_build")" = "$(echo "$current" | grep -v '^toolchain flag ')" ] ||
    fail "${commit:0:12} built here does not have this build's toolchain"
  count "$base_build" "$source_tree/bench/cost" "$work/old"
  unset was
  declare -A was
  while read -r name figure; do was[$name]="$figure"; done < "$work/old/counts"
  against="$from, built here"
fi
count "$build" "$programs" "$work/new"
declare -A now
while read -r name figure; do now[$name]="$figure"; done < "$work/new/counts"
seconds=$((SECONDS - start))

status=0
rose=0
fell=0
printf '%-12s %14s %14s %9s\n' program baseline now change
for name in $(printf '%s\n' "${!now[@]}" | sort); do
  new="${now[$name]}"
  old="${was[$name]:-}"
  if [ -z "$old" ]; then
    printf '%-12s %14s %14s %9s  no figure\n' "$name" "none" "$new" "-"
    status=1
    continue
  fi
  mark=""
  if (( (new - old) * 100 > old )); then
    mark="  rose past 1%"
    rose=1
  elif (( (old - new) * 50 > old )); then
    mark="  fell past 2%"
    fell=1
  fi
  printf '%-12s %14s %14s %8s%%%s\n' "$name" "$old" "$new" \
    "$(awk -v new="$new" -v old="$old" 'BEGIN { printf "%+.2f", (new - old) * 100 / old }')" "$mark"
done
for name in "${!was[@]}"; do
  [ -n "${now[$name]:-}" ] || { echo "costguard.sh: the baseline names $name, which bench/cost/ no longer holds" >&2; status=1; }
done
echo "costguard.sh: ${#now[@]} programs counted against $against in ${seconds} s"
if [ "$rose" = 1 ] || [ "$status" = 1 ]; then
  cat >&2 <<EOF
costguard.sh: a run costs more than 1% over the baseline (or a program has
no figure). Find what made it dearer; if the rise is what the change is
worth, refresh the baseline from a Release build of the change,
  scripts/costguard.sh --update [BUILD]
and commit bench/cost/baseline.txt in the same commit, saying in its
message why the run costs more.
EOF
  status=1
fi
if [ "$fell" = 1 ]; then
  cat >&2 <<EOF
costguard.sh: a run costs more than 2% under the baseline. Keep the gain:
refresh the baseline from a Release build of the change,
  scripts/costguard.sh --update [BUILD]
and commit bench/cost/baseline.txt in the same commit, so that a later rise
of the same size does not pass unseen.
EOF
  status=1
fi
exit "$status"
