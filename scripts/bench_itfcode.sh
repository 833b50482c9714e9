#!/usr/bin/env bash
# Benchmark of itfcode (native), printed as the README's figures:
#   - 10,000,000 GTIN-13 lines encoded with --itf14 into a file, against cat of the same file
#     into a file, in the same run (hyperfine, median of the runs);
#   - 100,000 such lines against zint's batch mode (zint -b 89 --batch --dump);
#   - the maximum resident set size for 10^5 and 10^7 lines (/usr/bin/time -v).
# Usage: bench_itfcode.sh [runs]   (expects build/native/bin/itfcode; scripts/bench.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
itfcode=$root/build/native/bin/itfcode
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random 13-digit bodies, so that the pair codes mix as in real stock numbers.
/usr/bin/python3 - "$work" <<'PY'
import random, sys
rng = random.Random(20261222)
with open(sys.argv[1] + "/gtin13-1e7.txt", "w") as f:
    for _ in range(100):
        f.write("".join("%013d\n" % rng.randrange(10**13) for _ in range(100_000)))
PY
head -n 100000 "$work/gtin13-1e7.txt" > "$work/gtin13-1e5.txt"

median() {  # hyperfine's JSON -> median seconds of each command
    /usr/bin/python3 -c 'import json,sys; print(" ".join("%.4f" % r["median"] for r in json.load(open(sys.argv[1]))["results"]))' "$1"
}

echo "== 10^7 GTIN-13 lines, --itf14 into a file, against cat"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/big.json" \
    -n cat "cat '$work/gtin13-1e7.txt' > '$work/cat.out'" \
    -n itfcode "'$itfcode' --itf14 < '$work/gtin13-1e7.txt' > '$work/itf.out'"
read -r cat_s itf_s < <(median "$work/big.json")
echo "cat ${cat_s} s, itfcode ${itf_s} s: itfcode takes $(/usr/bin/python3 -c "print('%.1f' % ($itf_s / $cat_s))")x cat's time"

echo "== 10^5 lines, against zint -b 89 --batch --dump"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/zint.json" \
    -n zint "zint -b 89 --batch --dump -i '$work/gtin13-1e5.txt' > '$work/zint.out'" \
    -n itfcode "'$itfcode' --itf14 < '$work/gtin13-1e5.txt' > '$work/itf5.out'"
read -r zint_s itf5_s < <(median "$work/zint.json")
echo "zint ${zint_s} s, itfcode ${itf5_s} s: itfcode is $(/usr/bin/python3 -c "print('%.0f' % ($zint_s / $itf5_s))")x faster"

echo "== maximum resident set size"
for n in 1e5 1e7; do
    rss=$( { /usr/bin/time -v "$itfcode" --itf14 < "$work/gtin13-$n.txt" > "$work/rss.out"; } 2>&1 |
          sed -n 's/.*Maximum resident set size (kbytes): //p')
    echo "$n lines: ${rss} KB"
done
