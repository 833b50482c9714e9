#!/usr/bin/python3
"""itfcode check: GS1's ITF-14 rules held against fonts at a size and against images.

The fonts: every size of docs/fonts.md's table whose module is a whole number of dots at a
printer passes there in the ITF-14 Text families, and every size marked half a dot fails on its
dots. Images: our own PNGs at 203, 300 and 600 dpi pass, and each one drawn to break one rule
fails on that rule alone; zint's default ITF-14 and bwip-js' fail on their bars' height and pass
in their compliant-height forms (made here, when zint and web/'s bwip-js are installed); SVG and
PDF are drawn by librsvg and poppler. Every PNG colour type reads as the same symbol; hostile
files (empty, one pixel, 30,000 x 30,000, truncated, damaged) are refused with a reason, within
a bounded memory.

Usage: check_design.py [--runner WINE] PROGRAM [--web DIR]
"""

import argparse
import io
import json
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
failures = []


def expect(condition, what, detail=""):
    print("%s %s" % ("ok  " if condition else "FAIL", what))
    if not condition:
        failures.append(what)
        if detail:
            print("     " + str(detail).replace("\n", "\n     "))


class Program:
    def __init__(self, program, runner):
        self.command = ([runner] if runner else []) + [os.path.abspath(program)]
        self.wine = bool(runner)
        self.limit_memory = True
        self.env = dict(os.environ, WINEDEBUG="-all")

    def run(self, args, cwd, memory=None):
        def limit():
            if memory:
                resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        return subprocess.run(self.command + args, capture_output=True, cwd=cwd, env=self.env,
                              timeout=300, preexec_fn=limit if memory and self.limit_memory and not self.wine else None)

    def check(self, args, cwd):
        """The JSON of itfcode check, its exit status and the failed rules."""
        # Under Wine, one run in some hundreds on a loaded machine has ended with no output at
        # all; such a run is said and tried once more. Any other output stands as it is.
        r = self.run(["check", "--json"] + args, cwd)
        if self.wine and not r.stdout.strip():
            print("     check %s printed nothing (status %d, stderr %r): tried again" % (
                " ".join(args), r.returncode, r.stderr[-400:]))
            r = self.run(["check", "--json"] + args, cwd)
        try:
            result = json.loads(r.stdout.decode())
        except ValueError:
            # The case that called this fails; say why, as it cannot.
            print("     check %s gave no JSON: status %d, stdout %r, stderr %r" % (
                " ".join(args), r.returncode, r.stdout[-400:], r.stderr[-400:]))
            return r.returncode, None, None
        failed = sorted(rule["rule"] for rule in result.get("rules", []) if not rule["pass"])
        return r.returncode, result, failed


