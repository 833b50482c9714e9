#!/usr/bin/python3
"""What a mail merge reads from the workbooks: copies of the shipped .xlsx and .ods with a few
rows filled among the 500 ready ones, opened by LibreOffice's spreadsheet database driver (the
one Writer's mail merge uses) from a Basic macro in a private profile:

- the filter of docs/spreadsheets.md, `Code ITF-14` like `É*` (`Code ITF` on the ITF sheet),
  keeps exactly the rows that have a code string, so that 500 ready rows do not become 500 labels;
- `not null`, which the page warns against, keeps the empty ready rows too (the driver reads an
  empty code string as a text): if that ever changes, the page must change with it.

    test_mail_merge.py --work-dir DIR
"""

import argparse
import shutil
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import workbook_tools as W  # noqa: E402

ROWS = {
    "ITF-14": [("4006381333931", ""), ("4006381333931", "1"), ("07612345678900", ""),
               ("12345670", "3"), ("4006381333932", ""),  # wrong check digit: no label
               (4006381333931, ""),  # a number: no label
               ("", ""), ("036000291452", "")],
    "ITF": [("12345670",), ("123",), ("0123456789",), (12,), ("99",)],
}
# Sheet: (the code string's column, the column the test lists, its index in the CSV rows).
COLUMNS = {"ITF-14": ("Code ITF-14", "GTIN-14", 2), "ITF": ("Code ITF", "Chiffres / Digits", 0)}

MACRO = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE script:module PUBLIC "-//OpenOffice.org//DTD OfficeDocument 1.0//EN" "module.dtd">
<script:module xmlns:script="http://openoffice.org/2000/script" script:name="Module1" script:language="StarBasic">
Sub Main
  Dim out As Integer, manager As Object, conn As Object, rs As Object
  out = FreeFile
  Open "%(result)s" For Output As #out
  On Error GoTo Failed
  manager = createUnoService("com.sun.star.sdbc.DriverManager")
%(queries)s
  Close #out
  Exit Sub
Failed:
  Print #out, "error: " &amp; Error$
  Close #out
End Sub
</script:module>
"""
QUERY = """  conn = manager.getConnection("sdbc:calc:%(url)s")
  rs = conn.createStatement().executeQuery("SELECT ""%(listed)s"" FROM ""%(table)s"" WHERE %(where)s")
  Print #out, "%(label)s"
  Do While rs.next()
    Print #out, "row " &amp; rs.getString(1)
  Loop
  conn.close()
"""
# Every code string begins with the start character; Basic's Chr keeps the file ASCII.
FILTERS = {"like": """""%s"" LIKE '" & Chr(%d) & "%%'""",
           "not null": """""%s"" IS NOT NULL"""}


def queries(copies, start):
    parts = []
    for workbook in copies:
        for table, (code, listed, _) in COLUMNS.items():
            for name, where in FILTERS.items():
                where = where % ((code, start) if name == "like" else (code,))
                parts.append(QUERY % {"url": workbook.resolve().as_uri(), "table": table,
                                      "listed": listed, "where": where.replace("&", "&amp;")
                                      .replace("<", "&lt;").replace(">", "&gt;"),
                                      "label": "%s|%s|%s" % (workbook.name, table, name)})
    return "".join(parts)


def run_macro(work_dir, copies, start):
    """{(file name, sheet, filter): [listed values]} as the database driver returns them."""
    home = work_dir / "home"
    profile = home / "profile"
    shutil.rmtree(home, ignore_errors=True)
    env = dict(W.Office(work_dir).env)  # the private HOME and locale of the other tests
    base = ["soffice", "-env:UserInstallation=" + profile.as_uri(), "--headless", "--norestore",
            "--nolockcheck"]
    # A first start makes the profile, with its empty Basic library Standard.
    subprocess.run(base + ["--terminate_after_init"], env=env, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=300)
    module = profile / "user" / "basic" / "Standard" / "Module1.xba"
    if not module.is_file():
        raise RuntimeError("LibreOffice made no Basic library in %s" % profile)
    result = work_dir / "mail-merge-rows.txt"
    result.unlink(missing_ok=True)
    module.write_text(MACRO % {"result": result, "queries": queries(copies, start)},
                      encoding="utf-8")
    subprocess.run(base + ["vnd.sun.star.script:Standard.Module1.Main?language=Basic&location="
                           "application"], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                   timeout=300)
    if not result.is_file():
        raise RuntimeError("the macro wrote nothing (no database driver? "
                           "Debian's libreoffice-base-drivers)")
    found, key = {}, None
    for line in result.read_text(encoding="utf-8", errors="replace").splitlines():
        if line.startswith("error: "):
            raise RuntimeError("the macro failed: %s" % line)
        if line.startswith("row "):
            found[key].append(line[4:])
        else:
            key = tuple(line.split("|"))
            found[key] = []
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work-dir", required=True, type=Path)
    args = parser.parse_args()
    args.work_dir.mkdir(parents=True, exist_ok=True)
    copies = []
    for shipped in (W.SHIPPED_XLSX, W.SHIPPED_ODS):
        target = args.work_dir / ("merge-%s%s" % (shipped.suffix[1:], shipped.suffix))
        W.fill(shipped, target, ROWS)
        copies.append(target)
    # What the sheets show, from the same copies.
    tables = W.Office(args.work_dir / "csv-profile").to_csv(copies, args.work_dir / "csv")
    found = run_macro(args.work_dir, copies, W.load_start_code())

    failed = False
    for workbook in copies:
        for sheet, (code, listed, index) in COLUMNS.items():
            rows = tables[workbook][sheet]
            code_index = W.USER_COLUMNS[sheet] + (1 if sheet == "ITF-14" else 0)
            labels = [row[index] for row in rows if row[code_index]]
            like = found.get((workbook.name, sheet, "like"))
            not_null = found.get((workbook.name, sheet, "not null"))
            print("%s %s: %d ready rows, %d with a code string; the filter keeps %s, not null %s"
                  % (workbook.name, sheet, len(rows), len(labels),
                     None if like is None else len(like),
                     None if not_null is None else len(not_null)))
            if like != labels:
                print("FAIL %s %s: the filter keeps %r, not the rows with a code string %r"
                      % (workbook.name, sheet, like, labels))
                failed = True
            if not_null is None or len(not_null) != len(rows):
                print("FAIL %s %s: `not null` no longer keeps the empty rows: see the mail merge"
                      " steps of docs/spreadsheets.md" % (workbook.name, sheet))
                failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
