#!/usr/bin/python3
"""make_workbooks.py: the font family follows the .ttf files that exist, a missing font or an
encoder header it cannot read stops it with a clear message, and docs/spreadsheets.md shows the formulas
the workbooks hold."""

import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "spreadsheet" / "make_workbooks.py"
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(ROOT / "spreadsheet"))
import itf_formulas as F  # noqa: E402

HEADER = (ROOT / "encoder" / "itf_encoder.h").read_text(encoding="utf-8")


def code_fonts(out_dir):
    """Font names set in the .xlsx styles and the .ods code-cell styles."""
    with zipfile.ZipFile(out_dir / "itf-codes.xlsx") as z:
        styles = z.read("xl/styles.xml").decode()
    with zipfile.ZipFile(out_dir / "itf-codes.ods") as z:
        content = z.read("content.xml").decode()
    return styles, content


class FontChoice(unittest.TestCase):
    def generate(self, files):
        tmp = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, tmp)
        fonts = tmp / "fonts"
        fonts.mkdir()
        for name in files:
            shutil.copy(ROOT / "resources" / "BarlabITF.ttf", fonts / name)
        run = subprocess.run([sys.executable, str(GENERATOR), "--out-dir", str(tmp / "out"),
                              "--fonts-dir", str(fonts)], capture_output=True, text=True)
        return run, tmp / "out"

    def test_families_follow_the_files(self):
        cases = [
            (["BarlabITF.ttf"], {"Barlab ITF"}, {"Barlab ITF-14 Text", "Barlab ITF Text"}),
            (["BarlabITF.ttf", "BarlabITF14Text.ttf"], {"Barlab ITF-14 Text", "Barlab ITF"},
             {"Barlab ITF Text"}),
            (["BarlabITF.ttf", "BarlabITF14Text.ttf", "BarlabITFText.ttf"],
             {"Barlab ITF-14 Text", "Barlab ITF Text"}, set()),
        ]
        for files, present, absent in cases:
            with self.subTest(files=files):
                run, out = self.generate(files)
                self.assertEqual(run.returncode, 0, run.stderr)
                styles, content = code_fonts(out)
                for family in present:
                    self.assertIn('val="%s"' % family, styles)
                    self.assertIn('style:font-name="%s"' % family, content)
                for family in absent:
                    self.assertNotIn('"%s"' % family, styles + content)

    def test_no_font_is_refused(self):
        run, out = self.generate([])
        self.assertNotEqual(run.returncode, 0)
        self.assertIn("BarlabITF.ttf", run.stderr)
        self.assertFalse(out.exists())


class EncoderHeader(unittest.TestCase):
    def test_reads_the_codes(self):
        codes = F.read_codes(HEADER)
        self.assertEqual((codes.start, codes.stop), (201, 202))
        self.assertEqual((codes.gap, codes.low_offset, codes.high_offset), (94, 33, 101))

    def test_unreadable_header_is_refused(self):
        cases = {
            "no start code": HEADER.replace("kStartCode", "kBeginCode"),
            "no stop code": HEADER.replace("kStopCode = 202", "kStopCode = kStartCode + 1"),
            "pair mapping rewritten": HEADER.replace("pairValue < 94 ?", "94 > pairValue ?"),
        }
        for label, text in cases.items():
            with self.subTest(label):
                with self.assertRaises(ValueError) as caught:
                    F.read_codes(text)
                self.assertIn("encoder header", str(caught.exception))


class Manual(unittest.TestCase):
    def test_manual_shows_the_formulas_of_the_workbook(self):
        import make_workbooks
        lines = (ROOT / "docs" / "spreadsheets.md").read_text(encoding="utf-8").splitlines()
        for title, formula in make_workbooks.formulas_for_typing("A2"):
            with self.subTest(title):
                self.assertIn(formula, lines)


class Formats(unittest.TestCase):
    def test_strings_are_left_alone(self):
        formula = 'IF(A2="","a, b",MID(A2,1,2))'
        self.assertEqual(F.for_ods(formula), 'of:=IF([.A2]="";"a, b";MID([.A2];1;2))')
        self.assertEqual(F.for_xlsx('UNICHAR(1)&"UNICHAR("'), '=_xlfn.UNICHAR(1)&"UNICHAR("')


if __name__ == "__main__":
    unittest.main(verbosity=2)
