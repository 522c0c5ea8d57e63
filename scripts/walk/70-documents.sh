#!/usr/bin/env bash
# The walk's block of documents: the window in front, document windows,
# option groups. The bars and the menus follow the window in front; a
# document window offers only what it does; Tab enters a group of option
# buttons at its checked button; the Open dialog names the kinds of its
# files:
#   a. five times in a row: hello.cvx with text typed into its Input pane,
#      a second program opened by Ctrl+O (on its Report), Window > Minimize
#      All: the status bar shows what it showed for the second program
#      (not hello's caret and "Modified"), the bar's and the Edit menu's
#      Undo are greyed, and Ctrl+Z leaves hello's text as it was (hello
#      picked from the Window menu shows its caret and "Modified" again);
#   b. in Replace, Tab from Match Case lands on the checked "Down": Space
#      there keeps the direction, and Replace finds the text below the
#      caret at the top; in Find, Tab to the checked "Down" and Up (the
#      two lie side by side) checks "Up": the search from the text's end
#      runs upward and selects the match;
#   c. File > Close All, hello's Report in front and its input file new,
#      the second program's input file changed: while the second asks, the
#      status bar shows its input file, not hello's Report;
#   d. the Open dialog lists programs, a Report and a Draft as such, its
#      columns whole after the filter of every file is picked; a Report
#      saved by itself opens in a document window whose bar and Edit and
#      Search menus offer no Undo and no Replace;
#   e. a tab-separated input file with LF line ends (an empty field, tabs
#      at a line's end) opened in hello's window shows its columns at the
#      tab stops; one field typed over (the caret taking each tab as one
#      character) and saved over itself with Ctrl+S: the file is its bytes
#      with that field changed, every tab and LF kept;
#   f. a tab-separated input file with CR LF line ends, a line ending in
#      two blanks and a last line without a line end, edited in hello's
#      window: in overwrite mode (the Insert key) "Z" typed over the first
#      letter of the blanks' line, which the edit trims, and Ctrl+Z gives
#      the line back with its blanks; a field of the last line typed over;
#      Enter at the end of the last line and Ctrl+Z (no line end again);
#      Enter again and two rows of a spreadsheet pasted from the clipboard
#      (tab-separated, CR LF) with Ctrl+V; saved with Ctrl+S: the file is
#      its bytes with the field changed, the line end typed and the rows
#      pasted, every tab, blank and CR LF kept;
#   g. an input file of one line of 40,000 bytes (words and blanks) and
#      its LF, which the window shows as two pieces: Enter inside the first
#      piece and Ctrl+Z, then Ctrl+S: the file is its 40,001 bytes again
#      (one line, not two); a CR LF input file without a last line end:
#      Ctrl+End, Ctrl+Y on its last line and one Ctrl+Z, then Ctrl+S: the
#      file is its bytes again.
#   h. a program whose input file is a named pipe that nobody writes to:
#      Pelmor starts with it at once, its box names the pipe and says "Is a
#      named pipe", and the program's window shows an empty Input view that
#      names no input file (text typed there and saved with Ctrl+S goes to
#      piped.txt, the name Save Input File As makes of the program's); File
#      > Open Input File of a file that cannot be read (memory.txt, a link
#      to /proc/self/mem, unreadable from its start) shows its box with
#      "Input/output error" and leaves the view empty and unnamed (typed
#      text saved goes to piped.txt again); Pelmor runs on and exits as
#      ever.
#
#   70-documents.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

