#!/usr/bin/python3
"""The Python package as a user gets it: the wheel installed with `pip install --no-index` into a
folder of its own, then imported from there. Its images read back by zxing-cpp carry the
GTIN-14s encoded; its errors are ValueErrors with itfcode's reason and column; threads share
nothing. (The random inputs against itfcode run on the same installed package, in
capi.python_package_random_inputs.)

Its ZPL labels are itfcode's, byte for byte.

Usage: test_package.py WHEEL INSTALL_DIR ITFCODE
"""

import glob
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

WHEEL, TARGET, ITFCODE = sys.argv[1], sys.argv[2], sys.argv[3]


def install():
    shutil.rmtree(TARGET, ignore_errors=True)
    wheels = glob.glob(WHEEL)
    assert len(wheels) == 1, wheels
    run = subprocess.run([sys.executable, "-m", "pip", "install", "--no-index", "--no-deps",
                          "--disable-pip-version-check", "--target", TARGET, wheels[0]],
                         capture_output=True, text=True)
    assert run.returncode == 0, run.stdout + run.stderr
    sys.path.insert(0, TARGET)
    os.environ.pop("BARLAB_ITF_LIBRARY", None)


install()
import barlab_itf  # noqa: E402
import zxingcpp  # noqa: E402
from PIL import Image  # noqa: E402


def read(png_bytes):
    image = Image.open(io.BytesIO(png_bytes)).convert("L")
    # A light margin around the symbol, as on a label.
    framed = Image.new("L", (image.width + 80, image.height + 80), 255)
    framed.paste(image, (40, 40))
    result = zxingcpp.read_barcode(framed, formats=zxingcpp.BarcodeFormat.ITF)
    return result.text if result else None


