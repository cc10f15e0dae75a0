#!/usr/bin/env bash
# The cell oracle: DOSBox's screens against the virtual PC's, cell for cell (character and
# attribute, compared by what they show: cell_oracle's cell_look.h).
#
#   oracle_dosbox.sh known HELPERS CELL_ORACLE
#       the oracle proven on KNOWN.COM, a screen it knows: TEXTDUMP.COM's dump is that screen
#       byte for byte; screenshots read back through the glyphs learnt from the first of them
#       are that screen, with bit 7 as the bright background and, from a run of captures, as
#       blinking; and the comparison fails for each kind of change in one cell (an attribute, a
#       blink, a character) and passes where only the bytes of a look differ (the blanks, a full
#       block for a space, a clock's digits where it is told to).
#   oracle_dosbox.sh docview HELPERS CELL_ORACLE VIRTUAL_PC_SCREENS DOCVIEW.EXE|absent DOCUMENT
#       First the virtual PC's view shown in DOSBox by SHOWPAGE.COM must read back from a
#       screenshot as itself. Then DOCVIEW.EXE in DOSBox and docview on the virtual PC with the
#       same document and keys:
#       two PgDn once the view stands, then Esc and a space. The view (a screenshot) and
#       the closing screen with the credit line (TEXTDUMP.COM's dump after the program) must be
#       the same on both, but for the seconds of the status bar's clock; a change of one cell's
#       attribute in either must fail the comparison. Then the fades' time: DOCVIEW.EXE without
#       a document fades out twice and in once, 3 x 64 steps of 25 ms; the BIOS tick count
#       before and after it must be within 10% of the virtual PC's time for the same run.
#       Skipped (exit code 77) without DOCVIEW.EXE, after the virtual PC's side is checked.
set -euo pipefail

mode=$1
dos_helpers=$(realpath "$2")
source "$(dirname "$0")/dosbox.sh"
dos_require_tools
oracle=$(realpath "$3")
work=$dos_scratch/oracle
mkdir -p "$work"
# ORACLE_KEEP=FOLDER keeps the captures, the pages and the last run's folder there, to look at.
oracle_keep() {
    if [[ -n ${ORACLE_KEEP:-} ]]; then
        mkdir -p "$ORACLE_KEEP"
        cp -r "$work" "$ORACLE_KEEP/"
        [[ -z $dos_dir ]] || cp -r "$dos_dir" "$ORACLE_KEEP/last_run"
    fi
    dos_cleanup
}
trap oracle_keep EXIT

# The status bar's time ("9:41:07 a.m.", right-aligned in row 25 up to column 79) ticks between
# the two machines' screens: its digits stand for one another.
clock_digits="--digits 25:60-79"

# oracle_prepare PROGRAM LINE...: a run folder (dos_prepare) whose batch file is the lines
# given, with the oracle's DOS tools beside the program.
oracle_prepare() {
    local program=$1
    shift
    dos_prepare vgaonly "$program" -
    cp "$dos_helpers"/{TEXTDUMP,KNOWN,TICKS,SHOWPAGE}.COM "$dos_dir/c/"
    { echo "@ECHO OFF"; printf '%s\n' "$@"; } | dos_text "$dos_dir/c/RUN.BAT"
}

# DOSBox on the run under Xvfb; sets window.
oracle_start() {
    dos_start_xvfb
    dos_start_dosbox 60 x11 ":$dos_display"
    window=
    local deadline=$((SECONDS + 20))
    while [[ -z $window ]] && ((SECONDS < deadline)); do
        window=$(DISPLAY=:$dos_display xdotool search --name '^DOSBox' 2>/dev/null || true)
        window=${window%%$'\n'*}
        [[ -n $window ]] && break
        kill -0 "$dos_dosbox_pid" 2>/dev/null || fail "DOSBox ended before its window appeared"
        sleep 0.1
    done
    [[ -n $window ]] || fail "no DOSBox window appeared"
}

oracle_keys() {
    DISPLAY=:$dos_display xdotool windowfocus --sync "$window" key --delay 100 "$@" \
        2>/dev/null || fail "xdotool could not send $*"
}

# oracle_capture NAME: one screenshot (Ctrl+F5, DOSBox's key for it) as $work/NAME.png; false
# when none came within two seconds (DOSBox takes the key only once it runs its machine).
oracle_capture() {
    local name=$1 i capture='' size=''
    kill -0 "$dos_dosbox_pid" 2>/dev/null || fail "DOSBox ended before the capture $name"
    oracle_keys ctrl+F5
    for ((i = 0; i < 40; i++)); do
        sleep 0.05
        capture=$(find "$dos_dir/capture" -name '*.png' | head -n 1)
        [[ -n $capture ]] || continue
        # Written whole once its size stands still.
        [[ $(stat -c %s "$capture") == "$size" ]] && break
        size=$(stat -c %s "$capture")
    done
    [[ -n $capture ]] || return 1
    mv "$capture" "$work/$name.png"
}

