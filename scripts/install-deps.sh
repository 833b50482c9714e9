#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when some are missing.
# Usage: install-deps.sh [run|package|test]
set -euo pipefail

run_packages=(
    cmake ninja-build g++ pkg-config
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev
    wine wine64 fonts-wine fonts-liberation fonts-dejavu-core
    xvfb xauth x11-utils
)
test_packages=(
    googletest libbenchmark-dev
    python3 python3-fonttools libfreetype-dev libzbar-dev zbar-tools zlib1g-dev
    python3-pefile python3-pil icoutils
    clang
    xdotool imagemagick
    fonts-ocr-b python3-pil tesseract-ocr tesseract-ocr-eng poppler-utils qpdf libreoffice-writer
    libreoffice-calc python3-openpyxl python3-odf python3-lxml
    librsvg2-bin python3-pefile zint hyperfine time python3-zxing-cpp
    # The Python package's wheel installed as a user installs it (tests/python).
    python3-pip
    # The fonts' WOFF2 (font/make_fonts.py).
    python3-brotli
    # The labels' text font, cut from DejaVu Sans (font/make_label_text_font.py).
    fonts-dejavu-core
    # Copy picture's metafile imported by another reader than Windows' (tests/windows).
    libreoffice-draw
    # The spreadsheet database driver that Writer's mail merge reads the workbooks with
    # (tests/spreadsheet/test_mail_merge.py); python3-numpy for the print test's rasters.
    libreoffice-base-drivers python3-numpy
    # Calc driven through its API, to print the cells a user selects (tests/spreadsheet).
    python3-uno
    # The manual page's checks (groff, man) and the setup program's French pages (the fr_FR
    # locale's sources, compiled by the test with localedef).
    groff-base man-db locales
    # The encoder for JavaScript and the label page (preset wasm): Debian's emscripten, whose
    # optimizer needs node-acorn; Chromium for the page's tests (Playwright drives it, never a
    # browser of its own); the label templates the sheets are checked with; numpy to measure the
    # labels read back.
    emscripten node-acorn chromium glabels-data python3-numpy
)
# The setup program and the zip (scripts/package.sh); test.sh packages too.
package_packages=(
    nsis python3 python3-fonttools python3-pefile
    # The C interface's 32-bit DLL, for 32-bit Office (preset windows-x86).
    g++-mingw-w64-i686-posix
    # The manual as HTML (packaging/make_manual.py).
    python3-markdown
    # The label page and the JavaScript package in web/ (preset wasm).
    emscripten node-acorn
)

packages=("${run_packages[@]}")
if [ "${1:-test}" = test ]; then
    packages+=("${test_packages[@]}")
fi
if [ "${1:-test}" = test ] || [ "${1:-test}" = package ]; then
    packages+=("${package_packages[@]}")
fi

missing_of() {
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            echo "$p"
        fi
    done
}

apt_install() {
    [ $# -eq 0 ] && return 0
    echo "Installing: $*"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Run as root or install sudo to install: $*" >&2; exit 1; }
        sudo=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    if [ -z "${codbar_apt_updated:-}" ]; then
        "${sudo[@]}" apt-get update -q
        codbar_apt_updated=1
    fi
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "$@"
}

# Node.js 20 and npm for the JavaScript package and the page, from Debian when the machine has none.
if { [ "${1:-test}" = test ] || [ "${1:-test}" = package ]; } && ! command -v npm >/dev/null; then
    packages+=(nodejs npm)
fi

# shellcheck disable=SC2046
apt_install $(missing_of "${packages[@]}")

# The fuzzer's runtime comes with the clang of the distribution, whatever its version.
if [ "${1:-test}" = test ] && command -v clang >/dev/null; then
    runtime="libclang-rt-$(clang -dumpversion | cut -d. -f1)-dev"
    if [ -n "$(missing_of "$runtime")" ] && apt-cache show "$runtime" >/dev/null 2>&1; then
        apt_install "$runtime"
    fi
fi
