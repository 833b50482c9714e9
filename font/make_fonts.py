#!/usr/bin/python3
"""Draws the Barlab ITF barcode fonts (TrueType, and WOFF2 for web pages) from the encoder's tables.

    Barlab ITF          bars only, the font the program's preview uses
    Barlab ITF Text     the same bars, shorter, with the two digits of each pair in clear text
    Barlab ITF-14       ITF-14 proportions: bars in a bearer frame, a quiet zone with a margin
    Barlab ITF-14 Text  the frame with the digits in clear text under the bottom bearer
    ... BWR15           the two ITF-14 families with every bar 0.15 module narrower (ink spread)

The widths, proportions, codes and version are the values the compiler sees in core/encoder/ and
resources/version.h (scripts/codbar_tables.py builds a small program that prints them); the
clear-text digits come from Debian's OCR-B (fonts-ocr-b). Every input is checked and every font
made before any file is written, and the files are renamed into place together. The output is
the same byte for byte on every run: no timestamps, fixed order.

    python3 font/make_fonts.py [--out-dir DIR] [--family NAME] [--bar-reduction MODULES]

It needs fontTools and Brotli (Debian's python3-fonttools and python3-brotli): a python3 without
them hands over to Debian's /usr/bin/python3 (scripts/system_python.py).
"""

import argparse
import array
import io
import os
import re
import sys
import tempfile
from fractions import Fraction
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "scripts"))
import system_python  # noqa: E402

system_python.require({"fontTools": "python3-fonttools", "brotli": "python3-brotli"})
import brotli  # noqa: E402,F401  (fontTools' WOFF2 needs it)
from fontTools.fontBuilder import FontBuilder  # noqa: E402
from fontTools.pens.ttGlyphPen import TTGlyphPen  # noqa: E402
from fontTools.ttLib import TTFont, newTable  # noqa: E402

import codbar_tables  # noqa: E402
import hinting  # noqa: E402
from elements import ElementTableError, symbol_from_tables, version_from_tables  # noqa: E402
from families import (BEARER_OVERLAP_MODULES, FAMILIES, ITF14_FAMILIES, SHIPPED_FAMILIES,  # noqa: E402
                      TEXT_GAP_MODULES, FamilyError, geometry, parse_reduction, reduced)
from ocrb import OCRB_FILE, OcrbDigits, OcrbError  # noqa: E402

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_OUT_DIR = ROOT / "resources"
DEFAULT_SITE_HOST = "barlab.example"  # as CODBAR_SITE_HOST in ui/CMakeLists.txt

MAKER = "Barlab"
VENDOR_ID = "BRLB"
COPYRIGHT = "Copyright (c) 2026 Barlab"
OCRB_CREDIT = (" Clear-text digits from OCR-B by Norbert Schwarz (1986, 2011) and Matthew Skala"
               " (2011, 2021), public domain and permissive licence.")
LICENSE_DESCRIPTION = ("This Font Software is licensed under the SIL Open Font License, Version 1.1."
                       " This license is available with a FAQ at: https://openfontlicense.org")
LICENSE_URL = "https://openfontlicense.org"

# head.created and head.modified: 2024-01-01 00:00:00 UTC in seconds since 1904-01-01.
FIXED_TIMESTAMP = 3786912000


class GlyphDrawing:
    """One glyph: rectangles on the module grid, then clear-text digits, in that point order."""

    def __init__(self, module):
        self.module = module
        self.pen = TTGlyphPen(None)
        self.grid_points = []
        self.text_runs = []  # (first point, point count, centre in modules)

    def _points(self):
        return len(self.pen.points)

    def rectangle(self, left_modules, right_modules, bottom, top):
        first = self._points()
        x0, x1 = (Fraction(left_modules) * self.module, Fraction(right_modules) * self.module)
        assert x0.denominator == 1 and x1.denominator == 1, "edge off the unit grid"
        x0, x1 = int(x0), int(x1)
        # Clockwise, as TrueType wants for filled contours.
        self.pen.moveTo((x0, bottom))
        self.pen.lineTo((x0, top))
        self.pen.lineTo((x1, top))
        self.pen.lineTo((x1, bottom))
        self.pen.closePath()
        self.grid_points += range(first, first + 4)

    def digit(self, ocrb, value, centre_modules, bottom, height):
        first = self._points()
        ocrb.draw(self.pen, value, centre_modules * self.module, bottom, height)
        self.text_runs.append((first, self._points() - first, centre_modules))

    def finish(self, advance_modules):
        glyph = self.pen.glyph()
        glyph.recalcBounds(None)
        if not glyph.numberOfContours:
            return glyph, 0
        depth = hinting.hint_glyph(glyph, self.module, self.grid_points, advance_modules,
                                   self.text_runs)
        return glyph, depth


