#!/usr/bin/python3
"""itfcode's SVG images: well-formed SVG 1.1 with only the elements and attributes it needs, sized
in mm from --x-mm, rendered with rsvg-convert at two sizes and decoded by zbar, and, where the
clear text is on, read back by tesseract. The ITF-14 images measured from a raster against GS1's
figures (module, bar height, bearer frame, quiet zones); bar width reduction measured too; the
bars of random codes against zint's. Also numbered files for a batch (check_image_target.py holds
the rules of the target).

Usage: check_svg.py PROGRAM
"""

import math
import os
import random
import re
import subprocess
import sys
import tempfile

from lxml import etree
from PIL import Image, ImageOps

from symbol_measure import measure, module_of

SVG_NS = "http://www.w3.org/2000/svg"
# What the images may hold: element -> allowed attributes (all in SVG 1.1's DTD for them).
ALLOWED = {
    "svg": {"version", "width", "height", "viewBox"},
    "title": set(),
    "g": {"fill"},
    "rect": {"x", "y", "width", "height", "fill"},
    "path": {"d", "transform"},
}
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import codbar_tables  # noqa: E402

# The proportions as the compiler sees them: the images follow the element table.
TABLES = codbar_tables.load()
QUIET, ITF14_QUIET = TABLES["quiet_zone_modules"], TABLES["itf14_quiet_zone_modules"]
BEARER, BAR_HEIGHT = TABLES["bearer_modules"], TABLES["itf14_bar_modules"]
# GS1's ITF-14 figures, in mm: the smallest module and bar height, the frame of corrugated board.
GS1_MODULE, GS1_BAR_HEIGHT, GS1_CORRUGATED_BEARER = 0.495, 31.75, 4.83

failures = []


def expect(condition, what):
    print("%s %s" % ("ok  " if condition else "FAIL", what))
    if not condition:
        failures.append(what)


def check_structure(path, digits, module_mm, bearer, text, quiet=QUIET, bar_height=BAR_HEIGHT):
    with open(path, "rb") as f:
        data = f.read()
    parser = etree.XMLParser(no_network=True, load_dtd=False, resolve_entities=False)
    root = etree.fromstring(data, parser)
    doc = root.getroottree().docinfo
    name = os.path.basename(path)
    expect(doc.public_id == "-//W3C//DTD SVG 1.1//EN" and doc.xml_version == "1.0"
           and doc.encoding == "UTF-8", "%s: XML 1.0 with the SVG 1.1 doctype" % name)
    expect(root.tag == "{%s}svg" % SVG_NS and root.get("version") == "1.1",
           "%s: root is an SVG 1.1 svg element" % name)
    bad = [(el.tag, sorted(set(el.attrib) - ALLOWED.get(etree.QName(el).localname, set())))
           for el in root.iter() if etree.QName(el).namespace != SVG_NS
           or etree.QName(el).localname not in ALLOWED
           or set(el.attrib) - ALLOWED[etree.QName(el).localname]]
    expect(not bad, "%s: only svg, title, g, rect, path and their attributes %s" % (name, bad))

    x0, y0, width, height = (float(v) for v in root.get("viewBox").split())
    pairs = len(digits) // 2
    frame = BEARER if bearer else 0
    expected_width = 2 * frame + 2 * quiet + 4 + 18 * pairs + 5
    expect((x0, y0, width) == (0, 0, expected_width),
           "%s: %d modules wide (quiet zones, start, %d pairs, stop%s)"
           % (name, expected_width, pairs, ", frame" if bearer else ""))
    bars_height = bar_height + 2 * frame
    expect(height == (bars_height + 3 + 10 + 3 if text else bars_height),
           "%s: height %g modules" % (name, height))
    size_ok = all(abs(float(root.get(a)[:-2]) - v * module_mm) < 1e-3 and root.get(a).endswith("mm")
                  for a, v in (("width", width), ("height", height)))
    expect(size_ok, "%s: width and height in mm at %g mm a module" % (name, module_mm))
    paths = root.findall(".//{%s}path" % SVG_NS)
    expect(len(paths) == (len(digits) if text else 0), "%s: one outline per digit" % name)
    return width, height


