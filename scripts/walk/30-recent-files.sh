#!/usr/bin/env bash
# The walk's block of the recent files: only files that opened join them,
# and a listed one that no longer opens leaves them when chosen. Four files
# that fail to open through Ctrl+O (a picture renamed .cvx, an empty file,
# a text file, a cut program) each show their box and stay off the File
# menu's recent files, which keep the programs opened before; a listed
# program deleted meanwhile, chosen from the menu by its number, shows its
# box and leaves the list.
#
# A named pipe given to Ctrl+O is refused at once and never opened: one
# that nobody writes to (p.cvx) and one that a writer waits on (w.cvx,
# `echo line > w.cvx` started before). Each shows its box at once ("Unable
# to open p.cvx: Is a named pipe"), the Open dialog comes back with the
# name, and the window answers the next keys (Escape, then Ctrl+O opens the
# dialog again) within a second; the writer still waits afterwards, and
# its line reaches the reader that comes then. Neither pipe joins the
# recent files.
#
#   30-recent-files.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

recent_list() { awk '/^\[/ {on = ($0 ~ /^\[lastfiles\]/); next} on && NF' "$settings" | tr -d '\r'; }
rf="$out/recent"
mkdir -p "$rf"
cp "$build/Samples/hello.cvx" "$rf/first.cvx"
cp "$build/Samples/hello.cvx" "$rf/second.cvx"
: > "$rf/empty.cvx"
printf 'x = 1\r\nprint x\r\n' > "$rf/notes.cvx"
head -c 700 "$build/Samples/hello.cvx" > "$rf/cut.cvx"
printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "$desktop" > "$settings"
start_pelmor "$rf/first.cvx"
# A picture renamed .cvx: the screen's, Pelmor on it.
/usr/bin/import -window root "png:$rf/picture.cvx"
# Ctrl+O, and the name $1 typed into the Open dialog (Return is the
# caller's). A window just opened takes the keys a moment later: Ctrl+O is
# given again when the first reached nothing.
open_dialog_with() {
  local try
  for try in 1 2 3; do
    key ctrl+o
    if window_named "Open" 5 > /dev/null; then
      key ctrl+a
      type_text "$1"
      return 0
    fi
  done
  fail "Ctrl+O opened no Open dialog ($1)"
}
for name in second picture empty notes cut; do
  open_dialog_with "$rf/$name.cvx"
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

# Named pipes given to Ctrl+O: refused at once, never opened.
mkfifo "$rf/p.cvx" "$rf/w.cvx"
# The writer of w.cvx waits in its open for a reader, as `echo line > w.cvx`
# does; its own status and what it wrote go to files of the block's.
bash -c 'echo "the writer'"'"'s line" > "$1"; echo "$?" > "$2"' writer "$rf/w.cvx" "$out/writer-status.txt" &
writer=$!
at_exit 'kill "$writer" 2> /dev/null'
start_pelmor "$rf/first.cvx"
# The seconds since $1 (an $EPOCHREALTIME), with two decimals.
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.2f", b - a}'; }
for name in p w; do
  open_dialog_with "$rf/$name.cvx"
  began=$EPOCHREALTIME
  key Return
  window_named "Pelmor" 3 > /dev/null || fail "the pipe $name.cvx brought no box at once (Pelmor waits on it?)"
  echo "$name.cvx: its box after $(since "$began") s" >> "$out/pipes.txt"
  shot "pipe-$name"
  key Return
  until_true 'gone Pelmor' 5 || fail "Enter did not close the box of the pipe $name.cvx"
  window_named "Open" 5 > /dev/null || fail "the Open dialog did not come back after the pipe $name.cvx"
  # The next keys are answered within a second: Escape ends the dialog,
  # Ctrl+O brings it again.
  began=$EPOCHREALTIME
  key Escape
  until_true 'gone Open' 1 || fail "Escape was not answered within a second after the pipe $name.cvx"
  key ctrl+o
  window_named "Open" 1 > /dev/null || fail "Ctrl+O was not answered within a second after the pipe $name.cvx"
  echo "$name.cvx: Escape and Ctrl+O answered after $(since "$began") s" >> "$out/pipes.txt"
  shot "pipe-$name-answered"
  key Escape
  until_true 'gone Open' 5 || fail "Escape did not close the Open dialog after the pipe $name.cvx"
done
# The writer still waits in its open: nobody opened the pipe. Its line
# reaches the reader that comes now.
[ ! -e "$out/writer-status.txt" ] && kill -0 "$writer" 2> /dev/null ||
  fail "the writer of w.cvx was let go (status $(cat "$out/writer-status.txt" 2> /dev/null))"
timeout 10 cat "$rf/w.cvx" > "$out/writer-read.txt" || fail "no line came from w.cvx"
[ "$(cat "$out/writer-read.txt")" = "the writer's line" ] || fail "w.cvx gave \"$(cat "$out/writer-read.txt")\""
until_true '[ -s "$out/writer-status.txt" ]' 5 || fail "the writer of w.cvx did not end"
[ "$(cat "$out/writer-status.txt")" = 0 ] || fail "the writer of w.cvx failed: $(cat "$out/writer-status.txt")"
stop_pelmor
recent_list > "$out/recent-pipes.txt"
grep -q -e "/p.cvx" -e "/w.cvx" "$out/recent-pipes.txt" && fail "a pipe joined the recent files"

walk_end
