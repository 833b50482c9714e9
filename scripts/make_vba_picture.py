#!/usr/bin/python3
"""docs/vba-calc.png: the example workbook bindings/vba/BarlabITF-example.xlsm as LibreOffice
Calc shows it, opened headless with its macros allowed and recalculated, the module's functions
in its cells and the code strings in the Barlab ITF-14 Text font (resources/), exported as a
picture of the sheet.

Usage: make_vba_picture.py [OUT]
"""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "tests" / "spreadsheet"))
import workbook_tools  # noqa: E402

WORKBOOK = ROOT / "bindings" / "vba" / "BarlabITF-example.xlsm"


def main(argv):
    out = Path(argv[0]) if argv else ROOT / "docs" / "vba-calc.png"
    work = Path(tempfile.mkdtemp(prefix="vba-picture-"))
    prop = workbook_tools._property
    try:
        def job(desktop):
            document = desktop.loadComponentFromURL(
                WORKBOOK.as_uri(), "_blank", 0,
                (prop("Hidden", True), prop("MacroExecutionMode", 4)))
            try:
                document.calculateAll()
                document.storeToURL((work / "sheet.png").as_uri(),
                                    (prop("FilterName", "calc_png_Export"),))
            finally:
                document.close(True)
        workbook_tools.Office(work, fonts_dir=ROOT / "resources").with_documents([job])
        if not (work / "sheet.png").exists():
            print("LibreOffice made no picture")
            return 1
        # The filled cells, with a margin.
        subprocess.run(["convert", str(work / "sheet.png"), "-trim", "-bordercolor", "white",
                        "-border", "12", str(out)], check=True)
        print(out)
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
