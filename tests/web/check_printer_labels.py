"""Labels for a printer of known resolution, from the package: label sheet PDFs and ZPL labels at
203, 300 and 600 dpi, with and without a bar width reduction (make_printer_labels.mjs writes
them, zpl-renderer-js renders the ZPL).

- The PDF is rasterised at the printer's dpi under both fill rules: every pixel a fill touches
  (pdftoppm -aa no -aaVector no, as a PostScript/PDF RIP) and every pixel whose centre it covers
  (pdftocairo's anti-aliased raster thresholded at 50 %). Under both, each label's bars and frame are, dot
  for dot, those of itfcode's PNG of the same code and settings; every narrow bar is the module
  less the reduction and every narrow space the module plus it, in whole dots.
- Every label reads with zbar and zxing-cpp as its GTIN-14, also after an ink spread of 0.2
  module (every dark run grown by a tenth of a module at each edge, as the font tests simulate).
- The same with the bearer bars only (no sides to the frame), at one resolution.
- itfcode --pdf draws the same sheets, pixel for pixel under both fill rules, at every printer
  setting and at the exact geometry from a later first label over two sheets: so its labels
  have all the properties above, at the same places.
- Each ZPL label, rendered at the printer's dots a millimetre, is itfcode's PNG dot for dot, clear
  text included, and reads with both decoders; itfcode --zpl writes the same bytes as zpl().

Usage: check_printer_labels.py PACKAGE_INDEX ITFCODE OUT_DIR"""

import json
import math
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

import numpy
import zxingcpp
from lxml import etree
from PIL import Image

INDEX, ITFCODE, OUT = (Path(a).resolve() for a in sys.argv[1:4])
del sys.argv[1:4]
HERE = Path(__file__).parent
SPREAD_MODULES = 0.2


def zbar_read(files):
    """What zbarimg reads in each file, in one run: {file name: [texts]}."""
    run = subprocess.run(["zbarimg", "--xml", "-q", *map(str, files)], capture_output=True)
    found = {Path(f).name: [] for f in files}
    root = etree.fromstring(run.stdout)
    ns = {"z": root.nsmap.get(None, "")}
    for source in root.iterfind("z:source", ns):
        for data in source.iterfind(".//z:data", ns):
            found[Path(source.get("href")).name].append(data.text)
    return found


def dark_box(dark):
    rows, columns = numpy.flatnonzero(dark.any(axis=1)), numpy.flatnonzero(dark.any(axis=0))
    return columns[0], rows[0], columns[-1] + 1, rows[-1] + 1


def symbol_of(dark):
    """The symbol in a label's dots: from the frame's top left corner to the last dark dot."""
    left, top, right, bottom = dark_box(dark)
    return dark[top:bottom, left:right]


def frame_rows(symbol):
    """The rows of the symbol down to the bottom of its frame (the clear text cut off)."""
    full = numpy.flatnonzero(symbol.all(axis=1))
    return full[-1] + 1


def runs(line):
    """(dark, length) of each run of a row."""
    edges = numpy.flatnonzero(numpy.diff(line.astype(numpy.int8))) + 1
    bounds = [0, *edges, len(line)]
    return [(bool(line[a]), b - a) for a, b in zip(bounds, bounds[1:])]


def spread(dark, grow):
    """The ink of `dark` grown by `grow` dots at each edge of every run on each row, seen as grey
    (the covered share of each dot): light 255, ink 0."""
    height, width = dark.shape
    covered = numpy.zeros(dark.shape)
    for y in range(height):
        merged = []
        for is_dark, a, b in _spans(dark[y]):
            if not is_dark:
                continue
            a, b = a - grow, b + grow
            if merged and a <= merged[-1][1]:
                merged[-1][1] = b
            else:
                merged.append([a, b])
        for a, b in merged:
            for x in range(max(0, math.floor(a)), min(width, math.ceil(b))):
                covered[y, x] += max(0.0, min(b, x + 1.0) - max(a, float(x)))
    return (255 * (1 - numpy.minimum(covered, 1))).round().astype(numpy.uint8)


def _spans(line):
    at = 0
    for is_dark, length in runs(line):
        yield is_dark, at, at + length
        at += length


def with_margin(grey, margin):
    return numpy.pad(grey, margin, constant_values=255)


