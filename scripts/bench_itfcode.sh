#!/usr/bin/env bash
# Benchmark of itfcode (native), printed as the figures of docs/building-and-testing.md:
#   - 10,000,000 GTIN-13 lines encoded with --itf14 from a file into a file, against a plain
#     read/write copy loop of 1 MiB blocks (built here) and cat of the same file, in the same
#     run (hyperfine, median of the runs);
#   - the same lines as CSV with --csv, against the plain mode: a column of GTINs under a header
#     (the same bytes as the plain lines, and a header), and a three-column export (a name, the
#     GTIN, a quoted note; three times the bytes);
#   - mixed lists against the copy: --gtin on GTIN-8/12/13/14, the plain mode on 6 to 30 digits;
#   - 100,000 such lines against zint's batch mode (zint -b 89 --batch --dump);
#   - the maximum resident set size for 10^5 and 10^7 lines, mixed lists and CSV rows
#     (/usr/bin/time -v), beside cat's on the same file: what the C runtime takes by itself;
#   - the start-up: one argument encoded, against `true` (hyperfine -N, no shell).
# Usage: bench_itfcode.sh [runs]   (expects build/native/bin/itfcode; scripts/bench.sh builds it)
# With ITFCODE_BEFORE=/path/to/an/older/itfcode each group also runs that program, in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
itfcode=$root/build/native/bin/itfcode
runs=${1:-5}
before=${ITFCODE_BEFORE:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random 13-digit bodies, so that the pair codes mix as in real stock numbers.
python3 - "$work" <<'PY'
import random, sys
rng = random.Random(20261222)
with open(sys.argv[1] + "/gtin13-1e7.txt", "w") as f:
    for _ in range(100):
        f.write("".join("%013d\n" % rng.randrange(10**13) for _ in range(100_000)))
PY
head -n 100000 "$work/gtin13-1e7.txt" > "$work/gtin13-1e5.txt"
# Mixed lists: GTIN-8, -12, -13 and -14 with their check digits, and even lengths of 6 to 30 digits.
python3 - "$work" <<'PY'
import random, sys
rng = random.Random(20261225)
def check(body):
    total = sum((3 if i % 2 == 0 else 1) * int(d) for i, d in enumerate(reversed(body)))
    return str(-total % 10)
with open(sys.argv[1] + "/gtin-mixed-1e7.txt", "w") as f:
    for _ in range(100):
        lines = []
        for _ in range(100_000):
            n = rng.choice((8, 12, 13, 14))
            body = "%0*d" % (n - 1, rng.randrange(10 ** (n - 1)))
            lines.append(body + check(body) + "\n")
        f.write("".join(lines))
with open(sys.argv[1] + "/plain-mixed-1e7.txt", "w") as f:
    for _ in range(100):
        f.write("".join("%0*d\n" % (n, rng.randrange(10 ** n)) for n in
                        (rng.randrange(3, 16) * 2 for _ in range(100_000))))
PY
# The same GTINs as CSV: one column under a header, and rows of a three-column export.
{ echo GTIN; cat "$work/gtin13-1e7.txt"; } > "$work/gtin13-1e7-column.csv"
awk '{ printf "Item %07d,%s,\"Carton, 12 x 1 l\"\r\n", NR, $0 }' "$work/gtin13-1e7.txt" \
    > "$work/gtin13-1e7.csv"

# The floor: read and write in blocks of 1 MiB, nothing else.
cat > "$work/copy.c" <<'C'
#include <stdlib.h>
#include <unistd.h>
int main(void) {
    enum { kBlock = 1 << 20 };
    char* buffer = aligned_alloc(4096, kBlock);
    ssize_t n;
    while ((n = read(0, buffer, kBlock)) > 0)
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(1, buffer + done, (size_t)(n - done));
            if (w <= 0)
                return 1;
            done += w;
        }
    return n < 0;
}
C
cc -O2 -o "$work/copy" "$work/copy.c"

median() {  # hyperfine's JSON -> median seconds of each command
    python3 -c 'import json,sys; print(" ".join("%.6f" % r["median"] for r in json.load(open(sys.argv[1]))["results"]))' "$1"
}

ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }

echo "== 10^7 GTIN-13 lines, --itf14 file to file, against a 1 MiB copy loop and cat"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/big.json" \
    -n copy "'$work/copy' < '$work/gtin13-1e7.txt' > '$work/copy.out'" \
    -n cat "cat '$work/gtin13-1e7.txt' > '$work/cat.out'" \
    -n itfcode "'$itfcode' --itf14 --input '$work/gtin13-1e7.txt' -o '$work/itf.out'" \
    ${before:+-n before "'$before' --itf14 --input '$work/gtin13-1e7.txt' -o '$work/before.out'"}
read -r copy_s cat_s itf_s before_s < <(median "$work/big.json")
echo "copy ${copy_s} s, cat ${cat_s} s, itfcode ${itf_s} s: itfcode takes $(ratio "$itf_s" "$copy_s")x the copy's time"
[ -z "$before" ] || echo "before: ${before_s} s, $(ratio "$before_s" "$copy_s")x the copy"

