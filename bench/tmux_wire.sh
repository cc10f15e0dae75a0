#!/usr/bin/env bash
# What docview sends to tmux, beside less -S on the same document converted to UTF-8, in one
# run: each in a pane of 80x25 of a private tmux server, its output logged by script(1) between
# it and tmux, keys typed with send-keys and human pauses. The bytes of the whole run (start,
# fades, view, closing screen), per Down and per PgDn from the top.
# Goals: the whole run at most 120 KB, bytes per Down at most 1.5x less's, per PgDn at most
# less's. Usage: bench/tmux_wire.sh BUILD_DIR
set -uo pipefail

build=$(realpath "${1:?usage: tmux_wire.sh BUILD_DIR}")
docview=$build/docview
here=$(dirname "$(realpath "$0")")
for tool in tmux script less iconv; do
    command -v "$tool" > /dev/null || { echo "tmux_wire: $tool is not installed (scripts/setup)" >&2; exit 1; }
done
[ -x "$docview" ] || { echo "tmux_wire: $docview is not built" >&2; exit 1; }

work=$(mktemp -d)
socket="crew-bench-$$"
tmx() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tmx kill-server 2> /dev/null; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket"; rm -rf "$work"' EXIT
mkdir "$work/doc" "$work/utf8"
cp "$here/../doc/CREWMRPH.DOC" "$work/doc/"
iconv -f CP437 -t UTF-8 "$work/doc/CREWMRPH.DOC" > "$work/utf8/CREWMRPH.DOC"

lines=30 pages=6
# The log's size without script's own first line ("Script started on ...").
logged() {
    local size header
    size=$(stat -c %s "$1" 2> /dev/null || echo 0)
    header=$(head -n 1 "$1" 2> /dev/null | grep '^Script started' | wc -c)
    echo $((size - header))
}
# Waits until the log has not grown for $2 seconds (at most 20 s).
quiet() {
    local last=-1 now i
    for ((i = 0; i < 200; i++)); do
        now=$(logged "$1")
        if [ "$now" = "$last" ]; then return; fi
        last=$now
        sleep "$2"
    done
}
pane_shows() { tmx capture-pane -p -t bench | grep -qF "$1"; }
wait_for_text() {
    local i
    for ((i = 0; i < 300; i++)); do
        pane_shows "$1" && return 0
        sleep 0.1
    done
    echo "tmux_wire: '$1' never showed" >&2
    return 1
}

# NAME FOLDER READY-TEXT TOP-KEY QUIT-KEYS COMMAND: one program's run, its figures in NAME.
measure() {
    local name=$1 folder=$2 ready=$3 top=$4 quit=$5 command=$6 log=$work/$1.log i start end
    tmx new-session -d -s bench -x 80 -y 25 -c "$folder" \
        "script -q -f -c '$command' '$log'; tmux -L $socket -f /dev/null wait-for -S done"
    tmx set-option -t bench status off > /dev/null 2>&1
    wait_for_text "$ready" || return
    quiet "$log" 0.5
    start=$(logged "$log")
    for ((i = 0; i < lines; i++)); do
        tmx send-keys -t bench Down
        sleep 0.1
    done
    quiet "$log" 0.3
    end=$(logged "$log")
    echo "line_bytes_per_key=$(awk "BEGIN { printf \"%.1f\", ($end - $start) / $lines }")" > "$work/$name"
    tmx send-keys -t bench "$top"
    quiet "$log" 0.3
    start=$(logged "$log")
    for ((i = 0; i < pages; i++)); do
        tmx send-keys -t bench NPage
        sleep 0.2
    done
    quiet "$log" 0.3
    end=$(logged "$log")
    echo "page_bytes_per_key=$(awk "BEGIN { printf \"%.1f\", ($end - $start) / $pages }")" >> "$work/$name"
    for key in $quit; do
        tmx send-keys -t bench "$key"
        sleep 0.3
        quiet "$log" 0.5
    done
    timeout 20 tmux -L "$socket" -f /dev/null wait-for done > /dev/null 2>&1
    echo "total_bytes=$(logged "$log")" >> "$work/$name"
    tmx kill-session -t bench > /dev/null 2>&1
}
get() { sed -n "s/^$2=//p" "$work/$1" 2> /dev/null; }

# docview: Esc leaves the view; once the closing screen has faded in, a key ends it.
measure docview "$work/doc" "The MoRPHaXiS Doc Viewer" C-PPage "Escape Space" "$docview"
# The same with the palette forced, as where the probe finds it.
measure palette "$work/doc" "The MoRPHaXiS Doc Viewer" C-PPage "Escape Space" \
    "$docview --colour palette"
measure less "$work/utf8" "CREWMRPH.DOC" g "q" \
    "env -u LESS -u LESSOPEN -u LESSCLOSE LESSHISTFILE=- LESSCHARSET=utf-8 less -S CREWMRPH.DOC"

echo "document: CREWMRPH.DOC in a tmux $(tmux -V | cut -d' ' -f2) pane of 80x25, logged by script(1)"
printf '%-34s %12s %14s %14s\n' "" "docview" "--colour palette" "less -S (UTF-8)"
for key in "bytes per Down (avg of $lines):line_bytes_per_key" \
    "bytes per PgDn from the top (of $pages):page_bytes_per_key" "bytes of the whole run:total_bytes"; do
    printf '%-34s %12s %14s %14s\n' "${key%%:*}" "$(get docview "${key#*:}")" \
        "$(get palette "${key#*:}")" "$(get less "${key#*:}")"
done

status=0
verdict() {  # LABEL VALUE GOAL
    local result=MISSED
    if [ -n "$2" ] && awk "BEGIN { exit !($2 $3) }"; then result=met; fi
    [ $result = met ] || status=1
    echo "$1: ${2:-not measured}, goal $3: $result"
}
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
verdict "tmux: bytes per Down, docview / less (x)" \
    "$(ratio "$(get docview line_bytes_per_key)" "$(get less line_bytes_per_key)")" "<= 1.5"
verdict "tmux: bytes per PgDn, docview / less (x)" \
    "$(ratio "$(get docview page_bytes_per_key)" "$(get less page_bytes_per_key)")" "<= 1"
verdict "tmux: bytes of docview's whole run" "$(get docview total_bytes)" "<= 120000"
echo "(the goals are docview's as it finds the terminal; with the palette forced: per Down" \
     "$(ratio "$(get palette line_bytes_per_key)" "$(get less line_bytes_per_key)")x, per PgDn" \
     "$(ratio "$(get palette page_bytes_per_key)" "$(get less page_bytes_per_key)")x less's)"
exit $status
