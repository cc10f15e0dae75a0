# Shell helpers for running a program in a terminal of its own: a private tmux server with
# one session, and a scratch folder, both removed when the script ends. Source this file, then
# start the program with: tmx new-session -d -s "$session" -x 80 -y 25 "COMMAND"
# Sets: session (the tmux session's name), work (the scratch folder).

session=crew
work=$(mktemp -d)
tmux_socket="crew-$$"

tmx() { tmux -L "$tmux_socket" -f /dev/null "$@"; }

tmux_cleanup() {
    tmx kill-server 2>/dev/null || true
    # tmux leaves the socket of a server it was told to kill.
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$tmux_socket"
    rm -rf "$work"
}
trap tmux_cleanup EXIT

# Says what went wrong and what the terminal showed, and ends the script.
fail() {
    echo "FAIL: $*" >&2
    echo "--- pane:" >&2
    tmx capture-pane -p -t "$session" >&2 || true
    exit 1
}

pane_text() { tmx capture-pane -p -t "$session"; }
pane_shows() { pane_text | grep -qF "$1"; }
row() { pane_text | sed -n "${1}p"; }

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

# Nothing on the screen changes, colours included, for half a second: a fade is through.
pane_settled() {
    local a b
    a=$(tmx capture-pane -p -e -t "$session")
    sleep 0.5
    b=$(tmx capture-pane -p -e -t "$session")
    [[ "$a" == "$b" ]]
}

# docview's closing screen is drawn on rows 2 to 22.
closing_screen_drawn() {
    [[ -n $(pane_text | sed -n '2,22p' | tr -d ' \n') ]]
}

# docview's way out once the view is left ($2 names how): waits until a text of the view ($1)
# is gone and the closing screen has faded in, presses a key, and checks that docview ended
# with exit code 0. The pane's command writes "EXIT=<code>" into $work/exit.
view_gone_closing_screen_drawn() { ! pane_shows "$1" && closing_screen_drawn; }
expect_closing_screen_and_exit() {
    local view_text=$1 how=$2
    wait_for 20 view_gone_closing_screen_drawn "$view_text" ||
        fail "$how did not lead to the closing screen"
    wait_for 20 pane_settled || fail "the closing screen never settled"
    tmx send-keys -t "$session" x
    wait_for 20 test -s "$work/exit" || fail "docview did not end after the key"
    [[ $(cat "$work/exit") == EXIT=0 ]] || fail "exit code: $(cat "$work/exit")"
}
