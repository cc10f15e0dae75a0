#!/usr/bin/env bash
# DOORCHK.EXE (door_check.cpp) in DOSBox: DOCVIEW.EXE's door and start-up on each of DOSBox's
# VGA, EGA, CGA and Hercules machines, every check "ok", then the divide error's report on the
# screen, exit code 200, and the vectors as they were before the run.
# usage: door_check_dosbox.sh DOORCHK.EXE|absent HELPERS_FOLDER
set -euo pipefail

if [[ $1 == absent ]]; then
    echo "SKIP: this build has no target door_check_dos, so there is no DOORCHK.EXE to run"
    exit 77
fi
dos_helpers=$(realpath "$2")
source "$(dirname "$0")/dosbox.sh"
dos_require_tools
[[ -f $1 ]] || fail "no $1, though the build has its target door_check_dos"
check=$(realpath "$1")

checks="bios-data vectors heap-size heap-copy real-address wait critical-error ctrl-break"
for machine in vgaonly ega cga hercules; do
    dos_prepare "$machine" "$check" -
    cp "$dos_helpers/TEXTDUMP.COM" "$dos_helpers/VECTORS.COM" "$dos_dir/c/"
    {
        echo "@ECHO OFF"
        echo "VECTORS BEFORE.VEC"
        echo "PROGRAM.EXE >OUT.TXT"
        echo "CALL LEVEL.BAT EXIT.TXT"
        echo "TEXTDUMP END.TXT"
        echo "VECTORS AFTER.VEC"
    } | dos_text "$dos_dir/c/RUN.BAT"
    dos_start_dosbox 20 dummy
    dos_finish "$machine, DOORCHK.EXE"
    [[ $dos_exit == 200 ]] || fail "$machine: exit code $dos_exit, not 200 from the divide error"
    said=$(tr -d '\r' <"$dos_out")
    for name in $checks; do
        grep -qx "ok $name" <<<"$said" || fail "$machine: $name did not pass: $(tr '\n' ' ' <<<"$said")"
    done
    screen=$(od -An -v -tu1 "$dos_dir/c/END.TXT" |
        awk '{ for (i = 1; i <= NF; i++) { n++; if (n % 2 == 1) printf "%c", ($i >= 32 && $i < 127) ? $i : 32 } }')
    [[ $screen == *"Runtime error 200 at "* ]] || fail "$machine: no report of the divide error"
    cmp -s "$dos_dir/c/BEFORE.VEC" "$dos_dir/c/AFTER.VEC" ||
        fail "$machine: the vectors are not as they were before the run"
done
echo "PASS: DOCVIEW.EXE's door on DOSBox's VGA, EGA, CGA and Hercules machines: $checks," \
    "the divide error"
