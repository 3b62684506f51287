#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
program="${BUILD_DIR:-build}/bin/tavrel"
if [ -x "$program" ]; then
    exec "$program" "$@"
fi
echo "The main program was not built: see the build output above." >&2
exit 1
