"""Text lines on labels, as poppler and zxing-cpp see the PDF of labelSheet: pdffonts shows the
labels' font embedded as a subset with a Unicode map, pdftotext finds every line (a cut one with
its ellipsis), and in the page rasterised at 300 dpi each label's text ink stays inside the
label's margins and above the symbol's frame by the gap, at the size fitted, while every symbol
keeps its size and place and reads back as its GTIN-14; with exact geometry and on a 203 dpi
printer's dot grid.

Usage: check_label_text.py PACKAGE_INDEX.js OUT_DIR"""

import json
import re
import subprocess
import sys
import unittest
from pathlib import Path

import numpy
import zxingcpp
from PIL import Image

INDEX, OUT = Path(sys.argv.pop(1)).resolve(), Path(sys.argv.pop(1)).resolve()
DPI = 300
PX_PER_MM = DPI / 25.4
MODULE_MM = 0.495
FRAME_MM = ((2 * 5 + 2 * 11 + 135) * MODULE_MM, (65 + 2 * 5) * MODULE_MM)
TOLERANCE_MM = 0.2
MARGIN_MM = GAP_MM = 1.5
# DejaVu Sans' capitals are 1493 units of 2048 high.
CAP_HEIGHT_EM = 1493 / 2048

MAKE = """
import { writeFileSync } from 'node:fs';
const itf = await import(process.argv[1]);
const job = JSON.parse(process.argv[2]);
const result = await itf.labelSheet(job.options);
writeFileSync(job.pdf, result.pdf);
const layout = itf.textLayout(job.options.sheet, 0.495, job.lines, job.options);
console.log(JSON.stringify({ labels: result.labels, refused: result.refused, cut: result.cut,
    layout: { size: layout.size, symbolTop: layout.symbolTop, baselines: layout.baselines },
    sheet: itf.sheetById(job.options.sheet), bytes: result.pdf.length }));
"""

CODES = ["4006381333931", "9501101530003", "96385074", "00012345678905"]
LONG = "Organic cloudy apple juice from orchards in Normandy, pressed and bottled at the farm " * 2


def make(name, options, lines):
    pdf = OUT / (name + ".pdf")
    job = {"options": options, "pdf": str(pdf), "lines": lines}
    out = subprocess.run(["node", "--input-type=module", "-e", MAKE, INDEX.as_uri(), json.dumps(job)],
                         check=True, capture_output=True, text=True).stdout
    result = json.loads(out)
    result["pdf"] = pdf
    return result


def raster(pdf):
    base = OUT / pdf.stem
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-png", "-f", "1", "-l", "1", str(pdf), str(base)],
                   check=True)
    return numpy.asarray(Image.open(str(base) + "-1.png").convert("L")) < 128


def gtin14(code):
    body = code[:-1].rjust(13, "0")
    return body + code[-1]


