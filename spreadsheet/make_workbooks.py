#!/usr/bin/python3
"""Writes the ready ITF workbook, itf-codes.xlsx (openpyxl) and itf-codes.ods (odfpy), and the
same two as templates, itf-codes.xltx and itf-codes.ots, which the packages ship.

Two sheets, each with a header row and 500 ready rows (formulas in place, the first rows filled
as examples):

    ITF-14  A GTIN (8, 12, 13 or 14 digits with its check digit), B indicator (empty = 0),
            C GTIN-14, D code string, E remark
    ITF     A digits (even count, up to 30), B code string, C remark

The code strings are set in the ITF-14 text family when resources/BarlabITF14Text.ttf exists
(the plain-ITF sheet in "Barlab ITF Text" when BarlabITFText.ttf does), else in "Barlab ITF".
Every row is as tall as the chosen font's line (set, not "optimal"), and the code column as wide
as its longest code string. Pages are A4, portrait for ITF-14 and landscape for the long plain-ITF
codes, centred, at full size (a page scaled to fit would shrink the modules), with the header
row repeated. In the .xlsx the print area follows the last filled row (Excel evaluates it when
printing); Calc has no such print range, see docs/spreadsheets.md: in the .ods a sheet prints
once a print range is defined on it, and no other sheet prints with it.

Every input is read and checked before anything is written; both files are written to temporary
names and renamed only when both are complete. Both are the same byte for byte on every run:
fixed document dates and zip entry times. It needs python3-openpyxl, python3-odf and
python3-fonttools: a python3 without them hands over to Debian's /usr/bin/python3
(scripts/system_python.py).

    python3 spreadsheet/make_workbooks.py [--out-dir DIR] [--fonts-dir DIR]
"""

import argparse
import datetime
import io
import os
import sys
import zipfile
from dataclasses import dataclass
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import system_python  # noqa: E402

system_python.require({"openpyxl": "python3-openpyxl", "odf": "python3-odf", "fontTools": "python3-fonttools"})
import itf_formulas as F  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUT_DIR = ROOT / "spreadsheet"
DEFAULT_FONTS_DIR = ROOT / "resources"
BASE_NAME = "itf-codes"

FIXED_DATE = datetime.datetime(2026, 1, 1, 0, 0, 0)
ZIP_DATE = (2026, 1, 1, 0, 0, 0)

READY_ROWS = 500  # data rows below the header, formulas in place
PRINT_AREA_LAST_ROW = 10000  # the .xlsx print area also follows rows added below the ready ones
PAGE_WIDTH_CM, PAGE_HEIGHT_CM, MARGIN_CM, SIDE_MARGIN_CM = 21.0, 29.7, 1.0, 0.6
# An .xlsx stores column widths in digits of the default font, 7 pixels in Excel; Calc reads
# them with the digit's true width, 7.41 pixels (5.56 pt), so the columns are this much wider
# there. They must fit the page in both, or the last one prints on pages of its own.
CALC_WIDTH_FACTOR = 5.56 / 72 * 96 / 7
# Also the workbook's default font: Excel's column widths count its digits, and Arial (Liberation
# Sans, of the same widths, on Linux) has the 7-pixel digit of the usual default font.
TEXT_FONT, TEXT_SIZE = "Arial", 10
DATA_SIZE = 9  # the cells' text: 14 digits in 2.5 cm
DIGIT_PIXELS = 7
# The module is 1/36 of the font size in every Barlab family. 52 pt gives 0.51 mm (20 mil), in
# the ITF-14 range and close to 6 dots at 300 dpi and 12 at 600; 36 pt gives 0.35 mm for plain ITF.
ITF14_SIZE_PT = 52
GENERAL_SIZE_PT = 36
ROW_PADDING_PT = 6  # light space above and below each barcode inside its row
CODE_PADDING_CM = 0.2  # beside the barcode, whose quiet zones are already in the glyphs

# (GTIN, indicator): a GTIN-13 as it is, the same GTIN one packaging level up, a GTIN-14.
ITF14_EXAMPLES = [("4006381333931", ""), ("4006381333931", "1"), ("07612345678900", "")]
GENERAL_EXAMPLES = [("12345670",), ("0123456789",)]


