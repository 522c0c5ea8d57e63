#!/usr/bin/env bash
# The walk's block of a program reading its data file: a program that sums
# the first number of each line of its input file until END_OF_FILE, then
# prints the count of rows and their sum, opened with an input file as a
# spreadsheet export leaves it: CR LF line ends, the rest of each line a
# word, and an empty last line after the last row. The Input tab shows the
# rows and the empty line; Run (F9) reads the rows and stops at the empty
# last line as at the end of the file: the run ends normally (no error box,
# the Run button up again) and the Draft shows the count and the sum (saved
# through Save Draft As and read back).
#
#   72-reading.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

rd="$out/reading"
mkdir -p "$rd"
printf '12.5 kg\r\n30 kg\r\n7.25 kg\r\n\r\n' > "$rd/rows.txt"
cat > "$rd/sum.lst" << 'LISTING'
input "rows.txt"
program
  global zero real const = 0
  global one real const = 1
  proc MAIN main
    var x real
    var rows real
    var sum real
    STATEMENT_LINE 0
    PUSH_GLOBAL zero
    ASSIGN rows
    PUSH_GLOBAL zero
    ASSIGN sum
top:
    STATEMENT_LINE 1
    END_OF_FILE #-1
    JUMP_IF_TRUE done
    STATEMENT_LINE 2
    PUSH_VAR x
    SET_LIST_COUNT 1
    INPUT_READ_NUMBER
    PUSH_NULL
    INPUT_READ_LINE
    STATEMENT_LINE 3
    PUSH_VAR x
    ADD_STORE sum
    PUSH_GLOBAL one
    ADD_STORE rows
    JUMP top
done:
    STATEMENT_LINE 4
    PUSH_VAR rows
    PUSH_VAR sum
    PRINT_LINE 2
    STATEMENT_LINE 5
    END_BODY
  endproc
end
LISTING
"$build/cvasm" "$rd/sum.lst" "$rd/sum.cvx" || fail "cvasm could not assemble the summing program"
start_pelmor "$rd/sum.cvx"
read -r fx fy fw fh <<< "$(client_geometry)"
top=$(workspace_top) || fail "no program bar to find the workspace by"
# The pixels of the status bar's first item: what is in front, the Input
# tab's editor or the Draft.
in_front() { pixels $((fx + 2)) $((fy + fh - 15)) 100 12; }
# The program's window lies at the workspace's corner: its Input tab shows
# the input file the program names; Ctrl+End takes the caret to the end of
# the text, the empty last line under the rows (the status bar's 4:1).
xdotool mousemove $((fx + 27)) $((top + 33)) click 1
sleep 0.5
key ctrl+End
sleep 0.3
shot input-rows
in_front > "$rd/input-in-front.txt"
# Run (F9): once the run is over the Run button is up again and the Draft
# is in front with the printed line (the status bar names it), or an
# error's box shows as the run stops. The window takes the keys a moment
# after the click: F9 is given again when the first reached nothing.
ran=""
for try in 1 2 3; do
  key F9
  if until_true '! gone Pelmor || { find_run_button && ! in_front | cmp -s - "$rd/input-in-front.txt"; }' 5; then
    ran=yes
    break
  fi
done
[ -n "$ran" ] || fail "F9 did not run the summing program"
shot ended
# A run stopped by an error: "Error at line 3: File Read error (x)".
gone Pelmor || fail "the run ended with an error box: the empty last line was read as data"
save_draft "$rd/sum.drf"
grep -aq "3 49.75" "$rd/sum.drf" || fail "the Draft lacks the count of rows and their sum, 3 49.75"
stop_pelmor
walk_end