class LabelText(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        OUT.mkdir(parents=True, exist_ok=True)
        rows = [
            {"row": 2, "text": CODES[0], "lines": ["HHHH EEEE", "12 × 1 l"]},
            {"row": 3, "text": CODES[1], "lines": [LONG, "Ελληνικά · Кириллица · Łódź · Ærø · €"]},
            {"row": 4, "text": CODES[2], "lines": ["", "Cafe\u0301 crème"]},
            {"row": 5, "text": CODES[3], "lines": ["Without a second line"]},
        ]
        cls.exact = make("exact", {"gtins": rows, "sheet": "avery-l7165"}, 2)
        cls.plain = make("plain", {"gtins": [r["text"] for r in rows], "sheet": "avery-l7165"}, 0)
        # On a 203 dpi printer's dot grid.
        cls.printed = make("printed", {"gtins": [{"text": c, "lines": ["Apple juice " + c, "x"]} for c in CODES],
                                       "sheet": "avery-l7165", "printer": {"dpi": 203}}, 2)
        # One line at the least size on a label only 5.8 mm taller than the symbol.
        cls.tight = make("tight", {"gtins": [{"text": c, "lines": ["Apple juice " + c]} for c in CODES],
                                   "sheet": "herma-4099"}, 1)

    def test_fonts_embedded_as_a_subset_with_unicode(self):
        for result in (self.exact, self.printed, self.tight):
            out = subprocess.run(["pdffonts", str(result["pdf"])], check=True, capture_output=True, text=True).stdout
            fonts = out.splitlines()[2:]
            self.assertEqual(len(fonts), 1, out)
            fields = fonts[0].split()
            self.assertRegex(fields[0], r"^[A-Z]{6}\+LabelTextSans$")
            self.assertEqual(fields[1:4], ["CID", "TrueType", "Identity-H"])
            self.assertEqual(fields[4:7], ["yes", "yes", "yes"], out)
        self.assertEqual(subprocess.run(["pdffonts", str(self.plain["pdf"])], check=True, capture_output=True,
                                        text=True).stdout.splitlines()[2:], [])
        # A subset: the whole font deflated is 23 KB; the few glyphs used add far less.
        self.assertLess(self.exact["bytes"] - self.plain["bytes"], 12000)

    def test_text_found_with_the_ellipsis_where_cut(self):
        text = subprocess.run(["pdftotext", "-raw", str(self.exact["pdf"]), "-"], check=True, capture_output=True,
                              text=True).stdout
        for line in ["HHHH EEEE", "12 × 1 l", "Ελληνικά · Кириллица · Łódź · Ærø · €", "Café crème",
                     "Without a second line"]:
            self.assertIn(line, text)
        [cut] = self.exact["cut"]
        self.assertEqual((cut["row"], cut["line"]), (3, 1))
        self.assertTrue(cut["printed"].endswith("…") and LONG.startswith(cut["printed"][:-1]))
        self.assertIn(cut["printed"], text)
        self.assertEqual(self.exact["refused"], [])

    def check_labels(self, result, lines_of, module_mm=MODULE_MM):
        frame_mm = (FRAME_MM[0] / MODULE_MM * module_mm, FRAME_MM[1] / MODULE_MM * module_mm)
        ink = raster(result["pdf"])
        sheet = result["sheet"]
        layout = result["layout"]
        for i, label in enumerate(result["labels"]):
            x0 = sheet["left"] + (i % sheet["columns"]) * sheet["pitchX"]
            y0 = sheet["top"] + (i // sheet["columns"]) * sheet["pitchY"]
            px = lambda mm: int(round(mm * PX_PER_MM))  # noqa: E731
            crop = ink[px(y0):px(y0 + sheet["labelHeight"]), px(x0):px(x0 + sheet["labelWidth"])]
            # The frame's top bearer: the first row dark across most of the frame's width.
            wide = numpy.nonzero(crop.sum(axis=1) > 0.9 * frame_mm[0] * PX_PER_MM)[0]
            frame_top = wide[0] / PX_PER_MM
            self.assertAlmostEqual(frame_top, layout["symbolTop"], delta=TOLERANCE_MM, msg=label)
            columns = numpy.nonzero(crop[wide[0]:wide[0] + px(frame_mm[1])].sum(axis=0))[0]
            self.assertAlmostEqual((columns[-1] - columns[0] + 1) / PX_PER_MM, frame_mm[0], delta=TOLERANCE_MM)
            above = crop[:wide[0]]
            rows = numpy.nonzero(above.any(axis=1))[0]
            cols = numpy.nonzero(above.any(axis=0))[0]
            lines = lines_of(label["row"])
            if not any(lines):
                self.assertEqual(len(rows), 0, label)
                continue
            self.assertGreater(len(rows), 0, label)
            # Inside the margins, and the gap above the frame left blank.
            self.assertGreaterEqual(rows[0] / PX_PER_MM, MARGIN_MM - TOLERANCE_MM, label)
            self.assertLessEqual(rows[-1] / PX_PER_MM, frame_top - GAP_MM + TOLERANCE_MM, label)
            self.assertGreaterEqual(cols[0] / PX_PER_MM, MARGIN_MM - TOLERANCE_MM, label)
            self.assertLessEqual(cols[-1] / PX_PER_MM, sheet["labelWidth"] - MARGIN_MM + TOLERANCE_MM, label)
            # The symbol still reads as its GTIN-14, the text beside it.
            found = zxingcpp.read_barcode(Image.fromarray(numpy.where(crop, 0, 255).astype(numpy.uint8)),
                                          formats=zxingcpp.BarcodeFormat.ITF)
            self.assertIsNotNone(found, label)
            self.assertEqual(found.text, label["gtin14"])
        return ink

    def test_text_stays_clear_of_the_symbol_and_every_label_reads(self):
        lines = {2: ["HHHH EEEE", "12 × 1 l"], 3: [LONG, "x"], 4: ["", "x"], 5: ["x"]}
        self.assertEqual([gtin14(c) for c in CODES], [l["gtin14"] for l in self.exact["labels"]])
        ink = self.check_labels(self.exact, lambda row: lines[row])
        # 203 dpi raises the module to 4 dots.
        self.check_labels(self.printed, lambda row: ["x"], module_mm=4 * 25.4 / 203)
        self.check_labels(self.tight, lambda row: ["x"])
        self.assertEqual(self.tight["layout"]["size"], 6)
        # The short first line at 10 pt: its capitals 10 pt × 1493/2048 high, on the first baseline.
        sheet = self.exact["sheet"]
        x0, y0 = sheet["left"], sheet["top"]
        top = int((y0 + MARGIN_MM - 0.1) * PX_PER_MM)
        baseline = y0 + self.exact["layout"]["baselines"][0]
        band = ink[top:int((baseline + 0.1) * PX_PER_MM), int(x0 * PX_PER_MM):int((x0 + sheet["labelWidth"]) * PX_PER_MM)]
        rows = numpy.nonzero(band.any(axis=1))[0]
        cap_mm = (rows[-1] - rows[0] + 1) / PX_PER_MM
        self.assertAlmostEqual(cap_mm, 10 * 25.4 / 72 * CAP_HEIGHT_EM, delta=0.15)
        self.assertAlmostEqual((top + rows[-1] + 1) / PX_PER_MM, baseline, delta=TOLERANCE_MM)

    def test_symbols_without_lines_stay_centred(self):
        ink = raster(self.plain["pdf"])
        sheet = self.plain["sheet"]
        crop = ink[int(sheet["top"] * PX_PER_MM):int((sheet["top"] + sheet["labelHeight"]) * PX_PER_MM),
                   int(sheet["left"] * PX_PER_MM):int((sheet["left"] + sheet["labelWidth"]) * PX_PER_MM)]
        rows = numpy.nonzero(crop.any(axis=1))[0]
        # The whole symbol, frame and clear text, is 91 modules high.
        centred = (sheet["labelHeight"] - 91 * MODULE_MM) / 2
        self.assertAlmostEqual(rows[0] / PX_PER_MM, centred, delta=TOLERANCE_MM)
        self.assertAlmostEqual(self.plain["layout"]["symbolTop"], centred, delta=1e-6)


if __name__ == "__main__":
    unittest.main(verbosity=2)