# KNOWN.COM's run: waits for its first screen, keeps its capture as $work/sheet.png (the
# glyph sheet of every later decode), then the second screen's run of captures as
# $work/blink_N.png, then ends it and checks the exit codes. The dump is $dos_dir/c/KNOWN.BIN.
"$oracle" known "$work/known.bin"
known_run() {
    oracle_prepare "$dos_helpers/KNOWN.COM" "KNOWN" "CALL LEVEL.BAT EXIT.TXT" \
        "TEXTDUMP KNOWN.BIN" "CALL LEVEL.BAT DUMP.TXT"
    oracle_start
    local deadline=$((SECONDS + 20)) said="no capture"
    while :; do
        ((SECONDS < deadline)) || fail "no capture showed KNOWN.COM's screen: $said"
        oracle_capture sheet || continue
        # Taken before the screen stood (the batch's first lines): again.
        said=$("$oracle" decode "$work/sheet.png" "$work/sheet.bin" "$work/sheet.png" 2>&1) &&
            said=$("$oracle" compare "$work/sheet.png" "$work/known.bin" "$work/sheet.bin") &&
            break
    done
    oracle_keys space
    sleep 0.3
    # Captures until one shows the other half of the blink than the first: DOSBox blinks about
    # twice a second, and captures at a steady pace could keep to one half. The pauses between
    # them differ so that they do not.
    local i=0 pause
    deadline=$((SECONDS + 15))
    while :; do
        ((SECONDS < deadline)) || fail "no capture showed the other half of the blink"
        oracle_capture "blink_$i" || continue
        "$oracle" decode --blink "$work/sheet.png" "$work/one.bin" "$work/blink_$i.png" >/dev/null ||
            fail "a capture of the blinking screen is no text screen"
        if ((i == 0)); then
            mv "$work/one.bin" "$work/first.bin"
        elif ! "$oracle" compare --blink "$work/sheet.png" "$work/first.bin" "$work/one.bin" \
            >/dev/null; then
            break
        fi
        pause=$((i * 37 % 20 + 3))
        sleep "0.$(printf '%02d' "$pause")"
        i=$((i + 1))
    done
    oracle_keys space
    dos_finish "KNOWN.COM"
    [[ $dos_exit == 0 ]] || fail "KNOWN.COM ended with $dos_exit"
    [[ $(dos_number DUMP.TXT) == 0 ]] || fail "TEXTDUMP.COM ended with $(dos_number DUMP.TXT)"
}

# changed PAGE ROW COLUMN CHARACTER ATTRIBUTE OUT: PAGE with one cell (1-based) put to the
# character and attribute given in hex ("-" keeps either as it is).
changed() {
    local page=$1 row=$2 column=$3 character=$4 attribute=$5 out=$6
    cp "$page" "$out"
    local at=$((((row - 1) * 80 + column - 1) * 2))
    # shellcheck disable=SC2059  # the byte is made by printf's own escape
    [[ $character == - ]] || printf "\\x$character" |
        dd of="$out" bs=1 seek=$at conv=notrunc status=none
    # shellcheck disable=SC2059
    [[ $attribute == - ]] || printf "\\x$attribute" |
        dd of="$out" bs=1 seek=$((at + 1)) conv=notrunc status=none
}

# expect_compare same|differ WHAT OPTIONS WANT SEEN [CELL]: the comparison's answer, and for
# "differ" the cell it names first ("row R column C").
expect_compare() {
    local expect=$1 what=$2 options=$3 want=$4 seen=$5 cell=${6:-} said status=0
    checked=$((checked + 1))
    # shellcheck disable=SC2086  # the options are words
    said=$("$oracle" compare $options "$work/sheet.png" "$want" "$seen") || status=$?
    case $expect in
        same) ((status == 0)) || fail "$what: $said" ;;
        differ)
            ((status == 1)) || fail "$what went unseen (exit code $status): $said"
            [[ -z $cell || $said == "$cell:"* ]] || fail "$what: not found at $cell: $said"
            ;;
    esac
}

