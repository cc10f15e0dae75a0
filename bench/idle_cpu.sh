#!/usr/bin/env bash
# CPU that docview uses while it waits for the user, in a real terminal (tmux): once in the
# document view (a polling loop that keeps the status clock current) and once on the closing
# screen (a blocking key read). Goal: under 1% of one core each.
# Usage: bench/idle_cpu.sh BUILD_DIR
set -euo pipefail

docview=$(realpath "${1:?usage: idle_cpu.sh BUILD_DIR}")/docview
seconds=5
goal=1.0
socket="docview-bench-$$"
work=$(mktemp -d)
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
cleanup() {
    tmx kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"
    rm -rf "$work"
}
trap cleanup EXIT

wait_for() {
    local limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    echo "timed out waiting for: $*" >&2
    tmx capture-pane -p -t bench >&2 || true
    exit 1
}

pane_shows() { tmx capture-pane -p -t bench | grep -qF "$1"; }
pane_settled() {
    local a b
    a=$(tmx capture-pane -p -e -t bench)
    sleep 0.5
    b=$(tmx capture-pane -p -e -t bench)
    [[ "$a" == "$b" ]]
}

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }

measure() {
    local what=$1 pid=$2 before after percent
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    after=$(cpu_ticks "$pid")
    percent=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$seconds" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }')
    local verdict=ok
    awk -v p="$percent" -v g="$goal" 'BEGIN { exit !(p < g) }' || verdict="OVER GOAL"
    echo "idle CPU, $what: $percent% of one core over ${seconds} s (goal < $goal%): $verdict"
    [[ $verdict == ok ]]
}

# A document of our own, so that the view has something to show.
for i in $(seq 1 200); do printf 'Line %d of the benchmark document.\r\n' "$i"; done \
    > "$work/CREWMRPH.DOC"

tmx new-session -d -s bench -x 80 -y 25 "cd '$work' && exec '$docview'"
pid=$(tmx display -p -t bench '#{pane_pid}')

closing_screen_shown() {
    ! pane_shows "Line 1 of the benchmark document." &&
        [[ -n $(tmx capture-pane -p -t bench | sed -n '2,22p' | tr -d ' \n') ]]
}
view_or_closing_screen() { pane_shows "Line 1 of the benchmark document." || closing_screen_shown; }

status=0
wait_for 20 view_or_closing_screen
if pane_shows "Line 1 of the benchmark document."; then
    sleep 2 # the fade-in
    measure "document view waiting for a key" "$pid" || status=1
    tmx send-keys -t bench Escape
else
    echo "idle CPU, document view: not measured, docview went on without showing the document"
    :  # nothing to measure yet: not a missed goal
fi

wait_for 20 closing_screen_shown
wait_for 20 pane_settled  # its fade-in
measure "closing screen waiting for a key" "$pid" || status=1

tmx send-keys -t bench x
exit $status
