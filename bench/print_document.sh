#!/bin/bash
# Printing a long document: docview's printout of 100,000 lines into a file through the
# virtual printer port, beside pr, which paginates the same file for a printer.
# Usage: bench/print_document.sh BUILD_DIR
# Goal: under 1 s.
set -euo pipefail

build=${1:?usage: print_document.sh BUILD_DIR}
bench=$build/bench/print_bench
load=$build/bench/load_bench
for b in "$bench" "$load"; do
    [ -x "$b" ] || { echo "print_document: $b is not built" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/LONG.DOC
"$load" generate "$file" 6 100000
cat "$file" > /dev/null  # the page cache is warm for everyone

"$bench" "$file" "$work/LPT1.PRN" > "$work/result"
value() { sed -n "s/^$1=//p" "$work/result"; }
[ "$(value exit)" = 0 ] || { echo "print_bench failed:"; cat "$work/result"; exit 1; }
seconds=$(value print_seconds)

start=$(date +%s%N)
pr -l 66 "$file" > "$work/pr.out"
pr_seconds=$(printf "%.3f" "$(echo "scale=6; ($(date +%s%N) - $start) / 1000000000" | bc)")

echo "file:        $(value lines) lines, $(du -h "$file" | cut -f1)"
echo "docview:     $seconds s for $(value pages) pages, $(value printed_bytes) bytes to the printer file"
echo "pr -l 66:    $pr_seconds s"
verdict=met
[ "$(echo "$seconds < 1" | bc)" = 1 ] || verdict=MISSED
echo "time, print 100,000 lines: $seconds s, goal under 1 s: $verdict"
[ "$verdict" = met ]
