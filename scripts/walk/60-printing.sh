#!/usr/bin/env bash
# The walk's block of printing to a print queue: a print scheduler of its
# own (cupsd, its configuration, socket, spool and logs under a folder of
# its own: no system service, and walks may run side by side) with a
# cups-pdf queue as its default printer:
#   a. the example's Draft, printed to the queue, comes out as the PDF that
#      cups-pdf writes, and it shows the Draft's table;
#   b. with the queue refusing jobs (cupsreject), OK in the Print dialog
#      brings a stop box and no job; so does the queue deleted;
#   c. with the scheduler stopped, Print Setup shows the queue as not
#      available and OK there keeps it, as the Print dialog names it:
#      printing then says why it cannot in a stop box, and asks for no PDF
#      file;
#   d. (after a) an input file of aligned columns and a line of 600
#      characters, printed before and after the Report, comes out in one
#      fixed-pitch face both times, every character of the wide line on
#      paper and every numbered row once, under its page's header.
#   e. (after d) the example run three times more (a Draft of 52 lines that
#      keeps its own page), File > Printer Setup: Landscape, its Draft
#      printed on the queue: every line comes out, on as many pages as the
#      status bar's "Page: n/N" counts.
#   f. with a print server that takes the connection and never answers
#      (in the scheduler's place, on its socket), the Print dialog and
#      Print Setup open within seconds, and Ctrl+P or Alt+F4 pressed while
#      Print Setup lists the queues runs no command inside it (no Print
#      dialog, no Exit); the window goes on while the job waits: the
#      status box, moved, is drawn again where it went and the window
#      where it was, the clipboard is served, Escape gives the job up at
#      once; left alone, the job ends with a stop box within twenty
#      seconds.
#   g. with no print scheduler (the PDF printer), the example's Draft
#      printed to a file through the Print dialog and Print to File, the
#      question before replacing the file answered Yes: over a colleague's
#      PDF in a lab's folder (uid 1000, group 100, mode 664, the folder the
#      group's) the file is still 1000:100 664 and holds the new PDF, its
#      backup the old bytes; through a symbolic link into another folder
#      the link stays the same link, the file it leads to holds the PDF and
#      its backup beside it the old bytes, and no backup of the link or
#      temporary file is left. Pelmor runs as root, as in every step.
# The steps run in the order a, d, e, b, c, f, g. cups-pdf is a back end
# that runs as root only: without root the block is left out, and says so.
#
#   60-printing.sh BUILD_DIR OUT_DIR     (scripts/walk/lib.sh)
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
walk_begin "$@"
if [ "$(id -u)" -ne 0 ]; then
  echo "walk/$block: printing to a print queue needs root (cups-pdf runs as root): left out" >&2
  exit 0
fi

# The scheduler's folders lie under the system's temporary folder, not
# under the walk's: its filters run as lp, which must pass through every
# folder above them, and a checkout may lie in a folder only its owner
# may enter. Its logs are kept in the walk's folder when it ends.
spool=$(mktemp -d /tmp/pelmor-walk-cups.XXXXXX)
mkdir -p "$spool"/{conf,spool,cache,state,tmp,log}
chmod 755 "$spool"
chgrp lp "$spool/tmp"
chmod 1770 "$spool/tmp"
printf '%s\n' "ServerRoot $spool/conf" "RequestRoot $spool/spool" "CacheDir $spool/cache" \
  "StateDir $spool/state" "TempDir $spool/tmp" "ErrorLog $spool/log/error_log" \
  "AccessLog $spool/log/access_log" "PageLog $spool/log/page_log" "Printcap $spool/printcap" \
  "SystemGroup root" > "$spool/conf/cups-files.conf"
# PreserveJobFiles keeps each job's document (the PDF Pelmor handed over)
# in the spool, for the font list and the text to be read from.
printf '%s\n' "Listen $spool/cups.sock" "LogLevel info" "Browsing No" "WebInterface No" "PreserveJobFiles Yes" \
  "DefaultAuthType None" "<Location />" "  Order allow,deny" "  Allow all" "</Location>" \
  "<Policy default>" "  <Limit All>" "    Order deny,allow" "  </Limit>" "</Policy>" > "$spool/conf/cupsd.conf"
