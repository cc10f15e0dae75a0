#!/usr/bin/env bash
# picshow in a real terminal (tmux, 80x25), which takes no image: its own picture shows in
# block symbols in the picture's colours, a key brings back text mode and the shell with exit
# code 0. On a PC with an EGA the picture cannot show: the message and exit code 2, the screen
# still in its text mode; on one without any adapter the message reaches the terminal all the
# same and the exit code is 1.
set -euo pipefail

picshow=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"
source "$(dirname "$0")/../support/pane_picture.sh"

start() {
    tmx kill-session -t "$session" 2>/dev/null || true
    rm -f "$work/exit"
    tmx new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work' && '$picshow' $*; echo EXIT=\$? > '$work/exit'; exec sleep 600"
}

start
many_blocks() { (($(pane_block_cells) > 1000)); }
wait_for 10 many_blocks || fail "no picture in block symbols"
wait_for 10 pane_settled || fail "the picture never settled"

# The picture fills the 4:3 screen, columns 6 to 72 of all rows. Its night sky at the top
# left, the sun's yellow in the middle of the upper half and its pink below it, the ground's
# purple on the left below the horizon, the sun's reflection below the sun, the grid's
# magenta all over the lower half.
expect_cells() {
    local what=$1 least=$2 n
    shift 2
    n=$(pane_colour_cells "$@")
    ((n >= least)) || fail "$what: $n cells, not $least"
}
expect_cells "night sky" 8 8 4 28 24 0 1 7 14
expect_cells "the sun's yellow" 3 252 216 112 48 7 7 37 42
expect_cells "the sun's pink" 3 252 128 168 48 9 10 37 42
expect_cells "the ground's purple" 20 82 21 90 40 17 19 8 24
expect_cells "the sun's reflection" 8 213 81 119 48 19 21 36 42
expect_cells "the grid's magenta" 60 196 52 172 60 15 24 6 72
[[ -z $(pane_text | tr -d ' \n▀▄█▌▐░▒▓▁▂▃▅▆▇▉▊▋▍▎▏▔▕▖▗▘▙▚▛▜▝▞▟') ]] || fail "text in the picture"

tmx send-keys -t "$session" x
wait_for 10 test -s "$work/exit" || fail "picshow did not end after the key"
[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"
(($(pane_block_cells) == 0)) || fail "blocks of the picture left in text mode"

start --adapter ega
wait_for 10 test -s "$work/exit" || fail "picshow did not end on the EGA"
[[ $(cat "$work/exit") == "EXIT=2" ]] || fail "exit code on the EGA: $(cat "$work/exit")"
[[ $(row 1) == 'C:\'*'>picshow' ]] || fail "the command line went: row 1 is '$(row 1)'"
[[ $(row 2) == "Inappropriate video card" ]] || fail "row 2 is '$(row 2)'"

start --adapter none
wait_for 10 test -s "$work/exit" || fail "picshow did not end without an adapter"
[[ $(cat "$work/exit") == "EXIT=1" ]] || fail "exit code without adapter: $(cat "$work/exit")"
pane_shows "No graphics card available" || fail "no message without an adapter"

echo "PASS"
