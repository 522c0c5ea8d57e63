#!/usr/bin/env bash
# A walk through the real Pelmor as a person takes it, on a desktop of its
# own (scripts/xsession.sh: Xvfb with openbox), driven by xdotool with keys
# and clicks. Each step leaves a numbered PNG of the screen for a person to
# look at, and the walk checks what it can from outside:
#
#   1. Pelmor starts on the example; a click on the program bar's Run button
#      (placed by the bar's layout) runs it, and the Draft's text arrives
#      (saved through Save Draft As, the file dialog answered by keys, and
#      read back);
#   2. Ctrl+P opens the Print dialog, its Setup... button (Alt+S) the Print
#      Setup dialog; Save Draft As into a folder that is not there brings a
#      message box with the system's reason on its second line; each is a
#      dialog of its owner to the window manager (transient for it, typed
#      as a dialog, of a fixed size, neither minimised nor maximised:
#      xprop), and comes back when the window manager minimises it;
#   3. Select All and Copy in the Draft put its text on the clipboard, read
#      by xclip as UTF-8 with LF line ends;
#   4. Ctrl+F opens the Find dialog;
#   5. a small program opened through Ctrl+O asks for a value in its input
#      dialog, which shows the prompt and takes the answer; a recursion that
#      never ends, opened the same way, ends with the memory error's box
#      twice in a row (run by F9 each time), the window staying, and
#      Pelmor's memory is what it was before the runs (a sanitizer build's
#      heap keeps freed memory: there the figures are only written down);
#   6. after Exit and a restart the frame comes back where it was left;
#   7. on a desktop of two monitors (one screen 2560 wide split by xrandr,
#      where xrandr is there), the frame maximised on the first and moved
#      to the second by the window manager comes back maximised on the
#      second after Exit and a start, and restored, it stands there;
#   8. four files that fail to open through Ctrl+O (a picture renamed
#      .cvx, an empty file, a text file, a cut program) each show their
#      box and stay off the File menu's recent files, which keep the
#      programs opened before; a listed program deleted meanwhile, chosen
#      from the menu by its number, shows its box and leaves the list.
#
#   walk.sh BUILD_DIR OUT_DIR
#
# BUILD_DIR holds pelmor, cvasm and Samples/; the PNGs and the walk's files
# go to OUT_DIR (emptied first). Every wait is for a condition, bounded; the
# walk fails (status 1) at the first check that does not hold, and says which.
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: walk.sh BUILD_DIR OUT_DIR" >&2
  exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
mkdir -p "$2"
out="$(cd "$2" && pwd)"
rm -rf "${out:?}"/*

if [ -z "${WALK_INSIDE:-}" ]; then
  for tool in Xvfb openbox xdotool xrandr /usr/bin/import /usr/sbin/cupsd; do
    command -v "$tool" > /dev/null || bash "$root/scripts/deps.sh"
  done
  export WALK_INSIDE=1
  exec "$root/scripts/xsession.sh" -s 1024x768 "$0" "$build" "$out"
fi

# --- inside the session ---------------------------------------------------------------
export QT_QPA_PLATFORM=xcb
export HOME="$out/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME/pelmor"
# No print scheduler of the machine's: the walk prints to PDF files, and to
# a scheduler of its own where it starts one.
no_scheduler="$out/no-print-scheduler"
export CUPS_SERVER="$no_scheduler"
# The recursion copies of a run get 128 MiB (below the default) unless the
# caller says otherwise, so that the runaway recursion of step 5 ends soon
# in a sanitizer build too.
export PELMOR_RECURSION_BUDGET="${PELMOR_RECURSION_BUDGET:-$((128 << 20))}"
# The frame starts where the settings put it, not maximised: program bar
# and status bar shown, at (60, 40), 860 x 620 with its frame.
settings="$XDG_CONFIG_HOME/pelmor/Pelmor.ini"
desktop="1 0 1 0 0 60 40 860 620 0"
printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "$desktop" > "$settings"

pid=""
step=0
fail() {
  echo "walk.sh: $*" >&2
  shot failed || true
  [ -n "$pid" ] && kill "$pid" 2> /dev/null
  exit 1
}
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

start_pelmor() {
  "$build/pelmor" "$@" >> "$out/pelmor.log" 2>&1 &
  pid=$!
  frame=$(window_named "Pelmor - Corvane Executor.*" 30) || fail "the frame did not show"
  # Drawn, with an active program: the Run button shows its green; then the
  # splash (shown before the frame) goes a second after it came.
  until_true 'find_run_button' 30 || fail "no Run button ready on the program bar"
  until_true '[ "$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)" -eq 1 ]' 15 ||
    fail "the splash did not go"
}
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
# The frame's client rectangle: X Y WIDTH HEIGHT.
frame_geometry() {
  xdotool getwindowgeometry --shell "$frame" | awk -F= '{v[$1]=$2} END {print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"]}'
}
stop_pelmor() {
  key alt+f
  sleep 0.2
  key x
  until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit did not end Pelmor"
  wait "$pid" || true
  pid=""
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

# 1. The example, run by a click on the bar's Run button.
start_pelmor "$build/Samples/hello.cvx"
shot start
xdotool mousemove "$run_x" "$run_y" click 1
# A moment for the first rows to show in the picture (the run's end is
# waited for below).
sleep 0.8
shot running
# The run is over when the Run button is up again, green.
until_true 'find_run_button' 30 || fail "the example's run did not end"
save_draft "$out/hello.drf"
grep -aq "n^2" "$out/hello.drf" && grep -aq "144" "$out/hello.drf" ||
  fail "the Draft saved after the run lacks the example's table"

# 2. The Print dialog, Print Setup and a message box: dialogs of the frame.
# Checks with xprop that the window $1 (titled $2) is transient for the
# window $3 that opened it, typed as a dialog, and asks for neither
# minimising nor maximising (the functions and decorations of
# _MOTIF_WM_HINTS, when given); its size is fixed (WM_NORMAL_HINTS), so
# that the window manager lets it be neither maximised nor resized.
check_dialog() {
  local props flags functions decorations
  props=$(xprop -id "$1" WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _MOTIF_WM_HINTS WM_NORMAL_HINTS _NET_WM_ALLOWED_ACTIONS) ||
    fail "xprop could not read $2"
  echo "$2: $props" >> "$out/dialogs.txt"
  [ "$(printf '%d' "$(echo "$props" | sed -n 's/^WM_TRANSIENT_FOR.*window id # \(0x[0-9a-f]*\).*/\1/p')")" = "$3" ] ||
    fail "$2 is not transient for the window that opened it: $props"
  echo "$props" | grep -q '^_NET_WM_WINDOW_TYPE.*= _NET_WM_WINDOW_TYPE_DIALOG' || fail "$2 is not typed as a dialog: $props"
  read -r flags functions decorations <<< "$(echo "$props" | sed -n 's/^_MOTIF_WM_HINTS.*= *//p' | tr -d ',' | awk '{print $1, $2, $3}')"
  if [ -n "$flags" ] && (( flags & 1 )); then
    (( functions & 1 )) && fail "$2 lets the window manager do everything: $props"
    (( functions & 0x18 )) && fail "$2 can be minimised or maximised: $props"
  fi
  if [ -n "$flags" ] && (( flags & 2 )); then
    (( decorations & 1 )) && fail "$2 asks for every decoration: $props"
    (( decorations & 0x60 )) && fail "$2 asks for minimise or maximise buttons: $props"
  fi
  local least most
  least=$(echo "$props" | sed -n 's/.*program specified minimum size: //p')
  most=$(echo "$props" | sed -n 's/.*program specified maximum size: //p')
  [ -n "$least" ] && [ "$least" = "$most" ] || fail "$2 can be resized: $props"
  # What the window manager then allows (openbox still draws its buttons).
  echo "$props" | grep -q '_NET_WM_ACTION_MAXIMIZE\|_NET_WM_ACTION_RESIZE' &&
    fail "the window manager lets $2 be maximised or resized: $props"
  # Openbox minimises a dialog all the same: it comes back at once.
  shown_again="$1"
  xdotool windowminimize "$shown_again"
  sleep 0.3
  until_true '! xprop -id "$shown_again" _NET_WM_STATE | grep -q HIDDEN && xwininfo -id "$shown_again" | grep -q IsViewable' 5 ||
    fail "$2 stayed minimised"
  return 0
}
key ctrl+p
print=$(window_named "Print Document|Print Editor's Content") || fail "Ctrl+P opened no Print dialog"
shot print
check_dialog "$print" "the Print dialog" "$frame"
key alt+s
setup=$(window_named "Print Setup") || fail "Alt+S in the Print dialog opened no Print Setup"
shot print-setup
check_dialog "$setup" "Print Setup" "$print"
key Escape
until_true 'gone "Print Setup"' 5 || fail "Escape did not close Print Setup"
key Escape
until_true 'gone "Print Document|Print Editor.s Content"' 5 || fail "Escape did not close the Print dialog"
key alt+f
sleep 0.2
key d
window_named "Save Draft As" > /dev/null || fail "File > Save Draft As opened no dialog"
key ctrl+a
type_text "$out/gone/x.drf"
key Return
box=$(window_named "Draft") || fail "saving into a missing folder showed no message box"
shot message-box
check_dialog "$box" "the message box" "$frame"
key Return
until_true 'gone Draft' 5 || fail "Enter did not close the message box"

# 3. The Draft's text through the clipboard, as another program reads it.
key ctrl+a
key ctrl+c
clip() { xclip -o -selection clipboard -t "$1" 2> /dev/null; }
until_true 'clip UTF8_STRING | grep -q "n^2"' 10 || fail "Copy put no Draft text on the clipboard"
shot copy
clip UTF8_STRING > "$out/clipboard.txt"
clip 'text/plain;charset=utf-8' | cmp -s - "$out/clipboard.txt" || fail "the clipboard's UTF-8 plain text differs"
grep -q $'\r' "$out/clipboard.txt" && fail "the copied text ends its lines in CR LF"
grep -q "144" "$out/clipboard.txt" || fail "the copied text lacks the example's table"

# 4. Find on Ctrl+F.
key ctrl+f
window_named "Find" > /dev/null || fail "Ctrl+F opened no Find dialog"
shot find
key Escape
until_true 'gone Find' 5 || fail "Escape did not close the Find dialog"

# 5. A program that asks for a value, opened through Ctrl+O and run by F9.
cat > "$out/ask.lst" << 'EOF'
program
  global prompt string const = "Value of x"
  proc MAIN main
    var x real
    STATEMENT_LINE 0
    PUSH_GLOBAL prompt
    PUSH_VAR x
    INPUT_DIALOG 1
    STATEMENT_LINE 1
    PUSH_VAR x
    PRINT_LINE 1
    STATEMENT_LINE 2
    END_BODY
  endproc