echo "== 10^7 mixed lines, against the copy loop on the same file"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/mixed.json" \
    -n copy-gtin "'$work/copy' < '$work/gtin-mixed-1e7.txt' > '$work/copy.out'" \
    -n gtin "'$itfcode' --gtin --input '$work/gtin-mixed-1e7.txt' -o '$work/itf.out'" \
    -n copy-plain "'$work/copy' < '$work/plain-mixed-1e7.txt' > '$work/copy.out'" \
    -n plain "'$itfcode' --input '$work/plain-mixed-1e7.txt' -o '$work/itf.out'" \
    ${before:+-n before-gtin "'$before' --gtin --input '$work/gtin-mixed-1e7.txt' -o '$work/before.out'"} \
    ${before:+-n before-plain "'$before' --input '$work/plain-mixed-1e7.txt' -o '$work/before.out'"}
read -r copy_g gtin_s copy_p plain_mixed_s before_g before_p < <(median "$work/mixed.json")
echo "--gtin on GTIN-8/12/13/14 mixed: ${gtin_s} s, $(ratio "$gtin_s" "$copy_g")x the copy (${copy_g} s)"
echo "plain mode on 6 to 30 digits: ${plain_mixed_s} s, $(ratio "$plain_mixed_s" "$copy_p")x the copy (${copy_p} s)"
[ -z "$before" ] || echo "before: --gtin ${before_g} s ($(ratio "$before_g" "$copy_g")x), plain ${before_p} s ($(ratio "$before_p" "$copy_p")x)"

echo "== 10^7 CSV rows with --csv --itf14, against the plain mode"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/csv.json" \
    -n plain "'$itfcode' --itf14 --input '$work/gtin13-1e7.txt' -o '$work/itf.out'" \
    -n csv-column "'$itfcode' --itf14 --csv --column GTIN --input '$work/gtin13-1e7-column.csv' -o '$work/csv1.out'" \
    -n csv-export "'$itfcode' --itf14 --csv --column 2 --input '$work/gtin13-1e7.csv' -o '$work/csv.out'" \
    -n copy-export "'$work/copy' < '$work/gtin13-1e7.csv' > '$work/copy-csv.out'" \
    ${before:+-n before-column "'$before' --itf14 --csv --column GTIN --input '$work/gtin13-1e7-column.csv' -o '$work/before.out'"} \
    ${before:+-n before-export "'$before' --itf14 --csv --column 2 --input '$work/gtin13-1e7.csv' -o '$work/before.out'"}
read -r plain_s column_s export_s copy_export_s before_c before_e < <(median "$work/csv.json")
echo "plain ${plain_s} s; one column ${column_s} s: $(ratio "$column_s" "$plain_s")x the plain mode's time"
echo "three-column export ${export_s} s: $(ratio "$export_s" "$plain_s")x the plain mode's time, $(ratio "$export_s" "$copy_export_s")x its own copy (${copy_export_s} s)"
[ -z "$before" ] || echo "before: one column ${before_c} s ($(ratio "$before_c" "$plain_s")x the plain mode), export ${before_e} s ($(ratio "$before_e" "$copy_export_s")x its copy)"

echo "== 10^5 lines, against zint -b 89 --batch --dump"
hyperfine --style basic --warmup 1 --runs "$runs" --export-json "$work/zint.json" \
    -n zint "zint -b 89 --batch --dump -i '$work/gtin13-1e5.txt' > '$work/zint.out'" \
    -n itfcode "'$itfcode' --itf14 < '$work/gtin13-1e5.txt' > '$work/itf5.out'"
read -r zint_s itf5_s < <(median "$work/zint.json")
echo "zint ${zint_s} s, itfcode ${itf5_s} s: itfcode is $(python3 -c "print('%.0f' % ($zint_s / $itf5_s))")x faster"

echo "== maximum resident set size (KB), itfcode beside cat on the same file"
rss() { { /usr/bin/time -v "$@" > "$work/rss.out"; } 2>&1 | sed -n 's/.*Maximum resident set size (kbytes): //p'; }
for input in gtin13-1e5.txt gtin13-1e7.txt gtin-mixed-1e7.txt plain-mixed-1e7.txt gtin13-1e7.csv; do
    case $input in
        gtin-mixed*) options=(--gtin) ;;
        plain-mixed*) options=() ;;
        *.csv) options=(--itf14 --csv --column 2) ;;
        *) options=(--itf14) ;;
    esac
    echo "$input: itfcode ${options[*]} $(rss "$itfcode" "${options[@]}" --input "$work/$input" -o "$work/rss.out"), cat $(rss cat "$work/$input")"
done

echo "== start-up: one argument encoded, against true"
hyperfine --style basic -N --warmup 20 --runs 300 --export-json "$work/start.json" \
    -n true true -n itfcode "$itfcode --itf14 4006381333931"
read -r true_s start_s < <(median "$work/start.json")
python3 -c "import sys; print('true %.3f ms, itfcode %.3f ms: %.3f ms more' % (float(sys.argv[1]) * 1e3, float(sys.argv[2]) * 1e3, (float(sys.argv[2]) - float(sys.argv[1])) * 1e3))" "$true_s" "$start_s"
