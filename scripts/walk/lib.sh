# shellcheck shell=bash
# The walk's library, sourced by each of its blocks (scripts/walk/NN-*.sh):
# the desktop the block runs on, the block's own folder, home and settings,
# and the helpers every block drives Pelmor with (keys, windows, waits,
# pictures of the screen).
#
# A block calls walk_begin with its BUILD_DIR and OUT_DIR. Outside a session
# of the block's screen size (walk_screen, set by the block before it
# sources this file; 1024x768 unless it says otherwise) the block starts
# itself again inside one (scripts/xsession.sh: Xvfb with openbox): run
# alone it makes its own, run by run.sh it shares the walk's, and a block
# that needs a larger screen makes its own nested in the walk's. Inside,
# the block's PNGs and files go to OUT_DIR/BLOCK (emptied first), its home
# and Pelmor's settings lie there too, and the settings start with the
# frame where the walk puts it: every block starts from the same desktop,
# whatever ran before it.
#
# Every wait is for a condition, bounded; a block fails (status 1) at the
# first check that does not hold, says which and leaves a picture of it.
#
# A block may run Pelmor as another user (start_pelmor_as): that user
# runs a copy of the build's pelmor from a folder every user may enter,
# since the build and the block's folder lie in the checkout, which may lie
# in a folder only its owner may enter.
set -euo pipefail

walk_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$walk_dir/../.." && pwd)"

