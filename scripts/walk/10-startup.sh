#!/usr/bin/env bash
# The walk's start-up block: Pelmor started on the example as a person
# first meets it, in one run of it and a restart:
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
#   6. after Exit and a restart the frame comes back where it was left, its
#      contents as large as they were; from fresh settings, maximised and
#      restored by a double click on its title, it comes back restored
#      where it was, start after start;
#   7. on a desktop whose window manager was killed (an X server of the
#      block's own, the walk's openbox left alone), its hints left on the
#      root window naming a check window that is gone, Pelmor starts as on
#      that server's clean root: the frame shows, the example runs by a
#      click on Run, the Draft's text is copied by keys, and Exit ends it
#      (the times until the frame showed are written to dead-manager.txt).
#
#   10-startup.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"
# The recursion copies of a run get 128 MiB (below the default) unless the
# caller says otherwise, so that the runaway recursion of step 5 ends soon
# in a sanitizer build too.
export PELMOR_RECURSION_BUDGET="${PELMOR_RECURSION_BUDGET:-$((128 << 20))}"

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

# 6. Exit, restart: the frame's contents come back where they were left,
# and Exit stores them as they are (the window manager's frame round them
# is not part of the rectangle; its widths follow the line's ten values).
# From fresh settings the frame starts maximised; restored by a double
# click on its title, it comes back restored where it was, start after
# start. The rectangles are written to restart.txt.
before="$(client_geometry)"
[ "$before" = "60 40 860 620" ] || fail "the frame's contents are at $before, not where the settings put them"
read -r el er et eb <<< "$(xprop -id "$frame" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
kept="$desktop $el $et $er $eb"
stop_pelmor
[ "$(stored_desktop)" = "$kept" ] || fail "Exit stored another frame: $(stored_desktop), not $kept"
start_pelmor
shot restart
after="$(client_geometry)"
echo "left at $before, stored $(stored_desktop), back at $after" >> "$out/restart.txt"
[ "$before" = "$after" ] || fail "the frame came back at $after, not $before"
stop_pelmor
[ "$(stored_desktop)" = "$kept" ] || fail "the second Exit stored another frame: $(stored_desktop), not $kept"
printf '[lastfiles]\r\n[programs]\r\n' > "$settings"
start_pelmor "$build/Samples/hello.cvx"
maximised || fail "from fresh settings the frame did not start maximised"
title_double_click
until_true '! maximised' 10 || fail "a double click on its title did not restore the frame"
sleep 0.3
shot restart-restored
restored="$(client_geometry)"
for turn in 1 2; do
  stop_pelmor
  echo "restored at $restored, stored $(stored_desktop)" >> "$out/restart.txt"
  [ "$(stored_rect)" = "$restored" ] || fail "Exit stored $(stored_desktop) for the frame's contents at $restored"
  start_pelmor
  after="$(client_geometry)"
  echo "start $turn: back at $after" >> "$out/restart.txt"
  [ "$after" = "$restored" ] && ! maximised || fail "the frame came back at $after, not restored at $restored"
done
shot restart-again
stop_pelmor

# 7. A killed window manager's hints. The server is kept from resetting
# when its last client goes, as a desktop's server is kept by its session,
# so that the hints outlive the manager.
bare_server=""
at_exit '[ -z "$bare_server" ] || kill "$bare_server" 2> /dev/null'
mkfifo "$out/bare-display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3> "$out/bare-display" 2> "$out/bare-xvfb.log" &
bare_server=$!
read -r -t 20 number < "$out/bare-display" || fail "the block's own X server did not start"
rm -f "$out/bare-display"
walk_display="$DISPLAY"
export DISPLAY=":$number"
# Once on the clean root, for comparison.
start_pelmor "$build/Samples/hello.cvx"
echo "clean root: the frame showed after $shown_after s" >> "$out/dead-manager.txt"
shot bare-clean
stop_pelmor
openbox --sm-disable --startup "touch $out/openbox-ready" > "$out/openbox.log" 2>&1 &
manager=$!
for ((i = 0; i < 100; i++)); do
  [ -e "$out/openbox-ready" ] && break
  sleep 0.1
done
[ -e "$out/openbox-ready" ] || fail "openbox did not start on the block's own server"
kill -KILL "$manager"
wait "$manager" 2> /dev/null || true
check=$(xprop -root _NET_SUPPORTING_WM_CHECK | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
[ -n "$check" ] || fail "the killed openbox left no check window named on the root"
xprop -root _NET_SUPPORTED | grep -q _NET_REQUEST_FRAME_EXTENTS || fail "the root lists no frame request"
xwininfo -id "$check" > /dev/null 2>&1 && fail "the killed openbox's check window $check is still there"
start_pelmor "$build/Samples/hello.cvx"
echo "killed manager's hints (check window $check gone): the frame showed after $shown_after s" >> "$out/dead-manager.txt"
shot dead-manager
# With no window manager the keyboard goes where the pointer is, so the
# step opens no dialog (none would give the keyboard back to the frame):
# the Draft's text, once the run has written its last row, is copied by
# keys and read by xclip.
xdotool mousemove "$run_x" "$run_y" click 1
until_true 'key ctrl+a ctrl+c; clip UTF8_STRING | grep -q "144"' 30 ||
  fail "the example's run under the killed manager's hints left no table to copy from the Draft"
shot dead-manager-ran
stop_pelmor
export DISPLAY="$walk_display"
kill "$bare_server"
wait "$bare_server" 2> /dev/null || true
bare_server=""

walk_end
