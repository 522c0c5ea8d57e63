#!/usr/bin/env bash
# The walk's block of dialogs and boxes: those of a program window in a
# maximised frame: Print Setup from the Report's Print dialog turning the
# page on the screen, the Open Input File dialog's columns, the editor's
# Print dialog and Setup's key, Replace with Verify Before Replace and its
# confirmation at the frame's bottom, a long input prompt, a PDF that
# cannot be written (a stop box); Exit asking about the changed input file
# and remembering the program; then a start-up whose command line names a
# file that is not there, beside the remembered program: its box centred
# on the maximised frame. Its own settings: the frame maximised, nothing
# remembered.
#
#   40-dialogs.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

printf '[lastfiles]\r\n[programs]\r\n[desktop]\r\n%s\r\n' "1 0 1 0 1 60 40 860 620 0" > "$settings"
printf 'alpha 1\r\nalpha 2\r\nalpha 3\r\nalpha 4\r\nalpha 5\r\n' > "$out/alpha.txt"
# The Report: the empty body (88 bytes, tools/README.md) with its paper
# from the printer (flags 0x2800).
empty_report=0b00280200020066666666666629400000000000406a4000000000009072400000000000c03f40
empty_report+=66666666666639400000000000c03f40666666666666394066666666666629406666666666662940010000020000030000
cat > "$out/boxes.lst" << LISTING
reportbody $empty_report
program
  global short string const = "Value of x"
  global long string const = "Please enter the initial temperature of the sample in degrees Celsius, as read on the thermometer at the start of the measurement, before the heating step begins"
  proc MAIN main
    var x real
    var t real
    STATEMENT_LINE 0
    PUSH_GLOBAL short
    PUSH_VAR x
    INPUT_DIALOG 1
    STATEMENT_LINE 1
    PUSH_GLOBAL long
    PUSH_VAR t
    INPUT_DIALOG 1
    STATEMENT_LINE 2
    PUSH_VAR x
    PUSH_VAR t
    PRINT_LINE 2
    STATEMENT_LINE 3
    END_BODY
  endproc
end
LISTING
"$build/cvasm" "$out/boxes.lst" "$out/boxes.cvx" || fail "cvasm could not assemble the boxes' program"
# The longest run of dark pixels along a row of the screen's rectangle
# X Y WIDTH HEIGHT (a selection is a dark band; text has no run that long).
longest_dark_run() {
  /usr/bin/import -window root "$out/probe.png"
  convert "$out/probe.png" -crop "$3x$4+$1+$2" +repage -colorspace gray -threshold 40% txt:- |
    awk -F'[,: ]+' 'NR > 1 { dark = $0 ~ /#000000/; run = dark ? (($2 == row && $1 == last + 1) ? run + 1 : 1) : 0;
      row = $2; last = $1; if (run > most) most = run } END { print most + 0 }'
  rm -f "$out/probe.png"
}
start_pelmor "$out/boxes.cvx"
# A loaded machine may place the frame a moment after it showed.
steady "$frame" 10 || fail "the frame did not come to rest"
read -r screen_w screen_h <<< "$(xwininfo -root | awk -F: '/^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print w, h}')"
read -r fl ft fr fb <<< "$(outer_rect "$frame")"
echo "screen $screen_w x $screen_h, frame $fl $ft $fr $fb" > "$out/boxes.txt"

# Setup from the Report's Print dialog: Landscape reaches the page on the
# screen (its right edge, in the pane's right part in portrait, goes past
# the pane) as soon as Print Setup closes, while the Print dialog is still
# open, as the Printer Setup command's does.
page_edge() { [ "$(longest_dark_run $((fl + 660)) $((fb - 150)) 280 1)" -gt 0 ]; }
until_true page_edge 10 || fail "the Report's page shows no right edge in portrait"
shot report-portrait
key ctrl+p
print=$(window_named "Print Document") || fail "Ctrl+P in the Report opened no Print dialog"
active "$print" "the Print dialog"
key alt+s
setup=$(window_named "Print Setup" 5) || fail "Alt+S in the document's Print dialog opened no Print Setup"
active "$setup" "Print Setup"
# A button's key clicks it a tenth of a second later, as Qt animates it.
key alt+l
sleep 0.3
key Return
until_true 'gone "Print Setup"' 5 || fail "OK did not close Print Setup"
until_true '! page_edge' 5 || fail "the Report's page on the screen did not turn with the printer's"
shot report-landscape
key Escape
until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"

