#!/usr/bin/env bash
# What the terminal matrix runs inside the terminal under test, as a user's shell would:
#   in_terminal.sh WORK NAME PROGRAM...
# It sets a colour theme over slots 0 to 7. Before the program and after it (stages NAME.0 and
# NAME.1) it reads the terminal's 16 palette slots, draws the marks the driver finds the text
# grid by and a strip of the shell's colours, says it is ready and waits until the driver has
# looked. The program runs in WORK/doc (where the
# driver put docview's document); its pid and exit code are left in WORK (NAME.pid, NAME.exit)
# so that the driver can end one that no longer takes input.
set -u
work=$1 name=$2
shift 2

# All 16 slots asked in one go, and a cursor position report behind them: the terminal answers in
# order, so once the report's R arrives every palette answer that will come has come. A slot
# that gets no answer is left out (tmux answers only for slots set in the pane).
read_palette() {
    local saved reply=""
    saved=$(stty -g </dev/tty)
    stty raw -echo </dev/tty
    for n in {0..15}; do printf '\e]4;%d;?\a' "$n"; done >/dev/tty
    printf '\e[6n' >/dev/tty
    IFS= read -r -s -d R -t 5 reply </dev/tty
    stty "$saved" </dev/tty
    grep -ao '4;[0-9]*;rgb:[0-9a-fA-F/]*' <<<"$reply" || true
}

# The grid's marks, magenta in direct colour, in the corner cells (1,1) and (80,24); on row 3 the
# 16 colours as backgrounds, two cells each, then default blanks; on row 5 "X" and full blocks in
# red (SGR 31), as a shell prints them. The cursor is hidden so that it covers nothing.
draw_marks() {
    printf '\e[0m\e[H\e[2J\e[?25l'
    printf '\e[1;1H\e[48;2;255;0;255m \e[24;80H \e[0m'
    printf '\e[3;1H'
    for n in 0 1 2 3 4 5 6 7; do printf '\e[4%dm  ' "$n"; done
    for n in 0 1 2 3 4 5 6 7; do printf '\e[10%dm  ' "$n"; done
    printf '\e[0m    \e[5;1H\e[31mXXXX████\e[0m  \e[10;1H'
}

stage() {
    read_palette >"$work/palette.$1"
    draw_marks
    echo ready >"$work/ready.$1"
    for _ in $(seq 1 1200); do
        [[ -e $work/taken.$1 ]] && break
        sleep 0.1
    done
    printf '\e[?25h\e[H\e[2J'
}

# A user's colour theme over slots 0 to 7, set as theme scripts set it (OSC 4), so that the
# palette read back tells slots a theme set (0 to 7) from the terminal's own (8 to 15). Not the
# bright slots: tmux 3.3a answers no question for slots 8 and up even once they are set, so a
# theme there can be neither read nor given back by any program.
theme=(1c1c1c c5483f 4fb34f c9a63b 3c64c8 a54fb0 3aa6a9 d6d6d6)
for n in {0..7}; do
    c=${theme[n]}
    printf '\e]4;%d;rgb:%s/%s/%s\a' "$n" "${c:0:2}" "${c:2:2}" "${c:4:2}"
done

stage "$name.0"
# The program in the foreground of this terminal, its pid kept: exec keeps the shell's pid.
(cd "$work/doc" && bash -c 'echo $$ >"$0"; exec "$@"' "$work/$name.pid" "$@")
echo $? >"$work/$name.exit"
stage "$name.1"
