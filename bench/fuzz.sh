#!/usr/bin/env bash
# Fuzzes the readers of user files: each libFuzzer target of tests/fuzz runs for FUZZ_SECONDS
# (60 by default), FUZZ_JOBS targets at a time (1 by default), starting from the seed files in
# tests/fuzz/fixtures/<target>. Inputs it finds stay in build-fuzz/corpus/<target>; an input
# that crashes a reader lands in build-fuzz/crashes/<target>/ and makes the script fail.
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

export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions=$root/cmake/ubsan.supp
export QT_QPA_PLATFORM=offscreen
run() {
    local t=$1 name=${1%_fuzz}
    mkdir -p "$build/corpus/$t" "$build/crashes/$t"
    "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
        -max_len=262144 -print_final_stats=1 -artifact_prefix="$build/crashes/$t/" \
        "$build/corpus/$t" "$root/tests/fuzz/fixtures/$name" >"$build/crashes/$t.log" 2>&1 &&
        echo "$t: $(grep -E '^stat::number_of_executed_units' "$build/crashes/$t.log" | awk '{print $2}') runs, nothing found" ||
        { echo "$t: FOUND a fault, see $build/crashes/$t.log and $build/crashes/$t/"; return 1; }
}
export -f run
export build root seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
