#!/usr/bin/env bash
# Labels for printers: 1,000 and 10,000 ITF-14 labels to ZPL and to PDF label sheets with
# itfcode (hyperfine means, ZPL at 203 and 600 dpi, the sheets at the exact geometry and at 203
# dpi), beside the package's zpl() and labelSheet() in Node on the same codes and sheet (time and
# the memory a label, tests/web/bench_label_sheet.mjs), and the label page's size; for
# docs/building-and-testing.md.
# Usage: bench_labels.sh [runs]   (expects build/native/bin/itfcode and the wasm build; bench.sh
# builds both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
itfcode=$root/build/native/bin/itfcode
runs=${1:-10}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# GTIN-14s of every digit in every place: 13 digits each, the check digit added by --itf14.
/usr/bin/python3 -c "
for n in (1000, 10000):
    with open('$work/codes-%d.txt' % n, 'w') as f:
        f.writelines('%013d\n' % (1000000000000 + i * 7919 % 9000000000000) for i in range(n))"
echo "== itfcode to ZPL (4x2in labels)"
hyperfine --style basic --warmup 2 --runs "$runs" -N \
    "$itfcode --itf14 --zpl $work/a.zpl --dpi 203 --label-size 4x2in -o $work/out.txt --input $work/codes-1000.txt" \
    "$itfcode --itf14 --zpl $work/a.zpl --dpi 600 --label-size 4x2in -o $work/out.txt --input $work/codes-1000.txt" \
    "$itfcode --itf14 --zpl $work/a.zpl --dpi 203 --label-size 4x2in -o $work/out.txt --input $work/codes-10000.txt" 2>&1 |
    grep -E "^Benchmark|Time \(mean"
echo "== itfcode to PDF label sheets (Avery L7165)"
hyperfine --style basic --warmup 2 --runs "$runs" -N \
    "$itfcode --itf14 --labels avery-l7165 --pdf $work/a.pdf -o $work/out.txt --input $work/codes-1000.txt" \
    "$itfcode --itf14 --labels avery-l7165 --pdf $work/a.pdf --dpi 203 -o $work/out.txt --input $work/codes-1000.txt" \
    "$itfcode --itf14 --labels avery-l7165 --pdf $work/a.pdf -o $work/out.txt --input $work/codes-10000.txt" 2>&1 |
    grep -E "^Benchmark|Time \(mean"
/usr/bin/time -f "itfcode --pdf, 10,000 labels: %M KiB peak resident memory" \
    "$itfcode" --itf14 --labels avery-l7165 --pdf "$work/a.pdf" -o "$work/out.txt" --input "$work/codes-10000.txt"
echo "   PDF of 1,000 labels: $(( $("$itfcode" --itf14 --labels avery-l7165 --pdf "$work/b.pdf" -o "$work/out.txt" --input "$work/codes-1000.txt" && stat -c %s "$work/b.pdf") / 1024 )) KiB"
echo "== the package in Node: labelSheet (Avery L7165) and zpl()"
node "$root/tests/web/bench_label_sheet.mjs" "$root/build/wasm/package/index.js" 1000 10000
echo "== the label page: $(( $(stat -c %s "$root/build/wasm/page/label-sheets.html") / 1024 )) KiB"
