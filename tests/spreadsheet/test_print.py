#!/usr/bin/python3
"""The shipped workbooks, filled with rows and printed to PDF by LibreOffice with the Barlab
fonts of resources/ (through a private fontconfig file), rasterised by pdftoppm and read by
zbarimg: every code string in the sheet prints as a barcode of exactly its digits, and refused
rows print none.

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
