#!/usr/bin/env bash
# picshow beside chafa, the terminal image viewer a user would pick instead, showing the same
# picture (the shipped one, 320x200 in 256 colours) in coloured block symbols in a
# pseudo-terminal of 80x25 (bench/wire_bench, xterm profile, COLORTERM=truecolor): the bytes
# sent, the time from the start to the picture's last byte (median of 5 runs) and the largest
# resident memory. picshow does more in that time: it asks the terminal what it can do, runs the
# picture program on the virtual PC and draws its mode 13h screen, 4:3 and centred.
# The same picture in kitty's graphics protocol beside timg (-pk --compress), bytes only.
# Goals: at most chafa's bytes, at most 1.2x timg's for the kitty image, at most 100 ms to the
# picture, at most 32 MB resident.
# Usage: bench/picture.sh BUILD_DIR
set -uo pipefail

build=$(realpath "${1:?usage: picture.sh BUILD_DIR}")
bench=$build/bench/wire_bench
picshow=$build/picshow
picture=$build/generated/picshow_picture.png
for f in "$bench" "$picshow" "$picture"; do
    [ -e "$f" ] || { echo "picture: $f is not built" >&2; exit 1; }
done
for tool in chafa timg /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "picture: $tool is not installed (scripts/setup)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

runs=5
# NAME COMMAND...: every run's figures in NAME.N, its resident memory in NAME.N.rss.
measure() {
    local name=$1 i
    shift
    for ((i = 0; i < runs; i++)); do
        (cd "$work" && COLORTERM=truecolor "$bench" --mark-rows 1-25 start -- \
            /usr/bin/time -f %M -o "$work/$name.$i.rss" "$@") > "$work/$name.$i" 2> /dev/null ||
            echo "picture: a run of $name failed" >&2
    done
}
measure picshow "$picshow" --graphics symbols
measure chafa chafa --size 80x25 --format symbols --animate off "$picture"
# The same picture as an image in kitty's protocol, beside timg compressing its own.
measure picshow_kitty "$picshow" --graphics kitty
measure timg timg -pk --compress -g80x25 "$picture"

figures() { sed -n "s/^$2=//p" "$work/$1".[0-9] 2> /dev/null; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print v[int((NR + 1) / 2)] }'; }
bytes() { figures "$1" total_bytes | median; }
ms() { figures "$1" start_ms | median; }
rss_mb() { cat "$work/$1".[0-9].rss 2> /dev/null | sort -n | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }

printf '%-38s %10s %10s\n' "" picshow chafa
printf '%-38s %10s %10s\n' "bytes to the terminal" "$(bytes picshow)" "$(bytes chafa)"
printf '%-38s %10s %10s\n' "start to the picture's last byte, ms" "$(ms picshow)" "$(ms chafa)"
printf '%-38s %10s %10s\n' "largest resident memory, MB" "$(rss_mb picshow)" "$(rss_mb chafa)"
printf '%-38s %10s %10s\n' "" "picshow" "timg"
printf '%-38s %10s %10s\n' "kitty image: bytes to the terminal" "$(bytes picshow_kitty)" "$(bytes timg)"

status=0
verdict() {  # LABEL VALUE GOAL
    local result=MISSED
    [ -n "$2" ] && awk "BEGIN { exit !($2 $3) }" && result=met
    [ $result = met ] || status=1
    echo "$1: ${2:-not measured}, goal $3: $result"
}
verdict "bytes, picshow / chafa" "$(awk -v a="$(bytes picshow)" -v b="$(bytes chafa)" \
    'BEGIN { if (a && b) printf "%.2f", a / b }')" "<= 1"
verdict "kitty image bytes, picshow / timg" "$(awk -v a="$(bytes picshow_kitty)" -v b="$(bytes timg)" \
    'BEGIN { if (a && b) printf "%.2f", a / b }')" "<= 1.2"
verdict "picshow, start to picture, ms" "$(ms picshow)" "<= 100"
verdict "picshow, resident memory, MB" "$(rss_mb picshow)" "<= 32"
exit $status
