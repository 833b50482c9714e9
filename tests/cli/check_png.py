#!/usr/bin/python3
"""itfcode's PNG images at a printer's resolution, measured from their pixels.

For 203, 300 and 600 dpi, plain and ITF-14 symbols at several --x-mm, with and without --bwr:
every narrow element is the same whole number of dots and every wide one three times as many,
and that module is the one reported on standard error (or within 1 % of the one asked when
nothing is reported); --bwr narrows every bar by exactly that many dots, split between its two
edges, and widens every space as much; the pHYs chunk holds the dpi; ITF-14 images keep GS1's
module, bar height, frame and 11-module quiet zones; zbar and zxing-cpp decode every image; the
8-bit image is the 1-bit one with smoothed text. Pillow reads the files (an independent decoder).

Usage: check_png.py PROGRAM
       check_png.py --runner WINE PROGRAM.exe --same-as LINUX_PROGRAM
The second form draws the same images with both programs and compares them byte for byte.
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

import zxingcpp
from PIL import Image

from symbol_measure import measure

GS1_MODULE, GS1_BAR_HEIGHT = 0.495, 31.75
ITF14_QUIET, QUIET = 11, 10
CODES = {"plain": ["123456", "00998877665544"], "itf14": ["1234567890123", "0400638133393"]}

failures = []


def expect(condition, what):
    print("%s %s" % ("ok  " if condition else "FAIL", what))
    if not condition:
        failures.append(what)


def check_digit(digits):
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def encoded(mode, code):
    return code + check_digit(code) if mode == "itf14" else code


class Runner:
    def __init__(self, program, runner=None):
        self.command = ([runner] if runner else []) + [os.path.abspath(program)]
        self.env = dict(os.environ, WINEDEBUG="-all")

    def run(self, args, cwd):
        return subprocess.run(self.command + args, capture_output=True, cwd=cwd, env=self.env,
                              timeout=300)


def cases():
    """(name, options, mode, dpi, asked module or None, bwr dots). The reductions are those a
    printer's spread would call for, up to a third of the module: a symbol narrowed more does
    not decode unprinted."""
    table = []
    for dpi, reductions in ((203, (0, 1)), (300, (0, 1, 2)), (600, (0, 2, 3))):
        for mode, modules in (("plain", (None, 0.25, 0.5)), ("itf14", (None, 0.635, 1.016))):
            for module in modules:
                dots = round((module or (GS1_MODULE if mode == "itf14" else 0.33)) * dpi / 25.4)
                for bwr in (r for r in reductions if r <= max(1, dots // 3)):
                    options = ["--dpi", str(dpi)] + (["--itf14"] if mode == "itf14" else [])
                    if module is not None:
                        options += ["--x-mm", str(module)]
                    if bwr:
                        options += ["--bwr", str(bwr)]
                    name = "%s %d dpi%s%s" % (mode, dpi, " --x-mm %g" % module if module else "",
                                                " --bwr %d" % bwr if bwr else "")
                    table.append((name, options, mode, dpi, module, bwr))
    return table


def draw(runner, work, name, options, codes):
    """Runs the program; returns the folder of numbered PNGs and the standard error."""
    folder = os.path.join(work, re.sub(r"[^A-Za-z0-9.]+", "-", name).strip("-"))
    done = runner.run(["--png", folder + "/"] + options + codes, work)
    expect(done.returncode == 0, "%s: drawn (%s)" % (name, done.stderr.decode().strip()))
    return folder, done.stderr.decode()


def chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    at, found = 8, {}
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        found[kind.decode()] = (body, crc == zlib.crc32(kind + body))
        at += 12 + length
    return data[:8], found


def zbar(path):
    done = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", path],
                          capture_output=True, text=True)
    return done.stdout.strip()


def zxing(image):
    result = zxingcpp.read_barcode(image.convert("L"))
    return result.text if result and result.valid else ""


def check_file(name, path, mode, digits, dpi, module_dots, bwr):
    """One PNG: its chunks, resolution, elements, frame and decodes."""
    signature, found = chunks(path)
    expect(signature == b"\x89PNG\r\n\x1a\n" and list(found)[0] == "IHDR" and
           list(found)[-1] == "IEND" and all(ok for _, ok in found.values()),
           "%s: PNG signature, IHDR first, IEND last, every CRC right" % name)
    phys, _ = found.get("pHYs", (b"", False))
    per_metre = struct.unpack(">IIB", phys) if len(phys) == 9 else (0, 0, 0)
    expect(per_metre[0] == per_metre[1] == round(dpi / 0.0254) and per_metre[2] == 1 and
           round(per_metre[0] * 0.0254) == dpi,
           "%s: pHYs holds %d dpi (%d pixels a metre)" % (name, dpi, per_metre[0]))

    image = Image.open(path)
    m = measure(image)
    bars = [b + bwr for b in m["bars"]]
    spaces = [s - bwr for s in m["spaces"]]
    expect(set(bars) | set(spaces) == {module_dots, 3 * module_dots},
           "%s: narrow elements %d dots, wide %d, give or take the %d of --bwr (bars %s, spaces %s)"
           % (name, module_dots, 3 * module_dots, bwr, sorted(set(m["bars"])),
              sorted(set(m["spaces"]))))
    quiet = ITF14_QUIET if mode == "itf14" else QUIET
    expect(m["quiet_left"] == quiet * module_dots + bwr // 2 and
           m["quiet_right"] == quiet * module_dots + bwr - bwr // 2,
           "%s: quiet zones of %d modules, the reduction split %d left and %d right"
           % (name, quiet, bwr // 2, bwr - bwr // 2))
    if mode == "itf14":
        mm = 25.4 / dpi
        expect(module_dots * mm >= GS1_MODULE - 1e-9 and m["bar_height"] * mm >= GS1_BAR_HEIGHT and
               m["framed"] and m["frame_top"] == m["frame_left"] == 5 * module_dots,
               "%s: module %.3f mm, bars %.2f mm, frame of 5 modules (GS1)"
               % (name, module_dots * mm, m["bar_height"] * mm))
    expect(zbar(path) == digits, "%s: zbar reads %s" % (name, digits))
    expect(zxing(image) == digits, "%s: zxing-cpp reads %s" % (name, digits))
    return m


def reported_module(stderr, dpi):
    match = re.search(r"the PNG's module is (\d+) dots? at (\d+) dpi, ([\d.]+) mm", stderr)
    if not match:
        return None
    dots = int(match.group(1))
    return dots, int(match.group(2)) == dpi and abs(float(match.group(3)) - dots * 25.4 / dpi) < 1e-4


def check_linux(program, work):
    runner = Runner(program)
    widths = {}
    for name, options, mode, dpi, module, bwr in cases():
        folder, stderr = draw(runner, work, name, options, CODES[mode])
        asked = module or (GS1_MODULE if mode == "itf14" else 0.33)
        first = Image.open(os.path.join(folder, "000001.png"))
        measured = measure(first)
        module_dots = (min(measured["bars"]) + min(measured["spaces"])) // 2
        report = reported_module(stderr, dpi)
        drawn_mm = module_dots * 25.4 / dpi
        if report:
            expect(report[0] == module_dots and report[1],
                   "%s: the module reported, %d dots, is the one drawn (%d)"
                   % (name, report[0], module_dots))
        else:
            expect(abs(drawn_mm - asked) <= 0.01 * asked,
                   "%s: nothing reported, and %d dots (%.4f mm) are within 1 %% of %g mm"
                   % (name, module_dots, drawn_mm, asked))
        expect(module_dots == max(round(asked * dpi / 25.4),
                                  -(-GS1_MODULE * dpi // 25.4) if mode == "itf14" else 1),
               "%s: %d dots a module, the nearest whole number to %g mm%s"
               % (name, module_dots, asked, " not under GS1's" if mode == "itf14" else ""))
        for number, code in enumerate(CODES[mode], 1):
            path = os.path.join(folder, "%06d.png" % number)
            m = check_file("%s, %s" % (name, code), path, mode, encoded(mode, code), dpi,
                           module_dots, bwr)
            widths[(mode, dpi, module, code, bwr)] = m

    # Against the same symbol without reduction: every bar exactly bwr dots narrower, every
    # space as much wider, the symbol as wide.
    for (mode, dpi, module, code, bwr), m in widths.items():
        if not bwr:
            continue
        full = widths[(mode, dpi, module, code, 0)]
        expect(m["width"] == full["width"] and len(m["bars"]) == len(full["bars"]) and
               all(a - b == bwr for a, b in zip(full["bars"], m["bars"])) and
               all(b - a == bwr for a, b in zip(full["spaces"], m["spaces"])),
               "%s %d dpi --x-mm %s %s: --bwr %d takes %d dots off every bar"
               % (mode, dpi, module, code, bwr, bwr))

    # Every module of whole dots in the manual's table, as an ITF-14 (under 0.495 mm with
    # --no-gs1-limits): drawn at that many dots, and read by zbar and zxing-cpp.
    table = {203: (2, 3, 4, 5, 6, 8), 300: (3, 4, 6, 7, 8, 12), 600: (6, 8, 12, 15, 20, 24)}
    code = CODES["itf14"][1]
    for dpi, dots_list in table.items():
        for dots in dots_list:
            name = "ITF-14 at %d dots, %d dpi" % (dots, dpi)
            folder, _ = draw(runner, work, name, ["--dpi", str(dpi), "--itf14", "--no-gs1-limits",
                                                  "--x-mm", "%.4f" % (dots * 25.4 / dpi)], [code])
            path = os.path.join(folder, "000001.png")
            m = measure(path)
            expect(min(m["bars"]) == dots and min(m["spaces"]) == dots and
                   zbar(path) == encoded("itf14", code) and
                   zxing(Image.open(path)) == encoded("itf14", code),
                   "%s: %d dots a module, read by zbar and zxing-cpp" % (name, dots))

    # 8 bits: the same picture, grey only at the edges of the digits.
    one, _ = draw(runner, work, "depth 1", ["--dpi", "300", "--itf14"], CODES["itf14"][:1])
    eight, _ = draw(runner, work, "depth 8", ["--dpi", "300", "--itf14", "--depth", "8"],
                    CODES["itf14"][:1])
    a = Image.open(os.path.join(one, "000001.png"))
    b = Image.open(os.path.join(eight, "000001.png"))
    m = measure(a)
    text_top = m["frame_top"] + m["bar_height"] + m["frame_bottom"]
    greys = {v for v in b.crop((0, 0, b.width, text_top)).getdata()}
    thresholded = b.point(lambda v: 255 if v >= 128 else 0).convert("1")
    expect(a.mode == "1" and b.mode == "L" and greys == {0, 255} and
           list(thresholded.getdata()) == list(a.getdata()) and
           len(set(b.crop((0, text_top, b.width, b.height)).getdata())) > 2,
           "--depth 8: the 1-bit picture, with grey only at the edges of the digits")
    expect(zxing(b) == encoded("itf14", CODES["itf14"][0]), "--depth 8: zxing-cpp reads it")

    # --bearer-mm: GS1's 4.83 mm for corrugated board, in whole dots.
    folder, _ = draw(runner, work, "corrugated", ["--dpi", "300", "--itf14", "--bearer-mm",
                                                  "4.83"], CODES["itf14"][:1])
    m = measure(os.path.join(folder, "000001.png"))
    expect(m["frame_top"] == m["frame_left"] == m["frame_bottom"] == m["frame_right"] ==
           round(4.83 * 300 / 25.4), "--bearer-mm 4.83: a frame of %d dots at 300 dpi"
           % round(4.83 * 300 / 25.4))
    expect(zbar(os.path.join(folder, "000001.png")) == encoded("itf14", CODES["itf14"][0]),
           "--bearer-mm 4.83: zbar reads it")

    # One file for one code; an SVG and a PNG of the same code side by side.
    done = runner.run(["--png", "one.png", "--svg", "one.svg", "--itf14", "1234567890123"], work)
    expect(done.returncode == 0 and os.path.exists(os.path.join(work, "one.png")) and
           os.path.exists(os.path.join(work, "one.svg")), "--png FILE with --svg FILE")
    done = runner.run(["--png", "two.png", "12", "34"], work)
    expect(done.returncode == 1 and done.stderr.decode().startswith(
           "itfcode: the PNG's module is 4 dots at 300 dpi, 0.3387 mm (0.33 mm asked)\n"
           "itfcode: argument 2: --png 'two.png' is one file, which holds the first code"),
           "--png FILE: a second code gets no image, as with --svg")
    done = runner.run(["--png", "x.png", "--dpi", "2400", "--x-mm", "10", "12"], work)
    expect(done.returncode == 1 and done.stdout == "É-Ê\n".encode() and
           re.fullmatch(r"itfcode: argument 1: no image 'x.png': it would be 44415 x \d+ pixels, too "
                        r"many: lower --dpi or --x-mm\n", done.stderr.decode()) and
           not os.path.exists(os.path.join(work, "x.png")),
           "an image of too many pixels is not drawn, its code still written")


def check_same(program, runner_path, linux, work):
    windows = Runner(program, runner_path)
    native = Runner(linux)
    table = cases() + [("depth 8", ["--dpi", "300", "--itf14", "--depth", "8"], "itf14", 300,
                        None, 0)]
    for name, options, mode, _, _, _ in table:
        a, a_err = draw(windows, work, "windows " + name, options, CODES[mode])
        b, b_err = draw(native, work, "linux " + name, options, CODES[mode])
        files = sorted(os.listdir(b))
        same = files == sorted(os.listdir(a)) and all(
            open(os.path.join(a, f), "rb").read() == open(os.path.join(b, f), "rb").read()
            for f in files)
        expect(same and a_err == b_err and files,
               "%s: itfcode.exe's PNGs are the Linux program's, byte for byte" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner")
    parser.add_argument("--same-as")
    parser.add_argument("program")
    args = parser.parse_args()
    if args.same_as and not os.path.exists(args.same_as):
        print("no Linux program at %s: build the native preset first" % args.same_as)
        return 77  # skipped
    with tempfile.TemporaryDirectory() as work:
        if args.same_as:
            check_same(args.program, args.runner, args.same_as, work)
        else:
            check_linux(args.program, work)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
