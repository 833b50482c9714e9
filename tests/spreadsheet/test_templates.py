#!/usr/bin/python3
"""The workbook templates that the packages ship, itf-codes.xltx and itf-codes.ots:

- each holds its workbook's parts byte for byte but for the declared type (the .xltx's
  [Content_Types].xml, the .ots's mimetype and manifest), so that nothing of the workbook
  (formulas, print settings, fonts) is lost in the template;
- LibreOffice opens each as a new, untitled document (no location to save over), while it opens
  the workbook itself as the file it is: saving what the user filled asks where, and never
  writes over the installed template.

    test_templates.py --work-dir DIR
"""

import argparse
import sys
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import workbook_tools as W  # noqa: E402

SPREADSHEET = W.ROOT / "spreadsheet"
# template: (workbook, the parts that declare the type, the type a template declares)
TEMPLATES = {
    "itf-codes.xltx": ("itf-codes.xlsx", {"[Content_Types].xml"},
                       b"application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml"),
    "itf-codes.ots": ("itf-codes.ods", {"mimetype", "META-INF/manifest.xml"},
                      b"application/vnd.oasis.opendocument.spreadsheet-template"),
}


def opened(path):
    """A job: how LibreOffice opens the file, (its location, its title)."""
    def job(desktop):
        document = desktop.loadComponentFromURL(path.resolve().as_uri(), "_blank", 0,
                                                (W._property("Hidden", True),))
        try:
            return document.getLocation(), document.Title
        finally:
            document.close(True)
    return job


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work-dir", required=True, type=Path)
    args = parser.parse_args()
    args.work_dir.mkdir(parents=True, exist_ok=True)
    problems = []
    for template, (workbook, typed, declared) in TEMPLATES.items():
        with zipfile.ZipFile(SPREADSHEET / template) as t, \
                zipfile.ZipFile(SPREADSHEET / workbook) as w:
            if t.namelist() != w.namelist():
                problems.append("%s's parts are not %s's" % (template, workbook))
                continue
            for name in w.namelist():
                if name in typed:
                    if declared not in t.read(name):
                        problems.append("%s's %s does not declare %s" % (template, name,
                                                                         declared.decode()))
                elif t.read(name) != w.read(name):
                    problems.append("%s's %s differs from %s's" % (template, name, workbook))

    office = W.Office(args.work_dir)
    names = list(TEMPLATES) + [w for w, _, _ in TEMPLATES.values()]
    results = office.with_documents([opened(SPREADSHEET / n) for n in names])
    for name, (location, title) in zip(names, results):
        print("%s opens as %r, at %r" % (name, title, location))
        if name in TEMPLATES and location:
            problems.append("%s opens as the file itself (%s), not as a new document"
                            % (name, location))
        if name not in TEMPLATES and not location:
            problems.append("%s opens as a new document: the check cannot tell them apart"
                            % name)
    for problem in problems:
        print("FAIL", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
