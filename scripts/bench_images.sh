#!/usr/bin/env bash
# Benchmark of itfcode's images (native) beside zint's, printed as the figures of
# docs/building-and-testing.md:
#   - 1,000 random ITF-14 codes as PNG with clear text at 203, 300 and 600 dpi in 1 and 8 bits,
#     one file each, and zint's ITF-14 PNGs (-b 89, its text and bearers, a module of as many
#     pixels: --scale 2 at 203 dpi, 3 at 300, 6 at 600) in the same hyperfine run;
#   - 100,000 ITF-14 SVGs with clear text, one file each, beside zint's (the 1,000 as well);
#   - the maximum resident set size and the minor page faults (/usr/bin/time), the pixels and
#     bytes of one image.
# The PNG comparisons are hyperfine runs (medians); the SVGs go in rounds, each program once a
# round in turn (itfcode, zint, and the program of ITFCODE_BEFORE when it is set), so that a
# change of the machine's load falls on all of them; medians. The machine may be shared, so the
# instructions (callgrind, 100 PNGs) are printed too, which the load does not move.
# Usage: [ITFCODE_BEFORE=PROGRAM] bench_images.sh [runs]   (expects build/native/bin/itfcode;
# scripts/bench.sh builds it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
itfcode=$root/build/native/bin/itfcode
runs=${1:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

python3 - "$work" <<'PY'
import random, sys
rng = random.Random(20261222)
codes = ["%013d\n" % rng.randrange(10**13) for _ in range(100_000)]
open(sys.argv[1] + "/gtin13-1e5.txt", "w").write("".join(codes))
open(sys.argv[1] + "/gtin13-1000.txt", "w").write("".join(codes[:1000]))
open(sys.argv[1] + "/gtin13-100.txt", "w").write("".join(codes[:100]))
PY

# hyperfine's JSON -> "median_s" of each command, in order.
medians() {
    python3 -c 'import json,sys; print(" ".join("%.4f" % r["median"] for r in json.load(open(sys.argv[1]))["results"]))' "$1"
}
ratio() { python3 -c "import sys; print('%.2f' % (float(sys.argv[1]) / float(sys.argv[2])))" "$1" "$2"; }

# One file's size (KB) and, for a PNG, its pixels.
describe() {
    /usr/bin/python3 - "$1" <<'PY'
import os, struct, sys
path = sys.argv[1]
size = ""
if path.endswith(".png"):
    with open(path, "rb") as f:
        head = f.read(26)
    size = "%d x %d, %d bit" % (struct.unpack(">II", head[16:24]) + (head[24],))
print("%s %.1f KB" % (size, os.path.getsize(path) / 1000))
PY
}

# Resident KB and minor faults of a command (its images into out/).
footprint() {
    rm -rf out zout && mkdir zout
    /usr/bin/time -f "%M %R" -o "$work/time" "$@" > /dev/null 2>&1
    read -r rss faults < "$work/time"
    echo "$((rss / 1000)).$(((rss % 1000) / 100)) MB resident, $faults minor faults"
}

echo "== 1,000 ITF-14 PNGs with clear text, one file each: itfcode beside zint (hyperfine medians of $runs)"
printf '%-16s %-28s %9s %9s %8s  %s\n' "PNG" "itfcode's image" "itfcode" "zint" "zint/us" "itfcode's memory"
for dpi in 203 300 600; do
    case $dpi in 203) scale=2 ;; 300) scale=3 ;; 600) scale=6 ;; esac
    zint_cmd="zint -b 89 --batch --scale=$scale --height=63.5 --filetype=PNG -o 'zout/~~~~~~.png' -i gtin13-1000.txt"
    for depth in 1 8; do
        hyperfine --style none --warmup 1 --runs "$runs" --export-json "$work/run.json" \
            --prepare "rm -rf out zout; mkdir zout" \
            -n itfcode "'$itfcode' --itf14 --input gtin13-1000.txt --png out/ --dpi $dpi --depth $depth > /dev/null 2>&1" \
            -n zint "$zint_cmd > /dev/null"
        read -r ours theirs < <(medians "$work/run.json")
        mem=$(footprint "$itfcode" --itf14 --input gtin13-1000.txt --png out/ --dpi "$dpi" --depth "$depth")
        printf '%-16s %-28s %8.3fs %8.3fs %7sx  %s\n' "$dpi dpi, $depth bit" "$(describe out/000001.png)" \
            "$ours" "$theirs" "$(ratio "$theirs" "$ours")" "$mem"
    done
done
eval "$zint_cmd" > /dev/null
echo "(zint's 600 dpi image: $(describe zout/000001.png))"

