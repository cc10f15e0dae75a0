#!/usr/bin/env bash
# docview in a real terminal (tmux, 80x25) in a folder without its document: it fades to
# black, shows the closing screen, waits for one key, writes the credit line and ends with 0,
# leaving the closing screen visible and the terminal as the shell had it.
set -euo pipefail

docview=$(realpath "$1")
socket="docview-e2e-$$"
work=$(mktemp -d)
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    echo "--- pane:" >&2
    tmx capture-pane -p -t e2e >&2 || true
    exit 1
}

row() { tmx capture-pane -p -t e2e | sed -n "${1}p"; }

# Waits until a command succeeds, polling every 0.1 s, for at most $1 seconds.
wait_for() {
    local limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

tmx new-session -d -s e2e -x 80 -y 25 \
    "cd '$work' && '$docview'; echo EXIT=\$? > '$work/exit'; stty -a > '$work/stty'; exec sleep 600"

# The closing screen: drawn on rows 2 to 22 once the fades are through (about 3.5 s); its
# colours stop changing when its own fade-in is done.
closing_screen_drawn() {
    local rows
    rows=$(tmx capture-pane -p -t e2e | sed -n '2,22p' | tr -d ' \n')
    [[ -n "$rows" ]]
}
wait_for 20 closing_screen_drawn || fail "the closing screen did not appear"

still_fading() {
    local a b
    a=$(tmx capture-pane -p -e -t e2e)
    sleep 0.5
    b=$(tmx capture-pane -p -e -t e2e)
    [[ "$a" == "$b" ]]
}
wait_for 20 still_fading || fail "the closing screen never settled"

[[ $(tmx display -p -t e2e '#{mouse_any_flag}') == 1 ]] ||
    fail "mouse reporting is off although the machine has a mouse driver"

tmx send-keys -t e2e x
wait_for 10 test -s "$work/exit" || fail "docview did not end after the key"

[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"

credit="MoRPHaXiS Doc Viewer.  Coding and ANSI by gLiMmErEd sHaDoWs."
[[ $(row 23) == "$credit"* ]] || fail "row 23 is '$(row 23)'"
closing_screen_drawn || fail "the closing screen did not stay in the terminal"

# The terminal is back as the shell left it: line editing and echo, the cursor shown, no
# mouse reporting; the cursor stands where docview left its own, at the start of row 24.
wait_for 5 test -s "$work/stty" || fail "no stty output"
grep -Eq '(^| )icanon( |$)' "$work/stty" || fail "icanon is off: $(cat "$work/stty")"
grep -Eq '(^| )echo( |$)' "$work/stty" || fail "echo is off: $(cat "$work/stty")"
modes=$(tmx display -p -t e2e '#{cursor_flag} #{mouse_any_flag} #{cursor_x},#{cursor_y}')
[[ "$modes" == "1 0 0,23" ]] || fail "cursor shown, mouse, cursor cell: $modes (want 1 0 0,23)"

echo "PASS"
