#!/usr/bin/python3
"""What the shipped workbooks store, read from their XML: the traps a new user falls into, and
the settings that make them ready to use and to print.

- .xlsx: UNICHAR only as `_xlfn.UNICHAR` (a bare UNICHAR shows #NAME? in LibreOffice and Excel);
- both: only functions of Excel 2013 and LibreOffice 7.4 (no LET, LAMBDA, SEQUENCE, CONCAT,
  TEXTJOIN...), every formula present in each data row;
- the digits column stored and formatted as text, the code column in the Barlab family that
  resources/ has, A4 pages with the header row repeated.

    test_workbook_files.py [--xlsx PATH] [--ods PATH] [--fonts-dir DIR]
"""

import argparse
import re
import sys
import unittest
import zipfile
from pathlib import Path

from lxml import etree

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import workbook_tools as W  # noqa: E402

# Every function the formulas may call. All are in Excel 2007 but UNICHAR (Excel 2013), which
# .xlsx files must name with the `_xlfn.` prefix.
XLSX_FUNCTIONS = {"IF", "AND", "OR", "NOT", "LEN", "SUBSTITUTE", "MID", "RIGHT", "MOD", "VALUE",
                  "FIND", "ISBLANK", "ISTEXT", "ISNUMBER", "_xlfn.UNICHAR"}