end
EOF
"$build/cvasm" "$out/ask.lst" "$out/ask.cvx" || fail "cvasm could not assemble the walk's program"
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog"
key ctrl+a
type_text "$out/ask.cvx"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
# The new window is made active by events of its own: on a busy machine an
# F9 sent at once can reach the frame before it, and is then given again.
asked=""
for try in 1 2 3; do
  key F9
  if window_named "Value of x" 8 > /dev/null; then asked=yes; break; fi
done
[ -n "$asked" ] || fail "the input dialog did not show its prompt as its caption"
shot input
key ctrl+a
type_text "4242"
key Return
until_true 'gone "Value of x"' 10 || fail "the input dialog did not take the answer"
until_true 'find_run_button' 20 || fail "the program did not end after its answer"
save_draft "$out/ask.drf"
grep -aq "4242" "$out/ask.drf" || fail "the answer did not reach the program's Draft"

# The runaway recursion: f(n) = f(n - 2) + 3 until n < 1, called with 1e100.
cat > "$out/runaway.lst" << 'EOF'
program
  global one real const = 1
  global two real const = 2
  global three real const = 3
  global huge real const = 1e100
  proc MAIN main
    var r real
    STATEMENT_LINE 0
    PUSH_GLOBAL huge
    CALL f
    ASSIGN r
    STATEMENT_LINE 1
    END_BODY
  endproc
  proc f args=1 types=real,real
    var f real
    param n
    BIND_ARGS 1
    STATEMENT_LINE 10
    PUSH_VAR n
    PUSH_GLOBAL one
    CMP_GE
    JUMP_IF_TRUE deeper
    PUSH_GLOBAL huge
    RETURN_VALUE
deeper:
    STATEMENT_LINE 11
    PUSH_VAR n
    PUSH_GLOBAL two
    SUB
    CALL f
    PUSH_GLOBAL three
    ADD
    RETURN_VALUE
  endproc
end
EOF
"$build/cvasm" "$out/runaway.lst" "$out/runaway.cvx" || fail "cvasm could not assemble the runaway recursion"
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog"
key ctrl+a
type_text "$out/runaway.cvx"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
until_true 'find_run_button' 20 || fail "the runaway recursion's window shows no Run button"
resident() { awk '/^VmRSS:/ {print $2}' "/proc/$pid/status"; }
sleep 1
rss_before=$(resident)
for turn in 1 2; do
  box=""
  for try in 1 2 3; do
    key F9
    if box=$(window_named "Pelmor" 60); then break; fi
  done
  [ -n "$box" ] || fail "the runaway recursion ended with no error box (run $turn)"
  shot "runaway-$turn"
  rss_box=$(resident)
  key Return
  until_true 'gone Pelmor' 10 || fail "Enter did not close the error box (run $turn)"
  until_true 'find_run_button' 20 || fail "Run is not ready again after the error box (run $turn)"
  rss_after=$(resident)
  echo "runaway run $turn: VmRSS before $rss_before kB, with the box $rss_box kB, after $rss_after kB" >> "$out/memory.txt"
done
shot runaway-over
if ! ldd "$build/pelmor" 2> /dev/null | grep libasan > /dev/null && [ "$rss_after" -gt $((rss_before + 16 * 1024)) ]; then
  fail "after the runaway recursions Pelmor holds $rss_after kB, before them $rss_before kB"
fi

# 6. Exit, restart: the frame is where it was.
before="$(frame_geometry)"
stop_pelmor
stored_desktop() { grep -a -A1 '^\[desktop\]' "$settings" | tail -n 1 | tr -d '\r'; }
[ "$(stored_desktop)" = "$desktop" ] || fail "Exit stored another frame: $(stored_desktop)"
start_pelmor
shot restart
after="$(frame_geometry)"
[ "$before" = "$after" ] || fail "the frame came back at $after, not $before"
stop_pelmor
[ "$(stored_desktop)" = "$desktop" ] || fail "the second Exit stored another frame: $(stored_desktop)"

# 7. Two monitors side by side, 1280 x 1024 each, on a desktop of their own
# (the walk's screen is too small to split): the frame maximised on the
# first is moved to the second as a window manager's "move to monitor"
# does (openbox moves a maximised window so and keeps it maximised); after
# Exit and a start it is maximised on the second again, and restored it
# stands at the place it had on the first, on the second. Runs in the
# nested session with the walk's helpers.
two_monitors() {
  xrandr --setmonitor walk-first 1280/338x1024/270+0+0 screen > /dev/null &&
    xrandr --setmonitor walk-second 1280/338x1024/270+1280+0 none > /dev/null ||
    fail "xrandr could not split the screen into two monitors"
  xrandr --listmonitors > "$out/monitors.txt"
  printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "1 0 1 0 1 60 40 860 620 0" > "$settings"
  start_pelmor "$build/Samples/hello.cvx"
  local x y w h before after
  read -r x y w h <<< "$(frame_geometry)"
  (( x < 1280 && x + w <= 1280 && w > 1000 )) || fail "the frame is not maximised on the first monitor: $x $y $w $h"
  shot monitors-first
  xdotool windowmove "$frame" 1400 50
  until_true 'read -r x y w h <<< "$(frame_geometry)"; (( x >= 1280 && w > 1000 ))' 10 ||
    fail "the window manager did not move the frame to the second monitor: $(frame_geometry)"
  shot monitors-moved
  before="$(frame_geometry)"
  stop_pelmor
  echo "frame maximised on the second monitor at $before; stored: $(stored_desktop)" >> "$out/monitors.txt"
  [ "$(stored_desktop)" = "1 0 1 0 1 1340 40 860 620 0" ] ||
    fail "Exit stored no rectangle on the second monitor: $(stored_desktop)"
  start_pelmor
  shot monitors-restart
  after="$(frame_geometry)"
  [ "$before" = "$after" ] || fail "the frame came back at $after, not maximised on the second monitor at $before"
  xprop -id "$frame" _NET_WM_STATE | grep -q MAXIMIZED_HORZ || fail "the frame came back not maximised"
  # A double click on its title (openbox's, at the monitor's top) restores it.
  xdotool mousemove $((x + w / 2)) 8 click --repeat 2 --delay 80 1
  until_true 'read -r x y w h <<< "$(frame_geometry)"; (( w < 1000 ))' 10 || fail "the frame was not restored"
  sleep 0.3
  shot monitors-restored
  read -r x y w h <<< "$(frame_geometry)"
  echo "restored at $x $y $w $h" >> "$out/monitors.txt"
  # Its place: 1340, 40 with the window manager's frame.
  (( x >= 1330 && x <= 1350 && y <= 80 && w == 860 && h == 620 )) ||
    fail "the restored frame is not at its place on the second monitor: $x $y $w $h"
  stop_pelmor
  echo "$step" > "$out/monitors-step"
}
if command -v xrandr > /dev/null; then
  export -f two_monitors fail shot until_true window_named gone key start_pelmor find_run_button frame_geometry \
    stop_pelmor stored_desktop
  export out build settings step
  "$root/scripts/xsession.sh" -s 2560x1024 bash -c two_monitors || fail "the walk on two monitors failed"
  step=$(cat "$out/monitors-step")
else
  echo "walk.sh: no xrandr here: the walk on two monitors is left out" >&2
fi

# 8. The recent files: only files that opened, and a listed one that no
# longer opens leaves them when chosen.
recent_list() { awk '/^\[/ {on = ($0 ~ /^\[lastfiles\]/); next} on && NF' "$settings" | tr -d '\r'; }
recent_files() {
  local rf="$out/recent" name number
  mkdir -p "$rf"
  cp "$build/Samples/hello.cvx" "$rf/first.cvx"
  cp "$build/Samples/hello.cvx" "$rf/second.cvx"
  cp "$out/01-start.png" "$rf/picture.cvx"
  : > "$rf/empty.cvx"
  printf 'x = 1\r\nprint x\r\n' > "$rf/notes.cvx"
  head -c 700 "$build/Samples/hello.cvx" > "$rf/cut.cvx"
  printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "$desktop" > "$settings"
  start_pelmor "$rf/first.cvx"
  for name in second picture empty notes cut; do
    # A window just opened takes the keys a moment later: Ctrl+O is given
    # again when the first reached nothing.
    opened=""
    for try in 1 2 3; do
      key ctrl+o
      if window_named "Open" 5 > /dev/null; then opened=yes; break; fi
    done
    [ -n "$opened" ] || fail "Ctrl+O opened no Open dialog ($name)"
    key ctrl+a
    type_text "$rf/$name.cvx"
    key Return
    until_true 'gone Open' 10 || fail "the Open dialog did not close ($name)"
    [ "$name" = second ] && continue
    window_named "Pelmor" 10 > /dev/null || fail "$name.cvx opened with no box"
    shot "recent-$name"
    key Return
    until_true 'gone Pelmor' 5 || fail "Enter did not close the box of $name.cvx"
    # The Open dialog comes back with the name that failed.
    window_named "Open" > /dev/null || fail "the Open dialog did not come back after $name.cvx"
    key Escape
    until_true 'gone Open' 5 || fail "Escape did not close the Open dialog"
  done
  key alt+f
  sleep 0.5
  shot recent-menu
  key Escape
  stop_pelmor
  recent_list > "$out/recent.txt"
  for name in first second; do
    grep -qx "$rf/$name.cvx" "$out/recent.txt" || fail "the recent files lost $name.cvx: $(tr '\n' ' ' < "$out/recent.txt")"
  done
  for name in picture empty notes cut; do
    grep -q "/$name.cvx" "$out/recent.txt" && fail "$name.cvx, which did not open, is on the recent files"
  done
  # The second program deleted: at the next start it is passed over
  # quietly; chosen from the File menu by its number, it says why and
  # leaves the list.
  rm "$rf/second.cvx"
  start_pelmor
  # first.cvx, reopened at the start, came to the front of the list.
  number=$(grep -vx "$rf/first.cvx" "$out/recent.txt" | grep -nx "$rf/second.cvx" | cut -d: -f1)
  number=$((number + 1))
  sleep 1
  key alt+f
  sleep 0.5
  key "$number"
  window_named "Pelmor" 10 > /dev/null || fail "the deleted program chosen from the recent files showed no box"
  shot recent-gone
  key Return
  until_true 'gone Pelmor' 5 || fail "Enter did not close the box of the deleted program"
  key alt+f
  sleep 0.5
  shot recent-menu-after
  key Escape
  stop_pelmor
  recent_list > "$out/recent-after.txt"
  grep -q "/second.cvx" "$out/recent-after.txt" && fail "the deleted program stayed on the recent files"
  grep -qx "$rf/first.cvx" "$out/recent-after.txt" || fail "the recent files lost first.cvx with the deleted one"
  return 0
}
recent_files
# --- Dialogs and boxes
# The dialogs and boxes of a program window in a maximised frame: Print
# Setup from the Report's Print dialog turning the page on the screen, the
# editor's Print dialog and Setup's key, Replace with Verify Before Replace
# and its confirmation at the frame's bottom, a long input prompt, a PDF
# that cannot be written; then a start-up whose command line names a file
# that is not there, beside a remembered program. Its own settings: the
# frame maximised, nothing remembered.
printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "1 0 1 0 1 60 40 860 620 0" > "$settings"
printf 'alpha 1\r\nalpha 2\r\nalpha 3\r\nalpha 4\r\nalpha 5\r\n' > "$out/alpha.txt"
# The Report: the empty body (88 bytes, tools/README.md) with its paper
# from the printer (flags 0x2800).
empty_report=0b00280200020066666666666629400000000000406a4000000000009072400000000000c03f40
empty_report+=66666666666639400000000000c03f40666666666666394066666666666629406666666666662940010000020000030000
cat > "$out/boxes.lst" << LISTING
reportbody $empty_report
program
  global short string const = "Value of x"
  global long string const = "Please enter the initial temperature of the sample in degrees Celsius, as read on the thermometer at the start of the measurement, before the heating step begins"
  proc MAIN main
    var x real
    var t real
    STATEMENT_LINE 0
    PUSH_GLOBAL short
    PUSH_VAR x
    INPUT_DIALOG 1
    STATEMENT_LINE 1
    PUSH_GLOBAL long
    PUSH_VAR t
    INPUT_DIALOG 1
    STATEMENT_LINE 2
    PUSH_VAR x
    PUSH_VAR t
    PRINT_LINE 2
    STATEMENT_LINE 3
    END_BODY
  endproc
