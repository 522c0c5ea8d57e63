#!/usr/bin/env bash
# Runs a command on a desktop of its own: a virtual X server (Xvfb) with a
# window manager (openbox) beside it, as a person's screen has one; without
# it focus, maximising and window geometry behave as on no desktop.
#
#   xsession.sh [-s WIDTHxHEIGHT] [-b] COMMAND [ARG...]
#
# The server takes the first free display number itself (-displayfd), so
# that several sessions on one machine never race for a number; DISPLAY
# names it for the command. The command's exit status is the script's; the
# server and the window manager end with it. The screen defaults to 1024x768
# at 24 bits.
#
# With -b the desktop is bare: the server without a window manager, for the
# tests of what a program does on a desktop that has none. It installs
# nothing: without Xvfb it ends with status 77 (a skipped test to CTest).
set -euo pipefail

usage="usage: xsession.sh [-s WIDTHxHEIGHT] [-b] COMMAND [ARG...]"
size=1024x768
bare=""
while getopts "s:b" opt; do
  case "$opt" in
    s) size="$OPTARG" ;;
    b) bare=yes ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if (($# == 0)); then
  echo "$usage" >&2
  exit 2
fi
if [ -n "$bare" ]; then
  if ! command -v Xvfb > /dev/null; then
    echo "xsession.sh: no Xvfb (scripts/deps.sh installs it)" >&2
    exit 77
  fi
elif ! command -v Xvfb > /dev/null || ! command -v openbox > /dev/null; then
  bash "$(dirname "$0")/deps.sh" run
fi

work="$(mktemp -d /tmp/pelmor-xsession-XXXXXX)"
server=""
manager=""
finish() {
  [ -n "$manager" ] && kill "$manager" 2> /dev/null && wait "$manager" 2> /dev/null
  [ -n "$server" ] && kill "$server" 2> /dev/null && wait "$server" 2> /dev/null
  rm -rf "$work"
}
trap finish EXIT

# The server writes its display number to the pipe once it takes clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
server=$!
number=""
if ! read -r -t 20 number < "$work/display" || [ -z "$number" ]; then
  echo "xsession.sh: the X server did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 2
fi
export DISPLAY=":$number"

# The window manager says it is ready through its start-up command.
if [ -z "$bare" ]; then
  openbox --sm-disable --startup "touch $work/wm-ready" > "$work/openbox.log" 2>&1 &
  manager=$!
  for ((i = 0; i < 200; i++)); do
    [ -e "$work/wm-ready" ] && break
    kill -0 "$manager" 2> /dev/null || break
    sleep 0.05
  done
  if ! [ -e "$work/wm-ready" ]; then
    echo "xsession.sh: the window manager did not start" >&2
    cat "$work/openbox.log" >&2
    exit 2
  fi
fi

# Where the environment names no runtime folder (a server, CI), the
# command's is the session's own folder: private (0700) and removed with it.
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work}"
status=0
"$@" || status=$?
exit $status
