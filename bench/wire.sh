#!/bin/bash
# What docview sends to the terminal, beside less -S on the same document, in one run: both
# in a pseudo-terminal of 80x25 whose other end is bench/wire_bench (a libvterm screen that
# answers as the terminal of its profile would: xterm, with colour slots and margins, or
# plain). Usage: bench/wire.sh BUILD_DIR
# Goals: bytes per Down at most 1.5x less's (1.2x on a document of 10,000 lines of the PC's
# characters), bytes per PgDn at most less's, key to the end of
# its frame at most 1 ms (median); with the xterm profile at most 400 bytes per fade step of
# the closing screen and 60,000 bytes for the whole start without a document; a reader that
# takes 20,000 bytes a second sees the closing screen fade in within 2.0 s, and the same final
# screen as a fast one.
set -uo pipefail

build=$(realpath "${1:?usage: wire.sh BUILD_DIR}")
bench=$build/bench/wire_bench
docview=$build/docview
for b in "$bench" "$docview"; do
    [ -x "$b" ] || { echo "wire: $b is not built" >&2; exit 1; }
done
command -v less > /dev/null || { echo "wire: less is not installed (scripts/setup)" >&2; exit 1; }
"$bench" self-check > /dev/null || { echo "wire: the harness fails its self-check" >&2; exit 1; }

here=$(dirname "$(realpath "$0")")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/doc" "$work/utf8" "$work/empty" "$work/big"
cp "$here/../doc/CREWMRPH.DOC" "$work/doc/CREWMRPH.DOC"
iconv -f CP437 -t UTF-8 "$work/doc/CREWMRPH.DOC" > "$work/utf8/CREWMRPH.DOC"
# A long document of the PC's characters: 10,000 lines of words, box drawing, shades and
# accented letters, of every length up to the window's width, the same in every run.
awk 'BEGIN {
    srand(10000)
    split("the of document line viewer page scroll window text print \202t\202 na\357ve \232ber", w, " ")
    for (i = 1; i <= 10000; i++) {
        if (i % 97 == 0) { s = ""; for (k = 0; k < 60; k++) s = s "\304"; print s "\r"; continue }
        if (i % 41 == 0) { print "\333\333\262\261\260 " i " \260\261\262\333\333\r"; continue }
        if (i % 13 == 0) { print "\r"; continue }
        s = ""; n = int(rand() * 74)
        while (length(s) < n) s = s w[int(rand() * 13) + 1] " "
        print s "\r"
    }
}' > "$work/big/CREWMRPH.DOC"

# Named runs of the harness; a run that fails leaves its figures empty, which fails the goals.
run() {  # NAME FOLDER HARNESS-ARGUMENTS...
    local name=$1 folder=$2
    shift 2
    (cd "$folder" && "$bench" "$@") > "$work/$name" 2> "$work/$name.err" || {
        echo "wire: the run '$name' failed:" >&2
        cat "$work/$name.err" >&2
    }
}
get() { sed -n "s/^$2=//p" "$work/$1" 2> /dev/null; }

# less reads the document as the PC's bytes (LESSCHARSET=dos: codes 128-255 printable, sent as
# they are) and, for comparison, a UTF-8 copy, which shows the same characters as docview.
# Without a charset of its own less would only ask whether to open a binary file.
less_env=(env -u LESS -u LESSOPEN -u LESSCLOSE -u LESSKEY LESSHISTFILE=-)
lines=100 pages=10
run less "$work/doc" --top-key g --lines $lines --pages $pages view -- \
    "${less_env[@]}" LESSCHARSET=dos less -S CREWMRPH.DOC
run less_utf8 "$work/utf8" --top-key g --lines $lines --pages $pages view -- \
    "${less_env[@]}" LESSCHARSET=utf-8 less -S CREWMRPH.DOC
run less_big "$work/big" --top-key g --lines $lines --pages $pages view -- \
    "${less_env[@]}" LESSCHARSET=dos less -S CREWMRPH.DOC
run view_big "$work/big" --profile xterm --ready-text "The MoRPHaXiS Doc Viewer" \
    --top-key ctrl-pgup --lines $lines --pages $pages view -- "$docview"
for profile in xterm plain; do
    run "view_$profile" "$work/doc" --profile $profile --ready-text "The MoRPHaXiS Doc Viewer" \
        --top-key ctrl-pgup --lines $lines --pages $pages view -- "$docview"
    # Without the document: fade, fade, then the closing screen (rows 2 to 23) fades in.
    run "start_$profile" "$work/empty" --profile $profile --mark-rows 2-23 \
        --screen-out "$work/screen_$profile" start -- "$docview"
    run "slow_$profile" "$work/empty" --profile $profile --mark-rows 2-23 --throttle 20000 \
        --screen-out "$work/slow_screen_$profile" start -- "$docview"
done

# docview's fade-in has 64 steps.
fade_steps=64
calc() { awk "BEGIN { printf \"$1\", $2 }" 2> /dev/null; }
thousandths() { calc "%.2f" "$1 / 1000"; }