cupsd_pid=""
stop_scheduler() {
  [ -n "$cupsd_pid" ] || return 0
  kill "$cupsd_pid" 2> /dev/null || true
  wait "$cupsd_pid" 2> /dev/null || true
  cupsd_pid=""
}
# The scheduler stopped, its logs kept, its folders removed.
end_scheduler() {
  stop_scheduler
  [ -d "$spool" ] || return 0
  mkdir -p "$out/cups-log"
  cp -r "$spool/log/." "$out/cups-log/" 2> /dev/null || true
  rm -rf "$spool"
}
at_exit end_scheduler
start_scheduler() {
  /usr/sbin/cupsd -f -c "$spool/conf/cupsd.conf" -s "$spool/conf/cups-files.conf" >> "$spool/log/cupsd.log" 2>&1 &
  cupsd_pid=$!
  for ((i = 0; i < 100; i++)); do lpstat -r > /dev/null 2>&1 && break; sleep 0.1; done
  lpstat -r > /dev/null 2>&1 || fail "the walk's print scheduler did not start: $(cat "$spool/log/cupsd.log" "$spool/log/error_log" 2> /dev/null)"
}
queue=WalkPDF
# The cups-pdf queue, the default printer. A scheduler that has just
# started may not take a new queue at once on a loaded machine: a few
# tries, then lpadmin's own words.
make_queue() {
  local made=0
  for ((i = 0; i < 10; i++)); do
    if lpadmin -p "$queue" -E -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2> "$spool/log/lpadmin.log"; then
      made=1
      break
    fi
    sleep 0.5
  done
  [ "$made" -eq 1 ] || fail "lpadmin could not make the cups-pdf queue: $(cat "$spool/log/lpadmin.log")"
  lpadmin -d "$queue" || fail "lpadmin could not make $queue the default printer"
}
export CUPS_SERVER="$spool/cups.sock"
start_scheduler
make_queue
# cups-pdf writes into the PDF folder of the job's user, named after the
# job's title: the program's name makes it this walk's.
pdf_folder="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
printed="printed-$$"
cp "$build/Samples/hello.cvx" "$out/$printed.cvx"
jobs_done() { lpstat -W completed -o "$queue" 2> /dev/null | wc -l; }
jobs_all() { lpstat -W all -o "$queue" 2> /dev/null | wc -l; }
open_print() {
  key ctrl+p
  print=$(window_named "Print Document") || fail "Ctrl+P opened no Print dialog"
  active "$print" "the Print dialog"
}
# OK in the Print dialog, opened by Ctrl+P unless it is open.
print_ok() {
  if [ -n "${1:-}" ]; then active "$print" "the Print dialog"; else open_print; fi
  key Return
}
# The stop box that came of it, asking for no PDF file: its picture $1,
# the job it is about $2.
stop_box() {
  local box red
  box=$(window_named "Print|Print to File") || fail "$2 showed no box"
  [ "$(xdotool getwindowname "$box")" = "Print" ] || fail "$2 asked for a PDF file"
  sleep 0.3
  shot "$1"
  red=$(red_icon_pixels "$box")
  echo "$2: $red red pixels by the box's icon" >> "$out/printing.txt"
  (( red >= 50 )) || fail "the box for $2 is no stop box ($red red pixels by its icon)"
  key Return
  until_true 'gone Print' 5 || fail "Enter did not close the box for $2"
}

