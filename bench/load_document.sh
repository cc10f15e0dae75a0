#!/bin/bash
# Loading a large document: docview's first screen beside vim -R's and less's on the same file,
# each in a pseudo-terminal of 80x25 (bench/wire_bench first), and docview's loader on its own.
# Usage: bench/load_document.sh BUILD_DIR
# Environment: LOAD_MIB, the document's size (default 420 MiB); RUNS, how many times each
# program runs (default 3). Of each program's runs the median one (by its time) is reported,
# every figure of it from that one run.
# Goals: docview's first screen in at most half of vim -R's time; docview's peak memory, and
# the loader's with a heap the whole document fits in, at most 1.5x the file.
#
# The machine's heap (MachineConfig::memoryLimit, 64 MiB unless configured) bounds what docview
# loads: the loader stops quietly at the first line that finds no room, and the view shows what
# fitted. So docview shows the document's first part; the figures say how much of it.
set -uo pipefail

build=$(realpath "${1:?usage: load_document.sh BUILD_DIR}")
bench=$build/bench/load_bench
wire=$build/bench/wire_bench
docview=$build/docview
for b in "$bench" "$wire" "$docview"; do
    [ -x "$b" ] || { echo "load_document: $b is not built" >&2; exit 1; }
done
for tool in vim less; do
    command -v $tool > /dev/null || { echo "load_document: $tool is not installed (scripts/setup)" >&2; exit 1; }