class InstalledPackage(unittest.TestCase):
    def test_imported_from_the_wheel(self):
        self.assertTrue(barlab_itf.__file__.startswith(os.path.abspath(TARGET)))
        self.assertRegex(barlab_itf.version(), r"^\d+\.\d+\.\d+$")

    def test_images_scan_as_the_digits_encoded(self):
        cases = [("4006381333931", "gtin", None, "04006381333931", {}),
                 ("4006381333931", "gtin", 3, "34006381333932", {"dpi": 203, "bwr": 1}),
                 ("1234567890123", "itf14", None, "12345678901231", {"depth": 8}),
                 ("123456", "plain", None, "123456", {"x_mm": 0.5, "text": True}),
                 ("12345", "check", None, "123457", {"bearer": True, "bwr_mm": 0.05}),
                 ("4006381333931", "gtin", None, "04006381333931", {"bearer_style": "bars"}),
                 ("123456", "plain", None, "123456", {"bearer_mm": 1, "bearer_style": "bars"})]
        for digits, mode, indicator, expected, options in cases:
            with self.subTest(digits=digits, mode=mode, options=options):
                self.assertEqual(read(barlab_itf.png(digits, mode, indicator, **options)), expected)
                svg = barlab_itf.svg(digits, mode, indicator, **options)
                png = subprocess.run(["rsvg-convert", "--dpi-x", "300", "--dpi-y", "300",
                                      "--background-color", "white"], input=svg.encode(),
                                     capture_output=True, check=True).stdout
                self.assertEqual(read(png), expected)
                if mode in ("gtin", "itf14"):
                    self.assertEqual(barlab_itf.gtin14(expected), expected)

    def test_bearer_style_bars_draws_no_frame_sides(self):
        frame = barlab_itf.svg("4006381333931", "gtin")
        bars = barlab_itf.svg("4006381333931", "gtin", bearer_style="bars")
        self.assertNotEqual(frame, bars)
        self.assertEqual(bars, barlab_itf.svg("4006381333931", "gtin", bearer_style="bars",
                                              bearer=True))

    def test_zpl_is_itfcodes_label_byte_for_byte(self):
        cases = [("4006381333931", "gtin", None, {"dpi": 203}, ["--gtin", "--dpi", "203"]),
                 ("4006381333931", "gtin", 3,
                  {"dpi": 300, "bearer_style": "bars", "label_width_mm": 100,
                   "label_length_mm": 50},
                  ["--gtin", "--indicator", "3", "--dpi", "300", "--bearer-style", "bars",
                   "--label-size", "100x50mm"]),
                 ("1234567890123", "itf14", None, {"dpi": 600, "bwr": 2, "no_text": True},
                  ["--itf14", "--dpi", "600", "--bwr", "2", "--no-text"]),
                 ("123456", "plain", None, {"dpi": 203, "text": True, "x_mm": 0.5,
                                            "label_width_mm": 101.6, "label_length_mm": 50.8},
                  ["--dpi", "203", "--text", "--x-mm", "0.5", "--label-size", "4x2in"])]
        with tempfile.TemporaryDirectory() as work:
            for digits, mode, indicator, options, flags in cases:
                with self.subTest(digits=digits, options=options):
                    path = os.path.join(work, "label.zpl")
                    subprocess.run([ITFCODE, "--zpl", path] + flags, input=digits + "\n",
                                   text=True, capture_output=True, check=True)
                    with open(path, encoding="ascii", newline="") as f:
                        expected = f.read()
                    self.assertTrue(expected.startswith("^XA"))
                    options = dict(options)
                    dpi = options.pop("dpi")
                    self.assertEqual(barlab_itf.zpl(digits, mode, indicator, dpi=dpi, **options),
                                     expected)
        for options, status in [({"dpi": 250}, -3),
                                ({"dpi": 203, "label_width_mm": 20, "label_length_mm": 20}, -4),
                                ({"dpi": 203, "label_width_mm": 3000}, -2),
                                ({"dpi": 203, "bearer_style": "round"}, -2)]:
            with self.subTest(options=options):
                with self.assertRaises(barlab_itf.BarcodeError) as caught:
                    barlab_itf.zpl("4006381333931", "gtin", **options)
                self.assertEqual(caught.exception.status, status)
                self.assertTrue(caught.exception.reason)
        self.assertEqual(barlab_itf.zpl("", "gtin", dpi=203), "")

    def test_refusals_are_value_errors_with_reason_and_column(self):
        cases = [(barlab_itf.encode, ("12a4",), 3, "'a' is not a digit 0-9"),
                 (barlab_itf.encode, ("4006381333932", "gtin"), 13,
                  "check digit '2' of the GTIN-13 is wrong, expected '1'"),
                 (barlab_itf.gtin14, ("10012345678902", 1), 0,
                  "a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, "
                  "GTIN-12 or GTIN-13"),
                 (barlab_itf.gtin14, ("4006381333931", "1"), 0,
                  "the indicator is an int 0-8 (the packaging level), not the str '1'"),
                 (barlab_itf.check_digit, ("",), 0, "no digits"),
                 (barlab_itf.elements, ("123",), 0,
                  "3 digits, an odd number: ITF takes pairs (--check adds a digit)"),
                 (barlab_itf.svg, ("4006381333931", "gtin", None), 0,
                  "--x-mm 0.33 is under GS1's minimum of 0.495 mm for ITF-14: give more, or add "
                  "--no-gs1-limits to draw it anyway")]
        for function, args, column, reason in cases:
            with self.subTest(function=function.__name__, args=args):
                kwargs = {"x_mm": 0.33} if function is barlab_itf.svg else {}
                with self.assertRaises(ValueError) as caught:
                    function(*args, **kwargs)
                self.assertIsInstance(caught.exception, barlab_itf.BarcodeError)
                self.assertEqual((caught.exception.column, caught.exception.reason),
                                 (column, reason))
        with self.assertRaises(barlab_itf.BarcodeError):
            barlab_itf.encode("12", mode="ean")
        with self.assertRaises(barlab_itf.BarcodeError):
            barlab_itf.png("12", dpi=10)
        with self.assertRaises(TypeError):
            barlab_itf.svg("12", colour="red")
        with self.assertRaises(TypeError):
            barlab_itf.encode(1234)

    def test_large_results_grow_the_buffer(self):
        digits = "1234567890" * 100
        self.assertEqual(len(barlab_itf.encode(digits)), 502)
        self.assertEqual(len(barlab_itf.elements(digits)), 7 + 5 * 1000)

    def test_threads_get_what_one_thread_gets(self):
        texts = ["%013d" % (n * 7919) for n in range(4000)]
        alone = [barlab_itf.encode(t, "itf14") for t in texts]
        results = [None, None]

        def work(slot):
            results[slot] = [barlab_itf.encode(t, "itf14") for t in texts]
        threads = [threading.Thread(target=work, args=(i,)) for i in range(2)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(results, [alone, alone])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=1)
