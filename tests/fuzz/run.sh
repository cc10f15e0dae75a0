#!/usr/bin/env bash
# Runs the libFuzzer fuzzers of a CREW_FUZZ build (make fuzz), each for its number of
# executions, FUZZ_JOBS at a time (2: one a core of a two-core machine), and prints what each
# did. A fuzzer starts from its committed corpus (tests/fuzz/NAME/corpus) and the inputs of the
# faults it found (NAME/crashes); what it adds and any input that fails it go into
# BUILD/fuzz-runs/NAME, not into the tree. With --merge nothing is fuzzed: of what the last
# runs added, the fewest inputs that reach as far go into the committed corpus (libFuzzer's
# -set_cover_merge=1).
#
# Usage: tests/fuzz/run.sh BUILD [--merge] [NAME...]
# Environment: FUZZ_JOBS (fuzzers at a time), FUZZ_SCALE (executions, in percent of each
# fuzzer's own count; 100 by default).
#
# Everything is in functions, called from the last line: bash reads a script as it runs it, and
# an edit to this file during the hour the fuzzers take must not change what runs.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)

# Each fuzzer: its executions, the longest input it makes (enough for what it decodes, and no
# more, since a run costs in proportion), and libFuzzer options of its own. The picture display
# and the printing run a whole program on the virtual PC each time, 300 to 900 a second: a
# million and two million of them take most of an hour each, where ten million would take five
# or six hours. The longest first, so that two cores finish together.
names=(picture_display document_printing document_loader load_image crunched_screen input_decoder)
declare -A runs=(
    [picture_display]=1000000 [document_printing]=2000000 [document_loader]=10000000
    [load_image]=10000000 [crunched_screen]=10000000 [input_decoder]=10000000)
declare -A longest=(
    [picture_display]=2048 [document_printing]=256 [document_loader]=8192
    [load_image]=1024 [crunched_screen]=4096 [input_decoder]=256)
# The packer's reading must take memory in proportion to the image, not to what its header
# claims.
declare -A options=([load_image]="-malloc_limit_mb=256")
# The input decoder's corpus would keep hundreds of inputs that differ only in how often a
# loop ran; for it, what each input reaches is what counts.
declare -A merging=([input_decoder]="-use_counters=0")

# The inputs of the last runs that reach what the committed corpus does not, added to it: its
# own inputs, named for what they hold, stay.
minimise() {
    local name=$1 before
    mkdir -p "$work/$name/corpus" "$here/$name/corpus"
    before=$(ls "$here/$name/corpus" | wc -l)
    if ! "$build/tests/fuzz/fuzz_$name" -set_cover_merge=1 -max_len="${longest[$name]}" \
        ${options[$name]:-} ${merging[$name]:-} "$here/$name/corpus" "$work/$name/corpus" \
        >"$work/$name/merge.log" 2>&1; then
        echo "run.sh: merging $name failed; see $work/$name/merge.log" >&2
        return 1
    fi
    echo "$name: $(($(ls "$here/$name/corpus" | wc -l) - before)) inputs added," \
        "$(ls "$here/$name/corpus" | wc -l) in all, $(du -sk "$here/$name/corpus" | cut -f1) KB"
}

fuzz() {
    local name=$1 dir=$work/$1 start end
    rm -rf "$dir"
    mkdir -p "$dir/corpus"
    local seeds=("$here/$name/corpus")
    [[ -d $here/$name/crashes ]] && seeds+=("$here/$name/crashes")
    start=$(date +%s)
    "$build/tests/fuzz/fuzz_$name" -runs=$((runs[$name] * scale / 100)) \
        -max_len="${longest[$name]}" -timeout=60 -detect_leaks=1 ${options[$name]:-} \
        -print_final_stats=1 \
        -artifact_prefix="$dir/" "$dir/corpus" "${seeds[@]}" >"$dir/log" 2>&1
    echo $? >"$dir/status"
    end=$(date +%s)
    echo $((end - start)) >"$dir/seconds"
}

report() {
    local status=0 name dir executions seconds found corpus
    printf '\n| %-17s | %12s | %8s | %8s | %7s | %6s |\n' \
        fuzzer executions time exec/s crashes corpus
    printf '|%s|%s|%s|%s|%s|%s|\n' \
        ------------------- -------------- ---------- ---------- --------- --------
    for name in "${selected[@]}"; do
        dir=$work/$name
        executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" |
            grep -o '[0-9]*$')
        seconds=$(cat "$dir/seconds")
        found=$(find "$dir" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' \
            -o -name 'oom-*' -o -name 'timeout-*' \) | wc -l)
        corpus=$(ls "$here/$name/corpus" | wc -l)
        if [[ $(cat "$dir/status") != 0 ]]; then
            status=1
            [[ $found == 0 ]] && found=failed
        fi
        printf '| %-17s | %12s | %7ss | %8s | %7s | %6s |\n' "$name" "${executions:-?}" \
            "$seconds" "$((${executions:-0} / (seconds > 0 ? seconds : 1)))" "$found" "$corpus"
    done
    return $status
}

main() {
    build=$(realpath "${1:?usage: run.sh BUILD [--merge] [NAME...]}")
    shift
    local merge=false
    if [[ ${1:-} == --merge ]]; then
        merge=true
        shift
    fi
    parallel=${FUZZ_JOBS:-2}
    scale=${FUZZ_SCALE:-100}
    work=$build/fuzz-runs
    selected=("${names[@]}")
    [[ $# -gt 0 ]] && selected=("$@")
    local name
    for name in "${selected[@]}"; do
        if [[ ! -x $build/tests/fuzz/fuzz_$name ]]; then
            echo "run.sh: no $build/tests/fuzz/fuzz_$name: build the target fuzzers of a" \
                "CREW_FUZZ build" >&2
            return 2
        fi
    done

    if $merge; then
        for name in "${selected[@]}"; do
            minimise "$name" || return 1
        done
        return 0
    fi

    local started finished status
    started=$(date +%s)
    for name in "${selected[@]}"; do
        while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do
            wait -n
        done
        echo "fuzzing $name ..."
        fuzz "$name" &
    done
    wait
    finished=$(date +%s)
    report
    status=$?
    echo
    echo "make fuzz: $(((finished - started) / 60)) min $(((finished - started) % 60)) s," \
        "$parallel fuzzers at a time"
    if [[ $status != 0 ]]; then
        echo "Failing inputs and logs: $work/NAME/ (crash-*, log); replay one with" \
            "$build/tests/fuzz/fuzz_NAME FILE"
    fi
    return $status
}

main "$@"; exit $?
