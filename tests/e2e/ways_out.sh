#!/usr/bin/env bash
# Every way out of docview and picshow gives the terminal back (tmux, 80x25): the normal end,
# run-time errors (a read error of the document, memory running out), every signal whose
# default action ends the process (named and real-time ones, crashes among them), the stop
# signals followed by a continue (the terminal given back while stopped, the view drawn anew
# and answering keys after; once through an interactive shell's job control and fg), the
# terminal closed under it, and resizes in the middle of a fade, a scroll and a printout. After each, the pane's modes are as in a fresh pane (mouse
# reporting, cursor, keypad, alternate screen, insert and origin mode), the shell's text comes
# in the default colours, the tty's settings and the file status flags the shell shares are as
# before, the exit code is the documented one (128+N for a signal: the program re-raises it),
# and nothing is left running. A printout a signal cut keeps every byte written before it: it
# is a prefix, byte for byte, of the printout a run that finished wrote.
#
# Every case runs in a tmux server of its own, a dozen at once, so the table costs a few times
# as long as its longest case.
set -euo pipefail

docview=$(realpath "$1")
picshow=$(realpath "$2")
small_memory=$(realpath "$3")
source "$(dirname "$0")/../support/tmux_session.sh"

# name                  program            document    action             exit code
cases=(
    "docview-esc           docview            long        print-leave        0"
    "docview-read-error    docview            unreadable  none               30"
    "docview-memory-start  small_memory:16000 short       none               203"
    "docview-memory-view   small_memory:35000 short       none               203"
    "docview-SIGTERM       docview            long        print-signal:TERM  143"
    "docview-SIGHUP        docview            long        print-signal:HUP   129"
    "docview-SIGINT        docview            long        print-signal:INT   130"
    "docview-SIGQUIT       docview            long        print-signal:QUIT  131"
    "docview-SIGSEGV       docview            long        print-signal:SEGV  139"
    "docview-SIGABRT       docview            long        print-signal:ABRT  134"
    "docview-SIGILL        docview            short       signal:ILL         132"
    "docview-SIGTRAP       docview            short       signal:TRAP        133"
    "docview-SIGBUS        docview            short       signal:BUS         135"
    "docview-SIGFPE        docview            short       signal:FPE         136"
    "docview-SIGUSR1       docview            short       signal:USR1        138"
    "docview-SIGUSR2       docview            short       signal:USR2        140"
    "docview-SIGPIPE       docview            short       signal:PIPE        141"
    "docview-SIGALRM       docview            short       signal:ALRM        142"
    "docview-SIGSTKFLT     docview            short       signal:STKFLT      144"
    "docview-SIGXCPU       docview            short       signal:XCPU        152"
    "docview-SIGXFSZ       docview            short       signal:XFSZ        153"
    "docview-SIGVTALRM     docview            short       signal:VTALRM      154"
    "docview-SIGPROF       docview            short       signal:PROF        155"
    "docview-SIGIO         docview            short       signal:IO          157"
    "docview-SIGPWR        docview            short       signal:PWR         158"
    "docview-SIGSYS        docview            short       signal:SYS         159"
    "docview-SIGRTMIN      docview            short       signal:RTMIN       162"
    "docview-SIGRTMAX      docview            short       signal:RTMAX       192"
    "docview-SIGTSTP       docview            long        stop:TSTP          0"
    "docview-SIGTTIN       docview            long        stop:TTIN          0"
    "docview-SIGTTOU       docview            long        stop:TTOU          0"
    "docview-stop-fg       docview            long        job-control        0"
    "docview-stopped-kill  docview            long        stopped-kill       143"
    "docview-server-killed docview            long        hangup:server      gone"
    "docview-pane-killed   docview            long        hangup:pane        gone"
    "docview-hup-ignored   docview            long        hangup-ignored     1"
    "docview-notice-hup    docview            short       hangup-notice      1"
    "docview-resize-fade   docview            short       resize-fade        0"
    "docview-resize-scroll docview            long        resize-scroll      0"
    "docview-resize-print  docview            long        resize-print       0"
    "picshow-key           picshow            none        key                0"
    "picshow-ega           picshow:ega        none        none               2"
    "picshow-SIGTERM       picshow            none        signal:TERM        143"
    "picshow-SIGHUP        picshow            none        signal:HUP         129"
    "picshow-SIGINT        picshow            none        signal:INT         130"
    "picshow-SIGQUIT       picshow            none        signal:QUIT        131"
    "picshow-SIGSEGV       picshow            none        signal:SEGV        139"
    "picshow-SIGABRT       picshow            none        signal:ABRT        134"
    "picshow-SIGILL        picshow            none        signal:ILL         132"
    "picshow-SIGTRAP       picshow            none        signal:TRAP        133"
    "picshow-SIGBUS        picshow            none        signal:BUS         135"
    "picshow-SIGFPE        picshow            none        signal:FPE         136"
    "picshow-SIGUSR1       picshow            none        signal:USR1        138"
    "picshow-SIGUSR2       picshow            none        signal:USR2        140"
    "picshow-SIGPIPE       picshow            none        signal:PIPE        141"
    "picshow-SIGALRM       picshow            none        signal:ALRM        142"
    "picshow-SIGSTKFLT     picshow            none        signal:STKFLT      144"
    "picshow-SIGXCPU       picshow            none        signal:XCPU        152"
    "picshow-SIGXFSZ       picshow            none        signal:XFSZ        153"
    "picshow-SIGVTALRM     picshow            none        signal:VTALRM      154"
    "picshow-SIGPROF       picshow            none        signal:PROF        155"
    "picshow-SIGIO         picshow            none        signal:IO          157"
    "picshow-SIGPWR        picshow            none        signal:PWR         158"
    "picshow-SIGSYS        picshow            none        signal:SYS         159"
    "picshow-SIGRTMIN      picshow            none        signal:RTMIN       162"
    "picshow-SIGRTMAX      picshow            none        signal:RTMAX       192"
    "picshow-SIGTSTP       picshow            none        stop:TSTP          0"
    "picshow-SIGTTIN       picshow            none        stop:TTIN          0"
    "picshow-SIGTTOU       picshow            none        stop:TTOU          0"
    "picshow-server-killed picshow            none        hangup:server      gone"
    "picshow-pane-killed   picshow            none        hangup:pane        gone"
    "picshow-hup-ignored   picshow            none        hangup-ignored     1"
    "picshow-resize        picshow            none        resize-picture     0"
)

