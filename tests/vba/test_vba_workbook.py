#!/usr/bin/python3
"""BarlabITF-example.xlsm opened by headless LibreOffice Calc, its macros allowed, recalculated:
every formula cell (GTIN14, ITF14Code, ITFError, ITF, ITF with the check digit, CheckDigit), as
the module's functions work in a cell, against itfcode. An accepted input gives itfcode's GTIN-14,
code string or check digit and an empty ITFError; a refused one gives Calc's error value #VALUE!
in every function's cell, never a code, and ITFError gives itfcode's reason and column. Inputs
itfcode never sees (a number for ITF, an indicator 9) are checked against the module's words.
The committed workbook is first checked to be what make_vba_workbook.py builds from the module.

Usage: test_vba_workbook.py --itfcode PATH --work-dir DIR
"""

import argparse
import subprocess
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(ROOT / "tests" / "spreadsheet"))
sys.path.insert(0, str(ROOT / "bindings" / "vba"))
import make_vba_workbook as W  # noqa: E402
import test_vba_module as M  # noqa: E402
import workbook_tools  # noqa: E402

WORKBOOK = ROOT / "bindings" / "vba" / "BarlabITF-example.xlsm"
VALUE_ERROR = 519  # Calc's #VALUE!
NUMBER = "a number, whose leading zeros a cell drops: type the digits as text"


def read_cells(work, workbook):
    """{"A1": (text, Calc's error code)} of the first sheet's used cells, after a recalculation
    with the document's macros allowed (as the user allows them when the workbook opens)."""
    def job(desktop):
        document = desktop.loadComponentFromURL(
            Path(workbook).resolve().as_uri(), "_blank", 0,
            (workbook_tools._property("Hidden", True),
             workbook_tools._property("MacroExecutionMode", 4)))  # ALWAYS_EXECUTE_NO_WARN
        try:
            sheet = document.Sheets.getByIndex(0)
            # IFERROR(function, "") in a code cell hides what the function gave: ISERROR of the
            # function alone, in a spare cell of the row, says it.
            probes = {}
            for ref in sorted(W.code_cells()):
                formula = sheet.getCellRangeByName(ref).getFormula()
                inner = formula[len("=IFERROR("):formula.rindex(";")]
                probe = sheet.getCellRangeByName("%s%s" % ("JKL"[" BCD".index(ref[0]) - 1], ref[1:]))
                probe.setFormula("=ISERROR(%s)" % inner)
                probes[ref] = probe
            document.calculateAll()
            cells = {"is_error " + ref: probe.getString() for ref, probe in probes.items()}
            for r, row in enumerate(W.layout(), start=1):
                for c in range(len(row)):
                    cell = sheet.getCellByPosition(c, r - 1)
                    cells["%s%d" % (W.column(c), r)] = (cell.getString(), cell.getError())
            return cells
        finally:
            document.close(True)
    return workbook_tools.Office(work).with_documents([job])[0]


def expected_cells(itfcode):
    """{"C2": ("14006381333938", 0) or (None, VALUE_ERROR), "E2": (reason, 0)}: what each formula
    cell must show, from itfcode."""
    expected = {}
    for r, (value, indicator) in enumerate(W.GTIN_ROWS, start=2):
        text = str(value)
        if indicator is not None and indicator > 8:
            gtin14, code, reason = None, None, "the indicator is a digit 0-8, not %d" % indicator
        else:
            flags = ["--gtin"] + ([] if indicator is None else ["--indicator", str(indicator)])
            first, second, *_ = M.itfcode_results(itfcode, flags, [text])[0]
            gtin14, code, reason = (None, None, second) if first is None else (first, second, "")
        expected["C%d" % r] = gtin14
        expected["D%d" % r] = code
        expected["E%d" % r] = reason
    start = len(W.GTIN_ROWS) + 4
    for r, value in enumerate(W.ITF_ROWS, start=start):
        text = str(value)
        first, second, *_ = M.itfcode_results(itfcode, [], [text])[0]
        plain = (None, second) if first is None else (second, "")
        first, second, *_ = M.itfcode_results(itfcode, ["--check"], [text])[0]
        check = None if first is None else second
        # The check digit of any digits: those of --check, padded to an odd count.
        padded = text if len(text) % 2 else "0" + text
        first, _second, *_ = M.itfcode_results(itfcode, ["--check"], [padded])[0]
        check_digit = None if first is None else first[-1]
        if isinstance(value, int):
            plain, check = (None, NUMBER), None
        expected["B%d" % r] = plain[0]
        expected["C%d" % r] = check
        expected["D%d" % r] = check_digit
        expected["E%d" % r] = plain[1]
    return expected


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--itfcode", required=True)
    parser.add_argument("--work-dir", required=True)
    args = parser.parse_args(argv)
    work = Path(args.work_dir)
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    built = subprocess.run([sys.executable, str(ROOT / "bindings" / "vba" / "make_vba_workbook.py"),
                            "--check"], capture_output=True, text=True)
    if built.returncode != 0:
        failures.append(built.stdout.strip() or built.stderr.strip())

    cells = read_cells(work, WORKBOOK)
    expected = expected_cells(args.itfcode)
    checked = 0
    for ref, want in sorted(expected.items()):
        text, error = cells[ref]
        if ref.startswith("E"):
            ok = error == 0 and text == want
        elif ref in W.code_cells():
            # IFERROR(function, ""): empty when the function gave an error value.
            is_error = cells["is_error " + ref] == "TRUE"
            ok = error == 0 and (text == "" and is_error if want is None
                                 else text == want and not is_error)
        elif want is None:
            ok = error == VALUE_ERROR
        else:
            ok = error == 0 and text == want
        checked += 1
        if not ok:
            failures.append("%s: %r (error %d), expected %s"
                            % (ref, text, error, "#VALUE!" if want is None else repr(want)))
    for failure in failures:
        print("FAIL: %s" % failure)
    print("%d cells checked, %d failed" % (checked, len(failures)))
    return 1 if failures or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
