#!/usr/bin/env bash
# DOCVIEW.EXE, the real DOS program, in DOSBox. Each run queues its keys with KEY.COM before
# the program starts; TEXTDUMP.COM, resident, writes the text page whenever the program asks
# for the marker key FFFFh (SNAPn.TXT), and once more after the program has ended (END.TXT),
# so each run is checked by its exit code and by what the screen held at the marked points.
#   - machine=vgaonly with the shipped document: PgDn and Down move the view to line 23, Esc
#     leaves it, the closing screen waits for a key, then the credit line; exit code 0; the
#     last fade gives the colour registers back as they were (DAC.COM before and after);
#   - without the document: straight to the closing screen, 0;
#   - machine=ega and cga: the view in colour, 0; machine=hercules: the view in monochrome
#     text memory in the monochrome look, 0;
#   - a document larger than conventional memory: its first lines, in order, as many as fit;
#   - F7 with no printer: the screen stays as it was and the view goes on;
#   - a click on the close icon (xdotool under Xvfb) ends the view;
#   - every run leaves the interrupt vectors as it found them (VECTORS.COM before and after):
#     the run-time's routines on 00h, 1Bh, 23h and 24h are gone with the program.
# usage: docview_dosbox.sh DOCVIEW.EXE|absent HELPERS_FOLDER CREWMRPH.DOC
set -euo pipefail

if [[ $1 == absent ]]; then
    echo "SKIP: this build has no target docview_dos, so there is no DOCVIEW.EXE to run"
    exit 77
fi
dos_helpers=$(realpath "$2")
source "$(dirname "$0")/dosbox.sh"
dos_require_tools
[[ -f $1 ]] || fail "no $1, though the build has its target docview_dos"
docview=$(realpath "$1")
document=$(realpath "$3")

# BIOS keys as KEY.COM takes them: scan code and character.
key_esc=011B key_enter=1C0D key_pgdn=5100 key_down=5000 key_f7=4100 key_ctrl_pgdn=7600
snap=FFFF

# docview_prepare MACHINE DOCUMENT|- KEYS...: a run folder with the document as CREWMRPH.DOC
# (none for -) and a batch file that queues the keys, runs the program and dumps the screen.
docview_prepare() {
    local machine=$1 doc=$2
    shift 2
    dos_prepare "$machine" "$docview" -
    cp "$dos_helpers/TEXTDUMP.COM" "$dos_helpers/VECTORS.COM" "$dos_helpers/DAC.COM" "$dos_dir/c/"
    [[ $doc == - ]] || cp "$doc" "$dos_dir/c/CREWMRPH.DOC"
    {
        echo "@ECHO OFF"
        echo "TEXTDUMP /K"
        local k
        for k in "$@"; do echo "KEY $k"; done
        echo "VECTORS BEFORE.VEC"
        [[ $machine != vgaonly ]] || echo "DAC BEFORE.DAC"
        echo "PROGRAM.EXE"
        echo "CALL LEVEL.BAT EXIT.TXT"
        echo "TEXTDUMP END.TXT"
        echo "VECTORS AFTER.VEC"
        [[ $machine != vgaonly ]] || echo "DAC AFTER.DAC"
    } | dos_text "$dos_dir/c/RUN.BAT"
}

