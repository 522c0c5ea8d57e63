#!/usr/bin/env bash
# The walk's block of the recent files: only files that opened join them,
# and a listed one that no longer opens leaves them when chosen. Four files
# that fail to open through Ctrl+O (a picture renamed .cvx, an empty file,
# a text file, a cut program) each show their box and stay off the File
# menu's recent files, which keep the programs opened before; a listed
# program deleted meanwhile, chosen from the menu by its number, shows its
# box and leaves the list.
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

walk_end
