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
#      and neither folder holds a temporary file or a backup of the link;
#   c. Save Draft As onto a file of another owner and group (1000:100, mode
#      664, a group's shared file): the file holds the Draft and keeps its
#      owner, group and mode; its backup holds its old bytes;
#   d. Save Draft As onto a file with a second name in the other folder (a
#      hard link, as a backup scheme or a shared folder makes): both names
#      still name one file, which holds the Draft; its backup holds the old
#      bytes;
#   e. Save Draft As onto a file with an access list (user 1003 may read
#      it, its group may not: shown 640) and an attribute (user.origin): the
#      file holds the Draft with the same list and attribute, and so does
#      its backup, which holds the old bytes;
#   f. a second Pelmor, its system calls traced (strace, attached to it):
#      a save whose permission change the system refuses (the trace makes
#      fchmod fail with EPERM, as some network and FUSE mounts do): the stop
#      box of the Draft says "Unable to Save" with "Operation not
#      permitted"; Cancel leaves the file as it was and no temporary file;
#      a save traced: its file calls in their order (the folder held, the
#      file looked at once in it, by a descriptor that opens nothing of it;
#      the temporary file made, its mode given and synced, the old file's
#      second name made as the backup from that descriptor, the new file
#      renamed over the name, the folder synced: every name made, linked and
#      renamed relative to the held folder's descriptor, none by a path);
#      the same for a file with a second name, rewritten in place (its
#      backup a copy, synced, the new content synced before the first write
#      into the file); then a save the trace holds right after it made
#      the backup, before its rename, where Pelmor is killed (kill -9): the
#      name holds the old file, whole, the backup is its second name, and
#      the new content lies whole in the temporary file;
#   g. a third Pelmor, run by a member of a group (uid 1000, in group 100)
#      in the group's folder whose files only their owners may move (mode
#      3775), over a Draft of theirs whose backup another member (uid 1001)
#      left there: Save Draft As asks whether to save without keeping the
#      previous version, naming the backup in the way; No leaves every file
#      as it was, Yes saves the Draft and leaves the other member's backup
#      as it was;
#   h. a Pelmor run by another member of the group (uid 1001, in group
#      100), over the input file of a colleague (x.txt, uid 1000, mode 644)
#      in that folder, opened by File > Open Input File: "777" typed, the
#      window closed with Ctrl+F4, its question answered Yes; the stop box
#      of the Input File says x.txt is read-only, and OK leaves the window
#      with its text still changed (the "*" and "Modified" stay); Ctrl+F4
#      asks again (Cancel keeps the window), and so does Exit, whose No
#      ends Pelmor; x.txt is as it was;
#   i. a root Pelmor, traced, whose save's folder sync fails once after the
#      new file took the name (the trace makes the folder's fsync fail with
#      EIO): the box of the Draft says the file was saved but is not yet
#      safe on the disk, naming the previous backup where it waits, with a
#      warning icon; Retry syncs again, and the folder holds the Draft, its
#      backup, and nothing of the save's own;
#   j. a member (uid 1000) saves a Draft of a colleague (uid 1002, who is
#      not in the group: mode 660) in the lab folder: the file is rewritten
#      in place and keeps its owner; its backup, the member's copy, is read
#      by the colleague through a named entry of its access list, and by no
#      stranger (uid 1005);
#   k. the member's own read-only Draft (mode 444, one name): Save Draft As
#      over it says that it is read-only, and nothing changes.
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

# Save Draft As onto $1, answering Yes to the question of replacing it;
# waits until the file's bytes are a document's (a Draft).
save_draft_over() {
  key alt+f
  sleep 0.2
  key d
  window_named "Save Draft As" > /dev/null || fail "File > Save Draft As opened no dialog"
  key ctrl+a
  type_text "$1"
  key Return
  # The name's completion, shown for a file of the folder, may take the
  # first Return.
  if ! window_named "Save As" 3 > /dev/null; then
    gone "Save Draft As" || key Return
    window_named "Save As" > /dev/null || fail "Save Draft As over $1 asked nothing"
  fi
  key y
}
is_draft() { [ "$(head -c 2 "$1" | od -An -tx1 | tr -d " ")" = aaaa ]; }
# Owner, group, mode and inode of a file.
owned() { stat -c '%u:%g %a %i' "$1"; }