fb="$out/front"
fs="$out/front-status"
mkdir -p "$fb" "$fs"
cp "$build/Samples/hello.cvx" "$fb/hello.cvx"
cp "$build/Samples/hello.cvx" "$fb/second.cvx"
start_with_programs "" "$fb/hello.cvx"
# The status bar's pixels: its items' texts, from its left edge to its
# size grip.
status_bar() {
  local fx fy fw fh
  read -r fx fy fw fh <<< "$(client_geometry)"
  pixels $((fx + 2)) $((fy + fh - 15)) $((fw - 24)) 12
}
# Whether the bar's Undo (25 wide from x = 92, after Open, Save, Print and
# a gap) shows its blue arrow: offered.
undo_offered() {
  local fx fy fw fh
  read -r fx fy fw fh <<< "$(client_geometry)"
  [ "$(pixels $((fx + 96)) $((run_y - 8)) 16 16 | awk '$5 > 100 && $5 > $3 + 60' | wc -l)" -gt 3 ]
}
# Whether the item on row $2 (from 0, of 22 pixels each, no separator
# above it) of the pull-down of the menu-bar key $1, whose texts start $3
# pixels right of the frame's edge, is offered: dark text or the
# highlight on its row.
menu_row_offered() {
  local fx fy fw fh n
  read -r fx fy fw fh <<< "$(client_geometry)"
  key "alt+$1"
  sleep 0.5
  shot "front-menu-$1-$2"
  n=$(pixels $((fx + $3)) $((fy + 24 + 22 * $2)) 60 14 | awk '($3 + $4 + $5) < 200 || ($5 > 150 && $5 > $3 + 60)' | wc -l)
  key Escape
  sleep 0.3
  [ "$n" -gt 0 ]
}
read -r fx fy fw fh <<< "$(client_geometry)"
top=$(workspace_top) || fail "no program bar to find the workspace by"
# hello's window lies at the workspace's corner: its Input tab, its text.
xdotool mousemove $((fx + 27)) $((top + 33)) click 1
sleep 0.5
for try in 1 2 3 4 5; do
  xdotool mousemove $((fx + 300)) $((top + 140)) click 1
  sleep 0.3
  type_text "abc$try"
  sleep 0.5
  status_bar > "$fs/hello-status.txt"
  key ctrl+o
  window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog (try $try)"
  key ctrl+a
  type_text "$fb/second.cvx"
  key Return
  until_true 'gone Open' 10 || fail "the Open dialog did not close (try $try)"
  sleep 1
  status_bar > "$fs/second-status.txt"
  cmp -s "$fs/hello-status.txt" "$fs/second-status.txt" && fail "the status bar did not change to the second program's (try $try)"
  key alt+w
  sleep 0.2
  key m
  sleep 1
  shot "front-minimised-$try"
  status_bar > "$fs/minimised-status.txt"
  cmp -s "$fs/second-status.txt" "$fs/minimised-status.txt" ||
    fail "after Minimize All the status bar no longer shows the second program's (try $try)"
  undo_offered && fail "after Minimize All the bar offers Undo in front of the second program's Report (try $try)"
  menu_row_offered e 0 60 && fail "after Minimize All the Edit menu offers Undo (try $try)"
  key ctrl+z
  sleep 0.3
  # hello comes back with its text and caret as they were; the second
  # program goes again.
  key alt+w
  sleep 0.2
  key 2
  sleep 0.5
  key ctrl+F4
  sleep 0.5
  key alt+w
  sleep 0.2
  key 1
  until_true 'status_bar > "$fs/back-status.txt"; cmp -s "$fs/hello-status.txt" "$fs/back-status.txt"' 10 ||
    fail "hello picked again does not show its caret and changed text as before (try $try)"
  shot "front-hello-back-$try"
done

# b. Replace: the direction group's checked button takes the focus. The
# caret before the text's first letter: only a search down finds it.
xdotool mousemove $((fx + 9)) $((top + 55)) click 1
sleep 0.3
key ctrl+Home
key ctrl+h
window_named "Replace" > /dev/null || fail "Ctrl+H opened no Replace dialog"
key ctrl+a
type_text "abc"
key Tab
key ctrl+a
type_text "xyz"
for k in 1 2 3 4; do key Tab; done
sleep 0.3
shot front-replace-tab
key space
key alt+r
window_named "Replace this occurrence\\?" > /dev/null ||
  fail "Replace found nothing below the caret: Tab from Match Case and Space turned the direction"
