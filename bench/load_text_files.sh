#!/bin/bash
# Loading docview FILE's text as the host maps it, beside today's load of the same document as a
# DOS file: docview's loader on a headless machine (bench/load_bench), the fastest of RUNS runs
# (on a shared machine the slower ones measure the neighbours), the two loads taking turns.
#   ascii:     an ASCII file with CR LF, loaded as a DOS file, and as FILE (shown as it is, but
#              only a look at the whole file can tell: a UTF-8 character could come at its end)
#   cp437:     the same kind of text with é and ─ in code page 437 and CR LF, as a DOS file and
#              as FILE (the look stops at the first character above 127)
#   utf8-unix: that text in UTF-8 with LF line ends as FILE, mapped into the cp437 file's lines,
#              beside the cp437 file's load as a DOS file
# each with a heap that holds the whole document and with the PC's default 64 MiB, which holds
# its first part (the look still reads the whole file).
# Usage: bench/load_text_files.sh BUILD_DIR
# Environment: LOAD_MIB, the document's size (default 200 MiB); RUNS (default 3).
# Goal: every load through the mapping in at most 1.2x the time of today's load of the same
# document as a DOS file.
set -uo pipefail

build=$(realpath "${1:?usage: load_text_files.sh BUILD_DIR}")
bench=$build/bench/load_bench
[ -x "$bench" ] || { echo "load_text_files: $bench is not built" >&2; exit 1; }
size_mib=${LOAD_MIB:-200}
runs=${RUNS:-3}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
free_mib=$(df -Pm "$work" | awk 'NR == 2 { print $4 }')
if [ "$free_mib" -lt $((3 * size_mib + 100)) ]; then
    echo "load_text_files: $free_mib MiB free in $work, too little for three $size_mib MiB documents" >&2
    exit 1
fi
for form in ascii cp437 utf8-unix; do
    "$bench" generate "$work/$form.txt" "$size_mib" $((size_mib * 15000)) $form || exit 1
    cat "$work/$form.txt" > /dev/null  # the page cache is warm for every run
done
whole_heap_mib=$((2 * size_mib + 64))

# Runs both loads RUNS times in turn, into NAME.before.N and NAME.after.N.
both_loads() {  # NAME TODAY_FILE MAPPED_FILE HEAP_MIB
    local i
    for i in $(seq 1 "$runs"); do
        "$bench" load "$2" "$4" > "$work/$1.before.$i" || { cat "$work/$1.before.$i" >&2; return 1; }
        "$bench" load "$3" "$4" mapped > "$work/$1.after.$i" || { cat "$work/$1.after.$i" >&2; return 1; }
    done
}
# The figures of the fastest of those runs.
fastest() {  # NAME.WHICH
    local i best
    best=$(for i in $(seq 1 "$runs"); do
        echo "$(sed -n 's/^load_seconds=//p' "$work/$1.$i") $i"
    done | sort -g | head -1 | cut -d' ' -f2)
    cat "$work/$1.$best"
}
get() { sed -n "s/^$2=//p" <<<"$1"; }
ratio() { echo "scale=2; $1 / $2" | bc; }

status=0
echo "documents: $size_mib MiB of text, about 70 bytes a line; the fastest of $runs runs each"
for heap in "$whole_heap_mib" 64; do
    for pair in "ascii ascii" "cp437 cp437" "cp437 utf8-unix"; do
        read -r today mapped <<<"$pair"
        both_loads pair "$work/$today.txt" "$work/$mapped.txt" "$heap" || exit 1
        before=$(fastest pair.before)
        after=$(fastest pair.after)
        [ "$(get "$before" lines)" = "$(get "$after" lines)" ] || {
            echo "load_text_files: $mapped as FILE gave $(get "$after" lines) lines, $today $(get "$before" lines)" >&2
            status=1
        }
        r=$(ratio "$(get "$after" load_seconds)" "$(get "$before" load_seconds)")
        verdict=met
        [ "$(echo "$r <= 1.2" | bc)" = 1 ] || { verdict=MISSED; status=1; }
        printf '%4s MiB heap: %-9s as FILE (%s) %6.3f s, %s as a DOS file %6.3f s: %sx, goal 1.2x: %s (%s lines, peak %s MiB resident beside %s)\n' \
            "$heap" "$mapped" "$(get "$after" form)" "$(get "$after" load_seconds)" "$today" \
            "$(get "$before" load_seconds)" "$r" "$verdict" "$(get "$after" lines)" \
            $(($(get "$after" peak_rss_kib) / 1024)) $(($(get "$before" peak_rss_kib) / 1024))
    done
done
exit $status
