#!/usr/bin/env bash
# docview's host options in a real terminal (tmux): --help and --version answer on stdout and
# end with 0; a refused command line says why and shows the usage on stderr, ends with 2 and
# leaves the terminal exactly as the shell had it.
set -euo pipefail

docview=$(realpath "$1")
source "$(dirname "$0")/../support/tmux_session.sh"

# Runs docview with these arguments in the pane; notes its exit code, what it wrote to stdout
# and stderr, and the terminal's modes before and after.
run_in_pane() {
    rm -f "$work"/{exit,out,err,stty.before,stty.after}
    tmx respawn-pane -k -t "$session" "cd '$work' && stty -a > stty.before;
        '$docview' $* > out 2> err; echo EXIT=\$? > exit; stty -a > stty.after; exec sleep 600"
    wait_for 10 test -s "$work/exit" || fail "docview $* did not end"
}

tmx new-session -d -s "$session" -x 80 -y 25 "exec sleep 600"

run_in_pane --help
[[ $(cat "$work/exit") == "EXIT=0" ]] || fail "--help: $(cat "$work/exit")"
grep -q '^Usage: docview \[options\]' "$work/out" || fail "--help: no usage on stdout"
[[ ! -s "$work/err" ]] || fail "--help wrote to stderr: $(cat "$work/err")"

# The version is the project's, as the build keeps it.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$(dirname "$docview")/CMakeCache.txt")
run_in_pane --version
[[ $(cat "$work/exit") == "EXIT=0" && $(cat "$work/out") == "docview $version" ]] ||
    fail "--version: $(cat "$work/exit") '$(cat "$work/out")'"

for refused in "--adapter xga" "--adapter=mda --rows=43" "--colour" "--mouse"; do
    run_in_pane "$refused"
    [[ $(cat "$work/exit") == "EXIT=2" ]] || fail "$refused: $(cat "$work/exit")"
    [[ ! -s "$work/out" ]] || fail "$refused: docview wrote to the terminal: $(cat -v "$work/out")"
    grep -q '^docview: ' "$work/err" || fail "$refused: no reason on stderr: $(cat "$work/err")"
    grep -q '^Usage: docview \[options\]' "$work/err" || fail "$refused: no usage on stderr"
    cmp -s "$work/stty.before" "$work/stty.after" || fail "$refused: the terminal's modes changed"
done

echo "PASS"
