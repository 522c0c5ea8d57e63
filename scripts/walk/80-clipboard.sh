#!/usr/bin/env bash
# The walk's clipboard block: Copy, then Exit.
# Select All and Copy in the graph example's Report (its text and its
# graph's picture), then after a run in its Draft (the printed steps and the
# graph the program inserted), then Exit: Pelmor ends with status 0 (no
# crash as the clipboard's contents, the documents and the application go;
# in a sanitizer build, no leak and no use after free either).
# First the graph alone, selected by the keys: beside its metafile the
# clipboard offers image/png (xclip lists the targets), and a receiving
# program of the desktop (clipimage, which reads the clipboard's image as a
# Qt program reads a paste) gets the graph, at least 200 x 100 pixels and
# more than one colour; the pasted picture is kept for a person to look at.
# Then the table example, run to its end: its value "12" of "Step 12 of 12"
# and its table, each selected by the keys and copied alone, reach the
# receiving program whole: no ink on the pasted PNG's edge rows and
# columns (the value's feet, the table's double rules at the bottom).
# Last a table of twelve columns of the default width (some 347 mm, wider
# than the page, where the window cuts it): its pasted PNG is as wide as
# the table at twice the screen's resolution, its ink reaching within a
# millimetre of the right edge and none on the edges; the metafile the
# receiving program takes beside it states coarser units per inch in its
# placeable header, its box at those units as large as the PNG, and
# libwmf's wmf2gd, another program's reader, draws it whole at the box's
# proportions (kept for a person to look at).
#
#   80-clipboard.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"

