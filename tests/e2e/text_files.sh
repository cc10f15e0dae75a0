#!/usr/bin/env bash
# docview FILE with text files as people have them, in a real terminal (tmux, 80x25): a UTF-8
# file with Unix line ends shows its box drawing, punctuation and tabs in code page 437, line by
# line; run where there is no CREWMRPH.DOC (the source folder's root) docview says so on stderr
# after the terminal is given back and ends with 0; a file that does not fit in --memory 640K
# shows its first part, and the note on stderr counts the lines shown and the file's, the last
# line on the screen among those said to be shown.
set -euo pipefail

docview=$(realpath "$1")
root=$(realpath "$(dirname "$0")/../..")
source "$(dirname "$0")/../support/tmux_session.sh"

row_starts() { [[ $(row "$1") == "$2"* ]]; }

# Runs docview in the pane with these arguments in folder $1; its stderr into $work/err.
start() {
    local folder=$1
    shift
    rm -f "$work/exit" "$work/err"
    tmx respawn-pane -k -t "$session" \
        "cd '$folder' && '$docview' $* 2> '$work/err'; echo EXIT=\$? > '$work/exit'; exec sleep 600"
}

tmx new-session -d -s "$session" -x 80 -y 25 "exec sleep 600"

# A UTF-8 file with Unix line ends: each line its own, the characters as the PC draws them.
printf '┌──────┐\n│ café │\n└──────┘\n“Quoted” — and… ✓\n\tTab\there\nlast\n' > "$work/notes.txt"
start "$work" notes.txt
wait_for 20 row_starts 3 "│┌──────┐ " || fail "the first line is not the file's first line"
row_starts 4 "││ café │ " || fail "row 4: '$(row 4)'"
row_starts 5 "│└──────┘ " || fail "row 5: '$(row 5)'"
row_starts 6 '│"Quoted" - and... √ ' || fail "row 6: '$(row 6)'"
row_starts 7 "│        Tab     here " || fail "row 7: '$(row 7)'"
row_starts 8 "│last " || fail "row 8: '$(row 8)'"
[[ $(row 9) == "│"*( )"░" ]] || fail "a line after the last: '$(row 9)'"
wait_for 10 pane_settled || fail "the view never settled"
tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "last" "Esc"
[[ ! -s "$work/err" ]] || fail "a note for a document shown whole: $(cat "$work/err")"

# The source folder's root has no CREWMRPH.DOC: the closing screen, then the note.
[[ ! -e "$root/CREWMRPH.DOC" ]] || fail "the source folder has a CREWMRPH.DOC"
start "$root"
wait_for 20 closing_screen_drawn || fail "no closing screen without a document"
wait_for 20 pane_settled || fail "the closing screen never settled"
[[ ! -s "$work/err" ]] || fail "the note came before the terminal was given back"
tmx send-keys -t "$session" x
wait_for 20 test -s "$work/exit" || fail "docview did not end after the key"
[[ $(cat "$work/exit") == EXIT=0 ]] || fail "exit code without a document: $(cat "$work/exit")"
[[ $(cat "$work/err") == "docview: no document was shown: there is no CREWMRPH.DOC in $root."$'\n'"docview FILE shows FILE in its place." ]] ||
    fail "the note without a document: '$(cat "$work/err")'"

# 40,000 lines in 640K: the view ends where memory did.
awk 'BEGIN { for (i = 1; i <= 40000; i++) printf "Line %d: a Unix line of a long document\n", i }' \
    > "$work/long.txt"
start "$work" --memory 640K long.txt
wait_for 20 row_starts 3 "│Line 1: " || fail "the long file's first line is not shown"
wait_for 10 pane_settled || fail "the view never settled"
tmx send-keys -t "$session" C-PgDn
scrolled_away() { ! row_starts 3 "│Line 1: "; }
wait_for 10 scrolled_away || fail "Ctrl+PgDn did not go to the end"
wait_for 10 pane_settled || fail "the view never settled at the end"
shown=$(pane_text | sed -n 's/^│Line \([0-9]*\):.*/\1/p' | tail -1)
tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "Line" "Esc"
note=$(cat "$work/err")
pattern='^docview: long\.txt did not fit in the PC.s 640K of memory: it showed the first ([0-9,]+) to ([0-9,]+) of its 40,000 lines\.'
[[ $note =~ $pattern ]] || fail "the note of a document cut short: '$note'"
least=${BASH_REMATCH[1]//,/}
most=${BASH_REMATCH[2]//,/}
((least <= shown && shown <= most)) || fail "the view ends at line $shown, the note says $least to $most"
((least > 1000 && most < 40000)) || fail "the counts are off: $least to $most"
suggestion='--memory SIZE gives the PC more, up to 1G; this file wants about --memory ([0-9]+[KM])\.$'
[[ $note =~ $suggestion ]] || fail "the note does not say what to do: '$note'"

# The memory it names holds the whole file.
start "$work" --memory "${BASH_REMATCH[1]}" long.txt
wait_for 20 row_starts 3 "│Line 1: " || fail "the long file's first line is not shown"
wait_for 10 pane_settled || fail "the view never settled"
tmx send-keys -t "$session" C-PgDn
wait_for 10 row_starts 23 "│Line 40000: " || fail "with the memory named, the last line is not shown"
tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "Line" "Esc"
[[ ! -s "$work/err" ]] || fail "a note for a document that fitted: $(cat "$work/err")"
echo PASS
