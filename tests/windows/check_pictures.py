#!/usr/bin/python3
"""Reads the pictures that picture_test saved for Copy picture and checks them with real
decoders and their own pixels.

   check_pictures.py FOLDER

For each symbol DIGITS in FOLDER: DIGITS.png (the clipboard's PNG), DIGITS-dib.bmp (its DIB) and
DIGITS-emf-300dpi.bmp (its metafile played at 300 dpi). Every picture must decode to DIGITS with
zbar (zbarimg) and zxing-cpp (which reads no ITF under 6 digits), and be as wide as the symbol at a
module of 0.33 mm, within 1 %; the PNG and the DIB must hold the same pixels, each module the same
whole number of dots, at the resolution the PNG stores."""
import pathlib
import subprocess
import sys

import zxingcpp
from PIL import Image

MODULE_MM = 0.33
MINIMUM_DPI = 300


def symbol_modules(digits):
    # Start 4, each digit 9, stop 5, and a quiet zone of 10 on either side.
    return 9 * len(digits) + 29


def zbar_reads(path):
    # Short symbols too: zbar's ITF reader wants 6 digits unless told.
    run = subprocess.run(["zbarimg", "--quiet", "--raw", "-Si25.min-length=2", str(path)],
                         capture_output=True, text=True)
    return run.stdout.strip()


def zxing_reads(image):
    result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.ITF)
    return result.text if result else ""


def runs(image, y):
    """Lengths of the light and dark runs along row y, light first."""
    grey = image.convert("L")
    lengths, dark = [0], False
    for x in range(grey.width):
        if (grey.getpixel((x, y)) < 128) != dark:
            dark = not dark
            lengths.append(0)
        lengths[-1] += 1
    return lengths


def check(folder):
    failures = []
    symbols = sorted(p.name[:-len(".png")] for p in folder.glob("*.png"))
    if not symbols:
        return ["no pictures in %s" % folder]
    for digits in symbols:
        width_mm = symbol_modules(digits) * MODULE_MM
        png_path = folder / (digits + ".png")
        dib_path = folder / (digits + "-dib.bmp")
        emf_path = folder / (digits + "-emf-300dpi.bmp")
        png = Image.open(png_path)
        dib = Image.open(dib_path)
        played = Image.open(emf_path)

        for name, path, image in (("PNG", png_path, png), ("DIB", dib_path, dib),
                                  ("metafile at 300 dpi", emf_path, played)):
            seen = zbar_reads(path)
            line = "%s %s: zbar %s" % (digits, name, seen or "nothing")
            if seen != digits:
                failures.append("%s %s: zbar read %r" % (digits, name, seen))
            if len(digits) >= 6:
                seen = zxing_reads(image)
                line += ", zxing-cpp %s" % (seen or "nothing")
                if seen != digits:
                    failures.append("%s %s: zxing-cpp read %r" % (digits, name, seen))
            print(line)

        dpi = png.info.get("dpi", (0, 0))
        png_width_mm = png.width / dpi[0] * 25.4 if dpi[0] else 0
        played_width_mm = played.width / 300 * 25.4
        print("%s: %.3f mm wanted, PNG %d px at %.1f dpi = %.3f mm, metafile %.3f mm"
              % (digits, width_mm, png.width, dpi[0], png_width_mm, played_width_mm))
        if dpi[0] < MINIMUM_DPI or abs(dpi[0] - dpi[1]) > 0.01:
            failures.append("%s: PNG resolution %r" % (digits, dpi))
        for name, got in (("PNG", png_width_mm), ("metafile", played_width_mm)):
            if abs(got - width_mm) > 0.01 * width_mm:
                failures.append("%s: %s %.3f mm wide, not %.3f" % (digits, name, got, width_mm))

        if png.convert("1").tobytes() != dib.convert("1").tobytes() or png.size != dib.size:
            failures.append("%s: the PNG and the DIB differ" % digits)
        dots, remainder = divmod(png.width, symbol_modules(digits))
        row = runs(png, png.height // 2)
        widths = set(row[1:-1])
        if remainder or not widths <= {dots, 3 * dots} or row[0] != row[-1] != 10 * dots:
            failures.append("%s: runs %r are not whole modules of %d dots" % (digits, row, dots))
    return failures


def main():
    failures = check(pathlib.Path(sys.argv[1]))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
