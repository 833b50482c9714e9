"""The label page in Chromium, from file://: 100 GTINs with three bad ones, pasted, from a CSV
with a header and quoted fields (comma, semicolon and tab between them) and from an .xlsx, each on
its own label sheet; some of them on a custom sheet, and from a web server. The PDF saved is
rasterised at 300 dpi (pdftoppm) and every label is read with zbar and zxing-cpp: the GTIN-14s
come in sheet order from the first label chosen, each symbol's frame is where the glabels
template puts the label (its centre within 0.2 mm) and of its exact size, the bad rows are listed
with their numbers and get no label. Also: a module too large for the label is refused with the
sizes that fit, one under GS1's 0.495 mm is refused, a workbook cell that holds a number, a date
or a true/false is a refused row (a GTIN stored as a number has lost its leading zeros), and the
page speaks French and English (screenshots kept for a look). Carton files with the unit's GTIN
beside the carton's: the page asks which column and labels the one chosen; with one column of
codes it says which it took, with the first rows and their GTIN-14s, and a first row that holds
a code is no header. The spaces around a code are trimmed and said; 13-digit codes that may be
GTIN-13s are said in the 13-digit mode; a file of a million rows is checked and its PDF refused
with the limit.

Usage: check_label_page.py PAGE.html OUT_DIR"""

import csv
import datetime
import json
import random
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

import numpy
import openpyxl
import zxingcpp
from lxml import etree
from PIL import Image

sys.path.insert(0, str(Path(__file__).parent))
import glabels  # noqa: E402

PAGE, OUT = Path(sys.argv.pop(1)).resolve(), Path(sys.argv.pop(1)).resolve()
DPI = 300
PX_PER_MM = DPI / 25.4
MODULE_MM = 0.495
# The ITF-14 at 0.495 mm: 11 modules of quiet zone inside a 5-module frame around 135 modules of
# bars (start, seven pairs, stop); bars 65 modules tall (GS1's 31.75 mm).
FRAME_MM = ((2 * 5 + 2 * 11 + 135) * MODULE_MM, (65 + 2 * 5) * MODULE_MM)
TOLERANCE_MM = 0.2


def symbol_height_mm():
    """The height of the whole symbol, frame and clear text, that the page centres in a label."""
    script = ("import(process.argv[1]).then(({ layOutSymbol }) => "
              "console.log(layOutSymbol('00000000000000', { moduleMm: %r }).height))" % MODULE_MM)
    index = PAGE.parent.parent / "package" / "index.js"
    out = subprocess.run(["node", "-e", script, index.as_uri()], check=True, capture_output=True,
                         text=True).stdout
    return float(out) * MODULE_MM


def check_digit(body):
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
    return str((10 - total % 10) % 10)


def make_gtins(seed):
    """100 rows: GTIN-8, -12, -13 and -14 with their check digits, three bad ones among them
    (a wrong check digit, a letter, a wrong length). Returns the rows and, for each, its GTIN-14
    or None."""
    rng = random.Random(seed)
    rows, expected = [], []
    bad_at = {17: "wrong check", 50: "letter", 88: "length"}
    for row in range(1, 101):
        length = rng.choice([8, 12, 13, 13, 14])
        body = "".join(rng.choice("0123456789") for _ in range(length - 1))
        if length == 14:
            body = rng.choice("12345678") + body[1:]
        gtin = body + check_digit(body)
        kind = bad_at.get(row)
        if kind == "wrong check":
            gtin = gtin[:-1] + str((int(gtin[-1]) + 1) % 10)
        elif kind == "letter":
            gtin = gtin[:5] + "O" + gtin[6:]
        elif kind == "length":
            gtin = (gtin * 2)[:10]
        rows.append(gtin)
        expected.append(None if kind else gtin.rjust(14, "0"))
    return rows, expected


def rasterise(pdf, folder):
    subprocess.run(["pdftoppm", "-r", str(DPI), "-gray", "-png", str(pdf), str(folder / "page")],
                   check=True)
    return sorted(folder.glob("page-*.png"))


def label_crop(pages, template, index):
    """The label `index` as the glabels `template` (brand, part) places it, cut from its page,
    with its centre and the crop's corner in mm."""
    t = glabels.template(*template)
    page, cx, cy = glabels.label_centre(template, index)
    if page >= len(pages):
        return None, (cx, cy), (0, 0)
    image = pages[page]
    left, top = cx - t["label_width"] / 2, cy - t["label_height"] / 2
    box = tuple(round(v * PX_PER_MM) for v in
                (left, top, left + t["label_width"], top + t["label_height"]))
    return image.crop(box), (cx, cy), (box[0] / PX_PER_MM, box[1] / PX_PER_MM)


def frame_of(crop):
    """The bearer frame's outer box in the crop, in px: the outermost rows and columns that are
    dark along most of the frame's length. None when there is none."""
    dark = numpy.asarray(crop) < 128
    long_rows = numpy.flatnonzero(dark.sum(axis=1) >= 0.8 * FRAME_MM[0] * PX_PER_MM)
    long_columns = numpy.flatnonzero(dark.sum(axis=0) >= 0.8 * FRAME_MM[1] * PX_PER_MM)
    if long_rows.size == 0 or long_columns.size == 0:
        return None
    return long_columns[0], long_rows[0], long_columns[-1] + 1, long_rows[-1] + 1


