#!/usr/bin/env bash
# Runs a command on an X server of its own. Xvfb picks a free display and names it through
# -displayfd, so runs side by side never race for a display number; the server ends with the
# command, also when the command is stopped.
set -u
dir=$(mktemp -d) || exit 2
mkfifo "$dir/display" || exit 2
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM INT
if ! read -r -t 120 display <"$dir/display" || [ -z "$display" ]; then
    echo "on-xvfb: Xvfb did not start:" >&2
    cat "$dir/log" >&2
    exit 2
fi
DISPLAY=":$display" "$@"
