#!/usr/bin/env bash
# A graphics mode in tmux, which takes no image: the terminal host, asking tmux what it can do,
# draws the picture in block symbols, and the pane shows the picture's quarters in their
# colours in their places, black beside them; the host sleeps while the program waits for its
# key, and the text mode after the picture is drawn whole with no block left.
set -euo pipefail

show=$(realpath "$1")
source "$(dirname "$0")/../../support/tmux_session.sh"
source "$(dirname "$0")/../../support/pane_picture.sh"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "'$show'; echo EXIT=\$? > '$work/exit'; exec sleep 600"

many_blocks() { (($(pane_block_cells) > 20)); }
wait_for 10 many_blocks || fail "no block symbols"
wait_for 10 pane_settled || fail "the picture never settled"

# In 80x25 cells the picture covers columns 6 to 72 of all rows; each quarter, short of the
# rows and columns where two meet, shows its colour. (Black right of the picture, erased
# rather than written, comes out of tmux without its colour.)
expect_cells() {
    local what=$1 least=$2 n
    shift 2
    n=$(pane_colour_cells "$@")
    ((n >= least)) || fail "$what: $n cells, not $least"
}
expect_cells "red top left" 300 255 0 0 40 0 11 6 38
expect_cells "green top right" 300 0 255 0 40 0 11 41 72
expect_cells "blue bottom left" 300 0 0 255 40 13 24 6 38
expect_cells "white bottom right" 300 255 255 255 40 13 24 41 72
expect_cells "black left of it" 150 0 0 0 10 0 24 0 5
(($(pane_colour_cells 255 0 0 40 13 24 0 79) == 0)) || fail "red in the bottom half"

pid=$(pgrep -P "$(tmx display -p -t "$session" '#{pane_pid}')" -f show_quarters) ||
    fail "no program"
# utime + stime of a process, in clock ticks (100 a second). A program that
# polls without sleeping burns all 200 of the two seconds; one that waits
# properly uses a tick or two, a few more on a loaded machine finishing its
# last frame, so the bound sits well between the two.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
sleep 0.5
before=$(cpu_ticks "$pid")
sleep 2
after=$(cpu_ticks "$pid")
((after - before <= 10)) || fail "$((after - before)) ticks of CPU while waiting for a key"

tmx send-keys -t "$session" x
wait_for 10 pane_shows "text again" || fail "no text after the picture"
(($(pane_block_cells) == 0)) || fail "blocks of the picture left over the text"

tmx send-keys -t "$session" x
wait_for 10 test -s "$work/exit" || fail "the program did not end after the key"
[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "exit code: $(cat "$work/exit")"
echo "PASS"
