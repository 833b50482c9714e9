#!/usr/bin/python3
"""docs/vba-calc.png: the VBA module's functions in a LibreOffice Calc sheet (headless, the
module loaded with Option VBASupport 1 as tests/vba does), GTINs in, GTIN-14s and ITF-14 code
strings out, the codes in the Barlab ITF-14 Text font, exported as a picture of the sheet.

Usage: make_vba_picture.py [OUT]
"""

import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path
from xml.sax.saxutils import escape

ROOT = Path(__file__).resolve().parent.parent
sys.dont_write_bytecode = True
sys.path.insert(0, str(ROOT / "tests" / "vba"))
import test_vba_module as T  # noqa: E402

MACRO = r'''Option VBASupport 1
Sub Main
    Dim doc As Object, sheet As Object, rows As Variant, r As Long, args(0) As New com.sun.star.beans.PropertyValue
    Set doc = StarDesktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, Array())
    Set sheet = doc.Sheets.getByIndex(0)
    rows = Array(Array("GTIN", "Indicator", "GTIN-14", "ITF-14 code", "ITFError"), _
                 Array("4006381333931", "1", "=GTIN14(A2;B2)", "=ITF14Code(A2;B2)", "=ITFError(A2;""gtin"";B2)"), _
                 Array("96385074", "", "=GTIN14(A3)", "=ITF14Code(A3)", "=ITFError(A3;""gtin"")"), _
                 Array("4006381333932", "", "=GTIN14(A4)", "=ITF14Code(A4)", "=ITFError(A4;""gtin"")"), _
                 Array("12345678901a3", "", "=GTIN14(A5)", "=ITF14Code(A5)", "=ITFError(A5;""gtin"")"))
    For r = 0 To 4
        For c = 0 To 4
            If Left(rows(r)(c), 1) = "=" Then
                sheet.getCellByPosition(c, r).setFormula(rows(r)(c))
            Else
                sheet.getCellByPosition(c, r).setString(rows(r)(c))
            End If
        Next c
    Next r
    doc.calculateAll()
    sheet.getCellRangeByName("D2:D5").CharFontName = "Barlab ITF-14 Text"
    sheet.getCellRangeByName("D2:D5").CharHeight = 14
    sheet.getCellRangeByName("A1:E1").CharWeight = 150
    sheet.Columns.getByIndex(0).Width = 3400
    sheet.Columns.getByIndex(1).Width = 1900
    sheet.Columns.getByIndex(2).Width = 3400
    sheet.Columns.getByIndex(3).Width = 5200
    sheet.Columns.getByIndex(4).Width = 9000
    sheet.Rows.Height = 1300
    args(0).Name = "FilterName"
    args(0).Value = "calc_png_Export"
    doc.storeToURL("%(output)s", args())
    doc.close(True)
End Sub
'''


def main(argv):
    out = Path(argv[0]) if argv else ROOT / "docs" / "vba-calc.png"
    work = Path(tempfile.mkdtemp())
    try:
        profile = work / "profile"
        fonts = work / "fonts.conf"
        fonts.write_text('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n'
                         '<fontconfig><include ignore_missing="yes">/etc/fonts/fonts.conf</include>'
                         '<dir>%s</dir><cachedir>%s</cachedir></fontconfig>\n'
                         % (ROOT / "resources", work / "fc-cache"))
        env = dict(os.environ, HOME=str(work / "home"), LC_ALL="C.UTF-8", FONTCONFIG_FILE=str(fonts))
        env.pop("DISPLAY", None)
        office = ["soffice", "-env:UserInstallation=" + profile.as_uri(), "--headless",
                  "--norestore", "--nolockcheck"]
        subprocess.run(office + ["--terminate_after_init"], env=env, capture_output=True, timeout=300)
        standard = profile / "user" / "basic" / "Standard"
        module = T.as_libreoffice_module(T.MODULE.read_bytes())
        (standard / "BarlabITF.xba").write_text(T.XBA % ("BarlabITF", escape(module)), encoding="utf-8")
        (standard / "ITFTest.xba").write_text(
            T.XBA % ("ITFTest", escape(MACRO % {"output": (work / "sheet.png").as_uri()})),
            encoding="utf-8")
        (standard / "script.xlb").write_text(T.XLB, encoding="utf-8")
        subprocess.run(office + ["macro:///Standard.ITFTest.Main"], env=env, capture_output=True,
                       timeout=300)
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
