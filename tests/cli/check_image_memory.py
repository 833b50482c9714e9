#!/usr/bin/python3
"""The memory itfcode's images take, under an address-space limit (prlimit --as): the largest
PNG it accepts (at 8 bits a pixel, the larger kind) is drawn within the memory its pixel limit is
meant to allow, one digit pair more is refused with a message, and a long SVG with clear text and
bearers is written as it is made, so its memory does not grow with the file.

Usage: check_image_memory.py PROGRAM
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

# The pixel limit of a PNG: 2^27 pixels, a byte each while drawn (128 MiB). Beyond the raster,
# the program, its libraries and the compressed file fit in this much address space.
MAX_PIXELS = 1 << 27
PNG_ADDRESS_SPACE = 200 << 20
# 100,000 digits of SVG are 54 MB of file; written as made, well within this.
SVG_ADDRESS_SPACE = 48 << 20

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)


def run(program, args, limit=None):
    command = [program] + args
    if limit is not None:
        command = ["prlimit", "--as=%d" % limit, "--"] + command
    return subprocess.run(command, capture_output=True, text=True)


def refused_size(program, png, digits):
    """The size in pixels the refusal of `digits` names."""
    result = run(program, ["--png", png, "--dpi", "2400", "--depth", "8", "--text", digits])
    found = re.search(r"it would be (\d+) x (\d+) pixels, too many", result.stderr)
    check(result.returncode == 1 and found, "%d digits refused: %s" % (len(digits), result.stderr))
    return (int(found.group(1)), int(found.group(2))) if found else (0, 0)


def main():
    program = sys.argv[1]
    if shutil.which("prlimit") is None:
        print("SKIP: no prlimit")
        return 77
    work = tempfile.mkdtemp()
    try:
        png = os.path.join(work, "big.png")
        # The width grows by the same pixels with each digit pair; find the last pair that fits.
        w1, height = refused_size(program, png, "12" * 500)
        w2, _ = refused_size(program, png, "12" * 1000)
        if not height or w2 <= w1:
            return report()
        per_pair = (w2 - w1) // 500
        bare = w1 - 500 * per_pair
        pairs = (MAX_PIXELS // height - bare) // per_pair
        width = bare + pairs * per_pair
        print("largest PNG: %d digits, %d x %d pixels" % (2 * pairs, width, height))
        refused_size(program, png, "12" * (pairs + 1))

        result = run(program, ["--png", png, "--dpi", "2400", "--depth", "8", "--text",
                               "12" * pairs], PNG_ADDRESS_SPACE)
        check(result.returncode == 0,
              "the largest PNG within %d MiB: exit %d, %s" % (PNG_ADDRESS_SPACE >> 20,
                                                             result.returncode, result.stderr))
        if result.returncode == 0:
            with open(png, "rb") as f:
                head = f.read(26)
            check(struct.unpack(">II", head[16:24]) == (width, height) and head[24] == 8,
                  "the PNG is %d x %d at 8 bits" % (width, height))
            os.remove(png)

        svg = os.path.join(work, "long.svg")
        digits = "1234567890" * 10000
        result = run(program, ["--text", "--bearer", "--svg", svg, "--", digits],
                     SVG_ADDRESS_SPACE)
        check(result.returncode == 0,
              "a %d-digit SVG within %d MiB: exit %d, %s" % (len(digits), SVG_ADDRESS_SPACE >> 20,
                                                            result.returncode, result.stderr[-300:]))
        if result.returncode == 0:
            size = os.path.getsize(svg)
            with open(svg, "rb") as f:
                f.seek(size - 7)
                tail = f.read()
            check(size > 50_000_000 and tail == b"</svg>\n", "the SVG is whole (%d bytes)" % size)
    finally:
        shutil.rmtree(work)
    return report()


def report():
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
