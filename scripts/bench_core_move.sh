#!/usr/bin/env bash
# itfcode built from this tree beside itfcode built from the commit before the core took the
# line rules and the pictures out of cli/ (123d86d), side by side in one hyperfine run: 10^7
# GTIN-13 lines with --itf14, from a file into a file. Prints the medians.
# Usage: bench_core_move.sh [runs]   (expects build/native/bin/itfcode)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-5}
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/before" 2>/dev/null || true; rm -rf "$work"' EXIT

git -C "$root" worktree add --detach "$work/before" 123d86d >/dev/null 2>&1
cmake -S "$work/before" -B "$work/before-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCODBAR_BUILD_TESTS=OFF -DCODBAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$work/before-build" --target itfcode >/dev/null

python3 - "$work" <<'PY'
import random, sys
rng = random.Random(20261222)
with open(sys.argv[1] + "/gtin13.txt", "w") as f:
    for _ in range(100):
        f.write("".join("%013d\n" % rng.randrange(10**13) for _ in range(100_000)))
PY
before=$work/before-build/bin/itfcode
after=$root/build/native/bin/itfcode
cmp <("$before" --itf14 --input "$work/gtin13.txt") <("$after" --itf14 --input "$work/gtin13.txt")
hyperfine --runs "$runs" --warmup 1 --style basic \
    -n "itfcode before the core move (123d86d)" "$before --itf14 --input $work/gtin13.txt -o $work/out-before.txt" \
    -n "itfcode now" "$after --itf14 --input $work/gtin13.txt -o $work/out-after.txt"
