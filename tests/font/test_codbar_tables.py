"""scripts/codbar_tables.py reads the tables as the compiler sees them: a constant in a comment
changes nothing, any valid spelling of a constant is read, and codes the output charsets cannot
carry or headers that do not compile are refused with one line."""

import shutil
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "scripts"))
import codbar_tables  # noqa: E402


def edited_tree(tmp, edits):
    """A copy of the sources the tables are built from, with (file, old, new) edits applied."""
    for relative in codbar_tables.SOURCES:
        (Path(tmp) / relative).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(ROOT / relative, Path(tmp) / relative)
    for relative, old, new in edits:
        path = Path(tmp) / relative
        text = path.read_text(encoding="utf-8")
        if text.count(old) != 1:
            raise AssertionError("the fixture no longer matches %s: %r" % (relative, old))
        path.write_text(text.replace(old, new), encoding="utf-8")
    return Path(tmp)


ELEMENTS = "core/encoder/itf_elements.h"
ENCODER = "core/encoder/itf_encoder.h"
QUIET = "inline constexpr int kQuietZoneModules = 10;"


class Tables(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.real = codbar_tables.load()

    def load(self, *edits):
        with tempfile.TemporaryDirectory() as tmp:
            return codbar_tables.load(edited_tree(tmp, edits))

    def test_the_real_tables(self):
        t = self.real
        self.assertEqual(t["digits"][0], [t["narrow"], t["narrow"], t["wide"], t["wide"], t["narrow"]])
        self.assertEqual(len(t["digits"]), 10)
        self.assertEqual(t["pair_modules"], 18)
        self.assertEqual(codbar_tables.pair_code_ranges(t), [(0, 93, 33), (94, 99, 101)])
        self.assertEqual(t["version"]["text"], "2.00")

    def test_what_the_compiler_sees_is_read_not_the_text(self):
        cases = [
            ("a constant in a comment changes nothing",
             (ELEMENTS, QUIET, "// was: kQuietZoneModules = 12;\n" + QUIET), 10),
            ("a constant in a block comment changes nothing",
             (ELEMENTS, QUIET, "/* kQuietZoneModules = 14; */ " + QUIET), 10),
            ("brace initialisation is read",
             (ELEMENTS, QUIET, "inline constexpr int kQuietZoneModules{12};"), 12),
            ("a computed value is read",
             (ELEMENTS, QUIET, "inline constexpr int kQuietZoneModules = 2 * 6 + 1;"), 13),
        ]
        for what, edit, quiet in cases:
            with self.subTest(what):
                tables = self.load(edit)
                self.assertEqual(tables["quiet_zone_modules"], quiet)
                self.assertEqual({k: v for k, v in tables.items() if k != "quiet_zone_modules"},
                                 {k: v for k, v in self.real.items() if k != "quiet_zone_modules"})

    def test_refuses_what_it_cannot_use(self):
        cases = [
            ("pair codes in 128-160", (ENCODER, "pairValue + 101", "pairValue + 40"),
             "itf::PairCode(94) is 134 (U+0086)"),
            ("a pair on the no-break space", (ENCODER, "pairValue + 101", "pairValue + 66"),
             "itf::PairCode(94) is 160 (U+00A0)"),
            ("a start code of U+00A0", (ENCODER, "kStartCode = 201", "kStartCode = 160"),
             "itf::kStartCode is 160 (U+00A0)"),
            ("a stop code of DEL", (ENCODER, "kStopCode = 202", "kStopCode = 127"),
             "itf::kStopCode is 127 (U+007F)"),
            ("a stop code that a pair uses", (ENCODER, "kStopCode = 202", "kStopCode = 33"),
             "also the code of pair 00"),
            ("pairs that collide", (ENCODER, "pairValue + 101", "pairValue + 0"),
             "two pair values the same character code"),
            ("a header that does not compile", (ELEMENTS, QUIET, "inline constexpr int kQuietZoneModules = ;"),
             "does not compile"),
        ]
        for what, edit, words in cases:
            with self.subTest(what):
                with self.assertRaises(codbar_tables.TablesError) as raised:
                    self.load(edit)
                message = str(raised.exception)
                self.assertIn(words, message)
                self.assertNotIn("\n", message)


if __name__ == "__main__":
    unittest.main()
