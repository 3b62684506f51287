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
echo "Everything is built. The main program Tavrel comes in a later step; the libraries and tests are in ${BUILD_DIR:-build}."
