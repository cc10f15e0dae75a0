#!/usr/bin/env bash
# The picture program's display code on the virtual PC, from its start to its wait for the key:
# detection, mode set, palette and every line of a picture stored into video memory (median of
# 9 runs each) for the VGA's 256-colour mode and the VGA's and EGA's 16-colour planar modes.
# Goal: each picture in at most 100 ms, so that the picture is on the screen at once.
# Usage: bench/picture_decode.sh BUILD_DIR
set -uo pipefail

build=$(realpath "${1:?usage: picture_decode.sh BUILD_DIR}")
bench=$build/bench/picture_decode_bench
[ -x "$bench" ] || { echo "picture_decode: $bench is not built" >&2; exit 1; }
figures=$("$bench" 9) || { echo "picture_decode: the benchmark failed" >&2; exit 1; }

status=0
printf '%-34s %10s\n' "" "ms"
while IFS== read -r name ms; do
    printf '%-34s %10s\n' "${name%_ms}" "$ms"
    awk -v ms="$ms" 'BEGIN { exit !(ms > 100) }' && {
        echo "picture_decode: $name took $ms ms, the goal is at most 100" >&2
        status=1
    }
done <<< "$figures"
exit $status
