#!/usr/bin/env bash
# The walk's block of two monitors side by side, 1280 x 1024 each, on a
# desktop of their own (one screen 2560 wide split by xrandr; the walk's
# screen is too small to split): the frame maximised on the first is moved
# to the second as a window manager's "move to monitor" does (openbox moves
# a maximised window so and keeps it maximised); after Exit and a start it
# is maximised on the second again, and restored, it stands at the place
# it had on the first, on the second. Without xrandr the block is left out,
# and says so.
#
#   20-monitors.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
walk_screen=2560x1024
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"
if ! command -v xrandr > /dev/null; then
  echo "walk/$block: no xrandr here: the walk on two monitors is left out" >&2
  exit 0
fi

xrandr --setmonitor walk-first 1280/338x1024/270+0+0 screen > /dev/null &&
  xrandr --setmonitor walk-second 1280/338x1024/270+1280+0 none > /dev/null ||
  fail "xrandr could not split the screen into two monitors"
xrandr --listmonitors > "$out/monitors.txt"
printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "1 0 1 0 1 60 40 860 620 0" > "$settings"
start_pelmor "$build/Samples/hello.cvx"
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

walk_end
