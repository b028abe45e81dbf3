#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the editor need, when missing: every
# program scripts/test.sh and scripts/run.sh call, and what CMake and CPack call for them
# (file and dpkg-shlibdeps for the package's dependencies, strip from binutils, Qt's lupdate
# and lrelease for the translations).
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    qt6-base-dev libgl-dev qt6-translations-l10n qt6-image-formats-plugins
    qt6-tools-dev qt6-l10n-tools
    libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libzip-dev libpng-dev
    clang libclang-rt-14-dev clang-format
    xvfb xauth xdotool
    desktop-file-utils appstream shared-mime-info dpkg-dev file
    fonts-nanum
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root or install sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q "${missing[@]}"
