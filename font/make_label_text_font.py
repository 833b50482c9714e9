#!/usr/bin/python3
"""Makes the font of the text lines printed beside the ITF-14 symbol on labels (the product's
name, a quantity): DejaVu Sans from Debian's fonts-dejavu-core, cut down to the characters below
and without its hinting, so that the label page, the JavaScript package and any other part of the
kit that prints text on labels carry one small font and print the same text the same way.

    python3 font/make_label_text_font.py [--source TTF] [--out FILE]

The default source is /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf and the default output
resources/LabelTextSans.ttf. The output is the same byte for byte on every run (the source's own dates).
A character the source lacks is an error: the ranges below are what the label text promises.
"""

import argparse
import os
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import system_python  # noqa: E402

system_python.require({"fontTools": "python3-fonttools"})
from fontTools import subset  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_SOURCE = Path("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
DEFAULT_OUT = ROOT / "resources" / "LabelTextSans.ttf"
FAMILY = "Label Text Sans"
POSTSCRIPT_NAME = "LabelTextSans"

# The characters kept: what product names and quantities in European languages use. Ranges are
# inclusive; the source's gaps inside a range (unassigned code points) are skipped.
RANGES = [
    (0x0020, 0x007E, "Basic Latin"),
    (0x00A0, 0x00FF, "Latin-1 (accents, °, ±, ×, ÷, µ, ½, ¼, ¾)"),
    (0x0100, 0x017F, "Latin Extended-A (Central European, Baltic, Turkish, Maltese)"),
    (0x0218, 0x021B, "Romanian comma-below letters"),
    (0x0384, 0x03CE, "Greek"),
    (0x0400, 0x045F, "Cyrillic"),
    (0x0490, 0x0491, "Ukrainian ghe with upturn"),
    (0x2010, 0x2022, "dashes, quotes, bullet"),
    (0x2026, 0x2026, "ellipsis (marks a cut line)"),
    (0x2030, 0x2030, "per mille"),
    (0x2032, 0x2033, "primes"),
    (0x2039, 0x203A, "single guillemets"),
    (0x20AC, 0x20AC, "euro"),
    (0x2116, 0x2116, "numero"),
    (0x2122, 0x2122, "trade mark"),
    (0x2190, 0x2193, "arrows (this side up)"),
    (0x2212, 0x2212, "minus"),
    (0x2264, 0x2265, "less/greater or equal"),
    (0x2300, 0x2300, "diameter"),
]


def wanted(source):
    cmap = source.getBestCmap()
    codes, missing = [], []
    for first, last, _ in RANGES:
        for code in range(first, last + 1):
            if code in cmap:
                codes.append(code)
            elif first == last or code in (first, last):
                missing.append(code)
    return codes, missing


def make(source_path):
    source = TTFont(source_path, recalcTimestamp=False)
    codes, missing = wanted(source)
    if missing:
        raise ValueError("%s lacks %s" % (source_path, ", ".join("U+%04X" % c for c in missing)))
    options = subset.Options()
    options.hinting = False  # printed at 6-10 pt on 203-600 dpi printers and in PDF viewers
    options.desubroutinize = True
    options.layout_features = []  # no shaping: the text is drawn glyph by glyph
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6, 13, 14]
    options.notdef_outline = True
    options.glyph_names = False
    options.recalc_timestamp = False
    options.prune_unicode_ranges = True
    # No kerning, shaping or mathematics: the text is measured and drawn by the advance widths.
    options.drop_tables += ["GDEF", "GPOS", "GSUB", "MATH", "gasp", "FFTM"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(source)
    # A renamed font: not to be taken for the whole DejaVu Sans by a system it is installed on.
    name = source["name"]
    version = name.getDebugName(5) or ""
    for record in list(name.names):
        if record.nameID in (1, 4, 16):
            record.string = FAMILY
        elif record.nameID == 3:
            record.string = "%s; %s" % (POSTSCRIPT_NAME, version)
        elif record.nameID == 6:
            record.string = POSTSCRIPT_NAME
        elif record.nameID == 2:
            record.string = "Book"
    return source, len(codes)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--source", type=Path, default=DEFAULT_SOURCE)
    parser.add_argument("--out", type=Path, default=DEFAULT_OUT)
    args = parser.parse_args()
    try:
        font, count = make(args.source)
    except (OSError, ValueError) as e:
        print("make_label_text_font.py: %s" % e, file=sys.stderr)
        print("make_label_text_font.py: install Debian's fonts-dejavu-core, or give --source", file=sys.stderr)
        return 1
    # Written beside the output and renamed: an interrupted run leaves the old font whole.
    args.out.parent.mkdir(parents=True, exist_ok=True)
    with tempfile.NamedTemporaryFile(dir=args.out.parent, suffix=".tmp", delete=False) as f:
        temp = f.name
    try:
        font.save(temp)
        os.replace(temp, args.out)
    except OSError as e:
        os.unlink(temp)
        print("make_label_text_font.py: cannot write %s: %s" % (args.out, e), file=sys.stderr)
        return 1
    print("%s: %d characters, %d glyphs, %d bytes" % (args.out, count, len(font.getGlyphOrder()), args.out.stat().st_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