def render(svg, png, width, height, pixels_per_module):
    subprocess.run(["rsvg-convert", "-w", str(int(width * pixels_per_module)),
                    "-h", str(int(height * pixels_per_module)), "-b", "white", "-o", png, svg],
                   check=True)


def zbar(png):
    done = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", png],
                          capture_output=True, text=True)
    return done.stdout.strip()


def tesseract(png, height_modules, pixels_per_module, text_top):
    image = Image.open(png).convert("L")
    top = int(text_top * pixels_per_module)
    crop = ImageOps.expand(image.crop((0, top, image.width, image.height)), border=20, fill=255)
    crop_path = png[:-4] + "-text.png"
    crop.save(crop_path)
    done = subprocess.run(["tesseract", crop_path, "stdout", "--psm", "7", "-c",
                           "tessedit_char_whitelist=0123456789"],
                          capture_output=True, text=True)
    return re.sub(r"\s", "", done.stdout)


def check_digit(digits):
    """Modulo 10, weight 3 on the rightmost digit."""
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(digits)))
    return str((10 - total % 10) % 10)


def run(program, args, cwd, stdin=b""):
    return subprocess.run([program] + args, input=stdin, capture_output=True, cwd=cwd)


def svg_size(path):
    """(width, height) of an image in modules (viewBox) and in mm (attributes)."""
    root = etree.parse(path).getroot()
    _, _, width, height = (float(v) for v in root.get("viewBox").split())
    return width, height, float(root.get("width")[:-2]), float(root.get("height")[:-2])


def check_gs1(program, work):
    """ITF-14 images against GS1's figures, measured from a raster at 8 pixels a module."""
    cases = [
        ("GS1 default", ["--itf14"], "1234567890123", {}),
        ("GS1, --x-mm 0.8", ["--itf14", "--x-mm", "0.8"], "0400638133393", {}),
        ("GS1, --height-mm 40", ["--itf14", "--height-mm", "40"], "1234567890123",
         {"bar_height_mm": 40}),
        ("GS1, corrugated bearer", ["--itf14", "--bearer-mm", "4.83"], "1234567890123",
         {"bearer_mm": GS1_CORRUGATED_BEARER}),
    ]
    for name, options, code, asked in cases:
        svg = os.path.join(work, "gs1-%d.svg" % len(os.listdir(work)))
        done = run(program, ["--svg", svg] + options + [code], work)
        expect(done.returncode == 0 and done.stderr == b"", "%s: image written" % name)
        digits = code + check_digit(code)
        width, height, width_mm, height_mm = svg_size(svg)
        png = svg[:-4] + ".png"
        render(svg, png, width, height, 8)
        px_per_mm = Image.open(png).width / width_mm
        m = measure(png)
        module = module_of(m) / px_per_mm
        expected_module = float(options[options.index("--x-mm") + 1]) \
            if "--x-mm" in options else GS1_MODULE
        one_px = 1 / px_per_mm
        expect(abs(module - expected_module) < 0.01 * expected_module and
               module >= GS1_MODULE - 1e-6,
               "%s: module %.4f mm (GS1: at least %.3f mm)" % (name, module, GS1_MODULE))
        expect(set(m["bars"] + m["spaces"]) == {8, 24},
               "%s: narrow and wide elements 1 and 3 modules" % name)
        bar_mm = m["bar_height"] / px_per_mm
        # Unless asked, the element table's height or the fewest whole modules that reach GS1's.
        expected_bars = asked.get("bar_height_mm", expected_module * max(
            BAR_HEIGHT, math.ceil(GS1_BAR_HEIGHT / expected_module - 1e-9)))
        expect(bar_mm >= GS1_BAR_HEIGHT - one_px and abs(bar_mm - expected_bars) <= one_px,
               "%s: bars %.2f mm tall, %.2f expected (GS1: at least %.2f mm)"
               % (name, bar_mm, expected_bars, GS1_BAR_HEIGHT))
        frame = [m[k] / px_per_mm for k in ("frame_left", "frame_right", "frame_top",
                                             "frame_bottom")]
        bearer = asked.get("bearer_mm", BEARER * module)
        expect(m["framed"] and all(abs(f - bearer) <= one_px for f in frame) and
               min(frame) >= 2 * module - one_px,
               "%s: a bearer frame on all four sides, %.2f mm (asked %.2f; GS1: at least 2X)"
               % (name, min(frame), bearer))
        quiet = [m["quiet_left"] / px_per_mm / module, m["quiet_right"] / px_per_mm / module]
        expect(all(abs(q - ITF14_QUIET) < 0.05 for q in quiet),
               "%s: quiet zones of %.2f and %.2f modules inside the frame (GS1: at least 10)"
               % ((name,) + tuple(quiet)))
        gap = m["text_gap"] / px_per_mm if m["text_gap"] is not None else None
        expect(gap is not None and gap >= 1.02 - one_px,
               "%s: the clear text %s mm under the frame (GS1: at least 1.02 mm)"
               % (name, "%.2f" % gap if gap is not None else "none"))
        expect(zbar(png) == digits, "%s: zbar reads %s" % (name, digits))
        expect(abs(width_mm - width * expected_module) < 1e-3 and
               abs(height_mm - height * expected_module) < 1e-3,
               "%s: %.2f x %.2f mm" % (name, width_mm, height_mm))

    # --no-text leaves the clear text out, the rest as GS1 asks.
    svg = os.path.join(work, "gs1-no-text.svg")
    run(program, ["--svg", svg, "--itf14", "--no-text", "1234567890123"], work)
    width, height, _, _ = svg_size(svg)
    png = svg[:-4] + ".png"
    render(svg, png, width, height, 8)
    m = measure(png)
    expect(m["framed"] and m["text_gap"] is None and
           m["height"] == m["frame_top"] + m["bar_height"] + m["frame_bottom"],
           "GS1, --no-text: the framed symbol without the clear text")


