#!/usr/bin/env bash
# docview and picshow are full-screen programs: with standard input or output redirected (a
# file, /dev/null, a pipe) they refuse at once, with the reason on stderr and exit code 2,
# before touching anything: nothing written to the redirected output, the terminal's settings
# and modes as the shell had them, no key waited for. --help and --version answer anywhere.
# Each case runs in a tmux pane, so that the side that is not redirected is a terminal.
set -euo pipefail

docview=$(realpath "$1")
picshow=$(realpath "$2")
source "$(dirname "$0")/../support/tmux_session.sh"

reason="is a full-screen program, to be run in a terminal without redirection"
# name               redirection                       code  on stderr
cases=(
    "output-file     > out                             2     standard output is not a terminal"
    "output-pipe     | cat > out                       2     standard output is not a terminal"
    "input-null      < /dev/null                       2     standard input is not a terminal"
    "input-pipe      < <(sleep 5)                      2     standard input is not a terminal"
    "both            < /dev/null > out                 2     standard input and output are not terminals"
    "help            --help < /dev/null > out          0     -"
    "version         --version < /dev/null | cat > out 0     -"
)

tmx new-session -d -s "$session" -x 80 -y 25 "exec sleep 600"
modes='#{mouse_any_flag} #{cursor_flag} #{keypad_flag} #{alternate_on} #{insert_flag}'
fresh_modes=$(tmx display -p -t "$session" "$modes")

for program in docview picshow; do
    for entry in "${cases[@]}"; do
        read -r name rest <<< "$entry"
        redirection=$(sed -E 's/ +[0-9] +.*$//' <<< "$rest")
        code=$(sed -E 's/^.* ([0-9]) +.*$/\1/' <<< "$rest")
        message=$(sed -E 's/^.* [0-9] +//' <<< "$rest")
        what="$program $name"
        rm -f "$work"/{exit,out,err,stty.before,stty.after}
        tmx respawn-pane -k -t "$session" "cd '$work' && stty -g > stty.before; clear;
            '${!program}' 2> err $redirection; echo \${PIPESTATUS[0]} > exit; stty -g > stty.after;
            exec sleep 600"
        wait_for 10 test -s "$work/exit" || fail "$what: did not end (waiting for a key?)"
        [[ $(cat "$work/exit") == "$code" ]] || fail "$what: exit code $(cat "$work/exit"), not $code"
        cmp -s "$work/stty.before" "$work/stty.after" || fail "$what: the terminal's settings changed"
        [[ $(tmx display -p -t "$session" "$modes") == "$fresh_modes" ]] || fail "$what: the pane's modes changed"
        if [[ $message == - ]]; then
            [[ -s "$work/out" && ! -s "$work/err" ]] || fail "$what: no answer on stdout, or one on stderr"
            continue
        fi
        [[ $(cat "$work/err") == "$program: $message; it $reason" ]] ||
            fail "$what: said '$(cat "$work/err")'"
        [[ ! -s "$work/out" ]] || fail "$what: wrote $(wc -c < "$work/out") bytes into the redirection"
        # Nothing reached the terminal either: the pane is as clear left it.
        [[ -z $(tmx capture-pane -p -t "$session" | tr -d ' \n') ]] || fail "$what: wrote to the terminal"
    done
done
echo PASS
