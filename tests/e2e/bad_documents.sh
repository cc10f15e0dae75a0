#!/usr/bin/env bash
# docview with a CREWMRPH.DOC that is no proper document: each case either shows what the
# loader makes of it (lines up to a CR, 255 characters of each, the text ending at a Ctrl+Z, as
# many lines as fit in memory) and ends normally after Ctrl+PgDn, Esc and a key, or ends with
# the run-time's error report. DOS opens only regular files as files: a fifo or a device under
# the name is refused with access denied (error 5), as an unreadable file is; a directory is
# no file, so docview goes to its closing screen as without a document. No case may hang.
# Each run's time to the view (fades included) and peak memory are printed.
#
# CREW_BIG_DOCUMENTS=1 adds a document of one line of 2 GB (in a scratch folder under
# ${TMPDIR:-/tmp}, removed afterwards): too slow and too big for every run of the tests.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"
chmod 755 "$work"  # for the case run as another user
# One session per case; this one keeps the server up in between.
tmx new-session -d -s keeper "exec sleep 3600"

exited() { test -s "$work/exit"; }
exit_code() { sed 's/EXIT=//' "$work/exit"; }
viewing() { [[ $(row 1) == *"Doc Viewer - CREWMRPH.DOC"* ]]; }

# Runs docview in a fresh folder holding what $2 made of CREWMRPH.DOC (under $3, a command
# prefix, if given) and checks the outcome $4: "view", "closing" or "error N".
run_case() {
    local name=$1 make=$2 prefix=$3 outcome=$4
    local dir="$work/$name"
    mkdir -m 755 "$dir"
    (cd "$dir" && eval "$make")
    rm -f "$work/exit" "$work/time"
    tmx kill-session -t "$session" 2>/dev/null || true
    session=$name
    local started=$EPOCHREALTIME
    tmx new-session -d -s "$session" -x 80 -y 25 \
        "cd '$dir' && /usr/bin/time -f %M -o '$work/time' $prefix '$docview';
         echo EXIT=\$? > '$work/exit'; exec sleep 600"
    case $outcome in
        view)
            wait_for 60 viewing || fail "$name: the document view did not appear"
            local shown=$EPOCHREALTIME
            tmx send-keys -t "$session" C-NPage
            sleep 0.3
            tmx send-keys -t "$session" Escape
            wait_for 20 closing_screen_drawn || fail "$name: no closing screen after Esc"
            wait_for 20 pane_settled || fail "$name: the closing screen never settled"
            tmx send-keys -t "$session" x
            wait_for 10 exited || fail "$name: docview did not end after the key"
            [[ $(exit_code) == 0 ]] || fail "$name: exit code $(exit_code)"
            ;;
        closing)
            wait_for 20 closing_screen_drawn || fail "$name: no closing screen"
            local shown=$EPOCHREALTIME
            ! viewing || fail "$name: a document view"
            wait_for 20 pane_settled || fail "$name: the closing screen never settled"
            tmx send-keys -t "$session" x
            wait_for 10 exited || fail "$name: docview did not end after the key"
            [[ $(exit_code) == 0 ]] || fail "$name: exit code $(exit_code)"
            ;;
        error*)
            local code=${outcome#error }
            wait_for 20 exited || fail "$name: docview did not end"
            local shown=$EPOCHREALTIME
            [[ $(exit_code) == "$code" ]] || fail "$name: exit code $(exit_code), not $code"
            pane_shows "Runtime error $code at " || fail "$name: no run-time error report"
            ;;
    esac
    wait_for 5 test -s "$work/time" || fail "$name: no peak memory"
    printf '%-22s %-9s %6.2f s to the view or end, peak %7d KB\n' "$name" "$outcome" \
        "$(bc <<<"$shown - $started")" "$(tail -1 "$work/time")"
    rm -rf "$dir"
}

# Appends lines for as long as docview runs, from before it starts.
growing() {
    printf 'first line\r\n' > CREWMRPH.DOC
    (while [[ ! -e ../exit ]]; do printf 'more\r\n' >> CREWMRPH.DOC; done) &
}

as_nobody=""
if [[ $(id -u) == 0 ]]; then
    as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
fi

run_case directory 'mkdir CREWMRPH.DOC' "" closing
run_case fifo 'mkfifo CREWMRPH.DOC' "" "error 5"
run_case link-to-zero 'ln -s /dev/zero CREWMRPH.DOC' "" "error 5"
run_case link-to-urandom 'ln -s /dev/urandom CREWMRPH.DOC' "" "error 5"
run_case unreadable 'echo secret > CREWMRPH.DOC; chmod 000 CREWMRPH.DOC' "$as_nobody" "error 5"
run_case growing growing "" view
run_case 5M-empty-lines "set +o pipefail; yes $'\r' | head -n 5000000 > CREWMRPH.DOC" "" view
run_case only-ctrl-z "printf '\x1a' > CREWMRPH.DOC" "" view
if [[ ${CREW_BIG_DOCUMENTS:-} == 1 ]]; then
    big=$(mktemp -d)
    trap 'rm -rf "$big"; tmux_cleanup' EXIT
    head -c 2G /dev/zero | tr '\0' 'x' > "$big/line"
    run_case 2GB-one-line "ln -s '$big/line' CREWMRPH.DOC" "" view
    rm -rf "$big"
fi
echo "PASS"