# The input file, through File > Open Input File.
key alt+f
sleep 0.2
key f
window_named "Open Input File" > /dev/null || fail "File > Open Input File opened no dialog"
# A moment for the folder's listing: its size and date columns as wide as
# their texts, for a person to look at.
sleep 1
shot open-columns
key ctrl+a
type_text "$out/alpha.txt"
key Return
until_true 'gone "Open Input File"' 10 || fail "Open Input File did not close"
sleep 0.5

# The editor's Print dialog: Alt+T is Setup's key (Alt+S is Selection's).
key ctrl+p
print=$(window_named "Print Editor's Content") || fail "Ctrl+P in the input file opened no Print dialog"
active "$print" "the editor's Print dialog"
key alt+t
window_named "Print Setup" 5 > /dev/null || fail "Alt+T in the editor's Print dialog opened no Print Setup"
shot editor-print-setup
key Escape
until_true 'gone "Print Setup"' 5 || fail "Escape did not close Print Setup"
key Escape
until_true 'gone "Print Editor.s Content"' 5 || fail "Escape did not close the Print dialog"

# Replace with Verify Before Replace, from the dialog: the confirmation
# shows the first match selected, its bottom 4 pixels above the frame's and
# centred across it; Yes replaces the match. Then Replace All: Yes, No, Stop.
key ctrl+Home
key ctrl+h
window_named "Replace" > /dev/null || fail "Ctrl+H opened no Replace dialog"
key ctrl+a
type_text "alpha"
key Tab
key ctrl+a
type_text "OMEGA"
shot replace
key alt+r
confirm=$(window_named "Replace this occurrence\?") || fail "Replace with Verify showed no confirmation"
active "$confirm" "the confirmation"
shot confirm
read -r cl ct cr cb <<< "$(outer_rect "$confirm")"
echo "confirmation $cl $ct $cr $cb" >> "$out/boxes.txt"
(( cb == fb - 4 )) || fail "the confirmation's bottom is at $cb, not 4 pixels above the frame's ($fb)"
(( ct >= 0 && cb <= screen_h )) || fail "the confirmation reaches past the screen: $ct..$cb"
(( (cl + cr) / 2 - (fl + fr) / 2 <= 1 && (fl + fr) / 2 - (cl + cr) / 2 <= 1 )) ||
  fail "the confirmation ($cl..$cr) is not centred across the frame ($fl..$fr)"
selected=$(longest_dark_run $((fl + 5)) $((ft + 113)) 295 80)
(( selected >= 30 )) || fail "the match asked about is not shown selected (longest dark run $selected)"
key alt+y
until_true 'gone "Replace this occurrence\?|Replacing"' 5 || fail "Yes did not end the single replacement"
key ctrl+h
window_named "Replace" > /dev/null || fail "Ctrl+H opened no Replace dialog again"
key alt+a
confirm=$(window_named "Replace this occurrence\?") || fail "Replace All with Verify showed no confirmation"
active "$confirm" "the confirmation"
key alt+y
sleep 0.5
key alt+n
sleep 0.5
shot confirm-all
key alt+s
until_true 'gone "Replace this occurrence\?|Replacing"' 5 || fail "Stop did not end the confirmation"
key ctrl+a
key ctrl+c
until_true 'xclip -o -selection clipboard 2> /dev/null | grep -q "5"' 5 || fail "Copy put no input text on the clipboard"
replaced=$(xclip -o -selection clipboard | tr -d '\r' | tr '\n' '|')
[ "$replaced" = "OMEGA 1|OMEGA 2|alpha 3|alpha 4|alpha 5|" ] ||
  fail "Replace with Verify left the input text as: $replaced"

