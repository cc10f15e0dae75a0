#!/usr/bin/env bash
# docview FILE in a real terminal (tmux, 80x25): a code page 437 file with box drawing, named by
# its path from another folder, shows in the view as the document, its glyphs as the PC draws
# them; the folder docview runs in keeps its own CREWMRPH.DOC untouched. Esc and a key end the
# program with 0. A path that cannot be shown is refused on stderr with 2, the terminal as it
# was.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

mkdir "$work/files" "$work/here"
# A framed title in double lines, a shaded bar, and the PC's own letters: CP437, CR LF.
printf '\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n\xBA RELEASE \xBA\r\n\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n\xB0\xB1\xB2\xDB caf\x82 \x9C5\r\n' \
    > "$work/files/RELEASE.NFO"
printf 'The folder'"'"'s own document.\r\n' > "$work/here/CREWMRPH.DOC"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work/here' && '$docview' ../files/RELEASE.NFO; echo EXIT=\$? > '$work/exit'; exec sleep 600"

row_starts() { [[ $(row "$1") == "$2"* ]]; }
wait_for 20 row_starts 3 "│╔════════╗" || fail "the named file is not the document shown"
row_starts 4 "│║ RELEASE ║" || fail "row 4: '$(row 4)'"
row_starts 5 "│╚════════╝" || fail "row 5: '$(row 5)'"
row_starts 6 "│░▒▓█ café £5" || fail "row 6: '$(row 6)'"
row_starts 1 "                    The MoRPHaXiS Doc Viewer - CREWMRPH.DOC" ||
    fail "title bar: '$(row 1)'"
wait_for 10 pane_settled || fail "the view never settled"

tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "RELEASE" "Esc"
[[ $(cat "$work/here/CREWMRPH.DOC") == "The folder's own document."$'\r' ]] ||
    fail "the folder's CREWMRPH.DOC changed"

# Refused before the terminal is touched: the message on stderr, exit code 2.
mkfifo "$work/files/pipe"
while IFS='|' read -r path message; do
    set +e
    "$docview" "$path" > "$work/out" 2> "$work/err"
    code=$?
    set -e
    [[ $code == 2 ]] || fail "$path: exit code $code, not 2"
    [[ ! -s "$work/out" ]] || fail "$path: wrote to the terminal: $(cat "$work/out")"
    [[ $(cat "$work/err") == "docview: cannot show $path: $message" ]] ||
        fail "$path: said '$(cat "$work/err")'"
done <<EOF_PATHS
$work/files/none.nfo|No such file or directory
$work/files|it is a directory
$work/files/pipe|it is not a regular file
EOF_PATHS
echo PASS