def zint_modules(digits):
    """The symbol's modules, 1 dark and 0 light, from start to stop, as zint draws them."""
    done = subprocess.run(["zint", "-b", "3", "--dump", "-d", digits], capture_output=True,
                          text=True, check=True)
    # Hexadecimal groups of 4 bits a digit; the last group may be short.
    bits = "".join(bin(int(group, 16))[2:].zfill(4 * len(group)) for group in done.stdout.split())
    return bits.rstrip("0")


def svg_modules(path):
    """The same from the bars of an unframed image: one module a unit of the viewBox."""
    root = etree.parse(path).getroot()
    bars = root.find("{%s}g" % SVG_NS).findall("{%s}rect" % SVG_NS)
    left = int(float(bars[0].get("x")))
    cells = ["0"] * int(float(root.get("viewBox").split()[2]))
    for bar in bars:
        x, width = int(float(bar.get("x"))), int(float(bar.get("width")))
        cells[x:x + width] = ["1"] * width
    return "".join(cells[left:]).rstrip("0"), left


def check_against_zint(program, work):
    """Random codes of every even length up to 30: the bars are zint's modules, after a quiet
    zone of 10."""
    rng = random.Random(15)
    wrong = []
    for n in range(40):
        digits = "".join(rng.choice("0123456789") for _ in range(2 * (1 + n % 15)))
        svg = os.path.join(work, "zint-%d.svg" % n)
        run(program, ["--svg", svg, digits], work)
        modules, left = svg_modules(svg)
        if modules != zint_modules(digits) or left != QUIET:
            wrong.append(digits)
    expect(not wrong, "the bars of 40 random codes are zint's modules (%s)" % wrong)


