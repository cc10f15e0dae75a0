#!/bin/bash
# Loading a large document: docview's loader into a string list, beside wc -l and less on
# the same file. Usage: bench/load_document.sh BUILD_DIR
# Goal: within 2x the time of wc -l, at most 1.5x the file size in memory.
set -euo pipefail

build=${1:?usage: load_document.sh BUILD_DIR}
bench=$build/bench/load_bench
[ -x "$bench" ] || { echo "load_document: $bench is not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/BIG.DOC
"$bench" generate "$file" 100 1500000
cat "$file" > /dev/null  # the page cache is warm for everyone

nowNs() { date +%s%N; }
secondsSince() { printf "%.3f" "$(echo "scale=6; ($(nowNs) - $1) / 1000000000" | bc)"; }

# Wall seconds and peak resident KiB of a command: the best of three runs, as the machine
# may be busy with other work.
measure() {
    seconds=
    for _ in 1 2 3; do
        local start
        start=$(nowNs)
        /usr/bin/time -f '%M' -o "$work/rss" "$@" > "$work/out" 2>&1
        local s
        s=$(secondsSince "$start")
        kib=$(cat "$work/rss")
        if [ -z "$seconds" ] || [ "$(echo "$s < $seconds" | bc)" = 1 ]; then seconds=$s; fi
    done
}

measure "$bench" load "$file"
load_seconds=$seconds load_kib=$kib
cp "$work/out" "$work/load"
measure wc -l "$file"
wc_seconds=$seconds
wc_lines=$(cut -d' ' -f1 < "$work/out")

get() { sed -n "s/^$1=//p" "$work/load"; }
file_bytes=$(get file_bytes)
[ "$(get exit)" = 0 ] || { echo "load_document: the load failed" >&2; cat "$work/load" >&2; exit 1; }
echo "file:        $((file_bytes / 1048576)) MiB, $wc_lines lines (CR LF)"
echo "load_bench:  $load_seconds s wall, peak $((load_kib / 1024)) MiB resident," \
     "$(get lines) lines; the loader alone $(get load_seconds) s," \
     "heap $(( $(get heap_bytes) / 1048576 )) MiB"
echo "wc -l:       $wc_seconds s"

# less in a pseudo-terminal (script), going to the last line (+G) and quitting there (-E).
# less takes a while to start in a terminal, so a one-line file is timed too.
lessTime() {
    local start
    start=$(nowNs)
    LESS= LESSHISTFILE=- TERM=vt100 timeout 60 \
        script -qfec "less -E +G '$1'" /dev/null < /dev/null > /dev/null 2>&1 || return 1
    secondsSince "$start"
}
if command -v less > /dev/null && command -v script > /dev/null; then
    echo "x" > "$work/ONE.DOC"
    if less_one=$(lessTime "$work/ONE.DOC") && less_big=$(lessTime "$file"); then
        echo "less +G:     $less_big s in a pty ($less_one s of it for a one-line file)"
    else
        echo "less +G:     not timed (no pseudo-terminal here, or it did not quit)"
    fi
fi

time_ratio=$(echo "scale=2; $load_seconds / $wc_seconds" | bc)
memory_ratio=$(echo "scale=2; $load_kib * 1024 / $file_bytes" | bc)
verdict() {  # ratio goal
    if [ "$(echo "$1 <= $2" | bc)" = 1 ]; then echo "met"; else echo "MISSED"; fi
}
echo "time, load / wc -l:  ${time_ratio}x, goal ${time_goal:=2}x: $(verdict "$time_ratio" "$time_goal")"
echo "peak memory / file:  ${memory_ratio}x, goal ${memory_goal:=1.5}x: $(verdict "$memory_ratio" "$memory_goal")"
[ "$(echo "$time_ratio <= $time_goal && $memory_ratio <= $memory_goal" | bc)" = 1 ]
