#!/usr/bin/env bash
# Ours against the reference tools in one run, interleaved, in fresh processes: builds what it
# needs, then prints one table (ours, reference, ratio min / median, load average). Run by hand;
# it takes a few minutes and is not part of the test command.
#
#   bench/compare.sh [ROUNDS [MEASURE ...]]   (at least 3 rounds; default 3; all measures)
#
# MEASURE picks some of smtp, merge, base64, recipients, idle and window.
# BUILD_DIR picks the build folder (default build-release, an optimised build of its own);
# JOBS the parallel build jobs (default 4).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-release}
rounds=${1:-3}
shift || true
[ "$rounds" -ge 3 ] || { echo "at least 3 rounds" >&2; exit 2; }
for tool in /usr/sbin/smtp-source /usr/sbin/smtp-sink base64 openssl Xvfb openbox xdotool \
    /usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1; do
    command -v "$tool" >/dev/null || [ -e "$tool" ] ||
        { echo "missing $tool: run scripts/setup.sh" >&2; exit 2; }
done
/usr/bin/python3 -c 'import aiosmtpd, openpyxl, xlrd, xlwt' ||
    { echo "missing Python modules: run scripts/setup.sh" >&2; exit 2; }
[ -f "$build/build.ninja" ] ||
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel "${JOBS:-4}" --target smtp_burst xls_read send_bench base64_bench recip_bench \
    tavrels bare_timers tavrel bare_webengine >/dev/null
exec /usr/bin/python3 "$root/bench/compare.py" "$build" "$rounds" "$@"
