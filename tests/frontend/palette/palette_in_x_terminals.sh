#!/usr/bin/env bash
# docview gives each X terminal's palette back as it found it: in xterm, st, mlterm, kitty and
# xfce4-terminal (VTE) under Xvfb, the 16 slots read before and after a whole run (keys
# pressed with xdotool), after SIGTERM in the first fade, and after --help are the same. A
# terminal that is not installed is skipped with a message; without Xvfb and xdotool the
# whole test is.
set -euo pipefail

docview=$(realpath "$1")
read_slots=$(realpath "$2")
work=$(mktemp -d)
xvfb_pid=""
terminal_pid=""
cleanup() {
    [[ -n $terminal_pid ]] && kill "$terminal_pid" 2>/dev/null || true
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
wait_for() {
    local limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed"
        exit 0
    fi
done
printf 'One line\r\n' >"$work/CREWMRPH.DOC"

# An X server on a display it finds free itself, ready once a client reaches it.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do
    display=$(tr -d '\n' <"$work/display")
    [[ -n $display ]] && DISPLAY=:$display xdotool getdisplaygeometry >/dev/null 2>&1 && break
    sleep 0.1
done
export DISPLAY=:$display
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# The command line that opens a terminal of 80x25 running a shell command, and its window's
# class for xdotool.
open_command() {
    case $1 in
        xterm) echo "xterm -geometry 80x25 -e" ;;
        st) echo "stterm -g 80x25 -e" ;;
        mlterm) echo "mlterm -g 80x25 -e" ;;
        kitty) echo "kitty -o remember_window_size=no -o initial_window_width=80c -o initial_window_height=25c" ;;
        xfce4-terminal) echo "xfce4-terminal --disable-server --geometry 80x25 -x" ;;
    esac
}
window_class() {
    case $1 in
        xterm) echo XTerm ;;
        st) echo st-256color ;;
        mlterm) echo mlterm ;;
        kitty) echo kitty ;;
        xfce4-terminal) echo Xfce4-terminal ;;
    esac
}
program_of() { [[ $1 == st ]] && echo stterm || echo "$1"; }

# A theme as palette scripts set one: every slot through OSC 4.
theme=""
for slot in $(seq 0 15); do
    theme+=$(printf '\\033]4;%d;#%02x%02x%02x\\007' "$slot" $((slot * 13)) $((200 - slot * 7)) $((slot * 5 + 40)))
done

# Opens the terminal on: the theme if asked, the slots read into before, COMMAND, the slots
# read into after.
run_in() {
    local terminal=$1 command=$2 themed=${3:-}
    rm -f "$work/before" "$work/after" "$work/pid" "$work/done"
    local set_theme=""
    [[ $themed == themed ]] && set_theme="printf '$theme'"
    cat >"$work/run.sh" <<SCRIPT
cd '$work'
$set_theme
'$read_slots' '$work/before' || exit
$command
'$read_slots' '$work/after'
touch '$work/done'
sleep 600
SCRIPT
    # Software GL for kitty on a server without a GPU.
    LIBGL_ALWAYS_SOFTWARE=1 $(open_command "$terminal") sh "$work/run.sh" \
        >"$work/terminal.log" 2>&1 &
    terminal_pid=$!
}
close_terminal() {
    kill "$terminal_pid" 2>/dev/null || true
    wait "$terminal_pid" 2>/dev/null || true
    terminal_pid=""
}
slots_kept() {
    local what=$1
    [[ -s $work/before ]] || fail "$what: the slots were not read before"
    [[ -s $work/after ]] || fail "$what: the slots were not read after"
    diff "$work/before" "$work/after" >&2 || fail "$what: the palette changed"
}
press_until_done() {
    local terminal=$1 window
    window=$(xdotool search --sync --onlyvisible --limit 1 --class "$(window_class "$terminal")")
    for ((k = 0; k < 25; k++)); do
        [[ -e $work/done ]] && return 0
        xdotool windowfocus --sync "$window" key Escape 2>/dev/null || true
        sleep 1.5
    done
    [[ -e $work/done ]]
}

docview_run="sh -c 'echo \$\$ > $work/pid; exec $docview'"
tried=()
for terminal in xterm st mlterm kitty xfce4-terminal; do
    if ! command -v "$(program_of "$terminal")" >/dev/null; then
        echo "SKIP: $terminal is not installed"
        continue
    fi
    # A whole run: Esc in the view, a key at the closing screen.
    run_in "$terminal" "$docview_run"
    wait_for 30 test -s "$work/before" || fail "$terminal: the slots could not be read"
    press_until_done "$terminal" || fail "$terminal: docview did not end after its keys"
    slots_kept "$terminal: a whole run"
    close_terminal

    # SIGTERM in the first fade, with the terminal's own colours and with a theme's.
    for themed in own themed; do
        run_in "$terminal" "$docview_run" "$themed"
        wait_for 30 test -s "$work/pid" || fail "$terminal: docview did not start"
        sleep 0.4
        kill -TERM "$(cat "$work/pid")"
        wait_for 10 test -e "$work/done" || fail "$terminal: the slots were not read after SIGTERM"
        slots_kept "$terminal, $themed colours: SIGTERM in the fade"
        if [[ $themed == themed ]]; then
            grep -q '^1 rgb:0d0d/c1c1/2d2d$' "$work/before" || fail "$terminal: the theme was not set"
        fi
        close_terminal
    done

    # --help asks the terminal.
    run_in "$terminal" "'$docview' --help"
    wait_for 30 test -e "$work/done" || fail "$terminal: --help did not end"
    slots_kept "$terminal: --help"
    close_terminal
    tried+=("$terminal")
done
echo "palette kept in: ${tried[*]}"