copy_graph_picture() {
  local fx fy fw fh result size colours
  read -r fx fy fw fh <<< "$(client_geometry)"
  # A click in the graph's left half puts the caret before it (a document
  # selects no object by a click), Shift+End selects the graph's paragraph.
  xdotool mousemove $((fx + 200)) $((fy + 330)) click 1
  sleep 0.3
  key shift+End
  sleep 0.5
  shot copy-graph-selected
  key ctrl+c
  until_true 'clip TARGETS | grep -qx "image/png"' 10 || fail "the graph's copy offers no image/png"
  clip TARGETS > "$out/copy-graph-targets.txt"
  grep -qx 'image/x-wmf' "$out/copy-graph-targets.txt" || fail "the graph's copy offers no metafile"
  result=$("$build/clipimage" "$out/copy-graph-pasted.png" 2>> "$out/clipimage.log") ||
    fail "the receiving program got no picture from the graph's copy (see clipimage.log)"
  echo "$result" > "$out/copy-graph-pasted.txt"
  read -r size _ colours _ <<< "$result"
  [ "${size%x*}" -ge 200 ] && [ "${size#*x}" -ge 100 ] && [ "$colours" -gt 1 ] ||
    fail "the receiving program pasted the graph as $result"
  clip image/png > "$out/copy-graph-xclip.png"
}
# How many pixels of the PNG $1's edge rows and columns are not the white
# of the document's background.
edge_ink() {
  local w h
  read -r w h <<< "$(identify -format '%w %h' "$1")"
  convert "$1" txt:- | awk -F'[,: ]+' -v w="$w" -v h="$h" \
    'NR > 1 && ($1 == 0 || $2 == 0 || $1 == w - 1 || $2 == h - 1) && $0 !~ /#FFFFFF/ {n++} END {print n + 0}'
}
# The box of the PNG $1's ink (its pixels other than the white of its
# corners): WIDTH HEIGHT LEFT TOP.
ink_box() { convert "$1" -trim -format '%@' info: | tr 'x+' '  '; }
# Selects from the top of the Report by the keys $3..., copies, and has the
# receiving program paste the picture as copy-$1-pasted.png and its
# metafile as copy-$1-pasted.wmf; fails unless the PNG's width w and
# height h pass the test $2 and no ink lies on its edges. Leaves w and h,
# and the metafile's box and units per inch in wmf_w, wmf_h and wmf_upi.
copy_report_object() {
  local name="$1" size_check="$2" result size inked
  shift 2
  # The clipboard taken from the last copy, so that the wait is for this one.
  printf '' | xclip -selection clipboard
  key ctrl+Home
  key "$@"
  sleep 0.5
  shot "copy-$name-selected"
  key ctrl+c
  until_true 'clip TARGETS | grep -qx "image/png"' 10 || fail "the copy of the $name offers no image/png"
  result=$("$build/clipimage" "$out/copy-$name-pasted.png" "$out/copy-$name-pasted.wmf" 2>> "$out/clipimage.log") ||
    fail "the receiving program got no picture or metafile from the copy of the $name (see clipimage.log)"
  inked=$(edge_ink "$out/copy-$name-pasted.png")
  echo "$result edge-ink $inked" > "$out/copy-$name-pasted.txt"
  read -r size _ _ _ _ _ wmf_box _ wmf_upi <<< "$result"
  w=${size%x*}
  h=${size#*x}
  wmf_w=${wmf_box%x*}
  wmf_h=${wmf_box#*x}
  eval "$size_check" || fail "the receiving program pasted the $name as $result"
  [ "$inked" -eq 0 ] || fail "the $name's pasted picture has $inked pixels of ink on its edges: cut"
}

cp "$build/Samples/graph.cvx" "$out/copy.cvx"
start_with_programs "" "$out/copy.cvx"
copy_graph_picture
key ctrl+a
key ctrl+c
until_true 'clip UTF8_STRING | grep -q "A graph bound"' 10 || fail "Copy put no Report text on the clipboard"
clip TARGETS | grep -qx 'image/x-wmf' || fail "the Report's copy holds no picture of its graph"
shot copy-report
# Still selected: the run redraws the graph under the selection.
key F9
until_true '! find_run_button' 10 || fail "F9 did not run the graph example"
until_true 'find_run_button' 30 || fail "the graph example's run did not end"
shot copy-run
# The Draft's tab, the third of the window's tabs below its title.
read -r fx fy fw fh <<< "$(client_geometry)"
xdotool mousemove $((fx + 133)) $((fy + 80)) click 1
sleep 0.5
key ctrl+a
key ctrl+c
until_true '[ "$(clip UTF8_STRING | grep -c "[0-9]")" -ge 12 ]' 10 || fail "Copy put no Draft text on the clipboard"
clip TARGETS | grep -qx 'image/x-wmf' || fail "the Draft's copy holds no picture of its graph"
shot copy-draft
key alt+f
sleep 0.2
key x
until_true '! kill -0 "$pid" 2> /dev/null' 20 || fail "Exit after the copies did not end Pelmor"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "Pelmor ended with status $status after the copies (see pelmor.log)"

cp "$build/Samples/table.cvx" "$out/table.cvx"
start_with_programs "" "$out/table.cvx"
key F9
until_true '! find_run_button' 10 || fail "F9 did not run the table example"
until_true 'find_run_button' 30 || fail "the table example's run did not end"
shot copy-table-run
# The value: below the title's line and the table's, "Step " and the value.
copy_report_object value '[ "$w" -lt 100 ] && [ "$h" -lt 60 ]' \
  Down Down Home shift+Right shift+Right shift+Right shift+Right shift+Right shift+Right
copy_report_object table '[ "$w" -ge 400 ] && [ "$h" -ge 200 ]' Down Home shift+End
stop_pelmor

columns=""
for c in $(seq 1 12); do columns="$columns col=x header=\"c$c\""; done
cat > "$out/wide.lst" << LISTING
; A table of twelve columns of the default width, wider than the page,
; showing 1 to 5 after a run that waits a second, long enough to be seen.
report "\\o0"
reportobject table$columns rows=5
program
  global pause real const = 1
  proc MAIN main
    var x real const dims=5 data=000000000000f03f0000000000000040000000000000084000000000000010400000000000001440
    STATEMENT_LINE 0
    PAUSE
    STATEMENT_LINE 1
    PUSH_GLOBAL pause
    WAIT
    END_BODY
  endproc
end
LISTING
"$build/cvasm" "$out/wide.lst" "$out/wide.cvx" || fail "cvasm could not assemble the wide table's program"
start_with_programs "" "$out/wide.cvx"
key F9
until_true '! find_run_button' 10 || fail "F9 did not run the wide table's program"
until_true 'find_run_button' 30 || fail "the wide table's program did not end"
shot copy-wide-run
# 340 mm at twice the screen's 96 dpi: 2570 pixels.
copy_report_object wide-table '[ "$w" -ge 2570 ] && [ "$h" -ge 200 ]' shift+End
read -r iw ih il it <<< "$(ink_box "$out/copy-wide-table-pasted.png")"
# A millimetre at 192 dpi is 7.6 pixels.
[ $((il + iw)) -ge $((w - 1 - 8)) ] || fail "the wide table's PNG ($w wide) has its ink end at $((il + iw)): cut"
[ "$wmf_upi" -gt 0 ] && [ "$wmf_upi" -lt 2540 ] && [ "$wmf_w" -le 32767 ] ||
  fail "the wide table's metafile has a box of $wmf_w x $wmf_h at $wmf_upi units per inch"
# Its box at its units, at 192 dpi, and the PNG's blank pixel each side.
box_px=$(((wmf_w * 192 + wmf_upi / 2) / wmf_upi + 2))
[ $((box_px - w)) -le 2 ] && [ $((w - box_px)) -le 2 ] ||
  fail "the wide table's metafile box ($wmf_w at $wmf_upi per inch: $box_px pixels) is not its PNG's $w"
wmf2gd -t png -o "$out/copy-wide-table-wmf2gd.png" "$out/copy-wide-table-pasted.wmf" 2>> "$out/wmf2gd.log" ||
  fail "wmf2gd could not read the wide table's metafile (see wmf2gd.log)"
read -r gw gh <<< "$(identify -format '%w %h' "$out/copy-wide-table-wmf2gd.png")"
read -r iw ih il it <<< "$(ink_box "$out/copy-wide-table-wmf2gd.png")"
echo "wmf2gd ${gw}x$gh ink ${iw}x$ih+$il+$it" >> "$out/copy-wide-table-pasted.txt"
# The box's proportions within a pixel, the ink from edge to edge (libwmf
# leaves a few blank pixels inside, under 1 %, on every picture).
[ $(((gw * wmf_h - gh * wmf_w) / wmf_w)) -le 1 ] && [ $(((gh * wmf_w - gw * wmf_h) / wmf_w)) -le 1 ] ||
  fail "wmf2gd drew the wide table's metafile at ${gw}x$gh, not at its box's proportions"
[ $((il * 100)) -le "$gw" ] && [ $(((gw - il - iw) * 100)) -le "$gw" ] ||
  fail "wmf2gd drew the wide table's metafile from $il to $((il + iw)) of its $gw pixels: cut"
stop_pelmor

walk_end
