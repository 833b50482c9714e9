"""Code strings printed as a printer does and read back: font_probe's `print` mode draws them at a
printer's resolution with an ink spread, zbar reads them there, and zxing-cpp reads the picture it
writes. Shared by the printing tests and tests/font/measure_print.py."""

import os
import random
import subprocess
import tempfile
from pathlib import Path

from PIL import Image
import zxingcpp

ROOT = Path(__file__).resolve().parents[2]
DEFAULT_PROBE = ROOT / "build" / "native" / "test-bin" / "font_probe"


def probe_path():
    return Path(os.environ.get("CODBAR_FONT_PROBE", DEFAULT_PROBE))


def gtins(count, seed, probe=None):
    """`count` random GTIN-14s: 13 digits and the check digit the encoder gives them."""
    rng = random.Random(seed)
    result = []
    for _ in range(count):
        body = "".join(rng.choice("0123456789") for _ in range(13))
        out = subprocess.run([str(probe or probe_path()), "encode", body, "--key"], check=True,
                             capture_output=True, text=True).stdout.splitlines()
        result.append(out[1])
    return result


class Printer:
    """One font_probe process that prints job after job."""

    def __init__(self, probe=None):
        self._process = subprocess.Popen([str(probe or probe_path()), "print"], stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, text=True)
        self._scratch = tempfile.TemporaryDirectory()

    def close(self):
        self._process.stdin.close()
        self._process.wait()
        self._scratch.cleanup()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def print(self, font, points, dpi, spread, digits, mode="dots"):
        """{"zbar": bool, "zxing": bool, "bar_mean": modules, ...} for one printed code; mode
        "dots" inks whole printer dots, "grey" keeps the outlines' edges between dots."""
        picture = Path(self._scratch.name) / "print.pgm"
        self._process.stdin.write("%s %.4f %d %.4f %s %s %s\n"
                                  % (font, points, dpi, spread, mode, digits, picture))
        self._process.stdin.flush()
        line = self._process.stdout.readline().strip()
        result = {}
        for field in line.split():
            key, value = field.split("=", 1)
            result[key] = value
        if "error" in result:
            raise ValueError("font_probe refused the job: %s" % line)
        result["zbar"] = result["zbar"] == "1"
        for key in ("bar_mean", "bar_max", "space_mean", "space_max"):
            if key in result:
                result[key] = float(result[key])
        with Image.open(picture) as image:
            found = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.ITF)
        result["zxing"] = found is not None and found.valid and found.text == digits
        return result
