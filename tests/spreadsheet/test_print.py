#!/usr/bin/python3
"""The shipped workbooks, filled with rows and printed to PDF by LibreOffice with the Barlab
fonts of resources/ (through a private fontconfig file), rasterised by pdftoppm and read by
zbarimg: every code string in the sheet prints as a barcode of exactly its digits, and refused
rows print none. The code strings print at full size (the module of the documented font size,
no page scaled to fit) and inside the margins of pages that all carry barcodes.

    test_print.py --work-dir DIR [--fonts-dir DIR] [--dpi 300]
"""

import argparse
import collections
import random
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "spreadsheet"))
import make_workbooks as M  # noqa: E402
import workbook_tools as W  # noqa: E402

ITF14_ROWS = ["1234567890123", "0000000000000", "9999999999999", "9394939493949", "07612345678900",
              "07612345678901",  # wrong check digit: no barcode
              "5012345678901", "12345"]
GENERAL_ROWS = ["12", "99", "9394", "12345670", "0123456789", "00112233445566778899",
                "123456789012345678901234567890", "123"]


def decode_pages(pdf, out_dir, dpi):
    """Every ITF barcode zbarimg finds on the pages of `pdf`, as digit strings."""
    prefix = out_dir / pdf.stem
    subprocess.run(["pdftoppm", "-r", str(dpi), "-gray", "-png", str(pdf), str(prefix)], check=True)
    pages = sorted(out_dir.glob(pdf.stem + "-*.png"))
    if not pages:
        raise RuntimeError("pdftoppm made no page of %s" % pdf)
    found = []
    for page in pages:
        run = subprocess.run(["zbarimg", "--quiet", "--raw", "-Sdisable", "-Si25.enable",
                              "-Si25.min-length=2", str(page)], capture_output=True, text=True)
        if run.returncode not in (0, 4):  # 4: no barcode on this page
            raise RuntimeError("zbarimg failed on %s: %s" % (page, run.stderr))
        found += [line for line in run.stdout.splitlines() if line]
    return found, len(pages)


def code_words(pdf, start_char):
    """[(page width, [(code text, xMin, xMax) of each code string])] for each page, in points."""
    from lxml import etree

    run = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], capture_output=True, check=True)
    root = etree.fromstring(run.stdout, etree.XMLParser(recover=True))
    pages = []
    for page in root.iter("{*}page"):
        words = [(w.text, float(w.get("xMin")), float(w.get("xMax")))
                 for w in page.iter("{*}word") if w.text and w.text.startswith(start_char)]
        pages.append((float(page.get("width")), words))
    return pages


def check_layout(name, pdf, sheets, tables):
    """Messages for code strings printed at another size or off the page, and empty pages."""
    code_column = {"ITF-14": 2, "ITF": 1}
    sheet_of = {}
    for sheet in sheets:
        for row in tables[sheet.name]:
            if row[code_column[sheet.name]]:
                sheet_of[row[code_column[sheet.name]]] = sheet
    problems = []
    start = chr(W.load_start_code())
    margin_pt = M.MARGIN_CM / 2.54 * 72
    sizes = {}
    for number, (page_width, words) in enumerate(code_words(pdf, start), start=1):
        if not words:
            problems.append("%s: page %d has no code string" % (name, number))
        for text, x_min, x_max in words:
            sheet = sheet_of.get(text)
            if sheet is None:
                problems.append("%s: page %d shows %r, no code string of the sheet"
                                % (name, number, text))
                continue
            size = (x_max - x_min) / sheet.barcode.code_em(len(text) - 2)
            sizes.setdefault(sheet.name, []).append(size)
            if abs(size - sheet.size_pt) > 0.005 * sheet.size_pt:
                problems.append("%s: %r printed at %.2f pt, not %g pt"
                                % (name, text, size, sheet.size_pt))
            if x_min < margin_pt - 1 or x_max > page_width - margin_pt + 1:
                problems.append("%s: page %d: %r runs into the margin" % (name, number, text))
    for sheet_name, found in sizes.items():
        print("%s %s: %d code strings at %.2f-%.2f pt, module %.3f mm"
              % (name, sheet_name, len(found), min(found), max(found), max(found) / 36 * 25.4 / 72))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work-dir", required=True, type=Path)
    parser.add_argument("--fonts-dir", type=Path, default=W.ROOT / "resources")
    parser.add_argument("--dpi", type=int, default=300)
    args = parser.parse_args()
    args.work_dir.mkdir(parents=True, exist_ok=True)
    rng = random.Random(9)
    general = GENERAL_ROWS + ["".join(rng.choice("0123456789") for _ in range(2 * n))
                              for n in range(1, 16)]
    rows = {"ITF-14": ITF14_ROWS, "ITF": general}

    # Calc's default settings: what a user opening the workbook sees and prints.
    office = W.Office(args.work_dir, fonts_dir=args.fonts_dir, force_recalc=False)
    failed = False
    for shipped in (W.SHIPPED_XLSX, W.SHIPPED_ODS):
        filled = args.work_dir / ("print-%s%s" % (shipped.suffix[1:], shipped.suffix))
        W.fill(shipped, filled, rows)
        tables = office.to_csv(filled, args.work_dir / "csv")
        # What the sheet shows is what must print: the GTIN-14 with its check digit, the digits.
        expected = collections.Counter()
        for row in tables["ITF-14"]:
            if row[2]:
                expected[row[0][:13] + row[1]] += 1
        for row in tables["ITF"]:
            if row[1]:
                expected[row[0]] += 1
        office.convert("pdf", [filled], args.work_dir / "pdf")
        pdf = args.work_dir / "pdf" / (filled.stem + ".pdf")
        for problem in check_layout(filled.name, pdf, M.build_sheets(args.fonts_dir), tables):
            print("FAIL", problem)
            failed = True
        found, pages = decode_pages(pdf, args.work_dir / "pdf", args.dpi)
        decoded = collections.Counter(found)
        print("%s: %d pages, %d barcodes expected, %d decoded"
              % (filled.name, pages, sum(expected.values()), len(found)))
        # 6 ITF-14 rows and 22 ITF rows have a code string; the rest are refused.
        if sum(expected.values()) != 6 + len(general) - 1:
            print("FAIL %s: the sheet encoded %d rows" % (filled.name, sum(expected.values())))
            failed = True
        for digits in sorted(set(expected) | set(decoded)):
            if expected[digits] != decoded[digits]:
                print("FAIL %s: %r shown %d times, decoded %d times"
                      % (filled.name, digits, expected[digits], decoded[digits]))
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
