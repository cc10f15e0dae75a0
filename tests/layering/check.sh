#!/usr/bin/env bash
# The rules of the layers that the compiler cannot see, checked over the source tree:
# - in the run-time, only its door (runtime/machine_door.cpp) knows the machine;
# - the register record's folder (cpu/) is a leaf: it includes <stdint.h> and nothing else;
# - the front end sees the machine through its front panel alone: of the machine's headers it
#   includes only the panel's, the host interface's and the configuration's;
# - the toolkit and the programs include nothing of the machine, the front end, the hosts or
#   the programs' mains (the build refuses that too; this names the rule);
# - the toolkit and the programs include only the standard headers allowed below, which
#   neither allocate, stream, throw nor look at types at run time, use no exceptions or RTTI,
#   and call no function of the C library or POSIX but the memory and string functions of
#   <cstring>: they reach the PC through the run-time alone, so that another run-time can
#   carry them to real DOS.
# Usage: tests/layering/check.sh [SOURCE_ROOT]
set -uo pipefail
root=$(realpath "${1:-$(dirname "$0")/../..}")
cd "$root" || exit 2
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fault() {
    echo "FAIL: $*"
    status=1
}

allowed_headers="cstdint algorithm string_view array cstring utility cstddef new"
# The display code builds freestanding for real DOS, where only the C form is at hand.
allowed_picshow_headers="stdint.h"
# The C library's functions that a DOS run-time carries as they are: they touch only the
# memory they are given.
allowed_c_functions="memchr memcmp memcpy memmove memset strchr strcmp strlen strncmp strrchr"
# The language features and standard types that the run-time of a DOS program does not carry.
forbidden_words='throw|try|catch|dynamic_cast|typeid|std::string|std::vector|std::map|std::function|std::unique_ptr|std::shared_ptr|malloc|new [A-Za-z_][A-Za-z0-9_:<>]*|delete [A-Za-z_(*[][^;]*'

# Every function the C library exports (POSIX's calls among them), read from the library.
libc=$(gcc -print-file-name=libc.so.6)
nm -D --defined-only "$libc" | awk '$2 ~ /^[TWi]$/ { sub(/@.*/, "", $3); print $3 }' |
    sort -u | grep -Fvx -f <(tr ' ' '\n' <<<"$allowed_c_functions") >"$work/c_functions"
[[ -s $work/c_functions ]] || { echo "cannot read the C library's functions from $libc"; exit 2; }

# The run-time's one door.
for file in $(grep -rl '#include "machine/' runtime); do
    [[ $file == runtime/machine_door.cpp ]] || fault "$file reaches the machine; only runtime/machine_door.cpp may"
done

# The hosts' one door into the machine.
while IFS=: read -r file include; do
    fault "$file includes ${include#\#include }; the front end sees the machine through its front panel"
done < <(grep -rHoE '#include "machine/[^"]*"' frontend 2>/dev/null |
    grep -vE '"machine/core/(front_panel|host|config)\.h"$')

# The register record's leaf.
while IFS=: read -r file line; do
    fault "$file is a leaf but has $line"
done < <(grep -rHE '#\s*include' cpu 2>/dev/null | grep -v ':#include <stdint.h>$')

mapfile -t program_code < <(find tui viewer picshow -name '*.h' -o -name '*.cpp' 2>/dev/null | sort)
[[ ${#program_code[@]} -gt 0 ]] || { echo "no program code under $root"; exit 2; }

while IFS=: read -r file include; do
    fault "$file includes ${include#\#include }"
done < <(grep -HoE '#include "(machine|frontend|headless|app)/[^"]*"' "${program_code[@]}")

while read -r file header; do
    fault "$file includes <$header>, which is not among the standard headers allowed here"
done < <(grep -HoE '#include\s*<[^>]+>' "${program_code[@]}" | sed -E 's/^([^:]*):.*<(.*)>$/\1 \2/' |
    awk -v common="$allowed_headers" -v picshow="$allowed_picshow_headers" '
        BEGIN { n = split(common, a, " "); for (i = 1; i <= n; i++) ok[a[i]] = 1
                n = split(picshow, a, " "); for (i = 1; i <= n; i++) okPicshow[a[i]] = 1 }
        !($2 in ok) && !($1 ~ /^picshow\// && $2 in okPicshow)')

# The code without its comments and string literals, file by file.
for file in "${program_code[@]}"; do
    mkdir -p "$work/code/$(dirname "$file")"
    sed -e 's:"\([^"\\]\|\\.\)*":"":g' -e 's://.*$::' "$file" >"$work/code/$file"
done
cd "$work/code" || exit 2

while IFS=: read -r file word; do
    word=$(sed -E 's/^[^A-Za-z_]//; s/[^A-Za-z_]$//' <<<"$word")
    fault "$file uses '$word'"
done < <(grep -HoE "(^|[^A-Za-z_])($forbidden_words)([^A-Za-z_]|$)" "${program_code[@]}" | sort -u)

# Names the program code declares itself (functions, members, parameters, lambdas): an
# unqualified call of one of them is the code's own, whatever the C library calls a function.
grep -hoE '([A-Za-z0-9_]+|[>*&])\s+[*&]?[a-z_][A-Za-z0-9_]*\s*[(=,;){]' "${program_code[@]}" |
    grep -vE '^(return|else|case|not|and|or|new|delete|sizeof|co_return|goto)\s' |
    sed -E 's/^([A-Za-z0-9_]+|[>*&])\s+[*&]?//; s/\s*[(=,;){]$//' | sort -u >"$work/own_names"

# Calls of the C library or POSIX: through std:: or ::, or unqualified where the code declares
# no function of that name itself.
while read -r file name; do
    fault "$file calls $name of the C library or POSIX"
done < <(grep -HoE '(^|[^A-Za-z0-9_.>:])(std::|::)?[a-z_][A-Za-z0-9_]*\s*\(' "${program_code[@]}" |
    sed -E 's/^([^:]*):[^A-Za-z_:]?/\1 /; s/\s*\($//' | sort -u |
    awk 'FILENAME == ARGV[1] { c[$1] = 1; next }
         FILENAME == ARGV[2] { own[$1] = 1; next }
         { name = $2; qualified = sub(/^(std)?::/, "", name)
           if (name in c && (qualified || !(name in own))) print $1, name }' \
        "$work/c_functions" "$work/own_names" -)

[[ $status == 0 ]] && echo "PASS"
exit $status