checked=0
if [[ $mode == known ]]; then
    known_run
    cmp "$dos_dir/c/KNOWN.BIN" "$work/known.bin" ||
        fail "TEXTDUMP.COM's dump is not KNOWN.COM's screen"
    said=$("$oracle" decode --blink "$work/sheet.png" "$work/blink.bin" "$work"/blink_*.png) ||
        fail "the blinking screen's captures: $said"
    expect_compare same "the screenshot, bit 7 the bright background" "" "$work/known.bin" \
        "$work/sheet.bin"
    expect_compare same "the screenshots, bit 7 blinking" --blink "$work/known.bin" \
        "$work/blink.bin"
    expect_compare same "the dump, bit 7 blinking" --blink "$work/known.bin" \
        "$dos_dir/c/KNOWN.BIN"

    # The check of the check, each case one cell of the decoded screens changed. Row 12 holds
    # attributes 60h to 6Fh: column 5 the shade in 62h, column 6 the character 62h in 62h.
    page=$work/sheet.bin
    while IFS='|' read -r expect what options row column character attribute; do
        changed "$page" "$row" "$column" "$character" "$attribute" "$work/changed.bin"
        expect_compare "$expect" "$what" "$options" "$work/known.bin" "$work/changed.bin" \
            "row $row column $column"
    done <<'EOF_CASES'
differ|an attribute's foreground||12|5|-|63
differ|an attribute's background||12|5|-|72
differ|the background's bit 7||12|5|-|E2
differ|the shade for a darker one||12|5|B2|-
differ|a character for another||12|6|41|-
differ|a light grey A for a dark grey one||2|2|-|08
same|a space for a NUL||1|1|20|-
same|FFh for a NUL||1|1|FF|-
same|a blank's foreground||1|1|-|0F
same|a space in light grey for the full block in light grey||4|28|20|70
differ|a space in dark grey for the full block in light grey||4|28|20|80
same|the digit 9 for 1, where digits stand in|--digits 1:49-50|1|50|39|-
differ|the digit 9 for 1, elsewhere|--digits 1:51-52|1|50|39|-
EOF_CASES
    page=$work/blink.bin
    while IFS='|' read -r expect what row column character attribute; do
        changed "$page" "$row" "$column" "$character" "$attribute" "$work/changed.bin"
        expect_compare "$expect" "$what" --blink "$work/known.bin" "$work/changed.bin" \
            "row $row column $column"
    done <<'EOF_CASES'
differ|a blink taken away|20|5|-|62
differ|a blink put on|12|5|-|E2
same|a blank's blink|1|1|-|87
EOF_CASES
    echo "$checked comparisons answered as they must"
    echo "PASS"
    exit 0
fi

[[ $mode == docview ]] || fail "no mode $mode: known or docview"
screens=$(realpath "$4")
document=$(realpath "$6")
mkdir -p "$work/folder" "$work/empty"
cp "$document" "$work/folder/CREWMRPH.DOC"

# pc_screens START: the virtual PC's view and closing screen, with its clock started at START.
pc_screens() {
    said=$("$screens" "$work/folder" "$work/pc_view.bin" "$work/pc_closing.bin" "$1") ||
        fail "the virtual PC's run: $said"
    [[ $said == $'view blinking 0\nclosing blinking 1' ]] ||
        fail "the virtual PC's bit 7 is not as the comparisons take it: $said"
}

# shown_in_dosbox PAGE: the virtual PC's page shown in DOSBox by SHOWPAGE.COM must read back from
# its screenshot as itself: the reading of screenshots tried on docview's own characters and
# colours, apart from what DOCVIEW.EXE makes of them.
shown_in_dosbox() {
    oracle_prepare "$dos_helpers/SHOWPAGE.COM" "SHOWPAGE PAGE.BIN" "CALL LEVEL.BAT EXIT.TXT"
    cp "$1" "$dos_dir/c/PAGE.BIN"
    oracle_start
    local deadline=$((SECONDS + 20)) said="no capture"
    while :; do
        ((SECONDS < deadline)) || fail "no capture showed the virtual PC's page as it is: $said"
        oracle_capture page || continue
        said=$("$oracle" decode "$work/sheet.png" "$work/page.bin" "$work/page.png" 2>&1) &&
            said=$("$oracle" compare "$work/sheet.png" "$1" "$work/page.bin") && break
        sleep 0.2
    done
    oracle_keys space
    dos_finish "SHOWPAGE.COM"
    [[ $dos_exit == 0 ]] || fail "SHOWPAGE.COM ended with $dos_exit"
}

known_run
pc_screens "$(date +%Y-%m-%dT%H:%M:%S)"
shown_in_dosbox "$work/pc_view.bin"
changed "$work/pc_view.bin" 12 40 - 4E "$work/changed.bin"
expect_compare differ "an attribute changed in the virtual PC's view" "$clock_digits" \
    "$work/pc_view.bin" "$work/changed.bin" "row 12 column 40"
if [[ $5 == absent ]]; then
    echo "SKIP: this build has no target docview_dos, so there is no DOCVIEW.EXE to run"
    exit 77
fi
[[ -f $5 ]] || fail "no $5, though the build has its target docview_dos"
docview=$(realpath "$5")

