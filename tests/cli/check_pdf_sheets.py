#!/usr/bin/python3
"""itfcode --labels SHEET --pdf FILE: sheets of ITF-14 labels.

- Each PDF passes qpdf --check, has the sheets it needs and is the same bytes from run to run.
- Rasterised by poppler (pdftoppm -aa no -aaVector no) at 203, 300 or 600 dpi, every label, cut out
  at its place in the sheet table (read here from the JSON, not from itfcode), reads with zbar
  and zxing-cpp as its GTIN-14, in input order from --first-label on; at a printer's dpi every
  narrow bar is the module less the bar width reduction and every narrow space the module plus
  it, in whole dots, and the bearer bars only leave the frame's sides light.
- --label-text: a line the labels' font cannot print (a character it lacks, one not in composed
  form) refuses its row at that character; the lines are read in the CSV's encoding; options
  that cannot go together, a missing column and a label without room are usage errors.
- Refused rows are reported as itfcode reports refused lines, exit status 1, and the accepted
  ones fill the positions in order, as a table of cases.
- The file: not written when no label is made (an existing one is left as it was), never
  written through a link, never the input.

Usage: check_pdf_sheets.py ITFCODE SHEETS_JSON"""

import json
import os
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy
import zxingcpp
from PIL import Image

ITFCODE = Path(sys.argv.pop(1)).resolve()
TABLE = json.loads(Path(sys.argv.pop(1)).read_text(encoding="utf-8"))
MM_PER = {"mm": 1, "in": 25.4}

# Codes of every digit in every place, 13 digits each (itfcode --itf14 adds the check digit).
BODIES = ["%013d" % (1000000000000 + i * 7919 * 104729 % 9000000000000) for i in range(11)]


def check_digit(body):
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
    return str((10 - total % 10) % 10)


def gtin14(body):
    return body + check_digit(body)


def sheet(sheet_id):
    entry = next(s for s in TABLE["sheets"] if s["id"] == sheet_id)
    k = MM_PER[entry["unit"]]
    return dict(TABLE["papers"][entry["paper"]], columns=entry["columns"], rows=entry["rows"],
                **{f: entry[f] * k for f in ("left", "top", "labelWidth", "labelHeight",
                                              "pitchX", "pitchY")})


def label_box(s, index, dpi):
    """Sheet (from 0) and the pixel box of label `index` (from 0, position 1 counted)."""
    per = s["columns"] * s["rows"]
    on = index % per
    x = s["left"] + on % s["columns"] * s["pitchX"]
    y = s["top"] + on // s["columns"] * s["pitchY"]
    box = [round(v * dpi / 25.4) for v in (x, y, x + s["labelWidth"], y + s["labelHeight"])]
    return index // per, box


def run(args, **kwargs):
    return subprocess.run([str(ITFCODE), *args], capture_output=True, **kwargs)


def zbar(path):
    done = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable", str(path)],
                          capture_output=True, text=True)
    return done.stdout.split()


def runs(line):
    edges = numpy.flatnonzero(numpy.diff(line.astype(numpy.int8))) + 1
    bounds = [0, *edges, len(line)]
    return [(bool(line[a]), b - a) for a, b in zip(bounds, bounds[1:])]