# A long prompt wraps in its input dialog, which grows to show all of it
# (a line more, at least, than a short prompt's) and stays on the screen.
# (F9 again when the window's own events came after the first one.)
asked=""
for try in 1 2 3; do
  key F9
  if short=$(window_named "Value of x" 8); then asked=yes; break; fi
done
[ -n "$asked" ] || fail "F9 brought no input dialog"
read -r sl st sr sb <<< "$(outer_rect "$short")"
key Return
long=$(window_named "Please enter the initial temperature.*") || fail "the second input dialog did not show"
sleep 0.3
shot long-prompt
read -r ll lt lr lb <<< "$(outer_rect "$long")"
echo "short prompt $sl $st $sr $sb, long prompt $ll $lt $lr $lb" >> "$out/boxes.txt"
(( lb - lt >= sb - st + 20 )) ||
  fail "the long prompt's dialog ($((lb - lt)) high) shows no more lines than the short one's ($((sb - st)))"
(( lt >= 0 && lb <= screen_h )) || fail "the long prompt's dialog reaches past the screen: $lt..$lb"
key Return
until_true 'find_run_button' 20 || fail "the program did not end after its answers"

# Printing the Draft to a PDF in a folder it cannot write to: a stop box (a
# red icon), as a failed save gives. (A folder without write permission
# binds no superuser: a missing one then.)
locked="$out/locked"
mkdir -p "$locked"
chmod a-w "$locked"
if touch "$locked/probe" 2> /dev/null; then
  rm -f "$locked/probe"
  locked="$out/missing"
fi
key ctrl+p
print=$(window_named "Print Document") || fail "Ctrl+P in the Draft opened no Print dialog"
active "$print" "the Print dialog"
key Return
window_named "Print to File" > /dev/null || fail "OK in the Print dialog asked for no PDF file"
key ctrl+a
type_text "$locked/boxes.pdf"
key Return
refused=$(window_named "Print") || fail "printing into $locked showed no box"
sleep 0.3
shot print-refused
red=$(red_icon_pixels "$refused")
echo "the PDF's box: $red red pixels by its icon" >> "$out/boxes.txt"
(( red >= 50 )) || fail "the box for the PDF that was not written is no stop box ($red red pixels by its icon)"
[ -e "$locked/boxes.pdf" ] && fail "a PDF was written into $locked"
key Return
until_true 'gone Print' 5 || fail "Enter did not close the box"
chmod u+w "$out/locked"

# Exit remembers the program; the changed input file is not saved.
key alt+f
sleep 0.2
key x
window_named "Exit" 10 > /dev/null || fail "Exit did not ask about the changed input file"
key n
until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit did not end Pelmor"
wait "$pid" || true
pid=""
grep -aq "boxes.cvx" "$settings" || fail "Exit remembered no program"

# A start-up with the remembered program and a command line naming a file
# that is not there, the frame maximised from a small rectangle in the
# screen's corner: the box stands centred on the maximised frame.
sed -i "s/^1 0 1 0 1 .*/1 0 1 0 1 0 0 640 480 0\r/" "$settings"
"$build/pelmor" "$out/missing.cvx" >> "$out/pelmor.log" 2>&1 &
pid=$!
box=$(window_named "Pelmor" 30) || fail "a missing file on the command line showed no box"
frame=$(window_named "Pelmor - Corvane Executor.*" 30) || fail "the frame did not show"
sleep 0.5
shot missing-file
read -r bl bt br bb <<< "$(outer_rect "$box")"
read -r fl ft fr fb <<< "$(outer_rect "$frame")"
echo "missing file's box $bl $bt $br $bb, frame $fl $ft $fr $fb" >> "$out/boxes.txt"
(( (bl + br) / 2 - (fl + fr) / 2 <= 2 && (fl + fr) / 2 - (bl + br) / 2 <= 2 &&
   (bt + bb) / 2 - (ft + fb) / 2 <= 2 && (ft + fb) / 2 - (bt + bb) / 2 <= 2 )) ||
  fail "the box ($bl $bt $br $bb) is not centred on the frame ($fl $ft $fr $fb)"
key Return
until_true 'gone Pelmor' 5 || fail "Enter did not close the box"
stop_pelmor

walk_end