end
LISTING
"$build/cvasm" "$out/boxes.lst" "$out/boxes.cvx" || fail "cvasm could not assemble the boxes' program"
# A window's rectangle with the window manager's frame: LEFT TOP RIGHT BOTTOM.
outer_rect() {
  local x y w h l r t b
  read -r x y w h <<< "$(xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
    /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}')"
  read -r l r t b <<< "$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
  echo $((x - ${l:-0})) $((y - ${t:-0})) $((x + w + ${r:-0})) $((y + h + ${b:-0}))
}
# The longest run of dark pixels along a row of the screen's rectangle
# X Y WIDTH HEIGHT (a selection is a dark band; text has no run that long).
longest_dark_run() {
  /usr/bin/import -window root "$out/probe.png"
  convert "$out/probe.png" -crop "$3x$4+$1+$2" +repage -colorspace gray -threshold 40% txt:- |
    awk -F'[,: ]+' 'NR > 1 { dark = $0 ~ /#000000/; run = dark ? (($2 == row && $1 == last + 1) ? run + 1 : 1) : 0;
      row = $2; last = $1; if (run > most) most = run } END { print most + 0 }'
  rm -f "$out/probe.png"
}
# The red pixels in the left part of the box $1, where its icon is: a stop
# box's icon is red, an information box's blue. (The box's text cannot be
# read from outside: Qt copies it to the clipboard on Windows only.)
red_icon_pixels() {
  local l t r b
  read -r l t r b <<< "$(outer_rect "$1")"
  /usr/bin/import -window root "$out/probe.png"
  convert "$out/probe.png" -crop "60x$((b - t))+$l+$t" +repage txt:- |
    awk -F'[(),]+' 'NR > 1 && $3 > 180 && $4 < 90 && $5 < 90 {n++} END {print n + 0}'
  rm -f "$out/probe.png"
}
# Waits until the window $1 (its title $2) has the keyboard, and a moment
# for the dialog's own focus to follow.
active() {
  until_true "[ \"\$(xdotool getactivewindow 2> /dev/null)\" = \"$1\" ]" 5 || fail "$2 did not become active"
  sleep 0.3
}
start_pelmor "$out/boxes.cvx"
read -r screen_w screen_h <<< "$(xwininfo -root | awk -F: '/^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print w, h}')"
read -r fl ft fr fb <<< "$(outer_rect "$frame")"
echo "screen $screen_w x $screen_h, frame $fl $ft $fr $fb" > "$out/boxes.txt"

# Setup from the Report's Print dialog: Landscape reaches the page on the
# screen (its right edge, in the pane's right part in portrait, goes past
# the pane) as soon as Print Setup closes, while the Print dialog is still
# open, as the Printer Setup command's does.
page_edge() { [ "$(longest_dark_run $((fl + 660)) $((fb - 150)) 280 1)" -gt 0 ]; }
shot report-portrait
page_edge || fail "the Report's page shows no right edge in portrait"
key ctrl+p
print=$(window_named "Print Document") || fail "Ctrl+P in the Report opened no Print dialog"
active "$print" "the Print dialog"
key alt+s
setup=$(window_named "Print Setup" 5) || fail "Alt+S in the document's Print dialog opened no Print Setup"
active "$setup" "Print Setup"
# A button's key clicks it a tenth of a second later, as Qt animates it.
key alt+l
sleep 0.3
key Return
until_true 'gone "Print Setup"' 5 || fail "OK did not close Print Setup"
until_true '! page_edge' 5 || fail "the Report's page on the screen did not turn with the printer's"
shot report-landscape
key Escape
until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"

# The input file, through File > Open Input File.
key alt+f
sleep 0.2
key f
window_named "Open Input File" > /dev/null || fail "File > Open Input File opened no dialog"
# A moment for the folder's listing: its size and date columns as wide as
# their texts, for a person to look at.
sleep 1
shot open-columns
key ctrl+a
type_text "$out/alpha.txt"
key Return
until_true 'gone "Open Input File"' 10 || fail "Open Input File did not close"
sleep 0.5

# The editor's Print dialog: Alt+T is Setup's key (Alt+S is Selection's).
key ctrl+p
print=$(window_named "Print Editor's Content") || fail "Ctrl+P in the input file opened no Print dialog"
active "$print" "the editor's Print dialog"
key alt+t
window_named "Print Setup" 5 > /dev/null || fail "Alt+T in the editor's Print dialog opened no Print Setup"
shot editor-print-setup
key Escape
until_true 'gone "Print Setup"' 5 || fail "Escape did not close Print Setup"
key Escape
until_true 'gone "Print Editor.s Content"' 5 || fail "Escape did not close the Print dialog"

# Replace with Verify Before Replace, from the dialog: the confirmation
# shows the first match selected, its bottom 4 pixels above the frame's and
# centred across it; Yes replaces the match. Then Replace All: Yes, No, Stop.
key ctrl+Home
key ctrl+h
window_named "Replace" > /dev/null || fail "Ctrl+H opened no Replace dialog"
key ctrl+a
type_text "alpha"
key Tab
key ctrl+a
type_text "OMEGA"
shot replace
key alt+r
confirm=$(window_named "Replace this occurrence\?") || fail "Replace with Verify showed no confirmation"
active "$confirm" "the confirmation"
shot confirm
read -r cl ct cr cb <<< "$(outer_rect "$confirm")"
echo "confirmation $cl $ct $cr $cb" >> "$out/boxes.txt"
(( cb == fb - 4 )) || fail "the confirmation's bottom is at $cb, not 4 pixels above the frame's ($fb)"
(( ct >= 0 && cb <= screen_h )) || fail "the confirmation reaches past the screen: $ct..$cb"
(( (cl + cr) / 2 - (fl + fr) / 2 <= 1 && (fl + fr) / 2 - (cl + cr) / 2 <= 1 )) ||
  fail "the confirmation ($cl..$cr) is not centred across the frame ($fl..$fr)"
selected=$(longest_dark_run $((fl + 5)) $((ft + 113)) 295 80)
(( selected >= 30 )) || fail "the match asked about is not shown selected (longest dark run $selected)"
key alt+y
until_true 'gone "Replace this occurrence\?|Replacing"' 5 || fail "Yes did not end the single replacement"
key ctrl+h
window_named "Replace" > /dev/null || fail "Ctrl+H opened no Replace dialog again"
key alt+a
confirm=$(window_named "Replace this occurrence\?") || fail "Replace All with Verify showed no confirmation"
active "$confirm" "the confirmation"
key alt+y
sleep 0.5
key alt+n
sleep 0.5
shot confirm-all
key alt+s
until_true 'gone "Replace this occurrence\?|Replacing"' 5 || fail "Stop did not end the confirmation"
key ctrl+a
key ctrl+c
until_true 'xclip -o -selection clipboard 2> /dev/null | grep -q "5"' 5 || fail "Copy put no input text on the clipboard"
replaced=$(xclip -o -selection clipboard | tr -d '\r' | tr '\n' '|')
[ "$replaced" = "OMEGA 1|OMEGA 2|alpha 3|alpha 4|alpha 5|" ] ||
  fail "Replace with Verify left the input text as: $replaced"

# A long prompt wraps in its input dialog, which grows to show all of it
# (a line more, at least, than a short prompt's) and stays on the screen.
# (F9 again when the window's own events came after the first one.)
asked=""
for try in 1 2 3; do
  key F9
  if short=$(window_named "Value of x" 8); then asked=yes; break; fi
done
[ -n "$asked" ] || fail "F9 brought no input dialog"
read -r sl st sr sb <<< "$(outer_rect "$short")"
key Return
long=$(window_named "Please enter the initial temperature.*") || fail "the second input dialog did not show"
sleep 0.3
shot long-prompt
read -r ll lt lr lb <<< "$(outer_rect "$long")"
echo "short prompt $sl $st $sr $sb, long prompt $ll $lt $lr $lb" >> "$out/boxes.txt"
(( lb - lt >= sb - st + 20 )) ||
  fail "the long prompt's dialog ($((lb - lt)) high) shows no more lines than the short one's ($((sb - st)))"
(( lt >= 0 && lb <= screen_h )) || fail "the long prompt's dialog reaches past the screen: $lt..$lb"
key Return
until_true 'find_run_button' 20 || fail "the program did not end after its answers"

# Printing the Draft to a PDF in a folder it cannot write to: a stop box (a
# red icon), as a failed save gives. (A folder without write permission
# binds no superuser: a missing one then.)
locked="$out/locked"
mkdir -p "$locked"
chmod a-w "$locked"
if touch "$locked/probe" 2> /dev/null; then
  rm -f "$locked/probe"
  locked="$out/missing"
fi
key ctrl+p
print=$(window_named "Print Document") || fail "Ctrl+P in the Draft opened no Print dialog"
active "$print" "the Print dialog"
key Return
window_named "Print to File" > /dev/null || fail "OK in the Print dialog asked for no PDF file"
key ctrl+a
type_text "$locked/boxes.pdf"
key Return
refused=$(window_named "Print") || fail "printing into $locked showed no box"
sleep 0.3
shot print-refused
red=$(red_icon_pixels "$refused")
echo "the PDF's box: $red red pixels by its icon" >> "$out/boxes.txt"
(( red >= 50 )) || fail "the box for the PDF that was not written is no stop box ($red red pixels by its icon)"
[ -e "$locked/boxes.pdf" ] && fail "a PDF was written into $locked"
key Return
until_true 'gone Print' 5 || fail "Enter did not close the box"
chmod u+w "$out/locked"

