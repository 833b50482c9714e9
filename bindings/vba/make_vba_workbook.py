#!/usr/bin/python3
"""Writes BarlabITF-example.xlsm, a workbook that carries BarlabITF.bas as its VBA module and uses
its functions in cells: GTINs with and without an indicator (GTIN14, ITF14Code, ITFError), digits
for plain ITF (ITF, ITF with the check digit, CheckDigit), and a few refused inputs. Built from
the committed module, so the two never differ; the same bytes on every run.

    make_vba_workbook.py [--check] [OUT]

OUT defaults to BarlabITF-example.xlsm beside this script. With --check nothing is written:
exit 1 when OUT differs from what would be written.
"""

import argparse
import io
import sys
import zipfile
from pathlib import Path
from xml.sax.saxutils import escape

HERE = Path(__file__).resolve().parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(HERE))
import vba_project  # noqa: E402

MODULE = HERE / "BarlabITF.bas"
OUT = HERE / "BarlabITF-example.xlsm"
ZIP_DATE = (2026, 1, 1, 0, 0, 0)
CODE_FONT = "Barlab ITF-14 Text"

# (value in A, as text or a number; indicator in B or None). Formulas follow in C:E.
GTIN_ROWS = [
    ("4006381333931", 1), ("4006381333931", None), ("96385074", None), ("614141000036", 3),
    ("10614141000033", None), (614141000036, None), ("4006381333932", None),
    ("40063813339a1", None), ("4006381333931", 9), ("10614141000033", 2),
]
ITF_ROWS = ["1234", "0012345678905", "123", "12a4", 1234]
GTIN_HEAD = ["GTIN", "Indicator", "GTIN-14", "ITF-14 code", "Why refused"]
ITF_HEAD = ["Digits", "ITF", "ITF with check digit", "CheckDigit", "Why refused"]


# A code string's cell is set in the barcode font, where the text #VALUE! would be drawn as bars:
# IFERROR leaves it empty for a refused input, whose #VALUE! the next cells show in plain text.
def gtin_formulas(row):
    a, b = "A%d" % row, "B%d" % row
    return ["GTIN14(%s,%s)" % (a, b), 'IFERROR(ITF14Code(%s,%s),"")' % (a, b),
            'ITFError(%s,"gtin",%s)' % (a, b)]


def itf_formulas(row):
    a = "A%d" % row
    return ['IFERROR(ITF(%s),"")' % a, 'IFERROR(ITF(%s,TRUE),"")' % a, "CheckDigit(%s)" % a,
            'ITFError(%s,"plain")' % a]


def layout():
    """The sheet as rows of cells: ("s", text), ("n", number), ("f", formula) or None, with the
    columns whose text is a code string."""
    rows = [[("s", h) for h in GTIN_HEAD]]
    for value, indicator in GTIN_ROWS:
        r = len(rows) + 1
        first = ("n", value) if isinstance(value, int) else ("s", value) if value else None
        rows.append([first, None if indicator is None else ("n", indicator)]
                    + [("f", f) for f in gtin_formulas(r)])
    rows.append([])
    rows.append([("s", h) for h in ITF_HEAD])
    for value in ITF_ROWS:
        r = len(rows) + 1
        first = ("n", value) if isinstance(value, int) else ("s", value)
        rows.append([first] + [("f", f) for f in itf_formulas(r)])
    return rows


def code_cells():
    """The cells of code strings, in the barcode font."""
    return {"%s%d" % (column(c), r) for r, cells in enumerate(layout(), start=1)
            for c, cell in enumerate(cells) if cell and cell[0] == "f" and cell[1].startswith("IFERROR(")}


def column(index):
    return "ABCDEFGHIJ"[index]