shot front-replace-found
key Escape
until_true 'gone "Replace this occurrence\\?|Replacing"' 5 || fail "Escape did not end the confirmation"
# Find, the caret at the text's end: only a search upward finds "abc" (one
# downward shows its "not found" box, titled "Find" as the dialog is).
find_upward() {
  key ctrl+End
  printf 'nothing' | xclip -selection clipboard
  key ctrl+f
  window_named "Find" > /dev/null || fail "Ctrl+F opened no Find dialog"
  key ctrl+a
  type_text "abc"
  for k in 1 2 3; do key Tab; done
  sleep 0.3
  shot front-find-down
  key Up
  sleep 0.3
  shot front-find-up
  key Return
  until_true 'gone Find' 5 || fail "Find with Up checked by the Up key found nothing above the caret"
  key ctrl+c
  until_true '[ "$(clip UTF8_STRING)" = abc ]' 5 || fail "the search upward selected no \"abc\": $(clip UTF8_STRING)"
  shot front-find-found
}
find_upward

# c. Close All: hello, its Report in front and its input file new, goes
# without a question; the second program asks about its changed input
# file with that file in the status bar, not hello's Report.
key alt+f
sleep 0.2
key r
window_named "Save Report As" > /dev/null || fail "File > Save Report As opened no dialog"
key ctrl+a
type_text "$fb/alone.rep"
key Return
until_true '[ -s "$fb/alone.rep" ] && gone "Save Report As"' 10 || fail "Save Report As wrote no alone.rep"
save_draft "$fb/alone.drf"
key alt+f
sleep 0.2
key i
window_named "Pelmor" > /dev/null || fail "New Input File did not ask about hello's changed input file"
key y
until_true 'gone Pelmor' 5 || fail "Yes did not answer the question of New Input File"
xdotool mousemove $((fx + 80)) $((top + 33)) click 1
sleep 0.5
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog"
key ctrl+a
type_text "$fb/second.cvx"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
sleep 1
# File > New Input File: the Input pane, empty, takes the typing.
key alt+f
sleep 0.2
key i
sleep 0.5
type_text "changed"
sleep 0.5
status_bar > "$fs/asking-status.txt"
shot front-second-changed
key alt+f
sleep 0.2
key e
window_named "Close All" > /dev/null || fail "Close All asked nothing about the second input file"
until_true 'status_bar > "$fs/close-all-status.txt"; cmp -s "$fs/asking-status.txt" "$fs/close-all-status.txt"' 10 ||
  fail "while the second program asks, the status bar does not show its input file"
shot front-close-all-asks
key n
until_true 'gone "Close All"' 5 || fail "No did not close the second program"

# d. The Open dialog's types; the Report by itself in a document window.
key ctrl+o
opened=$(window_named "Open") || fail "Ctrl+O opened no Open dialog"
# The last filter, every file: a click on the list of filters, End, Enter.
read -r ox oy ow oh <<< "$(client_geometry "$opened")"
xdotool mousemove $((ox + ow / 2)) $((oy + oh - 24)) click 1
sleep 0.5
key End
key Return
sleep 1
shot front-open-types
key alt+n
key ctrl+a
type_text "$fb/alone.rep"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
sleep 1
shot front-document-window
undo_offered && fail "the document window's bar offers Undo"
menu_row_offered e 0 60 && fail "the document window's Edit menu offers Undo"
# Find, Find Again, Replace: the third row.
menu_row_offered s 2 105 && fail "the document window's Search menu offers Replace"
menu_row_offered s 0 105 || fail "the document window's Search menu does not offer Find"

