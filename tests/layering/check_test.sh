#!/usr/bin/env bash
# The layering check finds each kind of breach: every case plants one in a scratch copy of the
# layered folders and expects the check to fail naming it; the clean copy passes.
# Usage: tests/layering/check_test.sh [SOURCE_ROOT]
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
check=$root/tests/layering/check.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fresh_copy() {
    rm -rf "$scratch/tree"
    mkdir -p "$scratch/tree"
    cp -r "$root"/{cpu,runtime,tui,viewer,picshow,frontend} "$scratch/tree/"
}

# case name | file the breach goes into | line planted at its end | what the report must say
cases=(
    "header outside the list|tui/text/string_utils.cpp|#include <cstdio>|includes <cstdio>"
    "C form of an allowed header|viewer/fades.cpp|#include <string.h>|includes <string.h>"
    "freestanding header outside picshow|tui/look/display_info.cpp|#include <stdint.h>|includes <stdint.h>"
    "container header|viewer/fades.cpp|#include <vector>|includes <vector>"
    "time header|tui/text/date_time.cpp|#include <chrono>|includes <chrono>"
    "unqualified C library call|viewer/fades.cpp|void hello() { puts(\"x\"); }|calls puts"
    "POSIX call through ::|tui/screen/screen.cpp|void hello() { ::write(1, \"x\", 1); }|calls write"
    "C library call through std::|picshow/display.cpp|const char* home() { return std::getenv(\"HOME\"); }|calls getenv"
    "process exit|tui/list/string_list.cpp|void leave() { exit(1); }|calls exit"
    "allocation by the C library|viewer/fades.cpp|void* grab() { return malloc(4); }|malloc"
    "machine header|tui/window/window.cpp|#include \"machine/core/machine.h\"|includes \"machine/core/machine.h\""
    "front-end header|viewer/fades.cpp|#include \"frontend/renderer.h\"|includes \"frontend/renderer.h\""
    "run-time file past the door|runtime/console.cpp|#include \"machine/core/machine.h\"|reaches the machine"
    "front end past the panel|frontend/renderer.cpp|#include \"machine/video/palette.h\"|through its front panel"
    "leaf that includes|cpu/registers.h|#include <cstdint>|is a leaf"
    "exception|viewer/fades.cpp|void fail() { throw 1; }|uses 'throw'"
    "run-time type information|tui/screen/screen.cpp|int kind(int* p) { return typeid(p) == typeid(p); }|uses 'typeid'"
    "standard string|viewer/fades.cpp|std::string name;|uses 'std::string"
    "operator new|tui/list/string_list.cpp|int* make() { return new int; }|uses 'new int'"
    "operator delete|tui/list/string_list.cpp|void drop(int* cell) { delete cell; }|uses 'delete cell'"
)

fresh_copy
if ! out=$(bash "$check" "$scratch/tree"); then
    echo "FAIL: the clean copy fails the check:"
    echo "$out"
    failures=$((failures + 1))
fi

for entry in "${cases[@]}"; do
    IFS='|' read -r name file line expected <<<"$entry"
    fresh_copy
    [[ -f $scratch/tree/$file ]] || { echo "FAIL: $name: no $file to plant in"; failures=$((failures + 1)); continue; }
    printf '\n%s\n' "$line" >>"$scratch/tree/$file"
    out=$(bash "$check" "$scratch/tree")
    code=$?
    if [[ $code == 0 ]] || ! grep -F "$file" <<<"$out" | grep -Fq "$expected"; then
        echo "FAIL: $name: exit code $code, expected a report on $file with '$expected'; got:"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $name"
    fi
done

# A function of the code's own that shares its name with the C library's is the code's call.
fresh_copy
printf '\n%s\n' 'namespace tui { void remove(int); void wipe() { remove(1); } }' \
    >>"$scratch/tree/tui/list/string_list.cpp"
if ! out=$(bash "$check" "$scratch/tree"); then
    echo "FAIL: a function of the code's own named like the C library's is taken for it:"
    echo "$out"
    failures=$((failures + 1))
fi

[[ $failures == 0 ]] && echo "PASS"
exit $((failures != 0))
