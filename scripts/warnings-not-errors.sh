#!/usr/bin/env bash
# Runs a compiler command with every -Werror left out: a warning warns and
# the object is made. The cost guard gives it to the compiler cache
# (CCACHE_PREFIX) for the build of a commit it only measures, once a build
# of that commit as the caller's was made stopped on a warning: the cache
# still serves every object it holds, and only those it does not are
# compiled so.
#
#   warnings-not-errors.sh COMPILER [ARGUMENT...]
set -euo pipefail
arguments=()
for argument in "$@"; do
  [ "$argument" = -Werror ] || arguments+=("$argument")
done
exec "${arguments[@]}"