# The documents: one of 60 lines, and one whose printout takes long enough to be cut.
for i in $(seq 1 60); do printf 'Line %d of the short document.\r\n' "$i"; done > "$work/short.doc"
awk 'BEGIN { for (i = 1; i <= 60000; i++)
    printf "Line %d of the long document, with words enough to fill a printed line.\r\n", i }' \
    > "$work/long.doc"

# The program in the pane, between records of the terminal's state before and after it; the
# exit code, written last, says that the records are there. A pane that is closed under the
# program is not held open afterwards.
cat > "$work/run.sh" << 'EOF'
ulimit -c 0
# A sanitizer's build hands a SIGSEGV (SIGBUS, SIGFPE) on to the sanitizer's report, which ends with its own exit
# code; without its handler the signal's default action ends the program, as in other builds.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_sigbus=0:handle_sigfpe=0
[[ $WAYS_OUT_IGNORE_HUP == 1 ]] && trap '' HUP
fd_flags() { awk '$1 == "flags:" { print $2 }' /proc/$$/fdinfo/0; }
stty -g > tty.before
fd_flags > flags.before
# Job control for the stop cases: the program in a process group of its own, as an interactive
# shell runs it, since a stop signal is discarded in the pane's own group (nothing outside the
# session could continue it). The job is a shell that waits for the program, so that a stop
# leaves the job running and the terminal the program's, for the test's SIGCONT, and the exit
# code is the program's. A shell with job control starts its jobs with SIGTTIN and SIGTTOU
# ignored; an interactive one does not.
if [[ $WAYS_OUT_JOBS == 1 ]]; then
    set -m
    bash -c 'env --default-signal=TTIN,TTOU "$@"; exit $?' job "$@"
