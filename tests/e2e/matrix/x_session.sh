# Shell helpers for the terminal matrix: an X server of the test's own, one terminal window on it,
# screenshots read by the colour at cell centres, and real pointer and key events (XTEST, through
# xdotool) at cell centres. Source this file after setting `screen_cells` (the tool's path) and
# `work` (a scratch folder). CREW_X_DISPLAY names the display to take (a number); without it the
# X server finds a free one itself.
#
# After x_start and x_find_window: x_display, x_window; after x_grid: grid_left, grid_top,
# cell_width, cell_height (pixels, from the marks in_terminal.sh draws).

x_display=
x_server_pid=
x_window=
grid_left=0 grid_top=0 cell_width=0 cell_height=0

x_stop() {
    if [[ -n $x_server_pid ]]; then
        kill "$x_server_pid" 2>/dev/null || true
        wait "$x_server_pid" 2>/dev/null || true
        x_server_pid=
    fi
}

x_start() {
    local display_file=$work/display
    if [[ -n ${CREW_X_DISPLAY:-} ]]; then
        Xvfb ":$CREW_X_DISPLAY" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
        x_server_pid=$!
        echo "$CREW_X_DISPLAY" >"$display_file"
    else
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" \
            >"$work/xvfb.log" 2>&1 &
        x_server_pid=$!
    fi
    for _ in $(seq 1 100); do
        x_display=$(tr -d ' \n' <"$display_file" 2>/dev/null)
        # Xvfb names its display before it takes connections: ready once a client gets in.
        if [[ -n $x_display ]] && DISPLAY=:$x_display xdotool getdisplaygeometry >/dev/null 2>&1; then
            export DISPLAY=:$x_display
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The one visible window of the class $1, waited for up to 20 s.
x_find_window() {
    for _ in $(seq 1 200); do
        x_window=$(xdotool search --onlyvisible --class "$1" 2>/dev/null | tail -n 1)
        [[ -n $x_window ]] && return 0
        sleep 0.1
    done
    return 1
}

x_title() { xdotool getwindowname "$x_window" 2>/dev/null; }

# The whole screen into $1 (a binary PPM).
x_shot() { import -display "$DISPLAY" -window root -depth 8 "ppm:$1" 2>/dev/null; }

# The text grid from the marks in cells (1,1) and (80,24) of the screenshot $1.
x_grid() {
    local box
    box=$("$screen_cells" "$1" marks) || return 1
    read -r grid_left grid_top width height <<<"$box"
    cell_width=$(awk -v w="$width" 'BEGIN { printf "%.3f", w / 80 }')
    cell_height=$(awk -v h="$height" 'BEGIN { printf "%.3f", h / 24 }')
}

# The colours ("rrggbb") at the centres of row $2, columns $3 to $4, in the screenshot $1.
x_cells() {
    "$screen_cells" "$1" cells "$grid_left" "$grid_top" "$cell_width" "$cell_height" "$2" "$3" "$4"
}

# The screen position of the centre of cell (column $1, row $2).
x_cell_centre() {
    awk -v l="$grid_left" -v t="$grid_top" -v w="$cell_width" -v h="$cell_height" \
        -v c="$1" -v r="$2" 'BEGIN { printf "%d %d", l + (c - 0.5) * w, t + (r - 0.5) * h }'
}

# A left click on cell (column $1, row $2) as a hand makes it: the pointer moves there and rests,
# the button goes down and, $3 ms later, up (0: both in one go, as fast as X takes them).
x_click() {
    local x y
    read -r x y <<<"$(x_cell_centre "$1" "$2")"
    xdotool mousemove --sync "$x" "$y"
    sleep 0.15
    if (($3 == 0)); then
        xdotool mousedown 1 mouseup 1
    else
        xdotool mousedown 1 sleep "$(awk -v ms="$3" 'BEGIN { printf "%.3f", ms / 1000 }')" mouseup 1
    fi
}

# A key (xdotool's name for it) typed into the window that has the focus: the pointer's.
x_key() { xdotool key "$1"; }
