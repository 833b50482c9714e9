"""font/make_fonts.py refuses every input it cannot use with one message and no traceback, and
then leaves the fonts already in its output folder as they were; a constant in a comment changes
no font; the real tables build every shipped family, TTF and WOFF2."""

import os
import subprocess
import sys
import tempfile
import unittest
from unittest import mock
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
GENERATOR = ROOT / "font" / "make_fonts.py"
sys.path.insert(0, str(ROOT / "scripts"))
import codbar_tables  # noqa: E402

STEMS = ["BarlabITF", "BarlabITFText", "BarlabITF14", "BarlabITF14Text", "BarlabITF14BWR15",
         "BarlabITF14TextBWR15"]
FILES = sorted([s + ".ttf" for s in STEMS] + [s + ".woff2" for s in STEMS])

ELEMENTS = "core/encoder/itf_elements.h"
ENCODER = "core/encoder/itf_encoder.h"

# (what is wrong, file, text, replacement, words the message must hold)
BAD_TABLES = [
    ("wide element too wide", ELEMENTS, "N = 1, W = 3", "N = 1, W = 5", "2 to 3 times"),
    ("narrow element of zero modules", ELEMENTS, "N = 1, W = 3", "N = 0, W = 3", "at least one module"),
    ("digit with three wide elements", ELEMENTS, "{N, N, W, W, N},  // 0", "{N, W, W, W, N},  // 0",
     "digit 0"),
    ("digit row missing", ELEMENTS, "    {N, W, N, W, N},  // 9\n", "", "digit 9"),
    ("two digits alike", ELEMENTS, "{W, N, N, N, W},  // 1", "{N, N, W, W, N},  // 1", "same elements"),
    ("stop pattern of four elements", ELEMENTS, "kStopElements[] = {W, N, N}",
     "kStopElements[] = {W, N, N, N}", "stop must be 3 elements"),
    ("quiet zone too narrow", ELEMENTS, "kQuietZoneModules = 10;", "kQuietZoneModules = 4;",
     "kQuietZoneModules must be from 10 to 40, is 4"),
    # Until now: AssertionError: PUSH value out of range, after no font was written.
    ("quiet zone too wide for the hinting", ELEMENTS, "kQuietZoneModules = 10;",
     "kQuietZoneModules = 600;", "kQuietZoneModules must be from 10 to 40, is 600"),
    ("ITF-14 quiet zone under the minimum", ELEMENTS, "kItf14QuietZoneModules = 11;",
     "kItf14QuietZoneModules = 9;", "kItf14QuietZoneModules must be from kQuietZoneModules"),
    ("no bearer", ELEMENTS, "kBearerModules = 5;", "kBearerModules = 0;", "kBearerModules must be"),
    # Until now: struct.error tracebacks after two fonts had been written over the committed ones.
    ("bearer of 300 modules", ELEMENTS, "kBearerModules = 5;", "kBearerModules = 300;",
     "kBearerModules must be from 1 to 20, is 300"),
    ("bars of 1000 modules", ELEMENTS, "kItf14BarModules = 65;", "kItf14BarModules = 1000;",
     "kItf14BarModules must be from 20 to 200, is 1000"),
    ("text too tall for a pair", ELEMENTS, "kTextDigitModules = 10;", "kTextDigitModules = 13;",
     "kTextDigitModules"),
    ("text that leaves no room for bars", ELEMENTS, "kTextClearanceModules = 3;",
     "kTextClearanceModules = 12;", "bars"),
    ("a table that does not compile", ELEMENTS, "{N, W, N, W, N},  // 9", "{N, X, N, W, N},  // 9",
     "does not compile"),
    ("pair codes in 128-160", ENCODER, "pairValue + 101", "pairValue + 40", "itf::PairCode(94) is 134"),
    ("a start code of U+00A0", ENCODER, "kStartCode = 201", "kStartCode = 160",
     "itf::kStartCode is 160 (U+00A0)"),
    ("pairs that collide", ENCODER, "pairValue + 101", "pairValue + 0", "the same character code"),
    ("a pair on the start code", ENCODER, "pairValue + 101", "pairValue + 107",
     "kStartCode 201 (U+00C9) is also the code of pair 94"),
]


source_tree = codbar_tables.copy_sources


def run(*args):
    return subprocess.run([sys.executable, str(GENERATOR), *map(str, args)],
                          capture_output=True, text=True, timeout=120)


