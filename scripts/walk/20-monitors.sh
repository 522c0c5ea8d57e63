#!/usr/bin/env bash
# The walk's block of three monitors of different sizes side by side,
# 1280 x 1024, 800 x 600 and a portrait 480 x 800 at the desktop's right
# end, on a desktop of their own (one screen split by xrandr; the walk's
# screen is too small to split). The screen is 2880 x 1024, so that the
# portrait monitor can be turned to landscape, 800 x 480, in its place;
# until then no monitor shows its right 320 columns. The settings keep the
# frame's contents without the window manager's frame, and the frame comes
# back with its title bar on the monitors after every start (xwininfo and
# _NET_FRAME_EXTENTS, written to title-bars.txt):
#
#   1. from fresh settings the frame starts maximised on the first monitor;
#      a double click on its title restores it with its title on the
#      screen, and Exit stores the rectangle of its contents, where the
#      next start puts them;
#   2. maximised again and moved to the second monitor as a window
#      manager's "move to monitor" does (openbox moves a maximised window
#      so and keeps it maximised), after Exit and a start it is maximised
#      on the second again; restored, it stands on the second at the place
#      stored for it, its title bar and borders on that monitor;
#   3. made 1200 x 300 and dragged by its title bar (mouse down, moves,
#      up) until its title bar lies half on the first monitor and half on
#      the second, it comes back after Exit and a start where it was left
#      and as large; dragged up from there to the top edge (where openbox
#      stops it), its title bar 60% on the first, the same; started from a
#      line of the designed ten values (no decorations kept with it) with
#      the frame across all three monitors and 700 high, hanging below the
#      600-high second monitor, it opens across all three as high as they
#      all show it with its decorations, as the window manager gives them
#      when asked before the frame shows;
#   4. restored on the narrow monitor, the frame's Open dialog (Ctrl+O)
#      and About box lie on the narrow monitor whole;
#   5. left on the narrow monitor, Exit, the monitor turned to landscape
#      (800 x 480 at the same place): the frame would have its lower part,
#      status bar and sizing corner below it, where no monitor shows; after
#      a start it lies whole on the second monitor beside, as large as it
#      was, and comes back there after Exit and a start;
#   6. moved with its title bar above the screen and 63 pixels of it on the
#      first monitor, the rest on the second, and the second monitor then
#      removed (xrandr --delmonitor), the frame comes back whole on the
#      first monitor, its title bar on it.
#
# The stored lines, the frame's rectangles of each step and the dialogs'
# are written to monitors.txt. Without xrandr the block is left out, and
# says so.
#
#   20-monitors.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
walk_screen=2880x1024
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"
if ! command -v xrandr > /dev/null; then
  echo "walk/$block: no xrandr here: the walk on three monitors is left out" >&2
  exit 0
fi

xrandr --setmonitor walk-first 1280/339x1024/271+0+0 screen > /dev/null &&
  xrandr --setmonitor walk-second 800/212x600/159+1280+0 none > /dev/null &&
  xrandr --setmonitor walk-narrow 480/127x800/212+2080+0 none > /dev/null ||
  fail "xrandr could not split the screen into three monitors"
xrandr --listmonitors > "$out/monitors.txt"
note() { echo "$*" >> "$out/monitors.txt"; }

# 1. Fresh settings: maximised on the first monitor; restored by a double
# click, its contents stored and put back by the next start.
printf '[lastfiles]\r\n[programs]\r\n' > "$settings"
start_pelmor "$build/Samples/hello.cvx"
read -r x y w h <<< "$(client_geometry)"
(( x < 1280 && x + w <= 1280 && w > 1200 )) && maximised ||
  fail "from fresh settings the frame is not maximised on the first monitor: $x $y $w $h"
title_on_monitor "fresh settings, maximised on the first"
shot fresh-maximised
title_double_click
until_true '! maximised' 10 || fail "a double click on its title did not restore the frame"
steady "$frame" || fail "the restored frame did not come to rest: $(outer_rect "$frame")"
title_on_monitor "restored on the first"
shot fresh-restored
restored="$(client_geometry)"
stop_pelmor
note "restored on the first at $restored (client); stored: $(stored_desktop)"
[ "$(stored_rect)" = "$restored" ] || fail "Exit stored $(stored_desktop) for the frame's contents at $restored"
start_pelmor
title_on_monitor "started restored on the first"
shot fresh-restart
after="$(client_geometry)"
note "started again at $after (client)"
[ "$after" = "$restored" ] && ! maximised || fail "the frame came back at $after, not at $restored"

# 2. Maximised, moved to the second monitor; back maximised there after a
# start, and restored on it whole.
title_double_click
until_true 'maximised' 10 || fail "a double click on its title did not maximise the frame"
xdotool windowmove "$frame" 1380 50
until_true 'read -r x y w h <<< "$(client_geometry)"; (( x >= 1280 && x < 2080 && w > 700 )) && maximised' 10 ||
  fail "the window manager did not move the frame maximised to the second monitor: $(client_geometry)"
