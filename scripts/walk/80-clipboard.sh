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

walk_end
