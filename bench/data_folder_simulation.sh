#!/usr/bin/env bash
# Plays the data folder simulation (DataFolderSimulationTest) for long: SIM_JOBS processes side
# by side (4 by default), each with its own seed, SIM_SEQUENCES sequences each (2000 by
# default). Each process prints its seed; a failure names the seed and the sequence, which
# CORVIMO_SIM_SEED, CORVIMO_SIM_FIRST and CORVIMO_SIM_SEQUENCES=1 replay alone:
#   CORVIMO_SIM_SEED=<seed> CORVIMO_SIM_FIRST=<sequence> CORVIMO_SIM_SEQUENCES=1 \
#       build/tests/scheduler_tests --gtest_filter='DataFolderSimulationTest.*'
# Usage: bench/data_folder_simulation.sh [build folder]     e.g. SIM_JOBS=8 bench/...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
jobs=${SIM_JOBS:-4}
sequences=${SIM_SEQUENCES:-2000}
out=$(mktemp -d)
pids=()
for ((job = 0; job < jobs; job++)); do
    seed=${SIM_SEED:-$((RANDOM * 32768 + RANDOM))}
    seed=$((seed + job * 1000003))
    CORVIMO_SIM_SEED=$seed CORVIMO_SIM_SEQUENCES=$sequences QT_QPA_PLATFORM=offscreen \
        "$build/tests/scheduler_tests" --gtest_filter='DataFolderSimulationTest.*' \
        >"$out/$job.log" 2>&1 &
    pids+=($!)
done
failed=0
for ((job = 0; job < jobs; job++)); do
    if ! wait "${pids[$job]}"; then
        failed=1
        grep -A40 "^seed .*, sequence" "$out/$job.log" || tail -20 "$out/$job.log"
    fi
    grep -E "data folder simulation: seed|messages sent" "$out/$job.log"
done
echo "logs in $out"
exit $failed