shot monitors-moved
before="$(client_geometry)"
stop_pelmor
note "maximised on the second monitor at $before (client); stored: $(stored_desktop)"
read -r sx sy sw sh <<< "$(stored_rect)"
(( sx >= 1280 && sx + sw <= 2080 && sy >= 0 && sy + sh <= 600 )) ||
  fail "Exit stored no rectangle on the second monitor: $(stored_desktop)"
start_pelmor
title_on_monitor "started maximised on the second"
shot monitors-restart
after="$(client_geometry)"
[ "$before" = "$after" ] && maximised || fail "the frame came back at $after, not maximised on the second monitor at $before"
stored="$(stored_rect)"
title_double_click
until_true '! maximised' 10 || fail "the frame was not restored on the second monitor"
until_true '[ "$(client_geometry)" = "$stored" ]' 10 ||
  fail "the frame was restored at $(client_geometry), not at its stored place $stored"
steady "$frame" || fail "the restored frame did not come to rest: $(outer_rect "$frame")"
title_on_monitor "restored on the second"
shot monitors-restored
restored="$(client_geometry)"
read -r l t r b <<< "$(outer_rect "$frame")"
note "restored on the second at $restored (client), $l $t $r $b with its frame"
[ "$restored" = "$stored" ] || fail "the frame was restored at $restored, not at its stored place $stored"
(( l >= 1280 && t >= 0 && r <= 2080 && b <= 600 )) ||
  fail "the restored frame does not lie whole on the second monitor: $l $t $r $b"

# 3. Dragged by its title bar across two monitors: comes back where it was
# left, as large, Exit after Exit. The window manager's decorations kept
# with the rectangle (the line's last four values) judge its title bar at
# the start.
comes_back() {
  local left="$1" framed line
  framed="$(outer_rect "$frame")"
  stop_pelmor
  line="$(stored_desktop)"
  note "left at $left (client), $framed with its frame; stored: $line"
  [ "$(stored_rect)" = "$left" ] || fail "$2: Exit stored $line for the frame's contents at $left"
  start_pelmor
  title_on_monitor "$2, started again"
  shot "$3"
  after="$(client_geometry)"
  note "started again at $after (client), $(outer_rect "$frame") with its frame"
  [ "$after" = "$left" ] && ! maximised || fail "$2: the frame came back at $after, not where it was left at $left"
}
xdotool windowsize "$frame" 1200 300
until_true '[ "$(client_geometry | cut -d" " -f3-4)" = "1200 300" ]' 10 ||
  fail "the window manager did not make the frame 1200 x 300: $(client_geometry)"
read -r x y w h <<< "$(client_geometry)"
drag_title $((680 - x)) $((260 - y))
until_true '[ "$(client_geometry)" = "680 260 1200 300" ]' 10 ||
  fail "the drag did not leave the frame at 680, 260: $(client_geometry)"
title_on_monitor "dragged across the first and the second"
shot monitors-dragged-across
comes_back "680 260 1200 300" "dragged across the first and the second" monitors-across-restart
# Up to the top edge, where the window manager stops it.
drag_title -120 -400
until_true 'read -r x y w h <<< "$(client_geometry)"; read -r l t r b <<< "$(outer_rect "$frame")"; ((x == 560 && t == 0))' \
  10 || fail "the drag up did not leave the frame at 560 with its top at the top edge: $(outer_rect "$frame")"
steady "$frame" || fail "the frame did not come to rest at the top edge: $(outer_rect "$frame")"
top_edge="$(client_geometry)"
title_on_monitor "dragged up to the top edge"
shot monitors-top-edge
comes_back "$top_edge" "dragged up to the top edge" monitors-top-edge-restart
# Across all three, 700 high, from a line of the designed ten values: the
# window manager tells the frame's decorations before it shows, and the
# frame opens as high as all three monitors show it with them.
read -r l r t b <<< "$(xprop -id "$frame" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')"
across="$l $t $((2560 - l - r)) 700"
cut_across="$l $t $((2560 - l - r)) $((600 - t - b))"
stop_pelmor
printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "1 0 1 0 0 $across 0" > "$settings"
start_pelmor "$build/Samples/hello.cvx"
title_on_monitor "started across all three from a line without decorations"
frame_whole "started across all three from a line without decorations"
shot monitors-across-three
after="$(client_geometry)"
note "started from the line 1 0 1 0 0 $across 0 at $after (client), $(outer_rect "$frame") with its frame"
[ "$after" = "$cut_across" ] && ! maximised ||
  fail "the frame stored at $across came back at $after, not across all three as high as they show at $cut_across"

