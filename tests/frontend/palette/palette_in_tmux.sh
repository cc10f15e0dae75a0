#!/usr/bin/env bash
# docview gives tmux's palette back as it found it: the 16 slots read before and after a whole
# run, after SIGTERM in the first fade, and after --help, in a fresh pane (whose slots nobody
# set, so tmux answers for none) and in one whose theme set them all with OSC 4; the pane's
# title stays as it was, and --help says the same of the terminal on the first run and on
# later ones.
set -euo pipefail

docview=$(realpath "$1")
read_slots=$(realpath "$2")
source "$(dirname "$0")/../../support/tmux_session.sh"
printf 'One line\r\n' > "$work/CREWMRPH.DOC"

# A theme as palette scripts set one: every slot through OSC 4.
theme=""
for slot in $(seq 0 15); do
    theme+=$(printf '\\033]4;%d;#%02x%02x%02x\\007' "$slot" $((slot * 13)) $((200 - slot * 7)) $((slot * 5 + 40)))
done

# Runs COMMAND in a new pane (the theme first if asked), with the slots read before and
# after it into $work/before and $work/after, and the pane titled "kept" first (OSC 2).
panes=0
start_pane() {
    local themed=$1 command=$2
    rm -f "$work/before" "$work/after" "$work/exit" "$work/done"
    local set_theme=":"
    [[ $themed == themed ]] && set_theme="printf '$theme'"
    panes=$((panes + 1))
    session="pane$panes"
    tmx new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work' && printf '\\033]2;kept\\033\\\\' && $set_theme && '$read_slots' '$work/before' && $command; echo EXIT=\$? > '$work/exit'; '$read_slots' '$work/after'; touch '$work/done'; exec sleep 600"
}

slots_kept() {
    local what=$1
    wait_for 30 test -e "$work/done" || fail "$what: the run did not end"
    [[ -s "$work/before" && -s "$work/after" ]] || fail "$what: the slots were not read"
    diff "$work/before" "$work/after" >&2 || fail "$what: the palette changed"
    [[ $(tmx display -p -t "$session" '#{pane_title}') == kept ]] ||
        fail "$what: the pane's title became '$(tmx display -p -t "$session" '#{pane_title}')'"
}

docview_pid() { pgrep -P "$(tmx display -p -t "$session" '#{pane_pid}')" -x docview; }

for themed in fresh themed; do
    # A whole run: the view, Esc, the closing screen, a key.
    start_pane "$themed" "'$docview'"
    wait_for 20 pane_shows "One line" || fail "$themed: the view did not appear"
    wait_for 10 pane_settled || fail "$themed: the view never settled"
    tmx send-keys -t "$session" Escape
    expect_closing_screen_and_exit "One line" "$themed: Esc"
    slots_kept "$themed: a whole run"
    if [[ $themed == themed ]]; then
        # tmux 3.3a answers no question for slots 8 and up, set or not: only 0 to 7 can be read
        # and given back (8 to 15 are reset to tmux's own colours).
        grep -q '^1 rgb:0d0d/c1c1/2d2d$' "$work/after" || fail "the theme's slot 1: $(sed -n 2p "$work/after")"
        (($(grep -c ' rgb:' "$work/after") >= 8)) || fail "the theme was lost: $(cat "$work/after")"
    else
        [[ $(grep -c ' -$' "$work/after") == 16 ]] || fail "a fresh pane's slots were set: $(cat "$work/after")"
    fi

    # SIGTERM in the first fade, while the slots are changing.
    start_pane "$themed" "'$docview'"
    wait_for 10 docview_pid >/dev/null || fail "$themed: docview did not start"
    sleep 0.4
    kill -TERM "$(docview_pid)"
    slots_kept "$themed: SIGTERM in the fade"
    grep -q EXIT=143 "$work/exit" || fail "$themed: SIGTERM gave $(cat "$work/exit")"

    # --help asks the terminal when it writes to one, and leaves nothing.
    start_pane "$themed" "'$docview' --help; '$docview' --help"
    slots_kept "$themed: --help"
    said=$(tmx capture-pane -p -J -S -500 -t "$session" | grep -a 'This terminal, asked now')
    [[ $(wc -l <<< "$said") == 2 ]] || fail "$themed: --help said of the terminal: $said"
    [[ $(head -1 <<< "$said") == *"asked now: palette"* ]] ||
        fail "$themed: the first run found no palette: $said"
    [[ $(head -1 <<< "$said") == "$(tail -1 <<< "$said")" ]] ||
        fail "$themed: the second run found another terminal: $said"
done
echo "palette kept in tmux: a whole run, SIGTERM in the fade, --help; fresh and themed panes"
