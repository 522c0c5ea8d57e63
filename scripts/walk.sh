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
#      dialog, which shows the prompt and takes the answer;
#   6. after Exit and a restart the frame comes back where it was left.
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
  for tool in Xvfb openbox xdotool /usr/bin/import; do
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
    kill -0 "$pid" 2> /dev/null || fail "Pelmor ended while waiting for: $1"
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

echo "walk.sh: the walk went through; its pictures are in $out"
