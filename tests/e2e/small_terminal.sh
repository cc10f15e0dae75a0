#!/usr/bin/env bash
# docview started in a terminal smaller than 80x25 (tmux, 80x24) stands still behind its size
# notice, asleep, dropping what is typed there; made big enough, it goes on where it stood and
# runs to its closing screen, which waits for a key of its own. tmux takes no resize request
# from a program: the pane stays as it is, and the notice says what to do in tmux.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

tmx new-session -d -s "$session" -x 80 -y 24 \
    "cd '$work' && '$docview'; echo EXIT=\$? > '$work/exit'; exec sleep 600"

wait_for 10 pane_shows "docview needs a terminal of at least 80x25;" || fail "no size notice"
pane_shows "this one is 80x24." || fail "the notice does not say the terminal's size"
pane_shows "or for a detached one: tmux resize-window -y 25" || fail "the notice says nothing of tmux"
[[ $(tmx display -p -t "$session" '#{window_height}') == 24 ]] || fail "the pane changed its size"
pid=$(pgrep -P "$(tmx display -p -t "$session" '#{pane_pid}')" -x docview) || fail "no docview"

# utime + stime of a process, in clock ticks (100 a second): a busy loop
# would burn all 200 of the two seconds, a held program a tick or two.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
before=$(cpu_ticks "$pid")
tmx send-keys -t "$session" x Escape Enter
sleep 2
after=$(cpu_ticks "$pid")
((after - before <= 10)) || fail "docview used $((after - before)) ticks of CPU while held"
[[ ! -s "$work/exit" ]] || fail "docview ended behind the notice: $(cat "$work/exit")"
[[ $(tmx display -p -t "$session" '#{mouse_any_flag}') == 0 ]] ||
    fail "mouse reporting is on behind the notice"

tmx resize-window -t "$session" -x 80 -y 25
wait_for 20 closing_screen_drawn || fail "the closing screen did not come once the terminal fit"
wait_for 20 pane_settled || fail "the closing screen never settled"
! pane_shows "needs a terminal" || fail "the notice is still there"
[[ ! -s "$work/exit" ]] || fail "a key typed at the notice ended the closing screen"

tmx send-keys -t "$session" x
wait_for 10 test -s "$work/exit" || fail "docview did not end after the key"
[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"
echo "PASS"
