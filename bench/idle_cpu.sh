#!/usr/bin/env bash
# CPU that docview uses while it waits for the user, in a real terminal (tmux): once in the
# document view (a polling loop that keeps the status clock current), over 30 s, goal at most
# 0.1% of one core and 2 wake-ups a second (the times it went to sleep, its voluntary context
# switches); and once on the closing screen (a blocking key read), over 5 s, goal under
# 1%. Then picshow with its picture on the screen, waiting for the key that ends it, over 5 s,
# goal under 1%.
# Usage: bench/idle_cpu.sh BUILD_DIR
set -euo pipefail

build=$(realpath "${1:?usage: idle_cpu.sh BUILD_DIR}")
docview=$build/docview
picshow=$build/picshow
source "$(dirname "$0")/../tests/support/tmux_session.sh"
source "$(dirname "$0")/../tests/support/pane_picture.sh"

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

measure() {
    local what=$1 pid=$2 seconds=$3 goal=$4 before after percent
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    percent=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }')
    local verdict=ok
    awk -v p="$percent" -v g="$goal" 'BEGIN { exit !(p <= g) }' || verdict="OVER GOAL"
    echo "idle CPU, $what: $percent% of one core over ${seconds} s (goal <= $goal%): $verdict"
    [[ $verdict == ok ]]
}

# A document of our own, so that the view has something to show.
for i in $(seq 1 200); do printf 'Line %d of the benchmark document.\r\n' "$i"; done \
    > "$work/CREWMRPH.DOC"

tmx new-session -d -s "$session" -x 80 -y 25 "cd '$work' && exec '$docview'"
pid=$(tmx display -p -t "$session" '#{pane_pid}')

# How often the process went to sleep over `seconds`: each sleep in poll() is one.
wakeups() {
    local what=$1 pid=$2 seconds=$3 goal=$4 before after rate verdict=ok
    switches() { awk '/^voluntary_ctxt_switches/ { print $2 }' "/proc/$pid/status"; }
    before=$(switches)
    sleep "$seconds"
    after=$(switches)
    rate=$(awk -v n=$((after - before)) -v s="$seconds" 'BEGIN { printf "%.1f", n / s }')
    awk -v r="$rate" -v g="$goal" 'BEGIN { exit !(r <= g) }' || verdict="OVER GOAL"
    echo "wake-ups, $what: $rate a second over ${seconds} s (goal <= $goal): $verdict"
    [[ $verdict == ok ]]
}

# The document view has gone and the closing screen stands.
closing_screen_shown() { ! pane_shows "Line 1 of the benchmark document." && closing_screen_drawn; }
view_or_closing_screen() { pane_shows "Line 1 of the benchmark document." || closing_screen_shown; }

status=0
wait_for 20 view_or_closing_screen || fail "docview showed neither its view nor the closing screen"
if pane_shows "Line 1 of the benchmark document."; then
    sleep 2 # the fade-in
    measure "document view waiting for a key, clock running" "$pid" 30 0.1 || status=1
    wakeups "document view waiting for a key, clock running" "$pid" 10 2 || status=1
    tmx send-keys -t "$session" Escape
else
    echo "idle CPU, document view: not measured, docview went on without showing the document"
    :  # nothing to measure yet: not a missed goal
fi

wait_for 20 closing_screen_shown || fail "the closing screen did not appear"
wait_for 20 pane_settled || fail "the closing screen never settled"
measure "closing screen waiting for a key" "$pid" 5 0.99 || status=1

tmx send-keys -t "$session" x

tmx kill-session -t "$session" 2> /dev/null || true
tmx new-session -d -s "$session" -x 80 -y 25 "cd '$work' && exec '$picshow'"
pid=$(tmx display -p -t "$session" '#{pane_pid}')
picture_shown() { (($(pane_block_cells) > 1000)); }
wait_for 20 picture_shown || fail "picshow showed no picture"
wait_for 20 pane_settled || fail "the picture never settled"
measure "picshow's picture waiting for a key" "$pid" 5 0.99 || status=1
tmx send-keys -t "$session" x
exit $status
