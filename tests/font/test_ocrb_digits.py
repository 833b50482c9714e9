"""scripts/make_ocrb_digits.py refuses a font it cannot use with one message, no traceback, and
leaves the header it would have written as it was."""

import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "scripts" / "make_ocrb_digits.py"


class OcrbDigits(unittest.TestCase):
    def test_refuses_what_it_cannot_use_and_writes_nothing(self):
        with tempfile.TemporaryDirectory() as tmp:
            out = Path(tmp) / "ocrb_digits.h"
            cases = [
                ("not a font", ["--font", "/etc/hostname", "--out", out], "is not an OpenType font"),
                ("no font", ["--font", Path(tmp) / "none.otf", "--out", out], "is not an OpenType font"),
                ("a folder that is not there", ["--out", Path(tmp) / "none" / "o.h"], "cannot write"),
            ]
            for what, args, words in cases:
                with self.subTest(what):
                    out.write_text("the committed header")
                    result = subprocess.run([sys.executable, str(GENERATOR), *map(str, args)],
                                            capture_output=True, text=True, timeout=60)
                    self.assertNotEqual(result.returncode, 0)
                    self.assertIn(words, result.stderr)
                    self.assertNotIn("Traceback", result.stderr)
                    self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)
                    self.assertEqual(out.read_text(), "the committed header")
                    self.assertEqual(sorted(p.name for p in Path(tmp).iterdir()), ["ocrb_digits.h"])


if __name__ == "__main__":
    unittest.main()