# Ctrl+S over the input file $1, which is Save As here: the dialog offers
# the file's name, and replacing it is asked. Then the file must be the
# bytes of $2, else the block fails with $3 and the bytes.
save_input_file() {
  local saved=$1 expected=$2
  key ctrl+s
  window_named "Save Input File As" > /dev/null || fail "Ctrl+S in $saved opened no Save Input File As"
  key Return
  window_named "Save As" > /dev/null || fail "saving over $saved asked nothing"
  key y
  until_true 'cmp -s "$saved" "$expected"' 5 || fail "$3: $(od -c "$saved" | head -n 8)"
}

# e. The tab-separated input file in hello's window: 1.5 becomes 2.5.
printf 'name\tx\ty\nalpha\t1.5\t\t\nbeta\t2\t333.125\n' > "$fb/table.txt"
printf 'name\tx\ty\nalpha\t2.5\t\t\nbeta\t2\t333.125\n' > "$fb/table-edited.txt"
key ctrl+o
window_named "Open" > /dev/null || fail "Ctrl+O opened no Open dialog for hello"
key ctrl+a
type_text "$fb/hello.cvx"
key Return
until_true 'gone Open' 10 || fail "the Open dialog did not close"
sleep 1
open_input_file "$fb/table.txt"
shot front-input-tabs
# "alpha" and its tab are six characters: the caret stands on the 1.
key ctrl+Home Down Right Right Right Right Right Right Delete
type_text "2"
sleep 0.3
shot front-input-tabs-edited
save_input_file "$fb/table.txt" "$fb/table-edited.txt" "the saved input file is not its bytes with one field changed"

# f. Overwrite, Undo and a paste of rows in a CR LF file.
printf 'name\tx\ty\r\nab  \r\nbeta\t2\t333.125' > "$fb/rows.txt"
printf 'name\tx\ty\r\nab  \r\nbeta\t7\t333.125\r\nX1\t9.5\t0.5\r\nX2\t\t0.25\r\n' > "$fb/rows-edited.txt"
open_input_file "$fb/rows.txt"
key Insert
key ctrl+Home Down
type_text "Z"
sleep 0.3
shot front-rows-overwritten
key ctrl+z
sleep 0.3
shot front-rows-undone
# "beta" and its tab are five characters: the caret stands on the 2.
key Down Right Right Right Right Right
type_text "7"
key Insert
key ctrl+End Return
key ctrl+z
key Return
printf 'X1\t9.5\t0.5\r\nX2\t\t0.25\r\n' | xclip -selection clipboard
key ctrl+v
sleep 0.5
shot front-rows-pasted
save_input_file "$fb/rows.txt" "$fb/rows-edited.txt" \
  "the saved rows.txt is not its bytes with the overwrite undone, a field changed, a line end and the rows pasted"

# g. Undo over a line longer than the window's limit, and Delete Line on
# the last line. The originals are kept apart to compare with.
# Ctrl+S over the input file $1, whose bytes must then be those of $2 as it
# was loaded, else the block fails with $3. The file on the disk is those
# bytes until the save replaces it, so the save is awaited first: the new
# file takes the name (another inode). Then its dialogs are gone and the
# window has the keyboard again before Alt+F.
saved_as_loaded() {
  local file=$1 inode
  inode=$(stat -c %i "$file")
  save_input_file "$file" "$2" "$3"
  until_true '[ "$(stat -c %i "$file" 2> /dev/null)" != "$inode" ]' 10 || fail "Ctrl+S did not replace $file"
  cmp -s "$file" "$2" || fail "$3: $(stat -c %s "$file") bytes saved, $(stat -c %s "$2") loaded"
  until_true 'gone "Save Input File As|Save As"' 10 || fail "the save's dialogs did not close"
  sleep 1
}
for ((n = 0; n < 8000; n++)); do printf 'word '; done > "$fb/cut-line.txt"
printf '\n' >> "$fb/cut-line.txt"
cp "$fb/cut-line.txt" "$fb/cut-line-loaded.txt"
[ "$(stat -c %s "$fb/cut-line.txt")" -eq 40001 ] || fail "cut-line.txt is not 40,001 bytes"
open_input_file "$fb/cut-line.txt"
key ctrl+Home Right Right Return
sleep 0.3
shot cut-line-split
key ctrl+z
sleep 0.3
shot cut-line-undone
saved_as_loaded "$fb/cut-line.txt" "$fb/cut-line-loaded.txt" \
  "Enter in the first piece of the 40,001-byte line and Ctrl+Z did not save the line whole"
