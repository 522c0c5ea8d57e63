#!/usr/bin/env bash
# The walk's block of program windows as a person meets them, in a Pelmor
# of their own (three copies of the example, and a program that prints
# pages):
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
#
#   50-windows.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

pw="$out/windows"
mkdir -p "$pw"
for name in a b c; do cp "$build/Samples/hello.cvx" "$pw/$name.cvx"; done
sed -e 's/rows real const = 12/rows real const = 1000/' -e 's/pause real const = 0.25/pause real const = 0.03/' \
  "$root/examples/hello.lst" > "$pw/pages.lst"
"$build/cvasm" "$pw/pages.lst" "$pw/pages.cvx" || fail "cvasm could not assemble the pages program"
frame_title() { xdotool getwindowname "$frame"; }
# Double-clicks the active program window's title bar (its blue band, the
# first below the program bar at a quarter of the frame's width): the
# window maximises.
maximise_active() {
  local fx fy fw fh top y
  read -r fx fy fw fh <<< "$(client_geometry)"
  top=$(workspace_top) || fail "no program bar to find the workspace by"
  # A loaded machine may paint the window's activation a moment later.
  active_band() {
    y=$(pixels $((fx + fw / 4)) "$top" 1 $((fh / 2)) | awk '$5 > 150 && $5 > $3 + 60 && !y {y = $2} END {print y}')
    [ -n "$y" ]
  }
  until_true active_band 10 || fail "no active program window's title bar below the bar"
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
rm -f "$out/probe.png"

walk_end
