"""Helpers of the spreadsheet tests: filling copies of the shipped workbooks, and LibreOffice
headless in a private profile (nothing in the user's own profile or fonts is read or changed)."""

import copy
import csv
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SHIPPED_XLSX = ROOT / "spreadsheet" / "itf-codes.xlsx"
SHIPPED_ODS = ROOT / "spreadsheet" / "itf-codes.ods"
SHEETS = ("ITF-14", "ITF")

# Every sheet to its own UTF-8 CSV file, "base-Sheet.csv" (separator comma, quote ").
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"

# Recalculate every formula on load, so that the results come from the formulas and never from
# values cached in a file.
RECALC_ALWAYS = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="ODFRecalcMode" oor:op="fuse"><value>0</value></prop></item>
</oor:items>
"""


def load_start_code():
    sys.path.insert(0, str(ROOT / "spreadsheet"))
    import itf_formulas

    return itf_formulas.load_codes().start


# ---------------------------------------------------------------------------------------------
# Filling copies: the digits go into column A, the formulas of the first data row are filled
# down as a user does it, and the example rows are replaced.


def fill_xlsx(source, target, rows_by_sheet):
    from openpyxl import load_workbook
    from openpyxl.formula.translate import Translator

    wb = load_workbook(source)
    for name, rows in rows_by_sheet.items():
        ws = wb[name]
        template = [copy.copy(c) for c in ws[2]]
        height = ws.row_dimensions[2].height
        ws.delete_rows(2, ws.max_row - 1)
        for offset, digits in enumerate(rows):
            row = 2 + offset
            ws.row_dimensions[row].height = height
            for model in template:
                cell = ws.cell(row=row, column=model.column)
                if model.column == 1:
                    cell.value = digits
                    cell.data_type = "s"  # a text cell, even for "=..." or digits
                else:
                    cell.value = Translator(model.value, origin=model.coordinate).translate_formula(
                        cell.coordinate)
                cell._style = copy.copy(model._style)
    wb.save(target)


_ODS_REFERENCE = re.compile(r"\[\.([A-Z]+)(\d+)\]")


def _ods_formula_for_row(formula, row):
    refs = _ODS_REFERENCE.findall(formula)
    if not refs or any(r != "2" for _, r in refs):
        raise ValueError("expected references to row 2 only in %r" % formula[:80])
    return _ODS_REFERENCE.sub(lambda m: "[.%s%d]" % (m.group(1), row), formula)


def fill_ods(source, target, rows_by_sheet):
    from odf.namespaces import TABLENS
    from odf.opendocument import load
    from odf.table import Table, TableCell, TableRow
    from odf.text import P

    doc = load(str(source))
    tables = {t.getAttribute("name"): t for t in doc.spreadsheet.getElementsByType(Table)}
    for name, rows in rows_by_sheet.items():
        table = tables[name]
        data_rows = [r for r in table.childNodes if r.qname == (TABLENS, "table-row")]
        template = data_rows[0]
        row_style = template.getAttribute("stylename")
        cells = [(c.getAttribute("stylename"), c.getAttribute("formula"))
                 for c in template.getElementsByType(TableCell)]
        for r in data_rows:
            table.removeChild(r)
        for offset, digits in enumerate(rows):
            row = 2 + offset
            tr = TableRow(stylename=row_style)
            for style, formula in cells:
                if formula:
                    tr.addElement(TableCell(stylename=style,
                                            formula=_ods_formula_for_row(formula, row)))
                else:
                    cell = TableCell(stylename=style, valuetype="string", stringvalue=digits)
                    cell.addElement(P(text=digits))
                    tr.addElement(cell)
            table.addElement(tr)
    doc.save(str(target))


def fill(source, target, rows_by_sheet):
    (fill_xlsx if Path(source).suffix == ".xlsx" else fill_ods)(source, target, rows_by_sheet)


# ---------------------------------------------------------------------------------------------
# LibreOffice


class Office:
    """soffice --headless with a private HOME, profile and (optionally) fontconfig file.

    force_recalc: recalculate every formula on load; otherwise Calc's default settings, as a
    user has them."""

    def __init__(self, work_dir, fonts_dir=None, force_recalc=True):
        self.work_dir = Path(work_dir)
        self.home = self.work_dir / "home"
        profile = self.home / "profile"
        shutil.rmtree(self.home, ignore_errors=True)
        (profile / "user").mkdir(parents=True)
        if force_recalc:
            registry = profile / "user" / "registrymodifications.xcu"
            registry.write_text(RECALC_ALWAYS, encoding="utf-8")
        self.env = dict(os.environ, HOME=str(self.home), LC_ALL="C.UTF-8")
        self.env.pop("DISPLAY", None)
        self.profile_url = profile.as_uri()
        if fonts_dir is not None:
            conf = self.home / "fonts.conf"
            conf.write_text(
                '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
                '  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>\n'
                "  <dir>%s</dir>\n  <cachedir>%s</cachedir>\n</fontconfig>\n"
                % (Path(fonts_dir).resolve(), self.home / "fontconfig-cache"), encoding="utf-8")
            self.env["FONTCONFIG_FILE"] = str(conf)

    def convert(self, target_filter, files, out_dir):
        out_dir = Path(out_dir)
        out_dir.mkdir(parents=True, exist_ok=True)
        cmd = ["soffice", "-env:UserInstallation=" + self.profile_url, "--headless",
               "--norestore", "--nolockcheck", "--convert-to", target_filter,
               "--outdir", str(out_dir)] + [str(f) for f in files]
        run = subprocess.run(cmd, env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                             text=True, timeout=600)
        if run.returncode != 0:
            raise RuntimeError("soffice failed (%d): %s %s"
                               % (run.returncode, run.stdout, run.stderr))
        return run.stdout

    def to_csv(self, workbook, out_dir):
        """{sheet name: list of rows (lists of cell texts), header row removed}."""
        self.convert(CSV_FILTER, [workbook], out_dir)
        result = {}
        for sheet in SHEETS:
            path = Path(out_dir) / ("%s-%s.csv" % (Path(workbook).stem, sheet))
            with open(path, encoding="utf-8", newline="") as f:
                result[sheet] = list(csv.reader(f))[1:]
        return result


def run_itfcode(itfcode, lines, itf14):
    """itfcode's output line for each input line (empty for a refused line)."""
    args = [str(itfcode)] + (["--itf14"] if itf14 else [])
    run = subprocess.run(args, input="".join(line + "\n" for line in lines).encode("utf-8"),
                         capture_output=True, timeout=120)
    if run.returncode not in (0, 1):
        raise RuntimeError("itfcode exited %d: %s"
                           % (run.returncode, run.stderr.decode(errors="replace")))
    out = run.stdout.decode("utf-8").split("\n")
    if out[-1] != "" or len(out) - 1 != len(lines):
        raise RuntimeError("itfcode gave %d lines for %d" % (len(out) - 1, len(lines)))
    return out[:-1]
