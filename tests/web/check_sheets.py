"""The label sheets' one table (core/image/label_sheets.json, read by the package, the label
page and itfcode) against Debian's glabels-data templates: every sheet offered has a template,
and its page, label size, first label corner, pitch and counts agree within 0.1 mm; and the
package's sheets are the table's, to the bit."""

import json
import subprocess
import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import glabels  # noqa: E402

PACKAGE_INDEX = sys.argv.pop(1)
SHEETS_JSON = Path(sys.argv.pop(1))
TOLERANCE_MM = 0.1
FIELDS = {"pageWidth": "page_width", "pageHeight": "page_height", "labelWidth": "label_width",
          "labelHeight": "label_height", "left": "left", "top": "top", "pitchX": "pitch_x",
          "pitchY": "pitch_y", "columns": "columns", "rows": "rows"}


def table_sheets():
    """The table's sheets, their lengths in mm as the package and itfcode convert them."""
    table = json.loads(SHEETS_JSON.read_text(encoding="utf-8"))
    per = {"mm": 1, "in": 25.4}
    sheets = []
    for entry in table["sheets"]:
        sheet = {"id": entry["id"], "name": entry["name"], "paper": entry["paper"],
                 **table["papers"][entry["paper"]], "columns": entry["columns"], "rows": entry["rows"]}
        for field in ("left", "top", "labelWidth", "labelHeight", "pitchX", "pitchY"):
            sheet[field] = entry[field] * per[entry["unit"]]
        sheets.append(sheet)
    return sheets


def package_sheets():
    out = subprocess.run(["node", str(Path(__file__).with_name("dump_sheets.mjs")), PACKAGE_INDEX],
                         check=True, capture_output=True, text=True).stdout
    return json.loads(out)


class SheetsAgainstGlabels(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sheets = table_sheets()

    def test_the_package_offers_the_table(self):
        self.assertEqual(package_sheets(), self.sheets)

    def test_a_dozen_sheets_each_with_its_template(self):
        self.assertGreaterEqual(len(self.sheets), 12)
        self.assertEqual({s["id"] for s in self.sheets}, set(glabels.SHEET_TEMPLATES))

    def test_dimensions_agree(self):
        for sheet in self.sheets:
            template = glabels.template(*glabels.SHEET_TEMPLATES[sheet["id"]])
            for ours, theirs in FIELDS.items():
                with self.subTest(sheet=sheet["id"], field=ours):
                    self.assertAlmostEqual(sheet[ours], template[theirs], delta=TOLERANCE_MM)
            with self.subTest(sheet=sheet["id"], field="paper"):
                self.assertEqual(sheet["paper"].replace(" ", "-"), template["paper"])

    def test_every_sheet_holds_an_itf14_label(self):
        # 167 x 91 modules: the ITF-14 with its frame and clear text, at 0.495 mm.
        for sheet in self.sheets:
            with self.subTest(sheet=sheet["id"]):
                self.assertGreaterEqual(sheet["labelWidth"], 167 * 0.495)
                self.assertGreaterEqual(sheet["labelHeight"], 91 * 0.495)


if __name__ == "__main__":
    unittest.main(verbosity=2)