else
    "$@"
fi
code=$?
stty -g > tty.after
fd_flags > flags.after
printf 'the shell again\n'
echo "$code" > exit
[[ $WAYS_OUT_HOLD == 1 ]] && exec sleep 600
EOF

modes='#{mouse_any_flag} #{mouse_button_flag} #{mouse_standard_flag} #{mouse_all_flag}'
modes+=' #{mouse_sgr_flag} #{mouse_utf8_flag} #{cursor_flag} #{keypad_flag}'
modes+=' #{keypad_cursor_flag} #{alternate_on} #{insert_flag} #{origin_flag} #{wrap_flag}'
# What a pane that ran nothing shows.
tmx new-session -d -s fresh -x 80 -y 25 "exec sleep 600"
fresh_modes=$(tmx display -p -t fresh "$modes")
tmx kill-server

pane_modes() { tmx display -p -t "$session" "$modes"; }
pane_pid() { tmx display -p -t "$session" '#{pane_pid}'; }
pane_tty() { tmx display -p -t "$session" '#{pane_tty}'; }
program_pid() {
    local p
    p=$(pgrep -P "$(pane_pid)" | head -1) || return 1
    # Under job control the program is the job's child.
    [[ $jobs == 1 ]] && { p=$(pgrep -P "$p" | head -1) || return 1; }
    echo "$p"
}
gone() { [[ ! -d /proc/$1 ]] || [[ $(awk '{ print $3 }' "/proc/$1/stat" 2> /dev/null) == Z ]]; }
printed_bytes() { stat -c %s LPT1.PRN 2> /dev/null || echo 0; }
in_view() { pane_shows "Line 1 of the" && [[ $(tmx display -p -t "$session" '#{mouse_any_flag}') == 1 ]]; }
picture_shown() { (($(pane_block_cells) > 1000)); }

# Starts the program of the case in its pane; sets pid.
start() {
    local program=$1 hold=$2 ignore_hup=$3 rows=$4 command
    case $program in
        docview) command="'$docview'" ;;
        picshow) command="'$picshow'" ;;
        picshow:*) command="'$picshow' --adapter ${program#picshow:}" ;;
        small_memory:*) command="'$small_memory' ${program#small_memory:}" ;;
    esac
    tmx new-session -d -s "$session" -x 80 -y "$rows" -c "$PWD" \
        "WAYS_OUT_HOLD=$hold WAYS_OUT_IGNORE_HUP=$ignore_hup WAYS_OUT_JOBS=$jobs exec bash '$work/run.sh' $command"
    started() { program_pid > /dev/null || test -s exit; }
    wait_for 10 started || fail "the program did not start"
    pid=$(program_pid || echo none)
}

# Starts docview as a user does: typed at an interactive shell, which runs it as a job of its
# own; sets pid.
start_at_prompt() {
    tmx new-session -d -s "$session" -x 80 -y 25 -c "$PWD" \
        "HISTFILE=/dev/null PS1='$ ' exec bash --norc --noprofile -i"
    wait_for 10 pane_shows '$' || fail "no prompt"
    tmx send-keys -t "$session" "stty -g > tty.before; $flags_of_input > flags.before; '$docview'" Enter
    started() { program_pid > /dev/null; }
    wait_for 10 started || fail "the program did not start"
    pid=$(program_pid || echo none)
}

# The file status flags of the shell's standard input, which it shares with the program.
flags_of_input="awk '\$1 == \"flags:\" { print \$2 }' /proc/\$\$/fdinfo/0"

# Typed at the prompt after the job that ends: as run.sh's records after the program.
after_job="code=\$?; stty -g > tty.after; $flags_of_input > flags.after; printf 'the shell again\\n'; echo \$code > exit"

