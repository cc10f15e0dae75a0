#!/usr/bin/env bash
# The terminal matrix: docview and picshow in one real terminal under an X server of the test's
# own, as a user runs them, with real key presses and button presses (XTEST) at cell centres and
# screenshots read at cell centres.
#   terminal_matrix.sh TERMINAL DOCVIEW PICSHOW SCREEN_CELLS
# TERMINAL is tmux (run inside xterm, so that the clicks reach the pane as xterm's SGR reports
# through tmux), xterm, st, mlterm, kitty (software GL) or vte (xfce4-terminal). A terminal that is
# not installed is skipped (exit code 77) with a message.
#
# docview shows a document whose every line carries its own number in full blocks, so that row 3
# tells the top line and the left column. The checks, each reported on its own line:
#   - the view in the PC's colours; one Down: the next line at the top, and every blank cell of
#     the view the window's blue (no band where a row scrolled in); the same after PgDn and a
#     wheel step (three lines);
#   - clicks, the button released 0, 30, 80 and 150 ms after the press: on the down arrow, the up
#     arrow and the right arrow, one line or column. The input's held-button rule makes a press
#     still down after the 100 ms click wait repeat every 20 ms: at 150 ms the steps come at 100,
#     120, 140 and 160 ms, 4 in all (3 to 5 where the loop or the release is a little late);
#   - clicks on track cells 1, 7, 13 and 19 of 19: the first line, the lines n*k div 19, the last;
#   - the down arrow held for 1 s: the first step after 100 ms, then one each 20 ms (37 to 47
#     steps in all), none after the release;
#   - Esc after the clicks: the closing screen, and a key there ends docview with exit code 0;
#   - SIGTERM in the middle of docview's first fade: it ends as that signal;
# and for docview, the docview killed and picshow (its picture shown, within 3% of 4:3 in xterm,
# VTE, kitty and mlterm), each in a fresh terminal with a theme over palette slots 0 to 7,
# against the terminal before the program:
#   - all 16 palette slots read back (OSC 4) the same;
#   - the window's title (and tmux's pane title) the same;
#   - the shell's 16 colours, its default colours and red text look the same (pixels).
set -uo pipefail

terminal=$1
docview=$(realpath "$2")
picshow=$(realpath "$3")
screen_cells=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
source "$here/x_session.sh"

terminal_pid=
tmux_socket="crew-matrix-$$"
tmx() { tmux -L "$tmux_socket" -f "$work/tmux.conf" "$@"; }

cleanup() {
    local name pid
    # A program that has not ended (its pid is no one else's yet).
    for name in docview picshow; do
        [[ -e $work/$name.exit ]] && continue
        pid=$(cat "$work/$name.pid" 2>/dev/null) && kill "$pid" 2>/dev/null
    done
    [[ $terminal == tmux ]] && tmx kill-server 2>/dev/null
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$tmux_socket"
    if [[ -n $terminal_pid ]]; then
        kill "$terminal_pid" 2>/dev/null
        wait "$terminal_pid" 2>/dev/null
    fi
    x_stop
    rm -rf "$work"
}
trap cleanup EXIT

skip() {
    echo "SKIP: $terminal: $*"
    exit 77
}

# --- What runs where ------------------------------------------------------------------------