printf 'a\r\nb\r\nc' > "$fb/last-line.txt"
cp "$fb/last-line.txt" "$fb/last-line-loaded.txt"
open_input_file "$fb/last-line.txt"
key ctrl+End ctrl+y
sleep 0.3
shot last-line-deleted
key ctrl+z
sleep 0.3
shot last-line-undone
saved_as_loaded "$fb/last-line.txt" "$fb/last-line-loaded.txt" \
  "Ctrl+Y on the last line and one Ctrl+Z did not give the line back"
stop_pelmor

# h. Input files that cannot be loaded: nothing of them in the view, no
# name kept, and a pipe is never opened (its open would wait for a writer).
ul="$out/unloadable"
mkdir -p "$ul"
mkfifo "$ul/feed"
{
  printf 'input "feed"\n'
  cat "$root/examples/hello.lst"
} > "$ul/piped.lst"
"$build/cvasm" "$ul/piped.lst" "$ul/piped.cvx" || fail "cvasm could not assemble the program of the pipe"
# The view names no file: text typed there and saved with Ctrl+S (Save
# Input File As, the name it proposes taken) goes to the name made of the
# program's, piped.txt, not to the file that could not be loaded.
saved_under_programs_name() {
  local typed=$1
  rm -f "$ul/piped.txt"
  type_text "$typed"
  key ctrl+s
  window_named "Save Input File As" > /dev/null || fail "Ctrl+S in the Input view opened no Save Input File As"
  key Return
  until_true 'grep -q "$typed" "$ul/piped.txt" 2> /dev/null && gone "Save Input File As"' 10 ||
    fail "the text typed after $2 was not saved under the program's name: the view kept a name"
}
printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "$desktop" > "$settings"
"$build/pelmor" "$ul/piped.cvx" >> "$out/pelmor.log" 2>&1 &
pid=$!
window_named "Pelmor" 30 > /dev/null || fail "no box said that the pipe cannot be opened (Pelmor waits on it?)"
shot unloadable-pipe-box
key Return
until_true 'gone Pelmor' 10 || fail "Enter did not close the pipe's box"
frame=$(window_named "Pelmor - Corvane Executor.*" 30) || fail "the frame did not show after the pipe's box"
until_true 'find_run_button' 30 || fail "no Run button ready after the pipe's box"
read -r fx fy fw fh <<< "$(client_geometry)"
top=$(workspace_top) || fail "no program bar to find the workspace by"
# The Input tab, at the window's corner.
xdotool mousemove $((fx + 27)) $((top + 33)) click 1
sleep 0.5
shot unloadable-pipe-input
saved_under_programs_name "typed after the pipe" "the pipe's box"
# Named through a link in the block's folder: the dialog's completion of a
# name typed into /proc, whose listing is long, can eat the keys after it.
ln -sfn /proc/self/mem "$ul/memory.txt"
open_input_file "$ul/memory.txt"
window_named "Pelmor" 10 > /dev/null || fail "Open Input File of memory.txt (/proc/self/mem) showed no box"
shot unloadable-read-error-box
key Return
until_true 'gone Pelmor' 10 || fail "Enter did not close the read error's box"
sleep 0.5
shot unloadable-read-error-input
saved_under_programs_name "typed after the read error" "the read error's box"
kill -0 "$pid" 2> /dev/null || fail "Pelmor ended after the files that cannot be loaded"
stop_pelmor

walk_end