# The block's arguments; the block starts again inside a session of its
# screen size when it is not in one.
walk_begin() {
  if [ $# -ne 2 ]; then
    echo "usage: $(basename "$0") BUILD_DIR OUT_DIR" >&2
    exit 2
  fi
  block="$(basename "$0" .sh)"
  build="$(cd "$1" && pwd)"
  mkdir -p "$2"
  out="$(cd "$2" && pwd)/$block"
  local size="${walk_screen:-1024x768}"
  if [ "${WALK_SCREEN:-}" != "$size" ]; then
    walk_tools
    WALK_SCREEN="$size" exec "$root/scripts/xsession.sh" -s "$size" bash "$0" "$build" "$(dirname "$out")"
  fi
  rm -rf "$out"
  mkdir -p "$out"
  trap walk_exit EXIT
  walk_environment
  # A command that fails outside a check ends the block (set -e) without a
  # word of its own: the block says where it stopped.
  set -E
  trap 'echo "walk/$block: stopped at line $LINENO ($BASH_COMMAND, status $?)" >&2' ERR
}
# The tools the walk drives and reads the desktop with, installed where one
# is missing.
walk_tools() {
  local tool
  for tool in Xvfb openbox xdotool xrandr /usr/bin/import /usr/sbin/cupsd; do
    command -v "$tool" > /dev/null || bash "$root/scripts/deps.sh"
  done
}
walk_environment() {
  export QT_QPA_PLATFORM=xcb
  export HOME="$out/home"
  export XDG_CONFIG_HOME="$HOME/.config"
  mkdir -p "$XDG_CONFIG_HOME/pelmor"
  # No print scheduler of the machine's: the walk prints to PDF files, and
  # to a scheduler of its own where a block starts one.
  no_scheduler="$out/no-print-scheduler"
  export CUPS_SERVER="$no_scheduler"
  # The frame starts where the settings put it, not maximised: program bar
  # and status bar shown, its contents at (60, 40), 860 x 620, the window
  # manager's frame round them.
  settings="$XDG_CONFIG_HOME/pelmor/Pelmor.ini"
  desktop="1 0 1 0 0 60 40 860 620 0"
  printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "$desktop" > "$settings"
  pid=""
  step=0
}

# What the block does when it ends, however it ends: the commands given
# to at_exit, in their order. A block adds its own there, never by a trap
# of its own, which would take the place of these.
exit_commands=()
at_exit() { exit_commands+=("$1"); }
walk_exit() {
  local command
  for command in "${exit_commands[@]}"; do eval "$command" || true; done
}

fail() {
  echo "walk/$block: $*" >&2
  shot failed || true
  [ -n "$pid" ] && kill "$pid" 2> /dev/null
  exit 1
}
# A picture of the screen, numbered in the block's order.
shot() {
  step=$((step + 1))
  /usr/bin/import -window root "$out/$(printf %02d "$step")-$1.png"
}
# Waits (at most $2 seconds, in steps of a tenth) until the command $1 succeeds.
until_true() {
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if eval "$1"; then return 0; fi
    # Pelmor may end between the two (when its end is what is waited for).
    kill -0 "$pid" 2> /dev/null || eval "$1" || fail "Pelmor ended while waiting for: $1"
    sleep 0.1
  done
  return 1
}
# The window whose title matches $1 exactly (a regular expression), once it shows.
window_named() {
  found=""
  wanted="^($1)\$"
  until_true 'found=$(xdotool search --onlyvisible --name "$wanted" 2> /dev/null | head -n 1); [ -n "$found" ]' \
    "${2:-15}" || return 1
  echo "$found"
}
gone() { ! xdotool search --onlyvisible --name "^($1)\$" > /dev/null 2>&1; }
key() { xdotool key --clearmodifiers "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
# The clipboard's content of the type $1, as another program reads it.
clip() { xclip -o -selection clipboard -t "$1" 2> /dev/null; }
# Waits until the window $1 (its title $2) has the keyboard, and a moment
# for the dialog's own focus to follow.
active() {
  until_true "[ \"\$(xdotool getactivewindow 2> /dev/null)\" = \"$1\" ]" 5 || fail "$2 did not become active"
  sleep 0.3
}

# Starts Pelmor on the arguments; a block may start it through a command
# of its own (pelmor_through: the command and its arguments, before
# Pelmor's), which must end in an exec of Pelmor, so that the process
# started is Pelmor's. Sets pid, frame, and shown_after: the seconds from
# the start until the frame showed.
pelmor_through=()
start_pelmor() { start_program "$build/pelmor" "$@"; }
# The same with the program $1 in place of the build's pelmor.
start_program() {
  local began=$EPOCHREALTIME program="$1"
  shift
  "${pelmor_through[@]}" "$program" "$@" >> "$out/pelmor.log" 2>&1 &
  pid=$!
  frame=$(window_named "Pelmor - Corvane Executor.*" 30) || fail "the frame did not show"
  shown_after=$(awk -v a="$began" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.2f", b - a}')
  # Drawn, with an active program: the Run button shows its green; then the
  # splash (shown before the frame) goes a second after it came.
  until_true 'find_run_button' 30 || fail "no Run button ready on the program bar"
  until_true '[ "$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)" -eq 1 ]' 15 ||
    fail "the splash did not go"
}
# The block's shared folder, $shared: a fresh folder under /tmp that every
# user may enter (the block's own lies in the build), made at the first
# call and removed with everything in it when the block ends. What a block
# gives another user lies there.
shared=""
shared_folder() {
  [ -z "$shared" ] || return 0
  shared="$(mktemp -d /tmp/pelmor-walk-XXXXXX)"
  chmod 755 "$shared"
  at_exit 'rm -rf "$shared"'
}
# Starts Pelmor as another user, as start_pelmor does (through
# pelmor_through, setting pid, frame and shown_after):
#
#   start_pelmor_as UID GID[,GID...] [PELMOR'S ARGUMENTS]
#
# the user and their groups by number, the first group their own (e.g.
# `start_pelmor_as 1000 1000,100 "$shared/work/x.cvx"`). The user runs a
# copy of the build's pelmor with what it reads beside itself (Samples/,
# the help file) in $shared/pelmor-UID/, and the copies of the files the
# sanitizers' settings name; it starts in its home, $shared/home-UID/ (its
# own: HOME, its settings, runtime and temporary folders). Both are made
# at the first call for the user, the settings then a copy of the walk's
# (the frame where the walk puts it), and kept for the next: as_settings
# names the user's settings file. Pelmor's arguments must name files the
# user may reach (in $shared, never in $out): give them as full names.
start_pelmor_as() {
  local uid="$1" groups="$2"
  shift 2
  shared_folder
  local copy="$shared/pelmor-$uid" home="$shared/home-$uid" name variable value suppressions
  local pattern='(^|[:, ])suppressions=([^:, ]+)'
  as_settings="$home/.config/pelmor/Pelmor.ini"
  if [ ! -d "$copy" ]; then
    mkdir "$copy"
    for name in pelmor Samples pelmor-help.html Default.sty; do
      if [ -e "$build/$name" ]; then cp -r "$build/$name" "$copy/"; fi
    done
    mkdir -p "$home/.config/pelmor" "$home/runtime" "$home/tmp"
    cp "$settings" "$as_settings"
    chown -R "$uid:${groups%%,*}" "$home"
    chmod 700 "$home" "$home/runtime"
  fi
  local environment=(HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp")
  # The leak checker reads its suppressions as the user when it finds a leak.
  for variable in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    value="${!variable:-}"
    [[ "$value" =~ $pattern ]] || continue
    suppressions="$copy/$variable.supp"
    cp "${BASH_REMATCH[2]}" "$suppressions"
    environment+=("$variable=${value/"suppressions=${BASH_REMATCH[2]}"/suppressions=$suppressions}")
  done
  chmod -R a+rX,go-w "$copy"
  local through=("${pelmor_through[@]}")
  pelmor_through=(setpriv --reuid="$uid" --regid="${groups%%,*}" --groups="$groups" --
                  env -C "$home" "${environment[@]}" "${through[@]}")
  start_program "$copy/pelmor" "$@"
  pelmor_through=("${through[@]}")
}
# Starts Pelmor with the programs remembered at a last exit (the first
# ends up active) and the frame where the walk's settings put it.
start_with_programs() {
  local remembered="$1"
  shift
  printf '[lastfiles]\r\n[programs]\r\n%s[desktop]\r\n%s\r\n' "$remembered" "$desktop" > "$settings"
  start_pelmor "$@"
}
# Opens a pull-down menu by the keys $1 and waits until it shows: it opens
# as a window of its own. Fails with the words $2 when it does not.
open_menu() {
  local windows
  # A search that meets a window as it goes fails (pipefail) all the same.
  windows=$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l) || true
  key "$1"
  until_true '[ "$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)" -gt "$windows" ]' 5 || fail "$2"
}
stop_pelmor() {
  # Alt+F must open the File menu, the frame having the keyboard after
  # every start and every click on its title.
  open_menu alt+f "Alt+F opened no File menu"
  key x
  until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit did not end Pelmor"
  wait "$pid" || true
  pid=""
}
# The frame's rectangle as Exit stored it in the settings.
stored_desktop() { grep -a -A1 '^\[desktop\]' "$settings" | tail -n 1 | tr -d '\r'; }
# The rectangle of the stored line, X Y WIDTH HEIGHT as client_geometry
# gives it: the frame's contents without the window manager's frame.
stored_rect() { stored_desktop | awk '{print $6, $7, $8, $9}'; }
# The Run button on the bar: after a gap of 4, Open, Save and Print (25, 24,
# 24), a gap of 15, the five editing buttons (25 + 4 x 24), a gap, the four
# search buttons (25 + 3 x 24), a gap: Run is 25 wide from x = 340. Its
# height on the bar is where its triangle's green is, below the menu bar.
# Sets run_x and run_y (screen coordinates); fails while it is not drawn.
find_run_button() {
  local fx fy fw fh y
  read -r fx fy fw fh <<< "$(frame_geometry)"
  run_x=$((fx + 340 + 12))
  /usr/bin/import -window root "$out/probe.png" 2> /dev/null || return 1
  y=$(convert "$out/probe.png" -crop "1x120+$run_x+$fy" txt:- |
    awk -F'[,:() ]+' 'NR > 1 && $3 < 100 && $4 > 120 && $5 < 100 {print $2; exit}')
  rm -f "$out/probe.png"
  [ -n "$y" ] || return 1
  run_y=$((fy + y + 3))
}
# The row just below the program bar: the top of the frame's workspace.
workspace_top() {
  find_run_button || return 1
  echo $((run_y + 16))
}
# Whether the frame is maximised, as the window manager has it.
maximised() { xprop -id "$frame" _NET_WM_STATE | grep -q MAXIMIZED_HORZ; }
# A double click on the frame's title bar (the window manager's, above its
# client area), which maximises a restored frame and restores a maximised
# one.
title_double_click() {
  local x y w h l t r b
  read -r x y w h <<< "$(client_geometry)"
  read -r l t r b <<< "$(outer_rect "$frame")"
  xdotool mousemove $((x + w / 2)) $(((t + y) / 2)) click --repeat 2 --delay 80 1
}
# Saves the Draft of the active program to $1 by File > Save Draft As, the
# file dialog answered by keys.
save_draft() {
  local target="$1"
  rm -f "$target"
  key alt+f
  sleep 0.2
  key d
  window_named "Save Draft As" > /dev/null || fail "File > Save Draft As opened no dialog"
  key ctrl+a
  type_text "$target"
  key Return
  until_true '[ -s "$target" ] && gone "Save Draft As"' 10 || fail "Save Draft As wrote no $target"
}

# File > Open Input File in the active program's window, the file $1.
open_input_file() {
  key alt+f
  sleep 0.2
  key f
  window_named "Open Input File" > /dev/null || fail "File > Open Input File opened no dialog for $1"
  key ctrl+a
  type_text "$1"
  key Return
  until_true 'gone "Open Input File"' 10 || fail "Open Input File did not close for $1"
  sleep 0.5
}

# The frame's client rectangle: X Y WIDTH HEIGHT.
frame_geometry() {
  xdotool getwindowgeometry --shell "$frame" | awk -F= '{v[$1]=$2} END {print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]}'
}
# The frame's client area on the screen (or the window $1's), X Y WIDTH
# HEIGHT, as the X server has it.
client_geometry() {
  xwininfo -id "${1:-$frame}" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /Width/ {w = $2} /Height/ {h = $2} END {print x + 0, y + 0, w + 0, h + 0}'
}
# A window's rectangle with the window manager's frame: LEFT TOP RIGHT BOTTOM.
outer_rect() {
  local x y w h l r t b
  read -r x y w h <<< "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}')"
  read -r l r t b <<< "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((x + w + ${r:-0})) $((y + h + ${b:-0}))
}
# The same once the window manager has framed the window (its
# _NET_FRAME_EXTENTS are set); nothing before.
framed_rect() {
  xprop -id "$1" _NET_FRAME_EXTENTS 2> /dev/null | grep -q "= " && outer_rect "$1"
}
# Waits (at most $2 seconds, 5 unless given) until the window $1 stands
# where the window manager and Pelmor put it: framed, and its rectangle
# with the frame the same at two readings a tenth of a second apart.
steady() {
  local window="$1" was="" now=""
  until_true 'now="$(framed_rect "$window")"; [ -n "$now" ] && [ "$now" = "$was" ] || { was="$now"; false; }' \
    "${2:-5}"
}
# How many pixels of the rectangle LEFT TOP RIGHT BOTTOM the monitors of
# xrandr's list show (the walk's monitors do not overlap), and after it the
# part on each monitor that shows any, as NAME:WIDTHxHEIGHT.
monitors_show() {
  xrandr --listmonitors | awk -v l="$1" -v t="$2" -v r="$3" -v b="$4" '
    NR > 1 {
      split($3, g, /[x+]/); sub(/\/.*/, "", g[1]); sub(/\/.*/, "", g[2])
      mw = g[1]; mh = g[2]; mx = g[3]; my = g[4]
      cw = (r < mx + mw ? r : mx + mw) - (l > mx ? l : mx)
      ch = (b < my + mh ? b : my + mh) - (t > my ? t : my)
      if (cw > 0 && ch > 0) { shown += cw * ch; on = on " " $2 ":" cw "x" ch }
    }
    END {print shown + 0 on}'
}
# Checks that the frame's title bar lies on the monitors: the strip above
# its client area (xwininfo), as wide as its frame with the window
# manager's borders and as high as its title bar (_NET_FRAME_EXTENTS), lies
# more than half on the monitors of xrandr's list, however many share it
# (the walk's monitors do not overlap). Writes the figures and the pixels
# of it on each monitor to $out/title-bars.txt after the words $1.
title_on_monitor() {
  local x y w h l t r b shown parts verdict
  until_true 'xprop -id "$frame" _NET_FRAME_EXTENTS | grep -q "= "' 10 || fail "$1: the frame has no frame extents"
  read -r x y w h <<< "$(client_geometry)"
  read -r l t r b <<< "$(outer_rect "$frame")"
  read -r shown parts <<< "$(monitors_show "$l" "$t" "$r" "$y")"
  verdict="off $parts"
  if ((2 * shown > (r - l) * (y - t))); then verdict="on $parts"; fi
  echo "$1: client $x $y $w $h, frame $l $t $r $b, title bar $l $t $r $y $verdict" >> "$out/title-bars.txt"
  [ "${verdict%% *}" = on ] || fail "$1: the title bar ($l $t $r $y) lies on no monitor: $(xrandr --listmonitors | tr '\n' ' ')"
}
# Checks that the monitors of xrandr's list show the whole of the frame
# with the window manager's frame round it (xwininfo and
# _NET_FRAME_EXTENTS), and writes the figures to $out/title-bars.txt after
# the words $1.
frame_whole() {
  local l t r b shown parts
  read -r l t r b <<< "$(outer_rect "$frame")"
  read -r shown parts <<< "$(monitors_show "$l" "$t" "$r" "$b")"
  echo "$1: frame $l $t $r $b, $shown of its $(((r - l) * (b - t))) pixels on the monitors: $parts" >> "$out/title-bars.txt"
  ((shown == (r - l) * (b - t))) ||
    fail "$1: the monitors do not show the whole frame ($l $t $r $b): $(xrandr --listmonitors | tr '\n' ' ')"
}
# Drags the frame by its title bar (the window manager's, above its client
# area) so that its client area's corner goes by DX, DY, in steps as a hand
# moves; the window manager may stop it at a screen's edge.
drag_title() {
  local x y w h l t r b gx gy i
  read -r x y w h <<< "$(client_geometry)"
  read -r l t r b <<< "$(outer_rect "$frame")"
  gx=$((x + w / 2))
  gy=$(((t + y) / 2))
  xdotool mousemove "$gx" "$gy" sleep 0.2 mousedown 1 sleep 0.2
  for i in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove $((gx + $1 * i / 10)) $((gy + $2 * i / 10)) sleep 0.05
  done
  xdotool sleep 0.2 mouseup 1
}
# The screen as a text of pixels "x y r g b" of a rectangle (x y w h).
pixels() {
  /usr/bin/import -window root "$out/probe.png" 2> /dev/null || return 1
  convert "$out/probe.png" -crop "$3x$4+$1+$2" +repage txt:- |
    awk -F'[,:() ]+' -v x0="$1" -v y0="$2" 'NR > 1 {print $1 + x0, $2 + y0, $3, $4, $5}'
}
# The pixels of the colour $1 (red: a stop box's icon; yellow: a warning
# box's; an information box's is blue) in the left part of the box $2,
# where its icon is. (The box's text cannot be read from outside: Qt
# copies it to the clipboard on Windows only.)
icon_pixels() {
  local l t r b test
  case "$1" in
    red) test='$3 > 180 && $4 < 90 && $5 < 90' ;;
    yellow) test='$3 > 180 && $4 > 130 && $5 < 90' ;;
    *) fail "icon_pixels: no colour $1" ;;
  esac
  read -r l t r b <<< "$(outer_rect "$2")"
  /usr/bin/import -window root "$out/probe.png"
  convert "$out/probe.png" -crop "60x$((b - t))+$l+$t" +repage txt:- |
    awk -F'[(),]+' "NR > 1 && $test {n++} END {print n + 0}"
  rm -f "$out/probe.png"
}
red_icon_pixels() { icon_pixels red "$1"; }
warning_icon_pixels() { icon_pixels yellow "$1"; }

# The block's last word: where its pictures are.
walk_end() { echo "walk/$block: went through; its pictures are in $out"; }