# Ctrl+P and OK print the document in front on the queue (the Print
# dialog, titled $3 or "Print Document", in the picture $2), asking for no
# PDF file; the PDF cups-pdf writes of the job goes to $1.
print_on_queue() {
  local dialog="${3:-Print Document}" before output=""
  before=$(jobs_done)
  key ctrl+p
  print=$(window_named "$dialog") || fail "Ctrl+P opened no \"$dialog\" dialog ($2)"
  active "$print" "the Print dialog ($2)"
  shot "$2"
  key Return
  until_true 'gone "$dialog"' 10 || fail "OK did not close the Print dialog ($2)"
  gone "Print to File" || fail "printing on the queue asked for a PDF file ($2)"
  until_true '[ "$(jobs_done)" -gt "$before" ]' 60 || fail "the job did not print ($2): $(lpstat -W all -o "$queue" 2>&1)"
  until_true 'output=$(ls -t "$pdf_folder"/*"$printed"*.pdf 2> /dev/null | head -n 1); [ -n "$output" ] && pdfinfo "$output" > /dev/null 2>&1' 20 ||
    fail "cups-pdf wrote no PDF of the job into $pdf_folder ($2)"
  mv "$output" "$1"
}

# f. A print server that takes the connection and never answers: a
# listener on the scheduler's socket that holds what it accepts, for 90
# seconds at most.
walk_stalled_print_service() {
  local listener status_win before during gx gy gw gh nx ny t0 t1 seconds moved_off moved_to as_unavailable as_available
  start_scheduler
  make_queue
  start_with_programs "" "$out/$printed.cvx"
  key F9
  until_true '! find_run_button' 10 || fail "F9 did not run the example"
  until_true 'find_run_button' 30 || fail "the example's run did not end"
  key ctrl+a
  key ctrl+c
  # The Print dialog as it names the queue, and as it names it not
  # available (no scheduler): pictures of the dialog alone.
  open_print
  sleep 0.5
  /usr/bin/import -window "$print" "$spool/print-available.png"
  key Escape
  until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"
  stop_scheduler
  t0=$(date +%s.%N)
  open_print
  t1=$(date +%s.%N)
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
  echo "no print scheduler: the Print dialog opened $seconds seconds after Ctrl+P" >> "$out/printing.txt"
  sleep 0.5
  /usr/bin/import -window "$print" "$spool/print-unavailable.png"
  key Escape
  until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"
  perl -MIO::Socket::UNIX -e '
    my ($path, $life) = @ARGV;
    unlink $path;
    my $server = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $path, Listen => 16) or die "$path: $!\n";
    $SIG{ALRM} = $SIG{TERM} = sub { unlink $path; exit 0 };
    alarm $life;
    my @held;
    while (1) { my $c = $server->accept or next; push @held, $c }' "$spool/cups.sock" 90 \
    2> "$spool/log/stalled.log" &
  listener=$!
  until_true '[ -S "$spool/cups.sock" ]' 5 || fail "the stalled print server did not listen: $(cat "$spool/log/stalled.log")"

  # The Print dialog, which lists the queues as it opens, comes within
  # seconds (the listing's three, with the dialog's own making and this
  # walk's looks on a loaded machine) and names the queue as not
  # available: the same dialog, pixel for pixel, as with no scheduler,
  # and not the one that names it.
  t0=$(date +%s.%N)
  key ctrl+p
  print=$(window_named "Print Document" 60) || fail "Ctrl+P opened no Print dialog with the print server stalled"
  t1=$(date +%s.%N)
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
  echo "the stalled print server: the Print dialog opened $seconds seconds after Ctrl+P" >> "$out/printing.txt"
  awk -v s="$seconds" 'BEGIN {exit !(s <= 6)}' || fail "the Print dialog took $seconds seconds to open with the print server stalled"
  active "$print" "the Print dialog"
  sleep 0.5
  shot stalled-print-dialog
  /usr/bin/import -window "$print" "$spool/print-stalled.png"
  as_unavailable=$(compare -metric AE "$spool/print-unavailable.png" "$spool/print-stalled.png" null: 2>&1 || true)
  as_available=$(compare -metric AE "$spool/print-available.png" "$spool/print-stalled.png" null: 2>&1 || true)
  echo "the stalled print server: the Print dialog differs in $as_unavailable pixels from the one naming the queue not available, in $as_available from the one naming it" >> "$out/printing.txt"
  [[ "$as_unavailable" =~ ^[0-9]+$ && "$as_available" =~ ^[0-9]+$ ]] || fail "the Print dialogs could not be compared: $as_unavailable / $as_available"
  (( as_unavailable < 20 && as_available > 50 )) || fail "the Print dialog with the print server stalled does not name the queue as not available"
  key Escape
  until_true 'gone "Print Document"' 5 || fail "Escape did not close the Print dialog"

  # File > Printer Setup, and Ctrl+P (Print), then Alt+F4 (Exit), pressed
  # a second later while Print Setup lists the queues: the keys wait for
  # the set-up dialog's loop, which runs no command of the frame's, so
  # Print Setup comes alone within seconds, no Print dialog opens inside
  # its making or after it, and Pelmor and its frame stay.
  for pressed in ctrl+p alt+F4; do
    t0=$(date +%s.%N)
    key alt+f
    sleep 0.2
    key t
    sleep 1
    key "$pressed"
    setup=$(window_named "Print Setup|Print Document" 60) ||
      fail "File > Printer Setup opened no dialog with the print server stalled ($pressed pressed meanwhile)"
    t1=$(date +%s.%N)
    [ "$(xdotool getwindowname "$setup")" = "Print Setup" ] ||
      fail "$pressed pressed while Print Setup listed the queues opened the Print dialog inside its making"
    seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
    echo "the stalled print server: Print Setup opened $seconds seconds after File > Printer Setup, alone, $pressed pressed a second after it" >> "$out/printing.txt"
    awk -v s="$seconds" 'BEGIN {exit !(s <= 6)}' || fail "Print Setup took $seconds seconds to open with the print server stalled"
    active "$setup" "Print Setup"
    sleep 1
    shot "stalled-setup-$pressed"
    gone "Print Document" || fail "$pressed pressed while Print Setup listed the queues opened the Print dialog"
    [ -n "$(xdotool search --onlyvisible --name "^Pelmor - Corvane Executor" 2> /dev/null)" ] ||
      fail "$pressed pressed while Print Setup listed the queues took the frame away"
    key Escape
    until_true 'gone "Print Setup"' 5 || fail "Escape did not close Print Setup"
  done

  # While the job waits: the status box on the screen, moved by the
  # window manager to the screen's corner: where it was, the window
  # below is drawn again; where it went, the box is drawn; the clipboard
  # is served.
  open_print
  key Return
  status_win=$(window_named "Printing" 5) || fail "printing to the stalled print server showed no status box"
  sleep 1
  shot stalled-printing
  read -r gx gy gw gh <<< "$(client_geometry "$status_win")"
  before="$spool/stalled-before.png"
  /usr/bin/import -window root "$before"
  xdotool windowmove "$status_win" 0 0
  sleep 1.5
  read -r nx ny _ _ <<< "$(client_geometry "$status_win")"
  shot stalled-moved
  during="$spool/stalled-moved.png"
  /usr/bin/import -window root "$during"
  # Pixels that differ: where the box was, now against then; where it
  # is, the box now against the box then.
  moved_off=$(compare -metric AE -fuzz 1% "$before[${gw}x${gh}+${gx}+${gy}]" "$during[${gw}x${gh}+${gx}+${gy}]" null: 2>&1 || true)
  moved_to=$(compare -metric AE -fuzz 1% "$before[${gw}x${gh}+${gx}+${gy}]" "$during[${gw}x${gh}+${nx}+${ny}]" null: 2>&1 || true)
  echo "the stalled print server: the status box moved from $gx,$gy to $nx,$ny; $moved_off pixels changed where it was, $moved_to differ where it went" >> "$out/printing.txt"
  (( moved_off > gw * gh / 4 )) || fail "the window below the status box was not drawn again while the job waited ($moved_off pixels changed)"
  (( moved_to < gw * gh / 50 )) || fail "the status box was not drawn where it was moved while the job waited ($moved_to pixels differ)"
  timeout 5 xclip -o -selection clipboard -t UTF8_STRING > "$spool/stalled-clip.txt" 2> /dev/null ||
    fail "the clipboard was not served while the job waited"
  grep -q "144" "$spool/stalled-clip.txt" || fail "the clipboard served while the job waited lacks the Draft's table"
  # Escape (Cancel) gives the job up at once: no box.
  t0=$(date +%s.%N)
  key Escape
  until_true 'gone Printing' 3 || fail "Escape did not end the status box while the job waited"
  t1=$(date +%s.%N)
  sleep 1
  gone Print || fail "a box came after the job given up"
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
  echo "the stalled print server: Escape ended the job's wait in $seconds seconds" >> "$out/printing.txt"

  # Left alone: a stop box within twenty seconds.
  open_print
  t0=$(date +%s.%N)
  key Return
  box=$(window_named "Print" 30) || fail "the job for the stalled print server showed no box in 30 seconds"
  t1=$(date +%s.%N)
  seconds=$(awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f", b - a}')
  echo "the stalled print server: the box came $seconds seconds after OK" >> "$out/printing.txt"
  awk -v s="$seconds" 'BEGIN {exit !(s <= 20)}' || fail "the box for the stalled print server came after $seconds seconds"
  stop_box queue-stalled "the job for the stalled print server"
  stop_pelmor
  kill "$listener" 2> /dev/null || true
  wait "$listener" 2> /dev/null || true
}