def check_bar_reduction(program, work):
    """--bwr-mm takes as much off every bar, half at each edge, and adds it to every space."""
    widths = {}
    for reduction in ("0", "0.1"):
        svg = os.path.join(work, "bwr-%s.svg" % reduction)
        done = run(program, ["--svg", svg, "--x-mm", "0.5", "--bwr-mm", reduction,
                             "12345678"], work)
        expect(done.returncode == 0, "--bwr-mm %s: image written" % reduction)
        width, height, _, _ = svg_size(svg)
        png = svg[:-4] + ".png"
        render(svg, png, width, height, 10)  # 20 pixels a mm: 0.1 mm is 2 pixels
        m = measure(png)
        widths[reduction] = m
        expect(zbar(png) == "12345678", "--bwr-mm %s: zbar reads 12345678" % reduction)
    plain, reduced = widths["0"], widths["0.1"]
    expect(len(plain["bars"]) == len(reduced["bars"]) and
           all(a - b == 2 for a, b in zip(plain["bars"], reduced["bars"])) and
           all(b - a == 2 for a, b in zip(plain["spaces"], reduced["spaces"])) and
           reduced["quiet_left"] - plain["quiet_left"] == 1 and
           reduced["quiet_right"] - plain["quiet_right"] == 1,
           "--bwr-mm 0.1: every bar 0.1 mm narrower, every space 0.1 mm wider, half an edge each")


def main():
    program = os.path.abspath(sys.argv[1])
    itf14_bars = max(BAR_HEIGHT, math.ceil(GS1_BAR_HEIGHT / 0.495 - 1e-9))
    # name, options, digits, module, (quiet zone, bar height) in modules
    styles = [
        ("plain", [], "1234567890", 0.33, (QUIET, BAR_HEIGHT)),
        ("itf14-frame-text", ["--itf14", "--bearer", "--text", "--x-mm", "0.495"],
         "12345678901231", 0.495, (ITF14_QUIET, itf14_bars)),
        ("text", ["--check", "--text", "--x-mm=0.25"], "12345678901234567890123456789", 0.25,
         (QUIET, BAR_HEIGHT)),
        ("frame", ["--bearer"], "00998877", 0.33, (QUIET, BAR_HEIGHT)),
    ]
    with tempfile.TemporaryDirectory() as work:
        for name, options, digits, module_mm, (quiet, bar_height) in styles:
            svg = os.path.join(work, name + ".svg")
            code = digits[:-1] if "--itf14" in options else digits
            done = run(program, ["--svg", svg] + options + [code], work)
            expect(done.returncode == 0 and os.path.exists(svg), "%s: image written" % name)
            bearer, text = "--bearer" in options, "--text" in options
            if "--check" in options:
                digits = code + check_digit(code)
            width, height = check_structure(svg, digits, module_mm, bearer, text, quiet,
                                            bar_height)
            for pixels in (2, 5):
                png = os.path.join(work, "%s-%d.png" % (name, pixels))
                render(svg, png, width, height, pixels)
                expect(zbar(png) == digits, "%s at %d px a module: zbar reads %s" %
                       (name, pixels, digits))
            if text:
                text_top = bar_height + 2 * (BEARER if bearer else 0) + 1
                read = tesseract(os.path.join(work, "%s-5.png" % name), height, 5, text_top)
                expect(read == digits, "%s: tesseract reads the text %s (got %s)" %
                       (name, digits, read))

        gs1 = os.path.join(work, "gs1")
        os.mkdir(gs1)
        check_gs1(program, gs1)
        check_bar_reduction(program, work)
        check_against_zint(program, work)

        # A batch: numbered files by line, none for a refused or blank line.
        done = run(program, ["--svg", "batch/", "--itf14"], work,
                   b"1234567890123\nx\n\n0001234567890\n")
        files = sorted(os.listdir(os.path.join(work, "batch")))
        expect(done.returncode == 1 and files == ["000001.svg", "000004.svg"],
               "batch: numbered files 000001.svg and 000004.svg (%s)" % files)
        png = os.path.join(work, "batch-4.png")
        batch_svg = os.path.join(work, "batch", "000004.svg")
        width, height, _, _ = svg_size(batch_svg)
        render(batch_svg, png, width, height, 3)
        expect(zbar(png) == "00012345678905", "batch: 000004.svg reads 00012345678905")

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
