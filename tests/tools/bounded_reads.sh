#!/usr/bin/env bash
# Inputs are bounded before they are read: each hostile input is refused with its message and
# exit code, in little time, with a peak resident set under 64 MB (from /usr/bin/time -v).
#   picshow: a 4 GB sparse file whose executable header claims 32 MB; a 4 GB sparse file after
#            a picture program's header, of which only what the header gives is read.
#   picpack: a PNG of 45 bytes claiming a 2 GiB text chunk; /dev/zero; a fifo nobody writes;
#            a 4 GB sparse file.
# usage: bounded_reads.sh PICSHOW PICPACK
set -euo pipefail

picshow=$(realpath "$1")
picpack=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
limit_kb=$((64 * 1024))

# expect_bounded WHAT CODE MESSAGE COMMAND...: exit code CODE, MESSAGE in stderr, under the
# memory limit and 10 s.
expect_bounded() {
    local what=$1 code=$2 message=$3 status=0
    shift 3
    timeout 10 /usr/bin/time -v -o "$work/time" "$@" >/dev/null 2>"$work/err" </dev/null ||
        status=$?
    [[ $status == "$code" ]] || fail "$what: exit code $status, not $code: $(cat "$work/err")"
    grep -qF -- "$message" "$work/err" || fail "$what: said '$(cat "$work/err")'"
    local peak seconds
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time")
    seconds=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time")
    ((peak < limit_kb)) || fail "$what: peak resident set $peak KB"
    printf '%-50s %6d KB  %s\n' "$what" "$peak" "$seconds"
}

printf 'MZ\xff\x01\xff\xff\x00\x00\x20\x00' >"$work/claims.exe"
truncate -s 4G "$work/claims.exe"
expect_bounded "picshow: 4 GB whose header claims 32 MB" 2 \
    "its header gives a load image of 32766 KB, more than the PC's conventional memory holds" \
    "$picshow" "$work/claims.exe"

# A header of two pages and nothing behind it but 4 GB of holes: only its 1024 bytes are read,
# too few for a picture program.
printf 'MZ\x00\x00\x02\x00\x00\x00\x20\x00' >"$work/short.exe"
truncate -s 4G "$work/short.exe"
expect_bounded "picshow: 4 GB after a header of 1 KB" 2 \
    "its load image is too short for a picture program (512 bytes)" \
    "$picshow" "$work/short.exe"

{
    printf '\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x10\x00\x00\x00\x10\x08\x02\x00\x00\x00'
    printf '\x90\x91\x68\x36\x7f\xff\xff\xf0tEXtxxxx'
} >"$work/claims.png"
expect_bounded "picpack: 45 bytes claiming a text chunk of 2 GiB" 1 \
    "its tEXt chunk claims 2147483632 bytes" \
    "$picpack" "$work/claims.png" --depth 8 --output "$work/out.exe"
expect_bounded "picpack: /dev/zero" 1 "/dev/zero: it is not a regular file" \
    "$picpack" /dev/zero --depth 8 --output "$work/out.exe"
mkfifo "$work/fifo.png"
expect_bounded "picpack: a fifo nobody writes" 1 "fifo.png: it is not a regular file" \
    "$picpack" "$work/fifo.png" --depth 8 --output "$work/out.exe"
truncate -s 4G "$work/huge.png"
expect_bounded "picpack: a 4 GB sparse file" 1 "it is 4294967296 bytes, more than the" \
    "$picpack" "$work/huge.png" --depth 8 --output "$work/out.exe"
[[ ! -e $work/out.exe ]] || fail "an output was written"
echo PASS