# a. The example run, its Draft printed on the queue.
start_with_programs "" "$out/$printed.cvx"
key F9
until_true '! find_run_button' 10 || fail "F9 did not run the example"
until_true 'find_run_button' 30 || fail "the example's run did not end"
print_on_queue "$out/queue-printed.pdf" queue-print
pdfinfo "$out/queue-printed.pdf" | grep -q "^Pages: *1$" || fail "the Draft printed on the queue is not one page"
# Its text is drawn in glyphs of Ghostscript's making, which no tool
# reads back: the page's picture is for a person to look at, and must
# show the table's ink.
pdftoppm -r 100 -png -f 1 -l 1 -singlefile "$out/queue-printed.pdf" "$out/queue-printed" 2> /dev/null
ink=$(convert "$out/queue-printed.png" -colorspace gray -threshold 50% -negate -format "%[fx:round(mean*w*h)]" info:)
echo "the Draft printed on the queue: $ink dark pixels at 100 dpi" >> "$out/printing.txt"
(( ink > 200 )) || fail "the Draft printed on the queue shows no table ($ink dark pixels)"
gone Print || fail "a box came after the job that printed"

# d. The input file, printed before and after the Report: one fixed-pitch
# face, its wide line whole, its rows in order under their headers.
# The job's document as handed to the queue (kept in the spool), and the
# cups-pdf page rendered for a person to look at, named $2, printed from
# the dialog titled $1.
print_current() {
  local dialog="$1" name="$2" id
  print_on_queue "$out/$name-queue.pdf" "$name" "$dialog"
  id=$(lpstat -W completed -o "$queue" | sed -n "s/^$queue-\([0-9]*\) .*/\1/p" | sort -n | tail -n 1)
  cp "$(printf '%s/spool/d%05d-001' "$spool" "$id")" "$out/$name.pdf" || fail "the spool kept no document of $name"
  pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$out/$name-queue.pdf" "$out/$name-queue" 2> /dev/null
}
print_input_around_report() {
  local wide input row faces text joined pages
  input="$out/columns-$$.txt"
  wide=$(seq -f '%09g|' 10 10 600 | tr -d '\n')
  awk -v wide="$wide" 'BEGIN {
    printf "  row         x           y\r\n"
    for (row = 1; row <= 90; row++) {
      printf "  %3d  %8.3f  %10.2f\r\n", row, row / 8, row * 12.5
      if (row == 10) printf "%s\r\n", wide
    }
  }' > "$input"
  [ "${#wide}" -eq 600 ] || fail "the wide line is ${#wide} characters long"
  # File > Open Input File brings the Input view to the front.
  key alt+f
  sleep 0.2
  key f
  window_named "Open Input File" > /dev/null || fail "File > Open Input File opened no dialog"
  key ctrl+a
  type_text "$input"
  key Return
  until_true 'gone "Open Input File"' 10 || fail "Open Input File did not close"
  sleep 0.5
  shot input-columns
  print_current "Print Editor.s Content" input-before
  read -r fx fy fw fh <<< "$(client_geometry)"
  xdotool mousemove $((fx + 80)) $((fy + 80)) click 1
  sleep 0.5
  shot input-report
  print_current "Print Document" input-report
  xdotool mousemove $((fx + 27)) $((fy + 80)) click 1
  sleep 0.5
  print_current "Print Editor.s Content" input-after
  # The Draft in front again, as the steps after this found it.
  xdotool mousemove $((fx + 133)) $((fy + 80)) click 1
  sleep 0.5
  for name in input-before input-report input-after; do
    faces=$(pdffonts "$out/$name.pdf" | awk 'NR > 2 {sub(/^[A-Z]+\+/, "", $1); print $1}' | sort -u | tr '\n' ' ')
    echo "$name: fonts $faces" >> "$out/printing.txt"
    eval "faces_${name//-/_}=\"\$faces\""
  done
  [ "$faces_input_before" = "LiberationMono " ] || fail "the input printed before the Report is in $faces_input_before"
  [ "$faces_input_after" = "$faces_input_before" ] ||
    fail "the input printed after the Report is in $faces_input_after, before it in $faces_input_before"
  [ "$faces_input_report" != "$faces_input_before" ] || fail "the Report printed in the input's face"
  pages=$(pdfinfo "$out/input-after.pdf" | awk '/^Pages:/ {print $2}')
  text=$(pdftotext "$out/input-after.pdf" -)
  joined=$(printf '%s' "$text" | tr -d '\n\f')
  [[ "$joined" == *"$wide"* ]] || fail "the wide line is not whole on paper: $(printf '%s' "$text" | grep -c '|') rows of it"
  echo "input-after: $pages pages, the wide line's 600 characters whole over $(printf '%s\n' "$text" | grep -c '|') rows" >> "$out/printing.txt"
  # Every numbered row once, in order, and each page under its header.
  [ "$(pdftotext -layout "$out/input-after.pdf" - | awk '$1 ~ /^[0-9]+$/ && NF == 3 {print $1}' | tr '\n' ' ')" = \
    "$(seq -s ' ' 1 90) " ] || fail "the numbered rows are not each printed once in order"
  for ((page = 1; page <= pages; page++)); do
    pdftotext -layout -f "$page" -l "$page" "$out/input-after.pdf" - | head -n 1 | grep -q "  $page\$" ||
      fail "page $page of the input has no header with its number"
  done
  (( pages >= 2 )) || fail "the input's 91 rows and its wide line printed on $pages page"
}
print_input_around_report
# Landscape: the Draft of four runs (52 lines on one page that keeps its
# own paper) prints every line, on the pages the status bar counts.
# The status bar's "Page: n/N", read from its pixels: N is the number of
# its pictures from the first page (Ctrl+Home) to the last (Ctrl+End).
status_pages() {
  local fx fy fw fh last now seen=()
  read -r fx fy fw fh <<< "$(client_geometry)"
  status_picture() { pixels $((fx + 2)) $((fy + fh - 15)) $((fw - 24)) 12 | md5sum | cut -c1-32; }
  key ctrl+End
  sleep 0.5
  last=$(status_picture)
  key ctrl+Home
  sleep 0.5
  now=$(status_picture)
  seen+=("$now")
  while [ "$now" != "$last" ] && [ "${#seen[@]}" -lt 100 ]; do
    key Next
    sleep 0.4
    now=$(status_picture)
    seen+=("$now")
  done
  printf '%s\n' "${seen[@]}" | sort -u | wc -l
}
# The rows of text on page $2 of the PDF $1: bands of ink across the page
# rendered at 100 dpi, one per line of text.
ink_rows() {
  pdftoppm -r 100 -gray -f "$2" -l "$2" -singlefile "$1" "$out/ink-rows" 2> /dev/null
  convert "$out/ink-rows.pgm" -threshold 50% -negate -scale '1x!' -depth 16 txt:- |
    awk -F'[,:() ]+' 'NR > 1 { ink = $3 > 0; if (ink && !before) n++; before = ink } END { print n + 0 }'
  rm -f "$out/ink-rows.pgm"
}
print_landscape() {
  local run shown pages rows page
  for run in 2 3 4; do
    key F9
    until_true '! find_run_button' 10 || fail "F9 did not run the example (run $run)"
    until_true 'find_run_button' 30 || fail "the example's run $run did not end"
  done
  sleep 0.5
  shot landscape-four-runs
  key alt+f
  sleep 0.2
  key t
  setup=$(window_named "Print Setup" 5) || fail "File > Printer Setup opened no Print Setup"
  active "$setup" "Print Setup"
  key alt+l
  sleep 0.3
  shot landscape-setup
  key Return
  until_true 'gone "Print Setup"' 5 || fail "OK did not close Print Setup"
  sleep 1
  shown=$(status_pages)
  shot landscape-draft
  print_on_queue "$out/landscape-printed.pdf" landscape-print
  pages=$(pdfinfo "$out/landscape-printed.pdf" | awk '/^Pages:/ {print $2}')
  rows=0
  for ((page = 1; page <= pages; page++)); do rows=$((rows + $(ink_rows "$out/landscape-printed.pdf" "$page"))); done
  pdftoppm -r 60 -png -f 1 -l 1 -singlefile "$out/landscape-printed.pdf" "$out/landscape-printed" 2> /dev/null
  echo "the Draft of four runs after Landscape: $pages printed pages, $shown in the status bar, $rows rows of text" \
    >> "$out/printing.txt"
  [ "$pages" -eq "$shown" ] || fail "the landscape job printed $pages pages where the status bar counts $shown"
  [ "$rows" -eq 52 ] || fail "the landscape job printed $rows rows of the Draft's 52 lines"
  gone Print || fail "a box came after the landscape job"
}
print_landscape

