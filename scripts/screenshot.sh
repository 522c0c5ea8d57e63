#!/usr/bin/env bash
# Runs a command under a virtual X server with a window manager
# (scripts/xsession.sh, Qt's xcb platform) and writes a PNG of the whole
# screen:
#
#   screenshot.sh [-o OUT.png] [-s WIDTHxHEIGHT] COMMAND [ARG...]
#
# The screenshot is taken once the command creates the file that the
# environment variable SCREENSHOT_READY names (set here for it); a command
# that never does is photographed after 20 seconds, and one that ends first
# fails the run. The command is ended after the screenshot. OUT.png defaults
# to screenshot.png; the screen to 1024x768 at 24 bits.
set -euo pipefail

out=screenshot.png
size=1024x768
while getopts "o:s:" opt; do
  case "$opt" in
    o) out="$OPTARG" ;;
    s) size="$OPTARG" ;;
    *) echo "usage: screenshot.sh [-o OUT.png] [-s WIDTHxHEIGHT] COMMAND [ARG...]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
if (($# == 0)); then
  echo "usage: screenshot.sh [-o OUT.png] [-s WIDTHxHEIGHT] COMMAND [ARG...]" >&2
  exit 2
fi
# xvfb, openbox and imagemagick come with the project's packages (without
# recommends); install them when any is missing.
if ! command -v Xvfb > /dev/null || ! command -v openbox > /dev/null || ! [ -x /usr/bin/import ]; then
  bash "$(dirname "$0")/deps.sh"
fi
for tool in Xvfb openbox /usr/bin/import; do
  command -v "$tool" > /dev/null || { echo "screenshot.sh: $tool is missing" >&2; exit 2; }
done

work="$(mktemp -d /tmp/pelmor-screenshot-XXXXXX)"
trap 'rm -rf "$work"' EXIT
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac

# Inside the server: start the command, wait until it is ready, shoot, end it.
cat > "$work/inside.sh" << 'EOF'
set -u
out="$1"; ready="$2"; shift 2
export QT_QPA_PLATFORM=xcb SCREENSHOT_READY="$ready"
"$@" &
pid=$!
for ((i = 0; i < 200; i++)); do
  [ -e "$ready" ] && break
  if ! kill -0 "$pid" 2> /dev/null; then
    wait "$pid"; status=$?
    echo "screenshot.sh: the command ended (status $status) before it was ready" >&2
    exit 1
  fi
  sleep 0.1
done
/usr/bin/import -window root "$out"
status=$?
kill "$pid" 2> /dev/null
wait "$pid" 2> /dev/null
exit $status
EOF

bash "$(dirname "$0")/xsession.sh" -s "$size" bash "$work/inside.sh" "$out" "$work/ready" "$@"
echo "screenshot.sh: wrote $out"