# Exit remembers the program; the changed input file is not saved.
key alt+f
sleep 0.2
key x
window_named "Exit" 10 > /dev/null || fail "Exit did not ask about the changed input file"
key n
until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit did not end Pelmor"
wait "$pid" || true
pid=""
grep -aq "boxes.cvx" "$settings" || fail "Exit remembered no program"

# A start-up with the remembered program and a command line naming a file
# that is not there, the frame maximised from a small rectangle in the
# screen's corner: the box stands centred on the maximised frame.
sed -i "s/^1 0 1 0 1 .*/1 0 1 0 1 0 0 640 480 0\r/" "$settings"
"$build/pelmor" "$out/missing.cvx" >> "$out/pelmor.log" 2>&1 &
pid=$!
box=$(window_named "Pelmor" 30) || fail "a missing file on the command line showed no box"
frame=$(window_named "Pelmor - Corvane Executor.*" 30) || fail "the frame did not show"
sleep 0.5
shot missing-file
read -r bl bt br bb <<< "$(outer_rect "$box")"
read -r fl ft fr fb <<< "$(outer_rect "$frame")"
echo "missing file's box $bl $bt $br $bb, frame $fl $ft $fr $fb" >> "$out/boxes.txt"
(( (bl + br) / 2 - (fl + fr) / 2 <= 2 && (fl + fr) / 2 - (bl + br) / 2 <= 2 &&
   (bt + bb) / 2 - (ft + fb) / 2 <= 2 && (ft + fb) / 2 - (bt + bb) / 2 <= 2 )) ||
  fail "the box ($bl $bt $br $bb) is not centred on the frame ($fl $ft $fr $fb)"
key Return
until_true 'gone Pelmor' 5 || fail "Enter did not close the box"
stop_pelmor

# --- Program windows ----------------------------------------------------------------------
# Program windows as a person meets them, in a Pelmor of their own (three
# copies of the example, and a program that prints pages):
#   a. a small window maximised shows its page's frame whole (no strip left
#      unpainted); Ctrl+F4, then File > Close, each leave the next window
#      maximised (the frame's title names the maximised window);
#   b. after Minimize All a window picked from the Window menu comes back
#      from its icon, and maximised when picked beside a maximised one; in
#      a frame wider than the page, the window maximised beside icons
#      covers them whole (its pane paints what its scroll bar left);
#   c. a frame shrunk below its windows shows scroll bars to reach them;
#      Cascade fits them in again and a new window opens inside;
#   d. with remembered programs and a missing file on the command line, the
#      bar offers Run, Pause and Stop as the Run menu does;
#   e. while a program prints into the Draft in front and the focus is
#      elsewhere (the desktop), the status bar's page count follows the
#      Draft; after Pause, with the focus on the frame's empty workspace,
#      the Edit menu offers nothing the bar does not (Undo greyed);
#   f. the example's Draft after Ctrl+A, Ctrl+Home shows what it showed
#      before: no paragraph marks with special characters off;
#   g. the whole-page view fits its page again when its window is
#      maximised, and again when the margins view makes the page taller.
pw="$out/windows"
mkdir -p "$pw"
for name in a b c; do cp "$build/Samples/hello.cvx" "$pw/$name.cvx"; done
sed -e 's/rows real const = 12/rows real const = 1000/' -e 's/pause real const = 0.25/pause real const = 0.03/' \
  "$root/examples/hello.lst" > "$pw/pages.lst"
"$build/cvasm" "$pw/pages.lst" "$pw/pages.cvx" || fail "cvasm could not assemble the pages program"
# Starts Pelmor with the programs remembered at a last exit (the first
# ends up active) and the frame where the walk's settings put it.
start_with_programs() {
  local remembered="$1"
  shift
  printf '[lastfiles]\r\n[programs]\r\n%s[desktop]\r\n%s\r\n' "$remembered" "$desktop" > "$settings"
  start_pelmor "$@"
}
frame_title() { xdotool getwindowname "$frame"; }
# The frame's client area on the screen (or the window $1's), X Y WIDTH
# HEIGHT, as the X server has it.
client_geometry() {
  xwininfo -id "${1:-$frame}" | awk -F: '/Absolute upper-left X/ {x = $2} /Absolute upper-left Y/ {y = $2}
    /Width/ {w = $2} /Height/ {h = $2} END {print x + 0, y + 0, w + 0, h + 0}'
}
# The screen as a text of pixels "x y r g b" of a rectangle (x y w h).
pixels() {
  /usr/bin/import -window root "$pw/probe.png" 2> /dev/null || return 1
  convert "$pw/probe.png" -crop "$3x$4+$1+$2" +repage txt:- |
    awk -F'[,:() ]+' -v x0="$1" -v y0="$2" 'NR > 1 {print $1 + x0, $2 + y0, $3, $4, $5}'
}
# The row just below the program bar: the top of the frame's workspace.
workspace_top() {
  find_run_button || return 1
  echo $((run_y + 16))
}
# Double-clicks the active program window's title bar (its blue band, the
# first below the program bar at a quarter of the frame's width): the
# window maximises.
maximise_active() {
  local fx fy fw fh top y
  read -r fx fy fw fh <<< "$(client_geometry)"
  top=$(workspace_top) || fail "no program bar to find the workspace by"
  y=$(pixels $((fx + fw / 4)) "$top" 1 $((fh / 2)) | awk '$5 > 150 && $5 > $3 + 60 && !y {y = $2} END {print y}')
  [ -n "$y" ] || fail "no active program window's title bar below the bar"
  xdotool mousemove $((fx + fw / 4)) $((y + 6)) click --repeat 2 --delay 80 1
}
# The long horizontal lines below the bar (the ruler's edge, the page's
# top): each dark without a gap from its first dark pixel to its last.
page_lines_whole() {
  local fx fy fw fh top
  read -r fx fy fw fh <<< "$(client_geometry)"
  top=$(workspace_top) || return 1
  pixels $((fx + 4)) "$top" $((fw - 30)) 110 | awk -v w=$((fw - 30)) '
    { dark = ($3 + $4 + $5) < 240; if (dark) { n[$2]++; if (!($2 in first)) first[$2] = $1; last[$2] = $1 } }
    END { lines = 0; for (y in n) if (n[y] > w * 0.6) { lines++; if (n[y] != last[y] - first[y] + 1) { print "gap in row " y; exit 1 } }
          if (lines == 0) { print "no long line"; exit 1 } }'
}
# Whether the workspace shows its vertical scroll bar: down its right-hand
# edge only the bar's light groove, slider and arrows; neither the
# workspace's own grey, nor a white page or a blue title bar of a window
# lying beyond the edge.
workspace_scrolls() {
  local fx fy fw fh top
  read -r fx fy fw fh <<< "$(client_geometry)"
  top=$(workspace_top) || return 1
  pixels $((fx + fw - 7)) "$top" 1 $((fh - top + fy - 50)) |
    awk '{ grey = $3 == $4 && $4 == $5; if ((grey && ($3 == 255 || ($3 > 150 && $3 < 170))) || $5 > $3 + 60) other++ }
         END { exit !(other < NR / 20) }'
}
# The width of the page's frame in the whole-page view: from the first to
# the last dark pixel of the workspace's middle row (the page lies between
# its two sides; the window's own edges are not dark).
page_width() {
  local fx fy fw fh top
  read -r fx fy fw fh <<< "$(client_geometry)"
  top=$(workspace_top) || return 1
  pixels $((fx + 2)) $(((top + fy + fh) / 2)) $((fw - 24)) 1 |
    awk '($3 + $4 + $5) < 150 {if (!f) f = $1; l = $1} END {print l - f}'
}

# a. Three windows, cascaded; the front one maximised, then closed twice.
start_with_programs "$pw/c.cvx"$'\r\n'"$pw/b.cvx"$'\r\n'"$pw/a.cvx"$'\r\n'
maximise_active
until_true '[[ "$(frame_title)" == *"[c.cvx"* ]]' 10 || fail "a double click on the title bar did not maximise c.cvx"
sleep 0.5
shot windows-maximised
page_lines_whole > "$pw/lines.txt" || fail "the maximised window left a strip unpainted: $(cat "$pw/lines.txt")"
key ctrl+F4
until_true '[[ "$(frame_title)" == *"[b.cvx"* ]]' 10 || fail "after Ctrl+F4 the next window is not maximised: $(frame_title)"
shot windows-ctrl-f4
key alt+f
sleep 0.2
key c
until_true '[[ "$(frame_title)" == *"[a.cvx"* ]]' 10 || fail "after File > Close the next window is not maximised: $(frame_title)"
shot windows-file-close

# b. Minimize All, then the Window menu's first entry; then the second
# beside the first maximised. The frame is as large as the screen allows:
# the maximised window then loses its horizontal scroll bar.
for try in 1 2; do
  xdotool windowmove --sync "$frame" 0 0
  xdotool windowsize --sync "$frame" 1016 736
  sleep 0.5
  [ "$(client_geometry | awk '{print $3}')" -gt 1000 ] && break
done
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog"
key ctrl+a
type_text "$pw/b.cvx"
key Return
until_true '[[ "$(frame_title)" == *"[b.cvx"* ]]' 10 || fail "b.cvx did not open maximised beside maximised a.cvx"
key alt+w
sleep 0.2
key m
until_true '[[ "$(frame_title)" != *"["* ]]' 10 || fail "Minimize All left a window maximised: $(frame_title)"
sleep 0.3
shot windows-minimised
# Only icons: the workspace's middle is its empty grey.
workspace_white() {
  read -r fx fy fw fh <<< "$(client_geometry)"
  pixels $((fx + fw / 2)) $((fy + fh / 2)) 40 40 | awk '$3 == 255 && $4 == 255 && $5 == 255' | wc -l
}
[ "$(workspace_white)" -eq 0 ] || fail "Minimize All left a window shown"
key alt+w
sleep 0.2
key 1
sleep 0.5
# Restored: the workspace shows the window's page, not the empty grey.
[ "$(workspace_white)" -gt 800 ] || fail "the window picked from the Window menu stayed minimised"
shot windows-picked
maximise_active
until_true '[[ "$(frame_title)" == *"[a.cvx"* ]]' 10 || fail "a double click did not maximise a.cvx again"
sleep 0.5
shot windows-maximised-over-icons
# Where b.cvx's icon lies, just above the status bar, the page's white
# (and its dark edge): nothing of the icon.
read -r fx fy fw fh <<< "$(client_geometry)"
icon=$(pixels $((fx + 4)) $((fy + fh - 36)) 296 14 | awk '!($3 == 255 && $4 == 255 && $5 == 255) && $3 + $4 + $5 >= 100' | wc -l)
[ "$icon" -eq 0 ] || fail "the maximised window leaves $icon pixels of the icons below it showing"
key alt+w
sleep 0.2
key 2
until_true '[[ "$(frame_title)" == *"[b.cvx"* ]]' 10 ||
  fail "the minimised window picked beside a maximised one did not come up maximised: $(frame_title)"
sleep 0.3
shot windows-picked-maximised

