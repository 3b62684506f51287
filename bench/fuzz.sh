#!/usr/bin/env bash
# Fuzzes the readers of user files: each libFuzzer target of tests/fuzz runs for FUZZ_SECONDS
# (60 by default), FUZZ_JOBS targets at a time (1 by default), starting from the seed files in
# tests/fuzz/fixtures/<target>. Inputs it finds stay in build-fuzz/corpus/<target>; inputs that
# crash a reader land in build-fuzz/crashes/<target>/ and the run goes on. Each crash is then
# replayed and told apart: a fault in our code fails the script; a fault inside a library we
# call (freexl's .xls parser has some) is listed, since the workbook reader program contains it.
# Usage: bench/fuzz.sh [target...]      e.g. FUZZ_SECONDS=120 bench/fuzz.sh xls_fuzz
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-60}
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

fuzz() {
    local t=$1
    mkdir -p "$build/corpus/$t" "$build/crashes/$t"
    "$build/fuzz/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 -max_len=262144 \
        -artifact_prefix="$build/crashes/$t/" "$build/corpus/$t" \
        "$root/tests/fuzz/fixtures/${t%_fuzz}" >"$build/crashes/$t.log" 2>&1 || true
}
export -f fuzz
export build root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz {}'

# A crash is ours when the first frame of its report outside the sanitizer runtime lies in
# our sources.
ours=0
for t in "${targets[@]}"; do
    runs=$(grep -oE '#[0-9]+: cov' "$build/crashes/$t.log" | tail -n 1 | tr -dc 0-9)
    found=0
    for crash in "$build/crashes/$t"/*; do
        [ -f "$crash" ] || continue
        found=$((found + 1))
        frame=$("$build/fuzz/$t" "$crash" 2>&1 | grep -E '^ +#[0-9]+ ' |
            grep -vE 'interceptor|compiler-rt|libclang_rt|sanitizer' | head -n 1 || true)
        if [[ $frame == *"$root/"* ]]; then
            ours=$((ours + 1))
            echo "$t: FAULT IN OUR CODE with $crash: $frame"
        else
            echo "$t: fault inside $(grep -oE '/[^ ()+]+\.so[^ ()+]*' <<<"$frame" || echo 'a library'): $(basename "$crash")"
        fi
    done
    echo "$t: ${runs:-?} inputs, $found crashing"
done
[ "$ours" -eq 0 ]
