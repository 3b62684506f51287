#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. As root: the whole suite once as root and
# once more as the unprivileged user 65534 (scripts/as-user.sh); --unprivileged runs only the
# second pass. As an ordinary user: once, as that user. Further arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
passes=(root "uid 65534")
if [ "${1:-}" = --unprivileged ]; then
    passes=("uid 65534")
    shift
fi
[ "$(id -u)" -eq 0 ] || passes=("$(id -un)")
scripts/setup.sh
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
build_dir=$(realpath "${BUILD_DIR:-build}")
ctest_args=(--output-on-failure --parallel "$(nproc)" --timeout 600 "$@")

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
    if [ "$pass" = "uid 65534" ]; then
        unprivileged_ctest || failed+=("$pass")
    else
        ctest --test-dir "$build_dir" "${ctest_args[@]}" || failed+=("$pass")
    fi
    echo "=== Tests as $pass: $(((SECONDS - start) / 60)) min $(((SECONDS - start) % 60)) s ==="
done
if [ ${#failed[@]} -gt 0 ]; then
    (IFS=,; echo "Tests failed as: ${failed[*]}" >&2)
    exit 1
fi
