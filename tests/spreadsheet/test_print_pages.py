#!/usr/bin/python3
"""The pages a user gets from the shipped workbooks and templates with 5 and with 60 GTINs
pasted into the ITF-14 sheet, after the one step that docs/spreadsheets.md gives, printed by
LibreOffice to PDF and read back with poppler:

- Calc, any of the four files: the rows from the header to the last filled one selected whole,
  File > Print > Selected cells;
- Calc, the .ods and .ots: Format > Print Ranges > Define over the same cells, then File > Print:
  the other sheet, with its ready rows, must not print with it;
- Excel, the .xlsx and .xltx: nothing to do; the print area's formula, evaluated by Calc over
  the filled copy, covers the header and the filled rows, and on the ITF sheet the header and
  its examples.

Each PDF must hold every GTIN's code string once, and no page without one.

    test_print_pages.py --work-dir DIR [--seed N]
"""

import argparse
import random
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import test_print as P  # noqa: E402
import test_recalc as R  # noqa: E402
import workbook_tools as W  # noqa: E402

COUNTS = (5, 60)
SPREADSHEET = W.ROOT / "spreadsheet"
WORKBOOKS = [SPREADSHEET / n for n in ("itf-codes.xlsx", "itf-codes.ods", "itf-codes.xltx",
                                       "itf-codes.ots")]


def gtins(rng, count):
    """GTIN-13s with their check digits, no indicator: the carton file of a user."""
    bodies = {R.digits(rng, 12) for _ in range(count * 2)}
    return [(b + R.check_digit(b), "") for b in sorted(bodies)[:count]]


def codes_by_page(pdf, start):
    """The code strings on each page of the PDF."""
    pages = int(next(line.split()[1] for line in subprocess.run(
        ["pdfinfo", str(pdf)], capture_output=True, text=True, check=True).stdout.splitlines()
        if line.startswith("Pages:")))
    found = []
    for page in range(1, pages + 1):
        text = subprocess.run(["pdftotext", "-f", str(page), "-l", str(page), str(pdf), "-"],
                              capture_output=True, text=True, check=True).stdout
        found.append([w for w in text.split() if w.startswith(start)])
    return found


def check_pages(what, pdf, wanted, start):
    """Problems of a printed PDF: every wanted code string once, no page without one."""
    pages = codes_by_page(pdf, start)
    problems = ["%s: page %d of %d holds no barcode" % (what, n, len(pages))
                for n, codes in enumerate(pages, 1) if not codes]
    printed = [c for codes in pages for c in codes]
    if sorted(printed) != sorted(wanted):
        problems.append("%s: %d code strings printed, %d filled" % (what, len(printed),
                                                                     len(wanted)))
    print("%s: %d pages, %d code strings" % (what, len(pages), len(printed)))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work-dir", required=True, type=Path)
    parser.add_argument("--seed", type=int, default=None)
    args = parser.parse_args()
    seed = args.seed if args.seed is not None else random.SystemRandom().randrange(1 << 32)
    print("seed %d (rerun with --seed %d)" % (seed, seed))
    rng = random.Random(seed)
    work = args.work_dir
    work.mkdir(parents=True, exist_ok=True)
    office = W.Office(work, fonts_dir=W.ROOT / "resources", force_recalc=False)
    start = chr(W.load_start_code())

    filled, jobs, defined = [], [], []
    for count in COUNTS:
        pasted = gtins(rng, count)
        for shipped in WORKBOOKS:
            # Named apart: LibreOffice names what it writes after the file's stem.
            copy = work / ("%d-%s%s" % (count, shipped.name.replace(".", "-"), shipped.suffix))
            W.fill(shipped, copy, {"ITF-14": pasted})
            filled.append((count, shipped, copy))
            # Rows 1 to the last filled one, whole, as a click on their headers selects them
            # (AMJ: Calc's last column).
            rows = "A1:AMJ%d" % (count + 1)
            jobs.append(office.print_selection(copy, "ITF-14", rows,
                                               work / ("%s-selected.pdf" % copy.name)))
            if shipped.suffix in (".ods", ".ots"):
                ranged = work / ("defined-%s" % copy.name)
                W.fill(shipped, ranged, {"ITF-14": pasted})
                P.set_ods_print_ranges(ranged, {"ITF-14": count + 1}, sheets=("ITF-14",))
                defined.append(ranged)
    pdfs = office.with_documents(jobs)
    office.convert("pdf", defined, work / "defined")

    # The code strings each copy must print, as Calc computes them.
    tables = office.to_csv([c for _, _, c in filled], work / "csv")
    problems = []
    for (count, shipped, copy), pdf in zip(filled, pdfs):
        wanted = [row[3] for row in tables[copy]["ITF-14"] if row[3]]
        if len(wanted) != count:
            problems.append("%s: %d code strings for %d GTINs" % (copy.name, len(wanted), count))
        problems += check_pages("%s, %d GTINs, selected cells" % (shipped.name, count), pdf,
                                wanted, start)
        if shipped.suffix in (".ods", ".ots"):
            pdf = work / "defined" / ("defined-%s.pdf" % copy.stem)
            problems += check_pages("%s, %d GTINs, print range defined" % (shipped.name, count),
                                    pdf, wanted, start)
        else:
            areas = P.evaluated_print_areas(office, shipped, copy, work)
            # The ITF sheet keeps its examples: the header and them.
            want = {"ITF-14": (count + 1, 5), "ITF": (1 + len(P.M.GENERAL_EXAMPLES), 3)}
            if areas != want:
                problems.append("%s, %d GTINs: Excel's print areas cover %s (rows, columns), "
                                "not %s" % (shipped.name, count, areas, want))
    for problem in problems:
        print("FAIL", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
