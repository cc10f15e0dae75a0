#!/usr/bin/env bash
# docview in a real terminal (tmux, 80x25) in a folder without its document: it fades to
# black, shows the closing screen, waits for one key, writes the credit line and ends with 0,
# leaving the closing screen visible and the terminal as the shell had it; its note that there
# was no document goes to stderr (here a file).
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && '$docview' 2> '$work/err'; echo EXIT=\$? > '$work/exit'; stty -a > '$work/stty'; exec sleep 600"

# The closing screen comes once the fades are through (about 3.5 s); its colours stop
# changing when its own fade-in is done.
wait_for 20 closing_screen_drawn || fail "the closing screen did not appear"
wait_for 20 pane_settled || fail "the closing screen never settled"

# The closing screen does not show the mouse cursor, so the terminal keeps the mouse for its
# own text selection although the machine has a driver.
[[ $(tmx display -p -t "$session" '#{mouse_any_flag}') == 0 ]] ||
    fail "mouse reporting is on although the program shows no mouse cursor"

tmx send-keys -t "$session" x
wait_for 10 test -s "$work/exit" || fail "docview did not end after the key"

[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"
[[ $(cat "$work/err") == "docview: no document was shown: there is no CREWMRPH.DOC in "* ]] ||
    fail "stderr: '$(cat "$work/err")'"

credit="MoRPHaXiS Doc Viewer.  Coding and ANSI by gLiMmErEd sHaDoWs."
[[ $(row 23) == "$credit"* ]] || fail "row 23 is '$(row 23)'"
closing_screen_drawn || fail "the closing screen did not stay in the terminal"

# The terminal is back as the shell left it: line editing and echo, the cursor shown, no
# mouse reporting; the cursor stands where docview left its own, at the start of row 24.
wait_for 5 test -s "$work/stty" || fail "no stty output"
grep -Eq '(^| )icanon( |$)' "$work/stty" || fail "icanon is off: $(cat "$work/stty")"
grep -Eq '(^| )echo( |$)' "$work/stty" || fail "echo is off: $(cat "$work/stty")"
modes=$(tmx display -p -t "$session" '#{cursor_flag} #{mouse_any_flag} #{cursor_x},#{cursor_y}')
[[ "$modes" == "1 0 0,23" ]] || fail "cursor shown, mouse, cursor cell: $modes (want 1 0 0,23)"

echo "PASS"
