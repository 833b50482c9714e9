#!/usr/bin/python3
"""The Python package as a user gets it: the wheel installed with `pip install --no-index` into a
folder of its own, then imported from there. Its images read back by zxing-cpp carry the
GTIN-14s encoded; its errors are ValueErrors with itfcode's reason and column; threads share
nothing. (The random inputs against itfcode run on the same installed package, in
capi.python_package_random_inputs.)

Usage: test_package.py WHEEL INSTALL_DIR
"""

import glob
import io
import os
import shutil
import subprocess
import sys
import threading
import unittest

WHEEL, TARGET = sys.argv[1], sys.argv[2]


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
                 ("12345", "check", None, "123457", {"bearer": True, "bwr_mm": 0.05})]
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

    def test_refusals_are_value_errors_with_reason_and_column(self):
        cases = [(barlab_itf.encode, ("12a4",), 3, "'a' is not a digit 0-9"),
                 (barlab_itf.encode, ("4006381333932", "gtin"), 13,
                  "check digit '2' of the GTIN-13 is wrong, expected '1'"),
                 (barlab_itf.gtin14, ("10012345678902", 1), 0,
                  "a GTIN-14 has its own indicator digit: an indicator is only for a GTIN-8, "
                  "GTIN-12 or GTIN-13"),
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