# c. A group's shared file of another owner.
printf 'the group'"'"'s draft' > "$work/shared.drf"
chown 1000:100 "$work/shared.drf"
chmod 664 "$work/shared.drf"
ls -ln "$work/shared.drf" > "$out/shared-before.txt"
save_draft_over "$work/shared.drf"
until_true 'is_draft "$work/shared.drf"' 10 || fail "Save Draft As did not write the Draft into shared.drf"
sleep 0.5
shot saved-shared
ls -ln "$work/shared.drf" "$work/shared~.drf" > "$out/shared-after.txt"
[ "$(stat -c '%u:%g %a' "$work/shared.drf")" = "1000:100 664" ] ||
  fail "shared.drf did not keep its owner, group and mode: $(ls -ln "$work/shared.drf")"
[ "$(cat "$work/shared~.drf")" = "the group's draft" ] || fail "shared~.drf does not hold the old bytes"

# d. A file with a second name in the other folder.
printf 'the named draft' > "$work/named.drf"
ln "$work/named.drf" "$other/alias.drf"
before="$(owned "$work/named.drf")"
save_draft_over "$work/named.drf"
until_true 'is_draft "$work/named.drf"' 10 || fail "Save Draft As did not write the Draft into named.drf"
sleep 0.5
shot saved-second-name
ls -lni "$work/named.drf" "$other/alias.drf" "$work/named~.drf" > "$out/named-after.txt"
[ "$(owned "$work/named.drf")" = "$before" ] || fail "named.drf is not the same file: $before, now $(owned "$work/named.drf")"
[ "$(stat -c %i "$other/alias.drf")" = "$(stat -c %i "$work/named.drf")" ] ||
  fail "other/alias.drf is no longer a name of named.drf"
[ "$(cat "$work/named~.drf")" = "the named draft" ] || fail "named~.drf does not hold the old bytes"
! ls "$work" "$other" | grep -q '\$\$\$' || fail "a temporary file was left: $(ls "$work" "$other" | tr '\n' ' ')"

# e. A file with an access list and an attribute.
printf 'the listed draft' > "$work/listed.drf"
chmod 640 "$work/listed.drf"
setfacl -m u:1003:r,g::-,m::r "$work/listed.drf"
setfattr -n user.origin -v lab "$work/listed.drf"
getfacl -cn "$work/listed.drf" > "$out/listed-acl-before.txt"
save_draft_over "$work/listed.drf"
until_true 'is_draft "$work/listed.drf"' 10 || fail "Save Draft As did not write the Draft into listed.drf"
sleep 0.5
shot saved-access-list
for f in "$work/listed.drf" "$work/listed~.drf"; do
  getfacl -cn "$f" > "$out/listed-acl-after.txt"
  cmp -s "$out/listed-acl-before.txt" "$out/listed-acl-after.txt" ||
    fail "$f lost the access list: $(tr '\n' ' ' < "$out/listed-acl-after.txt")"
  [ "$(getfattr --only-values -n user.origin "$f" 2> /dev/null)" = lab ] || fail "$f lost its attribute user.origin"
  [ "$(stat -c %a "$f")" = 640 ] || fail "$f is not shown 640: $(stat -c %a "$f")"
done
[ "$(cat "$work/listed~.drf")" = "the listed draft" ] || fail "listed~.drf does not hold the old bytes"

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

