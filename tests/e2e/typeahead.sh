#!/usr/bin/env bash
# Keys typed ahead of docview and not taken by it reach the shell after it, as keys left in the
# BIOS buffer reached the DOS prompt: docview reads the terminal only as far as it takes keys.
# Each case types its keys in one piece (one write into the terminal) and then looks for the
# shell's answer. The shell is bash, whose line editing takes the typed Enter (a CR, as the
# terminal was raw when it came) as the end of the line.
set -euo pipefail

docview=$(realpath "$1")
document=$(realpath "$(dirname "$0")/../../doc/CREWMRPH.DOC")
source "$(dirname "$0")/../support/tmux_session.sh"

# One session per case; this one keeps the server up in between.
tmx new-session -d -s keeper "exec sleep 3600"
start() {
    tmx kill-session -t "$session" 2>/dev/null || true
    session=$2
    rm -f "$work/exit"
    tmx new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work' && '$docview' $1; echo EXIT=\$? > '$work/exit';
         HISTFILE='$work/history' PS1='shell> ' exec bash --norc --noprofile -i"
}

shell_printed() { pane_text | grep -qx "$1"; }

# At the closing screen: x ends docview, the rest is the shell's.
start "" closing
wait_for 20 closing_screen_drawn || fail "the closing screen did not appear"
wait_for 20 pane_settled || fail "the closing screen never settled"
tmx send-keys -t "$session" "xecho HELLO" Enter
wait_for 10 test -s "$work/exit" || fail "docview did not end after the key"
[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"
wait_for 10 shell_printed HELLO || fail "the keys after the x did not reach the shell"

# In the document view, through the fades and the closing screen: F10 leaves the view, the
# closing screen takes x, the shell gets the rest, an arrow key's sequence whole among it.
start "'$document'" view
wait_for 20 pane_shows "CREWMRPH.DOC" || fail "the document view did not appear"
wait_for 20 pane_settled || fail "the document view never settled"
tmx send-keys -t "$session" F10 x "echo AHEADX" BSpace Left Right Enter
wait_for 20 test -s "$work/exit" || fail "docview did not end after F10 and x"
[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"
wait_for 10 shell_printed AHEAD || fail "the keys typed ahead did not reach the shell"

echo "PASS"
