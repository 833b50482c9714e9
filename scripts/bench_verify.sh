#!/usr/bin/env bash
# Benchmark of itfcode check and itfcode grade (native) on a 600-dpi ITF-14 label PNG, beside
# zbarimg reading the same file: hyperfine medians, for docs/building-and-testing.md.
# Usage: bench_verify.sh [runs]   (expects build/native/bin/itfcode; scripts/bench.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
itfcode=$root/build/native/bin/itfcode
runs=${1:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$itfcode" --gtin --png "$work/label.png" --dpi 600 --depth 8 --x-mm 0.508 4006381333931 > /dev/null
echo "== a 600-dpi ITF-14 label PNG ($(/usr/bin/python3 -c "from PIL import Image; print('%d x %d' % Image.open('$work/label.png').size)") pixels)"
hyperfine --style basic --warmup 2 --runs "$runs" -N \
    "$itfcode check $work/label.png" \
    "$itfcode grade $work/label.png" \
    "$itfcode grade --report $work/report.png $work/label.png" \
    "zbarimg --quiet --raw -Sdisable -Si25.enable $work/label.png" 2>&1 |
    grep -E "^Benchmark|Time \(mean"