stopped() { [[ $(awk '{ print $3 }' "/proc/$pid/stat" 2> /dev/null) == T ]]; }
# While the program is stopped the shell has the terminal as it had it before (an interactive
# shell's line editor sets the tty for itself meanwhile: there its modes alone are looked at).
given_back() {
    [[ $(pane_modes) == "$fresh_modes" ]] &&
        { [[ $1 == prompt ]] || [[ $(stty -g < "$(pane_tty)") == $(cat tty.before) ]]; }
}

# Stops the program with the signal and checks that the terminal went back to the shell.
stop_program() {
    kill -s "$1" "$pid"
    wait_for 10 stopped || fail "SIG$1 did not stop the program"
    wait_for 5 given_back "${2:-}" ||
        fail "stopped, the terminal is the program's: modes $(pane_modes), tty $(stty -g < "$(pane_tty)")"
}

# After a continue the program has the terminal again: the whole screen drawn anew (over what
# the shell wrote meanwhile), and keys answered.
check_continued() {
    case $1 in
        docview)
            wait_for 10 in_view || fail "continued, the view did not come back"
            tmx send-keys -t "$session" Down
            second_line_on_top() { [[ $(row 3) == "│Line 2 of the "* ]]; }
            wait_for 10 second_line_on_top || fail "continued, Down did not scroll: $(row 3)"
            ;;
        picshow)
            wait_for 10 picture_shown || fail "continued, the picture did not come back"
            ;;
    esac
    ! pane_shows "the shell meanwhile" || fail "continued, the screen was not drawn anew"
}

# Waits until the program can be met where it sets the terminal's modes: docview in the
# document view (mouse reporting on, the cursor hidden), picshow in its picture.
wait_for_program() {
    case $1 in
        docview) wait_for 20 in_view || fail "the document view did not come" ;;
        picshow) wait_for 10 picture_shown || fail "the picture did not come" ;;
    esac
}

# docview's key strokes from the document view to its end: Esc, the closing screen, a key.
leave_docview() {
    tmx send-keys -t "$session" Escape
    closing() { ! pane_text | grep -q '│Line ' && closing_screen_drawn; }
    wait_for 20 closing || fail "Esc did not lead to the closing screen"
    wait_for 20 pane_settled || fail "the closing screen never settled"
    tmx send-keys -t "$session" x
}

start_print() {
    tmx send-keys -t "$session" F7
    # At once, as soon as the printout has begun: the signal is to cut it.
    until [[ -s LPT1.PRN ]]; do :; done
}

print_all() {
    local size=-1
    tmx send-keys -t "$session" F7
    # Done once the printer has taken nothing for a while.
    while (($(printed_bytes) != size)) || ((size == 0)); do
        size=$(printed_bytes)
        sleep 0.3
    done
}

