"""The ITF-14 families as printers print them (font_probe's print mode: dots inked where the
outline covers half of one, then an ink spread): every size of the manual's table reads with
zxing-cpp and zbar at 203, 300 and 600 dpi, and the BWR15 families' bars come back to their
nominal width after the 0.15-module spread they are made for (and nearer it than the plain
families' when printed in whole dots).

Run with Debian's interpreter (python3-zxing-cpp, python3-pil); CODBAR_FONT_PROBE names the probe.
"""

import sys
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "font"))
import printer  # noqa: E402
import sizes  # noqa: E402

RESOURCES = printer.ROOT / "resources"
ITF14 = ["BarlabITF14.ttf", "BarlabITF14Text.ttf"]
BWR15 = ["BarlabITF14BWR15.ttf", "BarlabITF14TextBWR15.ttf"]


def manual_sizes():
    """The font sizes of the ITF-14 table in docs/fonts.md, which must be sizes.py's table."""
    manual = (printer.ROOT / "docs" / "fonts.md").read_text(encoding="utf-8")
    table = sizes.table(sizes.codbar_tables.load())
    if table not in manual:
        raise AssertionError("docs/fonts.md does not hold the table of `python3 font/sizes.py`")
    return sizes.sizes_of_table(table)


class Printed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sizes = manual_sizes()
        cls.gtins = printer.gtins(2, 20261222)
        cls.printer = printer.Printer()

    @classmethod
    def tearDownClass(cls):
        cls.printer.close()

    def test_every_size_of_the_manual_reads_at_203_300_and_600_dpi(self):
        unread = []
        for font in ITF14 + BWR15:
            for size in self.sizes:
                for dpi in sizes.DPIS:
                    for gtin in self.gtins:
                        r = self.printer.print(RESOURCES / font, size, dpi, 0, gtin)
                        if not (r["zxing"] and r["zbar"]):
                            unread.append("%s %s pt %d dpi %s: zxing %s, zbar %s"
                                          % (font, size, dpi, gtin, r["zxing"], r["zbar"]))
        self.assertEqual(unread, [])

    def test_bwr15_bars_are_nominal_after_a_spread_of_015_module(self):
        # As the outlines draw them (edges kept between dots): within 0.05 module of nominal
        # after the spread, and 0.15 module narrower without it.
        gtin = self.gtins[0]
        for font in BWR15:
            for dpi in (203, 300):
                for size in self.sizes:
                    with self.subTest(font=font, dpi=dpi, size=size):
                        spread = self.printer.print(RESOURCES / font, size, dpi, 0.15, gtin, "grey")
                        self.assertLessEqual(abs(spread["bar_mean"]), 0.05, spread)
                        self.assertLessEqual(abs(spread["space_mean"]), 0.05, spread)
                        drawn = self.printer.print(RESOURCES / font, size, dpi, 0, gtin, "grey")
                        self.assertAlmostEqual(drawn["bar_mean"], -0.15, delta=0.01, msg=drawn)

    def test_bwr15_bars_on_whole_dots_are_nearer_nominal_than_the_plain_ones(self):
        # Printed in whole dots the reduction rounds to dots, and at 4 dots a module it takes a
        # whole one (0.25 module): the bars are still nearer nominal than without it.
        gtin = self.gtins[0]
        for plain, reduced in zip(ITF14, BWR15):
            for dpi in (203, 300):
                for size in self.sizes:
                    with self.subTest(font=reduced, dpi=dpi, size=size):
                        p = self.printer.print(RESOURCES / plain, size, dpi, 0.15, gtin)
                        r = self.printer.print(RESOURCES / reduced, size, dpi, 0.15, gtin)
                        self.assertGreater(p["bar_mean"], 0.1, p)
                        self.assertLess(abs(r["bar_mean"]), abs(p["bar_mean"]) - 0.04, (p, r))
                        self.assertTrue(r["zbar"] and r["zxing"], r)

    def test_the_spread_is_simulated(self):
        # The simulation itself: a 0.15-module spread widens the bars of a family without a
        # reduction by that much, and narrows its spaces alike.
        r = self.printer.print(RESOURCES / ITF14[0], self.sizes[0], 300, 0.15, self.gtins[0], "grey")
        self.assertAlmostEqual(r["bar_mean"], 0.15, delta=0.01)
        self.assertAlmostEqual(r["space_mean"], -0.15, delta=0.01)


if __name__ == "__main__":
    unittest.main()