# f. A second Pelmor, traced. The trace, attached to it, writes its file
# calls to $out/$1.trace and makes them fail or wait as the options after
# it say; waits until it is attached. The block names the trace, whose
# file lies in the block's folder: a call that left the name out (as
# `trace_pelmor -e inject=...`) would give strace "-e" for the file of its
# -o, which strace makes, empty, in the folder the walk runs in, before it
# fails on what follows.
tracing=""
trace_pelmor() {
  case "${1:-}" in
    "" | -* | */*) fail "trace_pelmor: \"${1:-}\" is no name for a trace (the options come after the name)" ;;
  esac
  local log="$out/$1.trace"
  shift
  strace -f -tt -y -p "$pid" -o "$log" \
    -e trace=openat,write,fchown,fchmod,fsync,close,rename,renameat,renameat2,link,linkat,unlink,unlinkat,ftruncate,copy_file_range "$@" \
    2> "$out/strace-errors.txt" &
  tracing=$!
  until_true 'grep -q "Process $pid attached" "$out/strace-errors.txt"' 10 ||
    fail "strace did not attach to Pelmor: $(cat "$out/strace-errors.txt")"
}
untrace() {
  kill "$tracing" 2> /dev/null || true
  wait "$tracing" 2> /dev/null || true
  tracing=""
}
pelmor_through=()
start_pelmor "$work/hello.cvx"
printf 'the refused draft' > "$work/refused.drf"
before="$(owned "$work/refused.drf")"
trace_pelmor refused -e inject=fchmod:error=EPERM
save_draft_over "$work/refused.drf"
box=$(window_named "Draft" 10) || fail "a save whose mode change was refused brought no box of the Draft"
active "$box" "the box of the refused mode"
shot mode-refused
[ "$(red_icon_pixels "$box")" -gt 20 ] || fail "the box of the refused mode has no stop icon"
key Escape
until_true 'gone "Draft"' 10 || fail "Cancel did not end the box of the refused mode"
untrace
grep -q 'fchmod(.*= -1 EPERM (Operation not permitted) (INJECTED)' "$out/refused.trace" ||
  fail "the trace refused no fchmod: $(grep fchmod "$out/refused.trace")"
[ "$(cat "$work/refused.drf")" = "the refused draft" ] && [ "$(owned "$work/refused.drf")" = "$before" ] ||
  fail "refused.drf is not as it was after the refused save"
! ls "$work" | grep -q -e '\$\$\$' -e '^refused~' || fail "the refused save left files: $(ls "$work" | tr '\n' ' ')"

# A save traced as it goes: its file calls in their order.
printf 'the traced draft' > "$work/traced.drf"
trace_pelmor saved
save_draft_over "$work/traced.drf"
until_true 'is_draft "$work/traced.drf"' 10 || fail "Save Draft As did not write the Draft into traced.drf"
sleep 0.5
untrace
pid_of_save="$(grep -m 1 'traced\.\$\$\$' "$out/saved.trace" | cut -d ' ' -f 1)"
# The save's own calls: those of the thread that saved, on the names and
# descriptors of the save (the descriptor the temporary file got, and the
# folder's), leaving out the other writes of the event loop.
awk -v t="$pid_of_save" '$1 == t' "$out/saved.trace" |
  sed -n '/traced\.\$\$\$/,/unlink\|traced~\.\$\$\$/p' > "$out/save-calls.txt"
awk -v t="$pid_of_save" '$1 == t' "$out/saved.trace" | grep -m 1 -B 3 'traced\.\$\$\$' > "$out/save-look.txt" || true
grep -q 'openat(.*traced\.drf.*O_NOFOLLOW.*O_PATH' "$out/save-look.txt" ||
  fail "the traced save did not hold traced.drf by a descriptor before it wrote: $(cat "$out/save-look.txt")"
# The held folder as the trace shows its descriptor: "4</.../work>".
held="[0-9]+<$(realpath "$work")>"
for call in "openat\($held, \"traced\.\\\$\\\$\\\$\".*O_EXCL" 'fchmod\(' 'fsync\(' \
            "linkat\(.*\"/proc/self/fd/[0-9]+\", $held, \"traced~\.drf\"" \
            "renameat\($held, \"traced\.\\\$\\\$\\\$\", $held, \"traced\.drf\"\)" \
            "openat\($held, \"\.\", .*O_DIRECTORY"; do
  grep -q -E "$call" "$out/save-calls.txt" || fail "the traced save made no call $call: $(cat "$out/save-calls.txt")"
done
# No name of the folder is reached by its path once the folder is held.
! grep -E '^[0-9]+ [0-9:.]+ (openat|renameat2?|linkat|unlinkat)\(AT_FDCWD[^,]*, "[^"]*/work/' "$out/save-calls.txt" |
  grep -v -E '"/proc/self/fd/' | grep -q . ||
  fail "the traced save reached a name by its path: $(grep -E 'AT_FDCWD[^,]*, "[^"]*/work/' "$out/save-calls.txt")"
order="$(grep -o -E '(fchmod|fsync|linkat|renameat2?)\(' "$out/save-calls.txt" | tr -d '(' | uniq | tr '\n' ' ')"
case "$order" in
  "fchmod fsync linkat renameat fsync "*) ;;
  *) fail "the traced save's calls are not in the order of a safe save: $order" ;;
esac