# The program is running; does the case's action.
act() {
    local action=$1 program=${2%%:*}
    case $action in
        none) ;;
        key)
            wait_for_program picshow
            tmx send-keys -t "$session" x
            ;;
        print-leave)
            wait_for_program docview
            print_all
            leave_docview
            ;;
        print-signal:*)
            wait_for_program docview
            start_print
            kill -s "${action#print-signal:}" "$pid"
            ;;
        signal:*)
            wait_for_program "$program"
            kill -s "${action#signal:}" "$pid"
            ;;
        stop:*)
            wait_for_program "$program"
            stop_program "${action#stop:}"
            printf '\e[H\e[2Jthe shell meanwhile' > "$(pane_tty)"
            kill -s CONT "$pid"
            check_continued "$program"
            if [[ $program == docview ]]; then leave_docview; else tmx send-keys -t "$session" x; fi
            ;;
        job-control)
            wait_for_program docview
            stop_program TSTP prompt
            wait_for 10 pane_shows Stopped || fail "the shell did not say that docview stopped"
            # Continued in the background (bg), it stops again at once, as a background job that
            # wants the terminal, and leaves the shell's screen alone.
            tmx send-keys -t "$session" "clear; bg" Enter
            wait_for 10 pane_shows "docview' &" || fail "the shell did not take bg"
            sleep 0.5
            stopped || fail "after bg docview runs on in the background"
            given_back prompt || fail "after bg docview took the terminal: modes $(pane_modes)"
            # The shell reads and echoes what is typed, its cooked terminal back.
            tmx send-keys -t "$session" "clear; echo the shell meanwhile" Enter
            wait_for 10 pane_shows "the shell meanwhile" || fail "the shell did not take keys"
            tmx send-keys -t "$session" "fg; $after_job" Enter
            wait_for 10 in_view || fail "after fg the view did not come back"
            # The shell's own echo of the command line is gone with the rest of its screen.
            pane_shows "the shell meanwhile" && fail "after fg the screen was not drawn anew"
            check_continued docview
            leave_docview
            ;;
        stopped-kill)
            # What the shell's kill %1 sends a stopped job.
            wait_for_program docview
            stop_program TSTP
            kill -s TERM "$pid"
            kill -s CONT "$pid"
            ;;
        hangup:server | hangup-ignored)
            wait_for_program "$program"
            tmx kill-server
            ;;
        hangup-notice)
            wait_for 10 pane_shows "docview needs a terminal of at least 80x25;" || fail "no size notice"
            tmx kill-server
            ;;
        hangup:pane)
            wait_for_program "$program"
            tmx kill-pane -t "$session"
            ;;
        resize-fade)
            # docview begins with a fade of a second and a half.
            sleep 0.4
            tmx resize-window -t "$session" -x 100 -y 30
            sleep 0.3
            tmx resize-window -t "$session" -x 80 -y 25
            wait_for_program docview
            leave_docview
            ;;
        resize-scroll)
            wait_for_program docview
            local i
            for ((i = 0; i < 30; i++)); do
                tmx send-keys -t "$session" Down
                sleep 0.05
                ((i % 10 == 5)) && tmx resize-window -t "$session" -x $((81 + i)) -y 26
            done
            tmx resize-window -t "$session" -x 80 -y 25
            # Every Down counted, none lost to a resize: line 31 at the top of the window.
            top_line() { [[ $(row 3) == "│Line 31 of the long document"* ]]; }
            wait_for 10 top_line || fail "after 30 Downs the window's top line is: $(row 3)"
            leave_docview
            ;;
        resize-print)
            wait_for_program docview
            start_print
            tmx resize-window -t "$session" -x 100 -y 30
            tmx resize-window -t "$session" -x 80 -y 25
            print_all_done() {
                local a b
                a=$(printed_bytes)
                sleep 0.3
                b=$(printed_bytes)
                ((a == b))
            }
            wait_for 20 print_all_done || fail "the printout did not end"
            leave_docview
            ;;
        resize-picture)
            wait_for_program picshow
            tmx resize-window -t "$session" -x 120 -y 40
            tmx resize-window -t "$session" -x 80 -y 25
            wait_for 10 picture_shown || fail "the picture did not come back after the resize"
            tmx send-keys -t "$session" x
            ;;
    esac
}

# The program has ended: the pane is as a fresh one, the shell's text in its default colours.
check_terminal() {
    [[ $(pane_modes) == "$fresh_modes" ]] || fail "modes: $(pane_modes), a fresh pane: $fresh_modes"
    cmp -s tty.before tty.after || fail "tty settings: $(cat tty.before) became $(cat tty.after)"
    cmp -s flags.before flags.after || fail "file status flags: $(cat flags.before) became $(cat flags.after)"
    # Only resets to the default colours may come before the shell's text.
    local line
    line=$(tmx capture-pane -p -e -t "$session" | grep -a 'the shell again' | tail -1)
    line=${line%%the shell again*}
    line=$(printf '%s' "$line" | sed -E $'s/\e\\[(0|39|49)?(;(0|39|49))*m//g')
    [[ $line != *$'\e'* ]] || fail "the shell's text comes with attributes: $(printf '%s' "$line" | cat -v)"
}