# The terminal's command line for in_terminal.sh's arguments ($@): into `launch`. Also sets
# `class` (the window's class) and `version`; skips a terminal that is not installed.
terminal_command() {
    local inside=(bash "$here/in_terminal.sh" "$work" "$@")
    case $terminal in
    tmux)
        command -v tmux >/dev/null || skip "tmux is not installed"
        command -v xterm >/dev/null || skip "xterm, which the tmux client runs in, is not installed"
        # 26 rows: the pane's 25 and tmux's status line.
        launch=(xterm -geometry 80x26 -e tmux -L "$tmux_socket" -f "$work/tmux.conf"
            new-session -s matrix "${inside[@]}")
        class=XTerm version=$(tmux -V)
        ;;
    xterm)
        command -v xterm >/dev/null || skip "xterm is not installed"
        launch=(xterm -geometry 80x25 -e "${inside[@]}")
        class=XTerm version="xterm $(xterm -version | grep -o '[0-9]*' | head -n 1)"
        ;;
    st)
        command -v stterm >/dev/null || skip "st (Debian's stterm) is not installed"
        launch=(stterm -g 80x25 -e "${inside[@]}")
        class=st-256color version=$(stterm -v 2>&1 | head -n 1)
        ;;
    mlterm)
        command -v mlterm >/dev/null || skip "mlterm is not installed"
        launch=(mlterm -g 80x25 -e "${inside[@]}")
        class=mlterm version=$(mlterm --version 2>&1 | awk '{ print $1, $3; exit }')
        ;;
    kitty)
        command -v kitty >/dev/null || skip "kitty is not installed"
        launch=(env LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no
            -o initial_window_width=80c -o initial_window_height=25c -o shell_integration=disabled
            "${inside[@]}")
        class=kitty version=$(kitty --version 2>&1 | awk '{ print $1, $2; exit }')
        ;;
    vte)
        command -v xfce4-terminal >/dev/null || skip "no VTE terminal (xfce4-terminal) is installed"
        launch=(xfce4-terminal --disable-server --geometry 80x25 --hide-menubar --hide-toolbar
            --hide-scrollbar -x "${inside[@]}")
        class=Xfce4-terminal
        version="$(xfce4-terminal --version 2>&1 | awk '{ print $1, $2; exit }'), VTE $(
            dpkg-query -W -f '${Version}' libvte-2.91-0 2>/dev/null | cut -d- -f1)"
        ;;
    *)
        echo "FAIL: unknown terminal '$terminal'" >&2
        exit 2
        ;;
    esac
}
terminal_command check

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null ||
        { echo "FAIL: $tool not found: scripts/setup installs xvfb, xdotool and imagemagick" >&2; exit 1; }
done

# --- The report -----------------------------------------------------------------------------

report=()
failures=0
pass() { report+=("PASS  $1"); }
# CREW_MATRIX_SHOTS names a folder for the last screenshot of each failed check, to look at.
failed() {
    report+=("FAIL  $1: $2")
    failures=$((failures + 1))
    if [[ -n ${CREW_MATRIX_SHOTS:-} && -e $work/view.ppm && $2 != "not tried"* ]]; then
        mkdir -p "$CREW_MATRIX_SHOTS"
        convert "$work/view.ppm" "$CREW_MATRIX_SHOTS/$terminal-$failures.png" 2>/dev/null
    fi
}
print_report() {
    echo "terminal matrix: $terminal ($version)"
    printf '  %s\n' "${report[@]}"
}
# Ends the run with what was found so far; $1 says why it cannot go on.
give_up() {
    failed "$1" "$2"
    print_report
    exit 1
}

# --- Waiting on the terminal's side ---------------------------------------------------------

# Waits up to $2 seconds for the file $1.
wait_file() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [[ -s $1 ]] && return 0
        sleep 0.1
    done
    return 1
}

# At stage $1 of in_terminal.sh: the screenshot of the marks into $work/stage.$1.ppm, the window's
# title into $work/title.$1 (with tmux's pane title), then the terminal goes on.
take_stage() {
    wait_file "$work/ready.$1" 30 || return 1
    sleep 0.3
    x_shot "$work/stage.$1.ppm" || return 1
    {
        x_title
        [[ $terminal == tmux ]] && tmx display -p -t matrix '#{pane_title}'
    } >"$work/title.$1"
    touch "$work/taken.$1"
}

# The shell's colours of a stage's screenshot: row 3 (16 backgrounds, default blanks), row 5
# (red text and blocks) and a default blank of row 12.
shell_colours() {
    x_cells "$work/stage.$1.ppm" 3 1 36
    x_cells "$work/stage.$1.ppm" 5 1 10
    x_cells "$work/stage.$1.ppm" 12 40 40
}

# The colour of slot $2 in the palette file $1 as rrggbb (the top 8 bits of each component of the
# answer's rgb:R/G/B), or "none" where the slot did not answer.
slot_colour() {
    grep "^4;$2;rgb:" "$1" | cut -d: -f2 | awk -F/ '
        { for (i = 1; i <= 3; i++) printf "%s", substr($i substr($i, 1, 1), 1, 2) } END { if (!NR) printf "none" }'
}

# The slots whose answers differ between the palette files $1 and $2: "slot N: BEFORE -> AFTER".
palette_changes() {
    local n before after changes=()
    for n in {0..15}; do
        before=$(slot_colour "$1" "$n")
        after=$(slot_colour "$2" "$n")
        [[ $before == "$after" ]] || changes+=("slot $n: $before -> $after")
    done
    printf '%s, ' "${changes[@]}" | sed 's/, $//'
}

