#!/usr/bin/env bash
# Fuzzes the parsers a user's files and peers reach: each libFuzzer target of tests/fuzz runs
# for FUZZ_SECONDS (60 by default), FUZZ_JOBS targets at a time (1 by default), starting from
# the seed files in tests/fuzz/fixtures/<target>. Inputs it finds stay in
# build-fuzz/corpus/<target>; inputs it stopped at (crash, time-out, out of memory) land in
# build-fuzz/crashes/<target>/ and the run goes on.
#
# Then every kept input is replayed under a time limit (FUZZ_REPLAY_SECONDS per input, 30 by
# default): the seeds and the corpus in one run per target, each stop alone. A stop is told
# apart by its replay:
#   - a crash whose first frame outside the sanitizer, libFuzzer and the C library lies in our
#     sources, or in a library other than freexl (which only the workbook reader program
#     runs): our fault;
#   - a crash inside freexl: listed, since that program contains it;
#   - a hang, an out-of-memory stop, a crash that does not come back, or any other end:
#     unexplained.
# The script fails when any input is our fault or unexplained.
# Usage: bench/fuzz.sh [target...]      e.g. FUZZ_SECONDS=120 bench/fuzz.sh xls_fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-60}
replay_seconds=${FUZZ_REPLAY_SECONDS:-30}
jobs=${FUZZ_JOBS:-1}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

[ -f "$build/build.ninja" ] ||
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCORVIMO_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "${JOBS:-3}" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1:suppressions=$root/cmake/asan.supp
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$root/cmake/ubsan.supp
export QT_QPA_PLATFORM=offscreen
limits=(-rss_limit_mb=2560 -max_len=262144)

fuzz() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/crashes/$t"
    "$build/fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=20 "${limits[@]}" \
        -artifact_prefix="$build/crashes/$t/" "$build/corpus/$t" \
        "$root/tests/fuzz/fixtures/${t%_fuzz}" >"$build/crashes/$t.log" 2>&1 || true
}
export -f fuzz
export build root seconds
export limits_text="${limits[*]}"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'limits=($limits_text); fuzz {}'

# A frame of the C library, by its module or, with its debug symbols, by its source path
# (relative to glibc's own tree, as in ./string/../sysdeps/x86_64/multiarch/memmove-vec-...S).
glibc='(libc|libm|libpthread)\.so|ld-linux|/sysdeps/| \./[a-z_]+/[^ ]*:[0-9]+'

# Replays one input alone and prints what it is: "ours: FRAME", "contained: LIBRARY" or
# "unexplained: WHY".
explain() {
    local t=$1 input=$2 log rc=0
    timeout -k 10 $((replay_seconds + 60)) "$build/fuzz/$t" -timeout="$replay_seconds" \
        "${limits[@]}" "$input" >"$build/replay.out" 2>&1 || rc=$?
    log=$(grep -vE '^(Running|Executed|INFO):' "$build/replay.out" | head -c 200000 || true)
    if [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] || grep -q 'ERROR: libFuzzer: timeout' <<<"$log"; then
        echo "unexplained: a hang (over $replay_seconds s)"
    elif grep -qE 'out-of-memory|malloc\(.*\) exceeds' <<<"$log"; then
        echo "unexplained: out of memory"
    elif grep -qE 'ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer: deadly signal)|runtime error:' <<<"$log"; then
        local frame
        frame=$(grep -E '^ +#[0-9]+ ' <<<"$log" |
            grep -vE 'interceptor|compiler-rt|libclang_rt|sanitizer|fuzzer::' |
            grep -vE "$glibc" |
            head -n 1 || true)
        if [ -z "$frame" ]; then
            echo "unexplained: a crash without a frame"
        elif [[ $frame != *"$root/"* && $frame == *libfreexl* ]]; then
            echo "contained: libfreexl"
        else
            echo "ours: ${frame#"${frame%%[![:space:]]*}"}"
        fi
    elif [ "$rc" -eq 0 ] && ! grep -q 'ERROR:' <<<"$log"; then
        echo "unexplained: does not come back when replayed"
    else
        echo "unexplained: ended without a report ($(grep -m1 -E 'ERROR|==[0-9]+==' <<<"$log" || echo "exit $rc"))"
    fi
}

failed=0
for t in "${targets[@]}"; do
    runs=$(grep -oE '#[0-9]+: cov' "$build/crashes/$t.log" | tail -n 1 | tr -dc 0-9)
    stops=0 ours=0 unexplained=0
    verdicts=()
    for input in "$build/crashes/$t"/*; do
        [ -f "$input" ] || continue
        stops=$((stops + 1))
        verdicts+=("$(basename "$input"): $(explain "$t" "$input")")
    done
    # Every seed and corpus input once; a stop there ends the replay at that input.
    replay=$build/replay/$t
    rm -rf "$replay" && mkdir -p "$replay"
    kept=$(find "$build/corpus/$t" "$root/tests/fuzz/fixtures/${t%_fuzz}" -type f | wc -l)
    if ! timeout -k 10 $((kept * replay_seconds + 60)) "$build/fuzz/$t" -runs=0 \
        -timeout="$replay_seconds" "${limits[@]}" -artifact_prefix="$replay/" \
        "$build/corpus/$t" "$root/tests/fuzz/fixtures/${t%_fuzz}" >"$replay.log" 2>&1; then
        artifact=$(find "$replay" -type f | head -n 1)
        if [ -n "$artifact" ]; then
            verdicts+=("replay of the kept inputs stopped at $(basename "$artifact"): $(explain "$t" "$artifact")")
        else
            verdicts+=("replay of the kept inputs: unexplained: it ended without a stop (see $replay.log)")
        fi
    fi
    for v in "${verdicts[@]}"; do
        echo "$t: $v"
        case $v in
        *": ours: "*) ours=$((ours + 1)) ;;
        *": unexplained: "*) unexplained=$((unexplained + 1)) ;;
        esac
    done
    echo "$t: ${runs:-?} inputs run, $kept kept and replayed, $stops stops: $ours our faults, $unexplained unexplained"
    failed=$((failed + ours + unexplained))
done
[ "$failed" -eq 0 ]