# c. Restored and cascaded, then the frame shrunk below them: scroll bars;
# Cascade fits them in; a new window opens inside.
key shift+F5
until_true '[[ "$(frame_title)" != *"["* ]]' 10 || fail "Cascade left a window maximised"
before="$(client_geometry)"
read -r fx fy fw fh <<< "$before"
for try in 1 2; do
  xdotool windowsize --sync "$frame" 560 380
  sleep 0.5
  [ "$(client_geometry | awk '{print $3}')" -lt 600 ] && break
done
sleep 0.5
shot windows-shrunk
until_true 'workspace_scrolls' 5 || fail "the shrunk frame shows no scroll bars to reach its windows"
key shift+F5
sleep 0.5
workspace_scrolls && fail "the cascaded windows still lie beyond the shrunk frame's workspace"
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog"
key ctrl+a
type_text "$pw/c.cvx"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
sleep 0.8
shot windows-new-inside
workspace_scrolls && fail "a window opened in the shrunk frame reaches beyond its workspace"
for try in 1 2; do
  xdotool windowsize --sync "$frame" "$fw" "$fh"
  sleep 0.5
  [ "$(client_geometry)" = "$before" ] && break
done
stop_pelmor

# d. The command line names a missing file; programs are remembered.
printf '[lastfiles]\r\n[programs]\r\n%s\r\n%s\r\n[desktop]\r\n%s\r\n' "$pw/pages.cvx" "$pw/a.cvx" "$desktop" > "$settings"
"$build/pelmor" "$pw/missing.cvx" >> "$out/pelmor.log" 2>&1 &
pid=$!
frame=$(window_named "Pelmor - Corvane Executor.*" 30) || fail "the frame did not show"
window_named "Pelmor" 30 > /dev/null || fail "no box said the command line's file is missing"
until_true '[ "$(xdotool search --onlyvisible --pid "$pid" 2> /dev/null | wc -l)" -le 2 ]' 15 ||
  fail "the splash did not go"
shot windows-missing-file
key Return
until_true 'gone Pelmor' 10 || fail "Enter did not close the box"
sleep 0.5
shot windows-bar-after-box
# Run green (found by its colour), Pause blue and Stop red, 25 and 49
# pixels to its right, as the Run menu offers them.
until_true 'find_run_button' 10 || fail "the bar's Run is not offered after the box (the Run menu offers it)"
[ "$(pixels $((run_x + 20)) $((run_y - 5)) 10 10 | awk '$5 > 100 && $5 > $3 + 60' | wc -l)" -gt 3 ] ||
  fail "the bar's Pause is not offered"
[ "$(pixels $((run_x + 44)) $((run_y - 5)) 10 10 | awk '$3 > 150 && $3 > $4 + 80' | wc -l)" -gt 3 ] ||
  fail "the bar's Stop is not offered"
stop_pelmor

# e. The printing program in its window, its Draft in front. F9 runs it;
# while it prints a click on the desktop takes the focus away from Pelmor.
# Back in the frame (a click on its title bar) F6 pauses; a click on the
# workspace's empty grey beside the window takes the focus to the frame,
# and the Edit menu opens twice.
start_with_programs "" "$pw/pages.cvx"
read -r fx fy fw fh <<< "$(client_geometry)"
top=$(workspace_top) || fail "no program bar to find the workspace by"
xdotool mousemove $((fx + 134)) $((top + 33)) click 1
sleep 0.5
key F9
sleep 1
xdotool mousemove 1000 740 click 1
sleep 1.5
pixels $((fx + fw - 250)) $((fy + fh - 14)) 80 10 > "$pw/pages-1.txt"
shot windows-printing
sleep 3
pixels $((fx + fw - 250)) $((fy + fh - 14)) 80 10 > "$pw/pages-2.txt"
shot windows-printing-later
cmp -s "$pw/pages-1.txt" "$pw/pages-2.txt" && fail "the status bar's page count stood still while the Draft filled pages"
xdotool mousemove $((fx + fw / 2)) $((fy - 10)) click 1
sleep 0.5
key F6
sleep 0.5
xdotool mousemove $((fx + fw - 20)) $((fy + fh - 50)) click 1
sleep 0.5
# Undo, the Edit menu's first item, greyed as the bar's button is: no dark
# text on its row, and no highlight (an item offered takes the keys').
for opening in first second; do
  key alt+e
  sleep 0.5
  shot "windows-edit-menu-$opening"
  undo=$(pixels $((fx + 60)) $((fy + 24)) 60 14 | awk '($3 + $4 + $5) < 200 || ($5 > 150 && $5 > $3 + 60)' | wc -l)
  key Escape
  sleep 0.3
  [ "$undo" -eq 0 ] || fail "after Pause the Edit menu offers Undo while the bar does not ($opening opening)"
done
key F5
window_named "Stop" > /dev/null || fail "F5 asked nothing"
key Return
until_true 'gone Stop' 5 || fail "the Stop question did not close"
stop_pelmor

# f. The example run; Ctrl+A and Ctrl+Home in its Draft.
start_with_programs "" "$pw/a.cvx"
key F9
until_true '! find_run_button' 10 || fail "F9 did not run the example"
until_true 'find_run_button' 30 || fail "the example's run did not end"
sleep 0.5
read -r fx fy fw fh <<< "$(client_geometry)"
top=$(workspace_top)
pixels "$fx" "$top" $((fw / 2)) $((fh - top + fy - 40)) > "$pw/draft-before.txt"
key ctrl+a
sleep 0.5
shot windows-draft-selected
key ctrl+Home
sleep 0.5
shot windows-draft-deselected
pixels "$fx" "$top" $((fw / 2)) $((fh - top + fy - 40)) > "$pw/draft-after.txt"
# The caret may blink between the two: a few pixels may differ, no more.
changed=$(paste -d' ' "$pw/draft-before.txt" "$pw/draft-after.txt" | awk '$3 != $8 || $4 != $9 || $5 != $10' | wc -l)
[ "$changed" -lt 60 ] || fail "Ctrl+A, Ctrl+Home left $changed pixels changed in the Draft (paragraph marks?)"

# g. The whole-page view (Options > View Document Whole page) in the
# window, then the window maximised, then the margins view.
key alt+o
sleep 0.2
key w
sleep 1.5
small=$(page_width)
shot windows-whole-page
[ "$small" -lt $((fw / 2)) ] || fail "Options > Whole page showed no whole page (its page is $small pixels wide)"
maximise_active
until_true '[[ "$(frame_title)" == *"[a.cvx"* ]]' 10 || fail "a double click did not maximise a.cvx"
sleep 1.5
large=$(page_width)
shot windows-whole-page-maximised
[ "$large" -gt $((small + small / 10)) ] || fail "the whole page stayed $large pixels wide (was $small) in the maximised window"
key alt+o
sleep 0.2
key m
sleep 1.5
margins=$(page_width)
shot windows-whole-page-margins
[ "$margins" -lt "$large" ] || fail "with the margins view the whole page ($margins pixels wide) no longer fits its window"
for item in m w; do
  key alt+o
  sleep 0.2
  key "$item"
  sleep 0.5
done
stop_pelmor
rm -f "$pw/probe.png"

# --- Printing to a print queue ----------------------------------------------------------
# A print scheduler of the walk's own (cupsd, its configuration, socket,
# spool and logs under the walk's folder: no system service, and walks may
# run side by side) with a cups-pdf queue as its default printer:
#   a. the example's Draft, printed to the queue, comes out as the PDF that
#      cups-pdf writes, and it shows the Draft's table;
#   b. with the queue refusing jobs (cupsreject), OK in the Print dialog
#      brings a stop box and no job; so does the queue deleted;
#   c. with the scheduler stopped, Print Setup shows the queue as not
#      available and OK there keeps it, as the Print dialog names it:
#      printing then says why it cannot in a stop box, and asks for no PDF
#      file;
#   d. (after a) an input file of aligned columns and a line of 600
#      characters, printed before and after the Report, comes out in one
#      fixed-pitch face both times, every character of the wide line on
#      paper and every numbered row once, under its page's header.
#   e. (after d) the example run three times more (a Draft of 52 lines that
#      keeps its own page), File > Printer Setup: Landscape, its Draft
#      printed on the queue: every line comes out, on as many pages as the
#      status bar's "Page: n/N" counts.
#   f. with a print server that takes the connection and never answers
#      (in the scheduler's place, on its socket), the window goes on while
#      the job waits: the status box, moved, is drawn again where it went
#      and the window where it was, the clipboard is served, Escape gives
#      the job up at once; left alone, the job ends with a stop box within
#      twenty seconds.
# cups-pdf is a back end that runs as root only: without root the block is
# left out, and says so.
if [ "$(id -u)" -ne 0 ]; then
  echo "walk.sh: printing to a print queue needs root (cups-pdf runs as root): left out" >&2