class PdfSheets(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="itfcode-pdf-")
        self.dir = Path(self.tmp.name)

    def tearDown(self):
        self.tmp.cleanup()

    def pages(self, pdf, dpi):
        """The sheets of `pdf` at `dpi`, as dark arrays."""
        prefix = self.dir / ("%s-%d" % (pdf.stem, dpi))
        subprocess.run(["pdftoppm", "-aa", "no", "-aaVector", "no", "-r", str(dpi), "-gray",
                        "-png", str(pdf), str(prefix)], check=True)
        found = []
        for file in sorted(self.dir.glob(prefix.name + "-*.png")):
            with Image.open(file) as page:
                found.append(numpy.asarray(page.convert("L")) < 128)
        return found

    def read_labels(self, pdf, sheet_id, dpi, first, gtins):
        """Every label of `gtins` at its place from position `first` reads as its GTIN-14 with
        both decoders; the positions before it and after the last are blank. Returns the labels
        as dark arrays."""
        s = sheet(sheet_id)
        pages = self.pages(pdf, dpi)
        per = s["columns"] * s["rows"]
        used = first - 1 + len(gtins)
        self.assertEqual(len(pages), max(1, -(-used // per)), "sheets")
        labels = []
        for index in range(len(pages) * per):
            page, (left, top, right, bottom) = label_box(s, index, dpi)
            crop = pages[page][top:bottom, left:right]
            at = index - (first - 1)
            if not 0 <= at < len(gtins):
                self.assertFalse(crop.any(), "label position %d should be blank" % (index + 1))
                continue
            grey = numpy.pad(numpy.where(crop, 0, 255).astype(numpy.uint8), 40,
                             constant_values=255)
            file = self.dir / ("label-%d.png" % index)
            Image.fromarray(grey).save(file)
            with self.subTest(dpi=dpi, position=index + 1):
                self.assertEqual(zbar(file), [gtins[at]], "zbar")
                found = zxingcpp.read_barcode(Image.fromarray(grey),
                                              formats=zxingcpp.BarcodeFormat.ITF)
                self.assertIsNotNone(found, "zxing-cpp reads nothing")
                self.assertEqual(found.text, gtins[at], "zxing-cpp")
            labels.append(crop)
        return labels

    def make(self, name, args, stdin=None):
        pdf = self.dir / name
        done = run(["--itf14", "--pdf", str(pdf), "-o", os.devnull, *args], input=stdin)
        self.assertEqual(done.returncode, 0, done.stderr.decode())
        return pdf

    def test_sheets_read_back_at_203_and_300_dpi(self):
        gtins = [gtin14(b) for b in BODIES]
        # name, options, first label, the dpi rendered at, the printer's (module, reduction)
        cases = [
            # At 203 dpi the exact module (3.96 dots) is not whole dots: a RIP that paints
            # every pixel touched widens bars by up to a dot, and zbar gives up on some. That is
            # what the printer's setting is for (the 203 dpi case below).
            ("exact", ["--labels", "avery-l7165", "--first-label", "3"], 3, (300, 600), None),
            ("letter", ["--labels", "avery-5163", "--x-mm", "0.55"], 1, (300,), None),
            ("printer-203", ["--labels", "herma-4457", "--dpi", "203", "--bwr", "1"], 1,
             (203,), (4, 1)),
            ("printer-300-bars", ["--labels", "avery-l7165", "--dpi", "300", "--bwr", "2",
                                  "--bearer-style", "bars", "--first-label", "8"], 8,
             (300,), (6, 2)),
        ]
        for name, args, first, dpis, printer in cases:
            with self.subTest(case=name):
                pdf = self.make(name + ".pdf", [*args, *BODIES])
                check = subprocess.run(["qpdf", "--check", str(pdf)], capture_output=True,
                                       text=True)
                self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
                again = self.make(name + "-again.pdf", [*args, *BODIES])
                self.assertEqual(pdf.read_bytes(), again.read_bytes(), "not deterministic")
                for dpi in dpis:
                    labels = self.read_labels(pdf, args[1], dpi, first, gtins)
                    if printer is None:
                        continue
                    module, bwr = printer
                    for label in labels:
                        rows = numpy.flatnonzero(label.any(axis=1))
                        columns = numpy.flatnonzero(label.any(axis=0))
                        symbol = label[rows[0]:rows[-1] + 1, columns[0]:columns[-1] + 1]
                        # The bars' middle row: under the top bearer, which is 5 modules.
                        middle = runs(symbol[5 * module + 20 * module])
                        sides = "--bearer-style" not in args
                        self.assertEqual(middle[0][0], sides, "the frame's left side")
                        inner = middle[3:-3] if sides else middle[1:-1]
                        self.assertEqual({n for dark, n in inner if dark},
                                         {module - bwr, 3 * module - bwr}, "bars in dots")
                        self.assertEqual({n for dark, n in inner if not dark},
                                         {module + bwr, 3 * module + bwr}, "spaces in dots")

    def test_refused_rows(self):
        # name, options, standard input, the messages, the GTIN-14s labelled in order
        good, other = gtin14(BODIES[0]), gtin14(BODIES[1])
        wrong = good[:13] + str((int(good[13]) + 1) % 10)
        cases = [
            ("a letter, a short line, a wrong check digit, a blank line",
             ["--itf14"], ("%s\n12a\n123\n%s\n\n%s\n" % (BODIES[0], wrong, BODIES[1])).encode(),
             ["-:2:3: 'a' is not a digit 0-9",
              "-:3: 3 digits: --itf14 takes 13 digits without the check digit or 14 with it "
              "(for a GTIN-8, GTIN-12 or GTIN-13, use --gtin)",
              "-:4:14: check digit '%s' is wrong, expected '%s'" % (wrong[13], good[13])],
             [good, other]),
            ("GTIN-13 and GTIN-8 with --gtin and an indicator",
             ["--gtin", "--indicator", "1"], b"4006381333931\n96385074\n4006381333932\n",
             ["-:3:13: check digit '2' of the GTIN-13 is wrong, expected '1'"],
             ["14006381333938", "10000096385071"]),
            ("a CSV column by name, a row without it",
             ["--itf14", "--csv", "--column", "gtin"],
             ("name,gtin\nbox,%s\nshort\ncrate,%s\n" % (BODIES[0], BODIES[1])).encode(),
             ["-:3: 1 field, no column 2"],
             [good, other]),
        ]
        for name, args, stdin, messages, labelled in cases:
            with self.subTest(case=name):
                pdf = self.dir / "refused.pdf"
                pdf.unlink(missing_ok=True)
                mode = [a for a in args if a in ("--itf14", "--gtin")]
                rest = [a for a in args if a not in ("--itf14", "--gtin")]
                done = run([*mode, "--labels", "avery-l7165", "--pdf", str(pdf), "-o", os.devnull,
                            "--first-label", "2", *rest], input=stdin)
                self.assertEqual(done.stderr.decode(),
                                 "".join("itfcode: %s\n" % m for m in messages))
                self.assertEqual(done.returncode, 1)
                self.read_labels(pdf, "avery-l7165", 300, 2, labelled)

    def test_label_text_refusals(self):
        """A text line the labels' font cannot print refuses its row where the character stands;
        options that cannot go together are usage errors; the rest are labelled."""
        good, other = gtin14(BODIES[0]), gtin14(BODIES[1])
        font = ("is not in the labels' font (Latin, Greek, Cyrillic and common symbols)")
        nfc = ("is not in composed form: save the text in composed form (NFC), a letter and "
               "its accent as one character")
        # name, options, standard input, exit status, the messages, the GTIN-14s labelled
        cases = [
            ("a character the font lacks, a combining accent, in a quoted field",
             ["--label-text", "name", "--label-text", "3"],
             ("gtin,name,qty\n%s,snow \u2603,1\n%s,Caf\u00e9,\"e\u0301 x\"\n%s,Ok,\u20ac 5\n"
              % (BODIES[0], BODIES[1], BODIES[1])).encode(), 1,
             ["-:2:20: text line 1 (--label-text 'name'): \"\u2603\" (U+2603) " + font,
              "-:3:22: text line 2 (--label-text 3): \"\u0301\" (U+0301) " + nfc],
             [other]),
            ("the header lacks the column", ["--label-text", "product"],
             ("gtin,name\n%s,box\n" % BODIES[0]).encode(), 2,
             ["-:1: the header row has no column 'product' (--label-text)"], None),
            ("no room for two lines at 6 pt", ["--label-text", "2", "--label-text", "2",
                                               "--labels", "herma-4457"],
             ("%s,box\n" % BODIES[0]).encode(), 2,
             ["--pdf on 'herma-4457': no room for 2 text lines at 6 pt: the label is 48.0 mm "
              "high and needs 53.2 mm (the symbol 45.0 mm, the lines 5.2 mm, margin and gap "
              "3.0 mm): take a smaller module, a taller label or fewer lines"], None),
            ("three lines", ["--label-text", "1", "--label-text", "2", "--label-text", "3"],
             b"", 2, ["--label-text given more than 2 times: a label holds at most 2 text lines"],
             None),
        ]
        for name, args, stdin, status, messages, labelled in cases:
            with self.subTest(case=name):
                pdf = self.dir / "text.pdf"
                pdf.unlink(missing_ok=True)
                sheet = [] if "--labels" in args else ["--labels", "avery-l7165"]
                done = run(["--itf14", "--csv", "--column", "1", *sheet, "--pdf", str(pdf),
                            "-o", os.devnull, *args], input=stdin)
                said = done.stderr.decode()
                if status == 2:
                    said = said.replace("Try 'itfcode --help'.\n", "")
                self.assertEqual(said, "".join("itfcode: %s\n" % m for m in messages))
                self.assertEqual(done.returncode, status)
                if labelled is None:
                    self.assertFalse(pdf.exists())
                else:
                    self.read_labels(pdf, "avery-l7165", 300, 1, labelled)
        for args, said in ((["--pdf", "x.pdf", "--labels", "avery-l7165"],
                            "--label-text takes its lines from the columns of CSV rows: add --csv"),
                           (["--csv"], "--label-text is for the PDF label sheets: add --pdf FILE")):
            with self.subTest(without=args[0]):
                done = run(["--itf14", "--label-text", "2", *args], input=b"")
                self.assertEqual(done.returncode, 2)
                self.assertIn("itfcode: %s\n" % said, done.stderr.decode())

    def test_label_text_in_every_input_encoding(self):
        """The lines are read in the CSV's own encoding: cp1252, UTF-16 and UTF-8 give the same
        text in the PDF."""
        text = "Caf\u00e9 cr\u00e8me \u20ac 5"
        rows = "gtin;name\r\n%s;%s\r\n" % (BODIES[0], text)
        for encoding in ("utf-8", "cp1252", "utf-16"):
            with self.subTest(encoding=encoding):
                pdf = self.dir / ("text-%s.pdf" % encoding)
                done = run(["--itf14", "--csv", "--label-text", "name", "--labels",
                            "avery-l7165", "--pdf", str(pdf), "-o", os.devnull],
                           input=rows.encode(encoding))
                self.assertEqual(done.returncode, 0, done.stderr.decode())
                found = subprocess.run(["pdftotext", str(pdf), "-"], capture_output=True,
                                       text=True, check=True).stdout
                self.assertEqual(found.split("\n")[0], text)

    def test_the_file(self):
        existing = self.dir / "labels.pdf"
        existing.write_bytes(b"an earlier sheet")
        # Every row refused: no label, so the file that is there stays as it was.
        done = run(["--itf14", "--labels", "avery-l7165", "--pdf", str(existing), "-o",
                    os.devnull, "12"])
        self.assertEqual(done.returncode, 1)
        self.assertEqual(existing.read_bytes(), b"an earlier sheet")
        self.assertEqual(sorted(p.name for p in self.dir.iterdir()), ["labels.pdf"],
                         "a scratch file is left")
        # Never through a link, never over the input.
        link = self.dir / "link.pdf"
        link.symlink_to(existing)
        codes = self.dir / "codes.txt"
        codes.write_text(BODIES[0] + "\n")
        for target, said in ((link, "--pdf '%s' is a symbolic link: nothing is written through a "
                                    "link; name the file itself" % link),
                             (codes, "%s: input file is the image file of --pdf" % codes)):
            with self.subTest(target=target.name):
                done = run(["--itf14", "--labels", "avery-l7165", "--pdf", str(target),
                            "-o", os.devnull, "--input", str(codes)])
                self.assertEqual(done.returncode, 2)
                self.assertIn(said, done.stderr.decode())
        self.assertEqual(existing.read_bytes(), b"an earlier sheet")
        self.assertEqual(codes.read_text(), BODIES[0] + "\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
