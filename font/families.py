"""The families: where each draws its bars, bearer frame and clear text, in font units.

The module is 1/36 em, so a pair of digits is half an em wide in every family. The module is 50
units of an 1800-unit em, except in the families with a bar width reduction, which take the
smallest module of whole units that holds the reduction exactly (60 units, an em of 2160, for
0.15 module).

A reduction is taken from the right edge of each bar, not half from each: a printer inks a dot
when the outline covers half of it, so half of 0.15 module on each edge (0.3 dot at 4 dots a
module) would leave every edge dot inked and the bars as wide as before, while 0.6 dot from one
edge takes off the whole dot nearest to it. Scanners measure widths, which do not change with
the edge the reduction is taken from.
"""

from dataclasses import dataclass, replace
from fractions import Fraction

MODULES_PER_EM = 36
MODULE_UNITS = 50
# TrueType allows at most 16384 units per em.
MAX_MODULE_UNITS = 16384 // MODULES_PER_EM

# The horizontal bearers of each glyph run this far past its advance into its neighbours, so
# that glyphs placed at fractional positions still join without a light hairline between them.
BEARER_OVERLAP_MODULES = 1

# Clear text: each digit in its half of the pair, with at least this gap to the next digit.
TEXT_GAP_MODULES = 1

# A reduction may take at most this much of a narrow bar, which keeps 0.5 module of ink.
MAX_BAR_REDUCTION = Fraction(1, 2)


class FamilyError(ValueError):
    """A family that cannot be drawn as asked (a bar width reduction out of range)."""


@dataclass(frozen=True)
class Family:
    name: str
    ps_name: str
    file_stem: str
    framed: bool
    text: bool
    bar_reduction: Fraction = Fraction(0)  # modules taken off the right edge of every bar

    @property
    def file_name(self):
        return self.file_stem + ".ttf"

    @property
    def woff2_name(self):
        return self.file_stem + ".woff2"

    @property
    def module(self):
        """The module in font units: the reduced edges of the bars on whole units."""
        for units in range(MODULE_UNITS, MAX_MODULE_UNITS + 1):
            if (self.bar_reduction * units).denominator == 1:
                return units
        raise FamilyError("no em of whole units holds a %s-module reduction" % float(self.bar_reduction))

    @property
    def units_per_em(self):
        return self.module * MODULES_PER_EM


FAMILIES = [
    Family("Barlab ITF", "BarlabITF", "BarlabITF", framed=False, text=False),
    Family("Barlab ITF Text", "BarlabITFText", "BarlabITFText", framed=False, text=True),
    Family("Barlab ITF-14", "BarlabITF14", "BarlabITF14", framed=True, text=False),
    Family("Barlab ITF-14 Text", "BarlabITF14Text", "BarlabITF14Text", framed=True, text=True),
]
ITF14_FAMILIES = [f for f in FAMILIES if f.framed]

# The reduced families the kit ships: ITF-14 with 0.15 module less per bar, as BWIPP's default
# ink spread, for thermal printers and ink-jet on corrugated board.
SHIPPED_BAR_REDUCTION = Fraction(15, 100)


def parse_reduction(text):
    """A bar width reduction in modules from the command line, e.g. "0.15"."""
    try:
        value = Fraction(text)
    except (ValueError, ZeroDivisionError):
        raise FamilyError("--bar-reduction takes a number of modules such as 0.15, not %r" % text) from None
    if not 0 < value <= MAX_BAR_REDUCTION:
        raise FamilyError("--bar-reduction must be more than 0 and at most %s module, not %s"
                          % (float(MAX_BAR_REDUCTION), text))
    family = replace(FAMILIES[0], bar_reduction=value)
    try:
        family.module
    except FamilyError:
        raise FamilyError("--bar-reduction %s cannot be drawn on whole font units: give a multiple"
                          " of 0.005 module" % text) from None
    return value


def reduced(family, reduction):
    """The family with `reduction` modules less per bar, named for it: "... BWR15" for 0.15."""
    percent = reduction * 100
    tag = "BWR%d" % percent if percent.denominator == 1 else "BWR%s" % ("%g" % float(percent))
    return replace(family, name="%s %s" % (family.name, tag), ps_name=family.ps_name + tag,
                   file_stem=family.file_stem + tag, bar_reduction=reduction)


SHIPPED_FAMILIES = FAMILIES + [reduced(f, SHIPPED_BAR_REDUCTION) for f in ITF14_FAMILIES]


@dataclass(frozen=True)
class Geometry:
    """Heights in font units; bearer_* only in the framed families."""

    bar_bottom: int
    bar_top: int
    text_bottom: int
    text_height: int
    frame_bottom: int
    frame_top: int
    bearer: int
    ascent: int
    descent: int


# The plain family keeps the proportions it has always had: bars 0.8 em tall on the baseline, and
# a line of exactly one em (0.9 above, 0.1 below) for the program's preview box. In modules:
PLAIN_BAR_TOP = Fraction(144, 5)
PLAIN_ASCENT = Fraction(162, 5)
PLAIN_DESCENT = Fraction(18, 5)
# The Text family fits its bars and text into the same line.
TEXT_BAR_TOP = 32
TEXT_MIN_BAR_MODULES = 15


def geometry(family, symbol):
    m = family.module
    text = symbol.text_digit_modules * m if family.text else 0
    above_text = (symbol.text_digit_modules + symbol.text_clearance_modules) * m if family.text else 0
    if not family.framed:
        bar_top = int((TEXT_BAR_TOP if family.text else PLAIN_BAR_TOP) * m)
        if bar_top - above_text < TEXT_MIN_BAR_MODULES * m:
            raise FamilyError("the text and its clearance leave bars of %d modules in %s, fewer than %d"
                              % ((bar_top - above_text) // m, family.name, TEXT_MIN_BAR_MODULES))
        return Geometry(bar_bottom=above_text, bar_top=bar_top, text_bottom=0, text_height=text,
                        frame_bottom=0, frame_top=0, bearer=0,
                        ascent=int(PLAIN_ASCENT * m), descent=int(PLAIN_DESCENT * m))
    bearer = symbol.bearer_modules * m
    bar_bottom = above_text + bearer
    bar_top = bar_bottom + symbol.itf14_bar_modules * m
    frame_top = bar_top + bearer
    # One module of room above the top bearer and below the baseline, so that no renderer's
    # rounding of the line puts the frame's outer edge outside the text cell.
    return Geometry(bar_bottom=bar_bottom, bar_top=bar_top, text_bottom=0, text_height=text,
                    frame_bottom=above_text, frame_top=frame_top, bearer=bearer,
                    ascent=frame_top + m, descent=m)
