"""Helpers of the spreadsheet tests: filling copies of the shipped workbooks, and LibreOffice
headless in a private profile (nothing in the user's own profile or fonts is read or changed)."""

import copy
import csv
import datetime
import os
import re
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SHIPPED_XLSX = ROOT / "spreadsheet" / "itf-codes.xlsx"
SHIPPED_ODS = ROOT / "spreadsheet" / "itf-codes.ods"
SHEETS = ("ITF-14", "ITF")

# Every sheet to its own UTF-8 CSV file, "base-Sheet.csv" (separator comma, quote ").
CSV_FILTER = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"

# Calc's settings in a private profile (registrymodifications.xcu).
REGISTRY = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
%s</oor:items>
"""
SETTING = ('<item oor:path="/org.openoffice.Office.Calc/Formula/%s"><prop oor:name="%s" '
           'oor:op="fuse"><value>%s</value></prop></item>\n')
# Recalculate every formula on load, so that the results come from the formulas and never from
# values cached in a file.
RECALC_ALWAYS = [("Load", "OOXMLRecalcMode", 0), ("Load", "ODFRecalcMode", 0)]
# Tools > Options > Calc > Formula > Detailed calculation settings > "Conversion from text to
# number", the values of the StringConversion setting.
STRING_CONVERSIONS = {0: "Generate #VALUE! error", 1: "Treat as zero",
                      2: "Convert only if unambiguous", 3: "Convert also locale dependent"}


def load_start_code():
    sys.path.insert(0, str(ROOT / "spreadsheet"))
    import itf_formulas

    return itf_formulas.load_codes().start


# ---------------------------------------------------------------------------------------------
# Filling copies as a user pastes: the values go into the user's columns of the ready rows, from
# row 2 on (the examples are overwritten or emptied); rows past the ready ones get the formulas
# of row 2 filled down. A value is a str (a text cell), an int or float (a number), a
# datetime.date, a bool, an Error (a formula giving an error value) or None (an empty cell).


@dataclass(frozen=True)
class Error:
    formula: str  # without "=", the same in both formats: "NA()", "1/0"


USER_COLUMNS = {"ITF-14": 2, "ITF": 1}


def fill_xlsx(source, target, rows_by_sheet):
    from openpyxl import load_workbook
    from openpyxl.formula.translate import Translator

    wb = load_workbook(source)
    for name, rows in rows_by_sheet.items():
        ws = wb[name]
        user_columns = USER_COLUMNS[name]
        template = [copy.copy(c) for c in ws[2]]
        height = ws.row_dimensions[2].height
        last_ready = ws.max_row
        for row in range(2, max(last_ready, len(rows) + 1) + 1):
            values = rows[row - 2] if row - 2 < len(rows) else (None,) * user_columns
            if row > last_ready:
                ws.row_dimensions[row].height = height
            for model in template:
                cell = ws.cell(row=row, column=model.column)
                if row > last_ready:
                    cell._style = copy.copy(model._style)
                    if model.column > user_columns:
                        cell.value = Translator(model.value, origin=model.coordinate) \
                            .translate_formula(cell.coordinate)
                if model.column <= user_columns:
                    _set_xlsx_value(cell, values[model.column - 1])
    wb.save(target)


def _set_xlsx_value(cell, value):
    if isinstance(value, Error):
        cell.value = "=" + value.formula
    elif isinstance(value, str):
        cell.value = value
        cell.data_type = "s"  # a text cell, even for "=..." or digits
    elif isinstance(value, datetime.date):
        cell.value = value
        cell.number_format = "yyyy-mm-dd"
    else:
        cell.value = value  # number, bool or None


_ODS_REFERENCE = re.compile(r"\[\.([A-Z]+)(\d+)\]")


def _ods_formula_for_row(formula, row):
    refs = _ODS_REFERENCE.findall(formula)
    if not refs or any(r != "2" for _, r in refs):
        raise ValueError("expected references to row 2 only in %r" % formula[:80])
    return _ODS_REFERENCE.sub(lambda m: "[.%s%d]" % (m.group(1), row), formula)


def _ods_cell(style, value):
    from odf.table import TableCell
    from odf.text import P

    if value is None:
        return TableCell(stylename=style)
    if isinstance(value, Error):
        return TableCell(stylename=style, formula="of:=" + value.formula)
    if isinstance(value, str):
        cell = TableCell(stylename=style, valuetype="string")
    elif isinstance(value, bool):
        cell = TableCell(stylename=style, valuetype="boolean",
                         booleanvalue="true" if value else "false")
        value = "TRUE" if value else "FALSE"
    elif isinstance(value, datetime.date):
        cell = TableCell(stylename=style, valuetype="date", datevalue=value.isoformat())
        value = value.isoformat()
    else:
        cell = TableCell(stylename=style, valuetype="float", value=repr(value))
    cell.addElement(P(text=str(value)))
    return cell


def fill_ods(source, target, rows_by_sheet):
    from odf.namespaces import TABLENS
    from odf.opendocument import load
    from odf.table import Table, TableCell, TableRow

    doc = load(str(source))
    tables = {t.getAttribute("name"): t for t in doc.spreadsheet.getElementsByType(Table)}
    for name, rows in rows_by_sheet.items():
        table = tables[name]
        user_columns = USER_COLUMNS[name]
        ready = [r for r in table.childNodes if r.qname == (TABLENS, "table-row")]
        template = ready[0]
        row_style = template.getAttribute("stylename")
        cells = [(c.getAttribute("stylename"), c.getAttribute("formula"))
                 for c in template.getElementsByType(TableCell)]
        for r in ready:
            table.removeChild(r)
        for row in range(2, max(len(ready) + 1, len(rows) + 1) + 1):
            values = rows[row - 2] if row - 2 < len(rows) else (None,) * user_columns
            tr = TableRow(stylename=row_style)
            for index, (style, formula) in enumerate(cells):
                if index < user_columns:
                    tr.addElement(_ods_cell(style, values[index]))
                else:
                    tr.addElement(TableCell(stylename=style,
                                            formula=_ods_formula_for_row(formula, row)))
            table.addElement(tr)
    doc.save(str(target))


def fill(source, target, rows_by_sheet):
    """rows_by_sheet: {sheet: [tuple of the user's column values, one a row]}."""
    (fill_xlsx if Path(source).suffix in (".xlsx", ".xltx") else fill_ods)(source, target,
                                                                  rows_by_sheet)


# ---------------------------------------------------------------------------------------------
# LibreOffice


class Office:
    """soffice --headless with a private HOME, profile and (optionally) fontconfig file.

    force_recalc: recalculate every formula on load; otherwise Calc's default settings, as a
    user has them. string_conversion: a key of STRING_CONVERSIONS, or None for the default."""

    def __init__(self, work_dir, fonts_dir=None, force_recalc=True, string_conversion=None):
        self.work_dir = Path(work_dir)
        self.home = self.work_dir / "home"
        profile = self.home / "profile"
        shutil.rmtree(self.home, ignore_errors=True)
        (profile / "user").mkdir(parents=True)
        settings = list(RECALC_ALWAYS) if force_recalc else []
        if string_conversion is not None:
            settings.append(("Syntax", "StringConversion", string_conversion))
        registry = profile / "user" / "registrymodifications.xcu"
        registry.write_text(REGISTRY % "".join(SETTING % s for s in settings), encoding="utf-8")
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

    def with_documents(self, jobs):
        """Runs each job(desktop) against one LibreOffice, driven through its API (python3-uno),
        and returns their results: for what --convert-to cannot do, such as printing selected
        cells."""
        import uno

        pipe = "codbar-%d" % os.getpid()
        office = subprocess.Popen(
            ["soffice", "-env:UserInstallation=" + self.profile_url, "--headless", "--invisible",
             "--norestore", "--nolockcheck", "--accept=pipe,name=%s;urp;" % pipe],
            env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        try:
            local = uno.getComponentContext()
            resolver = local.ServiceManager.createInstanceWithContext(
                "com.sun.star.bridge.UnoUrlResolver", local)
            for _ in range(300):
                try:
                    context = resolver.resolve(
                        "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                    break
                except Exception:  # not listening yet
                    if office.poll() is not None:
                        raise RuntimeError("soffice ended (%d) before it listened"
                                           % office.returncode)
                    time.sleep(0.2)
            else:
                raise RuntimeError("soffice did not listen on its pipe in a minute")
            desktop = context.ServiceManager.createInstanceWithContext(
                "com.sun.star.frame.Desktop", context)
            try:
                return [job(desktop) for job in jobs]
            finally:
                try:
                    desktop.terminate()
                except Exception:  # the bridge goes down with the office
                    pass
        finally:
            try:
                office.wait(timeout=60)
            except subprocess.TimeoutExpired:
                office.kill()
                office.wait()

    def print_selection(self, workbook, sheet, cells, pdf):
        """A job for with_documents: File > Print > Selected cells, the cells (A1:E6) of the
        sheet selected, printed to the PDF file."""
        def job(desktop):
            document = desktop.loadComponentFromURL(Path(workbook).resolve().as_uri(), "_blank",
                                                    0, (_property("Hidden", True),))
            try:
                selection = document.Sheets.getByName(sheet).getCellRangeByName(cells)
                document.CurrentController.select(selection)
                import uno

                options = uno.Any("[]com.sun.star.beans.PropertyValue",
                                  (_property("Selection", selection),))
                document.storeToURL(Path(pdf).resolve().as_uri(),
                                    (_property("FilterName", "calc_pdf_Export"),
                                     _property("FilterData", options)))
            finally:
                document.close(True)
            return pdf
        return job

    def to_csv(self, workbooks, out_dir):
        """{workbook: {sheet name: rows (lists of cell texts), header row removed}}, all
        workbooks recalculated and exported by one LibreOffice run."""
        for workbook in workbooks:
            for sheet in SHEETS:
                Path(out_dir, "%s-%s.csv" % (Path(workbook).stem, sheet)).unlink(missing_ok=True)
        self.convert(CSV_FILTER, workbooks, out_dir)
        result = {}
        for workbook in workbooks:
            result[workbook] = {}
            for sheet in SHEETS:
                path = Path(out_dir) / ("%s-%s.csv" % (Path(workbook).stem, sheet))
                with open(path, encoding="utf-8", newline="") as f:
                    result[workbook][sheet] = list(csv.reader(f))[1:]
        return result


def _property(name, value):
    from com.sun.star.beans import PropertyValue

    item = PropertyValue()
    item.Name, item.Value = name, value
    return item


def run_itfcode(itfcode, lines, *options):
    """itfcode's output line for each input line (empty for a refused line)."""
    args = [str(itfcode)] + list(options)
    run = subprocess.run(args, input="".join(line + "\n" for line in lines).encode("utf-8"),
                         capture_output=True, timeout=120)
    if run.returncode not in (0, 1):
        raise RuntimeError("itfcode exited %d: %s"
                           % (run.returncode, run.stderr.decode(errors="replace")))
    out = run.stdout.decode("utf-8").split("\n")
    if out[-1] != "" or len(out) - 1 != len(lines):
        raise RuntimeError("itfcode gave %d lines for %d" % (len(out) - 1, len(lines)))
    return out[:-1]