class PrinterLabels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if OUT.exists():
            shutil.rmtree(OUT)
        OUT.mkdir(parents=True)
        subprocess.run(["node", str(HERE / "make_printer_labels.mjs"), str(INDEX), str(OUT)], check=True)
        made = json.loads((OUT / "cases.json").read_text())
        cls.cases, cls.sheet, cls.exact = made["cases"], made["sheet"], made["exact"]
        cls.pngs = {}

    def png(self, case, gtin14):
        """The symbol of itfcode's 1-bit PNG of `gtin14` at the case's dpi and reduction, as dark
        dots, cut to its ink as symbol_of cuts a label."""
        key = (case["dpi"], case["barReductionDots"], case["bearerStyle"], gtin14)
        if key not in self.pngs:
            file = OUT / ("itfcode-%d-%d-%s-%s.png" % key)
            subprocess.run([str(ITFCODE), "--itf14", "--png", str(file), "--dpi", str(case["dpi"]),
                            "--bwr", str(case["barReductionDots"]),
                            "--bearer-style", case["bearerStyle"], gtin14],
                           check=True, capture_output=True)
            with Image.open(file) as image:
                self.pngs[key] = symbol_of(numpy.asarray(image.convert("L")) < 128)
        return self.pngs[key]

    def read_all(self, where, images, gtins):
        """Both decoders read each of `images` (grey arrays) as its GTIN-14."""
        files = []
        for i, grey in enumerate(images):
            files.append(OUT / ("read-%s-%d.png" % (where, i)))
            Image.fromarray(with_margin(grey, 40)).save(files[-1])
        zbar = zbar_read(files)
        for file, grey, gtin in zip(files, images, gtins):
            self.assertEqual(zbar[file.name], [gtin], "%s: zbar" % file.name)
            found = zxingcpp.read_barcode(Image.fromarray(with_margin(grey, 40)),
                                          formats=zxingcpp.BarcodeFormat.ITF)
            self.assertIsNotNone(found, "%s: zxing-cpp reads nothing" % file.name)
            self.assertEqual(found.text, gtin, "%s: zxing-cpp" % file.name)

    def test_pdf_labels_are_whole_dots_under_both_fill_rules(self):
        for case in self.cases:
            dpi, bwr = case["dpi"], case["barReductionDots"]
            module = math.ceil(0.495 * dpi / 25.4 - 1e-9)
            folder = OUT / case["name"]
            folder.mkdir()
            renders = {}
            # Cairo's anti-aliasing is the covered share of each pixel (Splash's is not linear).
            for rule, command in (("touch", ["pdftoppm", "-aa", "no", "-aaVector", "no"]),
                                  ("centre", ["pdftocairo"])):
                subprocess.run([*command, "-r", str(dpi), "-gray", "-png", case["sheetFile"],
                                str(folder / rule)], check=True)
                with Image.open(next(folder.glob(rule + "-*.png"))) as page:
                    renders[rule] = numpy.asarray(page.convert("L")) < 128
            plain, spread_out = [], []
            for label in case["labels"]:
                box = [round(v * dpi / 25.4) for v in (label["x"], label["y"],
                                                       label["x"] + label["width"],
                                                       label["y"] + label["height"])]
                where = "%s, label of %s" % (case["name"], label["gtin14"])
                png = self.png(case, label["gtin14"])
                rows = frame_rows(png)
                for rule, page in renders.items():
                    with self.subTest(where=where, rule=rule):
                        symbol = symbol_of(page[box[1]:box[3], box[0]:box[2]])
                        self.assertEqual(symbol.shape[1], png.shape[1], "width in dots")
                        self.assertTrue(numpy.array_equal(symbol[:rows], png[:rows]),
                                        "the bars and frame differ from itfcode's PNG")
                        middle = runs(symbol[rows // 2])
                        inner = middle[3:-3]  # frame, quiet zone ... quiet zone, frame
                        bars = {n for dark, n in inner if dark}
                        spaces = {n for dark, n in inner if not dark}
                        self.assertEqual(bars, {module - bwr, 3 * module - bwr})
                        self.assertEqual(spaces, {module + bwr, 3 * module + bwr})
                crop = page[box[1]:box[3], box[0]:box[2]]
                touch = renders["touch"][box[1]:box[3], box[0]:box[2]]
                plain.append(numpy.where(touch, 0, 255).astype(numpy.uint8))
                spread_out.append(spread(touch, SPREAD_MODULES * module / 2))
            gtins = [label["gtin14"] for label in case["labels"]]
            with self.subTest(case=case["name"], read="clean"):
                self.read_all(case["name"] + "-pdf", plain, gtins)
            with self.subTest(case=case["name"], read="spread"):
                self.read_all(case["name"] + "-pdf-spread", spread_out, gtins)

    def rasters(self, pdf, dpi, name):
        """The pages of `pdf` at `dpi` under both fill rules: {rule: [dark arrays]}."""
        folder = OUT / name
        folder.mkdir()
        pages = {}
        for rule, command in (("touch", ["pdftoppm", "-aa", "no", "-aaVector", "no"]),
                              ("centre", ["pdftocairo"])):
            subprocess.run([*command, "-r", str(dpi), "-gray", "-png", str(pdf),
                            str(folder / rule)], check=True)
            pages[rule] = []
            for file in sorted(folder.glob(rule + "-*.png")):
                with Image.open(file) as page:
                    pages[rule].append(numpy.asarray(page.convert("L")) < 128)
        return pages

    def test_itfcode_draws_the_same_sheets(self):
        exact = dict(name="exact", dpi=300, sheetFile=self.exact["sheetFile"],
                     gtins=self.exact["gtins"], options=["--first-label",
                                                         str(self.exact["firstLabel"])])
        settings = [exact] + [
            dict(name=case["name"], dpi=case["dpi"], sheetFile=case["sheetFile"],
                 gtins=[label["gtin14"] for label in case["labels"]],
                 options=["--dpi", str(case["dpi"]), "--bwr", str(case["barReductionDots"]),
                          "--bearer-style", case["bearerStyle"]])
            for case in self.cases]
        for setting in settings:
            with self.subTest(case=setting["name"]):
                out = OUT / (setting["name"] + "-itfcode.pdf")
                subprocess.run([str(ITFCODE), "--itf14", "--labels", self.sheet, "--pdf", str(out),
                                "-o", str(OUT / "codes.txt"), *setting["options"],
                                *[gtin[:13] for gtin in setting["gtins"]]],
                               check=True, capture_output=True)
                ours = self.rasters(out, setting["dpi"], setting["name"] + "-itfcode")
                theirs = self.rasters(setting["sheetFile"], setting["dpi"],
                                      setting["name"] + "-package")
                for rule in ours:
                    self.assertEqual(len(ours[rule]), len(theirs[rule]), "sheets")
                    for page, (a, b) in enumerate(zip(ours[rule], theirs[rule]), 1):
                        self.assertTrue(a.any(), "sheet %d is blank" % page)
                        self.assertTrue(numpy.array_equal(a, b),
                                        "%s, sheet %d: %d pixels differ from the package's"
                                        % (rule, page, numpy.count_nonzero(a != b)))
        self.assertEqual(self.exact["sheets"], 2)

    def test_zpl_renders_as_the_png_and_reads(self):
        for case in self.cases:
            images, gtins = [], []
            for render, label in zip(case["renders"], case["labels"], strict=True):
                with self.subTest(case=case["name"], gtin14=label["gtin14"]):
                    with Image.open(render) as image:
                        dark = numpy.asarray(image.convert("L")) < 128
                    symbol = symbol_of(dark)
                    png = self.png(case, label["gtin14"])
                    self.assertEqual(symbol.shape, png.shape)
                    self.assertTrue(numpy.array_equal(symbol, png), "differs from itfcode's PNG")
                images.append(numpy.where(dark, 0, 255).astype(numpy.uint8))
                gtins.append(label["gtin14"])
            with self.subTest(case=case["name"], read="zpl"):
                self.read_all(case["name"] + "-zpl", images, gtins)

    def test_itfcode_writes_the_same_zpl(self):
        for case in self.cases:
            with self.subTest(case=case["name"]):
                out = OUT / (case["name"] + "-itfcode.zpl")
                gtins = [label["gtin14"] for label in case["labels"]]
                subprocess.run([str(ITFCODE), "--itf14", "--zpl", str(out), "--dpi", str(case["dpi"]),
                                "--bwr", str(case["barReductionDots"]), "--label-size", case["stock"],
                                "--bearer-style", case["bearerStyle"],
                                *gtins], check=True, capture_output=True)
                self.assertEqual(out.read_text(), Path(case["zplFile"]).read_text())


if __name__ == "__main__":
    unittest.main()