def font_table():
    """(size, [(dpi, dots text)]) of the ITF-14 sizes table in docs/fonts.md."""
    rows = []
    with open(os.path.join(ROOT, "docs", "fonts.md"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"\| ([\d.]+) pt \| [\d.]+ mm \| ([^|]+) \|", line)
            if m:
                dots = [d.strip() for d in m.group(2).split("·")]
                rows.append((float(m.group(1)), list(zip((203, 300, 600), dots))))
    return rows


def check_fonts(program, work):
    rows = font_table()
    expect(len(rows) >= 10, "docs/fonts.md's table of ITF-14 sizes is read (%d rows)" % len(rows))
    for size, columns in rows:
        for dpi, dots in columns:
            whole = re.fullmatch(r"\d+", dots)
            half = "½" in dots
            if not whole and not half:
                continue
            for family in ("Barlab ITF-14 Text", "Barlab ITF-14 Text BWR15"):
                status, result, failed = program.check(
                    ["--font", family, "--size", str(size), "--dpi", str(dpi)], work)
                if whole:
                    expect(status == 0 and failed == [],
                           "%s %s pt at %d dpi (%s dots a module) passes" % (family, size, dpi, dots),
                           failed)
                else:
                    expect(status == 1 and "dots" in failed,
                           "%s %s pt at %d dpi (%s) fails on its dots" % (family, size, dpi, dots),
                           failed)
    # The families without the text or the frame fail on what they lack, and say which sizes pass.
    cases = [
        (["--font", "Barlab ITF-14", "--size", "51.07", "--dpi", "203"], ["text"]),
        (["--font", "Barlab ITF", "--size", "51.07", "--dpi", "203"], ["bar-height", "bearer", "text"]),
        (["--font", "Barlab ITF-14 Text", "--size", "50", "--dpi", "300"], ["module"]),
        (["--font", "Barlab ITF-14 Text", "--size", "51.84", "--dpi", "300", "--plate"], ["bearer"]),
        (["--font", "barlab itf-14 text bwr10", "--size", "102.15", "--dpi", "203", "--plate"], []),
    ]
    for args, want in cases:
        status, result, failed = program.check(args, work)
        expect(status == (1 if want else 0) and failed == want,
               "check %s fails on %s" % (" ".join(args), want or "nothing"), failed)
    status, result, _ = program.check(["--font", "Barlab ITF-14 Text", "--size", "64.8", "--dpi", "300"], work)
    expect(status == 1 and result["nearestPassingSizesPt"] == [60.48, 69.12],
           "64.8 pt at 300 dpi fails, and the nearest sizes that pass are 60.48 and 69.12 pt",
           result)


def draw(program, work, name, args, code="4006381333931"):
    r = program.run(["--gtin", "--png", name] + args + [code], work)
    if r.returncode != 0:
        expect(False, "itfcode draws %s" % name, r.stderr.decode())
    return os.path.join(work, name)


def check_own_images(program, work):
    for dpi in (203, 300, 600):
        cases = [
            ([], []),
            (["--bwr", "1"], []),
            (["--x-mm", "0.8", "--bearer-mm", "4.83"], []),
            (["--no-text"], ["text"]),
            (["--no-gs1-limits", "--height-mm", "25"], ["bar-height"]),
            (["--no-gs1-limits", "--x-mm", "0.4"], ["module"]),
        ]
        for args, want in cases:
            name = "own-%d-%d.png" % (dpi, len(failures) + cases.index((args, want)))
            draw(program, work, name, ["--dpi", str(dpi)] + args)
            status, result, failed = program.check([name], work)
            expect(status == (1 if want else 0) and failed == want,
                   "itfcode --gtin --png %s at %d dpi: fails on %s" % (" ".join(args), dpi,
                                                                      want or "nothing"), failed)
            if result and not want:
                f = result["figures"]
                dots = f["dotsPerModule"]
                expect(f["digits"] == "04006381333931" and f["bearer"] == "frame"
                       and abs(dots - round(dots)) < 1e-6 and f["quietLeftModules"] >= 11
                       and f["barHeightMm"] >= 31.75 and abs(f["ratio"] - 3) < 1e-6,
                       "  its figures: the GTIN-14, whole dots, 11X quiet zones, the frame", f)
    # --plate asks 4.83 mm of bearer: the 5-module frame at 0.495 mm is short of it.
    name = draw(program, work, "plate.png", ["--dpi", "300"])
    status, _, failed = program.check(["--plate", name], work)
    expect(status == 1 and failed == ["bearer"], "--plate fails a 2.5 mm frame", failed)
    # A code that is not a GTIN-14, and one with a wrong check digit.
    r = program.run(["--png", "short.png", "--bearer", "--text", "--x-mm", "0.5", "--dpi", "300",
                     "--height-mm", "32", "123456"], work)
    status, _, failed = program.check(["short.png"], work)
    expect(status == 1 and failed == ["digits"], "a 6-digit ITF fails on its digits", failed)
    r = program.run(["--png", "wrong.png", "--bearer", "--text", "--x-mm", "0.5", "--dpi", "300",
                     "--height-mm", "32", "04006381333932"], work)
    status, result, failed = program.check(["wrong.png"], work)
    expect(status == 1 and failed == ["check-digit"], "a wrong check digit fails", failed)


def runs_of(pixels):
    """[(start, end, dark)] of a row or column of grey pixels."""
    runs, start = [], 0
    for i in range(1, len(pixels) + 1):
        if i == len(pixels) or (pixels[i] < 128) != (pixels[start] < 128):
            runs.append((start, i, pixels[start] < 128))
            start = i
    return runs


def check_flaws_off_the_middle(program, work):
    """Flaws away from the middle row, where the symbol is measured, still fail their rule."""
    name = draw(program, work, "flawless.png", ["--dpi", "300"])
    image = Image.open(name).convert("L")
    width, height = image.size
    pixels = image.load()
    row = runs_of([pixels[x, height // 2] for x in range(width)])
    # The frame's side, the quiet zone, then the start's first bar.
    quiet, first_bar = row[1], row[2]
    assert not quiet[2] and first_bar[2], row[:3]
    column = runs_of([pixels[(quiet[0] + quiet[1]) // 2, y] for y in range(height)])
    top, bottom = column[1][0], column[1][1]  # the light between the frame's top and bottom
    module = first_bar[1] - first_bar[0]
    half = (top + bottom) // 2
    near = first_bar[0] - 4 * module  # a mark's right edge: the quiet zone is 4X to it
    short_mm = (bottom - half) * 25.4 / 300
    flaws = [
        # A bar short of the others: the start's first, cut to half the height from the top.
        ("bar-height", "the start's first bar half as tall as the others", 255,
         [(first_bar[0], top, first_bar[1], half)], ("barHeightMm", short_mm - 0.1, short_mm + 0.1)),
        # Marks in the quiet zone, the nearer one over the top of the bars, a farther one lower.
        ("quiet-zones", "marks in the quiet zone away from the middle row", 0,
         [(near - module, top + 10, near, top + 10 + module),
          (near - 4 * module, half + 20, near - 3 * module, half + 20 + module)],
         ("quietLeftModules", 3.9, 4.1)),
    ]
    for rule, what, ink, boxes, (figure, least, most) in flaws:
        flawed = image.copy()
        for box in boxes:
            flawed.paste(ink, box)
        path = os.path.join(work, "flawed-%s.png" % rule)
        flawed.save(path, dpi=(300, 300))
        status, result, failed = program.check([path], work)
        expect(status == 1 and failed == [rule], "%s fails on %s" % (what, rule), failed)
        got = result["figures"][figure] if result else None
        expect(got is not None and least <= got <= most,
               "  %s is %s to %s" % (figure, least, most), got)


def check_pixels_not_square(program, work):
    """A PNG whose rows are closer than its columns (600 dpi down, 300 across) is refused: its
    32 mm of bars in 300-dpi pixels are 16 mm."""
    name = os.path.join(work, "not-square.png")
    Image.open(os.path.join(work, "flawless.png")).save(name, dpi=(300, 600))
    why = ("itfcode %s: 'not-square.png': its pixels are not square (300 dpi across, 600 down, "
           "in its pHYs chunk): save it at one resolution, or give --dpi if its pixels are in "
           "fact square\n")
    for command in ("check", "grade"):
        r = program.run([command, "not-square.png"], work)
        expect(r.returncode == 2 and r.stderr.decode() == why % command and not r.stdout,
               "%s refuses pixels that are not square" % command, (r.returncode, r.stderr))
    r = program.run(["check", "--dpi", "300", "not-square.png"], work)
    expect(r.returncode == 0, "  and takes them as --dpi says", r.stdout.decode()[-300:])


def check_json_of_any_name(program, work):
    """--json is UTF-8 JSON whatever bytes the file's name holds (a quote, a line end, not UTF-8)."""
    if program.wine:
        return  # Windows names are Unicode: there are no such bytes
    name = os.path.join(work.encode(), b'we\xffird"\n.png')
    shutil.copy(os.path.join(work, "flawless.png"), name)
    r = program.run(["check", "--json", name], work)
    try:
        result = json.loads(r.stdout.decode("utf-8"))
    except ValueError as error:
        result = error
    expect(isinstance(result, dict) and result["input"].endswith('we\ufffdird"\n.png')
           and result["pass"] and r.returncode == 0,
           "--json of a name that is not UTF-8 is UTF-8 JSON", result)


def check_png_kinds(program, work):
    name = draw(program, work, "kinds.png", ["--dpi", "300", "--depth", "8"])
    base = Image.open(name)
    dpi = base.info.get("dpi", (300, 300))
    kinds = {
        "1": base.convert("1"), "L": base.convert("L"), "LA": base.convert("LA"),
        "RGB": base.convert("RGB"), "RGBA": base.convert("RGBA"), "P": base.convert("P"),
        "P-4bit": base.convert("P", palette=Image.ADAPTIVE, colors=16),
        "I;16": base.convert("I").point(lambda v: v * 257).convert("I;16"),
    }
    for kind, image in kinds.items():
        path = os.path.join(work, "kind-%s.png" % kind.replace(";", ""))
        image.save(path, dpi=dpi, **({"bits": 4} if kind == "P-4bit" else {}))
        status, result, failed = program.check([path], work)
        expect(status == 0 and result["figures"]["digits"] == "04006381333931",
               "a PNG of mode %s reads as the same symbol and passes" % kind, failed)
    # Red bars are light to a scanner's red light: not found.
    red = Image.new("RGB", base.size, "white")
    red.paste((255, 0, 0), mask=base.convert("L").point(lambda v: 255 - v))
    red.save(os.path.join(work, "red.png"), dpi=dpi)
    status, result, _ = program.check(["red.png"], work)
    expect(status == 1 and result["pass"] is False and "error" in result,
           "red bars are not seen (as a 660 nm scanner would not)", result)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(width, height, depth=8, colour=0, rows=None, extra=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 0)
    data = b"" if rows is None else zlib.compress(rows)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", data) + \
        chunk(b"IEND", b"")


def check_hostile(program, work):
    good = open(draw(program, work, "good.png", ["--dpi", "300"]), "rb").read()
    cases = {
        "empty.png": (b"", 2, "empty"),
        "text.png": (b"not a picture\n", 2, "not a PNG"),
        "truncated.png": (good[: len(good) // 2], 2, "truncated"),
        "no-iend.png": (good[:-12], 2, "truncated"),
        "crc.png": (good[:40] + bytes([good[40] ^ 1]) + good[41:], 2, "CRC"),
        "huge.png": (png_bytes(30000, 30000, rows=b""), 2, "30000 x 30000 pixels"),
        "wide.png": (png_bytes(0x7FFFFFFF, 1, rows=b""), 2, "pixels"),
        "zero.png": (png_bytes(0, 5, rows=b""), 2, "no pixels"),
        "one-pixel.png": (png_bytes(1, 1, rows=b"\0\xff"), 1, "too small"),
        "short-rows.png": (png_bytes(100, 100, rows=b"\0" * 101 * 10), 2, "truncated"),
        "bad-filter.png": (png_bytes(4, 2, rows=b"\x09\0\0\0\0" * 2), 2, "filter"),
        "bad-depth.png": (png_bytes(4, 2, depth=3, rows=b"\0" * 10), 2, "bit depth"),
        "no-palette.png": (png_bytes(4, 2, colour=3, rows=b"\0" * 10), 2, "palette"),
        "interlaced.png": (good[:28] + b"\x01" + good[29:], 2, "CRC"),
        "16-bit-blank.png": (png_bytes(50, 50, depth=16, rows=(b"\0" + b"\xff" * 100) * 50), 1,
                             "no Interleaved 2 of 5"),
    }
    for name, (data, status, reason) in cases.items():
        with open(os.path.join(work, name), "wb") as f:
            f.write(data)
        # 512 MB of address space: a reader that allocated by the header would not get by.
        r = program.run(["check", "--dpi", "300", name], work, memory=512 << 20)
        said = (r.stdout + r.stderr).decode(errors="replace")
        expect(r.returncode == status and reason in said and name in said,
               "%s: exit %d, '%s' said" % (name, status, reason), (r.returncode, said))


def check_usage(program, work):
    name = draw(program, work, "u.png", ["--dpi", "300"])
    no_phys = os.path.join(work, "nophys.png")
    Image.open(name).save(no_phys)
    cases = [
        (["check"], "give a FILE"),
        (["check", "--bogus", "u.png"], "unknown option"),
        (["check", "--dpi", "10", "u.png"], "--dpi"),
        (["check", "--font", "Arial", "--size", "50", "--dpi", "300"], "not a Barlab ITF family"),
        (["check", "--font", "Barlab ITF-14", "--dpi", "300"], "--size"),
        (["check", "nophys.png"], "give --dpi"),
        (["check", "missing.png"], "cannot read"),
    ]
    for args, said in cases:
        r = program.run(args, work)
        expect(r.returncode == 2 and said in r.stderr.decode(), "itfcode %s: usage error" % " ".join(args),
               r.stderr.decode())
    status, result, failed = program.check(["--dpi", "300", "nophys.png"], work)
    expect(status == 0 and result["dpiFrom"] == "--dpi", "--dpi gives a PNG its resolution")
    r = program.run(["check", "u.png"], work)
    out = r.stdout.decode()
    expect(r.returncode == 0 and re.search(r"^PASS  bar-height: +[\d.]+ mm  \[GS1: at least 31\.75 mm\]$",
                                           out, re.M),
           "the text output gives each rule, what it measured and GS1's figure", out)


def check_vector(program, work):
    if program.wine:
        program.run(["--gtin", "--svg", "v.svg", "4006381333931"], work)
        r = program.run(["check", "--dpi", "600", "v.svg"], work)
        expect(r.returncode == 2 and "no rasteriser" in r.stderr.decode(),
               "an SVG is refused where there is no rasteriser", r.stderr.decode())
        return
    program.run(["--gtin", "--svg", "v.svg", "--x-mm", "0.508", "4006381333931"], work)
    subprocess.run(["rsvg-convert", "-f", "pdf", "-o", os.path.join(work, "v.pdf"),
                    os.path.join(work, "v.svg")], check=True)
    for name in ("v.svg", "v.pdf"):
        status, result, failed = program.check(["--dpi", "600", name], work)
        expect(status == 0 and result["figures"]["digits"] == "04006381333931"
               and abs(result["figures"]["dotsPerModule"] - 12) < 0.05,
               "%s drawn at 600 dpi passes (12 dots a module)" % name, failed)
    r = program.run(["check", "v.svg"], work)
    expect(r.returncode == 2 and "give --dpi" in r.stderr.decode(), "an SVG needs --dpi")


def check_peers(program, work, web):
    """zint's and bwip-js' ITF-14, as they draw it and with bars of a compliant height."""
    if shutil.which("zint"):
        # 12 pixels a module: 0.508 mm at 600 dpi.
        for extra, want in (([], ["bar-height"]), (["--compliantheight"], []),
                            (["--compliantheight", "--bind", "--border=5"], [])):
            out = os.path.join(work, "zint%d.png" % len(extra))
            subprocess.run(["zint", "--barcode=89", "--scale=6", "-d", "1234567890123", "-o", out]
                           + extra, check=True, capture_output=True)
            status, result, failed = program.check(["--dpi", "600", out], work)
            expect(status == (1 if want else 0) and failed == want,
                   "zint --barcode=89 %s fails on %s" % (" ".join(extra), want or "nothing"),
                   (failed, result and result["figures"]))
            if "--bind" in extra:
                expect(result["figures"]["bearer"] == "bars",
                       "  zint --bind draws bearer bars over and under", result["figures"])
            if want:
                expect(abs(result["figures"]["barHeightMm"] - 25.4) < 0.1,
                       "  zint's default bars are 25.4 mm tall", result["figures"])
    else:
        print("skip zint: not installed")
    bwip = os.path.join(web, "node_modules", "bwip-js")
    if not os.path.isdir(bwip) or not shutil.which("node"):
        print("skip bwip-js: run npm ci in web/")
        return
    # bwip-js draws 72 dpi times its scale; 4 pixels a module are 0.5 mm on a 203-dpi printer.
    for height, want in ((None, ["bar-height"]), (23, [])):
        out = os.path.join(work, "bwip%s.png" % height)
        subprocess.run(["node", os.path.join(HERE, "make_bwipjs.mjs"), web, out, str(height or "")],
                       check=True)
        status, result, failed = program.check(["--dpi", "203", out], work)
        expect(status == (1 if want else 0) and failed == want,
               "bwip-js itf14 %s fails on %s" % ("height=%s" % height if height else "as drawn",
                                                 want or "nothing"),
               (failed, result and result["figures"]))
        if want:
            expect(abs(result["figures"]["barHeightMm"] - 17.6) < 0.2,
                   "  bwip-js' default bars are 17.6 mm tall", result["figures"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runner")
    parser.add_argument("--web", default=os.path.join(ROOT, "web"))
    parser.add_argument("--no-memory-limit", action="store_true",
                        help="for sanitizer builds, whose shadow memory needs more address space")
    parser.add_argument("program")
    args = parser.parse_args()
    program = Program(args.program, args.runner)
    program.limit_memory = not args.no_memory_limit
    with tempfile.TemporaryDirectory() as work:
        check_fonts(program, work)
        check_own_images(program, work)
        check_flaws_off_the_middle(program, work)
        check_json_of_any_name(program, work)
        check_pixels_not_square(program, work)
        check_png_kinds(program, work)
        check_hostile(program, work)
        check_usage(program, work)
        check_vector(program, work)
        check_peers(program, work, args.web)
    if failures:
        print("%d failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
