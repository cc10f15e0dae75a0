#!/usr/bin/env bash
# docview's printouts in a real terminal (tmux, 80x25) where the target could do harm. The
# default LPT1.PRN that is a link (to a file of the user's, or to nothing) prints nowhere: F7
# does nothing, the link's target stays as it was and no file is made. The shown document is
# never printed into, whether it is LPT1.PRN itself or the --printer target. Two docviews
# printing into one LPT1.PRN at once leave whole printouts one after the other. A print command
# that stops reading ends docview with "Runtime error 152" and is itself ended; one that ends
# before it has read the printout ends docview with "Runtime error 160".
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

# 60 lines: two pages a printout.
document() { for i in $(seq 1 60); do printf 'Line %d of the printed document.\r\n' "$i"; done; }

# start NAME ARGS...: docview in the folder $work/NAME in a session of that name.
start() {
    local name=$1
    shift
    tmx new-session -d -s "$name" -x 80 -y 25 \
        "cd '$work/$name' && '$docview' $*; echo EXIT=\$? > '$work/$name.exit'; exec sleep 600"
}
shows() { tmx capture-pane -p -t "$1" | grep -qF "$2"; }
in_view() {
    wait_for 20 shows "$1" "$2" || { session=$1 fail "$1: the document view did not appear"; }
    local a b
    for ((i = 0; i < 40; i++)); do
        a=$(tmx capture-pane -p -e -t "$1")
        sleep 0.5
        b=$(tmx capture-pane -p -e -t "$1")
        [[ $a == "$b" ]] && return
    done
    session=$1 fail "$1: the view never settled"
}
# leave NAME: Esc, a key at the closing screen, exit code 0.
leave() {
    tmx send-keys -t "$1" Escape
    sleep 4
    tmx send-keys -t "$1" x
    wait_for 20 test -s "$work/$1.exit" || { session=$1 fail "$1: docview did not end"; }
    [[ $(cat "$work/$1.exit") == EXIT=0 ]] || { session=$1 fail "$1: $(cat "$work/$1.exit")"; }
}

# F7 must print nothing anywhere; the files named stay byte for byte.
expect_no_printout() {
    local name=$1
    shift
    local before=() file
    for file in "$@"; do before+=("$(sha1sum <"$file" 2>/dev/null || echo none)"); done
    tmx send-keys -t "$name" F7
    sleep 2
    local i=0
    for file in "$@"; do
        [[ $(sha1sum <"$file" 2>/dev/null || echo none) == "${before[i]}" ]] ||
            { session=$name fail "$name: F7 changed $file"; }
        i=$((i + 1))
    done
}

# The default target as a link to a file of the user's, and as a link to nothing.
mkdir "$work/link" "$work/dangling"
document >"$work/link/CREWMRPH.DOC"
document >"$work/dangling/CREWMRPH.DOC"
printf 'the user'\''s own\n' >"$work/bashrc"
ln -s "$work/bashrc" "$work/link/LPT1.PRN"
ln -s "$work/authorized_keys" "$work/dangling/LPT1.PRN"
start link
start dangling
in_view link "Line 1 of the printed"
in_view dangling "Line 1 of the printed"
expect_no_printout link "$work/bashrc"
expect_no_printout dangling
[[ ! -e $work/authorized_keys ]] || fail "F7 made the dangling link's target"
[[ -L $work/link/LPT1.PRN && -L $work/dangling/LPT1.PRN ]] || fail "a link was replaced"
leave link
leave dangling

# The shown document as the default target, and as the target named.
mkdir "$work/shown" "$work/named"
document >"$work/shown/LPT1.PRN"
document >"$work/named/NOTES.DOC"
start shown LPT1.PRN
start named --printer NOTES.DOC NOTES.DOC
in_view shown "Line 1 of the printed"
in_view named "Line 1 of the printed"
expect_no_printout shown "$work/shown/LPT1.PRN"
expect_no_printout named "$work/named/NOTES.DOC"
leave shown
leave named

# Two printouts at once into one LPT1.PRN, through two folders that are one.
mkdir "$work/one"
ln -s one "$work/two"
document >"$work/one/CREWMRPH.DOC"
start one
start two
in_view one "Line 1 of the printed"
in_view two "Line 1 of the printed"
# Both press F7 at once. A printer whose target another printout holds is busy, so the second
# F7 may find it not ready and do nothing; one that got past that waits for the first printout
# to end (five seconds after its last byte). Either way the printouts lie whole, one after the
# other; pressed again once the first has ended, the second docview prints too.
tmx send-keys -t one F7
tmx send-keys -t two F7
form_feeds() { [[ -f $work/one/LPT1.PRN ]] && tr -cd '\f' <"$work/one/LPT1.PRN" | wc -c || echo 0; }
pages_at_least() { (($(form_feeds) >= $1)); }
wait_for 20 pages_at_least 2 || fail "no printout arrived"
sleep 12
if (($(form_feeds) == 2)); then
    tmx send-keys -t two F7
    wait_for 20 pages_at_least 4 || fail "the second docview did not print: $(form_feeds) pages"
fi
sleep 1
pages=$(grep -a -o 'Page: *[0-9]*' "$work/one/LPT1.PRN" | tr -s ' ' | tr '\n' ',')
[[ $pages == "Page: 1,Page: 2,Page: 1,Page: 2," ]] || fail "the printouts interleaved: $pages"
lines=$(grep -a -o 'Line [0-9]* of' "$work/one/LPT1.PRN" | tr -d '\n')
whole=$(for i in $(seq 1 60); do printf 'Line %d of' "$i"; done)
[[ $lines == "$whole$whole" ]] || fail "the printouts' lines are not whole, one after the other"
leave one
leave two

# A command that takes nothing, with a document larger than a pipe holds: after ten seconds
# of a stalled printer, "Runtime error 152"; the command is ended with the printout.
mkdir "$work/stalled" "$work/closed"
for i in $(seq 1 3000); do printf 'Line %d of a long document.\r\n' "$i"; done >"$work/stalled/CREWMRPH.DOC"
cp "$work/stalled/CREWMRPH.DOC" "$work/closed/CREWMRPH.DOC"
start stalled "--printer '|echo \$\$ > ../stalled.pid; exec sleep 120'"
start closed "--printer '|exit 0'"
in_view stalled "Line 1 of a long"
in_view closed "Line 1 of a long"
tmx send-keys -t stalled F7
tmx send-keys -t closed F7
wait_for 30 test -s "$work/closed.exit" || { session=closed fail "a closed printer did not end docview"; }
[[ $(cat "$work/closed.exit") == EXIT=160 ]] || fail "closed printer: $(cat "$work/closed.exit")"
shows closed "Runtime error 160" || { session=closed fail "no Runtime error 160"; }
wait_for 30 test -s "$work/stalled.exit" || { session=stalled fail "a stalled printer did not end docview"; }
[[ $(cat "$work/stalled.exit") == EXIT=152 ]] || fail "stalled printer: $(cat "$work/stalled.exit")"
shows stalled "Runtime error 152" || { session=stalled fail "no Runtime error 152"; }
pid=$(cat "$work/stalled.pid")
state=$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null || echo gone)
[[ $state == gone || $state == Z ]] || fail "the stalled command runs on after docview ($state)"
echo "PASS"
