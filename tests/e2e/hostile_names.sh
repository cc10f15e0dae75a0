#!/usr/bin/env bash
# docview with names and limits that could fool it. A FILE whose full path is PATH_MAX bytes or
# more (a short name in a deep folder) is refused with 2, as DOS could not open it; a name with
# an escape sequence is written back escaped; "--" lets a FILE start with "-" (shown in tmux,
# Esc and a key end it with 0); with too few file descriptors (ulimit -n 4) docview says so and
# ends with 1 instead of waiting behind its size notice for ever. Every refusal leaves the
# terminal untouched: nothing on stdout.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

# expect_refused CODE MESSAGE COMMAND...: the command ends with CODE, writes only MESSAGE to
# stderr and nothing to stdout.
expect_refused() {
    local code=$1 message=$2 status=0
    shift 2
    "$@" >"$work/out" 2>"$work/err" || status=$?
    [[ $status == "$code" ]] || fail "$*: exit code $status, not $code ($(cat -v "$work/err"))"
    [[ ! -s $work/out ]] || fail "$*: wrote to stdout: $(cat -v "$work/out")"
    [[ $(cat "$work/err") == "$message" ]] || fail "$*: said '$(cat -v "$work/err")'"
}

# A deep folder: 21 names of 200 bytes, below the scratch folder.
part=$(printf 'd%.0s' $(seq 200))
(
    cd "$work"
    for i in $(seq 21); do mkdir "$part" && cd "$part"; done
    printf 'Deep.\r\n' >DEEP.DOC
    length=$(($(pwd | wc -c) - 1 + 9))
    expect_refused 2 "docview: cannot show DEEP.DOC: its full path is $length bytes long, longer than the system takes (4096)" \
        "$docview" DEEP.DOC
)

expect_refused 2 'docview: cannot show \x1b]0;owned\x07.doc: No such file or directory' \
    "$docview" $'\e]0;owned\a.doc'
status=0
"$docview" a.doc $'\e[2J' >"$work/out" 2>"$work/err" || status=$?
[[ $status == 2 && ! -s $work/out ]] || fail "a second FILE: exit code $status"
[[ $(head -n 1 "$work/err") == "docview: unexpected argument '\\x1b[2J'" ]] ||
    fail "a second FILE: said '$(head -n 1 "$work/err" | cat -v)'"

# In a terminal of its own, with only the standard three descriptors open, whatever the test's
# runner left open, and four allowed.
cat >"$work/few.sh" <<EOF_FEW
for fd in \$(ls /proc/\$\$/fd); do ((fd > 2)) && eval "exec \$fd>&-"; done
exec 2>'$work/err'
(ulimit -n 4 && exec '$docview')
echo EXIT=\$? >'$work/exit'
EOF_FEW
tmx new-session -d -s few -x 80 -y 25 "bash '$work/few.sh'; exec sleep 600"
wait_for 10 test -s "$work/exit" || { session=few fail "ulimit -n 4: docview did not end"; }
[[ $(cat "$work/exit") == EXIT=1 ]] || fail "ulimit -n 4: $(cat "$work/exit")"
# The first line only: with one descriptor free, the undefined-behaviour sanitizer's run-time
# cannot read what it needs for its type checks at exit and reports one it could not make.
[[ $(head -n 1 "$work/err") == "docview: cannot run: only 1 more file descriptors can be opened (ulimit -n is 4); it needs 16" ]] ||
    fail "ulimit -n 4: said '$(cat -v "$work/err")'"
rm -f "$work/exit"

printf 'A document whose name starts with a dash.\r\n' >"$work/-dash.doc"
tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && '$docview' -- -dash.doc; echo EXIT=\$? > '$work/exit'; exec sleep 600"
wait_for 20 pane_shows "A document whose name starts with a dash." || fail "-- -dash.doc is not shown"
wait_for 10 pane_settled || fail "the view never settled"
tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "starts with a dash" "Esc"
echo PASS