def bar_runs(elements, start, reduction=0):
    """Module offsets [(left, right)] of the bars of alternating bar/space widths, each narrowed
    by `reduction` at its right edge (families.py says why), and the end."""
    result = []
    x = start
    for i, w in enumerate(elements):
        if i % 2 == 0:
            result.append((x, x + w - Fraction(reduction)))
        x += w
    return result, x


def draw_glyphs(family, symbol, geo, ocrb):
    """Returns {name: (glyph, advance in modules)}, the cmap and the deepest glyph stack."""
    frame_height = (geo.frame_bottom, geo.frame_top)
    # The ITF-14 families keep a margin over the minimum inside their frame.
    quiet = symbol.itf14_quiet_modules if family.framed else symbol.quiet_modules
    bearer = symbol.bearer_modules
    reduction = family.bar_reduction
    module = family.module
    overlap = BEARER_OVERLAP_MODULES
    pair = symbol.pair_modules

    def horizontal_bearers(drawing, left, right):
        drawing.rectangle(left, right, geo.frame_bottom, geo.bar_bottom)
        drawing.rectangle(left, right, geo.bar_top, geo.frame_top)

    glyphs, cmap, depth = {}, {0x20: "space"}, 0

    def add(name, drawing, advance):
        nonlocal depth
        glyph, glyph_depth = drawing.finish(advance)
        glyphs[name] = (glyph, advance)
        depth = max(depth, glyph_depth)

    add(".notdef", GlyphDrawing(module), pair)
    add("space", GlyphDrawing(module), pair)
    for value in range(100):
        first, second = symbol.digits[value // 10], symbol.digits[value % 10]
        interleaved = [w for both in zip(first, second) for w in both]
        drawing = GlyphDrawing(module)
        runs, advance = bar_runs(interleaved, 0, reduction)
        for left, right in runs:
            drawing.rectangle(left, right, geo.bar_bottom, geo.bar_top)
        if family.framed:
            horizontal_bearers(drawing, -overlap, advance + overlap)
        if family.text:
            for half, digit in enumerate((value // 10, value % 10)):
                drawing.digit(ocrb, digit, pair * (2 * half + 1) / 4, geo.text_bottom, geo.text_height)
        name = "pair%02d" % value
        add(name, drawing, advance)
        cmap[symbol.pair_code(value)] = name

    # Start: [vertical bearer] quiet zone, start pattern. The outer end stops at the bearer.
    drawing = GlyphDrawing(module)
    outer = bearer if family.framed else 0
    runs, advance = bar_runs(symbol.start, outer + quiet, reduction)
    for left, right in runs:
        drawing.rectangle(left, right, geo.bar_bottom, geo.bar_top)
    if family.framed:
        drawing.rectangle(0, bearer, *frame_height)
        horizontal_bearers(drawing, 0, advance + overlap)
    add("start", drawing, advance)
    cmap[symbol.start_code] = "start"

    # Stop: stop pattern, quiet zone [vertical bearer].
    drawing = GlyphDrawing(module)
    runs, end = bar_runs(symbol.stop, 0, reduction)
    for left, right in runs:
        drawing.rectangle(left, right, geo.bar_bottom, geo.bar_top)
    advance = end + quiet + outer
    if family.framed:
        drawing.rectangle(end + quiet, advance, *frame_height)
        horizontal_bearers(drawing, -overlap, advance)
    add("stop", drawing, advance)
    cmap[symbol.stop_code] = "stop"
    return glyphs, cmap, depth


def check_text_fits(symbol, ocrb):
    half = symbol.pair_modules / 2
    ink = ocrb.ink_width(symbol.text_digit_modules)
    if ink > half - TEXT_GAP_MODULES:
        raise ElementTableError(
            "clear-text digits %d modules tall are %.1f modules wide: two do not fit under a pair"
            " of %d modules (kTextDigitModules)" % (symbol.text_digit_modules, ink, symbol.pair_modules))


def build(family, symbol, version, ocrb, site_host=DEFAULT_SITE_HOST):
    try:
        geo = geometry(family, symbol)
    except FamilyError as e:
        raise ElementTableError(str(e)) from e
    module = family.module
    glyphs, cmap, depth = draw_glyphs(family, symbol, geo, ocrb)

    top = max(g.yMax for g, _ in glyphs.values() if g.numberOfContours)
    bottom = min(g.yMin for g, _ in glyphs.values() if g.numberOfContours)
    if top > geo.ascent or -bottom > geo.descent:
        raise ElementTableError("%s: glyphs from %d to %d do not fit the line %d..%d"
                                % (family.name, bottom, top, -geo.descent, geo.ascent))

    order = [".notdef", "space"] + ["pair%02d" % v for v in range(100)] + ["start", "stop"]
    fb = FontBuilder(family.units_per_em, isTTF=True)
    fb.updateHead(fontRevision=version.major + version.minor / 100.0,
                  created=FIXED_TIMESTAMP, modified=FIXED_TIMESTAMP,
                  # baseline at 0, lsb point at 0, integer ppem for the hinting, advances may
                  # change with the instructions
                  flags=0x001B, lowestRecPPEM=16)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf({name: glyphs[name][0] for name in order})
    fb.setupHorizontalMetrics({
        name: (glyphs[name][1] * module, glyphs[name][0].xMin if glyphs[name][0].numberOfContours else 0)
        for name in order})
    fb.setupHorizontalHeader(ascent=geo.ascent, descent=-geo.descent, lineGap=0)
    version_string = "Version %s" % version.text
    copyright_text = COPYRIGHT + "." + (OCRB_CREDIT if family.text else "")
    site = "http://%s/" % site_host
    fb.setupNameTable({
        "copyright": copyright_text,
        "familyName": family.name,
        "styleName": "Regular",
        "uniqueFontIdentifier": "%s;%s;%s" % (version.text, VENDOR_ID, family.ps_name),
        "fullName": family.name,
        "version": version_string,
        "psName": family.ps_name,
        "manufacturer": MAKER,
        "designer": MAKER,
        "description": "Interleaved 2 of 5%s: start %d, pairs %s, stop %d; module 1/36 em%s" % (
            " (ITF-14, bearer frame)" if family.framed else "", symbol.start_code,
            ", ".join("%02d-%02d at %d-%d" % (first, last, first + offset, last + offset)
                      for first, last, offset in symbol.pair_ranges),
            symbol.stop_code,
            "; bars %g module narrower for ink spread" % float(family.bar_reduction)
            if family.bar_reduction else ""),
        "vendorURL": site,
        "designerURL": site,
        "licenseDescription": LICENSE_DESCRIPTION,
        "licenseInfoURL": LICENSE_URL,
    }, mac=False)
    fb.setupOS2(
        version=4,
        usWeightClass=400,
        usWidthClass=5,
        fsType=0,  # installable embedding
        fsSelection=0x00C0,  # REGULAR, USE_TYPO_METRICS
        achVendID=VENDOR_ID,
        panose=dict(bFamilyType=4, bSerifStyle=0, bWeight=0, bProportion=0, bContrast=0,
                    bStrokeVariation=0, bArmStyle=0, bLetterForm=0, bMidline=0, bXHeight=0),
        ulUnicodeRange1=(1 << 0) | (1 << 1),  # Basic Latin, Latin-1 Supplement
        ulCodePageRange1=1 << 0,  # Latin 1
        sTypoAscender=geo.ascent, sTypoDescender=-geo.descent, sTypoLineGap=0,
        usWinAscent=geo.ascent, usWinDescent=geo.descent,
        sxHeight=geo.bar_top, sCapHeight=geo.bar_top,
        yStrikeoutSize=module, yStrikeoutPosition=(geo.bar_bottom + geo.bar_top) // 2,
        usFirstCharIndex=min(cmap), usLastCharIndex=max(cmap),
        usDefaultChar=0, usBreakChar=0x20,
    )
    fb.setupPost(underlinePosition=-geo.descent // 2, underlineThickness=module)

    font = fb.font
    font["fpgm"] = newTable("fpgm")
    font["fpgm"].program = hinting.program(hinting.FONT_PROGRAM)
    font["prep"] = newTable("prep")
    font["prep"].program = hinting.program(hinting.CONTROL_PROGRAM)
    font["cvt "] = newTable("cvt ")
    font["cvt "].values = array.array("h", [module])
    font["gasp"] = newTable("gasp")
    font["gasp"].version = 1
    font["gasp"].gaspRange = {0xFFFF: 0x000F}  # grid-fit and smooth at every size

    maxp = font["maxp"]
    maxp.maxFunctionDefs = hinting.FUNCTION_COUNT
    maxp.maxStorage = hinting.STORAGE_COUNT
    maxp.maxZones = 2
    maxp.maxStackElements = depth
    maxp.maxSizeOfInstructions = max(
        len(g.program.getBytecode()) for g, _ in glyphs.values() if g.numberOfContours)
    return fb


def woff2(ttf_bytes):
    """The same font as WOFF2 (Brotli), the same bytes on every run."""
    font = TTFont(io.BytesIO(ttf_bytes), recalcTimestamp=False)
    font.flavor = "woff2"
    out = io.BytesIO()
    font.save(out, reorderTables=False)
    return out.getvalue()


def font_bytes(fb):
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


# Left in the output folder while the fonts are renamed into place, and removed once the last
# one is: found at the start of a run, it says the set may be half old, half new.
SWITCH_MARKER = ".make_fonts-switching"
SITE_HOST = re.compile(r"[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?")


def site_host(text):
    """The host of the maker's site as the name table will hold it: a host name with an optional
    port, as CODBAR_SITE_HOST accepts, since it is written into the fonts' URL records."""
    if not SITE_HOST.fullmatch(text):
        raise argparse.ArgumentTypeError(
            "%r is not a host name (letters, digits, dots and hyphens, an optional :port)"
            % text[:80])
    return text


def scratch_files(out_dir, names):
    """This generator's own scratch files in out_dir, left by a run that was stopped."""
    return sorted(p for name in names for p in out_dir.glob("." + name + ".*")
                  if p.is_file() and not p.is_symlink())


def recover_interrupted_switch(out_dir, names):
    """Says so when an earlier run was stopped while it renamed its fonts into out_dir, and takes
    away that run's scratch files; this run then writes the whole set again."""
    marker = out_dir / SWITCH_MARKER
    left = scratch_files(out_dir, names)
    if not marker.exists() and not left:
        return
    print("make_fonts.py: an earlier run was stopped while it wrote the fonts into %s: the set "
          "there may mix old and new fonts; this run writes every one of them again%s"
          % (out_dir, " and removes its %d scratch files" % len(left) if left else ""),
          file=sys.stderr)
    for path in left:
        path.unlink()


def write_all(out_dir, files):
    """Writes {name: bytes} into out_dir: each to a scratch file first, all renamed into place
    only when every one was written, so that a failure leaves the folder as it was. While they
    are renamed, a marker file says the set is switching, so that a run stopped halfway is
    found by the next one (recover_interrupted_switch)."""
    out_dir.mkdir(parents=True, exist_ok=True)
    for name in files:
        if (out_dir / name).is_dir():
            raise IsADirectoryError("%s is a folder, not a font" % (out_dir / name))
    recover_interrupted_switch(out_dir, files)
    marker = out_dir / SWITCH_MARKER
    scratch = []
    try:
        for name, data in files.items():
            fd, path = tempfile.mkstemp(prefix="." + name + ".", dir=out_dir)
            scratch.append((path, out_dir / name))
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            os.chmod(path, 0o644)
        if marker.is_symlink() or marker.exists():
            marker.unlink()
        with open(marker, "x") as f:
            f.write("\n".join(sorted(files)) + "\n")
        for path, target in scratch:
            os.replace(path, target)
        marker.unlink()
    finally:
        for path, _ in scratch:
            if os.path.exists(path):
                os.unlink(path)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out-dir", type=Path, default=DEFAULT_OUT_DIR,
                        help="where to write the fonts (default: resources/)")
    parser.add_argument("--family", action="append", choices=[f.name for f in FAMILIES],
                        help="build only this family (repeatable; default: every shipped family, or"
                             " with --bar-reduction the two ITF-14 families)")
    parser.add_argument("--bar-reduction", metavar="MODULES",
                        help="make families of their own with every bar this many modules narrower"
                             " (e.g. 0.15), named for it (\"Barlab ITF-14 BWR15\")")
    parser.add_argument("--source-dir", type=Path, default=ROOT,
                        help="source tree whose encoder the fonts follow (default: this one)")
    parser.add_argument("--ocrb", type=Path, default=OCRB_FILE, help="OCR-B OpenType font")
    parser.add_argument("--site-host", default=DEFAULT_SITE_HOST, type=site_host,
                        help="host of the maker's web site in the name table (a host name with"
                             " an optional :port)")
    args = parser.parse_args(argv)
    try:
        if args.bar_reduction is not None:
            reduction = parse_reduction(args.bar_reduction)
            bases = [f for f in FAMILIES if f.name in args.family] if args.family else ITF14_FAMILIES
            chosen = [reduced(f, reduction) for f in bases]
        elif args.family:
            chosen = [f for f in FAMILIES if f.name in args.family]
        else:
            chosen = SHIPPED_FAMILIES
    except FamilyError as e:
        parser.error(str(e))
    try:
        tables = codbar_tables.load(args.source_dir)
        symbol = symbol_from_tables(tables)
        version = version_from_tables(tables)
        ocrb = OcrbDigits(args.ocrb)
        check_text_fits(symbol, ocrb)
        files = {}
        for family in chosen:
            ttf = font_bytes(build(family, symbol, version, ocrb, args.site_host))
            files[family.file_name] = ttf
            files[family.woff2_name] = woff2(ttf)
    except (ElementTableError, codbar_tables.TablesError) as e:
        print("make_fonts.py: cannot draw the fonts from %s: %s" % (args.source_dir / "core" / "encoder", e),
              file=sys.stderr)
        return 2
    except OcrbError as e:
        print("make_fonts.py: %s" % e, file=sys.stderr)
        return 2
    try:
        write_all(args.out_dir, files)
    except OSError as e:
        print("make_fonts.py: cannot write the fonts: %s" % e, file=sys.stderr)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
