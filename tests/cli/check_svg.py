#!/usr/bin/python3
"""itfcode's SVG images: well-formed SVG 1.1 with only the elements and attributes it needs, sized
in mm from --x-mm, rendered with rsvg-convert at two sizes and decoded by zbar, and, where the
clear text is on, read back by tesseract. Also numbered files for a batch (check_image_target.py
holds the rules of the target).

Usage: check_svg.py PROGRAM
"""

import os
import re
import subprocess
import sys
import tempfile

from lxml import etree
from PIL import Image, ImageOps

SVG_NS = "http://www.w3.org/2000/svg"
# What the images may hold: element -> allowed attributes (all in SVG 1.1's DTD for them).
ALLOWED = {
    "svg": {"version", "width", "height", "viewBox"},
    "title": set(),
    "g": {"fill"},
    "rect": {"x", "y", "width", "height", "fill"},
    "path": {"d", "transform"},
}
# Bars 65 modules tall: 32.2 mm at 0.495 mm, over GS1's 31.75 mm for ITF-14.
QUIET, BEARER, BAR_HEIGHT = 10, 5, 65

failures = []


def expect(condition, what):
    print("%s %s" % ("ok  " if condition else "FAIL", what))
    if not condition:
        failures.append(what)


def check_structure(path, digits, module_mm, bearer, text):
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
    expected_width = 2 * frame + 2 * QUIET + 4 + 18 * pairs + 5
    expect((x0, y0, width) == (0, 0, expected_width),
           "%s: %d modules wide (quiet zones, start, %d pairs, stop%s)"
           % (name, expected_width, pairs, ", frame" if bearer else ""))
    bars_height = BAR_HEIGHT + 2 * frame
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


def main():
    program = os.path.abspath(sys.argv[1])
    styles = [
        ("plain", [], "1234567890", 0.33),
        ("itf14-frame-text", ["--itf14", "--bearer", "--text", "--x-mm", "0.495"],
         "12345678901231", 0.495),
        ("text", ["--check", "--text", "--x-mm=0.25"], "12345678901234567890123456789", 0.25),
        ("frame", ["--bearer"], "00998877", 0.33),
    ]
    with tempfile.TemporaryDirectory() as work:
        for name, options, digits, module_mm in styles:
            svg = os.path.join(work, name + ".svg")
            code = digits[:-1] if "--itf14" in options else digits
            done = run(program, ["--svg", svg] + options + [code], work)
            expect(done.returncode == 0 and os.path.exists(svg), "%s: image written" % name)
            bearer, text = "--bearer" in options, "--text" in options
            if "--check" in options:
                digits = code + check_digit(code)
            width, height = check_structure(svg, digits, module_mm, bearer, text)
            for pixels in (2, 5):
                png = os.path.join(work, "%s-%d.png" % (name, pixels))
                render(svg, png, width, height, pixels)
                expect(zbar(png) == digits, "%s at %d px a module: zbar reads %s" %
                       (name, pixels, digits))
            if text:
                text_top = BAR_HEIGHT + 2 * (BEARER if bearer else 0) + 1
                read = tesseract(os.path.join(work, "%s-5.png" % name), height, 5, text_top)
                expect(read == digits, "%s: tesseract reads the text %s (got %s)" %
                       (name, digits, read))

        # A batch: numbered files by line, none for a refused or blank line.
        done = run(program, ["--svg", "batch/", "--itf14"], work,
                   b"1234567890123\nx\n\n0001234567890\n")
        files = sorted(os.listdir(os.path.join(work, "batch")))
        expect(done.returncode == 1 and files == ["000001.svg", "000004.svg"],
               "batch: numbered files 000001.svg and 000004.svg (%s)" % files)
        png = os.path.join(work, "batch-4.png")
        render(os.path.join(work, "batch", "000004.svg"), png, 155, 64, 3)
        expect(zbar(png) == "00012345678905", "batch: 000004.svg reads 00012345678905")

    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
