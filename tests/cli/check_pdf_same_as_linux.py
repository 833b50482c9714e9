#!/usr/bin/python3
"""itfcode.exe under Wine writes the same PDF label sheets, byte for byte, as the Linux program:
the exact geometry over two sheets from a later first label, a printer's dots with a bar
width reduction and the bearer bars only, and CSV rows with two text lines (one cut, one not in
ASCII), the labels' font carried inside the program.

Usage: check_pdf_same_as_linux.py WINE PROGRAM.exe LINUX_PROGRAM"""

import os
import subprocess
import sys
import tempfile
from pathlib import Path

CODES = ["%013d" % (1000000000000 + i * 7919 * 104729 % 9000000000000) for i in range(9)]
SETTINGS = [
    ["--labels", "avery-l7165", "--first-label", "3"],
    ["--labels", "avery-5163", "--dpi", "300", "--bwr", "2", "--bearer-style", "bars"],
    ["--labels", "avery-l7165", "--csv", "--label-text", "name", "--label-text", "3"],
]
ROWS = "gtin,name,qty\n" + "".join(
    "%s,%s,%d\n" % (code, "Café crème Жёлтый € " * (1 + 4 * (i % 2)), i + 1)
    for i, code in enumerate(CODES))


def main():
    wine, program, linux = sys.argv[1:4]
    if not os.path.exists(linux):
        print("no Linux program at %s: build the native preset first" % linux)
        return 77  # skipped
    failed = 0
    with tempfile.TemporaryDirectory(prefix="itfcode-pdf-wine-") as work:
        rows = Path(work) / "rows.csv"
        rows.write_text(ROWS, encoding="utf-8")
        for n, setting in enumerate(SETTINGS):
            codes = ["--input", str(rows)] if "--csv" in setting else CODES
            made = []
            for name, command in (("linux", [linux]), ("windows", [wine, program])):
                pdf = Path(work) / ("%s-%d.pdf" % (name, n))
                subprocess.run([*command, "--itf14", *setting, "--pdf", str(pdf), "-o",
                                "NUL" if name == "windows" else os.devnull, *codes],
                               check=True, capture_output=True)
                made.append(pdf.read_bytes())
            same = made[0] == made[1]
            print("%s %s" % ("ok  " if same else "FAIL", " ".join(setting)))
            failed += not same
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