# 4. On the narrow monitor, the Open dialog and the About box lie on it.
xdotool windowsize "$frame" 440 560
xdotool windowmove "$frame" 2100 140
until_true '[ "$(client_geometry)" = "2100 140 440 560" ]' 10 ||
  fail "the window manager did not put the frame on the narrow monitor: $(client_geometry)"
title_on_monitor "on the narrow monitor"
opened=""
for try in 1 2 3; do
  key ctrl+o
  if open=$(window_named "Open" 5); then opened=yes; break; fi
done
[ -n "$opened" ] || fail "Ctrl+O opened no Open dialog on the narrow monitor"
# The dialog $2 (its name $1) lies whole on the narrow monitor, once the
# window manager has framed it and Pelmor has placed it by its frame.
on_narrow() {
  local l t r b dialog="$2"
  until_true 'read -r l t r b <<< "$(framed_rect "$dialog")"; [ -n "$l" ] && ((l >= 2080 && t >= 0 && r <= 2560 && b <= 800))' \
    5 || fail "$1 does not lie on the narrow monitor: $(outer_rect "$dialog")"
  steady "$dialog" || fail "$1 did not come to rest: $(outer_rect "$dialog")"
  read -r l t r b <<< "$(outer_rect "$dialog")"
  note "$1 beside the frame on the narrow monitor: $l $t $r $b"
  shot "$3"
  ((l >= 2080 && t >= 0 && r <= 2560 && b <= 800)) || fail "$1 does not lie on the narrow monitor: $l $t $r $b"
}
on_narrow "the Open dialog" "$open" narrow-open
key Escape
until_true 'gone Open' 5 || fail "Escape did not close the Open dialog"
open_menu alt+h "Alt+H opened no Help menu"
key a
about=$(window_named "About Pelmor" 5) || fail "Help > About opened no About box"
on_narrow "the About box" "$about" narrow-about
key Return
until_true 'gone "About Pelmor"' 5 || fail "Enter did not close the About box"

# 5. Left on the narrow monitor, and the monitor turned to landscape in its
# place: the frame lies whole on the monitors after a start, moved, as
# large as it was.
stop_pelmor
note "left on the narrow monitor; stored: $(stored_desktop)"
[ "$(stored_rect)" = "2100 140 440 560" ] || fail "Exit stored $(stored_desktop) for the frame at 2100, 140"
xrandr --delmonitor walk-narrow > /dev/null &&
  xrandr --setmonitor walk-narrow 800/212x480/127+2080+0 none > /dev/null ||
  fail "xrandr could not turn the narrow monitor"
xrandr --listmonitors >> "$out/monitors.txt"
start_pelmor
title_on_monitor "started with the narrow monitor turned"
frame_whole "started with the narrow monitor turned"
shot monitor-turned
turned="$(client_geometry)"
note "with the narrow monitor turned at $turned (client), $(outer_rect "$frame") with its frame"
! maximised || fail "the frame came back maximised"
[ "$(cut -d" " -f3-4 <<< "$turned")" = "440 560" ] || fail "the frame came back at $turned, not 440 x 560"
stop_pelmor
note "stored: $(stored_desktop)"
[ "$(stored_rect)" = "$turned" ] || fail "Exit stored $(stored_desktop) for the frame at $turned"
start_pelmor
title_on_monitor "started again with the narrow monitor turned"
[ "$(client_geometry)" = "$turned" ] || fail "the frame came back at $(client_geometry), not at $turned"

# 6. The frame moved mostly onto the second monitor, its title bar above
# the screen and 63 pixels of it on the first (where a person leaves it
# who drags it by its contents' edge); the second monitor gone, the frame
# comes back whole on the first, its title bar on it.
xdotool windowsize "$frame" 640 480
xdotool windowmove "$frame" 1217 0
until_true '[ "$(client_geometry)" = "1217 0 640 480" ]' 10 ||
  fail "the window manager did not move the frame to 1217, 0: $(client_geometry)"
steady "$frame" || fail "the frame did not come to rest at 1217, 0: $(outer_rect "$frame")"
shot monitors-straddling
note "moved to $(client_geometry) (client), $(outer_rect "$frame") with its frame"
stop_pelmor
note "stored: $(stored_desktop)"
[ "$(stored_rect)" = "1217 0 640 480" ] || fail "Exit stored $(stored_desktop) for the frame at 1217, 0"
xrandr --delmonitor walk-second > /dev/null || fail "xrandr could not remove the second monitor"
xrandr --listmonitors >> "$out/monitors.txt"
start_pelmor
title_on_monitor "started with the second monitor gone"
shot monitor-gone
read -r l t r b <<< "$(outer_rect "$frame")"
note "with the second monitor gone at $(client_geometry) (client), $l $t $r $b with its frame"
(( l >= 0 && t >= 0 && r <= 1280 && b <= 1024 )) || fail "the frame does not lie whole on the first monitor: $l $t $r $b"
! maximised || fail "the frame came back maximised"
stop_pelmor
note "stored: $(stored_desktop)"

walk_end