# The vectors after the run as they were before it; the numbers of those that differ.
expect_vectors_restored() {
    local what=$1 changed
    local before after
    before=$(screen_file BEFORE.VEC) after=$(screen_file AFTER.VEC)
    # cmp -l lists the differing bytes, and fails when there are any.
    changed=$({ cmp -l "$before" "$after" || true; } |
        awk '{ printf "%02Xh\n", int(($1 - 1) / 4) }' | sort -u | tr '\n' ' ')
    [[ -z ${changed// /} ]] || fail "$what: vectors left changed: $changed"
}

# On the VGA: the colour registers after the run as before it, and not all black.
expect_palette_restored() {
    local what=$1 before after
    before=$(screen_file BEFORE.DAC) after=$(screen_file AFTER.DAC)
    [[ $(tr -d '\000' <"$before" | wc -c) -gt 0 ]] || fail "$what: the palette was black before"
    cmp -s "$before" "$after" ||
        fail "$what: the palette after the fades is not the one before: $(cmp "$before" "$after")"
}

# docview_run MACHINE DOCUMENT|- KEYS...: one headless run, within 30 seconds.
docview_run() {
    local machine=$1
    docview_prepare "$@"
    dos_start_dosbox 30 dummy
    dos_finish "$machine, DOCVIEW.EXE"
    expect_vectors_restored "$machine"
}

# The screen files: 80x25 cells of character and attribute.
screen_file() {
    local f=$dos_dir/c/$1
    [[ -f $f ]] || fail "no screen $1 was written: the program did not reach that point"
    echo "$f"
}

# row_text FILE ROW: the characters of a row (1-based), bytes above 126 and below 32 as '?'.
row_text() {
    od -An -v -tu1 -j $((($2 - 1) * 160)) -N 160 "$1" |
        awk '{ for (i = 1; i <= NF; i++) { n++; if (n % 2 == 1) printf "%c", ($i >= 32 && $i < 127) ? $i : 63 } }'
}

# attributes FILE FIRST LAST: the attributes of rows FIRST to LAST, one a line.
attributes() {
    od -An -v -tu1 -j $((($2 - 1) * 160)) -N $((($3 - $2 + 1) * 160)) "$1" |
        awk '{ for (i = 1; i <= NF; i++) { n++; if (n % 2 == 0) print $i } }'
}

expect_row() {
    local what=$1 file=$2 row=$3 want=$4 got
    got=$(row_text "$file" "$row")
    [[ $got == *"$want"* ]] || fail "$what: row $row is '$got', without '$want'"
}

# The document's line N (1-based) as the window shows it, 78 columns from the first, and as
# row_text gives it.
document_line() {
    sed -n "${2}p" "$1" | LC_ALL=C tr -d '\r' | LC_ALL=C tr '\000-\011\013-\037\177-\377' '?' |
        LC_ALL=C cut -c1-78
}

# The view's text rows are 3 to 23, from column 2: a row's text without its trailing blanks.
window_row() {
    local text
    text=$(row_text "$1" "$2" | cut -c2-79)
    echo "${text%"${text##*[! ]}"}"
}

expect_window_top_line() {
    local what=$1 file=$2 doc=$3 n=$4 want got
    want=$(document_line "$doc" "$n")
    got=$(window_row "$file" 3)
    [[ $got == "${want%"${want##*[! ]}"}" ]] ||
        fail "$what: the window's first row is '$got', not line $n, '$want'"
}

credit="MoRPHaXiS Doc Viewer.  Coding and ANSI by gLiMmErEd sHaDoWs."

# The closing screen: rows 1 to 22 as they were while it waited for its key, the credit line
# on row 23 after it.
expect_closing_screen() {
    local what=$1 waiting=$2 end=$3
    cmp -s <(head -c $((22 * 160)) "$waiting") <(head -c $((22 * 160)) "$end") ||
        fail "$what: the closing screen changed after its key"
    [[ $(attributes "$end" 1 22 | sort -u | wc -l) -gt 3 ]] ||
        fail "$what: the closing screen is not there (rows 1 to 22 hold almost one colour)"
    expect_row "$what" "$end" 23 "$credit"
}

# The shipped document on a VGA: the view moved one page and one line.
docview_run vgaonly "$document" $key_pgdn $key_down $snap $key_esc $snap $key_enter
expect_run "VGA, the shipped document" 0 none none
expect_palette_restored "VGA, the shipped document"
view=$(screen_file SNAP1.TXT)
expect_row "VGA, the view" "$view" 1 "CREWMRPH.DOC"
expect_row "VGA, the view" "$view" 25 "F7"
expect_window_top_line "VGA, PgDn and Down" "$view" "$document" 23
expect_closing_screen "VGA, the shipped document" "$(screen_file SNAP2.TXT)" \
    "$(screen_file END.TXT)"
closing=$(screen_file SNAP2.TXT)

# No document: the closing screen at once, the same as after the view.
docview_run vgaonly - $snap $key_enter
expect_run "VGA, no document" 0 none none
expect_palette_restored "VGA, no document"
cmp -s <(head -c $((22 * 160)) "$(screen_file SNAP1.TXT)") <(head -c $((22 * 160)) "$closing") ||
    fail "VGA, no document: the first screen asked for a key is not the closing screen"
expect_closing_screen "VGA, no document" "$(screen_file SNAP1.TXT)" "$(screen_file END.TXT)"

# Colour cards: the view's window on blue (background 1) and its bars in other colours.
for machine in ega cga; do
    docview_run $machine "$document" $snap $key_esc $key_enter
    expect_run "$machine" 0 none none
    view=$(screen_file SNAP1.TXT)
    expect_row "$machine, the view" "$view" 1 "CREWMRPH.DOC"
    expect_window_top_line "$machine, the view" "$view" "$document" 1
    attributes "$view" 3 23 | awk '{ if (int($1 / 16) % 8 == 1) blue++ } END { exit !(blue > 1000) }' ||
        fail "$machine: the window is not on blue"
    expect_row "$machine, the credit line" "$(screen_file END.TXT)" 23 "$credit"
done

# The Hercules card: the view in monochrome text memory, every attribute one that a
# monochrome display shows as such: backgrounds black or grey, foregrounds black, underlined
# or grey.
docview_run hercules "$document" $snap $key_esc $key_enter
expect_run "hercules" 0 none none
view=$(screen_file SNAP1.TXT)
expect_row "hercules, the view" "$view" 1 "CREWMRPH.DOC"
expect_window_top_line "hercules, the view" "$view" "$document" 1
odd=$(attributes "$view" 1 25 | awk '{ b = int($1 / 16) % 8; f = $1 % 8;
    if ((b != 0 && b != 7) || (f != 0 && f != 1 && f != 7)) print $1 }' | sort -u | tr '\n' ' ')
[[ -z $odd ]] || fail "hercules: attributes that are not of the monochrome look: $odd"

# A document larger than conventional memory: numbered lines of 60 characters, 12,000 of
# them (780 KB). The view shows the first; at the end of what was loaded, fewer lines than
# the file's, each its own.
big=$dos_scratch/BIG.DOC
awk 'BEGIN { for (i = 1; i <= 12000; i++) printf "line %05d %s\r\n", i, sprintf("%49s", "") }' |
    tr ' ' '.' >"$big"
docview_run vgaonly "$big" $snap $key_ctrl_pgdn $snap $key_esc $key_enter
expect_run "the big document" 0 none none
expect_window_top_line "the big document, its start" "$(screen_file SNAP1.TXT)" "$big" 1
# The loader keeps a line that found no room for its text as an empty last one.
end=$(screen_file SNAP2.TXT) row=23
while ((row > 3)) && [[ -z $(window_row "$end" $row) ]]; do
    row=$((row - 1))
done
last=$(window_row "$end" $row)
[[ $last =~ ^line\.([0-9]{5}) ]] || fail "the big document: its last line is '$last'"
count=$((10#${BASH_REMATCH[1]}))
((count > 1000 && count < 12000)) ||
    fail "the big document: $count lines loaded, not some thousands of the 12,000"
for ((r = 3; r <= row; r++)); do
    want=$(document_line "$big" $((count - row + r)))
    [[ $(window_row "$end" $r) == "$want" ]] ||
        fail "the big document: row $r is not line $((count - row + r)), '$want'"
done
echo "the big document: $count of 12000 lines loaded"

# F7 where DOSBox has no printer: nothing changes and the view goes on to Esc.
docview_run vgaonly "$document" $snap $key_f7 $snap $key_esc $key_enter
expect_run "F7" 0 none none
cmp -s <(head -c $((24 * 160)) "$(screen_file SNAP1.TXT)") \
    <(head -c $((24 * 160)) "$(screen_file SNAP2.TXT)") ||
    fail "F7: the view changed though there is no printer"
expect_row "F7, the credit line" "$(screen_file END.TXT)" 23 "$credit"

# A click on the close icon's ■ (row 2, column 4) under a virtual X server, held as a person
# holds it: the view ends without a key, the closing screen takes Enter, the credit line follows.
docview_prepare vgaonly "$document" $snap
dos_start_xvfb
dos_start_dosbox 60 x11 ":$dos_display"
deadline=$((SECONDS + 30))
until [[ -f $dos_dir/c/SNAP1.TXT ]]; do
    ((SECONDS < deadline)) || fail "the click: the view did not come up"
    kill -0 "$dos_dosbox_pid" 2>/dev/null || fail "the click: DOSBox ended before the view"
    sleep 0.2
done
sleep 0.5  # written whole
window=$(DISPLAY=:$dos_display xdotool search --name '^DOSBox' 2>/dev/null | head -n 1)
[[ -n $window ]] || fail "the click: no DOSBox window"
read -r width height < <(DISPLAY=:$dos_display xdotool getwindowgeometry --shell "$window" |
    awk -F= '/^WIDTH/ { w = $2 } /^HEIGHT/ { h = $2 } END { print w, h }')
x=$((3 * width / 80 + width / 160)) y=$((height / 25 + height / 50))
DISPLAY=:$dos_display xdotool mousemove --window "$window" $((width / 2)) $((height / 2))
sleep 0.3
DISPLAY=:$dos_display xdotool mousemove --window "$window" $x $y
sleep 0.3
DISPLAY=:$dos_display xdotool mousedown 1
sleep 0.15
DISPLAY=:$dos_display xdotool mouseup 1
# Enter does nothing in the view; at the closing screen, once the fades are done, it ends the
# program.
while kill -0 "$dos_dosbox_pid" 2>/dev/null && ((SECONDS < deadline + 20)); do
    sleep 0.5
    DISPLAY=:$dos_display xdotool windowfocus --sync "$window" key Return 2>/dev/null || true
done
dos_finish "the click"
expect_run "the click" 0 none none
expect_vectors_restored "the click"
expect_row "the click, the view" "$(screen_file SNAP1.TXT)" 1 "CREWMRPH.DOC"
expect_row "the click, the credit line" "$(screen_file END.TXT)" 23 "$credit"

echo "PASS: DOCVIEW.EXE in DOSBox: VGA with and without the document, EGA, CGA, Hercules," \
    "the big document, F7, the click on the close icon"
