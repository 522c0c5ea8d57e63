#!/usr/bin/env bash
# The walk's block of two monitors side by side, 1600 x 1024 and 960 x 768,
# on a desktop of their own (one screen 2560 wide split by xrandr; the
# walk's screen is too small to split). The settings keep the frame's
# contents without the window manager's frame, and the frame comes back
# with its title bar on a monitor after every start (xwininfo and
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
#   3. moved with its title bar above the screen and 63 pixels of it on the
#      first monitor, the rest on the second, and the second monitor then
#      removed (xrandr --delmonitor), the frame comes back whole on the
#      first monitor, its title bar on it.
#
# The stored lines and the frame's rectangles of each step are written to
# monitors.txt. Without xrandr the block is left out, and says so.
#
#   20-monitors.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
walk_screen=2560x1024
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"
if ! command -v xrandr > /dev/null; then
  echo "walk/$block: no xrandr here: the walk on two monitors is left out" >&2
  exit 0
fi

xrandr --setmonitor walk-first 1600/423x1024/271+0+0 screen > /dev/null &&
  xrandr --setmonitor walk-second 960/254x768/203+1600+0 none > /dev/null ||
  fail "xrandr could not split the screen into two monitors"
xrandr --listmonitors > "$out/monitors.txt"
note() { echo "$*" >> "$out/monitors.txt"; }

# 1. Fresh settings: maximised on the first monitor; restored by a double
# click, its contents stored and put back by the next start.
printf '[lastfiles]\r\n[programs]\r\n' > "$settings"
start_pelmor "$build/Samples/hello.cvx"
read -r x y w h <<< "$(client_geometry)"
(( x < 1600 && x + w <= 1600 && w > 1500 )) && maximised ||
  fail "from fresh settings the frame is not maximised on the first monitor: $x $y $w $h"
title_on_monitor "fresh settings, maximised on the first"
shot fresh-maximised
title_double_click
until_true '! maximised' 10 || fail "a double click on its title did not restore the frame"
sleep 0.3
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
xdotool windowmove "$frame" 1700 50
until_true 'read -r x y w h <<< "$(client_geometry)"; (( x >= 1600 && w > 900 )) && maximised' 10 ||
  fail "the window manager did not move the frame maximised to the second monitor: $(client_geometry)"
shot monitors-moved
before="$(client_geometry)"
stop_pelmor
note "maximised on the second monitor at $before (client); stored: $(stored_desktop)"
read -r sx sy sw sh <<< "$(stored_rect)"
(( sx >= 1600 && sx + sw <= 2560 && sy >= 0 && sy + sh <= 768 )) ||
  fail "Exit stored no rectangle on the second monitor: $(stored_desktop)"
start_pelmor
title_on_monitor "started maximised on the second"
shot monitors-restart
after="$(client_geometry)"
[ "$before" = "$after" ] && maximised || fail "the frame came back at $after, not maximised on the second monitor at $before"
stored="$(stored_rect)"
title_double_click
until_true '! maximised' 10 || fail "the frame was not restored on the second monitor"
sleep 0.3
title_on_monitor "restored on the second"
shot monitors-restored
restored="$(client_geometry)"
read -r l t r b <<< "$(outer_rect "$frame")"
note "restored on the second at $restored (client), $l $t $r $b with its frame"
[ "$restored" = "$stored" ] || fail "the frame was restored at $restored, not at its stored place $stored"
(( l >= 1600 && t >= 0 && r <= 2560 && b <= 768 )) ||
  fail "the restored frame does not lie whole on the second monitor: $l $t $r $b"

# 3. The frame moved mostly onto the second monitor, its title bar above
# the screen and 63 pixels of it on the first (where a person leaves it
# who drags it by its contents' edge); the second monitor gone, the frame
# comes back whole on the first, its title bar on it.
xdotool windowmove "$frame" 1537 0
until_true '[ "$(client_geometry | cut -d" " -f1-2)" = "1537 0" ]' 10 ||
  fail "the window manager did not move the frame to 1537, 0: $(client_geometry)"
sleep 0.3
shot monitors-straddling
note "moved to $(client_geometry) (client), $(outer_rect "$frame") with its frame"
stop_pelmor
note "stored: $(stored_desktop)"
[ "$(stored_rect)" = "1537 0 640 480" ] || fail "Exit stored $(stored_desktop) for the frame at 1537, 0"
xrandr --delmonitor walk-second > /dev/null || fail "xrandr could not remove the second monitor"
xrandr --listmonitors >> "$out/monitors.txt"
start_pelmor
title_on_monitor "started with the second monitor gone"
shot monitor-gone
read -r l t r b <<< "$(outer_rect "$frame")"
note "with the second monitor gone at $(client_geometry) (client), $l $t $r $b with its frame"
(( l >= 0 && t >= 0 && r <= 1600 && b <= 1024 )) || fail "the frame does not lie whole on the first monitor: $l $t $r $b"
! maximised || fail "the frame came back maximised"
stop_pelmor
note "stored: $(stored_desktop)"

walk_end
