#!/usr/bin/env bash
# DOCVIEW.EXE's DOS header is the linker's (docview/dos/program.ld): its size fields give the
# file's size, its minimum allocation the data segment's rest up to the stack's top, SS:SP that
# top in the data segment, CS:IP `start`, whose first instruction stands there, and no
# relocations; all as the linker's map reports them. A copy with its entry moved must fail
# the same check.
# usage: docview_exe_layout.sh DOCVIEW.EXE|absent DOCVIEW.map
set -euo pipefail

if [[ $1 == absent ]]; then
    echo "SKIP: this build has no target docview_dos, so there is no DOCVIEW.EXE to check"
    exit 77
fi
exe=$1 map=$2

# A symbol's value in the map: an assignment (NAME = ...) or a label.
symbol() {
    local value
    value=$(awk -v name="$1" '$2 == name && ($3 == "=" || NF == 2) && $1 ~ /^0x/ { print $1; exit }' "$map")
    [[ -n $value ]] || { echo "FAIL: the map names no $1" >&2; exit 1; }
    echo $((value))
}

# The header's word at byte OFFSET.
word() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }

# check FILE: every field against the map; prints what differs, fails if anything does.
check() {
    local file=$1 bad=()
    local size pages last
    size=$(stat -c %s "$file")
    pages=$(word "$file" 4) last=$(word "$file" 2)
    [[ $(head -c 2 "$file") == MZ ]] || bad+=("no MZ signature")
    ((size == file_bytes)) || bad+=("the file holds $size bytes, the map says $file_bytes")
    ((pages == (file_bytes + 511) / 512)) || bad+=("$pages pages")
    ((last == file_bytes % 512)) || bad+=("$last bytes in the last page")
    (($(word "$file" 6) == 0)) || bad+=("relocations")
    (($(word "$file" 8) == 2)) || bad+=("a header of $(word "$file" 8) paragraphs")
    (($(word "$file" 10) == extra)) || bad+=("minimum allocation $(word "$file" 10), not $extra")
    (($(word "$file" 14) == code_paragraphs)) || bad+=("SS $(word "$file" 14), not $code_paragraphs")
    (($(word "$file" 16) == stack_top)) || bad+=("SP $(word "$file" 16), not $stack_top")
    (($(word "$file" 20) == entry)) || bad+=("IP $(word "$file" 20), not start at $entry")
    (($(word "$file" 22) == 0)) || bad+=("CS $(word "$file" 22)")
    # start's first instruction, MOV AX,CS (8C C8), where CS:IP points in the load image.
    local ip
    ip=$(word "$file" 20)
    [[ $(od -An -tx1 -j $((32 + ip)) -N2 "$file" | tr -d ' ') == 8cc8 ]] ||
        bad+=("no MOV AX,CS at the entry")
    ((size <= 65536)) || bad+=("$size bytes, more than 64 KiB")
    if ((${#bad[@]} > 0)); then
        printf '%s\n' "${bad[@]}"
        return 1
    fi
}

file_bytes=$(symbol fileBytes)
extra=$(symbol extraParagraphs)
code_paragraphs=$(symbol codeParagraphs)
stack_top=$(symbol stackTop)
entry=$(symbol start)

if ! said=$(check "$exe"); then
    echo "FAIL: $exe is not as the map says: $said" >&2
    exit 1
fi

# The check of the check: the entry one byte on.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp "$exe" "$scratch/MOVED.EXE"
moved=$((entry + 1))
printf "$(printf '\\x%02x\\x%02x' $((moved & 255)) $((moved >> 8)))" |
    dd of="$scratch/MOVED.EXE" bs=1 seek=20 conv=notrunc status=none
if check "$scratch/MOVED.EXE" >/dev/null; then
    echo "FAIL: a copy whose entry was moved passed the check" >&2
    exit 1
fi
echo "PASS: DOCVIEW.EXE, $file_bytes bytes, entry $entry, stack at $code_paragraphs:$stack_top," \
    "as the map says"