echo "== 100,000 ITF-14 SVGs with clear text, one file each, beside zint (3 rounds, medians)"
# The floor under each program: the same number of files of its first SVG's bytes, made with its
# system calls and nothing else (itfcode: a file without a name, written, then named; zint: a
# file opened by its name, written, closed). Most of an SVG's time is the kernel's, so this shows
# how fast either could be on this file system.
cat > floor.c <<'C'
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
int main(int argc, char** argv) {  /* floor unnamed|named FOLDER COUNT SAMPLE */
    static char bytes[1 << 20];
    FILE* sample = fopen(argv[4], "rb");
    size_t size = fread(bytes, 1, sizeof bytes, sample);
    int unnamed = strcmp(argv[1], "unnamed") == 0, count = atoi(argv[3]);
    mkdir(argv[2], 0755);
    int folder = open(argv[2], O_RDONLY | O_DIRECTORY);
    for (int i = 1; i <= count; ++i) {
        char name[32], self[64];
        snprintf(name, sizeof name, "%06d.svg", i);
        int fd = unnamed ? openat(folder, ".", O_TMPFILE | O_WRONLY, 0644)
                         : openat(folder, name, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW, 0644);
        if (fd < 0 || write(fd, bytes, size) != (ssize_t)size)
            return 1;
        if (unnamed) {
            snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            if (linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW) != 0)
                return 1;
        }
        if (close(fd) != 0)
            return 1;
    }
    return 0;
}
C
cc -O2 -o floor floor.c
rm -rf out zout && mkdir zout
head -n 1 gtin13-1e5.txt > first.txt
"$itfcode" --itf14 --input first.txt --svg out/ > /dev/null 2>&1
zint -b 89 --batch --filetype=SVG -o 'zout/~~~~~~.svg' -i first.txt > /dev/null
cp out/000001.svg sample.svg && cp zout/000001.svg zsample.svg
svg_commands=(itfcode "'$itfcode' --itf14 --input gtin13-1e5.txt --svg out/ > /dev/null 2>&1"
              zint "zint -b 89 --batch --filetype=SVG -o 'zout/~~~~~~.svg' -i gtin13-1e5.txt > /dev/null"
              floor "./floor unnamed out 100000 sample.svg"
              zfloor "./floor named zout 100000 zsample.svg")
if [ -n "${ITFCODE_BEFORE:-}" ]; then
    svg_commands+=(before "'$ITFCODE_BEFORE' --itf14 --input gtin13-1e5.txt --svg out/ > /dev/null 2>&1")
fi
read -r ours theirs floor zfloor < <(python3 - 3 "${svg_commands[@]}" <<'PY'
import os, resource, shutil, statistics, subprocess, sys, time
rounds, pairs = int(sys.argv[1]), list(zip(sys.argv[2::2], sys.argv[3::2]))
wall = {name: [] for name, _ in pairs}
cpu = {name: [] for name, _ in pairs}
for _ in range(rounds):
    for name, command in pairs:
        shutil.rmtree("out", ignore_errors=True)
        shutil.rmtree("zout", ignore_errors=True)
        os.mkdir("zout")
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        subprocess.run(command, shell=True, check=True)
        wall[name].append(time.monotonic() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpu[name].append((after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime))
for name, _ in pairs:
    print("%-8s %.2f s (user %.2f s, system %.2f s)" % (
        name, statistics.median(wall[name]), statistics.median(c[0] for c in cpu[name]),
        statistics.median(c[1] for c in cpu[name])), file=sys.stderr)
print("%.4f %.4f %.4f %.4f" % tuple(statistics.median(wall[name])
                                    for name in ("itfcode", "zint", "floor", "zfloor")))
PY
)
mem=$(footprint "$itfcode" --itf14 --input gtin13-1e5.txt --svg out/)
echo "itfcode ${ours} s ($(describe out/000001.svg) each), zint ${theirs} s: zint takes $(ratio "$theirs" "$ours")x itfcode's time; itfcode: $mem"
echo "the system calls alone: ${floor} s for itfcode's files ($(describe sample.svg) each), ${zfloor} s for zint's ($(describe zsample.svg)); zint over itfcode's floor: $(ratio "$theirs" "$floor")x, the most itfcode could be faster on this file system"

echo "== instructions an image, itfcode and zint (callgrind, 100 images, the programs' start included)"
count() {  # instructions of a command, over 100
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" "$@" > /dev/null 2> "$work/cg.err"
    echo $(( $(sed -n 's/^summary: //p' "$work/cg.out") / 100 ))
}
printf '%-22s %14s %14s %8s\n' "Image" "itfcode" "zint" "zint/us"
for kind in "svg" "png 203 1" "png 203 8" "png 600 1" "png 600 8"; do
    read -r format dpi depth <<< "$kind"
    rm -rf out zout && mkdir zout
    if [ "$format" = svg ]; then
        ours=$(count "$itfcode" --itf14 --input gtin13-100.txt --svg out/)
        theirs=$(count zint -b 89 --batch --filetype=SVG -o 'zout/~~~~~~.svg' -i gtin13-100.txt)
        name="SVG"
    else
        case $dpi in 203) scale=2 ;; 600) scale=6 ;; esac
        ours=$(count "$itfcode" --itf14 --input gtin13-100.txt --png out/ --dpi "$dpi" --depth "$depth")
        theirs=$(count zint -b 89 --batch --scale=$scale --height=63.5 --filetype=PNG \
            -o 'zout/~~~~~~.png' -i gtin13-100.txt)
        name="PNG $dpi dpi, $depth bit"
    fi
    printf '%-22s %14s %14s %7sx\n' "$name" "$ours" "$theirs" "$(ratio "$theirs" "$ours")"
done
