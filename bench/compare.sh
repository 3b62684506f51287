#!/usr/bin/env bash
# Ours against the reference tools in one run, interleaved, in fresh processes, both sides timed
# the same way: builds what it needs, then prints Markdown for docs/benchmarks.md (date, load, one table
# of ours, reference, ratio min / median and load average, each row's method under it, and the
# system calls per message). Run by hand; it takes about fifteen minutes and is not part of the test
# command.
#
#   bench/compare.sh [--busy] [ROUNDS [MEASURE ...]]   (at least 5 rounds; default 5)
#
# --busy runs it beside stress-ng --cpu with one worker per core. MEASURE picks some of smtp,
# merge, windowsend, base64, recipients, idle, window and syscalls.
# BUILD_DIR picks the build folder (default build-release, an optimised build of its own);
# JOBS the parallel build jobs (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
busy=()
if [ "${1:-}" = --busy ]; then
    busy=(--busy)
    shift
fi
rounds=${1:-5}
shift || true
[ "$rounds" -ge 5 ] || { echo "at least 5 rounds" >&2; exit 2; }
for tool in /usr/sbin/smtp-source /usr/sbin/smtp-sink base64 openssl Xvfb openbox xdotool strace \
    stress-ng /usr/bin/time /usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1; do
    command -v "$tool" >/dev/null || [ -e "$tool" ] ||
        { echo "missing $tool: run scripts/setup.sh" >&2; exit 2; }
done
/usr/bin/python3 -c 'import aiosmtpd, openpyxl, xlrd, xlwt' ||
    { echo "missing Python modules: run scripts/setup.sh" >&2; exit 2; }
[ -f "$build/build.ninja" ] ||
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${JOBS:-4}" --target smtp_burst merge_send base64_file \
    base64_attach recip_read tavrels bare_timers tavrel bare_window bare_webengine window_send >/dev/null
exec /usr/bin/python3 "$root/bench/compare.py" "$build" "${busy[@]}" "$rounds" "$@"
