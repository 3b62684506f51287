#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need; only the missing ones.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format
    qt6-base-dev qt6-base-dev-tools libgl1-mesa-dev qt6-webengine-dev libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev libsodium-dev libzip-dev libxlsxwriter-dev libfreexl-dev
    python3 python3-aiosmtpd python3-html5lib python3-openpyxl python3-xlwt python3-xlrd microsocks openssl coreutils
    faketime postfix ripmime mutt strace stress-ng time
    libxcb1-dev xvfb xauth poppler-utils xdotool xclip imagemagick openbox x11-utils fonts-dejavu-core trayer
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# postfix only lends bench/compare.sh its smtp-source and smtp-sink: no mail system is set up.
echo "postfix postfix/main_mailer_type select No configuration" | $sudo debconf-set-selections
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