# What a program left behind: stage $2 against stage $1, named $3.
compare_stages() {
    local from=$1 to=$2 name=$3 answered
    answered=$(wc -l <"$work/palette.$from")
    if cmp -s "$work/palette.$from" "$work/palette.$to"; then
        pass "$name: palette read back the same ($answered of 16 slots answer)"
    else
        failed "$name: palette" "$(palette_changes "$work/palette.$from" "$work/palette.$to")"
    fi
    if cmp -s "$work/title.$from" "$work/title.$to"; then
        pass "$name: title unchanged ('$(head -n 1 "$work/title.$from")')"
    else
        failed "$name: title" "'$(tr '\n' '|' <"$work/title.$from")' became '$(tr '\n' '|' <"$work/title.$to")'"
    fi
    local shown_before shown_after
    read -ra shown_before <<<"$(shell_colours "$from" | tr '\n' ' ')"
    read -ra shown_after <<<"$(shell_colours "$to" | tr '\n' ' ')"
    local i change changes=()
    for ((i = 0; i < ${#shown_before[@]}; i++)); do
        [[ ${shown_before[i]} == "${shown_after[i]:-}" ]] && continue
        change="$(shell_cell_name "$i") ${shown_before[i]} -> ${shown_after[i]:-?}"
        # The strip shows each colour in more than one cell; each change is said once.
        [[ " ${changes[*]/%/|} " == *" $change|"* ]] || changes+=("$change")
    done
    if ((${#changes[@]} == 0)); then
        pass "$name: the shell's colours look the same"
    else
        local said
        said=$(printf '%s, ' "${changes[@]:0:5}")
        ((${#changes[@]} > 5)) && said+="and $((${#changes[@]} - 5)) more"
        failed "$name: shell colours" "${said%, }"
    fi
}

# What cell $1 of shell_colours shows.
shell_cell_name() {
    local i=$1
    if ((i < 32)); then
        echo "background $((i / 2))"
    elif ((i < 36 || i >= 44)); then
        echo "default background"
    elif ((i < 40)); then
        echo "red X"
    else
        echo "red block"
    fi
}

# --- Reading docview's view -------------------------------------------------------------------

# A cell's colour against the PC's: 0 for the window's blue (colour 1, 0000AA), 1 for its grey
# text (colour 7, AAAAAA), each within 40 a component, "?" for anything else.
cell_class() {
    local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
    if ((r < 40 && g < 40 && b > 130 && b < 210)); then
        echo 0
    elif ((r > 130 && r < 210 && g > 130 && g < 210 && b > 130 && b < 210)); then
        echo 1
    else
        echo "?"
    fi
}

# The same, looser, for reading the document's digits where a terminal shows other colours or
# bands: 0 for a blue or a dark colour, 1 for a light one.
cell_shade() {
    local r=$((16#${1:0:2})) g=$((16#${1:2:2})) b=$((16#${1:4:2}))
    if ((b > 100 && r < b / 2 && g < b / 2)) || ((r < 60 && g < 60 && b < 60)); then
        echo 0
    elif ((r > 120 && g > 120 && b > 120)); then
        echo 1
    else
        echo "?"
    fi
}

# The document's line N: 8 blanks, a full block, then N in 8 binary digits (full block 1, blank 0).
document_line() {
    local n=$1 b bits=""
    for b in 7 6 5 4 3 2 1 0; do
        if (((n >> b) & 1)); then bits+=$'\xdb'; else bits+=' '; fi
    done
    printf '        \xdb%s\r\n' "$bits"
}
lines=200

# "TOP LEFT": the view's top line and left column as row 3 shows them, or "none".
view_state() {
    local shot=$work/view.ppm colours classes="" c start top=0 i
    x_shot "$shot" || { echo none; return; }
    read -ra colours <<<"$(x_cells "$shot" 3 2 19)"
    for c in "${colours[@]}"; do classes+=$(cell_shade "$c"); done
    # The block before the digits is the first grey cell of the row; blue only before it.
    [[ $classes =~ ^(0*)1([01]{8}) ]] || { echo none; return; }
    start=$((${#BASH_REMATCH[1]} + 2))
    for ((i = 0; i < 8; i++)); do top=$((top * 2 + ${BASH_REMATCH[2]:i:1})); done
    echo "$top $((11 - start))"
}

# The view's state once it holds still (two readings 0.3 s apart agree), after it has left the
# state $1 (or after 2 s, when it does not), at most $2 seconds in all.
settled_state() {
    local from=$1 limit=$2 now last="" changed=0 start=$SECONDS
    while ((SECONDS - start < limit)); do
        now=$(view_state)
        [[ $now != "$from" ]] && changed=1
        if [[ $now == "$last" && $now != none ]] && ((changed || SECONDS - start >= 2)); then
            echo "$now"
            return 0
        fi
        last=$now
        sleep 0.3
    done
    echo "$now"
}

current=
# The top line and left column of `current` into `top` and `left`; 0 where the view shows none.
read_current() {
    read -r top left <<<"$current"
    [[ $top =~ ^[0-9]+$ && $left =~ ^[0-9]+$ ]] || top=0 left=0
}

# The check after which docview took no more input, once one did not move the view and a key
# did not either; the later checks are then not tried.
frozen_after=

# After the failed check $1: does a key still move the view?
still_takes_keys() {
    local key=Up top=${current% *} before=$current
    [[ $current == none ]] && return 1
    ((top <= 1)) && key=Down
    x_key "$key"
    current=$(settled_state "$before" 3)
    if [[ $current == "$before" || $current == none ]]; then
        frozen_after=$1
        failed "input after '$1'" "docview takes no more input: $key did not move the view"
        return 1
    fi
}

# Does something and checks where the view went: $1 the check's name, $2 "top" or "left" (the
# field that moves), $3 and $4 the lowest and highest wanted value, the rest the action. Every
# action of the run is meant to move the view, so one that leaves it where it was fails, also
# where it already stood at the wanted place (after a frozen view, say).
moves_to() {
    local name=$1 field=$2 low=$3 high=$4 before=$current top left value still
    shift 4
    if [[ -n $frozen_after ]]; then
        failed "$name" "not tried: docview took no input since '$frozen_after'"
        return
    fi
    "$@"
    current=$(settled_state "$before" 6)
    read -r top left <<<"$current"
    if [[ $current == none ]]; then
        failed "$name" "the view no longer shows the document (it was at line ${before% *})"
        frozen_after=$name
        return
    fi
    if [[ $field == top ]]; then value=$top still=$left; else value=$left still=$top; fi
    local wanted=$low
    ((high != low)) && wanted="$low to $high"
    if [[ $current == "$before" ]]; then
        failed "$name" "the view did not move from '$before'; wanted $field $wanted"
        still_takes_keys "$name"
    elif ((value >= low && value <= high)) &&
        [[ $still == "$(if [[ $field == top ]]; then echo "${before#* }"; else echo "${before% *}"; fi)" ]]; then
        pass "$name: $field $value"
    else
        failed "$name" "top line and left column went from '$before' to '$current'; wanted $field $wanted"
        still_takes_keys "$name"
    fi
}

# Rows of the view: the document on rows 3 to 23 (21 lines), its scroll bars in column 80 (up
# arrow on row 3, the track on rows 4 to 22, down arrow on row 23) and on row 24 (right arrow in
# column 79).
up_arrow=(80 3) down_arrow=(80 23) right_arrow=(79 24)

# After the step $1: every blank cell of the view is the window's blue. Every line fills columns
# 2 to 18; the rest of rows 3 to 23 up to the scroll bar is blank, the rows that scrolled in as
# much as the rows the terminal moved. The mouse driver's cursor stands where it started, in the
# screen's middle (column 41, row 13), or under the pointer on the status bar: the one cell is
# left out.
no_bands() {
    local colours c row column bad=0 bad_rows="" all=0 in_row one
    if [[ -n $frozen_after ]]; then
        failed "$1: bands" "not tried: docview took no input since '$frozen_after'"
        return
    fi
    for ((row = 3; row <= 23; row++)); do
        read -ra colours <<<"$(x_cells "$work/view.ppm" "$row" 19 79)"
        in_row=0 one=
        for ((column = 19; column <= 79; column++)); do
            ((row == 13 && column == 41)) && continue
            c=${colours[column - 19]}
            all=$((all + 1))
            [[ $(cell_class "$c") == 0 ]] && continue
            bad=$((bad + 1)) in_row=$((in_row + 1))
            [[ -n $one ]] || one=$c
        done
        ((in_row > 0)) && bad_rows+=" $row ($in_row cells, one $one)"
    done
    if ((bad == 0)); then
        pass "$1: every blank cell of the view is the window's blue"
    else
        failed "$1: bands" "$bad of $all blank cells are not the window's blue, on rows$bad_rows"
    fi
}

docview_checks() {
    current=$(settled_state none 30)
    [[ $current == "1 1" ]] || give_up "the document view" "row 3 does not show line 1 at column 1 ('$current')"
    pass "the document view shows line 1"
    # Row 3: blanks in columns 2 to 9, line 1's first block in column 10. The document is
    # readable before the fade-in ends, so the colours get until it has.
    local blank text i
    for ((i = 0; i < 10; i++)); do
        read -r blank text <<<"$(x_cells "$work/view.ppm" 3 9 10)"
        [[ $(cell_class "$blank")$(cell_class "$text") == 01 ]] && break
        sleep 0.3
        x_shot "$work/view.ppm"
    done
    if [[ $(cell_class "$blank")$(cell_class "$text") == 01 ]]; then
        pass "the view's colours: the window's blue and grey text"
    else
        failed "the view's colours" "a blank shows $blank, a block $text; wanted 0000aa and aaaaaa"
    fi

    moves_to "Down" top 2 2 x_key Down
    no_bands Down
    moves_to "PgDn" top 23 23 x_key Next
    no_bands PgDn
    # A wheel step is three lines.
    moves_to "wheel down" top 26 26 xdotool click 5
    no_bands "wheel down"
    moves_to "wheel up" top 23 23 xdotool click 4

    local gap low high top left
    for gap in 0 30 80 150; do
        low=1 high=1
        ((gap >= 100)) && low=3 high=5
        read_current
        moves_to "click, $gap ms: down arrow" top $((top + low)) $((top + high)) x_click "${down_arrow[@]}" "$gap"
        read_current
        moves_to "click, $gap ms: up arrow" top $((top - high)) $((top - low)) x_click "${up_arrow[@]}" "$gap"
        read_current
        moves_to "click, $gap ms: right arrow" left $((left + low)) $((left + high)) x_click "${right_arrow[@]}" "$gap"
        read_current
        ((left != 1)) && moves_to "Home after the right arrow" left 1 1 x_key Home
    done

    local k wanted gaps=(30 0 150 80) i=0
    for k in 1 7 13 19; do
        wanted=$((lines * k / 19))
        ((k == 1)) && wanted=1
        moves_to "click, ${gaps[i]} ms: track cell $k of 19" top $wanted $wanted x_click 80 $((3 + k)) "${gaps[i]}"
        i=$((i + 1))
    done

    moves_to "Ctrl+PgUp" top 1 1 x_key ctrl+Prior
    local x y from=$current
    read -r x y <<<"$(x_cell_centre "${down_arrow[@]}")"
    moves_to "down arrow held 1 s" top 38 48 xdotool mousemove --sync "$x" "$y" sleep 0.15 \
        mousedown 1 sleep 1 mouseup 1
    local held=$current
    if [[ -n $frozen_after ]]; then
        failed "down arrow released" "not tried: docview took no input since '$frozen_after'"
        failed "Esc after the clicks" "not tried: docview took no input since '$frozen_after'"
        return
    fi
    sleep 0.5
    current=$(view_state)
    if [[ $held == "$from" ]]; then
        failed "down arrow released" "not seen: the held button did not move the view"
    elif [[ $current == "$held" ]]; then
        pass "down arrow released: no step after the release"
    else
        failed "down arrow released" "the view went on from '$held' to '$current'"
    fi

    x_key Escape
    local i gone=0
    for ((i = 0; i < 100; i++)); do
        [[ $(view_state) == none ]] && gone=1 && break
        sleep 0.1
    done
    if ((gone == 0)); then
        failed "Esc after the clicks" "the document view is still there"
        return
    fi
    # The closing screen fades in; a key there ends docview.
    sleep 3
    x_key x
    if wait_file "$work/docview.exit" 10 && [[ $(cat "$work/docview.exit") == 0 ]]; then
        pass "Esc after the clicks: the closing screen, and a key ends docview with 0"
    else
        failed "Esc after the clicks" "docview did not end with 0 after the closing screen's key ($(cat "$work/docview.exit" 2>/dev/null || echo "still running"))"
    fi
}

# docview ended by SIGTERM in the middle of its first fade (which starts at once and takes 64
# steps of 25 ms): it ends as that signal, and what it leaves is compared like a whole run's.
killed_checks() {
    wait_file "$work/killed.pid" 10 || { failed "SIGTERM mid-fade" "docview did not start"; return; }
    sleep 0.8
    kill -TERM "$(cat "$work/killed.pid")"
    if wait_file "$work/killed.exit" 10 && [[ $(cat "$work/killed.exit") == 143 ]]; then
        pass "SIGTERM mid-fade: docview ends as the signal (143)"
    else
        failed "SIGTERM mid-fade" "exit code $(cat "$work/killed.exit" 2>/dev/null || echo "none: still running"), wanted 143"
    fi
}

# picshow's picture: the box of what is not black within the terminal's 80x25 cells, once it
# holds still; then a key ends picshow.
picshow_checks() {
    local area box last="" i w h
    area="$grid_left $grid_top $(awk -v w="$cell_width" 'BEGIN { printf "%d", 80 * w }') \
        $(awk -v h="$cell_height" 'BEGIN { printf "%d", 25 * h }')"
    for ((i = 0; i < 60; i++)); do
        sleep 0.3
        x_shot "$work/picture.ppm" || continue
        # shellcheck disable=SC2086
        box=$("$screen_cells" "$work/picture.ppm" lit $area)
        [[ $box != none && $box == "$last" ]] && break
        last=$box
    done
    if [[ -n ${CREW_MATRIX_SHOTS:-} && -e $work/picture.ppm ]]; then
        mkdir -p "$CREW_MATRIX_SHOTS"
        convert "$work/picture.ppm" "$CREW_MATRIX_SHOTS/$terminal-picshow.png" 2>/dev/null
    fi
    read -r _ _ w h <<<"$box"
    if [[ $box == none ]] || ((w < 20 * ${cell_width%.*} || h < 10 * ${cell_height%.*})); then
        failed "picshow: picture" "no picture in the terminal (lit box: $box)"
    else
        local aspect
        aspect=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%.3f", w / h }')
        case $terminal in
        xterm | vte | kitty | mlterm)
            if awk -v a="$aspect" 'BEGIN { exit !(a >= 4 / 3 * 0.97 && a <= 4 / 3 * 1.03) }'; then
                pass "picshow: picture shown, ${w}x${h} pixels, aspect $aspect"
            else
                failed "picshow: picture" "${w}x${h} pixels, aspect $aspect, not within 3% of 4:3"
            fi
            ;;
        *) pass "picshow: picture shown, ${w}x${h} pixels, aspect $aspect (in symbols)" ;;
        esac
    fi
    x_key x
    if wait_file "$work/picshow.exit" 10 && [[ $(cat "$work/picshow.exit") == 0 ]]; then
        pass "picshow: a key ends it with 0"
    else
        failed "picshow: end" "picshow did not end with 0 after a key"
    fi
}

# --- The run --------------------------------------------------------------------------------

# A fresh terminal for the program $1 (its name) run as the rest: the terminal before, the
# program's own checks (the function NAME_checks), the terminal after.
session() {
    local name=$1
    terminal_command "$@"
    # The terminals' own settings stay out: a fresh home.
    HOME=$work/home XDG_CONFIG_HOME=$work/home/.config "${launch[@]}" >"$work/terminal.log" 2>&1 &
    terminal_pid=$!
    x_find_window "$class" ||
        give_up "$name: terminal" "no window of class $class ($(tail -n 3 "$work/terminal.log"))"
    take_stage "$name.0" || give_up "$name: terminal" "the shell's marks did not appear"
    x_grid "$work/stage.$name.0.ppm" || give_up "$name: terminal" "no marks in the screenshot"
    # The pointer rests over the window, which so has the keyboard's focus: on its last row,
    # docview's status bar.
    local x y
    read -r x y <<<"$(x_cell_centre 40 25)"
    xdotool mousemove --sync "$x" "$y"
    "${name}_checks"
    wait_file "$work/$name.exit" 1 || kill "$(cat "$work/$name.pid")" 2>/dev/null
    take_stage "$name.1" || give_up "$name" "the shell did not come back after $name"
    compare_stages "$name.0" "$name.1" "${name/#killed/docview killed mid-fade}"
    [[ $terminal == tmux ]] && tmx kill-server 2>/dev/null
    kill "$terminal_pid" 2>/dev/null
    wait "$terminal_pid" 2>/dev/null
    terminal_pid=
    # The window is gone before the next one is looked for.
    while xdotool search --onlyvisible --class "$class" >/dev/null 2>&1; do sleep 0.1; done
}

mkdir -p "$work/doc" "$work/home"
: >"$work/tmux.conf"
for ((n = 1; n <= lines; n++)); do document_line "$n"; done >"$work/doc/CREWMRPH.DOC"
x_start || give_up "X server" "Xvfb did not start ($(tail -n 3 "$work/xvfb.log"))"
session docview "$docview"
session killed "$docview"
session picshow "$picshow"

print_report
((failures == 0)) && echo PASS
exit $((failures > 0))
