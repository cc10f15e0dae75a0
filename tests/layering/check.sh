#!/usr/bin/env bash
# The rules of the layers that the compiler cannot see, checked over the source tree:
# - in the run-time, only its door (runtime/machine_door.cpp) knows the machine;
# - the toolkit and the programs include nothing of the machine, the front end, the hosts or
#   the programs' mains (the build refuses that too; this names the rule);
# - the toolkit and the programs use fixed-width integers, the short string and the run-time
#   heap: no allocating standard containers, streams, exceptions or RTTI, so that another
#   run-time can carry them to real DOS.
# Usage: tests/layering/check.sh [SOURCE_ROOT]
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
cd "$root" || exit 2
status=0

fault() {
    echo "FAIL: $*"
    status=1
}

program_code=$(find tui viewer picshow -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)

# The run-time's one door.
while IFS=: read -r file _; do
    [[ $file == runtime/machine_door.cpp ]] || fault "$file reaches the machine; only runtime/machine_door.cpp may"
done < <(grep -rln '#include "machine/' runtime | sed 's/$/:/')

for file in $program_code; do
    if grep -Eq '#include "(machine|frontend|headless|app)/' "$file"; then
        fault "$file includes $(grep -Eo '#include "(machine|frontend|headless|app)/[^"]*"' "$file" | head -1)"
    fi
    # Standard headers that allocate, stream, throw or look at types at run time.
    forbidden='<(vector|string|map|set|unordered_map|unordered_set|list|deque|queue|stack|memory|functional|iostream|istream|ostream|sstream|fstream|stdexcept|exception|typeinfo|any|regex|thread|mutex)>'
    if grep -Eq "#include $forbidden" "$file"; then
        fault "$file includes $(grep -Eo "#include $forbidden" "$file" | head -1)"
    fi
    # Comments aside, the language features the run-time of a DOS program does not carry.
    code=$(sed -e 's://.*$::' "$file")
    for word in 'throw' 'try' 'catch' 'dynamic_cast' 'typeid' 'std::string\b' 'std::vector' 'std::map' \
        'std::function' 'std::unique_ptr' 'std::shared_ptr' 'malloc' 'new [A-Za-z]' 'delete '; do
        if grep -Eq "(^|[^A-Za-z_])$word([^A-Za-z_]|$)" <<<"$code"; then
            fault "$file uses '$word'"
        fi
    done
done

[[ $status == 0 ]] && echo "PASS"
exit $status