# b. The queue refuses jobs: a stop box, no job; the queue deleted while
# Pelmor runs, the same.
cupsreject "$queue" || fail "cupsreject failed"
before=$(jobs_all)
print_ok
stop_box queue-refused "the job the queue refused"
[ "$(jobs_all)" -eq "$before" ] || fail "the queue refusing jobs got one"
lpadmin -x "$queue" || fail "lpadmin could not delete $queue"
print_ok
stop_box queue-deleted "the job for the deleted queue"

# c. The scheduler stopped: Print Setup keeps the queue, shown as not
# available (OK there leaves printing on it); printing then says why it
# cannot.
stop_scheduler
open_print
key alt+s
setup=$(window_named "Print Setup" 5) || fail "Alt+S opened no Print Setup"
active "$setup" "Print Setup"
shot queue-setup-unavailable
key Return
until_true 'gone "Print Setup"' 5 || fail "OK did not close Print Setup"
# The Print dialog names the queue as not available too.
shot queue-print-unavailable
print_ok open
stop_box queue-no-scheduler "the job with the scheduler stopped"
stop_pelmor

# g. Print to File over a colleague's PDF and through a link, with no
# print scheduler: the PDF printer prints.
# Prints the Draft in front to $1 by the Print dialog and Print to File,
# answering Yes to the question of replacing it; pictures named after $2.
print_to_file() {
  local chooser question
  open_print
  key Return
  chooser=$(window_named "Print to File") || fail "OK in the Print dialog asked for no PDF file ($2)"
  active "$chooser" "the Print to File dialog ($2)"
  key ctrl+a
  type_text "$1"
  sleep 0.3
  shot "$2-named"
  key Return
  # The question has the dialog's title: it is the other window of that
  # title. The name's completion, shown for a file of the folder, may take
  # the first Return.
  question_shown() {
    question=$(xdotool search --onlyvisible --name "^Print to File\$" 2> /dev/null | grep -vx "$chooser" | head -n 1) || true
    [ -n "$question" ]
  }
  if ! until_true question_shown 3; then
    xdotool search --onlyvisible --name "^Print to File\$" 2> /dev/null | grep -qx "$chooser" && key Return
    until_true question_shown 10 || fail "Print to File over $1 asked nothing ($2)"
  fi
  active "$question" "the question before replacing $1"
  shot "$2-replace"
  key y
}
is_pdf() { [ "$(head -c 5 "$1" 2> /dev/null)" = "%PDF-" ]; }
# A file's owner, group and mode, or a link and where it leads.
what_is() { if [ -L "$1" ]; then echo "$1 -> $(readlink "$1")"; else stat -c '%n %u:%g %a %s bytes' "$1"; fi; }
walk_print_to_file() {
  local lab="$out/lab" shelf="$out/shelf" f
  mkdir -p "$lab" "$shelf"
  chgrp 100 "$lab"
  chmod 2775 "$lab"
  printf 'the colleague'"'"'s old PDF' > "$lab/colleague.pdf"
  chown 1000:100 "$lab/colleague.pdf"
  chmod 664 "$lab/colleague.pdf"
  printf 'the shelved old PDF' > "$shelf/shelved.pdf"
  ln -s ../shelf/shelved.pdf "$lab/link.pdf"
  for f in "$lab"/* "$shelf"/*; do what_is "$f"; done > "$out/print-to-file-before.txt"
  export CUPS_SERVER="$no_scheduler"
  start_with_programs "" "$out/$printed.cvx"
  key F9
  until_true '! find_run_button' 10 || fail "F9 did not run the example"
  until_true 'find_run_button' 30 || fail "the example's run did not end"

  print_to_file "$lab/colleague.pdf" colleague
  until_true 'is_pdf "$lab/colleague.pdf" && gone Printing' 30 || fail "Print to File did not print into colleague.pdf"
  sleep 0.5
  shot colleague-printed
  gone Print || fail "a box came after printing over colleague.pdf"
  [ "$(stat -c '%u:%g %a' "$lab/colleague.pdf")" = "1000:100 664" ] ||
    fail "colleague.pdf did not keep its owner, group and mode: $(what_is "$lab/colleague.pdf")"
  [ "$(cat "$lab/colleague~.pdf")" = "the colleague's old PDF" ] || fail "colleague~.pdf does not hold the old bytes"
  pdfinfo "$lab/colleague.pdf" > /dev/null 2>&1 || fail "colleague.pdf is no PDF that pdfinfo reads"

  print_to_file "$lab/link.pdf" link
  until_true 'is_pdf "$shelf/shelved.pdf" && gone Printing' 30 || fail "Print to File did not print through link.pdf"
  sleep 0.5
  shot link-printed
  gone Print || fail "a box came after printing through link.pdf"
  [ -L "$lab/link.pdf" ] && [ "$(readlink "$lab/link.pdf")" = ../shelf/shelved.pdf ] ||
    fail "link.pdf is no longer the link to ../shelf/shelved.pdf: $(what_is "$lab/link.pdf")"
  [ "$(cat "$shelf/shelved~.pdf")" = "the shelved old PDF" ] || fail "shelved~.pdf does not hold the old bytes"
  pdfinfo "$shelf/shelved.pdf" > /dev/null 2>&1 || fail "shelved.pdf is no PDF that pdfinfo reads"
  for f in "$lab"/* "$shelf"/*; do what_is "$f"; done > "$out/print-to-file-after.txt"
  [ "$(ls "$lab" "$shelf" | grep -c -e '\$\$\$' -e '^link~')" -eq 0 ] ||
    fail "a temporary file or a backup of the link was left: $(ls "$lab" "$shelf" | tr '\n' ' ')"
  stop_pelmor
}

walk_stalled_print_service
end_scheduler
walk_print_to_file

walk_end