done
here=$(dirname "$(realpath "$0")")
size_mib=${LOAD_MIB:-420}
runs=${RUNS:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The document, and room to spare for what the programs write beside it.
free_mib=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_mib" -lt $((2 * size_mib + 100)) ]; then
    echo "load_document: $free_mib MiB free in $work, too little for a $size_mib MiB document" >&2
    exit 1
fi
mkdir "$work/big" "$work/shipped"
file=$work/big/BIG.DOC
# About 70 bytes a line, as the shipped document has.
"$bench" generate "$file" "$size_mib" $((size_mib * 15000)) || exit 1
cp "$here/../doc/CREWMRPH.DOC" "$work/shipped/CREWMRPH.DOC"
cat "$file" > /dev/null  # the page cache is warm for everyone
file_bytes=$(stat -c %s "$file")
file_mib=$((file_bytes / 1048576))
first_line="Benchmark document, first line"

nowNs() { date +%s%N; }

# Runs a command RUNS times, each run's key=value figures into NAME.N, and keeps the run whose
# KEY is the median as NAME. Fails when a run fails.
median_run() {  # NAME KEY COMMAND...
    local name=$1 key=$2 i
    shift 2
    for i in $(seq 1 "$runs"); do
        "$@" > "$work/$name.$i" 2> "$work/$name.err" || {
            echo "load_document: the run '$name' failed:" >&2
            cat "$work/$name.err" "$work/$name.$i" >&2
            return 1
        }
    done
    local median
    median=$(for i in $(seq 1 "$runs"); do
        echo "$(sed -n "s/^$key=//p" "$work/$name.$i") $i"
    done | sort -g | sed -n "$(((runs + 1) / 2))p" | cut -d' ' -f2)
    cp "$work/$name.$median" "$work/$name"
}
get() { sed -n "s/^$2=//p" "$work/$1" 2> /dev/null; }

# The loader with the wall time of its whole process.
timed_load() {  # FILE HEAP_MIB
    local start end
    start=$(nowNs)
    "$bench" load "$1" "$2" || return 1
    end=$(nowNs)
    echo "wall_ms=$(((end - start) / 1000000))"
}
timed_wc() {
    local start end
    start=$(nowNs)
    echo "lines=$(wc -l < "$1")"
    end=$(nowNs)
    echo "wall_ms=$(((end - start) / 1000000))"
}
first_screen() {  # FOLDER READY_TEXT COMMAND...
    local folder=$1 text=$2
    shift 2
    (cd "$folder" && "$wire" --ready-text "$text" first -- "$@")
    local ok=$?
    rm -f "$folder"/.*.sw?  # vim's, left by SIGTERM: the next run would ask about it
    return $ok
}

# A heap that the whole document fits in: nodes and characters cost at most twice the file.
whole_heap_mib=$((2 * file_mib + 64))
less_env=(env -u LESS -u LESSOPEN -u LESSCLOSE -u LESSKEY LESSHISTFILE=- LESSCHARSET=dos)
status=0
median_run load_whole wall_ms timed_load "$file" "$whole_heap_mib" || status=1
median_run load_machine wall_ms timed_load "$file" 64 || status=1
median_run wc wall_ms timed_wc "$file" || status=1
median_run docview first_screen_ms first_screen "$work/big" "$first_line" "$docview" BIG.DOC ||
    status=1
median_run vim first_screen_ms first_screen "$work/big" "$first_line" vim -R -u NONE -N BIG.DOC ||
    status=1
median_run less first_screen_ms first_screen "$work/big" "$first_line" "${less_env[@]}" less BIG.DOC ||
    status=1
median_run shipped_docview first_screen_ms first_screen "$work/shipped" "Doc Viewer" "$docview" ||
    status=1
median_run shipped_load wall_ms timed_load "$work/shipped/CREWMRPH.DOC" 64 || status=1
[ $status = 0 ] || exit 1

mib() { echo $(($1 / 1024)); }
ratio() { echo "scale=2; $1 / $2" | bc; }
shipped_bytes=$(stat -c %s "$work/shipped/CREWMRPH.DOC")
echo "document:    $file_mib MiB ($file_bytes bytes), $(get wc lines) lines (CR LF); the median of $runs runs each"
echo "docview:     first screen $(get docview first_screen_ms) ms (its text came at $(get docview first_text_ms) ms," \
     "then the fade-in), peak $(mib "$(get docview peak_rss_kib)") MiB resident"
echo "             it shows $(get load_machine lines) of the lines ($(get load_machine heap_bytes) bytes of heap):" \
     "the machine's 64 MiB heap holds no more; loading them took $(get load_machine load_seconds) s"
echo "vim -R:      first screen $(get vim first_screen_ms) ms, peak $(mib "$(get vim peak_rss_kib)") MiB resident"
echo "less:        first screen $(get less first_screen_ms) ms, peak $(mib "$(get less peak_rss_kib)") MiB resident"
echo "loader, the whole document in a $whole_heap_mib MiB heap: $(get load_whole lines) lines," \
     "$(get load_whole wall_ms) ms wall (the loader alone $(get load_whole load_seconds) s)," \
     "heap $(( $(get load_whole heap_bytes) / 1048576 )) MiB, peak $(mib "$(get load_whole peak_rss_kib)") MiB resident"
echo "wc -l:       $(get wc wall_ms) ms"
echo "shipped document ($shipped_bytes bytes): docview's first screen $(get shipped_docview first_screen_ms) ms," \
     "peak $(mib "$(get shipped_docview peak_rss_kib)") MiB resident; the loader $(get shipped_load lines) lines in" \
     "$(get shipped_load load_seconds) s, peak $(mib "$(get shipped_load peak_rss_kib)") MiB resident"

time_ratio=$(ratio "$(get docview first_screen_ms)" "$(get vim first_screen_ms)")
memory_ratio=$(ratio "$(get docview peak_rss_kib) * 1024" "$file_bytes")
whole_memory_ratio=$(ratio "$(get load_whole peak_rss_kib) * 1024" "$file_bytes")
verdict() {  # ratio goal
    if [ "$(echo "$1 <= $2" | bc)" = 1 ]; then echo "met"; else echo "MISSED"; fi
}
echo "first screen, docview / vim -R:  ${time_ratio}x, goal 0.5x: $(verdict "$time_ratio" 0.5)"
echo "peak memory / file, docview:     ${memory_ratio}x, goal 1.5x: $(verdict "$memory_ratio" 1.5)"
echo "peak memory / file, whole load:  ${whole_memory_ratio}x, goal 1.5x: $(verdict "$whole_memory_ratio" 1.5)"
[ "$(echo "$time_ratio <= 0.5 && $memory_ratio <= 1.5 && $whole_memory_ratio <= 1.5" | bc)" = 1 ]