class MakeFonts(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.tmp = Path(self._tmp.name)
        # An output folder that already holds fonts, as resources/ does.
        self.out = self.tmp / "fonts"
        self.out.mkdir()
        for name in FILES:
            (self.out / name).write_bytes(b"the committed font " + name.encode())

    def tearDown(self):
        self._tmp.cleanup()

    def assertRefusedAndUntouched(self, result, *words):
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertNotIn("Traceback", result.stderr)
        for word in words:
            self.assertIn(word, result.stderr)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), FILES, "a file was added or left")
        for name in FILES:
            self.assertEqual((self.out / name).read_bytes(), b"the committed font " + name.encode(),
                             "%s was written over" % name)

    def test_refuses_tables_it_cannot_draw(self):
        for what, file, old, new, words in BAD_TABLES:
            with self.subTest(what):
                tree = source_tree(self.tmp / what.replace(" ", "-"), [(file, old, new)])
                result = run("--source-dir", tree, "--out-dir", self.out)
                self.assertRefusedAndUntouched(result, "cannot draw the fonts", words)
                self.assertEqual(len(result.stderr.strip().splitlines()), 1, result.stderr)

    def test_refuses_other_inputs(self):
        cases = [
            ("not a font as OCR-B", ["--ocrb", "/etc/hostname"], "/etc/hostname is not an OpenType font"),
            ("no OCR-B", ["--ocrb", self.tmp / "none.otf"], "no OCR-B font at"),
            ("a reduction too large", ["--bar-reduction", "0.6"], "at most 0.5 module"),
            ("a reduction of nothing", ["--bar-reduction", "0"], "more than 0"),
            ("a reduction that is no number", ["--bar-reduction", "0.1x"], "a number of modules"),
            ("a reduction off the unit grid", ["--bar-reduction", "0.1234"], "multiple of 0.005"),
            # Written into the name table's URL records as it stood, markup and all.
            ("a site host that is markup", ["--site-host", 'evil.example/"><script>'],
             "is not a host name"),
            ("a site host with a path", ["--site-host", "barlab.example/fonts"], "is not a host name"),
        ]
        for what, args, words in cases:
            with self.subTest(what):
                self.assertRefusedAndUntouched(run(*args, "--out-dir", self.out), words)

    def test_a_target_that_cannot_be_replaced_changes_nothing(self):
        (self.out / "BarlabITF14Text.ttf").unlink()
        (self.out / "BarlabITF14Text.ttf").mkdir()
        result = run("--out-dir", self.out)
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertIn("cannot write the fonts", result.stderr)
        self.assertNotIn("Traceback", result.stderr)
        for name in FILES:
            if name != "BarlabITF14Text.ttf":
                self.assertEqual((self.out / name).read_bytes(), b"the committed font " + name.encode())
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), FILES, "a scratch file was left")

    def test_a_run_stopped_while_renaming_is_found_and_mended_by_the_next(self):
        # As a kill between two renames leaves the folder: the switch marker, one new font in
        # place and the scratch file of another.
        sys.path.insert(0, str(ROOT / "font"))
        import make_fonts
        replaced = []

        def replace_then_stop(source, target):
            if replaced:
                raise KeyboardInterrupt
            replaced.append(target)
            os.replace(source, target)

        files = {"BarlabITF.ttf": b"new 1", "BarlabITF.woff2": b"new 2"}
        with mock.patch.object(make_fonts.os, "replace", replace_then_stop), \
                mock.patch.object(make_fonts.os, "unlink", lambda path: None):
            with self.assertRaises(KeyboardInterrupt):
                make_fonts.write_all(self.out, files)
        left = sorted(p.name for p in self.out.iterdir() if p.name not in FILES)
        self.assertIn(make_fonts.SWITCH_MARKER, left)
        self.assertTrue(any(name.startswith(".BarlabITF.woff2.") for name in left), left)

        foreign = self.out / ".notes.txt"
        foreign.write_text("the user's")
        result = run("--out-dir", self.out, "--family", "Barlab ITF")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("was stopped while it wrote the fonts", result.stderr)
        self.assertIn("may mix old and new fonts", result.stderr)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), sorted(FILES + [".notes.txt"]),
                         "the marker or a scratch file was left, or a foreign file taken")
        self.assertEqual(foreign.read_text(), "the user's")
        self.assertTrue((self.out / "BarlabITF.woff2").read_bytes().startswith(b"wOF2"))

    def test_a_finished_run_leaves_no_marker_and_says_nothing_of_one(self):
        result = run("--out-dir", self.out, "--family", "Barlab ITF")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn("stopped", result.stderr)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), FILES)

    def test_a_constant_in_a_comment_changes_no_font(self):
        quiet = "inline constexpr int kQuietZoneModules = 10;"
        commented = source_tree(self.tmp / "commented",
                                [(ELEMENTS, quiet, "// was: kQuietZoneModules = 12;\n" + quiet)])
        braced = source_tree(self.tmp / "braced",
                             [(ELEMENTS, quiet, "inline constexpr int kQuietZoneModules{10};")])
        for tree in (commented, braced):
            with self.subTest(tree.parent.name):
                out = tree.parent / "fonts"
                result = run("--source-dir", tree, "--out-dir", out, "--family", "Barlab ITF")
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual((out / "BarlabITF.ttf").read_bytes(),
                                 (ROOT / "resources" / "BarlabITF.ttf").read_bytes())

    def test_the_real_tables_build_every_shipped_family(self):
        result = run("--out-dir", self.out)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(p.name for p in self.out.iterdir()), FILES)
        from fontTools.ttLib import TTFont
        for stem in STEMS:
            with self.subTest(stem):
                ttf = TTFont(str(self.out / (stem + ".ttf")))
                web = TTFont(str(self.out / (stem + ".woff2")))
                self.assertEqual((ttf.flavor, web.flavor), (None, "woff2"))
                # The same tables; WOFF2 marks its head as transformed (flag bit 11).
                self.assertEqual(sorted(web.keys()), sorted(ttf.keys()))
                for tag in ttf.keys():
                    if tag not in ("GlyphOrder", "head"):
                        self.assertEqual(web[tag].compile(web), ttf[tag].compile(ttf), tag)
                self.assertEqual(web["head"].flags & ~(1 << 11), ttf["head"].flags)

    def test_another_reduction_makes_families_of_its_own(self):
        result = run("--bar-reduction", "0.08", "--out-dir", self.tmp / "bwr8")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(sorted(p.name for p in (self.tmp / "bwr8").iterdir()),
                         sorted(s + e for s in ("BarlabITF14BWR8", "BarlabITF14TextBWR8")
                                for e in (".ttf", ".woff2")))


