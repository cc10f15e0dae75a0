#!/usr/bin/env bash
# docview in an xterm of 80x24 (under Xvfb): with the resource allowWindowOps true, xterm takes
# docview's request and becomes 80x25, and gets 80x24 back at the end, whether docview ends
# normally or by a signal, but not when the user has resized it meanwhile; with the resource
# false (xterm's default) it stays 80x24 and docview waits behind its notice. The terminal's
# size is read from outside, from the pty docview runs on. Skipped where xterm, Xvfb or xdotool
# is missing. CREW_XVFB_DISPLAY=N runs the X server on display N instead of one found free. The
# server does not reset when an xterm closes (-noreset): the next one could not connect.
set -euo pipefail

docview=$(realpath "$1")
for tool in xterm Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
work=$(mktemp -d)
xvfb_pid="" xterm_pid=""
cleanup() {
    if [[ -n $xterm_pid ]]; then kill "$xterm_pid" 2> /dev/null || true; fi
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
wait_for() {
    local limit=$(($1 * 10)) i
    shift
    for ((i = 0; i < limit; i++)); do
        if "$@"; then return 0; fi
        sleep 0.1
    done
    return 1
}

if [[ -n ${CREW_XVFB_DISPLAY:-} ]]; then
    Xvfb ":$CREW_XVFB_DISPLAY" -screen 0 1024x768x24 -nolisten tcp -noreset 2> "$work/xvfb.log" &
    xvfb_pid=$!
    display=$CREW_XVFB_DISPLAY
else
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3> "$work/display" \
        2> "$work/xvfb.log" &
    xvfb_pid=$!
    wait_for 10 test -s "$work/display" || fail "Xvfb named no display"
    display=$(tr -d '\n' < "$work/display")
fi
export DISPLAY=:$display
# Xvfb names its display before it takes connections.
wait_for 10 xdotool getdisplaygeometry > /dev/null 2>&1 || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

cat > "$work/run.sh" << EOS
cd '$work'
'$docview'
echo \$? > exit
exec sleep 600
EOS

docview_pid() {
    local shell
    shell=$(pgrep -P "$xterm_pid" | head -1) && pgrep -P "$shell" -x docview
}
pty_size() { stty -F "$pty" size 2> /dev/null; }
size_is() { [[ $(pty_size) == "$1" ]]; }

# Starts docview in a fresh xterm of 80x24; sets pid and pty.
start() {
    rm -f "$work/exit"
    xterm -geometry 80x24 -xrm "XTerm*allowWindowOps: $1" -e bash "$work/run.sh" &
    xterm_pid=$!
    wait_for 10 docview_pid > /dev/null || fail "docview did not start"
    pid=$(docview_pid)
    pty=$(readlink "/proc/$pid/fd/0")
}

stop_xterm() {
    kill "$xterm_pid" 2> /dev/null || true
    wait "$xterm_pid" 2> /dev/null || true
    xterm_pid=""
}

ended_with() {
    wait_for 20 test -s "$work/exit" || fail "$2: docview did not end"
    [[ $(cat "$work/exit") == "$1" ]] || fail "$2: exit code $(cat "$work/exit"), not $1"
}

# name               windowOps  end       the size at the end
cases=(
    "signal-end        true       TERM      24 80"
    "normal-end        true       key       24 80"
    "user-resized      true       resize    30 100"
    "not-allowed       false      TERM      24 80"
)
for entry in "${cases[@]}"; do
    read -r name ops end rows columns <<< "$entry"
    start "$ops"
    if [[ $ops == true ]]; then
        wait_for 10 size_is "25 80" || fail "$name: xterm did not become 80x25: $(pty_size)"
    else
        sleep 2
        size_is "24 80" || fail "$name: xterm changed its size: $(pty_size)"
        [[ ! -s "$work/exit" ]] || fail "$name: docview ended at its notice"
    fi
    case $end in
        TERM)
            kill -s TERM "$pid"
            ended_with 143 "$name"
            ;;
        key)
            # Without a document docview goes from its first fade to the closing screen;
            # keys typed in the fades reach the shell, so the key comes until docview ends.
            window=$(xdotool search --pid "$xterm_pid" | head -1)
            xdotool windowfocus "$window" 2> /dev/null || true
            for ((i = 0; i < 40; i++)); do
                [[ -s "$work/exit" ]] && break
                xdotool key x
                sleep 0.5
            done
            ended_with 0 "$name"
            ;;
        resize)
            window=$(xdotool search --pid "$xterm_pid" | head -1)
            xdotool windowsize --usehints "$window" 100 30
            wait_for 10 size_is "30 100" || fail "$name: the user's resize did not take: $(pty_size)"
            sleep 0.5
            kill -s TERM "$pid"
            ended_with 143 "$name"
            ;;
    esac
    wait_for 10 size_is "$rows $columns" || fail "$name: the size at the end is $(pty_size), not $rows $columns"
    # And stays so: nothing came late.
    sleep 1
    size_is "$rows $columns" || fail "$name: the size changed after the end: $(pty_size)"
    echo "$name: PASS"
    stop_xterm
done
echo PASS