class InputError(Exception):
    """An input the generator cannot use; the message names it."""


@dataclass(frozen=True)
class Column:
    header: str
    width_cm: float
    formula: object = None  # function of the row number, or None for a column the user fills
    code: bool = False  # set in the barcode font
    wrap: bool = False
    centred: bool = False


@dataclass(frozen=True)
class Sheet:
    name: str
    barcode: "BarcodeFont"
    size_pt: float
    row_height_pt: float
    columns: list
    examples: list  # tuples of the user's columns, one a row
    landscape: bool = False

    @property
    def font(self):
        return self.barcode.family

    @property
    def last_row(self):
        return 1 + READY_ROWS


@dataclass(frozen=True)
class BarcodeFont:
    family: str
    line_em: float  # ascent + descent, in em
    start_em: float
    pair_em: float
    stop_em: float

    def code_em(self, pairs):
        """Width of a code string of `pairs` pairs, quiet zones included, in em."""
        return self.start_em + pairs * self.pair_em + self.stop_em

    def code_width_cm(self, size_pt, pairs):
        return self.code_em(pairs) * size_pt / 72 * 2.54


def read_font(path, family, codes):
    from fontTools.ttLib import TTFont

    try:
        font = TTFont(path)
        upm = font["head"].unitsPerEm
        cmap = font.getBestCmap()
        hmtx = font["hmtx"]
        ascent, descent = font["hhea"].ascent, font["hhea"].descent
    except Exception as e:  # fontTools raises many kinds for a damaged file
        raise InputError("%s: not a font that can be read (%s)" % (path, e)) from None
    needed = {"start": codes.start, "stop": codes.stop, "pair 00": codes.pair00}
    for what, code in needed.items():
        if code not in cmap:
            raise InputError("%s: no character U+%04X (the %s code)" % (path, code, what))
    if upm <= 0 or ascent - descent <= 0:
        raise InputError("%s: no line height in its hhea table" % path)

    def advance(code):
        return hmtx[cmap[code]][0] / upm

    return BarcodeFont(family=family, line_em=(ascent - descent) / upm,
                       # Pair 00's code; every pair is as wide.
                       start_em=advance(codes.start), pair_em=advance(codes.pair00),
                       stop_em=advance(codes.stop))


def pick_font(fonts_dir, preferred, codes):
    """The BarcodeFont of the first (family, file) in `preferred` whose file is in fonts_dir."""
    for family, file_name in preferred:
        if (fonts_dir / file_name).is_file():
            return read_font(fonts_dir / file_name, family, codes)
    raise InputError("none of %s in %s" % (", ".join(f for _, f in preferred), fonts_dir))


def load_codes(source_dir=ROOT):
    try:
        return F.load_codes(source_dir)
    except F.TablesError as e:
        raise InputError("cannot read the codes of %s: %s" % (source_dir / "core" / "encoder", e)) from None