else
  # The scheduler's folders lie under the system's temporary folder, not
  # under the walk's: its filters run as lp, which must pass through every
  # folder above them, and a checkout may lie in a folder only its owner
  # may enter. Its logs are kept in the walk's folder when it ends.
  spool=$(mktemp -d /tmp/pelmor-walk-cups.XXXXXX)
  mkdir -p "$spool"/{conf,spool,cache,state,tmp,log}
  chmod 755 "$spool"
  chgrp lp "$spool/tmp"
  chmod 1770 "$spool/tmp"
  printf '%s\n' "ServerRoot $spool/conf" "RequestRoot $spool/spool" "CacheDir $spool/cache" \
    "StateDir $spool/state" "TempDir $spool/tmp" "ErrorLog $spool/log/error_log" \
    "AccessLog $spool/log/access_log" "PageLog $spool/log/page_log" "Printcap $spool/printcap" \
    "SystemGroup root" > "$spool/conf/cups-files.conf"
  # PreserveJobFiles keeps each job's document (the PDF Pelmor handed over)
  # in the spool, for the font list and the text to be read from.
  printf '%s\n' "Listen $spool/cups.sock" "LogLevel info" "Browsing No" "WebInterface No" "PreserveJobFiles Yes" \
    "DefaultAuthType None" "<Location />" "  Order allow,deny" "  Allow all" "</Location>" \
    "<Policy default>" "  <Limit All>" "    Order deny,allow" "  </Limit>" "</Policy>" > "$spool/conf/cupsd.conf"
  cupsd_pid=""
  stop_scheduler() {
    [ -n "$cupsd_pid" ] || return 0
    kill "$cupsd_pid" 2> /dev/null || true
    wait "$cupsd_pid" 2> /dev/null || true
    cupsd_pid=""
  }
  # The scheduler stopped, its logs kept, its folders removed.
  end_scheduler() {
    stop_scheduler
    [ -d "$spool" ] || return 0
    mkdir -p "$out/cups-log"
    cp -r "$spool/log/." "$out/cups-log/" 2> /dev/null || true
    rm -rf "$spool"
  }
  trap end_scheduler EXIT
  start_scheduler() {
    /usr/sbin/cupsd -f -c "$spool/conf/cupsd.conf" -s "$spool/conf/cups-files.conf" >> "$spool/log/cupsd.log" 2>&1 &
    cupsd_pid=$!
    for ((i = 0; i < 100; i++)); do lpstat -r > /dev/null 2>&1 && break; sleep 0.1; done
    lpstat -r > /dev/null 2>&1 || fail "the walk's print scheduler did not start: $(cat "$spool/log/cupsd.log" "$spool/log/error_log" 2> /dev/null)"
  }
  queue=WalkPDF
  # The cups-pdf queue, the default printer. A scheduler that has just
  # started may not take a new queue at once on a loaded machine: a few
  # tries, then lpadmin's own words.
  make_queue() {
    local made=0
    for ((i = 0; i < 10; i++)); do
      if lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2> "$spool/log/lpadmin.log"; then
        made=1
        break
      fi
      sleep 0.5
    done
    [ "$made" -eq 1 ] || fail "lpadmin could not make the cups-pdf queue: $(cat "$spool/log/lpadmin.log")"
    lpadmin -d "$queue" || fail "lpadmin could not make $queue the default printer"
  }
  export CUPS_SERVER="$spool/cups.sock"
  start_scheduler
  make_queue
  # cups-pdf writes into the PDF folder of the job's user, named after the
  # job's title: the program's name makes it this walk's.
  pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
  printed="printed-$$"
  cp "$build/Samples/hello.cvx" "$out/$printed.cvx"
  jobs_done() { lpstat -W completed -o "$queue" 2> /dev/null | wc -l; }
  jobs_all() { lpstat -W all -o "$queue" 2> /dev/null | wc -l; }
  open_print() {
    key ctrl+p
    print=$(window_named "Print Document") || fail "Ctrl+P opened no Print dialog"
    active "$print" "the Print dialog"
  }
  # OK in the Print dialog, opened by Ctrl+P unless it is open.
  print_ok() {
    if [ -n "${1:-}" ]; then active "$print" "the Print dialog"; else open_print; fi
    key Return
  }
  # The stop box that came of it, asking for no PDF file: its picture $1,
  # the job it is about $2.
  stop_box() {
    local box red
    box=$(window_named "Print|Print to File") || fail "$2 showed no box"
    [ "$(xdotool getwindowname "$box")" = "Print" ] || fail "$2 asked for a PDF file"
    sleep 0.3
    shot "$1"
    red=$(red_icon_pixels "$box")
    echo "$2: $red red pixels by the box's icon" >> "$out/boxes.txt"
    (( red >= 50 )) || fail "the box for $2 is no stop box ($red red pixels by its icon)"
    key Return
    until_true 'gone Print' 5 || fail "Enter did not close the box for $2"
  }

  # Ctrl+P and OK print the document in front on the queue (the Print
  # dialog, titled $3 or "Print Document", in the picture $2), asking for no
  # PDF file; the PDF cups-pdf writes of the job goes to $1.
  print_on_queue() {
    local dialog="${3:-Print Document}" before output=""
    before=$(jobs_done)
    key ctrl+p
    print=$(window_named "$dialog") || fail "Ctrl+P opened no \"$dialog\" dialog ($2)"
    active "$print" "the Print dialog ($2)"
    shot "$2"
    key Return
    until_true 'gone "$dialog"' 10 || fail "OK did not close the Print dialog ($2)"
    gone "Print to File" || fail "printing on the queue asked for a PDF file ($2)"
    until_true '[ "$(jobs_done)" -gt "$before" ]' 60 || fail "the job did not print ($2): $(lpstat -W all -o "$queue" 2>&1)"
    until_true 'output=$(ls -t "$pdf_folder"/*"$printed"*.pdf 2> /dev/null | head -n 1); [ -n "$output" ] && pdfinfo "$output" > /dev/null 2>&1' 20 ||
      fail "cups-pdf wrote no PDF of the job into $pdf_folder ($2)"
    mv "$output" "$1"
  }

  # f. A print server that takes the connection and never answers: a
  # listener on the scheduler's socket that holds what it accepts, for 90
  # seconds at most.
  walk_stalled_print_service() {
    local listener status_win before during gx gy gw gh nx ny t0 t1 seconds moved_off moved_to as_unavailable as_available
    start_scheduler
    make_queue
    start_with_programs "" "$out/$printed.cvx"
    key F9
    until_true '! find_run_button' 10 || fail "F9 did not run the example"
    until_true 'find_run_button' 30 || fail "the example's run did not end"
    key ctrl+a
    key ctrl+c
    # The Print dialog as it names the queue, and as it names it not
    # available (no scheduler): pictures of the dialog alone.
    open_print
    sleep 0.5
    /usr/bin/import -window "$print" "$spool/print-available.png"
    key Escape
    until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"
    stop_scheduler
    t0=$(date +%s.%N)
    open_print
    t1=$(date +%s.%N)
    seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
    echo "no print scheduler: the Print dialog opened $seconds seconds after Ctrl+P" >> "$out/boxes.txt"
    sleep 0.5
    /usr/bin/import -window "$print" "$spool/print-unavailable.png"
    key Escape
    until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"
    perl -MIO::Socket::UNIX -e '
      my ($path, $life) = @ARGV;
      unlink $path;
      my $server = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $path, Listen => 16) or die "$path: $!\n";
      $SIG{ALRM} = $SIG{TERM} = sub { unlink $path; exit 0 };
      alarm $life;
      my @held;
      while (1) { my $c = $server->accept or next; push @held, $c }' "$spool/cups.sock" 90 \
      2> "$spool/log/stalled.log" &
    listener=$!
    until_true '[ -S "$spool/cups.sock" ]' 5 || fail "the stalled print server did not listen: $(cat "$spool/log/stalled.log")"

    # The Print dialog, which lists the queues as it opens, comes within
    # seconds (the listing's three, with the dialog's own making and this
    # walk's looks on a loaded machine) and names the queue as not
    # available: the same dialog, pixel for pixel, as with no scheduler,
    # and not the one that names it.
    t0=$(date +%s.%N)
    key ctrl+p
    print=$(window_named "Print Document" 60) || fail "Ctrl+P opened no Print dialog with the print server stalled"
    t1=$(date +%s.%N)
    seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
    echo "the stalled print server: the Print dialog opened $seconds seconds after Ctrl+P" >> "$out/boxes.txt"
    awk -v s="$seconds" 'BEGIN {exit !(s <= 6)}' || fail "the Print dialog took $seconds seconds to open with the print server stalled"
    active "$print" "the Print dialog"
    sleep 0.5
    shot stalled-print-dialog
    /usr/bin/import -window "$print" "$spool/print-stalled.png"
    as_unavailable=$(compare -metric AE "$spool/print-unavailable.png" "$spool/print-stalled.png" null: 2>&1 || true)
    as_available=$(compare -metric AE "$spool/print-available.png" "$spool/print-stalled.png" null: 2>&1 || true)
    echo "the stalled print server: the Print dialog differs in $as_unavailable pixels from the one naming the queue not available, in $as_available from the one naming it" >> "$out/boxes.txt"
    [[ "$as_unavailable" =~ ^[0-9]+$ && "$as_available" =~ ^[0-9]+$ ]] || fail "the Print dialogs could not be compared: $as_unavailable / $as_available"
    (( as_unavailable < 20 && as_available > 50 )) || fail "the Print dialog with the print server stalled does not name the queue as not available"
    key Escape
    until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"

    # While the job waits: the status box on the screen, moved by the
    # window manager to the screen's corner: where it was, the window
    # below is drawn again; where it went, the box is drawn; the clipboard
    # is served.
    open_print
    key Return
    status_win=$(window_named "Printing" 5) || fail "printing to the stalled print server showed no status box"
    sleep 1
    shot stalled-printing
    read -r gx gy gw gh <<< "$(client_geometry "$status_win")"
    before="$spool/stalled-before.png"
    /usr/bin/import -window root "$before"
    xdotool windowmove "$status_win" 0 0
    sleep 1.5
    read -r nx ny _ _ <<< "$(client_geometry "$status_win")"
    shot stalled-moved
    during="$spool/stalled-moved.png"
    /usr/bin/import -window root "$during"
    # Pixels that differ: where the box was, now against then; where it
    # is, the box now against the box then.
    moved_off=$(compare -metric AE -fuzz 1% "$before[${gw}x${gh}+${gx}+${gy}]" "$during[${gw}x${gh}+${gx}+${gy}]" null: 2>&1 || true)
    moved_to=$(compare -metric AE -fuzz 1% "$before[${gw}x${gh}+${gx}+${gy}]" "$during[${gw}x${gh}+${nx}+${ny}]" null: 2>&1 || true)
    echo "the stalled print server: the status box moved from $gx,$gy to $nx,$ny; $moved_off pixels changed where it was, $moved_to differ where it went" >> "$out/boxes.txt"
    (( moved_off > gw * gh / 4 )) || fail "the window below the status box was not drawn again while the job waited ($moved_off pixels changed)"
    (( moved_to < gw * gh / 50 )) || fail "the status box was not drawn where it was moved while the job waited ($moved_to pixels differ)"
    timeout 5 xclip -o -selection clipboard -t UTF8_STRING > "$spool/stalled-clip.txt" 2> /dev/null ||
      fail "the clipboard was not served while the job waited"
    grep -q "144" "$spool/stalled-clip.txt" || fail "the clipboard served while the job waited lacks the Draft's table"
    # Escape (Cancel) gives the job up at once: no box.
    t0=$(date +%s.%N)
    key Escape
    until_true 'gone Printing' 3 || fail "Escape did not end the status box while the job waited"
    t1=$(date +%s.%N)
    sleep 1
    gone Print || fail "a box came after the job given up"
    seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
    echo "the stalled print server: Escape ended the job's wait in $seconds seconds" >> "$out/boxes.txt"

    # Left alone: a stop box within twenty seconds.
    open_print
    t0=$(date +%s.%N)
    key Return
    box=$(window_named "Print" 30) || fail "the job for the stalled print server showed no box in 30 seconds"
    t1=$(date +%s.%N)
    seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
    echo "the stalled print server: the box came $seconds seconds after OK" >> "$out/boxes.txt"
    awk -v s="$seconds" 'BEGIN {exit !(s <= 20)}' || fail "the box for the stalled print server came after $seconds seconds"
    stop_box queue-stalled "the job for the stalled print server"
    stop_pelmor
    kill "$listener" 2> /dev/null || true
    wait "$listener" 2> /dev/null || true
  }

  # a. The example run, its Draft printed on the queue.
  start_with_programs "" "$out/$printed.cvx"
  key F9
  until_true '! find_run_button' 10 || fail "F9 did not run the example"
  until_true 'find_run_button' 30 || fail "the example's run did not end"
  print_on_queue "$out/queue-printed.pdf" queue-print
  pdfinfo "$out/queue-printed.pdf" | grep -q "^Pages: *1$" || fail "the Draft printed on the queue is not one page"
  # Its text is drawn in glyphs of Ghostscript's making, which no tool
  # reads back: the page's picture is for a person to look at, and must
  # show the table's ink.
  pdftoppm -r 100 -png -f 1 -l 1 -singlefile "$out/queue-printed.pdf" "$out/queue-printed" 2> /dev/null
  ink=$(convert "$out/queue-printed.png" -colorspace gray -threshold 50% -negate -format "%[fx:round(mean*w*h)]" info:)
  echo "the Draft printed on the queue: $ink dark pixels at 100 dpi" >> "$out/boxes.txt"
  (( ink > 200 )) || fail "the Draft printed on the queue shows no table ($ink dark pixels)"
  gone Print || fail "a box came after the job that printed"

  # d. The input file, printed before and after the Report: one fixed-pitch
  # face, its wide line whole, its rows in order under their headers.
  # The job's document as handed to the queue (kept in the spool), and the
  # cups-pdf page rendered for a person to look at, named $2, printed from
  # the dialog titled $1.
  print_current() {
    local dialog="$1" name="$2" id
    print_on_queue "$out/$name-queue.pdf" "$name" "$dialog"
    id=$(lpstat -W completed -o "$queue" | sed -n "s/^$queue-\([0-9]*\) .*/\1/p" | sort -n | tail -n 1)
    cp "$(printf '%s/spool/d%05d-001' "$spool" "$id")" "$out/$name.pdf" || fail "the spool kept no document of $name"
    pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$out/$name-queue.pdf" "$out/$name-queue" 2> /dev/null
  }
  print_input_around_report() {
    local wide input row faces text joined pages
    input="$out/columns-$$.txt"
    wide=$(seq -f '%09g|' 10 10 600 | tr -d '\n')
    awk -v wide="$wide" 'BEGIN {
      printf "  row         x           y\r\n"
      for (row = 1; row <= 90; row++) {
        printf "  %3d  %8.3f  %10.2f\r\n", row, row / 8, row * 12.5
        if (row == 10) printf "%s\r\n", wide
      }
    }' > "$input"
    [ "${#wide}" -eq 600 ] || fail "the wide line is ${#wide} characters long"
    # File > Open Input File brings the Input view to the front.
    key alt+f
    sleep 0.2
    key f
    window_named "Open Input File" > /dev/null || fail "File > Open Input File opened no dialog"
    key ctrl+a
    type_text "$input"
    key Return
    until_true 'gone "Open Input File"' 10 || fail "Open Input File did not close"
    sleep 0.5
    shot input-columns
    print_current "Print Editor.s Content" input-before
    read -r fx fy fw fh <<< "$(client_geometry)"
    xdotool mousemove $((fx + 80)) $((fy + 80)) click 1
    sleep 0.5
    shot input-report
    print_current "Print Document" input-report
    xdotool mousemove $((fx + 27)) $((fy + 80)) click 1
    sleep 0.5
    print_current "Print Editor.s Content" input-after
    # The Draft in front again, as the steps after this found it.
    xdotool mousemove $((fx + 133)) $((fy + 80)) click 1
    sleep 0.5
    for name in input-before input-report input-after; do
      faces=$(pdffonts "$out/$name.pdf" | awk 'NR > 2 {sub(/^[A-Z]+\+/, "", $1); print $1}' | sort -u | tr '\n' ' ')
      echo "$name: fonts $faces" >> "$out/boxes.txt"
      eval "faces_${name//-/_}=\"\$faces\""
    done
    [ "$faces_input_before" = "LiberationMono " ] || fail "the input printed before the Report is in $faces_input_before"
    [ "$faces_input_after" = "$faces_input_before" ] ||
      fail "the input printed after the Report is in $faces_input_after, before it in $faces_input_before"
    [ "$faces_input_report" != "$faces_input_before" ] || fail "the Report printed in the input's face"
    pages=$(pdfinfo "$out/input-after.pdf" | awk '/^Pages:/ {print $2}')
    text=$(pdftotext "$out/input-after.pdf" -)
    joined=$(printf '%s' "$text" | tr -d '\n\f')
    [[ "$joined" == *"$wide"* ]] || fail "the wide line is not whole on paper: $(printf '%s' "$text" | grep -c '|') rows of it"
    echo "input-after: $pages pages, the wide line's 600 characters whole over $(printf '%s\n' "$text" | grep -c '|') rows" >> "$out/boxes.txt"
    # Every numbered row once, in order, and each page under its header.
    [ "$(pdftotext -layout "$out/input-after.pdf" - | awk '$1 ~ /^[0-9]+$/ && NF == 3 {print $1}' | tr '\n' ' ')" = \
      "$(seq -s ' ' 1 90) " ] || fail "the numbered rows are not each printed once in order"
    for ((page = 1; page <= pages; page++)); do
      pdftotext -layout -f "$page" -l "$page" "$out/input-after.pdf" - | head -n 1 | grep -q "  $page\$" ||
        fail "page $page of the input has no header with its number"
    done
    (( pages >= 2 )) || fail "the input's 91 rows and its wide line printed on $pages page"
  }
  print_input_around_report
  # Landscape: the Draft of four runs (52 lines on one page that keeps its
  # own paper) prints every line, on the pages the status bar counts.
  # The status bar's "Page: n/N", read from its pixels: N is the number of
  # its pictures from the first page (Ctrl+Home) to the last (Ctrl+End).
  status_pages() {
    local fx fy fw fh last now seen=()
    read -r fx fy fw fh <<< "$(client_geometry)"
    status_picture() { pixels $((fx + 2)) $((fy + fh - 15)) $((fw - 24)) 12 | md5sum | cut -c1-32; }
    key ctrl+End
    sleep 0.5
    last=$(status_picture)
    key ctrl+Home
    sleep 0.5
    now=$(status_picture)
    seen+=("$now")
    while [ "$now" != "$last" ] && [ "${#seen[@]}" -lt 100 ]; do
      key Next
      sleep 0.4
      now=$(status_picture)
      seen+=("$now")
    done
    printf '%s\n' "${seen[@]}" | sort -u | wc -l
  }
  # The rows of text on page $2 of the PDF $1: bands of ink across the page
  # rendered at 100 dpi, one per line of text.
  ink_rows() {
    pdftoppm -r 100 -gray -f "$2" -l "$2" -singlefile "$1" "$out/ink-rows" 2> /dev/null
    convert "$out/ink-rows.pgm" -threshold 50% -negate -scale '1x!' -depth 16 txt:- |
      awk -F'[,:() ]+' 'NR > 1 { ink = $3 > 0; if (ink && !before) n++; before = ink } END { print n + 0 }'
    rm -f "$out/ink-rows.pgm"
  }
  print_landscape() {
    local run shown pages rows page
    for run in 2 3 4; do
      key F9
      until_true '! find_run_button' 10 || fail "F9 did not run the example (run $run)"
      until_true 'find_run_button' 30 || fail "the example's run $run did not end"
    done
    sleep 0.5
    shot landscape-four-runs
    key alt+f
    sleep 0.2
    key t
    setup=$(window_named "Print Setup" 5) || fail "File > Printer Setup opened no Print Setup"
    active "$setup" "Print Setup"
    key alt+l
    sleep 0.3
    shot landscape-setup
    key Return
    until_true 'gone "Print Setup"' 5 || fail "OK did not close Print Setup"
    sleep 1
    shown=$(status_pages)
    shot landscape-draft
    print_on_queue "$out/landscape-printed.pdf" landscape-print
    pages=$(pdfinfo "$out/landscape-printed.pdf" | awk '/^Pages:/ {print $2}')
    rows=0
    for ((page = 1; page <= pages; page++)); do rows=$((rows + $(ink_rows "$out/landscape-printed.pdf" "$page"))); done
    pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$out/landscape-printed.pdf" "$out/landscape-printed" 2> /dev/null
    echo "the Draft of four runs after Landscape: $pages printed pages, $shown in the status bar, $rows rows of text" \
      >> "$out/boxes.txt"
    [ "$pages" -eq "$shown" ] || fail "the landscape job printed $pages pages where the status bar counts $shown"
    [ "$rows" -eq 52 ] || fail "the landscape job printed $rows rows of the Draft's 52 lines"
    gone Print || fail "a box came after the landscape job"
  }
  print_landscape

  # b. The queue refuses jobs: a stop box, no job; the queue deleted while
  # Pelmor runs, the same.
  cupsreject "$queue" || fail "cupsreject failed"
  before=$(jobs_all)
  print_ok
  stop_box queue-refused "the job the queue refused"
  [ "$(jobs_all)" -eq "$before" ] || fail "the queue refusing jobs got one"
  lpadmin -x "$queue" || fail "lpadmin could not delete $queue"
  print_ok
  stop_box queue-deleted "the job for the deleted queue"

  # c. The scheduler stopped: Print Setup keeps the queue, shown as not
  # available (OK there leaves printing on it); printing then says why it
  # cannot.
  stop_scheduler
  open_print
  key alt+s
  setup=$(window_named "Print Setup" 5) || fail "Alt+S opened no Print Setup"
  active "$setup" "Print Setup"
  shot queue-setup-unavailable
  key Return
  until_true 'gone "Print Setup"' 5 || fail "OK did not close Print Setup"
  # The Print dialog names the queue as not available too.
  shot queue-print-unavailable
  print_ok open
  stop_box queue-no-scheduler "the job with the scheduler stopped"
  stop_pelmor

  walk_stalled_print_service
  end_scheduler
  trap - EXIT
  export CUPS_SERVER="$no_scheduler"