def sheet_xml(rows):
    out = []
    for r, cells in enumerate(rows, start=1):
        header = cells and cells[0] in (("s", GTIN_HEAD[0]), ("s", ITF_HEAD[0]))
        xml = []
        for c, cell in enumerate(cells):
            if cell is None:
                continue
            ref = "%s%d" % (column(c), r)
            kind, value = cell
            code = kind == "f" and value.startswith("IFERROR(")
            style = ' s="1"' if header else ' s="2"' if code else ""
            if kind == "s":
                xml.append('<c r="%s" t="inlineStr"%s><is><t>%s</t></is></c>'
                           % (ref, style, escape(value)))
            elif kind == "n":
                xml.append('<c r="%s"%s><v>%d</v></c>' % (ref, style, value))
            else:
                xml.append('<c r="%s"%s><f>%s</f></c>' % (ref, style, escape(value)))
        height = ' ht="30" customHeight="1"' if any(c and c[0] == "f" for c in cells) else ""
        out.append('<row r="%d"%s>%s</row>' % (r, height, "".join(xml)))
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetPr><pageSetUpPr fitToPage="1"/></sheetPr><cols><col min="1" max="1" width="17" customWidth="1"/>'
            '<col min="2" max="2" width="11" customWidth="1"/>'
            '<col min="3" max="3" width="20" customWidth="1"/>'
            '<col min="4" max="4" width="30" customWidth="1"/>'
            '<col min="5" max="5" width="62" customWidth="1"/></cols>'
            '<sheetData>%s</sheetData>'
            '<pageMargins left="0.4" right="0.4" top="0.4" bottom="0.4" header="0" footer="0"/>'
            '<pageSetup paperSize="9" orientation="landscape" fitToWidth="1" fitToHeight="0"/>'
            '</worksheet>' % "".join(out))


STYLES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
          '<fonts count="3"><font><sz val="11"/><name val="Calibri"/></font>'
          '<font><b/><sz val="11"/><name val="Calibri"/></font>'
          '<font><sz val="16"/><name val="%s"/></font></fonts>'
          '<fills count="2"><fill><patternFill patternType="none"/></fill>'
          '<fill><patternFill patternType="gray125"/></fill></fills>'
          '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
          '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
          '<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
          '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>'
          '<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>'
          '<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>'
          '</styleSheet>' % CODE_FONT)

WORKBOOK = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<workbookPr codeName="ThisWorkbook"/>'
            '<sheets><sheet name="Codes" sheetId="1" r:id="rId1"/></sheets>'
            '<calcPr calcId="191029" fullCalcOnLoad="1"/></workbook>')

WORKBOOK_RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                 '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/'
                 '2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
                 '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/'
                 '2006/relationships/styles" Target="styles.xml"/>'
                 '<Relationship Id="rId3" Type="http://schemas.microsoft.com/office/2006/'
                 'relationships/vbaProject" Target="vbaProject.bin"/></Relationships>')

ROOT_RELS = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
             '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
             'relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')

CONTENT_TYPES = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
                 '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.'
                 'relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>'
                 '<Default Extension="bin" ContentType="application/vnd.ms-office.vbaProject"/>'
                 '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.ms-excel.'
                 'sheet.macroEnabled.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" '
                 'ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.'
                 'worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/'
                 'vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>')


def workbook(module_source):
    parts = [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
             ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
             ("xl/styles.xml", STYLES), ("xl/worksheets/sheet1.xml", sheet_xml(layout())),
             ("xl/vbaProject.bin", vba_project.vba_project([("BarlabITF", module_source)]))]
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        for name, data in parts:
            entry = zipfile.ZipInfo(name, ZIP_DATE)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            z.writestr(entry, data.encode("utf-8") if isinstance(data, str) else data)
    return out.getvalue()


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--check", action="store_true")
    parser.add_argument("out", nargs="?", default=str(OUT))
    args = parser.parse_args(argv)
    data = workbook(MODULE.read_bytes())
    out = Path(args.out)
    if args.check:
        if not out.exists() or out.read_bytes() != data:
            print("%s is out of date: run bindings/vba/make_vba_workbook.py" % out)
            return 1
        print("%s is up to date" % out)
        return 0
    out.write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
