#!/usr/bin/env bash
# Benchmark of itfcode's images (native), printed as the figures of docs/building-and-testing.md:
# 1,000 random ITF-14 codes drawn as SVG, and as PNG at 203, 300 and 600 dpi in 1 and 8 bits, one
# file each; the time (hyperfine median), the maximum resident set size (/usr/bin/time), the
# pixels and bytes of one image.
# Usage: bench_images.sh [runs]   (expects build/native/bin/itfcode; scripts/bench.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
itfcode=$root/build/native/bin/itfcode
runs=${1:-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, sys
rng = random.Random(20261222)
with open(sys.argv[1] + "/gtin13-1000.txt", "w") as f:
    f.write("".join("%013d\n" % rng.randrange(10**13) for _ in range(1000)))
PY

measure() {  # name, then itfcode's image options (the folder is out/)
    local name=$1
    shift
    hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/run.json" \
        --prepare "rm -rf '$work/out'" \
        "'$itfcode' --itf14 --input '$work/gtin13-1000.txt' $* > /dev/null 2>&1"
    rm -rf "$work/out"
    /usr/bin/time -f "%M" -o "$work/rss" "$itfcode" --itf14 --input "$work/gtin13-1000.txt" "$@" \
        > /dev/null 2>&1
    local first=("$work"/out/000001.*)
    # Debian's Python: it has Pillow, which a python3 earlier on PATH may lack.
    /usr/bin/python3 - "$name" "$work/run.json" "$work/rss" "${first[0]}" <<'PY'
import json, os, sys
name, run, rss, first = sys.argv[1:]
median = json.load(open(run))["results"][0]["median"]
size = ""
if first.endswith(".png"):
    from PIL import Image
    size = "%d x %d" % Image.open(first).size
print("%-22s %-12s %6.1f KB  %6.2f s for 1,000  %5.1f MB resident" % (
    name, size, os.path.getsize(first) / 1000, median, int(open(rss).read()) / 1000))
PY
}

echo "== 1,000 ITF-14 images, one file each"
cd "$work"
measure "SVG" --svg out/
for dpi in 203 300 600; do
    for depth in 1 8; do
        measure "PNG $dpi dpi, $depth bit" --png out/ --dpi "$dpi" --depth "$depth"
    done
done
