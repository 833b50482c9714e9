#!/usr/bin/python3
"""GTINs pasted into the ready rows of the shipped workbooks, printed to PDF by LibreOffice at
100 % with the Barlab fonts of resources/ (through a private fontconfig file), as a user prints
them after the steps of docs/spreadsheets.md (Calc: a print range over the filled rows; the
.xlsx's own print area is evaluated in Calc and must give the same rows):

- every code string prints at the sheet's font size, inside the margins, and no page is without
  a code string (no pages of empty ready rows);
- on every page the symbols' boxes (the font's line around each code string) do not overlap,
  and no ink of the code column lies outside them;
- every symbol, cut out of a 300 dpi raster at its box, decodes to its GTIN-14 (ITF-14 sheet)
  or its digits (ITF sheet) with zbar and with zxing-cpp; refused rows print no symbol.

    test_print.py --work-dir DIR [--fonts-dir DIR] [--dpi 300] [--seed N]
"""

import argparse
import random
import subprocess
import sys
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "spreadsheet"))
import make_workbooks as M  # noqa: E402
import test_recalc as R  # noqa: E402
import workbook_tools as W  # noqa: E402

GTIN_COUNT = 60
CODE_COLUMN = {"ITF-14": 3, "ITF": 1}
DIGITS_COLUMN = {"ITF-14": 2, "ITF": 0}  # what the symbol must read: GTIN-14, digits
# zxing-cpp reads ITF from 6 digits on; zbar from 2 (-Si25.min-length=2).
ZXING_MIN_DIGITS = 6


def gtin_rows(rng):
    rows = []
    while len(rows) < GTIN_COUNT:
        length = rng.choice([8, 12, 13, 14])
        body = R.digits(rng, length - 1)
        indicator = rng.choice(["", "", str(rng.randint(0, 8))]) if length < 14 else ""
        rows.append((body + R.check_digit(body), indicator))
    rows[:3] = [("4006381333931", ""), ("4006381333931", "8"), ("00000000", "")]
    return rows


GENERAL_ROWS = [("12",), ("99",), ("9394",), ("12345670",), ("0123456789",),
                ("00112233445566778899",), ("123456789012345678901234567890",),
                ("123",), (12345670,), ("12 34",)]  # the last three are refused


def print_ranges(rows_by_sheet):
    return {sheet: 1 + len(rows) for sheet, rows in rows_by_sheet.items()}


def set_ods_print_ranges(path, last_rows, sheets=("ITF-14", "ITF")):
    """Format > Print Ranges > Define over the header and the filled rows of each sheet named."""
    from odf.opendocument import load
    from odf.table import Table

    doc = load(str(path))
    for table in doc.spreadsheet.getElementsByType(Table):
        name = table.getAttribute("name")
        if name not in sheets:
            continue
        last_column = {"ITF-14": "E", "ITF": "C"}[name]
        table.setAttribute("printranges", "'%s'.A1:'%s'.%s%d" % (name, name, last_column,
                                                                  last_rows[name]))
    doc.save(str(path))


def xlsx_print_areas(path):
    """{sheet: the _xlnm.Print_Area formula} of an .xlsx, from its XML (openpyxl 3.0 takes a
    formula there for a list of ranges)."""
    from lxml import etree

    with zipfile.ZipFile(path) as z:
        workbook = etree.fromstring(z.read("xl/workbook.xml"))
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    sheets = [s.get("name") for s in workbook.iterfind("m:sheets/m:sheet", ns)]
    return {sheets[int(d.get("localSheetId"))]: d.text
            for d in workbook.iterfind("m:definedNames/m:definedName", ns)
            if d.get("name") == "_xlnm.Print_Area"}


def evaluated_print_areas(office, shipped, filled, work_dir):
    """The rows and columns of the shipped .xlsx's print areas over the rows of `filled`, as
    Calc evaluates them: the same formulas as names of a copy, ROWS and COLUMNS of them on an
    extra sheet."""
    from openpyxl import load_workbook
    from openpyxl.workbook.defined_name import DefinedName

    areas = xlsx_print_areas(shipped)
    wb = load_workbook(filled)
    check = wb.create_sheet("Check")
    for row, (sheet, formula) in enumerate(areas.items(), start=1):
        name = "Area%d" % row
        wb.defined_names.append(DefinedName(name, attr_text=formula))
        check.cell(row=row, column=1, value="=ROWS(%s)" % name)
        check.cell(row=row, column=2, value="=COLUMNS(%s)" % name)
    copy = work_dir / ("areas-%s" % filled.name)
    wb.save(copy)
    office.convert(W.CSV_FILTER, [copy], work_dir / "areas")
    text = (work_dir / "areas" / ("%s-Check.csv" % copy.stem)).read_text(encoding="utf-8")
    values = [line.split(",") for line in text.splitlines()]
    return {sheet: (int(r), int(c)) for sheet, (r, c) in zip(areas, values)}


def set_xlsx_print_areas(path, last_rows):
    """The print areas as static ranges, which Calc honours."""
    from openpyxl import load_workbook

    wb = load_workbook(path)
    for ws in wb.worksheets:
        last_column = {"ITF-14": "E", "ITF": "C"}[ws.title]
        ws.print_area = "A1:%s%d" % (last_column, last_rows[ws.title])
    wb.save(path)


