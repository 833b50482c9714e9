#!/usr/bin/python3
"""Checks the ITF-14 size table of the packages' README.txt (packaging/README.txt) against the
tables the compiler sees: for each row, in French and in English, the module, bar height, frame
and height with the text are what the font size gives (font/sizes.py, which docs/fonts.md's table
comes from); every row is a size whose module is a whole number of dots of a 203-, 300- or
600-dpi printer and names exactly those dots (the half-dot sizes stay out of the table); the text
names the modules per em and the bar height in modules, and no size under the ITF-14 fonts'
smallest, so that the user's README cannot drift from the fonts.
Usage: check_readme_sizes.py README.txt. Exit 0 when every row agrees, 1 otherwise.
"""

import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "font"))
sys.path.insert(0, str(ROOT / "scripts"))
import codbar_tables  # noqa: E402
import sizes  # noqa: E402

# "  0.508 mm   51.84 pt   33.0 mm    84.8 x 38.1 mm    44.7 mm    6 at 300, 12 at 600 dpi", with
# , or . as the decimal mark and "à" for "at" in French.
NUMBER = r"(\d+[.,]\d+)"
ROW = re.compile(r"^\s+%s mm\s+%s pt\s+%s mm\s+%s x %s mm\s+%s mm\s*(.*)$" % ((NUMBER,) * 6))
DOTS = re.compile(r"(\d+) (?:at|à) (\d+)\b")
# From a section's title ("Sizes for ITF-14", "Tailles pour ITF-14") to the next unindented line.
ITF14_SECTION = re.compile(r"^(?:Sizes for|Tailles pour) ITF-14\n((?:[ \t]+.*\n|\n)*)", re.M)


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        expected = {}
        for line in sizes.table(codbar_tables.load()).splitlines()[2:]:
            cells = [c.strip() for c in line.split("|")[1:-1]]
            size = float(cells[0].split()[0])
            frame = cells[4].split()
            expected[size] = (cells[1].split()[0], cells[3].split()[0], frame[0], frame[2],
                              cells[5].split()[0])
    except codbar_tables.TablesError as error:
        print("FAIL: %s" % error)
        return 1

    failures, rows = [], 0
    readme = Path(argv[0]).read_text(encoding="utf-8-sig")
    tables = codbar_tables.load()
    for words in ("divisée par %d" % sizes.MODULES_PER_EM, "divided by %d" % sizes.MODULES_PER_EM,
                  "%d modules de haut" % tables["itf14_bar_modules"],
                  "%d modules tall" % tables["itf14_bar_modules"]):
        if words not in " ".join(readme.split()):
            failures.append("README.txt does not say '%s'" % words)
    for number, line in enumerate(readme.splitlines(), 1):
        match = ROW.match(line)
        if not match:
            continue
        rows += 1
        module, size, bars, width, height, text = (v.replace(",", ".") for v in match.groups()[:6])
        wanted = expected.get(float(size))
        if wanted is None:
            failures.append("line %d: %s pt is not a size of font/sizes.py's table" % (number, size))
        elif (module, bars, width, height, text) != wanted:
            failures.append("line %d: %s pt gives %s mm, bars %s mm, frame %s x %s mm, %s mm with "
                            "the text; the line says %s" % ((number, size) + wanted + (line.strip(),)))
        named = {int(dpi): int(n) for n, dpi in DOTS.findall(match.group(7))}
        whole = {dpi: round(sizes.dots(float(size), dpi)) for dpi in sizes.DPIS
                 if abs(sizes.dots(float(size), dpi) - round(sizes.dots(float(size), dpi))) < 0.005}
        if not whole:
            failures.append("line %d: %s pt is no whole number of dots per module at %s dpi" % (
                number, size, ", ".join(map(str, sizes.DPIS))))
        elif named != whole:
            failures.append("line %d: %s pt has whole dots per module %s; the line says %s" % (
                number, size, ", ".join("%d at %d dpi" % (n, dpi) for dpi, n in sorted(whole.items())),
                match.group(7) or "nothing"))
    # Every size the ITF-14 sections name is one of the ITF-14 fonts' sizes: none below GS1's
    # smallest module (a size of the plain fonts there would read as one for cartons).
    smallest = round(sizes.points(sizes.GS1_MIN_MODULE_MM), 1)
    for section in ITF14_SECTION.findall(readme):
        for size in re.findall(r"(\d+(?:[.,]\d+)?) pt\b", section):
            if float(size.replace(",", ".")) < smallest:
                failures.append("the ITF-14 sizes name %s pt, under the ITF-14 fonts' smallest "
                                "size, %g pt" % (size, smallest))
    if rows < 8:
        failures.append("%d size rows found, expected the table in both languages" % rows)
    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d rows agree with the tables" % rows if not failures else "%d failed checks" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
