#!/usr/bin/python3
"""make_workbooks.py: the font family follows the .ttf files that exist; the codes are those the
compiler sees in the encoder (a constant in a comment changes nothing); a font, source tree or
output folder it cannot use stops it with one message and leaves the files that were there; and
docs/spreadsheets.md shows the formulas the workbooks hold."""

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
import codbar_tables  # noqa: E402  (itf_formulas put scripts/ on the path)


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


def font_without(code):
    """BarlabITF.ttf without the character `code`."""
    from fontTools.ttLib import TTFont

    font = TTFont(ROOT / "resources" / "BarlabITF.ttf")
    for table in font["cmap"].tables:
        table.cmap.pop(code, None)
    out = __import__("io").BytesIO()
    font.save(out)
    return out.getvalue()


class Refusals(unittest.TestCase):
    """Each input the generator cannot use: exit status 1, one line naming it, no traceback, and
    the workbooks already in the output folder untouched, no temporary file left."""

    def run_case(self, fonts, prepare_out=None, out_name="out"):
        tmp = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, tmp)
        (tmp / "fonts").mkdir()
        for name, data in fonts.items():
            (tmp / "fonts" / name).write_bytes(data)
        out = tmp / out_name
        if prepare_out:
            prepare_out(tmp)
        before = {p: p.read_bytes() for p in tmp.rglob("itf-codes.*") if p.is_file()}
        run = subprocess.run([sys.executable, str(GENERATOR), "--out-dir", str(out),
                              "--fonts-dir", str(tmp / "fonts")], capture_output=True, text=True)
        after = {p: p.read_bytes() for p in tmp.rglob("itf-codes.*") if p.is_file()}
        leftovers = [p.name for p in tmp.rglob(".*.tmp")]
        return run, before, after, leftovers

    def test_refused_inputs(self):
        good = (ROOT / "resources" / "BarlabITF.ttf").read_bytes()

        def old_workbooks(tmp):
            (tmp / "out").mkdir()
            (tmp / "out" / "itf-codes.xlsx").write_bytes(b"the committed one")
            (tmp / "out" / "itf-codes.ods").write_bytes(b"the committed one")

        def ods_is_a_folder(tmp):
            old_workbooks(tmp)
            (tmp / "out" / "itf-codes.ods").unlink()
            (tmp / "out" / "itf-codes.ods").mkdir()

        def out_is_a_file(tmp):
            (tmp / "file").write_bytes(b"")

        cases = [
            ("a damaged font", {"BarlabITF.ttf": good, "BarlabITF14Text.ttf": b"not a font"},
             old_workbooks, "out", "BarlabITF14Text.ttf: not a font"),
            ("a font without the start code", {"BarlabITF.ttf": font_without(201)},
             old_workbooks, "out", "no character U+00C9"),
            ("a font without pair 00", {"BarlabITF.ttf": font_without(33)},
             old_workbooks, "out", "no character U+0021"),
            ("an output name that is a folder", {"BarlabITF.ttf": good}, ods_is_a_folder,
             "out", "itf-codes.ods is a folder"),
            ("an output folder under a file", {"BarlabITF.ttf": good}, out_is_a_file,
             "file/out", "cannot write into"),
        ]
        for label, fonts, prepare, out_name, message in cases:
            with self.subTest(label):
                run, before, after, leftovers = self.run_case(fonts, prepare, out_name)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertEqual(run.stdout, "")
                self.assertNotIn("Traceback", run.stderr)
                self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
                self.assertIn(message, run.stderr)
                self.assertEqual(before, after)
                self.assertEqual(leftovers, [])


START = 'inline constexpr unsigned char kStartCode = 201;  // "\u00c9"'
ENCODER = Path("core") / "encoder" / "itf_encoder.h"


source_tree = codbar_tables.copy_sources


class CompiledCodes(unittest.TestCase):
    """The codes come from what the compiler sees in the encoder, not from the header's text."""

    def setUp(self):
        self.tmp = Path(tempfile.mkdtemp())
        self.addCleanup(shutil.rmtree, self.tmp)

    def generate(self, tree):
        out = tree.parent / "out"
        run = subprocess.run([sys.executable, str(GENERATOR), "--source-dir", str(tree),
                              "--out-dir", str(out)], capture_output=True, text=True, timeout=300)
        return run, out

    def test_reads_the_codes(self):
        codes = F.load_codes()
        self.assertEqual((codes.start, codes.stop), (201, 202))
        self.assertEqual(codes.pair_ranges, ((0, 93, 33), (94, 99, 101)))

    def test_a_constant_in_a_comment_changes_nothing(self):
        cases = {
            "a line comment": [(ENCODER, START, "// was: kStartCode = 199;\n" + START)],
            "a block comment": [(ENCODER, START, "/* kStopCode = 203; */\n" + START)],
            "braces": [(ENCODER, START, "inline constexpr unsigned char kStartCode{201};")],
        }
        for label, edits in cases.items():
            with self.subTest(label):
                run, out = self.generate(source_tree(self.tmp / label.replace(" ", "-"), edits))
                self.assertEqual(run.returncode, 0, run.stderr)
                for name in ("itf-codes.xlsx", "itf-codes.ods"):
                    self.assertEqual((out / name).read_bytes(),
                                     (ROOT / "spreadsheet" / name).read_bytes(), name)

    def test_a_changed_code_reaches_the_formulas(self):
        tree = source_tree(self.tmp / "changed", [(ENCODER, "pairValue < 94 ? pairValue + 33",
                                                   "pairValue < 90 ? pairValue + 33")])
        self.assertEqual(F.load_codes(tree).pair_ranges, ((0, 89, 33), (90, 99, 101)))
        self.assertIn("<90,33,101)", F.itf14_code(F.load_codes(tree), "C2"))

    def test_a_tree_that_does_not_compile_is_refused(self):
        tree = source_tree(self.tmp / "broken", [(ENCODER, START, "kStartCode = ;")])
        (tree.parent / "out").mkdir()
        (tree.parent / "out" / "itf-codes.xlsx").write_bytes(b"the committed one")
        run, out = self.generate(tree)
        self.assertEqual(run.returncode, 1)
        self.assertNotIn("Traceback", run.stderr)
        self.assertEqual(len(run.stderr.splitlines()), 1, run.stderr)
        self.assertIn("does not compile", run.stderr)
        self.assertEqual(sorted(p.name for p in out.iterdir()), ["itf-codes.xlsx"])
        self.assertEqual((out / "itf-codes.xlsx").read_bytes(), b"the committed one")


class Manual(unittest.TestCase):
    def test_manual_shows_the_formulas_of_the_workbook(self):
        import make_workbooks
        lines = (ROOT / "docs" / "spreadsheets.md").read_text(encoding="utf-8").splitlines()
        for title, formula in make_workbooks.formulas_for_typing():
            with self.subTest(title):
                self.assertTrue(formula in lines,
                                "docs/spreadsheets.md lacks the formula of the %s" % title)


class Formats(unittest.TestCase):
    def test_strings_are_left_alone(self):
        formula = 'IF(A2="","a, b",MID(A2,1,2))'
        self.assertEqual(F.for_ods(formula), 'of:=IF([.A2]="";"a, b";MID([.A2];1;2))')
        self.assertEqual(F.for_xlsx('UNICHAR(1)&"UNICHAR("'), '=_xlfn.UNICHAR(1)&"UNICHAR("')


if __name__ == "__main__":
    unittest.main(verbosity=2)
