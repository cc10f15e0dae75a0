#!/usr/bin/env bash
# PICSHOW.EXE, the real DOS program, in DOSBox. On a VGA (machine=vgaonly) a key waiting ends
# it with exit code 0 in text mode 3, nothing written; its screen, captured while it waits,
# shows its picture through its palette. On an EGA, a CGA and a Hercules card its depth-8
# picture cannot show: "Inappropriate video card", exit code 2, the video mode as it was. A
# depth-1 picture program made with picpack and the same display code shows on the Hercules
# card, the EGA and the VGA and puts the text mode back (on the Hercules card: the card
# programmed for text and BIOS mode 07h).
# usage: picshow_dosbox.sh PICSHOW.EXE|absent HELPERS_FOLDER CAPTURE_COMPARE PICPACK
#                          DISPLAY_CODE.bin PICTURE.png
set -euo pipefail

if [[ $1 == absent ]]; then
    echo "SKIP: this build has no target picshow_dos, so there is no PICSHOW.EXE to run"
    exit 77
fi
dos_helpers=$(realpath "$2")
source "$(dirname "$0")/dosbox.sh"
dos_require_tools
[[ -f $1 ]] || fail "no $1, though the build has its target picshow_dos"
picshow=$(realpath "$1")
compare=$(realpath "$3")
picpack=$(realpath "$4")
display_code=$(realpath "$5")
picture=$(realpath "$6")

dos_run vgaonly "$picshow" ""
expect_run "VGA, a key waiting" 0 3 3
expect_output "VGA, a key waiting" ""

dos_capture_run "$picshow" "$compare"
expect_run "VGA, the capture run" 0 3 3
expect_output "VGA, the capture run" ""
echo "capture: $dos_compare_said"

# No key waits: the program must end without one.
while read -r machine mode; do
    dos_run "$machine" "$picshow" -
    expect_run "$machine" 2 "$mode" "$mode"
    expect_output "$machine" 'Inappropriate video card\r\n'
done <<'EOF_CARDS'
ega 3
cga 3
hercules 7
EOF_CARDS

# check_depth1 MACHINE EXIT MODE: the depth-1 program with a key waiting ends with EXIT and
# MODE before and after it.
check_depth1() {
    dos_run "$1" "$depth1" ""
    expect_run "$1, depth 1" "$2" "$3" "$3"
    expect_output "$1, depth 1" ""
}
depth1=$dos_scratch/DEPTH1.EXE
"$picpack" "$picture" --depth 1 --code "$display_code" --output "$depth1" \
    2>"$dos_scratch/picpack.log" || fail "picpack: $(cat "$dos_scratch/picpack.log")"
# The Hercules card: graphics programmed through its ports, then its text registers and BIOS
# mode 07h on the way back.
check_depth1 hercules 0 7
check_depth1 ega 0 3
check_depth1 vgaonly 0 3

# count_zero_program DEPTH OUT: a picture program of the shipped picture at DEPTH whose
# run-length data is 80 KB of runs of count 0 (C0h 11h), more than one segment holds; the
# executable's header is given the new length.
count_zero_program() {
    local depth=$1 out=$2
    "$picpack" "$picture" --depth "$depth" --code "$display_code" --output "$out" \
        2>"$dos_scratch/picpack.log" || fail "picpack: $(cat "$dos_scratch/picpack.log")"
    local stored data size pages last
    stored=$(od -An -tu2 -j $((512 + 9)) -N2 "$out" | tr -d ' ')
    data=$(((stored + 15) / 16 * 16))
    truncate -s $((512 + data)) "$out"
    printf "\300\021%.0s" $(seq 40960) >>"$out"
    size=$(stat -c %s "$out")
    pages=$(((size + 511) / 512))
    last=$((size % 512))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((last & 255)) $((last >> 8)) \
        $((pages & 255)) $((pages >> 8)))" | dd of="$out" bs=1 seek=2 conv=notrunc status=none
}
# Picture data of nothing but runs of count 0 never fills a line; the display code stops at its
# segment's end, takes the waiting key and ends as after any picture.
count_zero_program 8 "$dos_scratch/ZERO8.EXE"
dos_run vgaonly "$dos_scratch/ZERO8.EXE" ""
expect_run "VGA, 80 KB of runs of count 0" 0 3 3
expect_output "VGA, 80 KB of runs of count 0" ""
count_zero_program 4 "$dos_scratch/ZERO4.EXE"
dos_run ega "$dos_scratch/ZERO4.EXE" ""
expect_run "EGA, depth 4, 80 KB of runs of count 0" 0 3 3
expect_output "EGA, depth 4, 80 KB of runs of count 0" ""

# Not tried: the depth-1 program on DOSBox's CGA machine. That machine has RAM at B000h, where a
# real CGA has none, and nothing drives 3BAh, which reads FFh; so the program takes it for a
# Hercules card (as it does with the depth-8 picture above, whose answer is the same either
# way) and waits, interrupts off, for a retrace that never comes.

echo "PASS"
