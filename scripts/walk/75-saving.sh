#!/usr/bin/env bash
# The walk's block of saving: a save that the disk has no room for, and a
# save through a symbolic link, as a user meets them:
#   a. Pelmor started under a file-size limit (`ulimit -f 64`, as a login
#      script or a batch queue sets one: 64 KB) on hello.cvx; an input file
#      of 98,000 bytes opened in its window, a letter typed and saved with
#      Ctrl+S over itself: the stop box of the Input File says that it is
#      unable to save ("File too large") and offers Retry and Cancel;
#      Retry tries again and brings the box again, Cancel ends the save.
#      Pelmor still runs, and the folder holds its files as they were (the
#      input file its own bytes, no backup made) and no temporary file;
#   b. in the same Pelmor, Save Draft As onto a name that is a symbolic
#      link into another folder: the file there gets the Draft, its old
#      content goes to its backup beside it, the link stays the same link,
#      and neither folder holds a temporary file or a backup of the link.
#
#   75-saving.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

work="$out/work"
other="$out/other"
mkdir -p "$work" "$other"
cp "$build/Samples/hello.cvx" "$work/hello.cvx"
# 98,000 bytes of input: 2,000 lines of 49.
for ((i = 1; i <= 2000; i++)); do printf 'line %04d of the input file, long enough to fill\n' "$i"; done > "$work/big.txt"
cp "$work/big.txt" "$out/big-before.txt"
printf 'the old draft' > "$other/real.drf"
ln -s ../other/real.drf "$work/link.drf"

# What the two folders hold, one line a name: links with their targets,
# files with their sizes and checksums.
folders() {
  local f
  for f in "$work"/* "$other"/*; do
    if [ -L "$f" ]; then
      echo "$f -> $(readlink "$f")"
    else
      echo "$f $(wc -c < "$f") $(md5sum < "$f" | cut -c1-32)"
    fi
  done
}
# Whether a Retry/Cancel stop box of the Input File is up.
input_box() { window_named "Input File" 10; }

pelmor_through=(bash -c 'ulimit -f 64; exec "$@"' limited)
start_pelmor "$work/hello.cvx"
[ "$(awk '/^Max file size/ {print $4}' "/proc/$pid/limits")" = 65536 ] ||
  fail "Pelmor does not run under the file-size limit of 64 KB: $(grep 'Max file size' "/proc/$pid/limits")"
folders > "$out/folders-before.txt"

# a. The input file over the limit.
key alt+f
sleep 0.2
key f
window_named "Open Input File" > /dev/null || fail "File > Open Input File opened no dialog"
key ctrl+a
type_text "$work/big.txt"
key Return
until_true 'gone "Open Input File"' 10 || fail "Open Input File did not close"
sleep 1
key ctrl+Home
type_text "Z"
sleep 0.3
shot input-edited
key ctrl+s
window_named "Save Input File As" > /dev/null || fail "Ctrl+S in big.txt opened no Save Input File As"
key Return
window_named "Save As" > /dev/null || fail "saving over big.txt asked nothing"
key y
box=$(input_box) || fail "a save past the file-size limit brought no box of the Input File"
active "$box" "the box of the failed save"
shot file-too-large
[ "$(red_icon_pixels "$box")" -gt 20 ] || fail "the box of the failed save has no stop icon"
kill -0 "$pid" 2> /dev/null || fail "Pelmor ended at the save past the file-size limit"
# Retry writes again and fails again.
key Return
until_true '[ "$(xdotool search --onlyvisible --name "^Input File$" 2> /dev/null | head -n 1)" != "$box" ]' 10 ||
  fail "Retry did not end the first box"
box=$(input_box) || fail "Retry past the file-size limit brought no box again"
active "$box" "the box of the second try"
shot file-too-large-again
key Escape
until_true 'gone "Input File"' 10 || fail "Cancel did not end the box of the failed save"
sleep 0.5
shot cancelled
kill -0 "$pid" 2> /dev/null || fail "Pelmor ended after Cancel"
cmp -s "$work/big.txt" "$out/big-before.txt" || fail "big.txt is not as it was after the failed save"
folders > "$out/folders-after-cancel.txt"
cmp -s "$out/folders-before.txt" "$out/folders-after-cancel.txt" ||
  fail "the folders are not as they were after the failed save: $(diff "$out/folders-before.txt" "$out/folders-after-cancel.txt" | tr '\n' ' ')"

# b. Save Draft As onto the link into the other folder.
key alt+f
sleep 0.2
key d
window_named "Save Draft As" > /dev/null || fail "File > Save Draft As opened no dialog"
key ctrl+a
type_text "$work/link.drf"
key Return
window_named "Save As" > /dev/null || fail "Save Draft As over link.drf asked nothing"
key y
until_true '[ "$(head -c 2 "$other/real.drf" | od -An -tx1 | tr -d " ")" = aaaa ]' 10 ||
  fail "Save Draft As onto link.drf did not write the Draft into other/real.drf"
sleep 0.5
shot saved-through-link
[ -L "$work/link.drf" ] && [ "$(readlink "$work/link.drf")" = ../other/real.drf ] ||
  fail "link.drf is no longer the link to ../other/real.drf: $(ls -l "$work/link.drf")"
[ "$(cat "$other/real~.drf")" = "the old draft" ] || fail "other/real~.drf does not hold the old draft"
folders > "$out/folders-after-link.txt"
ls -la "$work" "$other" > "$out/listing-after-link.txt"
! ls "$work" "$other" | grep -q -e '\$\$\$' -e '^link~' ||
  fail "a temporary file or a backup of the link was left: $(ls "$work" "$other" | tr '\n' ' ')"

# Exit: the input file's change is not saved.
key alt+f
sleep 0.2
key x
question=$(window_named "Exit|Pelmor" 10) || fail "Exit asked nothing about the changed input file"
active "$question" "the question about the changed input file"
shot exit-question
key n
until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit did not end Pelmor"
wait "$pid" || true
pid=""
cmp -s "$work/big.txt" "$out/big-before.txt" || fail "big.txt changed at Exit"

walk_end
