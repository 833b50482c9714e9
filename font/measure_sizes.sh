#!/usr/bin/env bash
# Prints, for each family and 203, 300 and 600 dpi, the smallest point size at which 1,000 random
# code strings (half of them ITF-14) all decode with zbar, drawn as a PDF is printed: unhinted
# outlines at fractional positions. Builds the native helper first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset native >/dev/null
cmake --build --preset native --target font_probe >/dev/null
build/native/test-bin/font_probe sizes "${1:-1000}"