# The view and the closing screen.
oracle_prepare "$docview" "PROGRAM.EXE" "CALL LEVEL.BAT EXIT.TXT" \
    "TEXTDUMP CLOSE.BIN" "CALL LEVEL.BAT DUMP.TXT"
cp "$document" "$dos_dir/c/CREWMRPH.DOC"
started=$(date +%Y-%m-%dT%H:%M:%S)
oracle_start
# view_standing NAME: captures until they have read as one screen for a second and a half (a
# capture taken in a fade is no text screen of the default colours; DOSBox draws the window's
# frame and its lines, and the lines again after a PgDn, over a few tenths of a second); the
# screen is then $work/NAME.bin.
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }
view_standing() {
    local name=$1 deadline=$((SECONDS + 30)) said="no capture" first='' first_taken=0 n=0 taken
    while :; do
        ((SECONDS < deadline)) || fail "no capture showed the view standing: $said"
        oracle_capture "${name}_$n" || continue
        taken=$(now_ms)
        if said=$("$oracle" decode "$work/sheet.png" "$work/${name}_$n.bin" \
            "$work/${name}_$n.png" 2>&1); then
            # shellcheck disable=SC2086  # the option and its value are two words
            if [[ -n $first ]] && said=$("$oracle" compare $clock_digits "$work/sheet.png" \
                "$work/${name}_$first.bin" "$work/${name}_$n.bin"); then
                ((taken - first_taken < 1500)) || break
            else
                first=$n
                first_taken=$taken
            fi
        fi
        n=$((n + 1))
        sleep 0.2
    done
    cp "$work/${name}_$n.bin" "$work/$name.bin"
}
# The two PgDn are typed once the first view stands, not put into the BIOS buffer before the
# program starts: typed ahead so, they were lost in about one run of four (docs/reliability.md).
view_standing first_view
oracle_keys Next Next
view_standing view
view=$work/view.bin
oracle_keys Escape space
dos_finish "DOCVIEW.EXE, the view and the closing screen"
[[ $dos_exit == 0 ]] || fail "DOCVIEW.EXE ended with $dos_exit"
[[ $(dos_number DUMP.TXT) == 0 ]] || fail "TEXTDUMP.COM ended with $(dos_number DUMP.TXT)"
closing=$dos_dir/c/CLOSE.BIN

pc_screens "$started"

expect_compare same "the view after two PgDn" "$clock_digits" "$work/pc_view.bin" "$view"
expect_compare same "the closing screen and the credit line" --blink "$work/pc_closing.bin" \
    "$closing"
# The check of the check on these screens: one attribute changed, on either side.
changed "$work/pc_view.bin" 12 40 - 4E "$work/changed.bin"
expect_compare differ "an attribute changed in the virtual PC's view" "$clock_digits" \
    "$work/changed.bin" "$view" "row 12 column 40"
changed "$closing" 23 5 - 0E "$work/changed.bin"
expect_compare differ "an attribute changed in DOSBox's closing screen" --blink \
    "$work/pc_closing.bin" "$work/changed.bin" "row 23 column 5"

# The fades' time, without a document: the ticks before and after the program.
oracle_prepare "$docview" "KEY" "TICKS BEFORE.BIN" "PROGRAM.EXE" "TICKS AFTER.BIN" \
    "CALL LEVEL.BAT EXIT.TXT"
dos_start_dosbox 30 dummy
dos_finish "DOCVIEW.EXE without a document"
[[ $dos_exit == 0 ]] || fail "DOCVIEW.EXE without a document ended with $dos_exit"
ticks() { od -An -tu4 "$dos_dir/c/$1" | tr -d ' '; }
[[ -f $dos_dir/c/BEFORE.BIN && -f $dos_dir/c/AFTER.BIN ]] || fail "TICKS.COM wrote no count"
elapsed_ticks=$(($(ticks AFTER.BIN) - $(ticks BEFORE.BIN)))
((elapsed_ticks >= 0)) || elapsed_ticks=$((elapsed_ticks + 0x1800B0))  # midnight between
dosbox_ms=$((elapsed_ticks * 10000000 / 182065))  # 1193182 / 65536 ticks a second
pc_ms=$("$screens" --elapsed "$work/empty") || fail "the virtual PC's run without a document"
echo "fades without a document: DOSBox $elapsed_ticks ticks ($dosbox_ms ms), virtual PC $pc_ms ms"
((dosbox_ms * 10 >= pc_ms * 9 && dosbox_ms * 10 <= pc_ms * 11)) ||
    fail "the fades took $dosbox_ms ms in DOSBox, not within 10% of the virtual PC's $pc_ms ms"
echo "$checked comparisons answered as they must"

echo "PASS"