def zbar_read(files):
    """What zbarimg reads in each file, in one run: {file name: [texts]}."""
    run = subprocess.run(["zbarimg", "--xml", "-q", *map(str, files)], capture_output=True)
    found = {Path(f).name: [] for f in files}
    root = etree.fromstring(run.stdout)
    ns = {"z": root.nsmap.get(None, "")}
    for source in root.iterfind("z:source", ns):
        name = Path(source.get("href")).name
        for data in source.iterfind(".//z:data", ns):
            found[name].append(data.text)
    return found


def run_page(jobs):
    jobs_file = OUT / "jobs.json"
    jobs_file.write_text(json.dumps(jobs))
    out = subprocess.run(["node", str(Path(__file__).with_name("page_driver.mjs")), str(PAGE),
                          str(jobs_file)], capture_output=True, text=True)
    if out.returncode != 0:
        raise RuntimeError(f"the page driver failed:\n{out.stderr}")
    out = out.stdout
    return {r["name"]: r for r in json.loads(out)}


class LabelPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        OUT.mkdir(parents=True, exist_ok=True)
        cls.rows, cls.expected = make_gtins(19)
        cls.symbol_height = symbol_height_mm()
        csv_path = OUT / "gtins.csv"
        with open(csv_path, "w", newline="", encoding="utf-8") as f:
            writer = csv.writer(f, quoting=csv.QUOTE_ALL)
            writer.writerow(["Article", "GTIN", "Carton, contents"])
            for i, gtin in enumerate(cls.rows):
                writer.writerow([f"Item {i + 1}", gtin, f'{i % 7 + 1} x "box", "large"'])
        # French and German Excel write a semicolon between the fields and a comma in the
        # prices; a tab file has quotes and commas inside its fields. A few rows, CRLF line ends:
        # too few lines for papaparse's own guess of the delimiter.
        cls.delimited_gtins = [b + check_digit(b) for b in ["400638133393", "9638507", "0123456789012",
                                                            "03600029145"]]
        cls.delimited_gtins.insert(2, "4006381333932")  # a wrong check digit: row 4 with the header
        delimited = {"semicolon": (";", ["GTIN", "Prix"], lambda i, g: [g, f"{i + 1},{i * 7 % 100:02}"]),
                     "tab": ("\t", ["Article", "Carton, contents", "GTIN"],
                             lambda i, g: [f"Item {i + 1}", f'{i + 1} x "box", large', g])}
        cls.delimited_files = {}
        for name, (delimiter, header, row_of) in delimited.items():
            path = cls.delimited_files[name] = OUT / f"gtins-{name}.csv"
            with open(path, "w", newline="", encoding="utf-8-sig") as f:
                writer = csv.writer(f, delimiter=delimiter)
                writer.writerow(header)
                for i, gtin in enumerate(cls.delimited_gtins):
                    writer.writerow(row_of(i, gtin))
        xlsx_path = OUT / "gtins.xlsx"
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.append(["Reference", "Description", "EAN / GTIN"])
        for i, gtin in enumerate(cls.rows):
            sheet.append([f"R{i + 1:03}", f"Carton {i + 1}", gtin])
        book.save(xlsx_path)
        # Cells that hold no text among GTINs typed as text: the number 1234567890128 (the GTIN-14
        # 01234567890128 without its leading zero), a whole number that is a right GTIN-13, a
        # fraction, a date and a true/false.
        cls.not_text_path = OUT / "not-text.xlsx"
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.append(["GTIN"])
        for value in ["4006381333931", 1234567890128, 4006381333931, 12.5,
                      datetime.datetime(2026, 12, 22), True, "96385074", False]:
            sheet.append([value])
        book.save(cls.not_text_path)
        # A workbook without a header whose first code is a number.
        cls.number_first_path = OUT / "number-first.xlsx"
        book = openpyxl.Workbook()
        for value in [4006381333931, "96385074"]:
            book.active.append([value])
        book.save(cls.number_first_path)
        cls.jobs = {
            "paste": dict(text="\n".join(cls.rows) + "\n", sheet="avery-l7165", firstLabel=1,
                          lang="en", screenshot=str(OUT / "page-en.png"), rowOffset=0),
            "csv": dict(file=str(csv_path), column="GTIN", sheet="herma-4457", firstLabel=3,
                        lang="fr", screenshot=str(OUT / "page-fr.png"), rowOffset=1),
            "xlsx": dict(file=str(xlsx_path), column="EAN / GTIN", sheet="avery-5164",
                         firstLabel=2, lang="en", rowOffset=1),
        }
        # A sheet of one's own, typed in: the dimensions of Avery L7169, checked against them.
        l7169 = glabels.template("Avery", "L7169")
        custom = {"pageWidth": 210, "pageHeight": 297, "left": 5.0, "top": 7.06, "labelWidth": 99.1,
                  "labelHeight": 139, "pitchX": 101.5, "pitchY": 139, "columns": 2, "rows": 2}
        cls.jobs["custom"] = dict(text="\n".join(cls.rows[:20]), sheet="custom", custom=custom,
                                  template=("Avery", "L7169"), firstLabel=4, count=20, lang="en",
                                  rowOffset=0)
        assert abs(l7169["left"] - custom["left"]) < 0.1 and abs(l7169["top"] - custom["top"]) < 0.1
        # The same page from a web server.
        cls.jobs["served"] = dict(text="\n".join(cls.rows[:30]), sheet="avery-5163", served=True,
                                  firstLabel=1, count=30, lang="en", rowOffset=0)
        jobs = [dict(name=name, pdf=str(OUT / f"{name}.pdf"), **job)
                for name, job in cls.jobs.items()]
        jobs.append(dict(name="keyboard", tabOrder=True, lang="en"))
        jobs.append(dict(name="too-large", text=cls.rows[0], sheet="herma-4457", moduleMm=0.8,
                         lang="en"))
        jobs.append(dict(name="under-gs1", text=cls.rows[0], sheet="herma-4457", moduleMm=0.4,
                         lang="en"))
        for name, path in cls.delimited_files.items():
            jobs.append(dict(name=f"csv-{name}", file=str(path), column="GTIN", sheet="avery-l7165",
                             lang="en", pdf=str(OUT / f"csv-{name}.pdf")))
        for lang in ["en", "fr"]:
            jobs.append(dict(name=f"not-text-{lang}", file=str(cls.not_text_path), column="GTIN",
                             sheet="avery-l7165", lang=lang, pdf=str(OUT / f"not-text-{lang}.pdf")))
        jobs.append(dict(name="indicator-itf14", text=cls.carton_rows()[0][0], input="itf14", indicator=1,
                         sheet="avery-l7165", lang="fr", pdf=str(OUT / "indicator-itf14.pdf")))
        jobs.append(dict(name="number-first", file=str(cls.number_first_path), sheet="avery-l7165",
                         lang="en", pdf=str(OUT / "number-first.pdf")))
        # A printer of 203 dpi with a reduction of 1 dot, and the ZPL of the same rows.
        jobs.append(dict(name="printer", text="\n".join(cls.rows[:20]), sheet="avery-l7165",
                         lang="en", printer=dict(dpi=203, bwr=1, stock="4x2in", bearer="bars"),
                         pdf=str(OUT / "printer.pdf"), zpl=str(OUT / "printer.zpl")))
        cls.add_column_jobs(jobs)
        cls.add_row_note_jobs(jobs)
        cls.add_text_line_jobs(jobs)
        cls.results = run_page(jobs)

    # Carton files that hold the unit's GTIN beside the carton's, as exported from an ERP or
    # typed in Excel: (file name, rows with the header, the carton column, the unit column).
    CARTON_FILES = [
        ("uc-carton.csv", ";", ["Article", "GTIN-13 (UC)", "GTIN-14 (carton)"], "GTIN-14 (carton)", "GTIN-13 (UC)"),
        ("unite-carton.csv", ";", ["Article", "EAN unité", "GTIN carton"], "GTIN carton", "EAN unité"),
        ("ean-dun.csv", ",", ["EAN", "DUN-14", "Description"], "DUN-14", "EAN"),
        ("uvc-colis.xlsx", None, ["Réf.", "UVC", "Colis", "Poids"], "Colis", "UVC"),
        ("ean13-ean14.csv", ";", ["Code article", "EAN-13", "EAN-14"], "EAN-14", "EAN-13"),
    ]

    @classmethod
    def carton_rows(cls):
        """Three products: the unit's GTIN-13 and the carton's GTIN-14 (indicator 1)."""
        units = [b + check_digit(b) for b in ["400638133393", "590123412345", "761234567890"]]
        cartons = ["1" + u[:12] + check_digit("1" + u[:12]) for u in units]
        return units, cartons

    @classmethod
    def add_column_jobs(cls, jobs):
        units, cartons = cls.carton_rows()
        for name, delimiter, header, carton, unit in cls.CARTON_FILES:
            path = OUT / name
            cells = {carton: cartons, unit: units}
            rows = [[cells[h][i] if h in cells else f"{h} {i + 1}" for h in header] for i in range(3)]
            if delimiter is None:
                book = openpyxl.Workbook()
                for row in [header, *rows]:
                    book.active.append(row)
                book.save(path)
            else:
                with open(path, "w", newline="", encoding="utf-8-sig") as f:
                    csv.writer(f, delimiter=delimiter).writerows([header, *rows])
            # Opened and made at once: the page asks and makes no PDF; then the carton column chosen.
            jobs.append(dict(name=f"ask-{name}", file=str(path), sheet="avery-l7165", lang="en",
                             pdf=str(OUT / f"ask-{name}.pdf")))
            jobs.append(dict(name=f"chosen-{name}", file=str(path), column=carton, sheet="avery-l7165",
                             lang="fr", pdf=str(OUT / f"chosen-{name}.pdf")))
        # Files as Excel saves them: Windows-1252 on a French Windows, the carton's GTIN-14s spoilt
        # (a number in exponent form, a text mark) beside the unit's GTIN-13s kept as text.
        for name, spoilt in [("excel-exponent.csv", lambda c: f"{c[0]},{c[1:6]}E+13"),
                             ("excel-marked.csv", lambda c: f"'{c}")]:
            path = OUT / name
            lines = ["Article;EAN unité;GTIN carton;Quantité"]
            lines += [f"Boîte {i + 1};{u};{spoilt(c)};{i + 1},5" for i, (u, c) in enumerate(zip(units, cartons))]
            path.write_bytes("\r\n".join(lines).encode("cp1252") + b"\r\n")
            jobs.append(dict(name=name, file=str(path), sheet="avery-l7165", lang="en", pdf=str(OUT / f"{name}.pdf")))
        # No header, and a note that speaks of codes beside the codes.
        path = OUT / "no-header.csv"
        path.write_text("".join(f"Box {i + 1};{u};Note: code on the side\n" for i, u in enumerate(units)))
        jobs.append(dict(name="no-header", file=str(path), sheet="avery-l7165", lang="en",
                         pdf=str(OUT / "no-header.pdf")))
        # A file of one code: its one row is a row, not a header.
        path = OUT / "one-code.csv"
        path.write_text(f"{units[1]}\r\n")
        jobs.append(dict(name="one-code", file=str(path), sheet="avery-l7165", lang="en"))

    @classmethod
    def add_row_note_jobs(cls, jobs):
        units, _ = cls.carton_rows()
        # Spaces, a tab and no-break spaces around codes; a bad code behind two spaces is named
        # by its character in the cell as typed.
        trim = OUT / "spaces.csv"
        trim.write_text(f"GTIN\n {units[0]}\n\u00a0{units[1]}\u00a0\n{units[2]}\t\n  40063O1333931\n",
                        encoding="utf-8")
        jobs.append(dict(name="spaces", file=str(trim), sheet="avery-l7165", lang="en",
                         pdf=str(OUT / "spaces.pdf")))
        # 13 digits in the mode that adds the check digit: two GTIN-13s among true bodies.
        bodies = [b for b in (f"401234567890{d}" for d in "0123456789") if b[12] != check_digit(b[:12])]
        cls.itf14_text = [bodies[0], units[0], bodies[1], units[1]]
        for lang in ["en", "fr"]:
            jobs.append(dict(name=f"gtin13-{lang}", text="\n".join(cls.itf14_text), input="itf14",
                             sheet="avery-l7165", lang=lang, pdf=str(OUT / f"gtin13-{lang}.pdf")))
        jobs.append(dict(name="gtin13-gtin-mode", text="\n".join(cls.itf14_text), sheet="avery-l7165",
                         lang="en"))
        # The form's fields named by their labels.
        jobs.append(dict(name="first-label-error", text=units[0], sheet="avery-l7165", firstLabel=12,
                         lang="en"))
        jobs.append(dict(name="custom-field-error", text=units[0], sheet="custom",
                         custom={"pageWidth": 0}, lang="fr"))
        # A million lines: a header and 999,999 rows, one in ten with a wrong check digit.
        million = OUT / "million.csv"
        with open(million, "w", encoding="utf-8") as f:
            f.write("Name,GTIN\n")
            for i in range(999_999):
                body = str(400638100000 + i)
                digit = check_digit(body) if i % 10 else str((int(check_digit(body)) + 1) % 10)
                f.write(f"Item {i},{body}{digit}\n")
        jobs.append(dict(name="million", file=str(million), sheet="avery-l7165", lang="en",
                         pdf=str(OUT / "million.pdf")))
        # One row more than the page checks (blank, to keep the file small).
        over = OUT / "over-million.csv"
        over.write_text("GTIN\n" + "\n" * 1_000_001)
        jobs.append(dict(name="over-million", file=str(over), sheet="avery-l7165", lang="fr",
                         pdf=str(OUT / "over-million.pdf")))

    def test_no_page_errors(self):
        for name, result in self.results.items():
            with self.subTest(job=name):
                self.assertEqual(result["pageErrors"], [])

    def test_bad_rows_listed_with_their_numbers(self):
        for name, job in self.jobs.items():
            bad = [i + 1 for i, e in enumerate(self.expected[:job.get("count", 100)]) if e is None]
            result = self.results[name]
            with self.subTest(source=name):
                self.assertTrue(result["refusedShown"])
                self.assertEqual([r["row"] for r in result["refused"]],
                                 [b + job["rowOffset"] for b in bad])
                self.assertEqual(result["error"], "")
                if len(bad) < 3:
                    continue
                reasons = [r["reason"] for r in result["refused"]]
                self.assertRegex(reasons[0], r"^(character|caractère) \d+ ?: check digit '\d' of the "
                                             r"GTIN-\d+ is wrong, expected '\d'")
                self.assertRegex(reasons[1], r"^(character|caractère) 6 ?: 'O' is not a digit 0-9")
                self.assertRegex(reasons[2], r"\d+ digits: a GTIN has 8, 12, 13 or 14 digits")
                self.assertEqual(result["error"], "")

    def test_every_label_decodes_in_sheet_order_at_its_place(self):
        for name, job in self.jobs.items():
            wanted = [e for e in self.expected[:job.get("count", 100)] if e is not None]
            with self.subTest(source=name), tempfile.TemporaryDirectory() as tmp:
                folder = Path(tmp)
                pages = [Image.open(p).convert("L") for p in rasterise(self.results[name]["pdf"], folder)]
                first = job["firstLabel"] - 1
                template = job.get("template") or glabels.SHEET_TEMPLATES[job["sheet"]]
                t = glabels.template(*template)
                per_sheet = t["columns"] * t["rows"]
                self.assertEqual(len(pages), (first + len(wanted) - 1) // per_sheet + 1)
                crops, places = [], []
                for i, gtin14 in enumerate(wanted):
                    crop, centre, origin = label_crop(pages, template, first + i)
                    self.assertIsNotNone(crop, f"label {i + 1} ({gtin14}) has no page")
                    path = folder / f"label-{i:03}.png"
                    crop.save(path)
                    crops.append(path)
                    places.append((crop, centre, origin))
                zbar = zbar_read(crops)
                for i, gtin14 in enumerate(wanted):
                    crop, (cx, cy), (ox, oy) = places[i]
                    where = f"{name}: label {i + 1} at position {first + i + 1}"
                    self.assertEqual(zbar[crops[i].name], [gtin14], f"{where}: zbar")
                    read = zxingcpp.read_barcode(crop)
                    self.assertIsNotNone(read, f"{where}: zxing-cpp reads nothing")
                    self.assertEqual((read.format.name, read.text), ("ITF", gtin14), where)
                    frame = frame_of(crop)
                    self.assertIsNotNone(frame, f"{where}: no frame")
                    left, top, right, bottom = (v / PX_PER_MM for v in frame)
                    self.assertAlmostEqual(right - left, FRAME_MM[0], delta=TOLERANCE_MM, msg=where)
                    self.assertAlmostEqual(bottom - top, FRAME_MM[1], delta=TOLERANCE_MM, msg=where)
                    # The symbol (frame and text) is centred: the frame's centre is half the
                    # text band above the label's.
                    self.assertAlmostEqual(ox + (left + right) / 2, cx, delta=TOLERANCE_MM, msg=where)
                    self.assertAlmostEqual(oy + (top + bottom) / 2,
                                           cy - (self.symbol_height - FRAME_MM[1]) / 2,
                                           delta=TOLERANCE_MM, msg=where)
                # The labels before the first one and after the last are blank.
                for index in [*range(first), first + len(wanted)]:
                    crop, _, _ = label_crop(pages, template, index)
                    if crop is not None:
                        self.assertEqual(crop.getextrema()[0] > 200, True,
                                         f"{name}: label position {index + 1} is not blank")

    def test_printer_setting_reaches_the_pdf_and_the_zpl_and_is_remembered(self):
        result = self.results["printer"]
        wanted = [e for e in self.expected[:20] if e is not None]
        self.assertEqual(result["error"], "")
        self.assertEqual(result["remembered"], ["203", "1", "bars", "4x2in"])
        # Every label's bars are 4 dots less 1, its spaces 4 dots plus 1, at 203 dpi.
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(["pdftoppm", "-r", "203", "-aa", "no", "-aaVector", "no", "-gray", "-png",
                            result["pdf"], str(Path(tmp) / "page")], check=True)
            pages = [numpy.asarray(Image.open(p).convert("L")) < 128
                     for p in sorted(Path(tmp).glob("page-*.png"))]
        t = glabels.template("Avery", "L7165")
        widths = set()
        for i in range(len(wanted)):
            page, cx, cy = glabels.label_centre(("Avery", "L7165"), i)
            x0, y0 = round((cx - t["label_width"] / 2) * 203 / 25.4), round((cy - t["label_height"] / 2) * 203 / 25.4)
            crop = pages[page][y0:y0 + round(t["label_height"] * 203 / 25.4),
                               x0:x0 + round(t["label_width"] * 203 / 25.4)]
            rows = numpy.flatnonzero(crop.sum(axis=1) > 300)
            line = crop[(rows[0] + rows[-1]) // 2]
            edges = numpy.flatnonzero(numpy.diff(line.astype(numpy.int8))) + 1
            runs = [(bool(line[a]), b - a) for a, b in zip(edges, edges[1:])]
            widths |= set(runs[3:-3])  # inside the frame and the quiet zones
        self.assertEqual(widths, {(True, 3), (True, 11), (False, 5), (False, 13)})
        zpl = Path(result["zpl"]).read_text()
        self.assertEqual(zpl.count("^XA"), len(wanted))
        self.assertEqual(zpl.count("^PW812\n^LL406\n"), len(wanted))
        # Bearer bars only: start, 35 bars of 7 pairs, stop, then the top and bottom bars.
        self.assertEqual(zpl.count("^GB"), len(wanted) * (2 + 35 + 2 + 2))
        self.assertIn("itf14-labels-203dpi.zpl", result["zplSummary"])

    def test_module_too_large_names_the_sizes_that_fit(self):
        error = self.results["too-large"]["error"]
        self.assertRegex(error, r"a module of 0\.8 mm makes a symbol of [\d.]+ × [\d.]+ mm, larger "
                                r"than the label of 105 × 48 mm: modules from 0\.495 to 0\.5\d+ mm fit")
        self.assertEqual(self.results["too-large"]["previewLabels"], 0)

    def test_module_under_gs1_minimum_refused(self):
        result = self.results["under-gs1"]
        self.assertEqual(result["error"], "a module of 0.4 mm is under GS1's minimum of 0.495 mm for ITF-14")
        self.assertEqual((result["previewLabels"], result["summary"]), (0, ""))

    def labels_read(self, result, count):
        """What zxing-cpp reads in the first `count` labels of the Avery L7165 PDF of `result`."""
        with tempfile.TemporaryDirectory() as tmp:
            pages = [Image.open(p).convert("L") for p in rasterise(result["pdf"], Path(tmp))]
            self.assertEqual(len(pages), 1)
            read = [zxingcpp.read_barcode(label_crop(pages, ("Avery", "L7165"), i)[0])
                    for i in range(count)]
            return [r.text if r else None for r in read]

    def test_semicolon_and_tab_csv(self):
        wanted = [g.rjust(14, "0") for i, g in enumerate(self.delimited_gtins) if i != 2]
        for name in self.delimited_files:
            result = self.results[f"csv-{name}"]
            with self.subTest(delimiter=name):
                self.assertIn("GTIN", result["columns"])
                self.assertEqual(result["error"], "")
                self.assertEqual([r["row"] for r in result["refused"]], [4])
                self.assertRegex(result["refused"][0]["reason"], r"^character 13: check digit '2'")
                self.assertRegex(result["summary"], r"^4 labels on 1 sheet, 1 row refused, 0 blank")
                self.assertEqual(self.labels_read(result, 5), [*wanted, None])

    def test_workbook_cells_that_hold_no_text_are_refused_rows(self):
        reasons = {
            "en": "Not text: type the GTIN as text (the column is formatted as text; a number loses "
                  "its leading zeros)",
            "fr": "Pas un texte : tapez le GTIN comme texte (la colonne est au format texte ; un "
                  "nombre perd ses zéros de tête)",
        }
        summaries = {"en": r"^2 labels on 1 sheet, 6 rows refused, 0 blank rows skipped\. PDF made",
                     "fr": r"^2 étiquettes sur 1 planche, 6 lignes refusées, 0 ligne vide ignorée\. PDF créé"}
        for lang, reason in reasons.items():
            result = self.results[f"not-text-{lang}"]
            with self.subTest(lang=lang):
                self.assertEqual(result["error"], "")
                self.assertEqual(result["refused"],
                                 [{"row": row, "reason": reason} for row in [3, 4, 5, 6, 7, 9]])
                self.assertRegex(result["summary"], summaries[lang])
                # The labels are those of the text cells alone, in order.
                self.assertEqual(self.labels_read(result, 3),
                                 ["04006381333931", "00000096385074", None])

        # A number in the first row of a workbook is a refused row, not a header that hides it.
        first = self.results["number-first"]
        self.assertFalse(first["opened"]["header"])
        self.assertEqual(first["refused"], [{"row": 1, "reason": reasons["en"]}])
        self.assertEqual(self.labels_read(first, 2), ["00000096385074", None])

    def test_file_and_served(self):
        self.assertTrue(self.results["paste"]["url"].startswith("file:///"))
        self.assertRegex(self.results["served"]["url"], r"^http://127\.0\.0\.1:\d+/label-sheets\.html$")

    def test_usable_with_the_keyboard_alone(self):
        order = self.results["keyboard"]["tabOrder"]
        self.assertEqual(order, ["lang-fr", "lang-en", "codes", "file", "input-gtin", "indicator",
                                 "sheet", "first", "module", "dpi", "bwr", "bearer-style", "stock",
                                 "make"])
        self.assertEqual(self.results["keyboard"]["language"], "fr")

    def test_french_and_english(self):
        self.assertEqual((self.results["paste"]["language"], self.results["paste"]["make"]),
                         ("en", "Make the PDF"))
        self.assertEqual((self.results["csv"]["language"], self.results["csv"]["make"]),
                         ("fr", "Créer le PDF"))
        self.assertRegex(self.results["csv"]["summary"], r"^97 étiquettes sur 9 planches, 3 lignes refusées")
        self.assertRegex(self.results["paste"]["summary"], r"^97 labels on 13 sheets, 3 rows refused")
        self.assertRegex(self.results["served"]["summary"],
                         r"^29 labels on 3 sheets, 1 row refused, 0 blank rows skipped\.")

    TEXT_ROWS = [
        ("04006381333931", "Jus de pomme bio — Äpfel", 12),
        ("09501101530003", "Organic cloudy apple juice from orchards in Normandy, pressed and bottled at the farm "
         "where the apples grow, in boxes of twelve", "6 × 75 cl"),
        ("00012345678905", "Tee 漢字", "1"),
        ("00000096385074", "Ελληνικά Кириллица €", None),
    ]

    @classmethod
    def add_text_line_jobs(cls, jobs):
        """A workbook of codes, product names and quantities (one a number), its name and quantity
        printed as the labels' text lines; the same on a label too short for them."""
        path = OUT / "text-lines.xlsx"
        book = openpyxl.Workbook()
        sheet = book.active
        sheet.append(["GTIN", "Product", "Quantity"])
        for row in cls.TEXT_ROWS:
            sheet.append(list(row))
        book.save(path)
        jobs.append(dict(name="text-lines", file=str(path), column="GTIN", textColumns=[1, 2], sheet="avery-l7165",
                         lang="en", pdf=str(OUT / "text-lines.pdf"), screenshot=str(OUT / "text-lines.png")))
        jobs.append(dict(name="text-no-room", file=str(path), column="GTIN", textColumns=[1, None],
                         sheet="herma-4457", lang="en", pdf=str(OUT / "text-no-room.pdf")))

    def test_columns_printed_as_text_lines(self):
        result = self.results["text-lines"]
        self.assertEqual(result["error"], "")
        # Offered by header and first values, none by default.
        offered = result["opened"]["textColumns"]
        self.assertEqual(offered[0], "none")
        self.assertTrue(offered[2].startswith("Product — Jus de pomme bio — Äpfel, Organic cloudy"), offered)
        self.assertEqual(offered[3], "Quantity — 12, 6 × 75 cl, 1")
        # The row whose name the font cannot print is refused, naming the character.
        self.assertEqual([r["row"] for r in result["refused"]], [4])
        self.assertIn("text line 1, character 5: \"漢\" (U+6F22) is not in the labels' font", result["refused"][0]["reason"])
        [cut] = result["cut"]
        self.assertEqual((cut["row"], cut["line"]), (3, 1))
        self.assertTrue(cut["printed"].endswith("…") and self.TEXT_ROWS[1][1].startswith(cut["printed"][:-1]))
        self.assertIn("1 text line cut to fit.", result["summary"])
        self.assertIn("Jus de pomme bio — Äpfel", result["previewText"])
        text = subprocess.run(["pdftotext", "-raw", result["pdf"], "-"], check=True, capture_output=True,
                              text=True).stdout
        for line in ["Jus de pomme bio — Äpfel", "12", "6 × 75 cl", cut["printed"], "Ελληνικά Кириллица €"]:
            self.assertIn(line, text)
        self.assertEqual(self.labels_read(result, 4), ["04006381333931", "09501101530003", "00000096385074", None])

    def test_text_lines_on_a_label_without_room_are_refused_with_the_room(self):
        result = self.results["text-no-room"]
        self.assertIsNone(result["pdf"])
        self.assertRegex(result["error"], r"^No room for the text lines: no room for a text line at 6 pt: "
                                          r"the label is 48\.0 mm high and needs 5\d\.\d mm")
        self.assertEqual(result["previewLabels"], 0)

    def test_carton_files_ask_which_column_and_label_the_one_chosen(self):
        units, cartons = self.carton_rows()
        for name, _, header, carton, unit in self.CARTON_FILES:
            with self.subTest(file=name):
                asked = self.results[f"ask-{name}"]
                opened = asked["opened"]
                # No column taken, no PDF: the candidates, the carton's GTIN-14s first.
                self.assertIsNone(opened["column"])
                self.assertIsNone(asked["pdf"])
                self.assertEqual(asked["previewLabels"], 0)
                self.assertEqual(asked["error"], "Choose the column that holds the codes, under “1. The codes”.")
                self.assertEqual([c[0] for c in opened["candidates"]], [carton, unit])
                self.assertEqual(opened["candidates"][0][1], ", ".join(cartons))
                self.assertEqual(opened["candidates"][1][1], ", ".join(units))
                self.assertIn("GTIN-14s (14 digits, check digit right)", opened["candidates"][0][2])
                self.assertIn("a unit's GTIN", opened["candidates"][1][2])
                self.assertNotIn("a unit's GTIN", opened["candidates"][0][2])
                self.assertEqual(asked["columnNote"],
                                 "2 columns could hold the codes: choose the one to label (the likeliest first).")
                chosen = self.results[f"chosen-{name}"]
                self.assertEqual(chosen["error"], "")
                self.assertEqual(chosen["columnNote"],
                                 f"Colonne « {carton} ». Premières lignes : "
                                 + "; ".join(f"ligne {i + 2} : {c} → {c}" for i, c in enumerate(cartons)) + ".")
                self.assertEqual(self.labels_read(chosen, 4), [*cartons, None])

    def test_a_carton_column_spoilt_by_excel_is_still_asked_for(self):
        # Its codes are no digits now, but it is the carton's column: taking the unit's column as
        # the only one that holds codes would label every carton with the unit's GTIN.
        units, cartons = self.carton_rows()
        for name, shown in [("excel-exponent.csv", lambda c: f"{c[0]},{c[1:6]}E+13"), ("excel-marked.csv", lambda c: f"'{c}")]:
            with self.subTest(file=name):
                result = self.results[name]
                opened = result["opened"]
                self.assertIsNone(opened["column"])
                self.assertIsNone(result["pdf"])
                # The headers as written, read from Windows-1252.
                self.assertEqual(result["columns"], ["Article", "EAN unité", "GTIN carton", "Quantité"])
                self.assertEqual([c[0] for c in opened["candidates"]], ["GTIN carton", "EAN unité"])
                self.assertEqual(opened["candidates"][0][1], ", ".join(shown(c) for c in cartons))
                self.assertEqual(opened["candidates"][1][1], ", ".join(units))

    def test_a_single_column_of_codes_is_taken_and_said(self):
        units, _ = self.carton_rows()
        result = self.results["no-header"]
        # A first row that holds a code is a row, not the header; the note column is no candidate.
        self.assertEqual(result["opened"]["header"], False)
        self.assertEqual(result["opened"]["column"], "Column B")
        self.assertEqual(result["opened"]["candidates"], [])
        self.assertEqual(result["columnNote"],
                         "Column “Column B” taken, the only one that looks like it holds codes. First rows: "
                         + "; ".join(f"row {i + 1}: {u} → 0{u}" for i, u in enumerate(units))
                         + ". The first row holds a code, so it is read as a row, not as column names "
                           "(tick the box below if it is a header).")
        self.assertEqual(self.labels_read(result, 4), [*(f"0{u}" for u in units), None])
        one = self.results["one-code"]
        self.assertEqual((one["opened"]["header"], one["opened"]["column"]), (False, "Column A"))
        self.assertRegex(one["summary"], r"^1 label on 1 sheet, 0 rows refused")
        # The files of the other tests: the GTIN column beside "Carton, contents" and prices.
        self.assertRegex(self.results["csv"]["opened"]["note"],
                         r"^Colonne « GTIN » prise, la seule qui semble porter des codes\. Premières lignes : "
                         r"ligne 2 : \d+ → \d{14}; ligne 3 : ")
        self.assertEqual(self.results["xlsx"]["opened"]["column"], "EAN / GTIN")
        for name in self.delimited_files:
            self.assertEqual(self.results[f"csv-{name}"]["opened"]["column"], "GTIN")

    def test_spaces_around_codes_trimmed_and_said(self):
        units, _ = self.carton_rows()
        result = self.results["spaces"]
        self.assertEqual(result["notes"]["trim"], "Spaces around the code of 4 rows removed, as itfcode --trim does.")
        self.assertEqual(result["refused"], [{"row": 5, "reason": "character 8: 'O' is not a digit 0-9"}])
        self.assertEqual(self.labels_read(result, 4), [*(f"0{u}" for u in units), None])
        self.assertEqual(self.results["paste"]["notes"]["trim"], "")

    def test_gtin13_lookalikes_said_in_the_13_digit_mode(self):
        units, _ = self.carton_rows()
        first = units[0]
        made = first + check_digit(first)
        wanted = {
            "en": f"2 rows hold 13 digits that may be a GTIN-13 with its check digit (the first: row 2, {first}). "
                  f"This mode takes 13 digits as a GTIN-14 without its check digit and adds one: {first} becomes "
                  f"{made}. If they are GTIN-13s, choose “GTINs”, which makes 0{first} of it.",
            "fr": f"2 lignes portent 13 chiffres qui peuvent être un GTIN-13 avec sa clé (la première : ligne 2, "
                  f"{first}). Ce mode prend 13 chiffres pour un GTIN-14 sans sa clé et en ajoute une : {first} "
                  f"devient {made}. Si ce sont des GTIN-13, choisissez « des GTIN », qui en fait 0{first}.",
        }
        for lang, note in wanted.items():
            result = self.results[f"gtin13-{lang}"]
            with self.subTest(lang=lang):
                self.assertEqual(result["notes"]["gtin13"], note)
                # The mode keeps its meaning: every code gets a check digit.
                self.assertEqual(self.labels_read(result, 4),
                                 [t + check_digit(t) for t in self.itf14_text])
        self.assertEqual(self.results["gtin13-gtin-mode"]["notes"]["gtin13"], "")

    def test_an_indicator_in_the_13_digit_mode_is_refused(self):
        # The mode has no place for it: dropped, the labels would carry another number.
        result = self.results["indicator-itf14"]
        self.assertIsNone(result["pdf"])
        self.assertEqual(result["previewLabels"], 0)
        self.assertEqual(result["error"], "Le chiffre indicateur se place devant un GTIN-8, -12 ou -13 : "
                                          "choisissez « des GTIN », ou aucun indicateur.")

    def test_form_fields_named_by_their_labels(self):
        self.assertEqual(self.results["first-label-error"]["error"],
                         "First label to use: a position from 1 to 8 on this sheet, not 12")
        self.assertEqual(self.results["custom-field-error"]["error"],
                         "Largeur de la page : 0 is not a length over 0 mm")

    def test_a_million_rows_checked_and_the_pdf_refused_with_the_limit(self):
        result = self.results["million"]
        self.assertEqual(result["pageErrors"], [])
        self.assertIsNone(result["pdf"])
        self.assertEqual(result["summary"],
                         "899999 labels on 112500 sheets, 100000 rows refused, 0 blank rows skipped.")
        self.assertEqual(result["error"], "899999 labels: one PDF holds at most 50000. Make the PDF in parts "
                                          "(a file or a paste of fewer rows each).")
        self.assertEqual(len(result["refused"]), 1000)
        self.assertEqual([r["row"] for r in result["refused"][:2]], [2, 12])
        self.assertEqual(result["refusedMore"], "… and 99000 more rows refused: the first 1000 are listed.")
        self.assertEqual(result["previewLabels"], 8)
        # More rows than the page checks: said in its words, no PDF.
        over = self.results["over-million"]
        self.assertIsNone(over["pdf"])
        self.assertEqual(over["error"], "1000001 lignes : la page en vérifie au plus 1000000 à la fois. Faites les "
                                        "étiquettes en plusieurs fois (un fichier ou un collage de moins de lignes chaque fois).")


if __name__ == "__main__":
    unittest.main(verbosity=2)
