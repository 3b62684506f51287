#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. As root: the whole suite once as the
# unprivileged user 65534 (scripts/as-user.sh), the user a desktop program runs as, then as root
# only the tests labelled "root", which check what only root can set up; --unprivileged runs only
# the first pass. As an ordinary user: the whole suite once, as that user. Further arguments go
# to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
passes=("uid 65534" root)
if [ "${1:-}" = --unprivileged ]; then
    passes=("uid 65534")
    shift
fi
[ "$(id -u)" -eq 0 ] || passes=("$(id -un)")
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
build_dir=$(realpath "${BUILD_DIR:-build}")
# Most tests wait on servers, timers and windows rather than compute: more jobs than cores.
jobs=${CORVIMO_TEST_JOBS:-$(($(nproc) * 3 / 2 + 1))}
# WebEngine tests at once: as many as the memory holds at 2 GB each, at most 4.
slots=$(awk '/^MemAvailable:/ { n = int($2 / 2097152); print (n < 1 ? 1 : (n > 4 ? 4 : n)) }' /proc/meminfo)
resources=$build_dir/ctest-resources.json
printf '{"version": {"major": 1, "minor": 0}, "local": [{"webengine": [{"id": "0", "slots": %d}]}]}\n' \
    "$slots" >"$resources"
chmod 644 "$resources"
ctest_args=(--output-on-failure --parallel "$jobs" --timeout 600 --resource-spec-file "$resources" "$@")

# ctest writes its logs into the tree it is given: the unprivileged pass gets a tree of its own
# that takes in the build's, so the build folder stays as root left it.
unprivileged_ctest() {
    scripts/as-user.sh bash -c 'tree=$HOME/ctest && mkdir "$tree" &&
        printf "subdirs(\"%s\")\n" "$0" >"$tree/CTestTestfile.cmake" &&
        exec ctest --test-dir "$tree" "$@"' "$build_dir" "${ctest_args[@]}"
}

failed=()
for pass in "${passes[@]}"; do
    echo "=== Tests as $pass ==="
    start=$SECONDS
    case $pass in
    "uid 65534") unprivileged_ctest || failed+=("$pass") ;;
    root) ctest --test-dir "$build_dir" -L '^root$' "${ctest_args[@]}" || failed+=("$pass") ;;
    *) ctest --test-dir "$build_dir" "${ctest_args[@]}" || failed+=("$pass") ;;
    esac
    echo "=== Tests as $pass: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s ==="
done
if [ ${#failed[@]} -gt 0 ]; then
    (IFS=,; echo "Tests failed as: ${failed[*]}" >&2)
    exit 1
fi
