#!/usr/bin/env bash
# docview's document view in a terminal that misbehaves: one that stops reading for seconds
# (the tmux server stopped, so the pty fills), one that sends random bytes, one resized
# hundreds of times a second, one of 1x1. docview must live through each without a busy loop
# (CPU ticks from /proc/PID/stat: a held or waiting program takes a few, a polling loop all
# 100 a second), and once the terminal is well again show the same screen as before.
set -euo pipefail

docview=$(realpath "$1")
document=$(realpath "$(dirname "$0")/../../doc/CREWMRPH.DOC")
source "$(dirname "$0")/../support/tmux_session.sh"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && '$docview' '$document'; echo EXIT=\$? > '$work/exit'; exec sleep 600"
# The whole view drawn, down to the window's bottom border: a fade through tmux's palette changes
# no cell, so the pane settles while the view is still being drawn behind the black palette.
viewing() { [[ $(row 1) == *"Doc Viewer - CREWMRPH.DOC"* && $(row 24) == "└←"* ]]; }
wait_for 20 viewing || fail "the document view did not appear"
wait_for 20 pane_settled || fail "the document view never settled"
pid=$(pgrep -P "$(tmx display -p -t "$session" '#{pane_pid}')" -x docview) || fail "no docview"
tty=$(tmx display -p -t "$session" '#{pane_tty}')

cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
alive() { kill -0 "$pid" 2>/dev/null || fail "docview is gone after: $1"; }
# The text of rows 1 to 24 (the status bar's clock moves). Not the colours: a screen drawn
# whole after a resize may leave other foreground colours in blank cells, which show nothing.
screen() { tmx capture-pane -p -t "$session" | sed -n '1,24p'; }
before=$(screen)
same_screen() { [[ $(screen) == "$before" ]]; }
# At most `bound` ticks in two seconds of the program's life from now.
idle_for_two_seconds() {
    local bound=$1 what=$2 t0 t1
    t0=$(cpu_ticks "$pid")
    sleep 2
    t1=$(cpu_ticks "$pid")
    echo "$what: $((t1 - t0)) ticks in 2 s"
    ((t1 - t0 <= bound)) || fail "$what: docview used $((t1 - t0)) ticks of CPU in 2 s"
}
idle_for_two_seconds 10 "idle in the view"

# A terminal that stops reading: 200 pages down and up typed, then the terminal stopped; each
# page is a frame of kilobytes, so the pty fills at once. docview takes the keys, drops the
# frames it cannot send, and sleeps, never blocked in a write (its wait channel says where it
# sleeps).
server=$(tmx display -p '#{pid}')
pages=()
for ((i = 0; i < 200; i++)); do pages+=(NPage PPage); done
tmx send-keys -t "$session" "${pages[@]}"
sleep 0.2
kill -STOP "$server"
sleep 1
idle_for_two_seconds 10 "the terminal reads nothing"
echo "asleep in: $(cat "/proc/$pid/wchan")"
[[ $(cat "/proc/$pid/wchan") != *write* ]] || fail "docview is blocked in a write"
kill -CONT "$server"
alive "a terminal that stopped reading"
wait_for 10 same_screen || fail "the screen is not right after the terminal read again"

# Random bytes as input, all but Esc (which would leave the view), in pieces of 256.
for ((i = 0; i < 16; i++)); do
    bytes=$(head -c 256 /dev/urandom | od -An -tx1 -v | tr -s ' \n' ' ' | sed 's/ 1b / 20 /g')
    # shellcheck disable=SC2086
    tmx send-keys -t "$session" -H $bytes
done
sleep 1
alive "random bytes as input"
viewing || fail "random bytes left the view"
idle_for_two_seconds 10 "after random bytes"
# The view scrolled; Ctrl+PgUp and Home bring it back to its start.
tmx send-keys -t "$session" C-PPage Home
wait_for 10 same_screen || fail "the view did not come back to its start after random bytes"

# Resized for two seconds by four writers of the window size at once, the kernel telling
# docview each time; then back to 80x25.
storm() {
    local end=$((SECONDS + 2)) n=0
    while ((SECONDS < end)); do
        stty -F "$tty" rows $((RANDOM % 60 + 1)) cols $((RANDOM % 200 + 1))
        n=$((n + 1))
    done
    echo "$n" > "$work/storm.$1"
}
for w in 1 2 3 4; do storm "$w" & done
wait
echo "resizes: $(cat "$work"/storm.* | paste -sd+ | bc) in 2 s"
stty -F "$tty" rows 25 cols 80
tmx resize-window -t "$session" -x 81 -y 25
tmx resize-window -t "$session" -x 80 -y 25
alive "a resize storm"
wait_for 10 same_screen || fail "the screen is not right after the resize storm"
idle_for_two_seconds 10 "after the resize storm"

# 1x1: the notice (what fits of it), held and asleep; then big again.
tmx resize-window -t "$session" -x 1 -y 1
sleep 0.5
idle_for_two_seconds 10 "held at 1x1"
tmx resize-window -t "$session" -x 60 -y 10
wait_for 10 pane_shows "docview needs a terminal of at least 80x25;" || fail "no notice at 60x10"
tmx resize-window -t "$session" -x 80 -y 25
alive "a terminal of 1x1"
wait_for 10 same_screen || fail "the screen is not right after 1x1"

tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "Doc Viewer - CREWMRPH.DOC" "Esc"
echo "PASS"
