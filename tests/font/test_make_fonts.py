"""font/make_fonts.py refuses element tables it cannot draw, with a message that names the fault,
and writes no font then; the real table builds all four families."""

import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "font" / "make_fonts.py"
ELEMENTS = (ROOT / "encoder" / "itf_elements.h").read_text(encoding="utf-8")
ENCODER = (ROOT / "encoder" / "itf_encoder.h").read_text(encoding="utf-8")
FILES = ["BarlabITF.ttf", "BarlabITFText.ttf", "BarlabITF14.ttf", "BarlabITF14Text.ttf"]


def edited(pattern, replacement):
    text, count = re.subn(pattern, replacement, ELEMENTS, count=1, flags=re.MULTILINE)
    assert count == 1, "the fixture no longer matches the header: %s" % pattern
    return text


# (what is wrong, edited header, words the message must hold)
BAD_TABLES = [
    ("wide element too wide", edited(r"W = 3", "W = 5"), "2 to 3 times"),
    ("narrow element of zero modules", edited(r"N = 1", "N = 0"), "at least one module"),
    ("digit with three wide elements", edited(r"^(\s*)\{N, N, W, W, N\},  // 0$", r"\1{N, W, W, W, N},  // 0"),
     "digit 0"),
    ("digit row missing", edited(r"^\s*\{N, N, N, W, W\},  // 7\n", ""), "ten digit rows"),
    ("two digits alike", edited(r"^(\s*)\{W, N, N, N, W\},  // 1$", r"\1{N, N, W, W, N},  // 1"), "same elements"),
    ("unknown element name", edited(r"^(\s*)\{N, W, N, W, N\},  // 9$", r"\1{N, X, N, W, N},  // 9"), "N and W"),
    ("stop pattern of four elements", edited(r"kStopElements\[\] = \{W, N, N\}", "kStopElements[] = {W, N, N, N}"),
     "kStopElements"),
    ("quiet zone too narrow", edited(r"kQuietZoneModules = 10;", "kQuietZoneModules = 4;"), "kQuietZoneModules"),
    ("no bearer", edited(r"kBearerModules = 5;", "kBearerModules = 0;"), "kBearerModules"),
    ("text too tall for a pair", edited(r"kTextDigitModules = 10;", "kTextDigitModules = 13;"),
     "kTextDigitModules"),
    ("text that leaves no room for bars", edited(r"kTextClearanceModules = 3;", "kTextClearanceModules = 12;"),
     "bars"),
    ("bar height missing", edited(r"inline constexpr int kItf14BarModules = 64;\n", ""), "kItf14BarModules"),
]


def run(header_text, out_dir, encoder_text=ENCODER):
    header = Path(out_dir) / "itf_elements.h"
    header.write_text(header_text, encoding="utf-8")
    encoder = Path(out_dir) / "itf_encoder.h"
    encoder.write_text(encoder_text, encoding="utf-8")
    return subprocess.run([sys.executable, str(GENERATOR), "--elements", str(header),
                           "--encoder", str(encoder), "--out-dir", str(Path(out_dir) / "fonts")],
                          capture_output=True, text=True, timeout=120)


class MakeFonts(unittest.TestCase):
    def test_refuses_tables_it_cannot_draw(self):
        for what, header, words in BAD_TABLES:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                result = run(header, tmp)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("cannot draw the fonts", result.stderr)
                self.assertIn(words, result.stderr)
                self.assertNotIn("Traceback", result.stderr)
                self.assertFalse((Path(tmp) / "fonts").exists(), "a font was written")

    def test_refuses_pair_codes_it_cannot_read_or_map(self):
        cases = [
            ("mapping rewritten", ENCODER.replace("pairValue < 94 ?", "94 > pairValue ?"),
             "itf::PairCode"),
            ("pairs that collide", ENCODER.replace("pairValue + 101", "pairValue + 0"),
             "100 different codes"),
            ("a pair on the start code", ENCODER.replace("pairValue + 101", "pairValue + 107"),
             "start_code 201"),
        ]
        for what, encoder, words in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as tmp:
                self.assertNotEqual(encoder, ENCODER, "the fixture no longer matches the header")
                result = run(ELEMENTS, tmp, encoder)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn(words, result.stderr)
                self.assertFalse((Path(tmp) / "fonts").exists(), "a font was written")

    def test_an_unwritable_output_folder_is_reported(self):
        with tempfile.TemporaryDirectory() as tmp:
            (Path(tmp) / "fonts").write_text("a file where the folder should be")
            result = run(ELEMENTS, tmp)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertIn("cannot write the fonts", result.stderr)
            self.assertNotIn("Traceback", result.stderr)

    def test_the_real_table_builds_all_four_families(self):
        with tempfile.TemporaryDirectory() as tmp:
            result = run(ELEMENTS, tmp)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertEqual(sorted(p.name for p in (Path(tmp) / "fonts").iterdir()), sorted(FILES))


if __name__ == "__main__":
    unittest.main()