if __name__ == "__main__":
    unittest.main()


class ReducedFamilies(unittest.TestCase):
    """The committed BWR15 families are their base families with every bar 0.15 module narrower,
    taken off its right edge, and the bearers, quiet zones and advances unchanged."""

    def test_bars_narrower_everything_else_kept(self):
        from fontTools.ttLib import TTFont
        for base_stem in ("BarlabITF14", "BarlabITF14Text"):
            with self.subTest(base_stem):
                base = TTFont(str(ROOT / "resources" / (base_stem + ".ttf")))
                bwr = TTFont(str(ROOT / "resources" / (base_stem + "BWR15.ttf")))
                scale = bwr["head"].unitsPerEm / base["head"].unitsPerEm
                reduction = 0.15 * bwr["head"].unitsPerEm / 36
                self.assertEqual(bwr.getGlyphOrder(), base.getGlyphOrder())
                self.assertEqual(bwr.getBestCmap(), base.getBestCmap())
                bar_band = None
                bars = 0
                for name in base.getGlyphOrder():
                    self.assertEqual(bwr["hmtx"][name][0], base["hmtx"][name][0] * scale, name)
                    b, r = base["glyf"][name], bwr["glyf"][name]
                    if not b.numberOfContours:
                        continue
                    b_coords, b_ends, _ = b.getCoordinates(base["glyf"])
                    r_coords, r_ends, _ = r.getCoordinates(bwr["glyf"])
                    start = 0
                    for end in b_ends:
                        if end - start != 3:  # clear-text digits come last
                            break
                        xs = sorted({x for x, _ in b_coords[start:end + 1]})
                        ys = sorted({y for _, y in b_coords[start:end + 1]})
                        if name == "pair00" and bar_band is None:
                            bar_band = ys  # the first rectangle of a pair is a bar
                        is_bar = ys == bar_band
                        bars += is_bar
                        want = {(x * scale - (reduction if x == xs[1] else 0) * is_bar, y * scale)
                                for x, y in b_coords[start:end + 1]}
                        self.assertEqual({tuple(p) for p in r_coords[start:end + 1]}, want,
                                         "%s contour ending at %d" % (name, end))
                        start = end + 1
                self.assertEqual(bars, 100 * 5 + 2 + 2, "the bars of the pairs, start and stop")
