#!/usr/bin/env bash
# docview in a real terminal (tmux, 80x25) on a document of its own: the view appears with the
# title bar, the framed document and the running clock; Down, PgDn, Ctrl+PgDn and End scroll as
# the browser's table says; a click on the close icon (a raw SGR mouse report) leaves the view;
# the closing screen follows and a key ends the program with 0.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

# 100 lines, each 160 columns wide with its own end marker.
for i in $(seq 1 100); do
    printf 'Line %-3d %s end of %d\r\n' "$i" "$(printf '.%.0s' $(seq 1 142))" "$i"
done > "$work/CREWMRPH.DOC"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && '$docview'; echo EXIT=\$? > '$work/exit'; exec sleep 600"

row_starts() { [[ $(row "$1") == "$2"* ]]; }
row_has() { row "$1" | grep -qF -- "$2"; }
clock_running() { row 25 | grep -Eq '^ [A-Z][a-z]{2} [0-9]{1,2}, [0-9]{4} .*F7 - Print    ESC - Quit .*[0-9]:[0-9]{2}:[0-9]{2} [ap]\.m\.$'; }

wait_for 20 row_starts 3 "│Line 1 " || fail "the document view did not appear"
wait_for 10 clock_running || fail "no running date and time in the status bar"
wait_for 10 pane_settled || fail "the view's fade-in never settled"
row_starts 1 "                    The MoRPHaXiS Doc Viewer - CREWMRPH.DOC" || fail "title bar: '$(row 1)'"
row_starts 2 "┌─[■]───" || fail "top border: '$(row 2)'"
row_starts 24 "└←" || fail "bottom border: '$(row 24)'"
[[ $(tmx display -p -t "$session" '#{mouse_any_flag}') == 1 ]] ||
    fail "mouse reporting is off while the view shows the mouse cursor"
# The view hides the PC's cursor: the terminal's must not show either.
[[ $(tmx display -p -t "$session" '#{cursor_flag}') == 0 ]] || fail "the terminal's cursor shows in the view"

tmx send-keys -t "$session" Down
wait_for 5 row_starts 3 "│Line 2 " || fail "Down did not scroll one line"
tmx send-keys -t "$session" NPage
wait_for 5 row_starts 3 "│Line 23 " || fail "PgDn did not scroll one page"
tmx send-keys -t "$session" C-NPage
wait_for 5 row_starts 23 "│Line 100 " || fail "Ctrl+PgDn did not put the last line in the last row"
row_starts 3 "│Line 80 " || fail "Ctrl+PgDn: row 3 is '$(row 3)'"
tmx send-keys -t "$session" End
wait_for 5 row_has 23 "end of 100" || fail "End did not show the last columns"
row_has 23 "Line" && fail "End left the start of the line in view"

# A left click on the close icon's middle cell (column 4, row 2), as the terminal reports it.
tmx send-keys -t "$session" -l $'\e[<0;4;2M'
sleep 0.05
tmx send-keys -t "$session" -l $'\e[<0;4;2m'
expect_closing_screen_and_exit "end of" "the close icon"
credit="MoRPHaXiS Doc Viewer.  Coding and ANSI by gLiMmErEd sHaDoWs."
[[ $(row 23) == "$credit"* ]] || fail "row 23 is '$(row 23)'"
echo "PASS"
