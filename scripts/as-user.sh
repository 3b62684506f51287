#!/usr/bin/env bash
# Runs a command as the unprivileged user 65534 (nobody), with a home, XDG folders and a TMPDIR
# of its own that are removed afterwards. Started as root. The checkout and the build folder
# (BUILD_DIR, else build) must be readable by that user: folders above them that it cannot enter
# are given o+x (enter, not list) for the run and have it taken back at the end.
set -euo pipefail
uid=65534
checkout=$(realpath "$(dirname "$0")/..")
build_dir=$(realpath -m "$checkout/${BUILD_DIR:-build}")

fail() {
    echo "as-user: $*" >&2
    exit 1
}

[ $# -gt 0 ] || fail "usage: scripts/as-user.sh COMMAND [ARGUMENT...]"
[ "$(id -u)" -eq 0 ] || fail "must be started as root (or through sudo) to become uid $uid"
command -v setpriv >/dev/null || fail "setpriv (util-linux) is missing"
entry=$(getent passwd "$uid") || fail "this machine has no user with uid $uid"
name=${entry%%:*}
gid=$(cut -d: -f4 <<<"$entry")
[ "$gid" -ne 0 ] || fail "uid $uid has group 0: not an unprivileged user"

as_user() {
    setpriv --reuid="$uid" --regid="$gid" --clear-groups "$@"
}

granted=()
base=""
restore() {
    local folder
    for folder in "${granted[@]}"; do
        chmod o-x "$folder"
    done
    [ -z "$base" ] || rm -rf "$base"
}
trap restore EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Every folder from / down to the checkout and the build folder must let the user in; each is
# judged after the ones above it.
for target in "$checkout" "$build_dir"; do
    [ -d "$target" ] || fail "'$target' does not exist"
    folder=""
    IFS=/ read -ra parts <<<"${target#/}"
    for part in "${parts[@]}"; do
        folder+=/$part
        if ! as_user test -x "$folder"; then
            chmod o+x "$folder"
            granted+=("$folder")
            echo "as-user: granted o+x on '$folder' for this run"
        fi
    done
done
unreadable=$(cd / && as_user find "$checkout" "$build_dir" -path "$checkout/.git" -prune -o \
    \( ! -readable -o -type d ! -executable \) -print -quit)
[ -z "$unreadable" ] || fail "'$unreadable' cannot be read by uid $uid (a checkout made with a umask that keeps others out?)"

base=$(mktemp -d /tmp/corvimo-user-XXXXXX)
chown "$uid:$gid" "$base"
as_user mkdir -m 0700 "$base/home" "$base/data" "$base/config" "$base/cache" "$base/state" \
    "$base/tmp" "$base/run"

status=0
as_user env -u DISPLAY -u WAYLAND_DISPLAY -u XAUTHORITY -u DBUS_SESSION_BUS_ADDRESS \
    -u SSH_AUTH_SOCK -u MAIL \
    HOME="$base/home" USER="$name" LOGNAME="$name" \
    XDG_DATA_HOME="$base/data" XDG_CONFIG_HOME="$base/config" XDG_CACHE_HOME="$base/cache" \
    XDG_STATE_HOME="$base/state" XDG_RUNTIME_DIR="$base/run" TMPDIR="$base/tmp" \
    "$@" || status=$?
exit "$status"
