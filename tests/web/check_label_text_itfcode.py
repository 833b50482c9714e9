"""itfcode --label-text draws the text lines of labelSheet(): the same CSV rows, through the
package and through itfcode --csv --label-text, give sheets that render pixel for pixel the same.

- A table of cases: lines that fit, lines shrunk to a smaller size, a line cut with "…", two lines
  and one, an empty first line, Latin, Cyrillic and the euro sign, the exact geometry and a
  printer's dots, a label short enough that the sheet's line size comes down from 10 pt.
- Rendered at 300 dpi by poppler (pdftoppm), every sheet is the package's, pixel for pixel.
- pdffonts lists the font embedded as a subset with a ToUnicode map; pdftotext finds every line as
  printed (a cut one with its "…"); qpdf --check passes; every label reads with zxing-cpp as its
  GTIN-14.
- itfcode notes each line cut, naming its row, as the package lists it; exit status 0.

Usage: check_label_text_itfcode.py PACKAGE_INDEX ITFCODE OUT_DIR"""

import csv
import io
import json
import shutil
import subprocess
import sys
import unittest
from pathlib import Path

import numpy
import zxingcpp
from PIL import Image

INDEX, ITFCODE, OUT = (Path(a).resolve() for a in sys.argv[1:4])
del sys.argv[1:4]
HERE = Path(__file__).parent

LONG = ("Extra virgin olive oil, cold pressed, first harvest of the season from the hills above "
        "the sea, bottled at the estate in dark glass")
WIDE = "Flour type 550, stone ground wheat, 25 kg sacks"
CASES = [
    dict(name="two-lines", sheet="avery-l7165", moduleMm=0.495, printer=None, rows=[
        dict(gtin="4006381333931", lines=["Café crème", "12 × 250 g"]),
        dict(gtin="05012345678900", lines=["Жёлтый чай €", ""]),
        dict(gtin="96385074", lines=["", "only the second line"]),
        dict(gtin="4006381333931", lines=[LONG, "Ωμέγα"]),
    ]),
    # A larger module: two slots leave no room at 10 pt, so the sheet's line size comes down.
    dict(name="large-module", sheet="herma-4284", moduleMm=0.555, printer=None,
         rows=[
             dict(gtin="4006381333931", lines=[WIDE, "Ärger über Öl"]),
             dict(gtin="05012345678900", lines=["x", WIDE + ", " + WIDE]),
         ]),
    dict(name="one-line-printer", sheet="avery-5164", moduleMm=0.495,
         printer=dict(dpi=300, barReductionDots=1), rows=[
        dict(gtin="4006381333931", lines=[WIDE + " " + WIDE]),
        dict(gtin="4006381333931", lines=[LONG[:65]]),
        dict(gtin="05012345678900", lines=["Déjà vu"]),
    ]),
]


def pages(pdf, folder):
    folder.mkdir()
    subprocess.run(["pdftoppm", "-r", "300", "-gray", "-png", str(pdf), str(folder / "p")],
                   check=True)
    found = []
    for file in sorted(folder.glob("p-*.png")):
        with Image.open(file) as page:
            found.append(numpy.asarray(page.convert("L")))
    return found


class LabelTextItfcode(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if OUT.exists():
            shutil.rmtree(OUT)
        OUT.mkdir(parents=True)
        cases = OUT / "cases.json"
        cases.write_text(json.dumps(CASES, ensure_ascii=False), encoding="utf-8")
        subprocess.run(["node", str(HERE / "make_label_text_sheets.mjs"), str(INDEX), str(cases),
                        str(OUT)], check=True)

    def itfcode(self, case):
        count = len(case["rows"][0]["lines"])
        text = io.StringIO()
        writer = csv.writer(text, lineterminator="\n")
        writer.writerow(["gtin", *("line %d" % (k + 1) for k in range(count))])
        for row in case["rows"]:
            writer.writerow([row["gtin"], *row["lines"]])
        source = OUT / (case["name"] + ".csv")
        source.write_text(text.getvalue(), encoding="utf-8")
        pdf = OUT / (case["name"] + "-itfcode.pdf")
        printer = case["printer"]
        options = (["--dpi", str(printer["dpi"]), "--bwr", str(printer["barReductionDots"])]
                   if printer else [])
        options += ["--x-mm", str(case["moduleMm"])]
        names = [a for k in range(count) for a in ("--label-text", "line %d" % (k + 1))]
        done = subprocess.run([str(ITFCODE), "--gtin", "--csv", "--column", "gtin", *names,
                               "--labels", case["sheet"], "--pdf", str(pdf), *options,
                               "--input", str(source), "-o", str(OUT / "out.csv")],
                              capture_output=True, text=True)
        return pdf, done

    def test_same_sheets_as_the_package(self):
        for case in CASES:
            with self.subTest(case=case["name"]):
                theirs = json.loads((OUT / (case["name"] + "-package.json")).read_text())
                self.assertEqual(theirs["refused"], [])
                pdf, done = self.itfcode(case)
                source = case["name"] + ".csv"
                notes = ["itfcode: %s:%d: text line %d cut to fit the label: \"%s\""
                         % (OUT / source, c["row"], c["line"], c["printed"])
                         for c in theirs["cut"]]
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(done.stderr.splitlines(), notes)

                ours = pages(pdf, OUT / (case["name"] + "-itfcode"))
                package = pages(OUT / (case["name"] + "-package.pdf"),
                                OUT / (case["name"] + "-package"))
                self.assertEqual(len(ours), len(package), "sheets")
                for n, (a, b) in enumerate(zip(ours, package), 1):
                    differ = numpy.count_nonzero(a != b)
                    self.assertEqual(differ, 0, "sheet %d: %d pixels differ" % (n, differ))

                check = subprocess.run(["qpdf", "--check", str(pdf)], capture_output=True,
                                       text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                fonts = subprocess.run(["pdffonts", str(pdf)], capture_output=True, text=True,
                                       check=True).stdout.splitlines()[2:]
                self.assertEqual(len(fonts), 1, fonts)
                name, *_, emb, sub, uni, _, _ = fonts[0].split()
                self.assertRegex(name, r"^[A-Z]{6}\+LabelTextSans$")
                self.assertEqual((emb, sub, uni), ("yes", "yes", "yes"))

                text = subprocess.run(["pdftotext", "-layout", str(pdf), "-"],
                                      capture_output=True, text=True, check=True).stdout
                cut = {(c["row"], c["line"]): c["printed"] for c in theirs["cut"]}
                for i, row in enumerate(case["rows"]):
                    for k, line in enumerate(row["lines"]):
                        if line:
                            self.assertIn(cut.get((i + 2, k + 1), line), text)

                for label in theirs["labels"]:
                    box = [round(v * 300 / 25.4) for v in
                           (label["x"], label["y"], label["x"] + label["width"],
                            label["y"] + label["height"])]
                    crop = ours[label["page"]][box[1]:box[3], box[0]:box[2]]
                    found = zxingcpp.read_barcode(Image.fromarray(numpy.pad(crop, 40, constant_values=255)),
                                                  formats=zxingcpp.BarcodeFormat.ITF)
                    self.assertIsNotNone(found, "row %d reads nothing" % label["row"])
                    self.assertEqual(found.text, label["gtin14"], "row %d" % label["row"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