fi

# --- The window in front, document windows, option groups ---------------------------------
# The bars and the menus follow the window in front; a document window
# offers only what it does; Tab enters a group of option buttons at its
# checked button; the Open dialog names the kinds of its files:
#   a. five times in a row: hello.cvx with text typed into its Input pane,
#      a second program opened by Ctrl+O (on its Report), Window > Minimize
#      All: the status bar shows what it showed for the second program
#      (not hello's caret and "Modified"), the bar's and the Edit menu's
#      Undo are greyed, and Ctrl+Z leaves hello's text as it was (hello
#      picked from the Window menu shows its caret and "Modified" again);
#   b. in Replace, Tab from Match Case lands on the checked "Down": Space
#      there keeps the direction, and Replace finds the text below the
#      caret at the top; in Find, Tab to the checked "Down" and Up (the
#      two lie side by side) checks "Up": the search from the text's end
#      runs upward and selects the match;
#   c. File > Close All, hello's Report in front and its input file new,
#      the second program's input file changed: while the second asks, the
#      status bar shows its input file, not hello's Report;
#   d. the Open dialog lists programs, a Report and a Draft as such, its
#      columns whole after the filter of every file is picked; a Report
#      saved by itself opens in a document window whose bar and Edit and
#      Search menus offer no Undo and no Replace.
fb="$out/front"
fs="$out/front-status"
mkdir -p "$fb" "$fs"
cp "$build/Samples/hello.cvx" "$fb/hello.cvx"
cp "$build/Samples/hello.cvx" "$fb/second.cvx"
start_with_programs "" "$fb/hello.cvx"
# The status bar's pixels: its items' texts, from its left edge to its
# size grip.
status_bar() {
  local fx fy fw fh
  read -r fx fy fw fh <<< "$(client_geometry)"
  pixels $((fx + 2)) $((fy + fh - 15)) $((fw - 24)) 12
}
# Whether the bar's Undo (25 wide from x = 92, after Open, Save, Print and
# a gap) shows its blue arrow: offered.
undo_offered() {
  local fx fy fw fh
  read -r fx fy fw fh <<< "$(client_geometry)"
  [ "$(pixels $((fx + 96)) $((run_y - 8)) 16 16 | awk '$5 > 100 && $5 > $3 + 60' | wc -l)" -gt 3 ]
}
# Whether the item on row $2 (from 0, of 22 pixels each, no separator
# above it) of the pull-down of the menu-bar key $1, whose texts start $3
# pixels right of the frame's edge, is offered: dark text or the
# highlight on its row.
menu_row_offered() {
  local fx fy fw fh n
  read -r fx fy fw fh <<< "$(client_geometry)"
  key "alt+$1"
  sleep 0.5
  shot "front-menu-$1-$2"
  n=$(pixels $((fx + $3)) $((fy + 24 + 22 * $2)) 60 14 | awk '($3 + $4 + $5) < 200 || ($5 > 150 && $5 > $3 + 60)' | wc -l)
  key Escape
  sleep 0.3
  [ "$n" -gt 0 ]
}
read -r fx fy fw fh <<< "$(client_geometry)"
top=$(workspace_top) || fail "no program bar to find the workspace by"
# hello's window lies at the workspace's corner: its Input tab, its text.
xdotool mousemove $((fx + 27)) $((top + 33)) click 1
sleep 0.5
for try in 1 2 3 4 5; do
  xdotool mousemove $((fx + 300)) $((top + 140)) click 1
  sleep 0.3
  type_text "abc$try"
  sleep 0.5
  status_bar > "$fs/hello-status.txt"
  key ctrl+o
  window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog (try $try)"
  key ctrl+a
  type_text "$fb/second.cvx"
  key Return
  until_true 'gone Open' 10 || fail "the Open dialog did not close (try $try)"
  sleep 1
  status_bar > "$fs/second-status.txt"
  cmp -s "$fs/hello-status.txt" "$fs/second-status.txt" && fail "the status bar did not change to the second program's (try $try)"
  key alt+w
  sleep 0.2
  key m
  sleep 1
  shot "front-minimised-$try"
  status_bar > "$fs/minimised-status.txt"
  cmp -s "$fs/second-status.txt" "$fs/minimised-status.txt" ||
    fail "after Minimize All the status bar no longer shows the second program's (try $try)"
  undo_offered && fail "after Minimize All the bar offers Undo in front of the second program's Report (try $try)"
  menu_row_offered e 0 60 && fail "after Minimize All the Edit menu offers Undo (try $try)"
  key ctrl+z
  sleep 0.3
  # hello comes back with its text and caret as they were; the second
  # program goes again.
  key alt+w
  sleep 0.2
  key 2
  sleep 0.5
  key ctrl+F4
  sleep 0.5
  key alt+w
  sleep 0.2
  key 1
  until_true 'status_bar > "$fs/back-status.txt"; cmp -s "$fs/hello-status.txt" "$fs/back-status.txt"' 10 ||
    fail "hello picked again does not show its caret and changed text as before (try $try)"
  shot "front-hello-back-$try"