# A file with a second name, traced as it is rewritten in place: the
# backup a copy made and synced, the folder synced, the new content
# synced, then the file rewritten from it and synced.
printf 'the named traced draft' > "$work/kept.drf"
ln "$work/kept.drf" "$other/kept-alias.drf"
trace_pelmor kept
save_draft_over "$work/kept.drf"
until_true 'is_draft "$work/kept.drf"' 10 || fail "Save Draft As did not write the Draft into kept.drf"
sleep 0.5
untrace
pid_of_save="$(grep -m 1 'kept\.\$\$\$' "$out/kept.trace" | cut -d ' ' -f 1)"
awk -v t="$pid_of_save" '$1 == t' "$out/kept.trace" | grep -E "<$(realpath "$work")[/>]|/proc/self/fd" > "$out/kept-calls.txt"
# Each copy by the file it reads, each sync by the file it syncs, the
# folder's path left out ("fsync(</kept.drf>", the folder "fsync(<>").
order="$(grep -o -E '(copy_file_range|fsync)\([0-9]+<[^>]*>' "$out/kept-calls.txt" |
  sed -E "s#\(([0-9]+)<$(realpath "$work")#(<#" | uniq | tr '\n' ' ')"
case "$order" in
  *'copy_file_range(</kept.drf> fsync(</kept.1.$$$> fsync(<> fsync(</kept.$$$> copy_file_range(</kept.$$$> fsync(</kept.drf> '*) ;;
  *) fail "the save in place did not copy, sync the backup and the folder, sync the new content and then rewrite: $order" ;;
esac
[ "$(stat -c %i "$other/kept-alias.drf")" = "$(stat -c %i "$work/kept.drf")" ] || fail "kept-alias.drf is no longer a name of kept.drf"
[ "$(cat "$work/kept~.drf")" = "the named traced draft" ] || fail "kept~.drf does not hold the old bytes"

# A save held right after it made the old file's second name (the backup),
# before the new file takes the name, and Pelmor killed there (kill -9).
printf 'the killed draft' > "$work/killed.drf"
# Only the second names made in the held folder are held (-P, which the
# trace matches on the folder's descriptor): the toolkit makes second
# names of its own files too (its settings, written through a file
# without a name).
trace_pelmor killed -P "$(realpath "$work")" -e inject=linkat:delay_exit=30000000
save_draft_over "$work/killed.drf"
until_true '[ -e "$work/killed~.drf" ]' 10 || fail "the save made no backup of killed.drf"
sleep 0.5
shot held-after-the-backup
kill -9 "$pid"
wait "$pid" 2> /dev/null || true
pid=""
untrace
ls -l "$work" > "$out/killed-listing.txt"
[ "$(cat "$work/killed.drf")" = "the killed draft" ] ||
  fail "killed.drf does not hold the old file after the kill: $(head -c 40 "$work/killed.drf" | od -c | head -n 2)"
[ "$(stat -c %i "$work/killed~.drf")" = "$(stat -c %i "$work/killed.drf")" ] ||
  fail "killed~.drf is no second name of the old file"
is_draft "$work/killed.\$\$\$" || fail "the new content was not whole in killed.\$\$\$ before the rename"

# g. A member of group 100 in the group's folder whose files only their
# owners may move, over a Draft of theirs beside another member's backup.
shared_folder
lab="$shared/lab"
mkdir "$lab"
chown 0:100 "$lab"
chmod 3775 "$lab"
cp "$work/hello.cvx" "$shared/hello.cvx"
chmod 644 "$shared/hello.cvx"
printf 'the member'"'"'s draft' > "$lab/st.drf"
chown 1000:100 "$lab/st.drf"
chmod 664 "$lab/st.drf"
printf 'another member'"'"'s backup' > "$lab/st~.drf"
chown 1001:100 "$lab/st~.drf"
chmod 644 "$lab/st~.drf"
# The folder's names with their owners, modes and checksums.
lab_files() { (cd "$lab" && for f in *; do echo "$f $(stat -c '%u:%g %a %i' "$f") $(md5sum < "$f" | cut -c1-32)"; done); }
lab_files > "$out/lab-before.txt"
start_pelmor_as 1000 1000,100 "$shared/hello.cvx"
[ "$(awk '/^Uid:/ {print $2}' "/proc/$pid/status")" = 1000 ] || fail "Pelmor does not run as uid 1000"
# Save Draft As onto st.drf, answering the question of keeping the
# previous version with $1 (n or y).
save_in_lab() {
  save_draft_over "$lab/st.drf"
  question=$(window_named "Draft" 10) || fail "saving st.drf beside another member's backup asked nothing"
  active "$question" "the question of saving without the previous version"
  shot "without-previous-version-$1"
  key "$1"
  until_true 'gone "Draft"' 10 || fail "the answer $1 did not end the question"
}
save_in_lab n
sleep 0.5
lab_files > "$out/lab-after-no.txt"
cmp -s "$out/lab-before.txt" "$out/lab-after-no.txt" ||
  fail "No changed the lab's files: $(diff "$out/lab-before.txt" "$out/lab-after-no.txt" | tr '\n' ' ')"