run_case() {
    local name=$1 program=$2 document=$3 action=$4 expected=$5
    mkdir "$work/$name"
    cd "$work/$name"
    tmux_socket="crew-$$-$name"
    trap 'tmx kill-server 2> /dev/null || true; rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$tmux_socket"' EXIT
    case $document in
        short | long) cp "$work/$document.doc" CREWMRPH.DOC ;;
        # Opens, and fails on the first read with EIO.
        unreadable) ln -s /proc/self/mem CREWMRPH.DOC ;;
    esac
    local hold=1 ignore_hup=0 rows=25
    [[ $action == hangup* ]] && hold=0
    [[ $action == hangup-ignored || $action == hangup-notice ]] && ignore_hup=1
    [[ $action == hangup-notice ]] && rows=24
    jobs=0
    [[ $action == stop* ]] && jobs=1
    if [[ $action == job-control ]]; then
        start_at_prompt
    else
        start "$program" $hold $ignore_hup $rows
    fi
    act "$action" "$program"
    if [[ $action == hangup* ]]; then
        # With SIGHUP ignored the shell in the pane outlives its terminal and tells the code.
        wait_for 10 gone "$pid" || { kill "$pid"; fail "the program still runs with its terminal gone"; }
        [[ $expected == gone ]] || { wait_for 10 test -s exit && [[ $(cat exit) == "$expected" ]]; } ||
            fail "exit code $(cat exit 2> /dev/null), not $expected"
        return 0
    fi
    wait_for 20 test -s exit || fail "the program did not end"
    [[ $(cat exit) == "$expected" ]] || fail "exit code $(cat exit), not $expected"
    gone "$pid" || fail "the program still runs"
    [[ -z $(pgrep -P "$(pane_pid)") ]] || fail "left running: $(pgrep -a -P "$(pane_pid)")"
    check_terminal
}

cleanup_cases() {
    local entry
    for entry in "${cases[@]}"; do
        tmux -L "crew-$$-${entry%% *}" kill-server 2> /dev/null || true
    done
    tmux_cleanup
}
trap cleanup_cases EXIT

source "$(dirname "$0")/../support/pane_picture.sh"
for entry in "${cases[@]}"; do
    read -r name program document action expected <<< "$entry"
    while (($(jobs -rp | wc -l) >= 12)); do wait -n || true; done
    (run_case "$name" "$program" "$document" "$action" "$expected") > "$work/$name.log" 2>&1 ||
        touch "$work/$name.failed" &
done
wait

# Printouts: a cut one is a prefix of the whole one, byte for byte, but for the time in the
# page headers.
untimed() { sed '/^Crewmrph\.Doc/ s/[0-9]/#/g' "$1"; }
whole="$work/docview-esc/LPT1.PRN"
whole_size=$(stat -c %s "$whole" 2> /dev/null || echo 0)

# Whether the case's printout is what it must be; says what it holds.
check_printout() {
    local action=$1 printout=$2 size
    size=$(stat -c %s "$printout" 2> /dev/null || echo 0)
    case $action in
        print-leave)
            echo "$size bytes, $(tr -cd '\f' < "$printout" | wc -c) pages"
            ((size > 0))
            ;;
        resize-print)
            echo "$size of $whole_size bytes"
            cmp -s <(untimed "$whole") <(untimed "$printout")
            ;;
        print-signal:*)
            echo "cut at $size of $whole_size bytes"
            ((size > 0 && size < whole_size)) &&
                cmp -s <(untimed "$whole" | head -c "$size") <(untimed "$printout")
            ;;
    esac
}

failed=0
for entry in "${cases[@]}"; do
    read -r name program document action expected <<< "$entry"
    status=PASS note=
    [[ -e "$work/$name.failed" ]] && status=FAIL
    if [[ $action == *print* ]]; then
        note=$(check_printout "$action" "$work/$name/LPT1.PRN") ||
            { status=FAIL; echo "FAIL: printout: $note" >> "$work/$name.log"; }
    fi
    printf '%-22s %s %s\n' "$name" "$status" "$note"
    if [[ $status == FAIL ]]; then
        failed=1
        cat "$work/$name.log"
    fi
done
((failed == 0)) || exit 1
echo "PASS"
