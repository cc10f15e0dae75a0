#!/usr/bin/env bash
# What `cmake --install` puts into a prefix works from there: the programs and their versions,
# the manual pages (which man renders without a warning), the shipped document, PICSHOW.EXE
# and DOCVIEW.EXE.
# The installed docview, run in the installed share folder, shows the shipped document, then
# its closing screen, and ends with 0 after Esc and a key; the install's manifest removes it
# all again.
set -euo pipefail

build=$(dirname "$(realpath "$1")")
source "$(dirname "$0")/../support/tmux_session.sh"

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" > "$work/install.log" ||
    fail "the install failed: $(cat "$work/install.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
for program in docview picshow picpack; do
    [[ -x $prefix/bin/$program ]] || fail "no $program in bin/"
    [[ $("$prefix/bin/$program" --version) == "$program $version" ]] ||
        fail "$program --version: $("$prefix/bin/$program" --version)"
    page=$prefix/share/man/man1/$program.1.gz
    [[ -s $page ]] || fail "no manual page for $program"
    warnings=$(zcat "$page" | groff -ww -man -Tutf8 2>&1 > /dev/null)
    [[ -z $warnings ]] || fail "$program.1: $warnings"
    zcat "$page" | groff -man -Tutf8 2> /dev/null | grep -q "crewview $version" ||
        fail "$program.1 does not name the version"
    # The page in the source tree reads whole too, as man -l shows it.
    source_page=$(dirname "$0")/../../man/$program.1
    shown=$(groff -ww -man -Tutf8 "$source_page" 2>&1)
    [[ $shown != *@* ]] || fail "man -l $source_page shows a placeholder: $(grep -m1 @ <<<"$shown")"
done
cmp -s "$prefix/share/docview/CREWMRPH.DOC" "$(dirname "$0")/../../doc/CREWMRPH.DOC" ||
    fail "the shipped document is not installed as it is"
[[ -s $prefix/share/picshow/PICSHOW.EXE ]] || fail "no PICSHOW.EXE"
[[ -s $prefix/share/docview/DOCVIEW.EXE ]] || fail "no DOCVIEW.EXE"

tmx new-session -d -s "$session" -x 80 -y 25 \
    "cd '$prefix/share/docview' && '$prefix/bin/docview' --printer /dev/null; echo EXIT=\$? > '$work/exit'; exec sleep 600"
row_starts() { [[ $(row "$1") == "$2"* ]]; }
wait_for 20 row_starts 1 "                    The MoRPHaXiS Doc Viewer - CREWMRPH.DOC" ||
    fail "the installed docview did not show the shipped document"
wait_for 10 pane_settled || fail "the view never settled"
tmx send-keys -t "$session" Escape
expect_closing_screen_and_exit "Doc Viewer" "Esc"

cmake -DMANIFEST="$build/install_manifest.txt" -P "$(dirname "$0")/../../packaging/uninstall.cmake" \
    > /dev/null
left=$(find "$prefix" -type f | head -5)
[[ -z $left ]] || fail "left after uninstall: $left"
echo PASS
