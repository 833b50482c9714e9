#!/usr/bin/python3
"""Reads the pictures that picture_test saved for Copy picture and checks them with real
decoders and their own pixels.

   check_pictures.py FOLDER

For each symbol DIGITS in FOLDER: DIGITS.png (the clipboard's PNG), DIGITS-dib.bmp (its DIB),
DIGITS.emf (its enhanced metafile) and DIGITS-emf-300dpi.bmp (the metafile played by GDI at 300
dpi). Every picture must decode to DIGITS with zbar (zbarimg) and zxing-cpp (which reads no ITF
under 6 digits), and be as wide as the symbol at a module of 0.33 mm, within 1 %; the PNG and the
DIB must hold the same pixels, each module the same whole number of dots, at the resolution the
PNG stores. LibreOffice Draw, a reader of metafiles other than Windows' own, must import the
metafile as shapes of the symbol's size with bars of 1 and 3 modules, and its drawing, made an SVG
and rasterised by rsvg-convert, decode too."""
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

import zxingcpp
from PIL import Image

MODULE_MM = 0.33
MINIMUM_DPI = 300
# The ITF-14 of 14 digits: GS1's least module, a bearer frame of 5 modules, 11 modules of light
# inside it, bars of 65 modules.
ITF14_MODULE_MM = 0.495
ITF14_BEARER = 5
ITF14_QUIET_ZONE = 11
ITF14_BARS = 65


def is_itf14(digits):
    return len(digits) == 14


def module_mm(digits):
    return ITF14_MODULE_MM if is_itf14(digits) else MODULE_MM


def symbol_modules(digits):
    # Start 4, each digit 9, stop 5, and a quiet zone of 10 on either side (an ITF-14: 11, and
    # the bearers).
    if is_itf14(digits):
        return 9 * len(digits) + 9 + 2 * ITF14_QUIET_ZONE + 2 * ITF14_BEARER
    return 9 * len(digits) + 29


def tesseract_reads(png, top):
    """The digits tesseract reads in the band of `png` from row `top` down."""
    with tempfile.TemporaryDirectory() as work:
        crop = pathlib.Path(work) / "text.png"
        band = png.convert("L").crop((0, top, png.width, png.height))
        # Tesseract reads best with a margin round the text and glyphs of some 30-50 pixels.
        framed = Image.new("L", (band.width + 80, band.height + 80), 255)
        framed.paste(band, (40, 40))
        framed.save(crop)
        done = subprocess.run(["tesseract", str(crop), "stdout", "--psm", "7", "-c",
                               "tessedit_char_whitelist=0123456789"],
                              capture_output=True, text=True)
        return re.sub(r"\s", "", done.stdout)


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


SVG = "{http://www.w3.org/2000/svg}"


def draw_svgs(folder, work):
    """Every metafile of the folder imported by LibreOffice Draw and saved as SVG, in `work`."""
    metafiles = sorted(str(p) for p in folder.glob("*.emf"))
    subprocess.run(["soffice", "-env:UserInstallation=" + (work / "profile").as_uri(),
                    "--headless", "--norestore", "--convert-to", "svg", "--outdir", str(work)]
                   + metafiles, check=True, capture_output=True, timeout=300)


