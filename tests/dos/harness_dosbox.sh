#!/usr/bin/env bash
# The DOSBox harness checked with a picture program of its own, PATTERN.EXE, so that when
# dos_picshow fails the fault is picshow's: a key waiting ends the program with exit code 0 in
# mode 3 and nothing written; the capture of its screen matches its picture, every index of the
# palette and every form of the run-length code; and the compare tool sees a palette entry one
# DAC step off, and nothing where only the bits below the DAC's six differ.
# usage: harness_dosbox.sh PATTERN.EXE HELPERS_FOLDER CAPTURE_COMPARE
set -euo pipefail

pattern=$(realpath "$1")
dos_helpers=$(realpath "$2")
compare=$(realpath "$3")
source "$(dirname "$0")/dosbox.sh"
dos_require_tools

dos_run vgaonly "$pattern" 011B  # Esc
expect_run "a key waiting" 0 3 3
expect_output "a key waiting" ""

dos_capture_run "$pattern" "$compare"
expect_run "the capture run" 0 3 3
expect_output "the capture run" ""
echo "capture: $dos_compare_said"

# Palette entry 37 shows in band 2, column 5: 12 lines of 20 pixels. Its green, 0, is what the
# capture keeps at the DAC's six bits.
entry_green=$((512 + 0x36 + 37 * 3 + 1))
with_green() {
    cp "$pattern" "$dos_scratch/changed.exe"
    printf "\\$(printf '%03o' "$1")" |
        dd of="$dos_scratch/changed.exe" bs=1 seek="$entry_green" conv=notrunc status=none
}
with_green 4
said=$("$compare" $dos_capture_bits "$dos_scratch/changed.exe" "$dos_capture") &&
    fail "a palette entry one step off went unseen: $said"
[[ $said == *"240 of 64000 pixels differ"* ]] || fail "one palette entry one step off: $said"
with_green 3
said=$("$compare" $dos_capture_bits "$dos_scratch/changed.exe" "$dos_capture") ||
    fail "bits below the DAC's six compared: $said"

echo "PASS"