save_in_lab y
until_true 'is_draft "$lab/st.drf"' 10 || fail "Yes did not save the Draft into st.drf"
sleep 0.5
shot saved-without-previous-version
lab_files > "$out/lab-after-yes.txt"
[ "$(stat -c '%u:%g %a' "$lab/st.drf")" = "1000:100 664" ] || fail "st.drf is not 1000:100 664: $(ls -ln "$lab/st.drf")"
[ "$(cat "$lab/st~.drf")" = "another member's backup" ] && [ "$(stat -c '%u:%g %a' "$lab/st~.drf")" = "1001:100 644" ] ||
  fail "the other member's backup changed: $(ls -ln "$lab/st~.drf")"
[ "$(ls "$lab" | tr '\n' ' ')" = "st.drf st~.drf " ] || fail "the lab holds other files: $(ls "$lab" | tr '\n' ' ')"
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
pid=""

# h. A refused save, and the close check after it: the text stays changed.
printf 'old\r\n' > "$lab/x.txt"
chown 1000:100 "$lab/x.txt"
chmod 644 "$lab/x.txt"
lab_files > "$out/lab-before-refusal.txt"
start_pelmor_as 1001 1001,100 "$shared/hello.cvx"
[ "$(awk '/^Uid:/ {print $2}' "/proc/$pid/status")" = 1001 ] || fail "Pelmor does not run as uid 1001"
open_input_file "$lab/x.txt"
key ctrl+End
type_text "777"
sleep 0.3
shot colleagues-input-changed
# Ctrl+F4 closes the program window, once its question is answered.
close_asks() {
  key ctrl+F4
  question=$(window_named "Close" 10) || fail "Ctrl+F4 asked nothing about the changed input file ($1)"
  active "$question" "the question about the changed input file ($1)"
  shot "close-question-$1"
}
close_asks first
key y
box=$(window_named "Input File" 10) || fail "saving the colleague's x.txt brought no box of the Input File"
active "$box" "the box of the refused save"
shot refused-read-only
[ "$(red_icon_pixels "$box")" -gt 20 ] || fail "the box of the refused save has no stop icon"
key Return
until_true 'gone "Input File"' 10 || fail "OK did not end the box of the refused save"
sleep 0.5
shot still-changed
kill -0 "$pid" 2> /dev/null || fail "Pelmor ended after the refused save"
close_asks again
key Escape
until_true 'gone Close' 10 || fail "Cancel did not end the question of Ctrl+F4"
sleep 0.3
key alt+f
sleep 0.2
key x
question=$(window_named "Exit" 10) || fail "Exit asked nothing about the input file the refused save left changed"
active "$question" "the question of Exit"
shot exit-asks
key n
until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit did not end Pelmor"
wait "$pid" || true
pid=""
lab_files > "$out/lab-after-refusal.txt"
cmp -s "$out/lab-before-refusal.txt" "$out/lab-after-refusal.txt" ||
  fail "the refused save changed the lab's files: $(diff "$out/lab-before-refusal.txt" "$out/lab-after-refusal.txt" | tr '\n' ' ')"

# i. A root Pelmor whose save's folder sync fails once, after the new
# file took the name: saved, not yet safe; Retry syncs again.
pelmor_through=()
start_pelmor "$work/hello.cvx"
printf 'the unsafe draft' > "$work/unsafe.drf"
printf 'its older backup' > "$work/unsafe~.drf"
# Only calls on the held folder itself are traced (-P): the first fsync
# among them is the folder's, after the rename.
trace_pelmor unsynced -P "$(realpath "$work")" -e inject=fsync:error=EIO:when=1
save_draft_over "$work/unsafe.drf"
box=$(window_named "Draft" 10) || fail "a save whose folder sync failed brought no box of the Draft"
active "$box" "the box of the unsynced save"
shot saved-not-yet-safe
[ "$(warning_icon_pixels "$box")" -gt 20 ] || fail "the box of the unsynced save has no warning icon"
is_draft "$work/unsafe.drf" || fail "unsafe.drf does not hold the Draft while the box says it was saved"
[ "$(cat "$work/unsafe~.\$\$\$")" = "its older backup" ] ||
  fail "the previous backup does not wait in unsafe~.\$\$\$, which the box names: $(ls "$work" | tr '\n' ' ')"
