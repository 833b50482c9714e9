#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when some are missing.
# Usage: install-deps.sh [run|test]
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    g++-mingw-w64-x86-64-posix mingw-w64-tools
    wine wine64 fonts-wine
    xvfb xauth x11-utils
)
test_packages=(
    googletest libbenchmark-dev
    python3 python3-fonttools libfreetype-dev libzbar-dev zbar-tools
    clang libclang-rt-14-dev
    xdotool imagemagick
)

packages=("${run_packages[@]}")
if [ "${1:-test}" = test ]; then
    packages+=("${test_packages[@]}")
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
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
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