ODS_FUNCTIONS = (XLSX_FUNCTIONS - {"_xlfn.UNICHAR"}) | {"UNICHAR"}
MISSING_IN_CALC_7_4 = {"LET", "LAMBDA", "SEQUENCE", "MAKEARRAY", "BYROW", "MAP", "REDUCE", "SCAN"}
FUNCTION_CALL = re.compile(r"([A-Za-z_][A-Za-z0-9_.]*)\s*\(")
STRING = re.compile(r'"(?:[^"]|"")*"')

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
NS = {"m": MAIN,
      "r": "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
      "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
      "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
      "number": "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}

# The user's columns (text), the formula columns and the code column of each sheet.
LAYOUT = {"ITF-14": ("AB", "CDE", "D"), "ITF": ("A", "BC", "B")}
READY_ROWS = 500

ARGS = None


def functions_called(formula):
    return set(FUNCTION_CALL.findall(STRING.sub('""', formula)))


def symbol_height_pt(fonts_dir, sheet, size_pt):
    """The line of the sheet's barcode font (ascent + descent) at size_pt, from the font file."""
    from fontTools.ttLib import TTFont

    family = expected_family(fonts_dir, sheet)
    name = {"Barlab ITF-14 Text": "BarlabITF14Text.ttf", "Barlab ITF Text": "BarlabITFText.ttf",
            "Barlab ITF": "BarlabITF.ttf"}[family]
    font = TTFont(fonts_dir / name)
    return (font["hhea"].ascent - font["hhea"].descent) / font["head"].unitsPerEm * size_pt


def expected_family(fonts_dir, sheet):
    if sheet == "ITF-14" and (fonts_dir / "BarlabITF14Text.ttf").exists():
        return "Barlab ITF-14 Text"
    if sheet == "ITF" and (fonts_dir / "BarlabITFText.ttf").exists():
        return "Barlab ITF Text"
    return "Barlab ITF"


class Xlsx:
    """The sheets of an .xlsx: {name: {cell ref: (formula or None, value, style index)}}."""

    def __init__(self, path):
        with zipfile.ZipFile(path) as z:
            self.raw = {n: z.read(n) for n in z.namelist()}
        workbook = etree.fromstring(self.raw["xl/workbook.xml"])
        rels = etree.fromstring(self.raw["xl/_rels/workbook.xml.rels"])
        targets = {r.get("Id"): r.get("Target") for r in rels}
        self.sheets, self.sheet_xml = {}, {}
        for sheet in workbook.find("m:sheets", NS):
            target = targets[sheet.get("{%s}id" % NS["r"])].lstrip("/")
            xml = etree.fromstring(self.raw[target if target.startswith("xl/") else "xl/" + target])
            cells = {}
            for c in xml.iter("{%s}c" % MAIN):
                f = c.find("m:f", NS)
                t = c.find("m:is/m:t", NS)
                cells[c.get("r")] = (f.text if f is not None else None,
                                     t.text if t is not None else None, int(c.get("s", "0")))
            self.sheets[sheet.get("name")] = cells
            self.sheet_xml[sheet.get("name")] = xml
        self.styles = etree.fromstring(self.raw["xl/styles.xml"])
        self.defined_names = {(d.get("name"), d.get("localSheetId")): d.text
                              for d in workbook.iterfind("m:definedNames/m:definedName", NS)}

    def font_of(self, style_index):
        xf = self.styles.find("m:cellXfs", NS)[style_index]
        font = self.styles.find("m:fonts", NS)[int(xf.get("fontId"))]
        return font.find("m:name", NS).get("val"), float(font.find("m:sz", NS).get("val"))

    def number_format_of(self, style_index):
        return int(self.styles.find("m:cellXfs", NS)[style_index].get("numFmtId", "0"))


class Ods:
    def __init__(self, path):
        with zipfile.ZipFile(path) as z:
            self.names = z.namelist()
            self.mimetype_entry = z.infolist()[0]
            self.mimetype = z.read("mimetype")
            self.content = etree.fromstring(z.read("content.xml"))
            self.styles_xml = etree.fromstring(z.read("styles.xml"))
        self.tables = {t.get("{%s}name" % NS["table"]): t
                       for t in self.content.iterfind(".//table:table", NS)}
        self.styles = {s.get("{%s}name" % NS["style"]): s
                       for s in self.content.iterfind(".//style:style", NS)}

    def formulas(self, table):
        return [c.get("{%s}formula" % NS["table"])
                for c in self.tables[table].iterfind(".//table:table-cell", NS)
                if c.get("{%s}formula" % NS["table"])]


class XlsxFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.book = Xlsx(ARGS.xlsx)

    def formulas(self):
        return [(sheet, ref, f) for sheet, cells in self.book.sheets.items()
                for ref, (f, _, _) in cells.items() if f is not None]

    def test_ready_rows_have_their_formulas_and_the_symbol_height(self):
        for sheet, (user, formulas, code) in LAYOUT.items():
            cells = self.book.sheets[sheet]
            rows = sorted({int(ref[1:]) for ref in cells} - {1})
            self.assertEqual(rows, list(range(2, 2 + READY_ROWS)), sheet)
            for row in rows:
                for column in formulas:
                    formula = cells.get("%s%d" % (column, row), (None,))[0]
                    self.assertIsNotNone(formula, "%s!%s%d" % (sheet, column, row))
                    self.assertEqual(set(re.findall(r"[A-Z](\d+)", STRING.sub("", formula))),
                                     {str(row)}, "%s!%s%d" % (sheet, column, row))
            _, _, style = cells["%s2" % code]
            symbol = symbol_height_pt(ARGS.fonts_dir, sheet, self.book.font_of(style)[1])
            heights = {}
            for element in self.book.sheet_xml[sheet].iterfind("m:sheetData/m:row", NS):
                if element.get("r") != "1":
                    self.assertEqual(element.get("customHeight"), "1", "row %s" % element.get("r"))
                    heights[element.get("r")] = float(element.get("ht"))
            self.assertEqual(len(heights), READY_ROWS)
            self.assertEqual(len(set(heights.values())), 1, sheet)
            self.assertGreaterEqual(min(heights.values()), symbol, sheet)

    def test_print_area_follows_the_filled_rows(self):
        for index, (sheet, (user, formulas, _)) in enumerate(LAYOUT.items()):
            area = self.book.defined_names[("_xlnm.Print_Area", str(index))]
            self.assertRegex(area, r"^OFFSET\('?%s'?!\$A\$1,0,0," % re.escape(sheet))
            # Also rows added below the ready ones, up to 10,000.
            self.assertIn("$A$2:$A$10000", area)
            self.assertTrue(area.endswith(",%d)" % len(user + formulas)), area)

    def test_unichar_is_stored_with_its_xlfn_prefix(self):
        code_formulas = [f for sheet, ref, f in self.formulas() if ref[0] == LAYOUT[sheet][2]]
        self.assertTrue(code_formulas)
        for formula in code_formulas:
            self.assertIn("_xlfn.UNICHAR(", formula)
        for sheet, ref, formula in self.formulas():
            self.assertIsNone(re.search(r"(?<![.\w])UNICHAR\(", formula),
                              "%s!%s has a bare UNICHAR" % (sheet, ref))
        # Also in the raw XML, whatever the parser makes of it.
        for name, data in self.book.raw.items():
            if name.startswith("xl/worksheets/"):
                self.assertNotRegex(data.decode("utf-8"), r"(?<![.\w])UNICHAR\(", name)

    def test_only_functions_of_excel_2013_and_calc_7_4(self):
        for sheet, ref, formula in self.formulas():
            called = functions_called(formula)
            self.assertLessEqual(called, XLSX_FUNCTIONS, "%s!%s" % (sheet, ref))
            self.assertFalse({f.split(".")[-1] for f in called} & MISSING_IN_CALC_7_4)
            self.assertLess(len(formula), 8192, "Excel's longest formula")

    def test_user_columns_are_text(self):
        for sheet, cells in self.book.sheets.items():
            user = LAYOUT[sheet][0]
            cols = self.book.sheet_xml[sheet].findall("m:cols/m:col", NS)
            for number, col in enumerate(cols[:len(user)], start=1):
                self.assertEqual(col.get("min"), str(number))
                # 49 is "@", text.
                self.assertEqual(self.book.number_format_of(int(col.get("style"))), 49, sheet)
            for ref, (formula, value, style) in cells.items():
                if ref[0] in user and ref[1:] != "1":
                    self.assertIsNone(formula, ref)
                    self.assertEqual(self.book.number_format_of(style), 49, ref)

    def test_code_column_font(self):
        for sheet, (_, _, column) in LAYOUT.items():
            family = expected_family(ARGS.fonts_dir, sheet)
            for ref, (formula, _, style) in self.book.sheets[sheet].items():
                if ref[0] == column and ref != column + "1":
                    self.assertEqual(self.book.font_of(style)[0], family, ref)

    def test_print_setup(self):
        for index, sheet in enumerate(("ITF-14", "ITF")):
            xml = self.book.sheet_xml[sheet]
            setup = xml.find("m:pageSetup", NS)
            self.assertEqual(setup.get("paperSize"), "9")  # A4
            orientation = "portrait" if sheet == "ITF-14" else "landscape"
            self.assertEqual(setup.get("orientation"), orientation)
            # Full size: a page scaled to fit would shrink the modules.
            self.assertEqual(setup.get("scale"), "100")
            pr = xml.find("m:sheetPr/m:pageSetUpPr", NS)
            self.assertTrue(pr is None or pr.get("fitToPage") in (None, "0"))
            self.assertEqual(xml.find("m:printOptions", NS).get("horizontalCentered"), "1")
            self.assertRegex(self.book.defined_names[("_xlnm.Print_Titles", str(index))],
                             r"^'?%s'?!\$1:\$1$" % re.escape(sheet))


class OdsFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.book = Ods(ARGS.ods)

    def test_mimetype_first_and_stored(self):
        self.assertEqual(self.book.mimetype_entry.filename, "mimetype")
        self.assertEqual(self.book.mimetype_entry.compress_type, zipfile.ZIP_STORED)
        self.assertEqual(self.book.mimetype, b"application/vnd.oasis.opendocument.spreadsheet")

    def test_formulas_are_openformula_with_known_functions(self):
        for table in ("ITF-14", "ITF"):
            formulas = self.book.formulas(table)
            self.assertTrue(formulas, table)
            for formula in formulas:
                self.assertTrue(formula.startswith("of:="), formula[:20])
                self.assertNotIn("_xlfn", formula)
                called = functions_called(formula[4:])
                self.assertLessEqual(called, ODS_FUNCTIONS)
                self.assertFalse(called & MISSING_IN_CALC_7_4)
            self.assertTrue(any("UNICHAR(" in f for f in formulas))

    def test_user_columns_are_text_and_code_column_font(self):
        for table_name, (user, _, code) in LAYOUT.items():
            code_index = ord(code) - ord("A")
            columns = self.book.tables[table_name].findall("table:table-column", NS)
            default_style = "{%s}default-cell-style-name" % NS["table"]
            for column in columns[:len(user)]:
                digits_style = self.book.styles[column.get(default_style)]
                data_style = digits_style.get("{%s}data-style-name" % NS["style"])
                self.assertIsNotNone(self.book.styles_xml.find(
                    ".//number:text-style[@style:name='%s']/number:text-content" % data_style,
                    NS))
            code_style = self.book.styles[columns[code_index].get(default_style)]
            font = code_style.find("style:text-properties", NS).get("{%s}font-name" % NS["style"])
            self.assertEqual(font, expected_family(ARGS.fonts_dir, table_name))

    def test_ready_rows_have_the_symbol_height_set(self):
        for name, (user, formulas, code) in LAYOUT.items():
            table = self.book.tables[name]
            rows = table.findall("table:table-row", NS)
            self.assertEqual(len(rows), READY_ROWS, name)
            for number, row in enumerate(rows, start=2):
                cells = row.findall("table:table-cell", NS)
                self.assertEqual(len(cells), len(user + formulas))
                for cell in cells[len(user):]:
                    formula = STRING.sub("", cell.get("{%s}formula" % NS["table"]))
                    self.assertEqual(set(re.findall(r"\[\.[A-Z]+(\d+)\]", formula)),
                                     {str(number)}, name)
            styles = {row.get("{%s}style-name" % NS["table"]) for row in rows}
            self.assertEqual(len(styles), 1, name)
            properties = self.book.styles[styles.pop()].find("style:table-row-properties", NS)
            self.assertEqual(properties.get("{%s}use-optimal-row-height" % NS["style"]), "false")
            height = properties.get("{%s}row-height" % NS["style"])
            self.assertTrue(height.endswith("pt"), height)
            code_style = self.book.styles[table.findall("table:table-column", NS)[
                ord(code) - ord("A")].get("{%s}default-cell-style-name" % NS["table"])]
            size = code_style.find("style:text-properties", NS).get("{%s}font-size" % NS["fo"])
            symbol = symbol_height_pt(ARGS.fonts_dir, name, float(size.rstrip("pt")))
            self.assertGreaterEqual(float(height[:-2]), symbol, name)

    def test_header_row_repeats_on_every_page(self):
        for table in self.book.tables.values():
            self.assertEqual(len(table.findall("table:table-header-rows/table:table-row", NS)), 1)

    def test_a4_pages_at_full_size(self):
        for name, table in self.book.tables.items():
            style = self.book.styles[table.get("{%s}style-name" % NS["table"])]
            master_name = style.get("{%s}master-page-name" % NS["style"])
            master = self.book.styles_xml.find(
                ".//style:master-page[@style:name='%s']" % master_name, NS)
            layout = self.book.styles_xml.find(".//style:page-layout[@style:name='%s']/"
                                            "style:page-layout-properties"
                                            % master.get("{%s}page-layout-name" % NS["style"]), NS)
            size = (layout.get("{%s}page-width" % NS["fo"]),
                    layout.get("{%s}page-height" % NS["fo"]))
            self.assertEqual(size, ("21cm", "29.7cm") if name == "ITF-14" else ("29.7cm", "21cm"))
            for scaling in ("scale-to", "scale-to-pages", "scale-to-X", "scale-to-Y"):
                self.assertIsNone(layout.get("{%s}%s" % (NS["style"], scaling)))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--xlsx", type=Path, default=W.SHIPPED_XLSX)
    parser.add_argument("--ods", type=Path, default=W.SHIPPED_ODS)
    parser.add_argument("--fonts-dir", type=Path, default=W.ROOT / "resources")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