def code_words(pdf, start_char):
    """[(page width, [(code text, xMin, yMin, xMax, yMax) of each code string])] a page, in pt."""
    from lxml import etree

    run = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True, check=True)
    root = etree.fromstring(run.stdout, etree.XMLParser(recover=True))
    pages = []
    for page in root.iter("{*}page"):
        words = [(w.text, float(w.get("xMin")), float(w.get("yMin")), float(w.get("xMax")),
                  float(w.get("yMax")))
                 for w in page.iter("{*}word") if w.text and w.text.startswith(start_char)]
        pages.append((float(page.get("width")), words))
    return pages


def baselines(pdf, page_number):
    """{(x, y)} of every glyph drawn on a page, y its baseline, in pt (pdftocairo's SVG keeps the
    drawing positions; pdftotext's word heights are guesses when a font gives no ascent)."""
    from lxml import etree

    svg = subprocess.run(["pdftocairo", "-svg", "-f", str(page_number), "-l", str(page_number),
                          str(pdf), "-"], capture_output=True, check=True).stdout
    root = etree.fromstring(svg, etree.XMLParser(huge_tree=True))
    return [(float(u.get("x")), float(u.get("y"))) for u in root.iter("{*}use")
            if u.get("x") is not None]


def glyph_bounds_em(fonts_dir, family):
    """(lowest, highest) ink of the family's glyphs above the baseline, in em."""
    from fontTools.ttLib import TTFont

    name = {"Barlab ITF-14 Text": "BarlabITF14Text.ttf", "Barlab ITF Text": "BarlabITFText.ttf",
            "Barlab ITF": "BarlabITF.ttf"}[family]
    font = TTFont(fonts_dir / name)
    head = font["head"]
    return head.yMin / head.unitsPerEm, head.yMax / head.unitsPerEm


def symbol_box(word, glyphs, size_pt, bounds_em):
    """(text, x0, y0, x1, y1) of a code string's symbol: the advance widths across (quiet zones
    included), the glyphs' ink from the baseline up."""
    text, x0, y0, x1, y1 = word
    # The first glyph of the word, drawn at its left edge, somewhere below the word's top (the
    # two programs' positions differ by a fraction of a point).
    drawn = [(gy, gx) for gx, gy in glyphs if abs(gx - x0) < 1 and y0 < gy < y1 + size_pt]
    if not drawn:
        raise RuntimeError("no glyph drawn at x %.2f for %r" % (x0, text))
    baseline, left = min(drawn)
    return (text, left, baseline - bounds_em[1] * size_pt, left + x1 - x0,
            baseline - bounds_em[0] * size_pt)


def overlaps(a, b):
    return a[1] < b[3] and b[1] < a[3] and a[2] < b[4] and b[2] < a[4]


def zbar_read(image_path):
    run = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable",
                          "-Si25.min-length=2", str(image_path)], capture_output=True, text=True)
    if run.returncode not in (0, 4):  # 4: no barcode
        raise RuntimeError("zbarimg failed on %s: %s" % (image_path, run.stderr))
    return [line for line in run.stdout.splitlines() if line]


def zxing_read(image):
    import zxingcpp

    result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.ITF)
    return result.text if result else None