key Return
until_true 'gone "Draft"' 10 || fail "Retry did not end the box of the unsynced save"
sleep 0.5
untrace
grep -q 'fsync(.*= -1 EIO (Input/output error) (INJECTED)' "$out/unsynced.trace" ||
  fail "the trace failed no fsync of the folder: $(grep fsync "$out/unsynced.trace")"
[ "$(grep -c 'fsync(' "$out/unsynced.trace")" -ge 2 ] || fail "Retry did not sync the folder again"
[ "$(cat "$work/unsafe~.drf")" = "the unsafe draft" ] || fail "unsafe~.drf does not hold the old bytes"
! ls "$work" | grep -q '^unsafe.*\$\$\$' || fail "the save left files of its own: $(ls "$work" | tr '\n' ' ')"
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
pid=""

# j. A member saves a colleague's Draft (uid 1002, not in the group, mode
# 660): rewritten in place; its backup, the member's copy, is read by the
# colleague through its access list, by no stranger.
printf 'the colleague'"'"'s draft' > "$lab/col.drf"
chown 1002:100 "$lab/col.drf"
chmod 660 "$lab/col.drf"
before="$(owned "$lab/col.drf")"
# k's file: the member's own, read-only.
printf 'the read-only draft' > "$lab/ro.drf"
chown 1000:100 "$lab/ro.drf"
chmod 444 "$lab/ro.drf"
start_pelmor_as 1000 1000,100 "$shared/hello.cvx"
save_draft_over "$lab/col.drf"
until_true 'is_draft "$lab/col.drf"' 10 || fail "Save Draft As did not write the Draft into the colleague's col.drf"
sleep 0.5
shot saved-colleagues-draft
[ "$(owned "$lab/col.drf")" = "$before" ] || fail "col.drf is not the same file: $before, now $(owned "$lab/col.drf")"
ls -ln "$lab/col.drf" "$lab/col~.drf" > "$out/colleague-after.txt"
getfacl -cn "$lab/col~.drf" > "$out/colleague-backup-acl.txt" 2> /dev/null
# Reads the file $2 as the user $1 (uid:gid), printing what it read.
read_as() { setpriv --reuid="${1%%:*}" --regid="${1##*:}" --clear-groups cat "$2" 2> /dev/null; }
[ "$(read_as 1002:1002 "$lab/col~.drf")" = "the colleague's draft" ] ||
  fail "the colleague cannot read the previous version of their Draft: $(cat "$out/colleague-backup-acl.txt" | tr '\n' ' ')"
[ -z "$(read_as 1005:1005 "$lab/col~.drf")" ] || fail "a stranger reads the previous version of the colleague's Draft"
[ -z "$(read_as 1005:1005 "$lab/col.drf")" ] || fail "a stranger reads the colleague's Draft"

# k. The member's own read-only Draft: refused, nothing changes.
lab_files > "$out/lab-before-read-only.txt"
save_draft_over "$lab/ro.drf"
box=$(window_named "Draft" 10) || fail "saving over the read-only ro.drf brought no box of the Draft"
active "$box" "the box of the read-only Draft"
shot read-only-draft
[ "$(red_icon_pixels "$box")" -gt 20 ] || fail "the box of the read-only Draft has no stop icon"
key Return
until_true 'gone "Draft"' 10 || fail "OK did not end the box of the read-only Draft"
sleep 0.3
lab_files > "$out/lab-after-read-only.txt"
cmp -s "$out/lab-before-read-only.txt" "$out/lab-after-read-only.txt" ||
  fail "the refused save changed the lab's files: $(diff "$out/lab-before-read-only.txt" "$out/lab-after-read-only.txt" | tr '\n' ' ')"
kill "$pid" 2> /dev/null || true
wait "$pid" 2> /dev/null || true
pid=""

walk_end