def build_sheets(fonts_dir, source_dir=ROOT):
    codes = load_codes(source_dir)
    plain = ("Barlab ITF", "BarlabITF.ttf")
    itf14_font = pick_font(fonts_dir, [("Barlab ITF-14 Text", "BarlabITF14Text.ttf"), plain], codes)
    general_font = pick_font(fonts_dir, [("Barlab ITF Text", "BarlabITFText.ttf"), plain], codes)

    def code_width(font, size, pairs):
        return round(font.code_width_cm(size, pairs) + CODE_PADDING_CM, 1)

    def row_height(font, size):
        return round(font.line_em * size + 2 * ROW_PADDING_PT, 1)

    itf14 = Sheet(
        name="ITF-14", barcode=itf14_font, size_pt=ITF14_SIZE_PT,
        row_height_pt=row_height(itf14_font, ITF14_SIZE_PT),
        columns=[
            Column("GTIN (8, 12, 13, 14)", 2.6),
            Column("Indicateur / Indicator", 1.7, centred=True),
            Column("GTIN-14", 2.6, lambda r: F.gtin14("A%d" % r, "B%d" % r, "E%d" % r)),
            Column("Code ITF-14", code_width(itf14_font, ITF14_SIZE_PT, 7),
                   lambda r: F.itf14_code(codes, "C%d" % r), code=True),
            Column("Remarque / Remark", 3.0, lambda r: F.gtin_remark("A%d" % r, "B%d" % r),
                   wrap=True),
        ],
        examples=ITF14_EXAMPLES)
    general = Sheet(
        name="ITF", barcode=general_font, size_pt=GENERAL_SIZE_PT,
        row_height_pt=row_height(general_font, GENERAL_SIZE_PT),
        columns=[
            Column("Chiffres / Digits", 6.4),
            Column("Code ITF", code_width(general_font, GENERAL_SIZE_PT, F.GENERAL_MAX_DIGITS // 2),
                   lambda r: F.general_code(codes, "A%d" % r, "C%d" % r), code=True),
            Column("Remarque / Remark", 4.4, lambda r: F.general_remark("A%d" % r), wrap=True),
        ],
        # 30 digits as text and as a barcode need the width of a landscape page.
        examples=GENERAL_EXAMPLES, landscape=True)
    for sheet in (itf14, general):
        width = sum(c.width_cm for c in sheet.columns)
        room = (PAGE_HEIGHT_CM if sheet.landscape else PAGE_WIDTH_CM) - 2 * SIDE_MARGIN_CM
        if width * CALC_WIDTH_FACTOR > room + 1e-9:
            raise InputError("the %s sheet's columns take %.1f cm, the page has %.1f cm: "
                             "the fonts are too wide" % (sheet.name, width, room))
    return [itf14, general]


def print_area_formula(sheet, quoted_name):
    """The .xlsx print area: the header and every row down to the last one whose first cell is
    not empty (a number or an error there prints too, with its remark)."""
    first = "%s!$A$2:$A$%d" % (quoted_name, PRINT_AREA_LAST_ROW)
    last_row = "SUMPRODUCT(MAX(NOT(ISBLANK(%s))*ROW(%s)))" % (first, first)
    return "OFFSET(%s!$A$1,0,0,MAX(1,%s),%d)" % (quoted_name, last_row, len(sheet.columns))


def normalized_zip(data, stored=("mimetype",)):
    """The same archive with fixed entry times, so that runs give identical bytes."""
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            entry = zipfile.ZipInfo(info.filename, ZIP_DATE)
            entry.compress_type = (zipfile.ZIP_STORED if info.filename in stored
                                   else zipfile.ZIP_DEFLATED)
            entry.external_attr = 0o644 << 16
            dst.writestr(entry, src.read(info.filename))
    return out.getvalue()


# What a template says it is: Excel and Calc open a template as a new, unsaved document, so
# that what the user fills is saved where they choose, never over the installed file.
TEMPLATE_TYPES = {
    ".xlsx": (".xltx", "[Content_Types].xml",
              b"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
              b"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"),
    ".ods": (".ots", None, b"application/vnd.oasis.opendocument.spreadsheet",
             b"application/vnd.oasis.opendocument.spreadsheet-template"),
}


def as_template(data, suffix):
    """(template suffix, the same workbook as a template): only the declared type changes (the
    .ods's mimetype entry and its manifest's root entry)."""
    template_suffix, types_entry, workbook_type, template_type = TEMPLATE_TYPES[suffix]
    out = io.BytesIO()
    with zipfile.ZipFile(io.BytesIO(data)) as src, zipfile.ZipFile(out, "w") as dst:
        for info in src.infolist():
            content = src.read(info.filename)
            if info.filename == "mimetype" and types_entry is None:
                content = template_type
            elif info.filename == "META-INF/manifest.xml" and types_entry is None:
                root = b'manifest:full-path="/" manifest:media-type="%s"'
                if root % workbook_type not in content:
                    raise InputError("the .ods manifest has no root entry of its type")
                content = content.replace(root % workbook_type, root % template_type)
            elif info.filename == types_entry:
                if workbook_type not in content:
                    raise InputError("the .xlsx declares no workbook part")
                content = content.replace(workbook_type, template_type)
            dst.writestr(info, content)
    return template_suffix, out.getvalue()


def _rows(sheet):
    """(row number, values of the user's columns or None) for every ready row."""
    for row in range(2, sheet.last_row + 1):
        index = row - 2
        yield row, sheet.examples[index] if index < len(sheet.examples) else None


# ---------------------------------------------------------------------------------------------
# .xlsx


def write_xlsx(sheets):
    from openpyxl import Workbook
    from openpyxl.styles import Alignment, Font
    from openpyxl.utils import get_column_letter, quote_sheetname
    from openpyxl.utils.indexed_list import IndexedList
    from openpyxl.workbook.properties import CalcProperties
    from openpyxl.workbook.defined_name import DefinedName

    wb = Workbook()
    wb.remove(wb.active)
    wb.properties.creator = "make_workbooks.py"
    wb.properties.title = "ITF codes"
    wb.properties.created = FIXED_DATE
    wb.properties.modified = FIXED_DATE
    # The file holds formulas without results: Excel computes them all when it opens it.
    wb.calculation = CalcProperties(fullCalcOnLoad=True)

    # The default font, first in the font table, sets the unit of the column widths. Calibri
    # would be replaced by a wider font where it is missing, widening every column.
    wb._fonts = IndexedList([Font(name=TEXT_FONT, size=TEXT_SIZE)])
    text_font = Font(name=TEXT_FONT, size=DATA_SIZE)
    header_font = Font(name=TEXT_FONT, size=DATA_SIZE, bold=True)
    for sheet in sheets:
        ws = wb.create_sheet(sheet.name)
        code_font = Font(name=sheet.font, size=sheet.size_pt)
        for index, column in enumerate(sheet.columns, start=1):
            letter = get_column_letter(index)
            # Excel's column width is in digits of the default font, 7 pixels at 96 dpi.
            width_pixels = column.width_cm / 2.54 * 96
            ws.column_dimensions[letter].width = round(width_pixels / DIGIT_PIXELS, 2)
            if column.formula is None:
                # Typed and pasted digits stay text: leading zeros kept, no 1.23E+13.
                ws.column_dimensions[letter].number_format = "@"
            header = ws.cell(row=1, column=index, value=column.header)
            header.font = header_font
            header.alignment = Alignment(horizontal="center", vertical="center", wrap_text=True)
        alignments = [Alignment(horizontal="center" if c.code or c.centred else "left",
                                vertical="center", wrap_text=c.wrap) for c in sheet.columns]
        for row, values in _rows(sheet):
            ws.row_dimensions[row].height = sheet.row_height_pt  # written as customHeight
            user_values = iter(values or ())
            for index, column in enumerate(sheet.columns, start=1):
                if column.formula is None:
                    value = next(user_values, None) or None
                    cell = ws.cell(row=row, column=index, value=value)
                    cell.number_format = "@"
                else:
                    cell = ws.cell(row=row, column=index,
                                   value=F.for_xlsx(column.formula(row)))
                cell.font = code_font if column.code else text_font
                cell.alignment = alignments[index - 1]
        ws.freeze_panes = "A2"
        ws.page_setup.paperSize = ws.PAPERSIZE_A4
        ws.page_setup.orientation = "landscape" if sheet.landscape else "portrait"
        # Never scaled to fit: that would shrink the module of every barcode.
        ws.page_setup.scale = 100
        ws.print_options.horizontalCentered = True
        margin = MARGIN_CM / 2.54
        ws.page_margins.left = ws.page_margins.right = SIDE_MARGIN_CM / 2.54
        ws.page_margins.top = ws.page_margins.bottom = margin
        ws.page_margins.header = ws.page_margins.footer = margin / 2
    for index, sheet in enumerate(sheets):
        name = quote_sheetname(sheet.name)
        # The header row on every page (openpyxl's print_title_rows leaves out the $ signs).
        wb.defined_names.append(DefinedName(name="_xlnm.Print_Titles", localSheetId=index,
                                            attr_text="%s!$1:$1" % name))
        wb.defined_names.append(DefinedName(name="_xlnm.Print_Area", localSheetId=index,
                                            attr_text=print_area_formula(sheet, name)))
    out = io.BytesIO()
    wb.save(out)
    return normalized_zip(out.getvalue(), stored=())


# ---------------------------------------------------------------------------------------------
# .ods


def write_ods(sheets):
    from odf.number import TextContent, TextStyle
    from odf.opendocument import OpenDocumentSpreadsheet
    from odf.style import (FontFace, MasterPage, PageLayout, PageLayoutProperties,
                           ParagraphProperties, Style, TableCellProperties,
                           TableColumnProperties, TableProperties, TableRowProperties,
                           TextProperties)
    from odf.table import Table, TableCell, TableColumn, TableHeaderRows, TableRow
    from odf.text import P

    doc = OpenDocumentSpreadsheet()
    doc.meta.childNodes = [n for n in doc.meta.childNodes
                           if getattr(n, "qname", None) and n.qname[1] != "generator"]

    fonts = {TEXT_FONT} | {sheet.font for sheet in sheets}
    for family in sorted(fonts):
        doc.fontfacedecls.addElement(FontFace(name=family, fontfamily="'%s'" % family))

    text_data = TextStyle(name="N_text")
    text_data.addElement(TextContent())
    doc.styles.addElement(text_data)

    masters = {}
    for landscape in (False, True):
        name = "A4landscape" if landscape else "A4"
        width, height = PAGE_WIDTH_CM, PAGE_HEIGHT_CM
        if landscape:
            width, height = height, width
        layout = PageLayout(name=name)
        layout.addElement(PageLayoutProperties(
            pagewidth="%gcm" % width, pageheight="%gcm" % height,
            printorientation="landscape" if landscape else "portrait",
            margintop="%gcm" % MARGIN_CM, marginbottom="%gcm" % MARGIN_CM,
            marginleft="%gcm" % SIDE_MARGIN_CM, marginright="%gcm" % SIDE_MARGIN_CM,
            tablecentering="horizontal", printpageorder="ttb"))
        doc.automaticstyles.addElement(layout)
        master = MasterPage(name=name, pagelayoutname=layout)
        doc.masterstyles.addElement(master)
        table_style = Style(name="ta_" + name, family="table", masterpagename=master)
        table_style.addElement(TableProperties(display="true"))
        doc.automaticstyles.addElement(table_style)
        masters[landscape] = table_style

    def cell_style(name, font, size, bold=False, align="start", wrap=False, data=None):
        style = Style(name=name, family="table-cell")
        if data is not None:
            style.setAttribute("datastylename", data)
        style.addElement(TableCellProperties(verticalalign="middle",
                                             wrapoption="wrap" if wrap else "no-wrap"))
        style.addElement(ParagraphProperties(textalign=align))
        style.addElement(TextProperties(fontname=font, fontsize="%gpt" % size,
                                        fontweight="bold" if bold else "normal"))
        doc.automaticstyles.addElement(style)
        return style

    header_style = cell_style("ce_header", TEXT_FONT, DATA_SIZE, bold=True, align="center",
                              wrap=True)
    digits_style = cell_style("ce_digits", TEXT_FONT, DATA_SIZE, data=text_data)
    centred_digits_style = cell_style("ce_digits_centred", TEXT_FONT, DATA_SIZE, align="center",
                                      data=text_data)
    text_style = cell_style("ce_text", TEXT_FONT, DATA_SIZE)
    wrapped_style = cell_style("ce_wrapped", TEXT_FONT, DATA_SIZE, wrap=True)

    for sheet_index, sheet in enumerate(sheets):
        code_style = cell_style("ce_code%d" % sheet_index, sheet.font, sheet.size_pt,
                                align="center")
        row_style = Style(name="ro%d" % sheet_index, family="table-row")
        row_style.addElement(TableRowProperties(rowheight="%gpt" % sheet.row_height_pt,
                                                useoptimalrowheight="false"))
        doc.automaticstyles.addElement(row_style)

        # Not printed until a print range is defined on it: Calc prints every sheet that has
        # no print range whole, so the ready rows of the other sheet would print as pages of
        # nothing after the user defined one here (when no sheet has one, Calc prints all).
        table = Table(name=sheet.name, stylename=masters[sheet.landscape], print="false")
        styles = []
        for index, column in enumerate(sheet.columns):
            col_style = Style(name="co%d_%d" % (sheet_index, index), family="table-column")
            col_style.addElement(TableColumnProperties(columnwidth="%gcm" % column.width_cm))
            doc.automaticstyles.addElement(col_style)
            if column.formula is None:
                style = centred_digits_style if column.centred else digits_style
            elif column.code:
                style = code_style
            elif column.wrap:
                style = wrapped_style
            else:
                style = text_style
            styles.append(style)
            table.addElement(TableColumn(stylename=col_style, defaultcellstylename=style))

        headers = TableHeaderRows()
        header_row = TableRow()
        for column in sheet.columns:
            cell = TableCell(stylename=header_style, valuetype="string")
            cell.addElement(P(text=column.header))
            header_row.addElement(cell)
        headers.addElement(header_row)
        table.addElement(headers)

        for row, values in _rows(sheet):
            tr = TableRow(stylename=row_style)
            user_values = iter(values or ())
            for column, style in zip(sheet.columns, styles):
                if column.formula is None:
                    value = next(user_values, "")
                    if value:
                        cell = TableCell(stylename=style, valuetype="string", stringvalue=value)
                        cell.addElement(P(text=value))
                    else:
                        cell = TableCell(stylename=style)
                else:
                    cell = TableCell(stylename=style, formula=F.for_ods(column.formula(row)))
                tr.addElement(cell)
            table.addElement(tr)
        doc.spreadsheet.addElement(table)

    out = io.BytesIO()
    doc.write(out)
    return normalized_zip(out.getvalue())


def formulas_for_typing(row=2, source_dir=ROOT):
    """(title, formula) of every formula of a row, as typed into a cell."""
    codes = load_codes(source_dir)
    sheets = {
        "ITF-14": [("GTIN-14 (C%d)", lambda r: F.gtin14("A%d" % r, "B%d" % r, "E%d" % r)),
                   ("code string (D%d)", lambda r: F.itf14_code(codes, "C%d" % r)),
                   ("remark (E%d)", lambda r: F.gtin_remark("A%d" % r, "B%d" % r))],
        "ITF": [("code string (B%d)", lambda r: F.general_code(codes, "A%d" % r, "C%d" % r)),
                ("remark (C%d)", lambda r: F.general_remark("A%d" % r))],
    }
    return [("%s %s" % (sheet, title % row), F.for_typing(formula(row)))
            for sheet, items in sheets.items() for title, formula in items]


def write_all(out_dir, files):
    """Writes {name: bytes} into out_dir: every file to a temporary name first, then renamed, so
    that a failure leaves the files that were there."""
    written = []
    try:
        out_dir.mkdir(parents=True, exist_ok=True)
        for name in files:
            if (out_dir / name).is_dir():  # the one thing that would stop a rename
                raise InputError("%s is a folder" % (out_dir / name))
        for name, data in files.items():
            temporary = out_dir / (".%s.tmp" % name)
            temporary.write_bytes(data)
            written.append((temporary, out_dir / name))
        for temporary, final in written:
            os.replace(temporary, final)
    except OSError as e:
        for temporary, _ in written:
            temporary.unlink(missing_ok=True)
        raise InputError("cannot write into %s: %s" % (out_dir, e.strerror or e)) from None


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", type=Path, default=DEFAULT_OUT_DIR)
    parser.add_argument("--fonts-dir", type=Path, default=DEFAULT_FONTS_DIR,
                        help="where the Barlab .ttf files are (picks the families)")
    parser.add_argument("--source-dir", type=Path, default=ROOT,
                        help="the source tree whose encoder gives the codes (default: this one)")
    parser.add_argument("--print-formulas", action="store_true",
                        help="print the formulas of row 2, as typed into a cell, and stop")
    args = parser.parse_args(argv)
    try:
        if args.print_formulas:
            for title, formula in formulas_for_typing(source_dir=args.source_dir):
                print("%s\n%s\n" % (title, formula))
            return 0
        sheets = build_sheets(args.fonts_dir, args.source_dir)
        files = {BASE_NAME + ".xlsx": write_xlsx(sheets), BASE_NAME + ".ods": write_ods(sheets)}
        for name, data in list(files.items()):
            suffix, template = as_template(data, Path(name).suffix)
            files[BASE_NAME + suffix] = template
        write_all(args.out_dir, files)
    except InputError as e:
        print("make_workbooks.py: %s" % e, file=sys.stderr)
        return 1
    for name in files:
        print("wrote %s (%s)" % (args.out_dir / name, ", ".join(
            "%s: %s %g pt" % (s.name, s.font, s.size_pt) for s in sheets)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