echo "document:  CREWMRPH.DOC, $(wc -l < "$work/doc/CREWMRPH.DOC") lines; terminal 80x25 (pty)," \
     "TERM=xterm-256color COLORTERM=truecolor"
printf '%-34s %14s %14s %10s %12s\n' "" "docview xterm" "docview plain" "less -S" "less (UTF-8)"
row() {  # LABEL KEY: the figure of every run
    printf '%-34s %14s %14s %10s %12s\n' "$1" "$(get view_xterm "$2")" "$(get view_plain "$2")" \
        "$(get less "$2")" "$(get less_utf8 "$2")"
}
row "bytes per Down (avg of $lines)" line_bytes_per_key
row "bytes per PgDn from the top (of $pages)" page_bytes_per_key
row "Down to end of its frame, median us" line_latency_median_us
row "  90th percentile, us" line_latency_p90_us
row "  longest, us" line_latency_max_us
row "Down keys without output in 1 s" line_keys_without_output
row "time per Down (frame and pause), ms" line_ms_per_key
row "output when untouched, bytes/s" idle_bytes_per_s
echo "the same on a document of 10,000 lines (docview xterm; less -S):"
for key in line_bytes_per_key page_bytes_per_key; do
    echo "  $key: $(get view_big $key); $(get less_big $key)"
done
echo "(the keys' bytes include what comes untouched meanwhile, at the rate above)"
echo "less runs with the xterm profile; it asks the terminal nothing. docview asked:"
for p in xterm plain; do echo "  $p: $(get "view_$p" terminal_requests)"; done
echo "start without the document (fade, fade, closing screen fade-in), then quiet for 1 s:"
for p in xterm plain; do
    s=start_$p
    echo "  $p: $(get $s total_bytes) bytes in $(get $s start_ms) ms; closing screen fade-in" \
         "$(get $s tail_bytes) bytes in $(get $s tail_ms) ms, $(get $s tail_bursts) bursts;" \
         "per step: $(calc %.0f "$(get $s tail_bytes) / $fade_steps") bytes," \
         "$(calc %.0f "$(get $s tail_cells_drawn) / $fade_steps") cells drawn," \
         "$(calc %.0f "$(get $s tail_cells_changed) / $fade_steps") whose look changed"
    echo "      asked: $(get $s terminal_requests)"
done
# Cells of the final screens that differ between the fast and the slow reader.
screen_difference() {
    [ -s "$work/screen_$1" ] && [ -s "$work/slow_screen_$1" ] || return
    diff "$work/screen_$1" "$work/slow_screen_$1" | grep -c '^<'
}
echo "the same start read at 20,000 bytes a second:"
for p in xterm plain; do
    echo "  $p: $(get slow_$p total_bytes) bytes in $(get slow_$p start_ms) ms; fade-in from" \
         "its first to its last byte $(get slow_$p tail_ms) ms; final screen against the fast" \
         "run's: $(screen_difference $p) cells differ"
done

status=0
# LABEL VALUE UNIT GOAL: met when "VALUE GOAL" holds, GOAL being e.g. "<= 1.5".
verdict() {
    local result=MISSED shown=$2$3
    if [ -z "$2" ]; then
        shown="not measured"
    elif awk "BEGIN { exit !($2 $4) }"; then
        result=met
    fi
    [ $result = met ] || status=1
    echo "$1: $shown, goal $4$3: $result"
}
less_line=$(get less line_bytes_per_key) less_page=$(get less page_bytes_per_key)
less_latency=$(thousandths "$(get less line_latency_median_us)")
for p in xterm plain; do
    verdict "bytes per Down, docview ($p) / less" \
        "$(calc %.2f "$(get view_$p line_bytes_per_key) / $less_line")" x "<= 1.5"
    verdict "bytes per PgDn, docview ($p) / less" \
        "$(calc %.2f "$(get view_$p page_bytes_per_key) / $less_page")" x "<= 1"
    verdict "Down to the end of its frame, median, docview ($p; less $less_latency ms)" \
        "$(thousandths "$(get view_$p line_latency_median_us)")" " ms" "<= 1"
done
verdict "bytes per Down on 10,000 lines, docview (xterm) / less" \
    "$(calc %.2f "$(get view_big line_bytes_per_key) / $(get less_big line_bytes_per_key)")" x "<= 1.2"
verdict "bytes per closing screen fade step, xterm" \
    "$(calc %.0f "$(get start_xterm tail_bytes) / $fade_steps")" "" "<= 400"
verdict "bytes for the whole start, xterm" "$(get start_xterm total_bytes)" "" "<= 60000"
echo "(plain: bytes per fade step and for the whole start as reported above; no goal)"
for p in xterm plain; do
    verdict "closing screen fade-in at 20,000 bytes/s, first to last byte, $p" \
        "$(thousandths "$(get slow_$p tail_ms)")" " s" "<= 2.0"
    verdict "final screen at 20,000 bytes/s, cells unlike the fast run's, $p" \
        "$(screen_difference $p)" "" "== 0"
done
exit $status
