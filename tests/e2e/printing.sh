#!/usr/bin/env bash
# docview in a real terminal (tmux, 80x25): F7 in the document view prints the document into
# LPT1.PRN in the current directory without changing the screen; a second F7 appends a second
# printout whose page numbers go on; Esc and a key end the program with 0. Each step waits for
# what it looks for, up to a minute, so that a machine loaded by other builds only slows it.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

# 60 lines: two pages a printout.
for i in $(seq 1 60); do printf 'Line %d of the printed document.\r\n' "$i"; done > "$work/CREWMRPH.DOC"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && '$docview'; echo EXIT=\$? > '$work/exit'; exec sleep 600"

wait_for 60 pane_shows "Line 1 of the printed document." || fail "the document view did not appear"
wait_for 60 pane_settled || fail "the view's fade-in never settled"

# The screen but the clock's time.
view_without_time() { pane_text | sed '25s/[0-9]*:[0-9][0-9]:[0-9][0-9] [ap]\.m\.//'; }
before=$(view_without_time)

form_feeds() { [[ -f "$work/LPT1.PRN" ]] && tr -cd '\f' < "$work/LPT1.PRN" | wc -c || echo 0; }
# Counted anew at each look of wait_for (an argument "$(form_feeds)" would be counted once).
pages_at_least() { (($(form_feeds) >= $1)); }
tmx send-keys -t "$session" F7
wait_for 60 pages_at_least 2 || fail "F7 printed no two pages into LPT1.PRN"
[[ "$(view_without_time)" == "$before" ]] || fail "printing changed the screen"

tmx send-keys -t "$session" F7
wait_for 60 pages_at_least 4 || fail "the second F7 did not append two more pages"
sleep 0.3
[[ $(form_feeds) == 4 ]] || fail "$(form_feeds) pages printed, want 4"

# Every line ends in CR LF; four footers numbered on from 1 to 4; the header names the file.
prn="$work/LPT1.PRN"
[[ $(tr -cd '\n' < "$prn" | wc -c) == $(grep -c $'\r$' "$prn") ]] || fail "a line without CR LF"
pages=$(grep -a -o 'Page: *[0-9]*' "$prn" | tr -s ' ' | tr '\n' ',')
[[ "$pages" == "Page: 1,Page: 2,Page: 3,Page: 4," ]] || fail "footers: $pages"
[[ $(sed -n 2p "$prn") == "Crewmrph.Doc        "* ]] || fail "header: $(sed -n 2p "$prn" | cat -v)"
grep -aq '^Line 60 of the printed document\. *'$'\r$' "$prn" || fail "line 60 is not in the printout"

tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "of the printed document" "Esc"
echo "PASS"