def check_draw_import(digits, svg_path, work):
    """The metafile as LibreOffice Draw reads it: the picture's box and its bars, in 0.01 mm (the
    SVG's user unit for a page in mm), and what zbar reads from its drawing."""
    failures = []
    root = ET.parse(svg_path).getroot()
    graphic = next((g for g in root.iter(SVG + "g") if g.get("class") == "Graphic"), None)
    if graphic is None:
        return ["%s: LibreOffice Draw imported no graphic" % digits]
    box = next(r for r in graphic.iter(SVG + "rect") if r.get("class") == "BoundingBox")
    width_mm = float(box.get("width")) / 100
    bars = []
    module = module_mm(digits)
    for path in graphic.iter(SVG + "path"):
        if path.get("fill") != "rgb(0,0,0)":
            continue
        for sub in re.findall(r"M ([^MZ]*)Z", path.get("d")):
            if re.search(r"[A-KN-Za-z]", sub):
                continue  # a curve: a digit of the clear text
            points = [point.split(",") for point in sub.replace("L", " ").split()]
            xs = [float(x) for x, _ in points]
            ys = [float(y) for _, y in points]
            width = (max(xs) - min(xs)) / 100 / module
            # An ITF-14's bearers are rectangles too: the bars are those of the bars' height,
            # but for the frame's sides, as tall and 5 modules wide.
            if is_itf14(digits) and (abs((max(ys) - min(ys)) / 100 / module - ITF14_BARS) > 0.5
                                     or abs(width - ITF14_BEARER) < 0.05):
                continue
            bars.append(width)
    wanted_mm = symbol_modules(digits) * module
    wanted_bars = 5 * len(digits) // 2 + 4
    odd = [b for b in bars if min(abs(b - 1), abs(b - 3)) > 0.05]
    print("%s: LibreOffice Draw imports %.2f mm wide, %d bars of %s modules"
          % (digits, width_mm, len(bars), sorted(set(round(b, 2) for b in bars))))
    if abs(width_mm - wanted_mm) > 0.01 * wanted_mm:
        failures.append("%s: Draw's picture is %.2f mm wide, not %.2f" % (digits, width_mm, wanted_mm))
    if len(bars) != wanted_bars or odd:
        failures.append("%s: Draw's bars %r" % (digits, bars))
    raster = work / (digits + "-draw.png")
    subprocess.run(["rsvg-convert", "--dpi-x", "300", "--dpi-y", "300", "--background-color",
                    "white", "-o", str(raster), str(svg_path)], check=True)
    seen = zbar_reads(raster)
    line = "%s metafile in LibreOffice Draw: zbar %s" % (digits, seen or "nothing")
    if seen != digits:
        failures.append("%s: zbar read %r from Draw's drawing" % (digits, seen))
    if len(digits) >= 6:
        seen = zxing_reads(Image.open(raster))
        line += ", zxing-cpp %s" % (seen or "nothing")
        if seen != digits:
            failures.append("%s: zxing-cpp read %r from Draw's drawing" % (digits, seen))
    print(line)
    return failures


def check(folder):
    failures = []
    symbols = sorted(p.name[:-len(".png")] for p in folder.glob("*.png"))
    if not symbols:
        return ["no pictures in %s" % folder]
    for digits in symbols:
        width_mm = symbol_modules(digits) * module_mm(digits)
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
        if is_itf14(digits):
            row = runs(png, (ITF14_BEARER + ITF14_BARS // 2) * dots)
            frame = [0, ITF14_BEARER * dots, ITF14_QUIET_ZONE * dots]
            widths = set(row[3:-2])
            if (remainder or not widths <= {dots, 3 * dots} or row[:3] != frame
                    or row[-2:] != frame[:0:-1]):
                failures.append("%s: runs %r are not the framed ITF-14 in modules of %d dots"
                                % (digits, row, dots))
            read = tesseract_reads(png, (2 * ITF14_BEARER + ITF14_BARS) * dots)
            print("%s: tesseract reads the clear text %s" % (digits, read or "nothing"))
            if read != digits:
                failures.append("%s: tesseract read the clear text as %r" % (digits, read))
        else:
            row = runs(png, png.height // 2)
            widths = set(row[1:-1])
            if remainder or not widths <= {dots, 3 * dots} or row[0] != row[-1] != 10 * dots:
                failures.append("%s: runs %r are not whole modules of %d dots" % (digits, row, dots))

    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        draw_svgs(folder, work)
        for digits in symbols:
            failures += check_draw_import(digits, work / (digits + ".svg"), work)
    return failures


def main():
    failures = check(pathlib.Path(sys.argv[1]))
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