done

# b. Replace: the direction group's checked button takes the focus. The
# caret before the text's first letter: only a search down finds it.
xdotool mousemove $((fx + 9)) $((top + 55)) click 1
sleep 0.3
key ctrl+Home
key ctrl+h
window_named "Replace" > /dev/null || fail "Ctrl+H opened no Replace dialog"
key ctrl+a
type_text "abc"
key Tab
key ctrl+a
type_text "xyz"
for k in 1 2 3 4; do key Tab; done
sleep 0.3
shot front-replace-tab
key space
key alt+r
window_named "Replace this occurrence\\?" > /dev/null ||
  fail "Replace found nothing below the caret: Tab from Match Case and Space turned the direction"
shot front-replace-found
key Escape
until_true 'gone "Replace this occurrence\\?|Replacing"' 5 || fail "Escape did not end the confirmation"
# Find, the caret at the text's end: only a search upward finds "abc" (one
# downward shows its "not found" box, titled "Find" as the dialog is).
find_upward() {
  key ctrl+End
  printf 'nothing' | xclip -selection clipboard
  key ctrl+f
  window_named "Find" > /dev/null || fail "Ctrl+F opened no Find dialog"
  key ctrl+a
  type_text "abc"
  for k in 1 2 3; do key Tab; done
  sleep 0.3
  shot front-find-down
  key Up
  sleep 0.3
  shot front-find-up
  key Return
  until_true 'gone Find' 5 || fail "Find with Up checked by the Up key found nothing above the caret"
  key ctrl+c
  until_true '[ "$(clip UTF8_STRING)" = abc ]' 5 || fail "the search upward selected no \"abc\": $(clip UTF8_STRING)"
  shot front-find-found
}
find_upward

# c. Close All: hello, its Report in front and its input file new, goes
# without a question; the second program asks about its changed input
# file with that file in the status bar, not hello's Report.
key alt+f
sleep 0.2
key r
window_named "Save Report As" > /dev/null || fail "File > Save Report As opened no dialog"
key ctrl+a
type_text "$fb/alone.rep"
key Return
until_true '[ -s "$fb/alone.rep" ] && gone "Save Report As"' 10 || fail "Save Report As wrote no alone.rep"
save_draft "$fb/alone.drf"
key alt+f
sleep 0.2
key i
window_named "Pelmor" > /dev/null || fail "New Input File did not ask about hello's changed input file"
key y
until_true 'gone Pelmor' 5 || fail "Yes did not answer the question of New Input File"
xdotool mousemove $((fx + 80)) $((top + 33)) click 1
sleep 0.5
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog"
key ctrl+a
type_text "$fb/second.cvx"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
sleep 1
# File > New Input File: the Input pane, empty, takes the typing.
key alt+f
sleep 0.2
key i
sleep 0.5
type_text "changed"
sleep 0.5
status_bar > "$fs/asking-status.txt"
shot front-second-changed
key alt+f
sleep 0.2
key e
window_named "Close All" > /dev/null || fail "Close All asked nothing about the second input file"
until_true 'status_bar > "$fs/close-all-status.txt"; cmp -s "$fs/asking-status.txt" "$fs/close-all-status.txt"' 10 ||
  fail "while the second program asks, the status bar does not show its input file"
shot front-close-all-asks
key n
until_true 'gone "Close All"' 5 || fail "No did not close the second program"

# d. The Open dialog's types; the Report by itself in a document window.
key ctrl+o
opened=$(window_named "Open") || fail "Ctrl+O opened no Open dialog"
# The last filter, every file: a click on the list of filters, End, Enter.
read -r ox oy ow oh <<< "$(client_geometry "$opened")"
xdotool mousemove $((ox + ow / 2)) $((oy + oh - 24)) click 1
sleep 0.5
key End
key Return
sleep 1
shot front-open-types
key alt+n
key ctrl+a
type_text "$fb/alone.rep"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
sleep 1
shot front-document-window
undo_offered && fail "the document window's bar offers Undo"
menu_row_offered e 0 60 && fail "the document window's Edit menu offers Undo"
# Find, Find Again, Replace: the third row.
menu_row_offered s 2 105 && fail "the document window's Search menu offers Replace"
menu_row_offered s 0 105 || fail "the document window's Search menu does not offer Find"
stop_pelmor

# --- Copy, then Exit ---------------------------------------------------------------------
# Select All and Copy in the graph example's Report (its text and its
# graph's picture), then after a run in its Draft (the printed steps and the
# graph the program inserted), then Exit: Pelmor ends with status 0 (no
# crash as the clipboard's contents, the documents and the application go;
# in a sanitizer build, no leak and no use after free either).
# First the graph alone, selected by the keys: beside its metafile the
# clipboard offers image/png (xclip lists the targets), and a receiving
# program of the desktop (clipimage, which reads the clipboard's image as a
# Qt program reads a paste) gets the graph, at least 200 x 100 pixels and
# more than one colour; the pasted picture is kept for a person to look at.
copy_graph_picture() {
  local fx fy fw fh result size colours
  read -r fx fy fw fh <<< "$(client_geometry)"
  # A click in the graph's left half puts the caret before it (a document
  # selects no object by a click), Shift+End selects the graph's paragraph.
  xdotool mousemove $((fx + 200)) $((fy + 330)) click 1
  sleep 0.3
  key shift+End
  sleep 0.5
  shot copy-graph-selected
  key ctrl+c
  until_true 'clip TARGETS | grep -qx "image/png"' 10 || fail "the graph's copy offers no image/png"
  clip TARGETS > "$out/copy-graph-targets.txt"
  grep -qx 'image/x-wmf' "$out/copy-graph-targets.txt" || fail "the graph's copy offers no metafile"
  result=$("$build/clipimage" "$out/copy-graph-pasted.png" 2>> "$out/clipimage.log") ||
    fail "the receiving program got no picture from the graph's copy (see clipimage.log)"
  echo "$result" > "$out/copy-graph-pasted.txt"
  read -r size _ colours _ <<< "$result"
  [ "${size%x*}" -ge 200 ] && [ "${size#*x}" -ge 100 ] && [ "$colours" -gt 1 ] ||
    fail "the receiving program pasted the graph as $result"
  clip image/png > "$out/copy-graph-xclip.png"
}
cp "$build/Samples/graph.cvx" "$out/copy.cvx"
start_with_programs "" "$out/copy.cvx"
copy_graph_picture
key ctrl+a
key ctrl+c
until_true 'clip UTF8_STRING | grep -q "A graph bound"' 10 || fail "Copy put no Report text on the clipboard"
clip TARGETS | grep -qx 'image/x-wmf' || fail "the Report's copy holds no picture of its graph"
shot copy-report
# Still selected: the run redraws the graph under the selection.
key F9
until_true '! find_run_button' 10 || fail "F9 did not run the graph example"
until_true 'find_run_button' 30 || fail "the graph example's run did not end"
shot copy-run
# The Draft's tab, the third of the window's tabs below its title.
read -r fx fy fw fh <<< "$(client_geometry)"
xdotool mousemove $((fx + 133)) $((fy + 80)) click 1
sleep 0.5
key ctrl+a
key ctrl+c
until_true '[ "$(clip UTF8_STRING | grep -c "[0-9]")" -ge 12 ]' 10 || fail "Copy put no Draft text on the clipboard"
clip TARGETS | grep -qx 'image/x-wmf' || fail "the Draft's copy holds no picture of its graph"
shot copy-draft
key alt+f
sleep 0.2
key x
until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit after the copies did not end Pelmor"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "Pelmor ended with status $status after the copies (see pelmor.log)"

echo "walk.sh: the walk went through; its pictures are in $out"