def check_pdf(name, pdf, sheets, tables, work_dir, dpi, fonts_dir):
    """Problems of the printed PDF; also prints what it measured."""
    import numpy
    from PIL import Image, ImageOps

    expected = {}  # code string -> (sheet, digits it must read)
    for sheet in sheets:
        for row in tables[sheet.name]:
            if row[CODE_COLUMN[sheet.name]]:
                expected[row[CODE_COLUMN[sheet.name]]] = (sheet, row[DIGITS_COLUMN[sheet.name]])
    problems = []
    start = chr(W.load_start_code())
    margin_pt = M.SIDE_MARGIN_CM / 2.54 * 72
    scale = dpi / 72
    prefix = work_dir / pdf.stem
    for old in work_dir.glob(pdf.stem + "-*.png"):
        old.unlink()
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", str(pdf), str(prefix)],
                   check=True)
    images = sorted(work_dir.glob(pdf.stem + "-*.png"), key=lambda p: int(p.stem.rsplit("-")[-1]))
    pages = code_words(pdf, start)
    if len(images) != len(pages):
        return ["%s: %d rasters for %d pages" % (name, len(images), len(pages))]
    bounds = {sheet.name: glyph_bounds_em(fonts_dir, sheet.font) for sheet in sheets}
    printed = []
    decoded = {"zbar": 0, "zxing-cpp": 0}
    for number, ((page_width, words), image_path) in enumerate(zip(pages, images), start=1):
        where = "%s page %d" % (name, number)
        if not words:
            problems.append("%s has no code string" % where)
            continue
        glyphs = baselines(pdf, number)
        boxes = []
        for word in words:
            if word[0] not in expected:
                problems.append("%s shows %r, no code string of the sheet" % (where, word[0]))
                continue
            sheet = expected[word[0]][0]
            boxes.append(symbol_box(word, glyphs, sheet.size_pt, bounds[sheet.name]))
        words = boxes
        for i, a in enumerate(words):
            for b in words[i + 1:]:
                if overlaps(a, b):
                    problems.append("%s: the symbols of %r and %r overlap" % (where, a[0], b[0]))
        page = Image.open(image_path).convert("L")
        # The code column below the header row: all its ink must lie inside the boxes (a pixel
        # or two of slack for the rounding of the raster).
        ink = numpy.asarray(page) < 128
        inside = numpy.zeros_like(ink)
        for _, x0, y0, x1, y1 in words:
            inside[int(y0 * scale) - 2:int(y1 * scale) + 3,
                   int(x0 * scale) - 2:int(x1 * scale) + 3] = True
        left = int(min(w[1] for w in words) * scale) - 1
        right = int(max(w[3] for w in words) * scale) + 2
        top = int(min(w[2] for w in words) * scale) - 1
        stray = numpy.argwhere(ink[top:, left:right] & ~inside[top:, left:right])
        if len(stray):
            y, x = stray[0]
            problems.append("%s: %d pixels of ink in the code column outside the symbols' boxes,"
                            " the first at (%d, %d) px" % (where, len(stray), x + left, y + top))
        for text, x0, y0, x1, y1 in words:
            sheet, digits = expected[text]
            printed.append(text)
            size = (x1 - x0) / sheet.barcode.code_em(len(text) - 2)
            if abs(size - sheet.size_pt) > 0.005 * sheet.size_pt:
                problems.append("%s: %r printed at %.2f pt, not %g pt" % (where, text, size,
                                                                           sheet.size_pt))
            if x0 < margin_pt - 1 or x1 > page_width - margin_pt + 1:
                problems.append("%s: %r runs into the margin" % (where, text))
            pad = 0.1 * dpi  # white around the cut-out, beyond the quiet zones in the glyphs
            crop = ImageOps.expand(page.crop((int(x0 * scale), int(y0 * scale),
                                              int(x1 * scale) + 1, int(y1 * scale) + 1)),
                                   border=int(pad), fill=255)
            crop_path = work_dir / ("cut-%s.png" % pdf.stem)
            crop.save(crop_path)
            readings = {"zbar": zbar_read(crop_path)}
            if len(digits) >= ZXING_MIN_DIGITS:
                readings["zxing-cpp"] = [zxing_read(crop)]
            for reader, got in readings.items():
                if got != [digits]:
                    problems.append("%s: the symbol of %s reads %r with %s"
                                    % (where, digits, got, reader))
                else:
                    decoded[reader] += 1
    for text in expected:
        if printed.count(text) != 1:
            problems.append("%s: %s printed %d times" % (name, expected[text][1],
                                                         printed.count(text)))
    print("%s: %d pages, %d symbols, %d read by zbar, %d by zxing-cpp"
          % (name, len(pages), len(printed), decoded["zbar"], decoded["zxing-cpp"]))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work-dir", required=True, type=Path)
    parser.add_argument("--fonts-dir", type=Path, default=W.ROOT / "resources")
    parser.add_argument("--dpi", type=int, default=300)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("seed %d (rerun with --seed %d)" % (seed, seed))
    rows = {"ITF-14": gtin_rows(random.Random(seed)), "ITF": GENERAL_ROWS}
    last_rows = print_ranges(rows)
    args.work_dir.mkdir(parents=True, exist_ok=True)
    sheets = M.build_sheets(args.fonts_dir)

    # Calc's default settings: what a user opening the workbook sees and prints.
    office = W.Office(args.work_dir, fonts_dir=args.fonts_dir, force_recalc=False)
    problems = []
    for shipped in (W.SHIPPED_XLSX, W.SHIPPED_ODS):
        filled = args.work_dir / ("print-%s%s" % (shipped.suffix[1:], shipped.suffix))
        W.fill(shipped, filled, rows)
        if filled.suffix == ".xlsx":
            areas = evaluated_print_areas(office, shipped, filled, args.work_dir)
            want = {s.name: (last_rows[s.name], len(s.columns)) for s in sheets}
            if areas != want:
                problems.append("%s: the print areas cover %s, not %s" % (filled.name, areas, want))
            set_xlsx_print_areas(filled, last_rows)
        else:
            set_ods_print_ranges(filled, last_rows)
        tables = office.to_csv([filled], args.work_dir / "csv")[filled]
        for (gtin, indicator), row in zip(rows["ITF-14"], tables["ITF-14"]):
            want = R.reference_gtin14(gtin, indicator)
            if row[2] != want:
                problems.append("%s: %s %r shows GTIN-14 %r, not %s"
                                % (filled.name, gtin, indicator, row[2], want))
        office.convert("pdf", [filled], args.work_dir / "pdf")
        pdf = args.work_dir / "pdf" / (filled.stem + ".pdf")
        problems += check_pdf(filled.name, pdf, sheets, tables, args.work_dir / "pdf", args.dpi,
                              args.fonts_dir)
    for problem in problems:
        print("FAIL", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
